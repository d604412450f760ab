# Posing a model's animated frames beside drawing it with the software renderer.
if(benchmark_FOUND)
  add_executable(animation_pose ${CMAKE_CURRENT_SOURCE_DIR}/animation_pose.cpp)
  target_link_libraries(animation_pose PRIVATE cme_animation cme_software benchmark::benchmark
                                               cme_warnings)
endif()
