# The rigid-body example end to end:
#   cmake -DZANDILO=<Zandilo> -DZQ2K=<zq2k> -DPCR_TOOL=<pcr_tool> -DTOOL=<rigid_block_tool>
#         -DJOB=<this folder> -DDIR=<run folder> -P run_rigid_bodies.cmake
# Zandilo turns molecules.cfl into molecules.tpcr, which must equal the
# committed expected file; the framed molecule's spherical block and, in a
# second job, its Z-matrix block are pasted into the control file of a
# rigid-body phase (positions zeroed); the project's reader reads both
# without a message, zq2k calculates each pattern, and the positions it
# writes back must be the molecule's own within 2e-4. No shell runs.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY ${JOB}/molecules.cfl DESTINATION ${DIR})
execute_process(COMMAND ${ZANDILO} molecules WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Zandilo ended with status ${rc}:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DIR}/molecules.tpcr ${JOB}/expected/molecules.tpcr
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${DIR}/molecules.tpcr differs from ${JOB}/expected/molecules.tpcr")
endif()
foreach(kind spherical zmatrix)
  set(run ${DIR}/${kind})
  file(MAKE_DIRECTORY ${run})
  execute_process(COMMAND ${TOOL} paste ${DIR}/molecules.tpcr ${JOB}/chain_template.pcr ${kind} ${run}/chain.pcr
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ${kind} block could not be pasted")
  endif()
  execute_process(COMMAND ${PCR_TOOL} dump ${run}/chain.pcr RESULT_VARIABLE rc OUTPUT_VARIABLE dump ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR err MATCHES "[A-Za-z]")
    message(FATAL_ERROR "the reader refused the ${kind} block (status ${rc}):\n${err}")
  endif()
  execute_process(COMMAND ${ZQ2K} chain WORKING_DIRECTORY ${run} RESULT_VARIABLE rc OUTPUT_VARIABLE out TIMEOUT 120)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "zq2k ended with status ${rc} on the ${kind} block; see ${run}/chain.out")
  endif()
  execute_process(COMMAND ${TOOL} check ${run}/chain.pcr ${JOB}/molecules.cfl 2e-4 RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ${kind} block does not place the molecule's atoms")
  endif()
endforeach()
