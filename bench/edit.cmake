# Undo and redo of the heaviest records: a deleted frame holding a 1M-vertex mesh, a material
# referenced by 10 000 frames, and a pasted 1M-vertex frame.
if(benchmark_FOUND)
  add_executable(edit_undo ${CMAKE_CURRENT_SOURCE_DIR}/edit_undo.cpp)
  target_link_libraries(edit_undo PRIVATE cme_edit benchmark::benchmark cme_warnings)
endif()
