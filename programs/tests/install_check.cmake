# `cmake --install` of the build BUILD into the fresh prefix PREFIX: every
# program of PROGRAMS (a list joined by ",") is an executable file of its
# own in PREFIX/bin, nothing else is there, and the magnetic-group database
# is PREFIX/share/quorvane/Docs/magnetic_data.txt as in the sources (DATA).
# The installed zq2k then runs a job with a magnetic group (JOB, the MnF2
# example), so the installation is used as it lies.
foreach(v BUILD PREFIX PROGRAMS DATA JOB)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "install_check.cmake: ${v} is required")
  endif()
endforeach()
string(REPLACE "," ";" programs "${PROGRAMS}")
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install ended with ${rc}:\n${out}\n${err}")
endif()
foreach(p IN LISTS programs)
  set(f ${PREFIX}/bin/${p})
  if(NOT EXISTS ${f} OR IS_DIRECTORY ${f} OR IS_SYMLINK ${f})
    message(FATAL_ERROR "${f}: the program ${p} was not installed as a file of its own")
  endif()
  execute_process(COMMAND test -x ${f} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${f}: installed, but not executable")
  endif()
endforeach()
file(GLOB installed RELATIVE ${PREFIX}/bin ${PREFIX}/bin/*)
list(REMOVE_ITEM installed ${programs})
if(installed)
  message(FATAL_ERROR "${PREFIX}/bin holds files that are no program of the suite: ${installed}")
endif()
list(LENGTH programs n)
set(db ${PREFIX}/share/quorvane/Docs/magnetic_data.txt)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DATA} ${db} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${db}: not installed, or not the database of the sources")
endif()
# The installed zq2k, with QUORVANE unset and PATH cut to the system's
# folders, runs the MnF2 job, whose magnetic group comes from the database:
# found from the program's own folder in the installation.
get_filename_component(work ${PREFIX} DIRECTORY)
set(work ${work}/install_check_run)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
file(COPY ${JOB}/mnf2.pcr ${JOB}/mnf2.dat DESTINATION ${work})
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=QUORVANE PATH=/usr/bin:/bin ${PREFIX}/bin/zq2k mnf2 mnf2.dat
                        mnf2.log
                WORKING_DIRECTORY ${work} RESULT_VARIABLE rc TIMEOUT 300)
set(log "")
if(EXISTS ${work}/mnf2.log)
  file(READ ${work}/mnf2.log log)
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed zq2k ended the MnF2 job with ${rc}:\n${log}")
endif()
# The installation takes the disk of every program: gone once checked.
file(REMOVE_RECURSE ${PREFIX} ${work})
message(STATUS "${n} programs in ${PREFIX}/bin, the database in ${db}; the installed zq2k ran the MnF2 job with it")
