# Painting the 2D views of a large model.
if(benchmark_FOUND)
  add_executable(plane2d_paint ${CMAKE_CURRENT_SOURCE_DIR}/plane2d_paint.cpp)
  target_link_libraries(plane2d_paint PRIVATE cme_plane2d benchmark::benchmark cme_warnings)
endif()
