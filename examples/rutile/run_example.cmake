# Runs the rutile example job in a folder of its own:
#   cmake -DZQ2K=<zq2k> -DCHECK=<check_rutile> -DJOB=<examples/rutile> -DDIR=<run folder>
#         [-DFROM=<folder of an earlier run>] -P run_example.cmake
# The folder is emptied of the job's files of an earlier run, the committed
# rutile.pcr and rutile.dat are copied into it (with FROM, the control file
# that an earlier run rewrote there), and zq2k runs there (no shell);
# then check_rutile compares the results with the truth. The committed files
# are never written.
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY ${DIR})
file(GLOB old ${DIR}/rutile.* ${DIR}/rutile_*.* ${DIR}/zq2k.log)
if(old)
  file(REMOVE ${old})
endif()
if(FROM)
  file(COPY ${FROM}/rutile.pcr ${JOB}/rutile.dat DESTINATION ${DIR})
else()
  file(COPY ${JOB}/rutile.pcr ${JOB}/rutile.dat DESTINATION ${DIR})
endif()
execute_process(COMMAND ${ZQ2K} rutile rutile.dat zq2k.log WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc TIMEOUT 600)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zq2k ended with status ${rc}; see ${DIR}/zq2k.log and ${DIR}/rutile.out")
endif()
foreach(f rutile.out rutile.sum rutile.prf)
  if(NOT EXISTS ${DIR}/${f})
    message(FATAL_ERROR "zq2k left no ${f} in ${DIR}")
  endif()
endforeach()
if(CHECK)
  execute_process(COMMAND ${CHECK} ${DIR} --reference ${JOB}/data/rutile_reference.txt RESULT_VARIABLE rc TIMEOUT 60)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the refined values do not match the truth (check_rutile status ${rc})")
  endif()
endif()
message(STATUS "rutile example: results in ${DIR}")
