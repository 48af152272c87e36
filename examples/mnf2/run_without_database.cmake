# Runs the MnF2 job with QUORVANE unset by a zq2k that has no database
# beside it: a hard link (a copy where links are refused) of the program in
# a fresh folder outside the build tree, whose ancestors hold no
# Docs/magnetic_data.txt.
#   cmake -DZQ2K=<zq2k> -DJOB=<examples/mnf2> -DDIR=<scratch parent> -P run_without_database.cmake
# The job must stop with exit status 1 and the loader's message among the
# numbered error lines of the listing; the folder is removed afterwards.
cmake_minimum_required(VERSION 3.25)
string(RANDOM LENGTH 10 tag)
set(work ${DIR}/qv_mnf2_without_database_${tag})
file(MAKE_DIRECTORY ${work}/bin)
file(CREATE_LINK ${ZQ2K} ${work}/bin/zq2k COPY_ON_ERROR)
file(COPY ${JOB}/mnf2.pcr ${JOB}/mnf2.dat DESTINATION ${work})
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=QUORVANE ${work}/bin/zq2k mnf2 mnf2.dat mnf2.log
                WORKING_DIRECTORY ${work} RESULT_VARIABLE rc TIMEOUT 300)
set(log "")
if(EXISTS ${work}/mnf2.log)
  file(READ ${work}/mnf2.log log)
endif()
file(REMOVE_RECURSE ${work})
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "zq2k ended with status ${rc}, not 1")
endif()
string(FIND "${log}" " => The QUORVANE environment variable is not defined!" at)
string(FIND "${log}" "Error reading the PCR file" head)
if(at LESS 0 OR head LESS 0 OR at LESS head)
  message(FATAL_ERROR "no database message among the error lines:\n${log}")
endif()
message(STATUS "the job stopped with the database message")
