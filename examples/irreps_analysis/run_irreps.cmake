# The irreps-analysis example end to end, in a folder of its own (no shell):
#   cmake -DTOLUVERN=<TolUvern> -DCHECK=<check_irreps_block> -DPCR_TOOL=<pcr_tool> -DZQ2K=<zq2k>
#         -DJOB=<this folder> -DDIR=<run folder> [-DIRREP=3] -P run_irreps.cmake
# TolUvern analyses fe_pnma.cfl; its listing and block file must equal the
# committed ones (expected/). The block of one irrep is pasted into the
# control file fe_pnma_template.pcr; the refinement's reader must take it
# without a message and hold the block's operators and basis functions;
# zq2k then calculates the neutron pattern of that magnetic phase.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED IRREP)
  set(IRREP 3)
endif()
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY ${JOB}/fe_pnma.cfl DESTINATION ${DIR})

function(run what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  INPUT_FILE /dev/null TIMEOUT 300)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: exit status ${rc}\n${out}\n${err}")
  endif()
  if(NOT err STREQUAL "")
    message(FATAL_ERROR "${what}: a message on the error output:\n${err}")
  endif()
  set(run_out "${out}" PARENT_SCOPE)
endfunction()

run("TolUvern" ${TOLUVERN} fe_pnma)
foreach(f fe_pnma.bsr fe_pnma.zq)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DIR}/${f} ${JOB}/expected/${f} RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    message(FATAL_ERROR "${DIR}/${f} differs from expected/${f}")
  endif()
endforeach()
run("paste" ${CHECK} paste ${DIR}/fe_pnma.zq ${IRREP} ${JOB}/fe_pnma_template.pcr ${DIR}/fe_pnma.pcr)
run("compare" ${CHECK} compare ${DIR}/fe_pnma.zq ${IRREP} ${DIR}/fe_pnma.pcr)
message(STATUS "${run_out}")
run("pcr_tool dump" ${PCR_TOOL} dump ${DIR}/fe_pnma.pcr)
run("zq2k" ${ZQ2K} fe_pnma)
foreach(f fe_pnma.out fe_pnma.prf)
  if(NOT EXISTS ${DIR}/${f})
    message(FATAL_ERROR "zq2k left no ${f} in ${DIR}")
  endif()
endforeach()
file(READ ${DIR}/fe_pnma.out listing)
string(FIND "${listing}" "Magnetic R-factor" at)
if(at LESS 0)
  message(FATAL_ERROR "fe_pnma.out holds no magnetic phase")
endif()
