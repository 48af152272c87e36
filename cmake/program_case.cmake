# Steps shared by the command-line case scripts of the programs
# (programs/tests/fault_case.cmake, programs/zq2k/tests/zq2k_case.cmake, run
# with cmake -P): the report of one run and the checks every case makes. They
# read the including script's variables: CASE, rc, out and err of the run,
# dir its folder, want_err and want_files; `fails` collects what did not hold.

# qv_case_report(): sets `report` to the status of the run, the last 3000
# characters of its standard output and its standard error.
function(qv_case_report)
  string(LENGTH "${out}" n)
  if(n GREATER 3000)
    math(EXPR s "${n} - 3000")
    string(SUBSTRING "${out}" ${s} 3000 tail)
  else()
    set(tail "${out}")
  endif()
  set(report "case ${CASE}: status ${rc}\n--- stdout (end)\n${tail}\n--- stderr\n${err}\n" PARENT_SCOPE)
endfunction()

# qv_case_expect_stderr(): a failure for every text of want_err that
# standard error lacks.
function(qv_case_expect_stderr)
  foreach(t IN LISTS want_err)
    string(FIND "${err}" "${t}" at)
    if(at EQUAL -1)
      list(APPEND fails "stderr lacks \"${t}\"")
    endif()
  endforeach()
  set(fails "${fails}" PARENT_SCOPE)
endfunction()

# qv_case_expect_files(): a failure for every file of want_files that the
# case folder lacks.
function(qv_case_expect_files)
  foreach(f IN LISTS want_files)
    if(NOT EXISTS ${dir}/${f})
      list(APPEND fails "no ${f}")
    endif()
  endforeach()
  set(fails "${fails}" PARENT_SCOPE)
endfunction()

# qv_case_verdict(): the case fails with its report and every failure found.
function(qv_case_verdict)
  if(fails)
    message(FATAL_ERROR "${report}\nFAILED: ${fails}")
  endif()
endfunction()
