# Every output file of one program's job cut by a full disk, one run per
# file (QUORVANE_FAIL_WRITES=NAME[:BYTES] makes the writes of that file fail
# with ENOSPC):
#   cmake -DCASE=<program> -DWORK=<scratch> -DSRC=<tree root> -D<PROGRAM>=<path> -P full_disk_table.cmake
# Each run must end with the status the README gives for a file that could
# not be written whole, name that file on standard error (by its own name,
# not a temporary's) and leave no temporary behind; a file the program
# replaces only when complete ("whole") is left as it was: an earlier file
# byte for byte, and no cut new one. Every program is started without a
# shell.
cmake_minimum_required(VERSION 3.25)
set(fails "")
set(ex ${SRC}/examples)
set(answers /dev/null)

if(CASE STREQUAL "pul_varo")
  # The example's four retrievals (a Y8R ring, a Y74 grid, Y5R and Y3K
  # powder patterns, a Y3K information file) and the log.
  set(nr ${ex}/numor_retrieval/data)
  set(inputs ${nr}/store ${nr}/y8r.cal ${nr}/y5r.cal ${nr}/run.inp)
  set(answers ${nr}/answers.txt)
  set(args ${PUL_VARO} -fil run.inp)
  set(want_rc 1)
  # NAME[:BYTES] of each row, the name as the program opens it (a pattern
  # file is written as NAME.tmp first); "earlier" files are there before.
  set(rows pul_varo.log pul_varo.log:300 ring_000501.xys.tmp ring_000501.xys.tmp:2000 y8r.bin y8r.bin:4096
           Z_hkl_000701_000702.bin calib_y8r.bin rutile_0001.xys.tmp:1000 info_data_y3k.inf)
  set(earlier pul_varo.log ring_000501.xys y8r.bin info_data_y3k.inf)
  set(whole pul_varo.log ring_000501.xys y8r.bin Z_hkl_000701_000702.bin calib_y8r.bin rutile_0001.xys
            info_data_y3k.inf)
elseif(CASE STREQUAL "kelmora")
  # The nickel example: the listing, the profiles, the structure files and
  # the refined job file (which alone replaces an earlier file only whole).
  set(inputs ${ex}/pdf_nickel/ni.cfl ${ex}/pdf_nickel/ni.gr)
  set(args ${KELMORA} ni)
  set(want_rc 1)
  set(rows ni_pdf.out ni_pdf.out:3000 ni.prf:2000 ni.cif ni.vesta ni_new.cfl ni_new.cfl:300)
  set(earlier ni_new.cfl)
  set(whole ni_new.cfl)
elseif(CASE STREQUAL "zandilo")
  # The rigid-body blocks of the example's molecules, new or over an
  # earlier file.
  set(inputs ${ex}/rigid_bodies/molecules.cfl)
  set(args ${ZANDILO} molecules)
  set(want_rc 2)
  set(rows molecules.tpcr molecules.tpcr:300)
  set(earlier molecules.tpcr)
  set(whole molecules.tpcr)
elseif(CASE STREQUAL "tarmelo")
  # The template of the example's mCIF, new or over an earlier file.
  set(inputs ${ex}/mcif_to_pcr/pnma_448.mcif)
  set(args ${TARMELO} pnma_448.mcif)
  set(want_rc 1)
  set(rows pnma_448.pcr pnma_448.pcr:500)
  set(earlier pnma_448.pcr)
  set(whole pnma_448.pcr)
elseif(CASE STREQUAL "venokal")
  # The example's reduction: the listing, the integrated intensities and
  # the rejected reflections, new or over earlier files.
  set(inputs ${ex}/data_reduction/coso4.red ${ex}/data_reduction/coso4.col)
  set(args ${VENOKAL} coso4)
  set(want_rc 1)
  set(rows coso4.out coso4.out:2000 coso4.int coso4.int:1000 coso4.rej)
  set(earlier coso4.int coso4.rej)
  set(whole coso4.out coso4.int coso4.rej)
elseif(CASE STREQUAL "trevalon")
  # The example's search at three temperatures instead of 80: the listing,
  # the solution, the CIF and the VESTA file.
  file(READ ${ex}/structure_search/zso.cfl cfl)
  string(REPLACE "TEMPARM  10.0 0.9 80" "TEMPARM  10.0 0.9 3" cfl "${cfl}")
  file(WRITE ${WORK}/${CASE}_zso.cfl "${cfl}")
  set(inputs ${ex}/structure_search/zso.hkl)
  set(renamed_input ${WORK}/${CASE}_zso.cfl zso.cfl)
  set(args ${TREVALON} zso)
  set(want_rc 1)
  set(rows zso.out zso.out:3000 zso_sol.cfl zso_gen.cif zso.vesta)
else()
  message(FATAL_ERROR "unknown case ${CASE}")
endif()

foreach(row IN LISTS rows)
  string(REGEX REPLACE ":.*" "" file "${row}")
  string(REGEX REPLACE "\\.tmp$" "" file "${file}")
  string(MAKE_C_IDENTIFIER "${row}" leaf)
  set(dir ${WORK}/${CASE}_${leaf})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  file(COPY ${inputs} DESTINATION ${dir})
  if(renamed_input)
    list(GET renamed_input 0 from)
    list(GET renamed_input 1 to)
    file(COPY_FILE ${from} ${dir}/${to})
  endif()
  if(file IN_LIST earlier)
    file(WRITE ${dir}/${file} "an earlier ${file}\n")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QUORVANE_FAIL_WRITES=${row} ${args}
                  WORKING_DIRECTORY ${dir} INPUT_FILE ${answers} OUTPUT_VARIABLE out ERROR_VARIABLE err
                  RESULT_VARIABLE rc TIMEOUT 300)
  set(row_fails "")
  if(NOT rc STREQUAL "${want_rc}")
    list(APPEND row_fails "status ${rc}, wanted ${want_rc}")
  endif()
  string(FIND "${err}" " => Error writing file ${file}: " at)
  if(at EQUAL -1)
    list(APPEND row_fails "stderr does not name ${file}")
  endif()
  foreach(t .part .tmp)
    string(FIND "${err}" "${t}" at)
    if(NOT at EQUAL -1)
      list(APPEND row_fails "stderr names a temporary (${t})")
    endif()
  endforeach()
  if(file IN_LIST earlier)
    file(READ ${dir}/${file} now)
    if(NOT now STREQUAL "an earlier ${file}\n")
      list(APPEND row_fails "the earlier ${file} changed")
    endif()
  elseif(file IN_LIST whole AND EXISTS ${dir}/${file})
    list(APPEND row_fails "a cut ${file} is left")
  endif()
  file(GLOB temporaries ${dir}/*.tmp ${dir}/*.part*)
  if(temporaries)
    list(APPEND row_fails "temporaries left: ${temporaries}")
  endif()
  if(row_fails)
    list(APPEND fails "${row}: ${row_fails}\n--- stderr\n${err}")
  else()
    message(STATUS "${row}: status ${rc}, named on standard error")
  endif()
  file(REMOVE_RECURSE ${dir})
endforeach()
if(renamed_input)
  list(GET renamed_input 0 from)
  file(REMOVE ${from})
endif()
if(fails)
  message(FATAL_ERROR "FAILED:\n${fails}")
endif()
