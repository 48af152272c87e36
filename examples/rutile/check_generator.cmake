# Reruns the generator into a scratch folder and compares its two files with
# the committed ones byte for byte:
#   cmake -DGEN=<gen_rutile> -DJOB=<examples/rutile> -DDIR=<scratch> -P check_generator.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/truth ${DIR}/out)
execute_process(COMMAND ${GEN} ${JOB} ${DIR}/truth ${DIR}/out RESULT_VARIABLE rc TIMEOUT 240)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gen_rutile ended with status ${rc}")
endif()
foreach(f rutile.dat rutile.pcr)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DIR}/out/${f} ${JOB}/${f} RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    message(FATAL_ERROR "the generator's ${f} differs from the committed examples/rutile/${f}")
  endif()
endforeach()
