# Fails when a source of the plotter calls the system's shell: system(),
# popen() or an exec of /bin/sh.
#   cmake -DFOLDER=<plotter folder> -P no_shell_calls.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE sources ${FOLDER}/*.cpp ${FOLDER}/*.h)
set(found "")
foreach(f IN LISTS sources)
  file(READ ${f} text)
  # Comments are no calls.
  string(REGEX REPLACE "//[^\n]*" "" code "${text}")
  if(code MATCHES "(^|[^A-Za-z0-9_.>:])(std::)?(system|popen|_popen|wordexp)[ \t]*\\(" OR
     code MATCHES "exec[lv]p?e?[ \t]*\\([^)]*\"/bin/(ba)?sh\"" OR code MATCHES "\"sh\"[ \t]*,[ \t]*\"-c\"")
    list(APPEND found ${f})
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "shell calls in: ${found}")
endif()
message(STATUS "${FOLDER}: no shell calls in the sources")
