# The CIF files of gen_check_cifs.py through the converters and zq2k:
#   cmake -DBRISANTO=<Brisanto> -DZQ2K=<zq2k> -DTOOL=<cif_to_pcr_tool> -DCHECK=<this folder> -DDIR=<run folder>
#         -P run_cif_check.cmake
# For every CIF: Brisanto converts it (status 0; the wavelength and the
# radiation of the CIF in the instrument line and the job); the editor's CIF
# import gives the same phase and wavelength lines; copies with Job 2
# (X-rays) and Job 3 (neutrons), Hkl 5 and the reference's 2theta range,
# made through the editor's reader and writer as a user would make them,
# are calculated by zq2k, and every |F| is checked against cctbx's direct
# sum (cif_to_pcr_tool fcheck). The table of the results is printed and
# left in <run folder>/table.txt. Programs are started by argument vector;
# the committed files are never written. -DONLY=<stem> checks that CIF
# alone; -DROUND=<decimals> rounds every beta of the copies to that many
# decimals, as control files were written before (the check must fail).
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
if(ONLY)
  set(cifs ${CHECK}/${ONLY}.cif)
else()
  file(GLOB cifs ${CHECK}/*.cif)
endif()
list(SORT cifs)
set(table "CIF                radiation sites   refl.   ref.  max rel. |F|  max |dF|/Fmax")
set(failed "")
foreach(cif IN LISTS cifs)
  get_filename_component(stem ${cif} NAME_WE)
  set(ref ${CHECK}/${stem}_f.txt)
  file(COPY ${cif} DESTINATION ${DIR})
  execute_process(COMMAND ${BRISANTO} ${stem}.cif WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  INPUT_FILE /dev/null)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${DIR}/${stem}.pcr)
    message(FATAL_ERROR "Brisanto on ${stem}.cif ended with status ${rc}:\n${out}")
  endif()
  file(WRITE ${DIR}/${stem}.brisanto.txt "${out}")
  file(STRINGS ${ref} probe REGEX "^probe ")
  file(STRINGS ${ref} lambda REGEX "^lambda ")
  file(STRINGS ${ref} thmin REGEX "^thmin ")
  file(STRINGS ${ref} thmax REGEX "^thmax ")
  string(REPLACE "probe " "" probe "${probe}")
  string(REPLACE "lambda " "" lambda "${lambda}")
  string(REPLACE "thmin " "" thmin "${thmin}")
  string(REPLACE "thmax " "" thmax "${thmax}")
  # The CIF's radiation: the job and the first wavelength.
  if(probe STREQUAL "neutron")
    set(said "neutrons")
  else()
    set(said "X-rays")
  endif()
  if(NOT out MATCHES "Radiation from ${stem}.cif: ${said}")
    message(FATAL_ERROR "Brisanto does not take the radiation of ${stem}.cif (${said}, ${lambda}):\n${out}")
  endif()
  file(STRINGS ${DIR}/${stem}.pcr lambda_line REGEX "^ [0-9]+\\.[0-9]+ [0-9]+\\.[0-9]+ ")
  string(REGEX MATCH "^ *([0-9.]+)" first "${lambda_line}")
  string(REGEX REPLACE "0+$" "" written "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "0+$" "" given "${lambda}")
  if(NOT written STREQUAL given)
    message(FATAL_ERROR "${stem}.pcr holds the wavelength '${CMAKE_MATCH_1}', the CIF ${lambda}")
  endif()
  # The editor's CIF import: the same phase and wavelength lines.
  execute_process(COMMAND ${TOOL} vigol ${stem} ${stem}.vigol.pcr WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the editor's import of ${stem}.cif: ${err}")
  endif()
  execute_process(COMMAND ${TOOL} samephase ${stem}.pcr ${stem}.vigol.pcr WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the editor's import of ${stem}.cif differs from Brisanto's:\n${err}")
  endif()
  foreach(kind xray neutron)
    if(kind STREQUAL "xray")
      set(job 2)
    else()
      set(job 3)
    endif()
    set(calc ${stem}_${kind})
    execute_process(COMMAND ${TOOL} job ${stem}.pcr ${calc}.pcr ${job} 5 ${thmin} ${thmax} ${ROUND}
                    WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "cif_to_pcr_tool job on ${stem}.pcr: ${err}")
    endif()
    execute_process(COMMAND ${ZQ2K} ${calc} ${calc}.dat ${calc}.log WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc
                    OUTPUT_QUIET INPUT_FILE /dev/null TIMEOUT 300)
    if(NOT rc EQUAL 0 OR NOT EXISTS ${DIR}/${calc}.hkl)
      message(FATAL_ERROR "zq2k on ${calc}.pcr ended with status ${rc}; see ${DIR}/${calc}.out")
    endif()
    execute_process(COMMAND ${TOOL} fcheck ${calc}.hkl ${ref} ${kind} ${stem} WORKING_DIRECTORY ${DIR}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE row ERROR_VARIABLE err)
    string(STRIP "${row}" row)
    string(APPEND table "\n${row}")
    if(NOT rc EQUAL 0)
      list(APPEND failed "${calc}: ${err}")
    endif()
  endforeach()
endforeach()
file(WRITE ${DIR}/table.txt "${table}\n")
message(STATUS "\n${table}")
if(failed)
  message(FATAL_ERROR "|F| outside the tolerances:\n${failed}")
endif()
