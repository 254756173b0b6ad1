# Installation and the Debian package.
#
#   <prefix>/lib/tarnivo/            the program's folder: tarnivo, its modules, sys.ini, Skins/
#   <prefix>/bin/tarnivo             the launcher: gives each user a copy of that folder and runs it
#   <prefix>/share/applications/     desktop entry; share/icons/hicolor: icons; share/metainfo: AppStream
#
# cmake --install <build> [--prefix <dir>] [--strip]; cpack -G DEB (from the build folder).
include(GNUInstallDirs)

set(TARNIVO_INSTALL_PROGRAMDIR ${CMAKE_INSTALL_LIBDIR}/tarnivo
    CACHE STRING "The program's folder (executable, modules, sys.ini, Skins/), relative to the prefix")
set(TARNIVO_PACKAGE_MAINTAINER "Tarnivo Dev <dev@tarnivo.invalid>" CACHE STRING "Maintainer of the Debian package")
set(TARNIVO_APP_ID net.tarnivo.Tarnivo)

set(_tarnivo_packaging ${CMAKE_SOURCE_DIR}/packaging)
set(_tarnivo_staged ${CMAKE_BINARY_DIR}/packaging)
set(_tarnivo_dir_permissions
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${_tarnivo_dir_permissions})

# --- The program's folder ----------------------------------------------------
install(TARGETS tarnivo RUNTIME DESTINATION ${TARNIVO_INSTALL_PROGRAMDIR})
# The modules are looked up beside the executable, so they go into the same folder.
foreach(module IN ITEMS tarnivo_webengine tarnivo_office)
    if(TARGET ${module})
        install(TARGETS ${module} LIBRARY DESTINATION ${TARNIVO_INSTALL_PROGRAMDIR})
    endif()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/data/sys.ini DESTINATION ${TARNIVO_INSTALL_PROGRAMDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/Skins/ DESTINATION ${TARNIVO_INSTALL_PROGRAMDIR}/Skins
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    DIRECTORY_PERMISSIONS ${_tarnivo_dir_permissions})

# --- The launcher ------------------------------------------------------------
# It finds the program's folder from its own place, so that the installed tree can be moved
# (cmake --install --prefix, a package's staging root).
if(IS_ABSOLUTE ${TARNIVO_INSTALL_PROGRAMDIR})
    set(TARNIVO_LAUNCHER_TO_PROGRAM ${TARNIVO_INSTALL_PROGRAMDIR})
else()
    file(RELATIVE_PATH TARNIVO_LAUNCHER_TO_PROGRAM
        ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${TARNIVO_INSTALL_PROGRAMDIR})
endif()
configure_file(${_tarnivo_packaging}/tarnivo.in ${_tarnivo_staged}/tarnivo @ONLY)
install(PROGRAMS ${_tarnivo_staged}/tarnivo DESTINATION ${CMAKE_INSTALL_BINDIR})

# --- Desktop integration -----------------------------------------------------
install(FILES ${_tarnivo_packaging}/${TARNIVO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_tarnivo_packaging}/${TARNIVO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN ITEMS 16 32 48 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/data/icons/tarnivo-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tarnivo.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/tarnivo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# --- Documentation -----------------------------------------------------------
# Debian wants the manual page and the changelog compressed, at the highest level and without a
# time stamp, so that the package builds the same twice.
function(tarnivo_gzip source output)
    execute_process(COMMAND gzip -9nc INPUT_FILE ${source} OUTPUT_FILE ${output} COMMAND_ERROR_IS_FATAL ANY)
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()
tarnivo_gzip(${_tarnivo_packaging}/tarnivo.1 ${_tarnivo_staged}/tarnivo.1.gz)
tarnivo_gzip(${_tarnivo_packaging}/debian/changelog ${_tarnivo_staged}/changelog.Debian.gz)
install(FILES ${_tarnivo_staged}/tarnivo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(_tarnivo_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/tarnivo)
install(FILES ${_tarnivo_packaging}/debian/copyright DESTINATION ${_tarnivo_docdir})
# Only the Debian package carries these.
install(FILES ${_tarnivo_staged}/changelog.Debian.gz DESTINATION ${_tarnivo_docdir}
    COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${_tarnivo_packaging}/debian/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME tarnivo
    COMPONENT debian EXCLUDE_FROM_ALL)

# --- Debian package ----------------------------------------------------------
set(CPACK_GENERATOR DEB)
# One package with everything: the files of a plain install and the Debian-only ones.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)
set(CPACK_PACKAGE_NAME tarnivo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tarnivo")
set(CPACK_PACKAGE_CONTACT ${TARNIVO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TARNIVO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.tarnivo.net")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "price sheet for assembling a PC")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tarnivo (TarnivoV2.1) prices a personal computer build; its interface
is in Simplified Chinese. For each of 26 component categories a model
is picked from a catalogue or typed, and its price entered. The
program totals the sheet for a number of sets at a discount, judges
the machine's class and warns when the CPU and the graphics card are
out of balance.

The sheet can be exported as a text price list or as a Word document
(through LibreOffice Writer); a small browser window opens hardware
price sites, and twelve window skins and a colour hue change the
look.")
# The libraries the executable and its modules link come from dpkg-shlibdeps, run by DebianStage.cmake
# (the office module's only recommended), which also takes the .comment sections out of the packaged
# binaries and clamps the package's times to the last commit's. Added by hand: the CJK font
# the interface is drawn with; the office the Word export drives, which is optional (without it the
# export says that no office is installed); and Qt's own translations, for the buttons of the
# message boxes and the file dialog in the user's language. Without them those stay in English and
# the program works all the same, which is why Qt's own library only recommends them too.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianStage.cmake)
set(CPACK_TARNIVO_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_TARNIVO_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-zenhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-writer, qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
