# Installation on Linux and the .deb made from it.
#
#   P/bin/tarnwick-cli
#   P/bin/tarnwick -> ../lib/tarnwick/tarnwick
#   P/lib/tarnwick/           the host, the engine and the two plug-ins
#   P/lib/tarnwick/data/      app.so, assets/l10n/*.json, fonts/PublicSans/
#   P/share/applications/, P/share/icons/hicolor/, P/share/metainfo/
#
# The host finds data/ beside its own executable (the symlink resolved), and
# the libraries find each other through $ORIGIN, so any prefix works.

set(TARNWICK_APP_ID com.korvane.Tarnwick)
# Installing (and so cpack) takes what is built instead of building every
# test and benchmark first; scripts/package builds what it ships.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(TARNWICK_PRIVATE_DIR lib/tarnwick)
set(TARNWICK_PACKAGING ${PROJECT_SOURCE_DIR}/packaging/linux)

install(TARGETS tarnwick-cli RUNTIME DESTINATION bin)

# What a Debian package carries beside the program: the copyright, the
# changelog and a manual page per command, the command line's made from its
# own help.
install(FILES ${TARNWICK_PACKAGING}/copyright DESTINATION share/doc/tarnwick)
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(TARNWICK_DOCS ${CMAKE_BINARY_DIR}/linux-install/doc)
add_custom_command(OUTPUT ${TARNWICK_DOCS}/changelog.gz ${TARNWICK_DOCS}/tarnwick-cli.1.gz ${TARNWICK_DOCS}/tarnwick.1.gz
  COMMAND ${Python3_EXECUTABLE} ${TARNWICK_PACKAGING}/make-docs.py $<TARGET_FILE:tarnwick-cli> ${PROJECT_VERSION}
          ${TARNWICK_PACKAGING}/changelog ${TARNWICK_DOCS}
  DEPENDS tarnwick-cli ${TARNWICK_PACKAGING}/make-docs.py ${TARNWICK_PACKAGING}/changelog VERBATIM)
add_custom_target(tarnwick_linux_docs ALL DEPENDS ${TARNWICK_DOCS}/changelog.gz ${TARNWICK_DOCS}/tarnwick-cli.1.gz)
install(FILES ${TARNWICK_DOCS}/changelog.gz DESTINATION share/doc/tarnwick)
install(FILES ${TARNWICK_DOCS}/tarnwick-cli.1.gz DESTINATION share/man/man1)

if(TARGET tarnwick)
  target_compile_definitions(tarnwick_engine PRIVATE TARNWICK_APP_ID="${TARNWICK_APP_ID}")

  install(TARGETS tarnwick RUNTIME DESTINATION ${TARNWICK_PRIVATE_DIR})
  install(TARGETS tarnwick_engine tarnwick_settings_store tarnwick_url_launcher
    LIBRARY DESTINATION ${TARNWICK_PRIVATE_DIR})
  install(TARGETS app LIBRARY DESTINATION ${TARNWICK_PRIVATE_DIR}/data)
  install(FILES ${TARNWICK_L10N_FILES} DESTINATION ${TARNWICK_PRIVATE_DIR}/data/assets/l10n)
  if(TARNWICK_FONT_FILES)
    install(FILES ${TARNWICK_FONT_FILES} DESTINATION ${TARNWICK_PRIVATE_DIR}/data/fonts/PublicSans)
  endif()

  # A relative link, so that the tree can be moved or unpacked anywhere.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/linux-install)
  file(CREATE_LINK ../${TARNWICK_PRIVATE_DIR}/tarnwick ${CMAKE_BINARY_DIR}/linux-install/tarnwick SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/linux-install/tarnwick DESTINATION bin)
  install(FILES ${TARNWICK_DOCS}/tarnwick.1.gz DESTINATION share/man/man1)

  # The menu entry names the installed executable by its full path: a prefix
  # such as /opt/tarnwick is not on the desktop's PATH.
  install(CODE "
    set(TARNWICK_EXEC \"\${CMAKE_INSTALL_PREFIX}/bin/tarnwick\")
    configure_file(\"${TARNWICK_PACKAGING}/${TARNWICK_APP_ID}.desktop.in\"
      \"${CMAKE_BINARY_DIR}/linux-install/${TARNWICK_APP_ID}.desktop\" @ONLY)
    file(INSTALL \"${CMAKE_BINARY_DIR}/linux-install/${TARNWICK_APP_ID}.desktop\"
      DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications\")
  ")

  # The AppStream release list must open with the version being built.
  file(READ ${TARNWICK_PACKAGING}/${TARNWICK_APP_ID}.metainfo.xml.in metainfo)
  if(NOT metainfo MATCHES "<releases>[ \t\r\n]*<release version=\"${PROJECT_VERSION}\"")
    message(FATAL_ERROR "${TARNWICK_APP_ID}.metainfo.xml.in: the first release is not ${PROJECT_VERSION}")
  endif()
  configure_file(${TARNWICK_PACKAGING}/${TARNWICK_APP_ID}.metainfo.xml.in
    ${CMAKE_BINARY_DIR}/linux-install/${TARNWICK_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/linux-install/${TARNWICK_APP_ID}.metainfo.xml DESTINATION share/metainfo)

  # The icon: the Windows icon's drawing, as the SVG itself and as PNGs at
  # the sizes desktops look for.
  set(TARNWICK_ICON_SVG ${PROJECT_SOURCE_DIR}/host/windows/resources/tarnwick.svg)
  install(FILES ${TARNWICK_ICON_SVG} DESTINATION share/icons/hicolor/scalable/apps RENAME ${TARNWICK_APP_ID}.svg)
  find_program(TARNWICK_RSVG_CONVERT rsvg-convert)
  if(TARNWICK_RSVG_CONVERT)
    set(icon_pngs)
    foreach(size IN ITEMS 16 24 32 48 64 128 256 512)
      set(png ${CMAKE_BINARY_DIR}/linux-install/icons/${size}x${size}/${TARNWICK_APP_ID}.png)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/linux-install/icons/${size}x${size}
        COMMAND ${TARNWICK_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${TARNWICK_ICON_SVG}
        DEPENDS ${TARNWICK_ICON_SVG} VERBATIM)
      list(APPEND icon_pngs ${png})
      install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(tarnwick_linux_icons ALL DEPENDS ${icon_pngs})
  else()
    message(WARNING "rsvg-convert not found (Debian: librsvg2-bin): the installation has only the scalable icon")
  endif()
endif()

# ---- the .deb -------------------------------------------------------------
set(TARNWICK_PACKAGE_MAINTAINER "korvane <tarnwick@korvane.com>" CACHE STRING "Maintainer field of the .deb")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VENDOR korvane)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cleans an e-mail contact list before a mailing")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARNWICK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://korvane.com)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The summary above is the first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tarnwick reads a CSV or XLSX contact list and removes rows without an
address, malformed and temporary-mail addresses and duplicates (Gmail
dots, capitals, +tags); it fixes or removes misspelt domains of the large
mail providers and removes or flags role inboxes such as info@. It exports
the clean list as CSV and writes a printable report. Everything runs on
the machine: no mail server is asked and no file is uploaded.
.
The package holds the window (tarnwick, in 17 languages) and the command
line (tarnwick-cli), which needs no display.")
# The libraries are found by dpkg-shlibdeps; what Qt loads by name at run
# time is not: the QML modules the screens import and the SVG image plug-in
# that draws the icons.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${TARNWICK_PRIVATE_DIR})
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtquick-window, qml6-module-qtqml-workerscript, libqt6svg6")
# Arabic, Urdu, Bengali, Hindi and CJK text, Qt's own dialogs translated, and
# the desktop's own file dialogs (GTK's, or the desktop portal's) in place of
# Qt's.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-core, fonts-noto-cjk, qt6-translations-l10n, qt6-gtk-platformtheme | qt6-xdgdesktopportal-platformtheme")
include(CPack)
