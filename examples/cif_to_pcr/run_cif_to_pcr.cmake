# The CIF-to-control-file example, run in a folder of its own:
#   cmake -DBRISANTO=<Brisanto> -DZQ2K=<zq2k> -DTOOL=<cif_to_pcr_tool> -DJOB=<example folder> -DDIR=<run folder>
#         -P run_cif_to_pcr.cmake
# Brisanto converts quartz.cif into quartz.pcr (status 0); a copy with
# Job 2 (a pattern calculation) and Hkl 5 is made through the editor's
# reader and writer, and zq2k runs it with status 0. Programs are started
# Its F^2 (calc.hkl) are checked against cctbx's for the CIF's structure
# (quartz_f2_reference.txt, from gen_f2_reference.py) within 1e-4 relative
# for |F| of at least 10 % of the largest. Poisson counts drawn from the
# calculated profile (seed 20261228) become quartz.dat, and zq2k runs
# Brisanto's own quartz.pcr against them: status 0, its profile equal to
# the calculation's within 5e-4 relative (the two runs differ by up to
# 1.7e-4 on peak flanks, the .prf keeps two decimals), Rwp/Rexp in
# [0.9, 1.1]. Programs are started by argument
# vector; the committed files are never written.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY ${JOB}/quartz.cif DESTINATION ${DIR})
execute_process(COMMAND ${BRISANTO} quartz.cif WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                INPUT_FILE /dev/null)
if(NOT rc EQUAL 0 OR NOT EXISTS ${DIR}/quartz.pcr)
  message(FATAL_ERROR "Brisanto ended with status ${rc}:\n${out}")
endif()
file(STRINGS ${DIR}/quartz.pcr first LIMIT_COUNT 1)
if(NOT first STREQUAL "COMM  Phases extracted from file: quartz")
  message(FATAL_ERROR "quartz.pcr opens with '${first}'")
endif()
execute_process(COMMAND ${TOOL} job quartz.pcr calc.pcr 2 5 WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cif_to_pcr_tool ended with status ${rc}: ${err}")
endif()
execute_process(COMMAND ${ZQ2K} calc calc.dat calc.log WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc
                OUTPUT_QUIET INPUT_FILE /dev/null TIMEOUT 300)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zq2k ended with status ${rc}; see ${DIR}/calc.log and ${DIR}/calc.out")
endif()
foreach(f calc.out calc.prf)
  if(NOT EXISTS ${DIR}/${f})
    message(FATAL_ERROR "zq2k left no ${f} in ${DIR}")
  endif()
endforeach()
file(STRINGS ${DIR}/calc.out group REGEX "P 32 2 1")
if(NOT group)
  message(FATAL_ERROR "calc.out does not name the space group P 32 2 1")
endif()
execute_process(COMMAND ${TOOL} f2 calc.hkl ${JOB}/quartz_f2_reference.txt 1e-4 WORKING_DIRECTORY ${DIR}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zq2k's F^2 differ from cctbx's: ${out}${err}")
endif()
message(STATUS "${out}")
execute_process(COMMAND ${TOOL} simulate calc.prf quartz.dat 20261228 WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "no simulated counts from calc.prf")
endif()
execute_process(COMMAND ${ZQ2K} quartz quartz.dat quartz.log WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc
                OUTPUT_QUIET INPUT_FILE /dev/null TIMEOUT 300)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zq2k on quartz.pcr ended with status ${rc}; see ${DIR}/quartz.log and ${DIR}/quartz.out")
endif()
execute_process(COMMAND ${TOOL} profile quartz.prf calc.prf 5e-4 WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the profile of quartz.pcr differs from the calculation's: ${out}${err}")
endif()
message(STATUS "${out}")
execute_process(COMMAND ${TOOL} rfactors quartz.sum 0.9 1.1 WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Rwp/Rexp of the simulated data: ${out}${err}")
endif()
message(STATUS "${out}")
# Brisanto's control file as a user starts a refinement from it: codes on
# the scale and the first background coefficient (its Chebyshev background
# beside its two excluded regions of 0 to 0). zq2k refines both (status 0),
# no hole in the matrix, no background height fixed.
# The first line `old` after the line holding `after` becomes `new`.
function(replace_first_after after old new)
  string(FIND "${text}" "${after}" at)
  if(at EQUAL -1)
    return()
  endif()
  string(SUBSTRING "${text}" ${at} -1 tail)
  string(FIND "${tail}" "\n${old}" k)
  if(k EQUAL -1)
    return()
  endif()
  math(EXPR cut "${at} + ${k}")
  string(LENGTH "\n${old}" n)
  math(EXPR rest "${cut} + ${n}")
  string(SUBSTRING "${text}" 0 ${cut} head)
  string(SUBSTRING "${text}" ${rest} -1 tail)
  set(text "${head}\n${new}${tail}" PARENT_SCOPE)
endfunction()
file(READ ${DIR}/quartz.pcr text)
string(REPLACE "       0    !Number of refined parameters" "       2    !Number of refined parameters" text "${text}")
replace_first_after("Chebychev polynomials" "        0.00        0.00" "       11.00        0.00")
replace_first_after("!  Scale " "     0.00000     0.000" "    21.00000     0.000")
file(WRITE ${DIR}/refine.pcr "${text}")
file(STRINGS ${DIR}/refine.pcr coded REGEX "^       11\\.00        0\\.00|^    21\\.00000 |^       2    !Number")
list(LENGTH coded edits)
if(NOT edits EQUAL 3)
  message(FATAL_ERROR "refine.pcr: the codes of the scale and of background coefficient 1 were not set (${coded})")
endif()
execute_process(COMMAND ${ZQ2K} refine quartz.dat refine.log WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc
                OUTPUT_VARIABLE out INPUT_FILE /dev/null TIMEOUT 300)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zq2k on refine.pcr (codes on the scale and background coefficient 1) ended with status ${rc}:\n${out}")
endif()
file(READ ${DIR}/refine.out listing)
foreach(bad "Hole in the matrix" "Background height fixed")
  string(FIND "${listing}" "${bad}" at)
  if(at GREATER -1)
    message(FATAL_ERROR "refine.out says '${bad}'")
  endif()
endforeach()
string(FIND "${listing}" "Number of Least-Squares parameters varied:     2" at)
if(at EQUAL -1)
  message(FATAL_ERROR "refine.out does not vary two parameters")
endif()
message(STATUS "Brisanto's quartz.pcr converted and calculated by zq2k; its scale and background refined")
