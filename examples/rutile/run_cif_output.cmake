# Runs the rutile example job with Rpa -1 in a folder of its own, so that the
# final output writes the structure CIF, the profile CIF and the VESTA file:
#   cmake -DZQ2K=<zq2k> -DJOB=<examples/rutile> -DDIR=<run folder> -P run_cif_output.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY ${JOB}/rutile.dat DESTINATION ${DIR})
file(READ ${JOB}/rutile.pcr pcr)
string(REPLACE "   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0"
               "   0   0   1   0   1   0   0   0   0   3  10  -1   0   0   0   0   0" changed "${pcr}")
if(changed STREQUAL pcr)
  message(FATAL_ERROR "the output-switch line of rutile.pcr was not found")
endif()
file(WRITE ${DIR}/rutile.pcr "${changed}")
execute_process(COMMAND ${ZQ2K} rutile rutile.dat zq2k.log WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc TIMEOUT 600)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zq2k ended with status ${rc}; see ${DIR}/zq2k.log")
endif()
foreach(f rutile.cif rutile_prof.cif rutile.vesta)
  if(NOT EXISTS ${DIR}/${f})
    message(FATAL_ERROR "zq2k left no ${f} in ${DIR}")
  endif()
endforeach()
