# SPDX-License-Identifier: GPL-3.0-or-later
#
# The hardening Debian builds its packages with (dpkg-buildflags with
# hardening=+all): checked buffer functions, stack protector, a read-only
# relocation table resolved at start and a position-independent program.
# Every optimised build gets it, so that the build the packages come from and
# the build the tests run are the same program. _FORTIFY_SOURCE does nothing
# without optimisation, hence not in a Debug build; the sanitizer and fuzzing
# builds bring their own checks and are left as they are.
option(FERNPULT_HARDENING "Build optimised builds with Debian's hardening flags" ON)

if(FERNPULT_HARDENING AND NOT FERNPULT_FUZZ AND NOT FERNPULT_SANITIZE AND NOT FERNPULT_SANITIZE_THREAD)
    include(CheckPIESupported)
    check_pie_supported(LANGUAGES CXX)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)

    set(optimised $<NOT:$<CONFIG:Debug>>)
    # A compiler that sets its own level (Ubuntu's sets 3) would warn about
    # the redefinition.
    target_compile_options(fernpult_common INTERFACE
        $<${optimised}:-U_FORTIFY_SOURCE> $<${optimised}:-D_FORTIFY_SOURCE=2>
        -fstack-protector-strong)
    target_link_options(fernpult_common INTERFACE LINKER:-z,relro LINKER:-z,now)
endif()
