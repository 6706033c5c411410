# The desktop application (Qt 6): the engine, the two plug-ins, the app
# library with its QML module, the Linux host and the screen tests.
#
# Left out of the fuzzing tree (which sets TARNWICK_BUILD_DESKTOP OFF) and of
# the sanitizer build: Qt itself is not instrumented, and its caches
# (fontconfig, the QML type registry) read as leaks to LeakSanitizer.
option(TARNWICK_BUILD_DESKTOP "Build the desktop application (needs Qt 6)" ON)
if(NOT TARNWICK_BUILD_DESKTOP OR TARNWICK_SANITIZE)
  return()
endif()

# The desktop portal (dark mode) is reached over D-Bus on Linux only; the
# screen tests run on Linux only.
set(TARNWICK_QT_COMPONENTS Core Gui Widgets Network Qml Quick QuickControls2 QuickTemplates2)
if(NOT WIN32)
  list(APPEND TARNWICK_QT_COMPONENTS DBus Test)
endif()
find_package(Qt6 6.4 REQUIRED COMPONENTS ${TARNWICK_QT_COMPONENTS})

# ---- engine -------------------------------------------------------------
# On Windows the view lives inside the host's own window (engine_win.cpp);
# elsewhere the engine owns a top-level window.
if(WIN32)
  set(TARNWICK_ENGINE_SOURCE platform/engine/engine_win.cpp)
else()
  set(TARNWICK_ENGINE_SOURCE platform/engine/engine_qt.cpp)
endif()
add_library(tarnwick_engine SHARED
  platform/engine/tarnwick_engine.h
  platform/engine/tarnwick_app_abi.h
  platform/engine/engine_shared.h
  platform/engine/engine_shared.cpp
  ${TARNWICK_ENGINE_SOURCE})
target_include_directories(tarnwick_engine PUBLIC platform/engine)
target_compile_definitions(tarnwick_engine PRIVATE TARNWICK_ENGINE_BUILD)
if(WIN32)
  # The host loads tarnwick_engine.dll by that name, as MSVC names it.
  set_target_properties(tarnwick_engine PROPERTIES PREFIX "")
  target_link_libraries(tarnwick_engine PRIVATE shcore user32)
endif()
target_link_libraries(tarnwick_engine PRIVATE Qt6::Widgets Qt6::Quick Qt6::Qml)

# ---- plug-ins -----------------------------------------------------------
# The Windows plug-ins are built by host/windows with the host.
if(NOT WIN32)
add_library(tarnwick_settings_store SHARED platform/plugins/settings_store/settings_store_plugin.cpp
  platform/plugins/settings_store/settings_store_posix.cpp)
target_include_directories(tarnwick_settings_store PUBLIC platform/plugins/settings_store)
target_link_libraries(tarnwick_settings_store PUBLIC tarnwick_engine PRIVATE nlohmann_json::nlohmann_json)

add_library(tarnwick_url_launcher SHARED platform/plugins/url_launcher/url_launcher_plugin.cpp
  platform/plugins/url_launcher/url_launcher_posix.cpp)
target_include_directories(tarnwick_url_launcher PUBLIC platform/plugins/url_launcher)
target_link_libraries(tarnwick_url_launcher PUBLIC tarnwick_engine PRIVATE Threads::Threads)
# Installed, the plug-ins find the engine beside themselves.
set_target_properties(tarnwick_settings_store tarnwick_url_launcher PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()

# ---- the application library: data/app.so -----------------------------
set(TARNWICK_APP_SOURCES
  app/shell/startup.h app/shell/startup_qt.cpp
  app/shell/qt_platform_services.h app/shell/qt_platform_services_qt.cpp
  app/screens/controller_adapter.h app/screens/controller_adapter_qt.cpp
  app/l10n/translator_adapter.h app/l10n/translator_adapter_qt.cpp
  app/screens/color_scheme.h app/screens/color_scheme_qt.cpp
  app/screens/fonts.h app/screens/fonts_qt.cpp
  app/screens/system_color_scheme.h app/screens/system_color_scheme_qt.cpp
  app/screens/theme.h app/screens/theme_qt.cpp
  app/screens/list_model.h app/screens/list_model_qt.cpp
  app/screens/form_model.h app/screens/form_model_qt.cpp
  app/screens/results_model.h app/screens/results_model_qt.cpp
  app/screens/accessible_table.h app/screens/accessible_table_qt.cpp
  app/screens/accessible_focus.h app/screens/accessible_focus_qt.cpp
  app/update/update_check.h app/update/update_check_qt.cpp)
set(TARNWICK_QML_FILES
  app/screens/Main.qml
  app/screens/ToolPage.qml
  app/screens/ResultsPage.qml
  app/screens/InputForm.qml
  app/screens/ResultsView.qml
  app/screens/Card.qml
  app/screens/FilledButton.qml
  app/screens/TextButton.qml
  app/screens/BrandMark.qml
  app/screens/AppMenu.qml
  app/screens/AppMenuItem.qml
  app/screens/Icon.qml
  app/screens/IconButton.qml
  app/screens/OutlinedButton.qml
  app/screens/Snackbar.qml
  app/screens/ErrorBox.qml
  app/screens/ScrollColumn.qml
  app/screens/Paragraph.qml
  app/screens/FocusRing.qml
  app/screens/FileCard.qml
  app/screens/SelectField.qml
  app/screens/PopupList.qml
  app/screens/OptionField.qml
  app/screens/FileDropArea.qml
  app/screens/MetricTile.qml
  app/screens/SeverityChip.qml
  app/screens/FindingCard.qml
  app/screens/SegmentedSwitch.qml
  app/screens/Announcer.qml
  app/screens/DataTable.qml
  app/l10n/LanguageScope.qml
  app/l10n/LanguagePicker.qml
  app/update/UpdateNotice.qml)
file(GLOB TARNWICK_ICONS CONFIGURE_DEPENDS app/screens/icons/*.svg)
# One flat folder in the module, wherever a file lives in the tree.
foreach(file IN LISTS TARNWICK_QML_FILES)
  get_filename_component(name ${file} NAME)
  set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${name})
endforeach()
set(TARNWICK_ICON_FILES)
foreach(file IN LISTS TARNWICK_ICONS)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${file})
  get_filename_component(name ${file} NAME)
  set_source_files_properties(${rel} PROPERTIES QT_RESOURCE_ALIAS icons/${name})
  list(APPEND TARNWICK_ICON_FILES ${rel})
endforeach()

# The maker's download folder, asked once per start for a newer version.
set(TARNWICK_DOWNLOAD_BASE_URL "https://korvane.com/downloads/" CACHE STRING
  "Download folder on the maker's server: an https address whose path is /downloads/")
if(NOT TARNWICK_DOWNLOAD_BASE_URL MATCHES "^https://[A-Za-z0-9.-]+(:[0-9]+)?/downloads/$")
  message(FATAL_ERROR "TARNWICK_DOWNLOAD_BASE_URL must be https://<host>/downloads/, not '${TARNWICK_DOWNLOAD_BASE_URL}'")
endif()

add_library(app SHARED ${TARNWICK_APP_SOURCES})
# A DLL is a run-time artifact to CMake, a .so a library one: both land in data/.
set_target_properties(app PROPERTIES
  PREFIX "" OUTPUT_NAME app SUFFIX ".so"
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/data
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/data
  AUTOMOC ON)
target_include_directories(app PUBLIC app platform/engine PRIVATE app/core app/l10n app/screens app/update app/shell)
# On the one file that reads it, so a build for another server recompiles
# only that file.
set_source_files_properties(app/update/update_check_qt.cpp PROPERTIES
  COMPILE_DEFINITIONS "TARNWICK_DOWNLOAD_BASE_URL=\"${TARNWICK_DOWNLOAD_BASE_URL}\"")
target_link_libraries(app PUBLIC tarnwick_core Qt6::Widgets Qt6::Quick Qt6::Qml Qt6::QuickControls2
  Qt6::Network)
# The controls' theme holds the font every control starts from; only its
# private interface lets the font follow a change of language.
target_link_libraries(app PRIVATE Qt6::QuickTemplates2Private Qt6::QuickPrivate)
if(WIN32)
  target_link_libraries(app PRIVATE advapi32)
else()
  target_link_libraries(app PUBLIC Qt6::DBus)
endif()
qt_add_qml_module(app
  URI Tarnwick
  VERSION 1.0
  RESOURCE_PREFIX /qt/qml
  NO_PLUGIN
  OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/Tarnwick
  DEPENDENCIES QtQuick
  QML_FILES ${TARNWICK_QML_FILES}
  RESOURCES ${TARNWICK_ICON_FILES})

# The translation files and Public Sans ship in data/ beside app.so, the one
# folder the application reads them from; a copy of data/ then needs no
# checkout beside it, and an installation carries the same files.
file(GLOB TARNWICK_L10N_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/l10n/*.json)
set(TARNWICK_FONT_DIR ${PROJECT_SOURCE_DIR}/build/fonts/PublicSans CACHE PATH
  "Folder with the Public Sans files and their licence (scripts/setup fetches them from npm)")
file(GLOB TARNWICK_FONT_FILES CONFIGURE_DEPENDS ${TARNWICK_FONT_DIR}/PublicSans-*.ttf ${TARNWICK_FONT_DIR}/OFL.txt)
if(NOT TARNWICK_FONT_FILES)
  message(WARNING "No Public Sans in ${TARNWICK_FONT_DIR} (scripts/setup fetches it): the window falls back to Noto Sans")
endif()
set(TARNWICK_DATA_COPIES)
foreach(pair IN ITEMS "assets/l10n|TARNWICK_L10N_FILES" "fonts/PublicSans|TARNWICK_FONT_FILES")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 folder)
  list(GET pair 1 files)
  foreach(file IN LISTS ${files})
    get_filename_component(name ${file} NAME)
    set(copy ${CMAKE_BINARY_DIR}/data/${folder}/${name})
    add_custom_command(OUTPUT ${copy} COMMAND ${CMAKE_COMMAND} -E copy ${file} ${copy} DEPENDS ${file} VERBATIM)
    list(APPEND TARNWICK_DATA_COPIES ${copy})
  endforeach()
endforeach()
add_custom_target(tarnwick_data_files DEPENDS ${TARNWICK_DATA_COPIES})
add_dependencies(app tarnwick_data_files)

# ---- the Linux host -----------------------------------------------------
if(UNIX AND NOT APPLE)
  add_executable(tarnwick host/linux/main.cpp)
  target_link_libraries(tarnwick PRIVATE tarnwick_engine tarnwick_settings_store tarnwick_url_launcher)
  # The host finds the engine and plug-ins beside itself once installed.
  set_target_properties(tarnwick PROPERTIES INSTALL_RPATH "$ORIGIN")
  # data/app.so is loaded at run time, not linked: build it with the host.
  add_dependencies(tarnwick app)
endif()

# Which Public Sans face each weight is drawn in (tests/fonts/): a test here,
# and run under Wine by the Windows application's step, which builds it.
if(WIN32)
  set(TARNWICK_FONT_CHECK_EXCLUDE EXCLUDE_FROM_ALL)
endif()
add_executable(font_faces_check ${TARNWICK_FONT_CHECK_EXCLUDE} tests/fonts/font_faces_check.cpp app/screens/fonts_qt.cpp)
target_include_directories(font_faces_check PRIVATE app platform/engine)
target_link_libraries(font_faces_check PRIVATE Qt6::Gui Qt6::QuickTemplates2Private)

# ---- screen and platform tests (offscreen) ---------------------------
if(TARNWICK_BUILD_TESTS AND NOT WIN32)
  enable_testing()
  set(TARNWICK_QT_TEST_ENV
    QT_QPA_PLATFORM=offscreen
    QT_QUICK_BACKEND=software
    QT_LOGGING_RULES=qt.qpa.*=false)
  function(tarnwick_qt_test_program name)
    add_executable(${name} tests/qt/${name}.cpp)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_include_directories(${name} PRIVATE tests/qt)
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARGN})
  endfunction()
  function(tarnwick_qt_test name)
    tarnwick_qt_test_program(${name} ${ARGN})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${TARNWICK_QT_TEST_ENV}" TIMEOUT 120)
  endfunction()
  # Tests that judge drawn colours need the renderer the application uses:
  # the software one leaves out the style's effect layers, a popup's
  # background among them. They run in a real window on a private Xvfb.
  function(tarnwick_window_test name)
    tarnwick_qt_test_program(${name} ${ARGN})
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/xvfb_run.sh $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180
      ENVIRONMENT "QT_LOGGING_RULES=qt.qpa.*=false")
  endfunction()

  add_test(NAME font_faces_check COMMAND font_faces_check ${TARNWICK_FONT_DIR})
  set_tests_properties(font_faces_check PROPERTIES ENVIRONMENT "${TARNWICK_QT_TEST_ENV}" TIMEOUT 60)
  tarnwick_qt_test(settings_store_qttest tarnwick_settings_store)
  tarnwick_qt_test(url_launcher_qttest tarnwick_url_launcher)
  tarnwick_qt_test(engine_qttest tarnwick_engine tarnwick_settings_store Qt6::Quick Qt6::Widgets)
  target_compile_definitions(engine_qttest PRIVATE TARNWICK_APP_LIBRARY="$<TARGET_FILE:app>")
  add_dependencies(engine_qttest app)
  tarnwick_qt_test(system_color_scheme_qttest app)
  tarnwick_qt_test(theme_qttest app)
  tarnwick_qt_test(platform_services_qttest app)
  tarnwick_qt_test(page_qttest app)
  target_compile_definitions(page_qttest PRIVATE TARNWICK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  tarnwick_qt_test(form_qttest app)
  tarnwick_qt_test(results_qttest app)
  tarnwick_qt_test(exports_qttest app)
  tarnwick_qt_test(keyboard_qttest app)
  tarnwick_qt_test(options_qttest app)
  tarnwick_qt_test(update_qttest app)
  tarnwick_window_test(popups_qttest app)
  tarnwick_qt_test(fit_qttest app)
  # Once per script: the style takes its fonts when the first control loads.
  tarnwick_qt_test_program(script_fit_qttest app)
  target_compile_definitions(script_fit_qttest PRIVATE TARNWICK_L10N_DIR="${PROJECT_SOURCE_DIR}/assets/l10n"
    TARNWICK_FONT_DIR="${TARNWICK_FONT_DIR}")
  foreach(language IN ITEMS en ur ar hi bn)
    add_test(NAME script_fit_qttest_${language} COMMAND script_fit_qttest)
    set_tests_properties(script_fit_qttest_${language} PROPERTIES TIMEOUT 120
      ENVIRONMENT "${TARNWICK_QT_TEST_ENV};TARNWICK_TEST_LANGUAGE=${language}")
  endforeach()
  tarnwick_window_test(dialogs_qttest app)
  target_link_libraries(dialogs_qttest PRIVATE Qt6::GuiPrivate)

  # End to end in a real window: the xcb platform on a private Xvfb, input
  # sent through the X server (XTEST). Skipped only where no X server starts.
  find_package(X11 REQUIRED COMPONENTS Xtst)
  add_executable(window_e2e tests/e2e/window_e2e.cpp)
  set_target_properties(window_e2e PROPERTIES AUTOMOC ON)
  target_link_libraries(window_e2e PRIVATE app Qt6::Test X11::X11 X11::Xtst)
  add_test(NAME window_e2e COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/xvfb_run.sh $<TARGET_FILE:window_e2e>)
  # Once more under a window manager, which decides where a click and the
  # keys after it go while a dialog is up.
  add_test(NAME window_e2e_openbox COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/xvfb_run.sh --openbox $<TARGET_FILE:window_e2e>)
  set_tests_properties(window_e2e window_e2e_openbox PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180
    ENVIRONMENT "QT_LOGGING_RULES=qt.qpa.*=false")

  # The window worked only through AT-SPI, as a screen reader works it: on
  # its own X server, D-Bus session and accessibility bus. Skipped only
  # where no X server starts.
  if(TARGET tarnwick)
    add_test(NAME accessibility_atspi
      COMMAND ${PROJECT_SOURCE_DIR}/tests/a11y/run.sh $<TARGET_FILE:tarnwick> ${PROJECT_SOURCE_DIR})
    set_tests_properties(accessibility_atspi PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
  endif()

  # qmllint needs the module's generated qmltypes, so it runs after the build.
  find_program(TARNWICK_QMLLINT qmllint PATHS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} /usr/lib/qt6/bin)
  if(TARNWICK_QMLLINT)
    list(TRANSFORM TARNWICK_QML_FILES PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE qml_paths)
    string(REPLACE ";" "|" qml_paths_arg "${qml_paths}")
    add_test(NAME qmllint COMMAND ${CMAKE_COMMAND} -DQMLLINT=${TARNWICK_QMLLINT} -DIMPORT_DIR=${CMAKE_BINARY_DIR}/qml
      "-DFILES=${qml_paths_arg}" -P ${PROJECT_SOURCE_DIR}/cmake/qmllint_check.cmake)
  endif()
endif()
