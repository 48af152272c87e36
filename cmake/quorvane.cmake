# Helpers shared by every folder of the tree.
#
# qv_library(<name> [EXCLUDE <file.cpp>...] [LIBS <target>...]
#            [NAMESPACES <namespace>...])
#   The folder's library, target qv_<name> with the alias qv::<name>: one
#   static library from the .cpp files of the current folder (not its
#   subfolders), or a header-only one when the folder has none. Headers are
#   included from the tree root: #include "library/core/views.h". LIBS names
#   exactly the libraries whose headers the folder's own sources include;
#   NAMESPACES the namespaces inside qv that the folder declares (default:
#   <name>). The layout checks hold every folder to both: its includes
#   (cmake/check_layout.cmake), the namespaces its sources open and the
#   symbols its archive needs (cmake/check_symbols.cmake).
#
# qv_tests(<label> LIBS <target>... [EXCLUDE <test_x.cpp>...])
#   One test program per tests/test_*.cpp, each test a CTest entry labelled
#   <label>. Tests find their data through QV_TEST_DATA_DIR (tests/data),
#   another folder's test data through QV_SOURCE_DIR (the tree root), and
#   write scratch files under QV_TEST_OUTPUT_DIR (in the build tree).
#
# qv_regen_test(<name> <script> [<arg>...])
#   An opt-in check that a generator still reproduces its committed output:
#   /usr/bin/python3 <script> <arg>... (the script relative to the current
#   folder). /usr/bin/python3, not the first python3 on PATH: only Debian's
#   interpreter loads cctbx, spglib, gemmi and the rest. The test belongs to
#   the CTest configuration "Regen" alone, so a plain ctest run leaves it out;
#   it is labelled regen, and exit status 77 (a module or tool the script
#   needs is missing) counts as skipped:
#     ctest --test-dir build-tests -C Regen -L regen
#
# qv_fuzz_target(<name> SOURCE <fuzz/fuzz_x.cpp> CORPUS <fuzz/corpus/x>
#                LABEL <label> LIBS <target>...)
#   A fuzz target: the source defines LLVMFuzzerTestOneInput. The ordinary
#   build links it with our replay driver (cmake/fuzz_replay_main.cpp) and
#   registers the CTest test <name>, labelled fuzz and <label>, that feeds it
#   every file of the committed corpus; in the sanitizer build each replay is
#   a memory-safety check as well. With -DQV_FUZZ=ON (clang++ only) the
#   target links libFuzzer instead, for real fuzzing runs (clang++-16: with
#   libstdc++ 12, clang 14 lacks what std::source_location needs, and the
#   top-level CMakeLists.txt refuses it):
#     cmake --build build-fuzz --target spacegroups_fuzz_hall_symbol
#     <name> -max_total_time=60 <scratch-dir> <source>/<corpus>
#   and the same test replays the corpus through libFuzzer (-runs=0).
function(qv_library name)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;LIBS;NAMESPACES" ${ARGN})
  set(target qv_${name})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(x IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  if(srcs)
    add_library(${target} STATIC ${srcs})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  add_library(qv::${name} ALIAS ${target})
  target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR})
  if(ARG_LIBS)
    target_link_libraries(${target} ${scope} ${ARG_LIBS})
  endif()
  # What the layout check reads: the folder and the project libraries it links.
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(links "")
  foreach(lib IN LISTS ARG_LIBS)
    if(lib MATCHES "^qv::(.+)$")
      list(APPEND links ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(JOIN links "," links)
  if(links STREQUAL "")
    set(links "-")
  endif()
  set(namespaces ${name})
  if(ARG_NAMESPACES)
    set(namespaces ${ARG_NAMESPACES})
  endif()
  list(JOIN namespaces "," namespaces)
  set_property(GLOBAL APPEND PROPERTY QV_LAYOUT_ROWS "${folder} ${name} ${links} ${namespaces}")
  if(srcs)
    set_property(GLOBAL APPEND PROPERTY QV_LAYOUT_ARCHIVES "${name} $<TARGET_FILE:${target}>")
  endif()
endfunction()

# qv_write_layout(<file>)
#   Writes what every qv_library() recorded, one line a folder:
#   "<folder> <name> <linked names, comma-separated, or -> <namespaces,
#   comma-separated>", and beside it, at generation time, <file stem>_archives.txt
#   with one line a static library: "<name> <archive>". Called once, at the
#   end of the top-level CMakeLists.txt, after every folder is added.
function(qv_write_layout file)
  get_property(rows GLOBAL PROPERTY QV_LAYOUT_ROWS)
  list(JOIN rows "\n" text)
  file(WRITE ${file} "${text}\n")
  get_property(archives GLOBAL PROPERTY QV_LAYOUT_ARCHIVES)
  list(JOIN archives "\n" text)
  get_filename_component(dir ${file} DIRECTORY)
  get_filename_component(stem ${file} NAME_WE)
  file(GENERATE OUTPUT ${dir}/${stem}_archives.txt CONTENT "${text}\n")
endfunction()

# One gtest program <exe> from <source> in the current folder, its tests
# discovered under <test label>, run in the folder's test_output directory;
# the remaining arguments are linked.
function(qv_add_test_program exe source test_label)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/test_output)
  file(MAKE_DIRECTORY ${out})
  add_executable(${exe} ${source})
  target_link_libraries(${exe} PRIVATE ${ARGN} qv_private_temp_dir GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${exe} PRIVATE
    QV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QV_TEST_OUTPUT_DIR="${out}")
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${out}
    PROPERTIES LABELS ${test_label})
  set_property(GLOBAL APPEND PROPERTY QV_TEST_PROGRAMS "${exe}|${out}")
endfunction()

# qv_whole_test_programs()
#   One CTest entry, gtest_programs_whole_shuffled (label order), that runs
#   every gtest program made by qv_add_test_program whole with its tests
#   shuffled (cmake/gtest_programs_runner.cpp), eight at a time: a test that
#   passes alone but fails after another shows there. It runs alone (the
#   programs write their scratch files in the folders the single tests use,
#   so the two must not overlap). Called once, at the end of the top-level
#   CMakeLists.txt.
function(qv_whole_test_programs)
  if(NOT QV_BUILD_TESTS)
    return()
  endif()
  get_property(programs GLOBAL PROPERTY QV_TEST_PROGRAMS)
  set(text "")
  foreach(p IN LISTS programs)
    string(REPLACE "|" ";" parts "${p}")
    list(GET parts 0 exe)
    list(GET parts 1 out)
    string(APPEND text "$<TARGET_FILE:${exe}>\t${out}\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/gtest_programs.txt CONTENT "${text}")
  add_executable(gtest_programs_runner ${PROJECT_SOURCE_DIR}/cmake/gtest_programs_runner.cpp)
  add_test(NAME gtest_programs_whole_shuffled COMMAND gtest_programs_runner ${CMAKE_BINARY_DIR}/gtest_programs.txt 8)
  set_tests_properties(gtest_programs_whole_shuffled PROPERTIES LABELS order RUN_SERIAL TRUE TIMEOUT 3600)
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
  foreach(t IN LISTS tests)
    get_filename_component(stem ${t} NAME_WE)
    qv_add_test_program(${label}_${stem} ${t} ${label} ${ARG_LIBS})
  endforeach()
endfunction()

# One test program of a folder under a label of its own instead of the
# folder's (a discovered test takes one label here):
#   qv_labelled_test(<folder label> tests/test_x.cpp LABEL <label> LIBS ... [LINK_OPTIONS ...])
# makes <folder label>_test_x; the folder's qv_tests() call leaves the file
# out with EXCLUDE.
function(qv_labelled_test label source)
  if(NOT QV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "LABEL" "LIBS;LINK_OPTIONS" ${ARGN})
  get_filename_component(stem ${source} NAME_WE)
  set(exe ${label}_${stem})
  qv_add_test_program(${exe} ${source} ${ARG_LABEL} ${ARG_LIBS})
  if(ARG_LINK_OPTIONS)
    target_link_options(${exe} PRIVATE ${ARG_LINK_OPTIONS})
  endif()
endfunction()

function(qv_regen_test name script)
  if(NOT QV_BUILD_TESTS)
    return()
  endif()
  add_test(NAME ${name} CONFIGURATIONS Regen
           COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/cmake/run_regen.py ${CMAKE_CURRENT_SOURCE_DIR}/${script} ${ARGN})
  set_tests_properties(${name} PROPERTIES LABELS regen SKIP_RETURN_CODE 77)
endfunction()

function(qv_fuzz_target name)
  cmake_parse_arguments(ARG "" "SOURCE;CORPUS;LABEL" "LIBS" ${ARGN})
  if(NOT ARG_SOURCE OR NOT ARG_CORPUS OR NOT ARG_LABEL)
    message(FATAL_ERROR "qv_fuzz_target(${name}): SOURCE, CORPUS and LABEL are required")
  endif()
  if(NOT QV_BUILD_TESTS AND NOT QV_FUZZ)
    return()
  endif()
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS})
  if(QV_FUZZ)
    add_executable(${name} ${ARG_SOURCE})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${ARG_SOURCE} ${PROJECT_SOURCE_DIR}/cmake/fuzz_replay_main.cpp)
    target_compile_definitions(${name} PRIVATE QV_FUZZ_CORPUS="${corpus}")
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qv_private_temp_dir)
  if(QV_BUILD_TESTS)
    add_test(NAME ${name} COMMAND ${name} -runs=0 ${corpus})
    # A replay takes well under a second; a minute means a hang.
    set_tests_properties(${name} PROPERTIES LABELS "fuzz;${ARG_LABEL}" TIMEOUT 60)
  endif()
endfunction()

# qv_private_temp_dir: the object every test program and fuzz target links,
# which gives its process a fresh temporary folder of its own
# (cmake/private_temp_dir.cpp).
function(qv_private_temp_dir_library)
  if(QV_BUILD_TESTS OR QV_FUZZ)
    add_library(qv_private_temp_dir OBJECT ${PROJECT_SOURCE_DIR}/cmake/private_temp_dir.cpp)
  endif()
endfunction()

# qv_program(<target>)
#   One of the suite's programs (a deliverable): after each build it is also
#   in the build's bin/ folder (QV_PROGRAM_DIR, a hard link: no second copy),
#   where the programs find each other beside their own file, and
#   `cmake --install` puts it in the bin/ folder of the installation. Where
#   the target itself lies (programs/<name>/<name>) does not change.
set(QV_PROGRAM_DIR ${CMAKE_BINARY_DIR}/bin)
# A table test of a program run as a user runs it: the script
# tests/<script> of the program's folder (Python's standard library alone,
# most on programs/tests/console_cases.py) started on the built program,
# then the further arguments, then its work folder <work> in the build.
function(qv_program_table target name script label work)
  add_test(NAME ${name}
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/tests/${script} $<TARGET_FILE:${target}> ${ARGN}
                   ${CMAKE_CURRENT_BINARY_DIR}/${work})
  set_tests_properties(${name} PROPERTIES LABELS ${label} TIMEOUT 300)
endfunction()

function(qv_program target)
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -DFROM=$<TARGET_FILE:${target}>
                             -DTO=${QV_PROGRAM_DIR}/$<TARGET_FILE_NAME:${target}>
                             -P ${PROJECT_SOURCE_DIR}/cmake/link_program.cmake
                     VERBATIM)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set_property(GLOBAL APPEND PROPERTY QV_PROGRAMS ${target})
endfunction()
