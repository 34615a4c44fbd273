# SPDX-License-Identifier: GPL-3.0-or-later
add_library(fernpult_common INTERFACE)
target_compile_features(fernpult_common INTERFACE cxx_std_20)
target_compile_options(fernpult_common INTERFACE
    -Wall -Wextra -Wold-style-cast -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wsuggest-override)
target_compile_definitions(fernpult_common INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_CONTEXTLESS_CONNECT
    QT_DISABLE_DEPRECATED_BEFORE=0x060400)

# The test build keeps Q_ASSERT in every part, whatever the build type.
option(FERNPULT_ASSERTS "Keep Qt's assertions in an optimised build" OFF)
if(FERNPULT_ASSERTS)
    target_compile_definitions(fernpult_common INTERFACE QT_FORCE_ASSERTS)
endif()

# CI builds with warnings as errors; a developer's build only shows them.
option(FERNPULT_WERROR "Treat compiler warnings as errors" OFF)
if(FERNPULT_WERROR)
    target_compile_options(fernpult_common INTERFACE -Werror)
endif()

option(FERNPULT_SANITIZE "Build with AddressSanitizer and UBSan" OFF)
if(FERNPULT_SANITIZE)
    target_compile_options(fernpult_common INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(fernpult_common INTERFACE -fsanitize=address,undefined)
endif()

option(FERNPULT_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
if(FERNPULT_SANITIZE_THREAD)
    target_compile_options(fernpult_common INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(fernpult_common INTERFACE -fsanitize=thread)
endif()

# Fuzzing instruments everything for libFuzzer's coverage feedback and stops at
# the first fault of any kind; only the fuzz targets link libFuzzer's main.
if(FERNPULT_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "FERNPULT_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
    endif()
    target_compile_options(fernpult_common INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(fernpult_common INTERFACE -fsanitize=address,undefined)
endif()
