# Two ways to ship the program, both from the same install rules:
#
# - a portable archive (cpack -G TGZ, the default) whose one folder is a
#   complete program directory: the program, its tables and its settings
#   side by side, in a folder the user can write;
# - a Debian package (cpack -G DEB) that installs the program folder as
#   /usr/lib/fernpult, links /usr/bin/fernpult to it and adds the desktop
#   entry, icons and AppStream metadata. A marker file in the folder tells the
#   program that it is installed, so that it keeps what it writes in the
#   user's data folder.
#
# The program folder is the install prefix; the desktop files find their
# places relative to it (/usr/lib/fernpult/../../share is /usr/share).
set(FERNPULT_DESKTOP_ID de.fernpult.Fernpult)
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

set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME fernpult)
set(CPACK_PACKAGE_VENDOR "Fernpult")
set(CPACK_PACKAGE_CONTACT "Fernpult <kontakt@fernpult.de>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Anrufanzeige und Fernbedienung für Dreambox-Receiver")
set(CPACK_PACKAGE_DESCRIPTION
    "Fernpult zeigt eingehende Anrufe (ISDN über CAPI 2.0) auf dem Fernseher der Dreambox, in einem Fenster, \
einer Anrufliste und einem Anrufprotokoll an, ist ein Fernbedienungsfenster für die Weboberfläche der Box \
und schickt Erinnerungen und Nachrichten auf den Bildschirm.")
set(CPACK_STRIP_FILES ON)

set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(FERNPULT_ARCHIVE_FILE_NAME "fernpult-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")

set(CPACK_DEB_COMPONENT_INSTALL OFF)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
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
    set(CPACK_COMPONENTS_ALL program)
endif()
")
include(CPack)
