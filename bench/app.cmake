# The editor's own costs: a structure-tree rebuild of a large model, and the OpenGL path against
# the software renderer on the same scene (needs an X server, e.g. under xvfb-run).
if(benchmark_FOUND AND CME_GUI)
  add_executable(app_views ${CMAKE_CURRENT_SOURCE_DIR}/app_views.cpp)
  target_include_directories(app_views PRIVATE ${PROJECT_SOURCE_DIR}/tests/gui)
  target_compile_definitions(app_views PRIVATE CME_GUI_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/gui/data")
  target_link_libraries(app_views PRIVATE cme_app Qt6::Test benchmark::benchmark cme_warnings)
endif()
