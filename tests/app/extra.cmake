# Interface tests: the real application (velor's code with a test entry point)
# under Xvfb, driven by synthetic events; see tests/app/app_test.h. Each test is
# registered by kv_app_test (tests/CMakeLists.txt): its program, the program's
# sources, the screen, the time-out and the environment.
set(kv_xvfb ${KV_XVFB_RUN} 1280x1024x24)
kv_app_test(app_new_document PROGRAM velor_app_tests
  SOURCES test_interface.cpp test_startup_failure.cpp test_fixture_document.cpp test_bridge.cpp
  ARGS --gtest_filter=-StartupFailure.*:FixtureDocument.*)
kv_app_test(app_missing_file PROGRAM velor_app_tests
  ARGS --gtest_filter=StartupFailure.* ${CMAKE_CURRENT_SOURCE_DIR}/app/data/missing.vlf)
kv_app_test(app_corrupt_file PROGRAM velor_app_tests
  ARGS --gtest_filter=StartupFailure.* ${CMAKE_CURRENT_SOURCE_DIR}/app/data/corrupt.vlf)
if(KV_XVFB_RUN)
  # The fixture document is written by the model's own writer.
  add_executable(velor_app_fixture ${CMAKE_CURRENT_SOURCE_DIR}/app/make_fixture.cpp)
  target_link_libraries(velor_app_fixture PRIVATE kv_model kv_test_bridge kv_test_evaluate)
  set(kv_fixture ${CMAKE_CURRENT_BINARY_DIR}/app_fixture.vlf)
  add_test(NAME app_write_fixture COMMAND velor_app_fixture ${kv_fixture})
  set_tests_properties(app_write_fixture PROPERTIES FIXTURES_SETUP kv_app_fixture)
endif()
kv_app_test(app_fixture_document PROGRAM velor_app_tests
  ARGS --gtest_filter=FixtureDocument.* ${kv_fixture} PROPERTIES FIXTURES_REQUIRED kv_app_fixture)
# Numbers in the status bar and the console keep their dot under a locale
# with a decimal comma (GTK sets the numeric locale from the environment).
kv_app_test(app_french_locale PROGRAM velor_app_tests
  ARGS --gtest_filter=Bridge.*:Console.* ENVIRONMENT LC_ALL=fr_FR.UTF-8)

# The commands of the main window (menus, accelerators, tools pane, document
# commands and their prompts) in an application of their own, so that the
# documents they open and discard do not meet the other interface tests.
kv_app_test(app_commands PROGRAM velor_app_command_tests SOURCES test_commands.cpp)

# The 3-D view, OpenGL text, snapshots, the plan's overlays and the display
# toggles, in an application of their own.
kv_app_test(app_model_view PROGRAM velor_app_view_tests SOURCES test_model_view.cpp)

# The property grid, the model browser and the prompt field, driven through
# the X server.
kv_app_test(app_panels PROGRAM velor_app_panel_tests SOURCES test_panels.cpp)

# The editing tools in the plan (selection, the Delete key, undo), in an
# application of their own.
kv_app_test(app_editing_tools PROGRAM velor_app_editing_tests SOURCES test_editing_tools.cpp)

# The application as a new user meets it: keys and their hints per language,
# accelerators that choose tools, the console's direction, the tools pane's
# scrolling and pictures, the status after New and Open; in Arabic and, in an
# application started in English, in English.
kv_app_test(app_first_use PROGRAM velor_app_first_use_tests SOURCES test_first_use.cpp
  ARGS --gtest_filter=FirstUse.*)
kv_app_test(app_first_use_english PROGRAM velor_app_first_use_tests
  ARGS --gtest_filter=FirstUseEnglish.* ENVIRONMENT KV_TEST_LANGUAGE=2)

# The analysis host, the report page and the script editor in an application
# of their own (their documents and scripts do not meet the other tests).
kv_app_test(app_reports PROGRAM velor_app_report_tests SOURCES test_reports_page.cpp)

# Raster pictures: loading, drawing on the plan, save and open, relinking.
kv_app_test(app_rasters PROGRAM velor_app_raster_tests SOURCES test_rasters.cpp)

# The Import and Export commands, in an application of their own.
kv_app_test(app_exchange PROGRAM velor_app_exchange_tests
  SOURCES test_exchange_commands.cpp test_import_messages.cpp)

# The plan's labels and rulers (dimension texts, ruler numbers, a view far
# from the model origin), in an application of their own.
kv_app_test(app_plan_labels PROGRAM velor_app_plan_label_tests SOURCES test_plan_labels.cpp)

# The picker and variable pages that take the property grid's place.
kv_app_test(app_sub_pages PROGRAM velor_app_sub_page_tests SOURCES test_sub_pages.cpp
  ENVIRONMENT KV_TEST_LANGUAGE=2)

# Element topics of the property grid (slab, text, task) edited through the
# real grid and undone, in an application of their own.
kv_app_test(app_element_topics PROGRAM velor_app_element_topic_tests SOURCES test_element_topics.cpp)

# The sun-mask page: shown by its command, switched by a click, exported.
set(kv_mask_drags MaskPage.WallsDrawnWhileTheMaskIsComputedAreNeverLost)
kv_app_test(app_mask_page PROGRAM velor_app_mask_tests SOURCES test_mask_page.cpp
  ARGS --gtest_filter=-${kv_mask_drags})
# The drags while the mask is computed load every processor on purpose:
# that test runs alone, so that the load it makes slows no other test.
kv_app_test(app_mask_drags_under_load PROGRAM velor_app_mask_tests
  ARGS --gtest_filter=${kv_mask_drags} PROPERTIES RUN_SERIAL TRUE)

# The psychrometer page: the chart at the page's size and the pointer read-out.
kv_app_test(app_psychrometer_page PROGRAM velor_app_psychrometer_tests SOURCES test_psychrometer_page.cpp)

# The collaboration client against a real relay on loopback (a small python3
# relay written for the test, started by the test itself).
kv_app_test(app_collaboration PROGRAM velor_app_collaboration_tests SOURCES test_collaboration.cpp
  DEFINITIONS KV_RELAY_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/app/relay_server.py")

# The construction and structure pages: the composite page's grids, the icon
# chooser, the beam stress page and the phase-shift page.
kv_app_test(app_construction_pages PROGRAM velor_app_construction_tests SOURCES test_construction_pages.cpp)

# The elevation view: the cut of a wall and the flow simulation's run.
kv_app_test(app_elevation_view PROGRAM velor_app_elevation_tests SOURCES test_elevation_view.cpp)

# The language switch and pane layout, the page, information and help
# commands, the presentation page and the printout.
kv_app_test(app_language_print PROGRAM velor_app_language_print_tests SOURCES test_language_and_print.cpp
  ARGS --gtest_filter=-StartupFile.*)
# A document saved in French starts an application begun in Arabic in French.
set(kv_french_file ${CMAKE_CURRENT_BINARY_DIR}/french_start.vlf)
kv_app_test(app_write_french PROGRAM velor_app_language_print_tests
  ARGS --gtest_filter=StartupFile.Write* ENVIRONMENT KV_FRENCH_FILE=${kv_french_file}
  PROPERTIES FIXTURES_SETUP kv_french_file)
kv_app_test(app_french_start PROGRAM velor_app_language_print_tests
  ARGS --gtest_filter=StartupFile.Opens* ${kv_french_file} PROPERTIES FIXTURES_REQUIRED kv_french_file)

# The selection form's Tag search into the model script editor.
kv_app_test(app_tag_search PROGRAM velor_app_tag_search_tests SOURCES test_tag_search.cpp)

# Three application processes editing one document through the loopback
# relay: their saved documents must be the same bytes.
# CollaborationGroup.Client is each client process the group test starts.
kv_app_test(app_collaboration_group PROGRAM velor_app_collaboration_group_tests
  SOURCES test_collaboration_group.cpp
  DEFINITIONS KV_RELAY_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/app/relay_server.py"
  ARGS --gtest_filter=-CollaborationGroup.Client TIMEOUT 400)

# The Gantt schedule page: the bars of a plan and a bar's end dragged and undone.
kv_app_test(app_schedule_page PROGRAM velor_app_schedule_tests SOURCES test_schedule_page.cpp)

# The resource and knowledge-base pages: grid edits through the actions.
kv_app_test(app_table_pages PROGRAM velor_app_table_page_tests SOURCES test_table_pages.cpp)

# The knowledge-base page's number cells: values and certainties pasted
# through the clipboard read as typed.
kv_app_test(app_knowledge_page PROGRAM velor_app_knowledge_tests SOURCES test_knowledge_page.cpp)

# The optimisation page: dots of a layout run, read-out, choice and a new run.
kv_app_test(app_optimal_page PROGRAM velor_app_optimal_tests SOURCES test_optimal_page.cpp)

# The criteria chart: a relation cell stepped with the expansion tool, the wheel's zoom,
# the legend and the space labels (at 1600 x 1000 and 1024 x 700).
kv_app_test(app_criteria_chart PROGRAM velor_app_criteria_tests SOURCES test_criteria_chart.cpp
  SCREEN 1600x1200)

# The longest interface tests start first, so that on few cores none is left
# running alone at the end.
if(KV_XVFB_RUN)
  set_tests_properties(app_reports PROPERTIES COST 60)
  set_tests_properties(app_collaboration app_language_print app_elevation_view PROPERTIES COST 20)
endif()

# The charts' texts at the chart size of two windows, 1600 x 1000 and 1024 x
# 700 (the main window fills the screen), in the four languages.
kv_app_test(app_chart_texts_1600x1000 PROGRAM velor_app_chart_text_tests SOURCES test_chart_texts.cpp
  SCREEN 1600x1000)
kv_app_test(app_chart_texts_1024x700 PROGRAM velor_app_chart_text_tests SCREEN 1024x700)

# What a new user sees first, read from the X server: the 3-D view during the
# first trace, the presentation page and the script editor of a new document.
kv_app_test(app_first_paints PROGRAM velor_app_first_paint_tests SOURCES test_first_paints.cpp
  ENVIRONMENT KV_TEST_LANGUAGE=2)

# The panes, status bar and toolbars as a new user reads them, in the four
# languages at 1600 x 1000 and 1024 x 700 (a screen large enough for both),
# and what a language switch keeps.
kv_app_test(app_pane_layout PROGRAM velor_app_pane_layout_tests SOURCES test_pane_layout.cpp
  SCREEN 1600x1200 TIMEOUT 600)

# The screenshot tour of tests/app/screenshots.sh: a developer's tool that
# saves the main window and every page, not a test.
kv_app_test_program(velor_app_screenshot_tour ${CMAKE_CURRENT_SOURCE_DIR}/app/screenshot_tour.cpp)

# The program's dialogs on a 1024 x 700 screen.
kv_app_test(app_small_screen PROGRAM velor_app_small_screen_tests SOURCES test_small_screen.cpp
  SCREEN 1024x700)

# The resource page's grids in the analysis pane of a 1024 x 700 window.
kv_app_test(app_resource_page PROGRAM velor_app_resource_page_tests SOURCES test_resource_page.cpp
  SCREEN 1024x700 TIMEOUT 120)

# The analysis pages as a new user meets them, in the four languages at
# 1600 x 1000 and 1024 x 700 (a screen large enough for both): whole headers
# and columns on the grid pages, in a new document and with a building.
kv_app_test(app_page_layout PROGRAM velor_app_page_layout_tests SOURCES test_page_layout.cpp
  DEFINITIONS KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SCREEN 1600x1200 TIMEOUT 600)

# The psychrometer page in the four languages at 1600 x 1000 and 1024 x 700
# (a screen large enough for both): a readable plot, a page that scrolls.
kv_app_test(app_psychrometer_layout PROGRAM velor_app_psychrometer_layout_tests
  SOURCES test_psychrometer_layout.cpp SCREEN 1600x1200)

# The sun-mask page computing for a building while the document is replaced
# and while the application ends.
kv_app_test(app_mask_exit PROGRAM velor_app_mask_exit_tests SOURCES test_mask_exit.cpp
  DEFINITIONS KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# The reports in the report page, in the four languages at 1600 x 1000 and
# 1024 x 700 (a screen large enough for both), in a new document and with a
# building: every table and title can be scrolled into view.
kv_app_test(app_report_layout PROGRAM velor_app_report_layout_tests SOURCES test_report_layout.cpp
  DEFINITIONS KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SCREEN 1600x1200 TIMEOUT 600)

# The property grid's scroll bar where a topic has more rows than the pane,
# in the four languages at 1600 x 1000 and 1024 x 700.
kv_app_test(app_grid_scrolling PROGRAM velor_app_grid_scrolling_tests SOURCES test_grid_scrolling.cpp
  SCREEN 1600x1200 TIMEOUT 600)

# The file types of the file dialogs: their patterns read left to right in
# every language.
kv_app_test(app_file_filters PROGRAM velor_app_file_filter_tests SOURCES test_file_filters.cpp TIMEOUT 120)

# Neutral tags and names read left to right in the Arabic grids and browser.
kv_app_test(app_left_to_right_tags PROGRAM velor_app_left_to_right_tests SOURCES test_left_to_right_tags.cpp
  DEFINITIONS KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SCREEN 1600x1200)

# The variable sliders in Arabic, where the page is laid out right to left.
kv_app_test(app_variable_sliders_arabic PROGRAM velor_app_sub_page_tests
  ARGS --gtest_filter=SubPages.SliderDragged* ENVIRONMENT KV_TEST_LANGUAGE=1)

# One model, one answer: the analysis pages and views read the model as it is.
kv_app_test(app_one_model PROGRAM velor_app_one_model_tests SOURCES test_one_model.cpp
  DEFINITIONS KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TIMEOUT 600)

# The chart layouts once more with the charts' named face hidden: a fontconfig
# configuration of the tests' own takes the system's and rejects "Noto Sans
# Mono", so the fallback face draws them (KV_CHART_FONTS=hidden, checked by
# the programs). The runs above use the faces the charts name.
set(kv_hidden_chart_fonts ${CMAKE_CURRENT_BINARY_DIR}/hidden_chart_fonts.conf)
file(WRITE ${kv_hidden_chart_fonts} [=[<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <selectfont>
    <rejectfont>
      <pattern><patelt name="family"><string>Noto Sans Mono</string></patelt></pattern>
    </rejectfont>
  </selectfont>
</fontconfig>
]=])
set(kv_hidden_fonts_environment KV_CHART_FONTS=hidden FONTCONFIG_FILE=${kv_hidden_chart_fonts})
foreach(screen 1600x1000 1024x700)
  kv_app_test(app_chart_texts_${screen}_hidden_fonts PROGRAM velor_app_chart_text_tests SCREEN ${screen}
    ENVIRONMENT ${kv_hidden_fonts_environment})
endforeach()
kv_app_test(app_psychrometer_layout_hidden_fonts PROGRAM velor_app_psychrometer_layout_tests SCREEN 1600x1200
  ENVIRONMENT ${kv_hidden_fonts_environment})

# The page-layout checks that draw charts (the sun-path legend and azimuth
# labels, the psychrometer's humidity figures) once more with the charts'
# named face hidden, as the chart layouts above.
kv_app_test(app_page_layout_hidden_fonts PROGRAM velor_app_page_layout_tests SCREEN 1600x1200 TIMEOUT 600
  ARGS --gtest_filter=PageLayout.*:GridPages.LegendRows*:GridPages.AzimuthLabels*:GridPages.HumidityFigures*
  ENVIRONMENT ${kv_hidden_fonts_environment})

# The elevation view's dial at the two window sizes a new user meets, in the
# four languages (a screen large enough for both).
kv_app_test(app_elevation_dial PROGRAM velor_app_elevation_dial_tests SOURCES test_elevation_dial.cpp
  SCREEN 1600x1200)
