# The use of Serapont-2006 on the rutile example's calculated-profile file,
# in a fresh folder with HOME and QUORVANE in it:
#   cmake -DPROGRAM=<program> -DWORK=<scratch> -DCASE=<name> -DDATA=<.prf file>
#         -DPREFS=<preferences file> -DPYTHON=<python3> -DTOOL=<rutile_use.py>
#         -DBACKEND=headless|qt -P serapont_rutile_use.cmake
# The file is copied in as rutile.prf, the preferences file into HOME/.zqs
# with the live reflection read-out switched on. rutile_use.py writes the
# window script from the file's arrays (read-out, click, zoom drag, right
# button, Exit); the program is started without a shell with rutile.prf as
# its argument. It must end with status 0 with no error box; the snapshots
# of each stage (kept in the folder for review) must show the arrays where
# they belong; serapont.dir must hold the folder and the recent files list
# must begin with the file.
cmake_minimum_required(VERSION 3.25)
set(dir ${WORK}/${BACKEND}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/home/.zqs ${dir}/install ${dir}/snapshots)
if(BACKEND STREQUAL "qt" AND "$ENV{DISPLAY}" STREQUAL "")
  message(FATAL_ERROR "no X server for the display test: run it under xvfb-run (packages xvfb and xauth)")
endif()
file(COPY_FILE ${DATA} ${dir}/rutile.prf)
file(READ ${PREFS} prefs)
string(REPLACE "\n     32768         1  F\n" "\n     32768         1  T\n" live "${prefs}")
if(live STREQUAL prefs)
  message(FATAL_ERROR "no reflection line with the live read-out off in ${PREFS}")
endif()
file(WRITE ${dir}/home/.zqs/srpnt050.set "${live}")
execute_process(COMMAND ${PYTHON} ${TOOL} script ${dir}/rutile.prf ${dir}/rutile_use.guikit
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the window script was not written: ${out}${err}")
endif()
message(STATUS "${out}")
set(env GUIKIT_BACKEND=${BACKEND} GUIKIT_SCRIPT=${dir}/rutile_use.guikit GUIKIT_TRANSCRIPT=${dir}/transcript.txt
        GUIKIT_SNAPSHOT_DIR=${dir}/snapshots GUIKIT_SCREEN=1280x1024 HOME=${dir}/home QUORVANE=${dir}/install)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${env} ${PROGRAM} rutile.prf
  WORKING_DIRECTORY ${dir}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Serapont-2006 (${BACKEND}) ended with ${rc}\n-- stdout --\n${out}\n-- stderr --\n${err}")
endif()
file(STRINGS ${dir}/transcript.txt lines)
list(GET lines 0 first)
if(NOT first STREQUAL "backend ${BACKEND}")
  message(FATAL_ERROR "the transcript begins with '${first}', not 'backend ${BACKEND}'")
endif()
foreach(line IN LISTS lines)
  if(line MATCHES "^box " OR line MATCHES "failure")
    message(FATAL_ERROR "the transcript holds: ${line}")
  endif()
endforeach()
list(FILTER lines INCLUDE REGEX "^dialog 128 shown modeless")
list(LENGTH lines shown)
if(NOT shown EQUAL 1)
  message(FATAL_ERROR "the click showed the clipboard dialog ${shown} times, not once")
endif()
execute_process(COMMAND ${PYTHON} ${TOOL} check ${dir}/rutile.prf ${dir}/snapshots
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the pictures do not show the file's arrays:\n${out}${err}")
endif()
# Exit: the folder into serapont.dir, the file at the head of the recent files.
file(STRINGS ${dir}/home/.zqs/serapont.dir remembered)
if(NOT remembered STREQUAL dir)
  message(FATAL_ERROR "serapont.dir holds '${remembered}', not '${dir}'")
endif()
file(STRINGS ${dir}/home/.zqs/serapont.mlf recent)
list(GET recent 0 newest)
if(NOT newest MATCHES "rutile\\.prf$")
  message(FATAL_ERROR "the recent files begin with '${newest}', not rutile.prf")
endif()
