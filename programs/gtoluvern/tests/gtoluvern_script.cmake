# One window script of gtoluvern in a fresh folder:
#   cmake -DPROGRAM=<program> -DFAKE=<fake TolUvern> -DWORK=<scratch> -DSCRIPT=<file>
#         -DCASE=<name> -DBACKEND=headless|qt [-DREAL=1] -P gtoluvern_script.cmake
# (REAL: FAKE is the build's TolUvern, and its listing is checked instead)
# The program is started without a shell, with a recording stand-in of
# TolUvern first on PATH. It must end with status 0, its transcript must
# name the backend and the listing window, and the stand-in must have been
# started as [TolUvern, abc] in the folder, on the abc.smb the form wrote.
cmake_minimum_required(VERSION 3.25)
set(dir ${WORK}/${BACKEND}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home ${dir}/bin)
file(COPY_FILE ${FAKE} ${dir}/bin/TolUvern)
if(BACKEND STREQUAL "qt" AND "$ENV{DISPLAY}" STREQUAL "")
  message(FATAL_ERROR "no X server for the display test: run it under xvfb-run (packages xvfb and xauth)")
endif()
set(env GUIKIT_BACKEND=${BACKEND} GUIKIT_SCRIPT=${SCRIPT} GUIKIT_TRANSCRIPT=${dir}/transcript.txt
        GUIKIT_RUNNER=spawn GUIKIT_SCREEN=1280x1024 HOME=${dir}/home "PATH=${dir}/bin:$ENV{PATH}"
        TOLU_FAKE_RECORD=${dir}/toluvern.txt)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=QUORVANE ${env} ${PROGRAM}
  WORKING_DIRECTORY ${dir}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gtoluvern (${BACKEND}) ended with ${rc}\n-- stdout --\n${out}\n-- stderr --\n${err}")
endif()
file(STRINGS ${dir}/transcript.txt lines)
list(GET lines 0 first)
if(NOT first STREQUAL "backend ${BACKEND}")
  message(FATAL_ERROR "the transcript begins with '${first}', not 'backend ${BACKEND}'")
endif()
file(READ ${dir}/transcript.txt transcript)
string(FIND "${transcript}" "TolUvern Text Editor" at)
if(at LESS 0)
  message(FATAL_ERROR "the transcript does not name the listing window:\n${transcript}")
endif()
if(REAL)
  # The build's TolUvern in the stand-in's place: its listing was written
  # and shown.
  file(READ ${dir}/abc.bsr listing)
  string(FIND "${listing}" "TolUvern" at)
  if(at LESS 0)
    message(FATAL_ERROR "abc.bsr is no listing of TolUvern:\n${listing}")
  endif()
  return()
endif()
if(NOT EXISTS ${dir}/toluvern.txt)
  message(FATAL_ERROR "TolUvern was not started:\n${transcript}")
endif()
file(READ ${dir}/toluvern.txt record)
# The stand-in is started by the file the lookup found (on PATH here).
if(NOT record STREQUAL "dir=${dir}\narg=${dir}/bin/TolUvern\narg=abc\n")
  message(FATAL_ERROR "TolUvern was started as:\n${record}")
endif()
file(READ ${dir}/abc.smb smb)
if(NOT smb STREQUAL "TITLE \nSHORT_OUTPUT\nSPGR  P -1\nKVEC   0.5000  0.0000  0.0000   \nBASIR\nATOM Fe   Fe    0.10000  0.20000  0.30000\n")
  message(FATAL_ERROR "abc.smb holds:\n${smb}")
endif()
