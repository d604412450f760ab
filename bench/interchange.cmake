# Importing a foreign model in this process and through the child importer.
if(benchmark_FOUND AND TARGET corvanta-model)
  add_executable(interchange_import ${CMAKE_CURRENT_SOURCE_DIR}/interchange_import.cpp)
  target_link_libraries(interchange_import PRIVATE cme_interchange benchmark::benchmark
                                                   cme_warnings)
  target_compile_definitions(interchange_import PRIVATE
                             CME_TOOL="$<TARGET_FILE:corvanta-model>")
  add_dependencies(interchange_import corvanta-model)
endif()
