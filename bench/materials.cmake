# Redrawing the texture-coordinate view while a face is dragged.
if(benchmark_FOUND)
  add_executable(materials_tex_coord_view ${CMAKE_CURRENT_SOURCE_DIR}/materials_tex_coord_view.cpp)
  target_link_libraries(materials_tex_coord_view PRIVATE cme_materials benchmark::benchmark
                                                         cme_warnings)
endif()
