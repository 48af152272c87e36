# The block of a given irrep at the limits of the refinement's reader (no
# shell):
#   cmake -DTOLUVERN=<TolUvern> -DCHECK=<check_irreps_block> -DINPUT=<x.cfl>
#         -DTEMPLATE=<template.pcr> -DDIR=<run folder>
#         (-DLONGEST=<characters> | -DREFUSED=<text>) -P run_block_limits.cmake
# TolUvern analyses INPUT, the block of irrep 1 is pasted into TEMPLATE.
# With LONGEST, some BASR line of the block is at least that long and the
# reader takes the block whole (the operators and every BASR and BASI value
# of the block in its tables). With REFUSED, the reader refuses the file
# with a message line holding that text.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY ${INPUT} DESTINATION ${DIR})
get_filename_component(code ${INPUT} NAME_WE)

function(run what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  INPUT_FILE /dev/null TIMEOUT 300)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: exit status ${rc}\n${out}\n${err}")
  endif()
  message(STATUS "${what}: ${out}")
endfunction()

run("TolUvern" ${TOLUVERN} ${code})
run("paste" ${CHECK} paste ${DIR}/${code}.zq 1 ${TEMPLATE} ${DIR}/${code}.pcr)
if(DEFINED LONGEST)
  file(STRINGS ${DIR}/${code}.pcr basr REGEX "^BASR")
  set(longest 0)
  foreach(l IN LISTS basr)
    string(LENGTH "${l}" n)
    if(n GREATER longest)
      set(longest ${n})
    endif()
  endforeach()
  if(longest LESS LONGEST)
    message(FATAL_ERROR "the longest BASR line of the block has ${longest} characters, not ${LONGEST} or more")
  endif()
  run("compare" ${CHECK} compare ${DIR}/${code}.zq 1 ${DIR}/${code}.pcr)
else()
  run("refuse" ${CHECK} refuse ${DIR}/${code}.zq 1 ${DIR}/${code}.pcr "${REFUSED}")
endif()
