# Picking in the 3D and 2D views of a model of about two million triangles.
if(benchmark_FOUND)
  add_executable(pick_index ${CMAKE_CURRENT_SOURCE_DIR}/pick_index.cpp)
  target_link_libraries(pick_index PRIVATE cme_pick benchmark::benchmark cme_warnings)
endif()
