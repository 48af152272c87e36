# Helpers shared by every folder of the tree.
#
# qv_library(<target> [EXCLUDE <file.cpp>...] [LIBS <target>...])
#   One static library from the .cpp files of the current folder (not its
#   subfolders). Headers are included from the tree root:
#   #include "library/numerics/views.h".
#
# qv_tests(<label> LIBS <target>... [EXCLUDE <test_x.cpp>...])
#   One test program per tests/test_*.cpp, each test a CTest entry labelled
#   <label>. Tests find their data through QV_TEST_DATA_DIR (tests/data) and
#   write scratch files under QV_TEST_OUTPUT_DIR (in the build tree).

function(qv_library target)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(x IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_LIBS)
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  endif()
endfunction()

function(qv_tests label)
  if(NOT QV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_*.cpp)
  foreach(x IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM tests ${CMAKE_CURRENT_SOURCE_DIR}/tests/${x})
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/test_output)
  file(MAKE_DIRECTORY ${out})
  foreach(t IN LISTS tests)
    get_filename_component(stem ${t} NAME_WE)
    set(exe ${label}_${stem})
    add_executable(${exe} ${t})
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${exe} PRIVATE
      QV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
      QV_TEST_OUTPUT_DIR="${out}")
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${out}
      PROPERTIES LABELS ${label})
  endforeach()
endfunction()
