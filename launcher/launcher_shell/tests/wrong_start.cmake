# One launcher test run against start records that carry one element too
# many (FAKE_PERTURB): it must fail, and through a recorded start that its
# checks rejected, not through anything else.
# It runs in a folder of its own, beside the plain run of the same test.
#   cmake -DTEST_PROGRAM=<test binary> -DFILTER=<Suite.Name> -DWORK=<scratch> -P wrong_start.cmake
cmake_minimum_required(VERSION 3.25)
set(dir ${WORK}/${FILTER})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${CMAKE_COMMAND} -E env FAKE_PERTURB=1 ${TEST_PROGRAM} --gtest_filter=${FILTER}
                WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE ${dir})
if(rc EQUAL 0)
  message(FATAL_ERROR "${FILTER} passed on perturbed start records: its checks do not see the starts\n${out}")
endif()
string(FIND "${out}" "[  FAILED  ] ${FILTER}" failed)
string(FIND "${out}" "perturbed" seen)
if(failed LESS 0 OR seen LESS 0)
  message(FATAL_ERROR "${FILTER} did not fail on a perturbed start (status ${rc})\n${out}\n${err}")
endif()
