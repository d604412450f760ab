# Reading and writing large models, compared with Assimp's importer when it is installed.
find_library(CME_ASSIMP_LIBRARY assimp)
find_path(CME_ASSIMP_INCLUDE assimp/cimport.h)
if(CME_ASSIMP_LIBRARY AND CME_ASSIMP_INCLUDE)
  add_executable(formats_read_write ${CMAKE_CURRENT_SOURCE_DIR}/formats_read_write.cpp
                                    ${CMAKE_CURRENT_SOURCE_DIR}/formats_model_generator.cpp)
  target_include_directories(formats_read_write PRIVATE ${CME_ASSIMP_INCLUDE})
  target_link_libraries(formats_read_write PRIVATE cme_directx cme_xsi ${CME_ASSIMP_LIBRARY} cme_warnings)
else()
  message(STATUS "Assimp not found: formats_read_write is not built")
endif()

# Small hostile files: each must cost time and memory in proportion to its size.
add_executable(formats_hostile ${CMAKE_CURRENT_SOURCE_DIR}/formats_hostile.cpp)
target_link_libraries(formats_hostile PRIVATE cme_directx cme_xsi cme_warnings)

# A model of many meshes: read on one core and on three, exported as .xsi and .glb (ours and
# Assimp's exporter).
if(CME_ASSIMP_LIBRARY AND CME_ASSIMP_INCLUDE)
  add_executable(formats_many_meshes ${CMAKE_CURRENT_SOURCE_DIR}/formats_many_meshes.cpp
                                     ${CMAKE_CURRENT_SOURCE_DIR}/formats_model_generator.cpp)
  target_include_directories(formats_many_meshes PRIVATE ${CME_ASSIMP_INCLUDE})
  target_link_libraries(formats_many_meshes PRIVATE cme_interchange ${CME_ASSIMP_LIBRARY} cme_warnings)
endif()
