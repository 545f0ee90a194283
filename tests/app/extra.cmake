# Interface tests: the real application (velor's code with a test entry point)
# under Xvfb, driven by synthetic events; see tests/app/app_test.h.
# Each test program runs on an X server of its own (run_under_xvfb.sh), so
# that they can run side by side.
find_program(KV_XVFB Xvfb)
if(KV_XVFB)
  set(KV_XVFB_RUN ${CMAKE_CURRENT_SOURCE_DIR}/app/run_under_xvfb.sh)
else()
  unset(KV_XVFB_RUN)
endif()
kv_app_test_program(velor_app_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/app/test_interface.cpp ${CMAKE_CURRENT_SOURCE_DIR}/app/test_startup_failure.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/test_fixture_document.cpp ${CMAKE_CURRENT_SOURCE_DIR}/app/test_bridge.cpp)
if(KV_XVFB_RUN)
  set(kv_xvfb ${KV_XVFB_RUN} 1280x1024x24)
  add_test(NAME app_new_document
    COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_tests> --gtest_filter=-StartupFailure.*:FixtureDocument.*)
  add_test(NAME app_missing_file
    COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_tests> --gtest_filter=StartupFailure.*
            ${CMAKE_CURRENT_SOURCE_DIR}/app/data/missing.vlf)
  add_test(NAME app_corrupt_file
    COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_tests> --gtest_filter=StartupFailure.*
            ${CMAKE_CURRENT_SOURCE_DIR}/app/data/corrupt.vlf)
  # The fixture document is written by the model's own writer.
  add_executable(velor_app_fixture ${CMAKE_CURRENT_SOURCE_DIR}/app/make_fixture.cpp)
  target_link_libraries(velor_app_fixture PRIVATE kv_model kv_test_bridge kv_test_evaluate)
  set(kv_fixture ${CMAKE_CURRENT_BINARY_DIR}/app_fixture.vlf)
  add_test(NAME app_write_fixture COMMAND velor_app_fixture ${kv_fixture})
  set_tests_properties(app_write_fixture PROPERTIES FIXTURES_SETUP kv_app_fixture)
  add_test(NAME app_fixture_document
    COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_tests> --gtest_filter=FixtureDocument.* ${kv_fixture})
  set_tests_properties(app_fixture_document PROPERTIES FIXTURES_REQUIRED kv_app_fixture)
  set_tests_properties(app_new_document app_missing_file app_corrupt_file app_fixture_document PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
  # Numbers in the status bar and the console keep their dot under a locale
  # with a decimal comma (GTK sets the numeric locale from the environment).
  add_test(NAME app_french_locale
    COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_tests> --gtest_filter=Bridge.*:Console.*)
  set_tests_properties(app_french_locale PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1;LC_ALL=fr_FR.UTF-8")
endif()

# The commands of the main window (menus, accelerators, tools pane, document
# commands and their prompts) in an application of their own, so that the
# documents they open and discard do not meet the other interface tests.
kv_app_test_program(velor_app_command_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_commands.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_commands COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_command_tests>)
  set_tests_properties(app_commands PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The 3-D view, OpenGL text, snapshots, the plan's overlays and the display
# toggles, in an application of their own.
kv_app_test_program(velor_app_view_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_model_view.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_model_view COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_view_tests>)
  set_tests_properties(app_model_view PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The property grid, the model browser and the prompt field, driven through
# the X server.
kv_app_test_program(velor_app_panel_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_panels.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_panels COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_panel_tests>)
  set_tests_properties(app_panels PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The editing tools in the plan (selection, the Delete key, undo), in an
# application of their own.
kv_app_test_program(velor_app_editing_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_editing_tools.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_editing_tools COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_editing_tests>)
  set_tests_properties(app_editing_tools PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The application as a new user meets it: keys and their hints per language,
# accelerators that choose tools, the console's direction, the tools pane's
# scrolling and pictures, the status after New and Open; in Arabic and, in an
# application started in English, in English.
kv_app_test_program(velor_app_first_use_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_first_use.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_first_use
    COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_first_use_tests> --gtest_filter=FirstUse.*)
  add_test(NAME app_first_use_english
    COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_first_use_tests> --gtest_filter=FirstUseEnglish.*)
  set_tests_properties(app_first_use PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
  set_tests_properties(app_first_use_english PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1;KV_TEST_LANGUAGE=2")
endif()

# The analysis host, the report page and the script editor in an application
# of their own (their documents and scripts do not meet the other tests).
kv_app_test_program(velor_app_report_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_reports_page.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_reports COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_report_tests>)
  set_tests_properties(app_reports PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# Raster pictures: loading, drawing on the plan, save and open, relinking.
kv_app_test_program(velor_app_raster_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_rasters.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_rasters COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_raster_tests>)
  set_tests_properties(app_rasters PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The Import and Export commands, in an application of their own.
kv_app_test_program(velor_app_exchange_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_exchange_commands.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/test_import_messages.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_exchange COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_exchange_tests>)
  set_tests_properties(app_exchange PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The plan's labels and rulers (dimension texts, ruler numbers, a view far
# from the model origin), in an application of their own.
kv_app_test_program(velor_app_plan_label_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_plan_labels.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_plan_labels COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_plan_label_tests>)
  set_tests_properties(app_plan_labels PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The picker and variable pages that take the property grid's place.
kv_app_test_program(velor_app_sub_page_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_sub_pages.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_sub_pages COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_sub_page_tests>)
  set_tests_properties(app_sub_pages PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1;KV_TEST_LANGUAGE=2")
endif()

# Element topics of the property grid (slab, text, task) edited through the
# real grid and undone, in an application of their own.
kv_app_test_program(velor_app_element_topic_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_element_topics.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_element_topics COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_element_topic_tests>)
  set_tests_properties(app_element_topics PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The sun-mask page: shown by its command, switched by a click, exported.
kv_app_test_program(velor_app_mask_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_mask_page.cpp)
if(KV_XVFB_RUN)
  set(kv_mask_drags MaskPage.WallsDrawnWhileTheMaskIsComputedAreNeverLost)
  add_test(NAME app_mask_page COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_mask_tests> --gtest_filter=-${kv_mask_drags})
  # The drags while the mask is computed load every processor on purpose:
  # that test runs alone, so that the load it makes slows no other test.
  add_test(NAME app_mask_drags_under_load
    COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_mask_tests> --gtest_filter=${kv_mask_drags})
  set_tests_properties(app_mask_drags_under_load PROPERTIES RUN_SERIAL TRUE)
  set_tests_properties(app_mask_page app_mask_drags_under_load PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The psychrometer page: the chart at the page's size and the pointer read-out.
kv_app_test_program(velor_app_psychrometer_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_psychrometer_page.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_psychrometer_page COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_psychrometer_tests>)
  set_tests_properties(app_psychrometer_page PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The collaboration client against a real relay on loopback (a small python3
# relay written for the test, started by the test itself).
kv_app_test_program(velor_app_collaboration_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_collaboration.cpp)
target_compile_definitions(velor_app_collaboration_tests PRIVATE
  KV_RELAY_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/app/relay_server.py")
if(KV_XVFB_RUN)
  add_test(NAME app_collaboration COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_collaboration_tests>)
  set_tests_properties(app_collaboration PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The construction and structure pages: the composite page's grids, the icon
# chooser, the beam stress page and the phase-shift page.
kv_app_test_program(velor_app_construction_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_construction_pages.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_construction_pages COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_construction_tests>)
  set_tests_properties(app_construction_pages PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The elevation view: the cut of a wall and the flow simulation's run.
kv_app_test_program(velor_app_elevation_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_elevation_view.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_elevation_view COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_elevation_tests>)
  set_tests_properties(app_elevation_view PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The language switch and pane layout, the page, information and help
# commands, the presentation page and the printout.
kv_app_test_program(velor_app_language_print_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_language_and_print.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_language_print
    COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_language_print_tests> --gtest_filter=-StartupFile.*)
  # A document saved in French starts an application begun in Arabic in French.
  set(kv_french_file ${CMAKE_CURRENT_BINARY_DIR}/french_start.vlf)
  add_test(NAME app_write_french
    COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_language_print_tests> --gtest_filter=StartupFile.Write*)
  add_test(NAME app_french_start
    COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_language_print_tests> --gtest_filter=StartupFile.Opens*
            ${kv_french_file})
  set_tests_properties(app_write_french PROPERTIES FIXTURES_SETUP kv_french_file
    ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1;KV_FRENCH_FILE=${kv_french_file}")
  set_tests_properties(app_french_start PROPERTIES FIXTURES_REQUIRED kv_french_file
    ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
  set_tests_properties(app_language_print app_write_french app_french_start PROPERTIES
    TIMEOUT 300)
  set_tests_properties(app_language_print PROPERTIES ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The selection form's Tag search into the model script editor.
kv_app_test_program(velor_app_tag_search_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_tag_search.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_tag_search COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_tag_search_tests>)
  set_tests_properties(app_tag_search PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# Three application processes editing one document through the loopback
# relay: their saved documents must be the same bytes.
kv_app_test_program(velor_app_collaboration_group_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_collaboration_group.cpp)
target_compile_definitions(velor_app_collaboration_group_tests PRIVATE
  KV_RELAY_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/app/relay_server.py")
if(KV_XVFB_RUN)
  # CollaborationGroup.Client is each client process the group test starts.
  add_test(NAME app_collaboration_group
    COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_collaboration_group_tests> --gtest_filter=-CollaborationGroup.Client)
  set_tests_properties(app_collaboration_group PROPERTIES
    TIMEOUT 400 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The Gantt schedule page: the bars of a plan and a bar's end dragged and undone.
kv_app_test_program(velor_app_schedule_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_schedule_page.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_schedule_page COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_schedule_tests>)
  set_tests_properties(app_schedule_page PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The resource and knowledge-base pages: grid edits through the actions.
kv_app_test_program(velor_app_table_page_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_table_pages.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_table_pages COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_table_page_tests>)
  set_tests_properties(app_table_pages PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The optimisation page: dots of a layout run, read-out, choice and a new run.
kv_app_test_program(velor_app_optimal_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_optimal_page.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_optimal_page COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_optimal_tests>)
  set_tests_properties(app_optimal_page PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The criteria chart: a relation cell stepped with the expansion tool, the wheel's zoom,
# the legend and the space labels (at 1600 x 1000 and 1024 x 700).
kv_app_test_program(velor_app_criteria_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_criteria_chart.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_criteria_chart
    COMMAND ${KV_XVFB_RUN} 1600x1200x24 $<TARGET_FILE:velor_app_criteria_tests>)
  set_tests_properties(app_criteria_chart PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The longest interface tests start first, so that on few cores none is left
# running alone at the end.
if(KV_XVFB_RUN)
  set_tests_properties(app_reports PROPERTIES COST 60)
  set_tests_properties(app_collaboration app_language_print app_elevation_view PROPERTIES COST 20)
endif()

# The charts' texts at the chart size of two windows, 1600 x 1000 and 1024 x
# 700 (the main window fills the screen), in the four languages.
kv_app_test_program(velor_app_chart_text_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_chart_texts.cpp)
if(KV_XVFB_RUN)
  foreach(screen 1600x1000 1024x700)
    add_test(NAME app_chart_texts_${screen}
      COMMAND ${KV_XVFB_RUN} ${screen}x24 $<TARGET_FILE:velor_app_chart_text_tests>)
    set_tests_properties(app_chart_texts_${screen} PROPERTIES
      TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
  endforeach()
endif()

# What a new user sees first, read from the X server: the 3-D view during the
# first trace, the presentation page and the script editor of a new document.
kv_app_test_program(velor_app_first_paint_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_first_paints.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_first_paints COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_first_paint_tests>)
  set_tests_properties(app_first_paints PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1;KV_TEST_LANGUAGE=2")
endif()

# The panes, status bar and toolbars as a new user reads them, in the four
# languages at 1600 x 1000 and 1024 x 700 (a screen large enough for both),
# and what a language switch keeps.
kv_app_test_program(velor_app_pane_layout_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_pane_layout.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_pane_layout
    COMMAND ${KV_XVFB_RUN} 1600x1200x24 $<TARGET_FILE:velor_app_pane_layout_tests>)
  set_tests_properties(app_pane_layout PROPERTIES
    TIMEOUT 600 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The screenshot tour of tests/app/screenshots.sh: a developer's tool that
# saves the main window and every page, not a test.
kv_app_test_program(velor_app_screenshot_tour ${CMAKE_CURRENT_SOURCE_DIR}/app/screenshot_tour.cpp)

# The program's dialogs on a 1024 x 700 screen.
kv_app_test_program(velor_app_small_screen_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_small_screen.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_small_screen
    COMMAND ${KV_XVFB_RUN} 1024x700x24 $<TARGET_FILE:velor_app_small_screen_tests>)
  set_tests_properties(app_small_screen PROPERTIES TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The resource page's grids in the analysis pane of a 1024 x 700 window.
kv_app_test_program(velor_app_resource_page_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_resource_page.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_resource_page
    COMMAND ${KV_XVFB_RUN} 1024x700x24 $<TARGET_FILE:velor_app_resource_page_tests>)
  set_tests_properties(app_resource_page PROPERTIES TIMEOUT 120 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The analysis pages as a new user meets them, in the four languages at
# 1600 x 1000 and 1024 x 700 (a screen large enough for both): whole headers
# and columns on the grid pages, in a new document and with a building.
kv_app_test_program(velor_app_page_layout_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_page_layout.cpp)
target_compile_definitions(velor_app_page_layout_tests PRIVATE KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
if(KV_XVFB_RUN)
  add_test(NAME app_page_layout
    COMMAND ${KV_XVFB_RUN} 1600x1200x24 $<TARGET_FILE:velor_app_page_layout_tests>)
  set_tests_properties(app_page_layout PROPERTIES
    TIMEOUT 600 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The psychrometer page in the four languages at 1600 x 1000 and 1024 x 700
# (a screen large enough for both): a readable plot, a page that scrolls.
kv_app_test_program(velor_app_psychrometer_layout_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_psychrometer_layout.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_psychrometer_layout
    COMMAND ${KV_XVFB_RUN} 1600x1200x24 $<TARGET_FILE:velor_app_psychrometer_layout_tests>)
  set_tests_properties(app_psychrometer_layout PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The sun-mask page computing for a building while the document is replaced
# and while the application ends.
kv_app_test_program(velor_app_mask_exit_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_mask_exit.cpp)
target_compile_definitions(velor_app_mask_exit_tests PRIVATE KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
if(KV_XVFB_RUN)
  add_test(NAME app_mask_exit COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_mask_exit_tests>)
  set_tests_properties(app_mask_exit PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The reports in the report page, in the four languages at 1600 x 1000 and
# 1024 x 700 (a screen large enough for both), in a new document and with a
# building: every table and title can be scrolled into view.
kv_app_test_program(velor_app_report_layout_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_report_layout.cpp)
target_compile_definitions(velor_app_report_layout_tests PRIVATE KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
if(KV_XVFB_RUN)
  add_test(NAME app_report_layout
    COMMAND ${KV_XVFB_RUN} 1600x1200x24 $<TARGET_FILE:velor_app_report_layout_tests>)
  set_tests_properties(app_report_layout PROPERTIES
    TIMEOUT 600 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The property grid's scroll bar where a topic has more rows than the pane,
# in the four languages at 1600 x 1000 and 1024 x 700.
kv_app_test_program(velor_app_grid_scrolling_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_grid_scrolling.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_grid_scrolling
    COMMAND ${KV_XVFB_RUN} 1600x1200x24 $<TARGET_FILE:velor_app_grid_scrolling_tests>)
  set_tests_properties(app_grid_scrolling PROPERTIES
    TIMEOUT 600 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The file types of the file dialogs: their patterns read left to right in
# every language.
kv_app_test_program(velor_app_file_filter_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_file_filters.cpp)
if(KV_XVFB_RUN)
  add_test(NAME app_file_filters COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_file_filter_tests>)
  set_tests_properties(app_file_filters PROPERTIES TIMEOUT 120 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# Neutral tags and names read left to right in the Arabic grids and browser.
kv_app_test_program(velor_app_left_to_right_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_left_to_right_tags.cpp)
target_compile_definitions(velor_app_left_to_right_tests PRIVATE KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
if(KV_XVFB_RUN)
  add_test(NAME app_left_to_right_tags
    COMMAND ${KV_XVFB_RUN} 1600x1200x24 $<TARGET_FILE:velor_app_left_to_right_tests>)
  set_tests_properties(app_left_to_right_tags PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()

# The variable sliders in Arabic, where the page is laid out right to left.
if(KV_XVFB_RUN)
  add_test(NAME app_variable_sliders_arabic
    COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_sub_page_tests> --gtest_filter=SubPages.SliderDragged*)
  set_tests_properties(app_variable_sliders_arabic PROPERTIES
    TIMEOUT 300 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1;KV_TEST_LANGUAGE=1")
endif()

# One model, one answer: the analysis pages and views read the model as it is.
kv_app_test_program(velor_app_one_model_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/test_one_model.cpp)
target_compile_definitions(velor_app_one_model_tests PRIVATE KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
if(KV_XVFB_RUN)
  add_test(NAME app_one_model COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_one_model_tests>)
  set_tests_properties(app_one_model PROPERTIES TIMEOUT 600 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()
