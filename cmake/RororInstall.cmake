# What `cmake --install` lays out under any prefix, as the GNU and freedesktop conventions say, and
# the Debian package CPack builds from the same tree (scripts/package).


set(ROROR_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(ROROR_ICON_SIZES 16 22 24 32 48 64 128 256 512)

install(TARGETS roror RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS roror_mount_look RUNTIME DESTINATION ${ROROR_HELPER_INSTALL_DIR})
install(FILES ${ROROR_PACKAGING_DIR}/${ROROR_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

configure_file(${ROROR_PACKAGING_DIR}/${ROROR_APP_ID}.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/packaging/${ROROR_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${ROROR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon: the drawing itself, and the usual bitmap sizes rendered from it at build time.
set(ROROR_ICON_SVG ${ROROR_PACKAGING_DIR}/icons/${ROROR_APP_ID}.svg)
install(FILES ${ROROR_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
find_program(ROROR_RSVG_CONVERT rsvg-convert REQUIRED)
set(ROROR_ICON_PNGS "")
foreach(size IN LISTS ROROR_ICON_SIZES)
  set(png ${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}/${ROROR_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}
    COMMAND ${ROROR_RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${ROROR_ICON_SVG}
    DEPENDS ${ROROR_ICON_SVG} VERBATIM)
  list(APPEND ROROR_ICON_PNGS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(roror_icons ALL DEPENDS ${ROROR_ICON_PNGS})

# Debian's documentation files of a package, kept in every install: the copyright and the changelog.

execute_process(COMMAND date -R -u -d ${ROROR_RELEASE_DATE}
  OUTPUT_VARIABLE ROROR_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${ROROR_PACKAGING_DIR}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9 -n -f -k ${CMAKE_BINARY_DIR}/packaging/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog VERBATIM)
add_custom_target(roror_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${ROROR_PACKAGING_DIR}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/roror)

# The Debian package: libraries worked out from the binaries by dpkg-shlibdeps; the QML modules and
# fonts the window loads at run time (no binary links them) named here, as scripts/setup installs them,
# with the platform plugins that show a window and ps, which Smart Clean asks what runs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME roror)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Roror)
set(CPACK_PACKAGE_CONTACT "Roror <roror@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "clean your computer and see what fills its disk")
set(CPACK_PACKAGE_DESCRIPTION "Roror finds caches, logs, leftovers of removed apps and forgotten
installers, and moves what you choose to the Trash. It shows what fills each
disk, uninstalls apps with their leftovers and runs a few upkeep tasks.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(ROROR_RUNTIME_PACKAGES
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-layouts
  qml6-module-qtquick-templates qml6-module-qtquick-controls qml6-module-qtquick-dialogs
  qml6-module-qtquick-shapes qml6-module-qt-labs-folderlistmodel qt6-qpa-plugins procps
  fonts-material-design-icons-iconfont fonts-noto-cjk fonts-inter fonts-noto-core fonts-quicksand
  fonts-jetbrains-mono)
list(JOIN ROROR_RUNTIME_PACKAGES ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Tools some pages run where they are found (zip installers are read with unzip, project folders
# asked of git), and the image formats a chosen background may come in.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins, unzip, git")
include(CPack)
