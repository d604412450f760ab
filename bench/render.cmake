# Frames per second of the software 3D renderer at 1024 x 768.
if(benchmark_FOUND)
  add_executable(render_software ${CMAKE_CURRENT_SOURCE_DIR}/render_software.cpp)
  target_link_libraries(render_software PRIVATE cme_software benchmark::benchmark cme_warnings)
endif()

# The farthest-first order of translucent faces that both 3D renderers use.
if(benchmark_FOUND)
  add_executable(render_order ${CMAKE_CURRENT_SOURCE_DIR}/render_order.cpp)
  target_link_libraries(render_order PRIVATE cme_view3d benchmark::benchmark cme_warnings)
endif()
