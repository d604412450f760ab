# Helpers that keep every folder's CMakeLists.txt to a line or two.
#
# cme_library(target DEPS ...): a static library of every .cpp in the calling folder.
# cme_program(target DEPS ...): an executable of every .cpp in the calling folder.
# The DEPS lists are also the allowed includes: tools/check_layers.py reads them, and a folder
# may include only itself and the folders of the targets its DEPS name.
# cme_test(target DEPS ...): a GoogleTest binary of every .cpp in the calling folder, registered
# with CTest. Tests find their fixtures through CME_TEST_DATA and the shared corpus through
# CME_CORPUS_DIR (a test skips itself when that folder is absent).

# The sources of the target being declared: its SOURCES list, or else every .cpp in the calling
# folder.
macro(cme_sources out)
  if(A_SOURCES)
    set(${out} ${A_SOURCES})
  else()
    file(GLOB ${out} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
endmacro()

function(cme_library target)
  cmake_parse_arguments(A "" "" "DEPS;SOURCES" ${ARGN})
  cme_sources(srcs)
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${A_DEPS} PRIVATE cme_warnings)
endfunction()

function(cme_program target)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${target} ${srcs})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE ${A_DEPS} cme_warnings)
endfunction()

function(cme_test target)
  cmake_parse_arguments(A "" "" "DEPS;SOURCES" ${ARGN})
  cme_sources(srcs)
  add_executable(${target} ${srcs})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock
                                          cme_warnings)
  target_compile_definitions(${target} PRIVATE CME_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
                                               CME_CORPUS_DIR="${CME_CORPUS_DIR}"
                                               CME_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
endfunction()
