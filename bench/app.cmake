# The editor's own costs: a structure-tree rebuild of a large model, and the OpenGL path against
# the software renderer on the same scene (needs an X server, e.g. under xvfb-run).
if(benchmark_FOUND AND CME_GUI)
  add_executable(app_views ${CMAKE_CURRENT_SOURCE_DIR}/app_views.cpp)
  target_include_directories(app_views PRIVATE ${PROJECT_SOURCE_DIR}/tests/qt/widgets
                                               ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(app_views PRIVATE CME_GUI_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/qt/widgets/data")
  target_link_libraries(app_views PRIVATE cme_widgets Qt6::Test benchmark::benchmark cme_warnings)
endif()

# Opening a large model in the editor against reading it alone (needs an X server).
if(CME_GUI)
  add_executable(app_open ${CMAKE_CURRENT_SOURCE_DIR}/app_open.cpp
                          ${CMAKE_CURRENT_SOURCE_DIR}/formats_model_generator.cpp)
  target_include_directories(app_open PRIVATE ${PROJECT_SOURCE_DIR}/tests/qt/widgets
                                              ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(app_open PRIVATE
                             CME_EXAMPLE_MODEL="${PROJECT_SOURCE_DIR}/examples/crate.x"
                             CME_GUI_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/qt/widgets/data")
  target_link_libraries(app_open PRIVATE cme_widgets Qt6::Test cme_warnings)
endif()
