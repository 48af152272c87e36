# Steps shared by the programs' window-script tests (tests/*_script.cmake,
# run with cmake -P): the X server check of a display test, and one run of
# the program with the kit's variables whose status and transcript are
# checked. The including script sets BACKEND (headless or qt) and SCRIPT.

# A display test (BACKEND qt) needs an X server.
function(qv_require_display)
  if(BACKEND STREQUAL "qt" AND "$ENV{DISPLAY}" STREQUAL "")
    message(FATAL_ERROR "no X server for the display test: run it under xvfb-run (packages xvfb and xauth)")
  endif()
endfunction()

# qv_run_window_script(NAME <program> DIR <case folder> WORKDIR <folder>
#                      [ENV <var=value>...] COMMAND <program> [args...])
# runs the command (never through a shell) with GUIKIT_BACKEND, GUIKIT_SCRIPT
# and GUIKIT_TRANSCRIPT=<DIR>/transcript.txt set, plus the ENV words; it must
# end with status 0 and its transcript must begin with "backend <BACKEND>";
# `lines` (the transcript) and `out` are set in the caller's scope.
function(qv_run_window_script)
  cmake_parse_arguments(run "" "NAME;DIR;WORKDIR" "ENV;COMMAND" ${ARGN})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env GUIKIT_BACKEND=${BACKEND} GUIKIT_SCRIPT=${SCRIPT}
            GUIKIT_TRANSCRIPT=${run_DIR}/transcript.txt ${run_ENV} ${run_COMMAND}
    WORKING_DIRECTORY ${run_WORKDIR}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${run_NAME} (${BACKEND}) ended with ${rc}\n-- stdout --\n${out}\n-- stderr --\n${err}")
  endif()
  file(STRINGS ${run_DIR}/transcript.txt lines)
  list(GET lines 0 first)
  if(NOT first STREQUAL "backend ${BACKEND}")
    message(FATAL_ERROR "the transcript begins with '${first}', not 'backend ${BACKEND}'")
  endif()
  # The transcript's lines and the program's output, for the caller's checks.
  set(lines "${lines}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
endfunction()

# Fails when the transcript (`lines`, set by qv_run_window_script) shows an
# error box or a failed step.
function(qv_refuse_error_boxes)
  foreach(line IN LISTS lines)
    if(line MATCHES "^box \"Error Message\"" OR line MATCHES "failure")
      message(FATAL_ERROR "the transcript holds: ${line}")
    endif()
  endforeach()
endfunction()
