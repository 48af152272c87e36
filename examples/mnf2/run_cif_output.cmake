# Runs the MnF2 job with Rpa -1 in a folder of its own, so that the final
# output writes, beside the phase's VESTA file and magnetic CIF, the job's
# VESTA file, the structure CIF and the profile CIF:
#   cmake -DZQ2K=<zq2k> -DJOB=<examples/mnf2> -DDIR=<run folder> -P run_cif_output.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY ${JOB}/mnf2.dat DESTINATION ${DIR})
file(READ ${JOB}/mnf2.pcr pcr)
string(REPLACE "   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0"
               "   0   0   1   0   1   0   0   0   0   3  10  -1   0   0   0   0   0" changed "${pcr}")
if(changed STREQUAL pcr)
  message(FATAL_ERROR "the output-switch line of mnf2.pcr was not found")
endif()
file(WRITE ${DIR}/mnf2.pcr "${changed}")
execute_process(COMMAND ${ZQ2K} mnf2 mnf2.dat mnf2.log WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc TIMEOUT 600)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zq2k ended with status ${rc}; see ${DIR}/mnf2.log")
endif()
foreach(f mnf21.mcif mnf21.vesta mnf2.vesta mnf2.cif mnf2_prof.cif)
  if(NOT EXISTS ${DIR}/${f})
    message(FATAL_ERROR "zq2k left no ${f} in ${DIR}")
  endif()
endforeach()
