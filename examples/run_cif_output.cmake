# Runs an example job with Rpa -1 in a folder of its own, so that the final
# output writes its CIF and VESTA files, and checks that each named file was
# left:
#   cmake -DZQ2K=<zq2k> -DJOB=<example folder> -DCODE=<job code> -DLOG=<log name>
#         -DFILES=<file,file,...> -DDIR=<run folder> -P run_cif_output.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY ${JOB}/${CODE}.dat DESTINATION ${DIR})
file(READ ${JOB}/${CODE}.pcr pcr)
string(REPLACE "   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0"
               "   0   0   1   0   1   0   0   0   0   3  10  -1   0   0   0   0   0" changed "${pcr}")
if(changed STREQUAL pcr)
  message(FATAL_ERROR "the output-switch line of ${CODE}.pcr was not found")
endif()
file(WRITE ${DIR}/${CODE}.pcr "${changed}")
execute_process(COMMAND ${ZQ2K} ${CODE} ${CODE}.dat ${LOG} WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc TIMEOUT 600)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zq2k ended with status ${rc}; see ${DIR}/${LOG}")
endif()
string(REPLACE "," ";" files "${FILES}")
foreach(f IN LISTS files)
  if(NOT EXISTS ${DIR}/${f})
    message(FATAL_ERROR "zq2k left no ${f} in ${DIR}")
  endif()
endforeach()
