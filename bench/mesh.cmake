# The mesh tools on a model of 2 M faces, each on one core.
if(benchmark_FOUND)
  add_executable(mesh_tools ${CMAKE_CURRENT_SOURCE_DIR}/mesh_tools.cpp)
  target_link_libraries(mesh_tools PRIVATE cme_mesh benchmark::benchmark cme_warnings)
endif()
