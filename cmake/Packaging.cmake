# SPDX-License-Identifier: GPL-3.0-or-later
# Two ways to ship the program, both from the same install rules:
#
# - a portable archive (cpack -G TGZ, the default) whose one folder is a
#   complete program directory: the program, its tables and its settings
#   side by side, in a folder the user can write;
# - a Debian package (cpack -G DEB) that installs the program folder as
#   /usr/lib/fernpult, links /usr/bin/fernpult to it and adds the desktop
#   entry, icons, AppStream metadata, manual pages, copyright file and
#   changelog. A marker file in the folder tells the program that it is
#   installed, so that it keeps what it writes in the user's data folder.
#
# The program folder is the install prefix; the desktop files find their
# places relative to it (/usr/lib/fernpult/../../share is /usr/share).
set(desktop ${PROJECT_SOURCE_DIR}/dist/linux)

# The line helper sits beside the program, which starts it from there.
install(TARGETS fernpult fernpult-line RUNTIME DESTINATION . COMPONENT program)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION . COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/NOTICE ${PROJECT_SOURCE_DIR}/README.md DESTINATION . COMPONENT program)

file(WRITE ${CMAKE_BINARY_DIR}/packaging/fernpult.installed
     "Fernpult is installed here by a package: its settings and lists live in the user's data folder.\n")
file(CREATE_LINK ../lib/fernpult/fernpult ${CMAKE_BINARY_DIR}/packaging/fernpult SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/packaging/fernpult.installed DESTINATION . COMPONENT system)
install(FILES ${CMAKE_BINARY_DIR}/packaging/fernpult DESTINATION ../../bin COMPONENT system)
install(FILES ${desktop}/${FERNPULT_DESKTOP_ID}.desktop DESTINATION ../../share/applications COMPONENT system)
install(FILES ${desktop}/${FERNPULT_DESKTOP_ID}.metainfo.xml DESTINATION ../../share/metainfo COMPONENT system)
install(DIRECTORY ${desktop}/icons/ DESTINATION ../../share/icons COMPONENT system)

# Debian's documentation of the package: the copyright file, the changelog
# and the manual pages, the last two compressed as Debian wants them (best
# compression, no name or time stamp in the header, so that every build makes
# the same bytes). Debian's own copy of the licence text serves the package;
# the portable archive carries LICENSE beside the program.
set(FERNPULT_DOC_FILES ${PROJECT_SOURCE_DIR}/dist/debian/changelog ${PROJECT_SOURCE_DIR}/dist/man/fernpult.1
                       ${PROJECT_SOURCE_DIR}/dist/man/de/fernpult.1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${FERNPULT_DOC_FILES})
find_program(GZIP_EXECUTABLE gzip REQUIRED)
function(fernpult_gzip source target)
    get_filename_component(folder ${target} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    execute_process(COMMAND ${GZIP_EXECUTABLE} -9n -c ${source} OUTPUT_FILE ${target} COMMAND_ERROR_IS_FATAL ANY)
endfunction()
set(docs ${CMAKE_BINARY_DIR}/packaging/doc)
fernpult_gzip(${PROJECT_SOURCE_DIR}/dist/debian/changelog ${docs}/changelog.gz)
fernpult_gzip(${PROJECT_SOURCE_DIR}/dist/man/fernpult.1 ${docs}/man/man1/fernpult.1.gz)
fernpult_gzip(${PROJECT_SOURCE_DIR}/dist/man/de/fernpult.1 ${docs}/man/de/man1/fernpult.1.gz)
install(FILES ${PROJECT_SOURCE_DIR}/dist/debian/copyright ${docs}/changelog.gz
        DESTINATION ../../share/doc/fernpult COMPONENT system)
install(DIRECTORY ${docs}/man/ DESTINATION ../../share/man COMPONENT system)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME fernpult)
set(CPACK_PACKAGE_VENDOR "Fernpult")
set(CPACK_PACKAGE_CONTACT "Fernpult <kontakt@fernpult.de>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "caller display and remote control for Dreambox receivers")
# Debian's long description, as it stands in the package: lines of at most
# 80 characters, an empty line between paragraphs.
set(CPACK_PACKAGE_DESCRIPTION "\
Fernpult is the PC companion for one or two Dreambox satellite receivers
(Enigma1 or Enigma2). It shows incoming calls on the TV through the box's web
interface, in a popup, a call list and a call log, naming the caller from a
phone book and the origin from area-code tables. The calls come from an ISDN
line through CAPI 2.0 (a local controller or a router that offers CAPI over
TCP), from a home router's call monitor such as a FRITZ!Box's, or from an NCID
caller-id server.

Fernpult is also a remote window on the box's web pages, and it sends
reminders and free texts to the TV. Its user interface is German.")
set(CPACK_STRIP_FILES ON)

set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(FERNPULT_ARCHIVE_FILE_NAME "fernpult-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")

set(CPACK_DEB_COMPONENT_INSTALL OFF)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Fernpult-Team <kontakt@fernpult.de>")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The address the program's about box names as its home.
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.fernpult.de")
# The Qt libraries come from the binary; Qt's own German texts and the CAPI
# library are loaded at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcapi20-3")

# Settings that depend on the generator cpack runs.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/packaging/CPackGenerators.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE} "
if(CPACK_GENERATOR STREQUAL \"DEB\")
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr/lib/fernpult)
    set(CPACK_COMPONENTS_ALL program system)
else()
    set(CPACK_PACKAGE_FILE_NAME \"${FERNPULT_ARCHIVE_FILE_NAME}\")
    set(CPACK_COMPONENTS_ALL program portable)
endif()
")
include(CPack)
