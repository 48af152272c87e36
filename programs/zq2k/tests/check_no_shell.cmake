# No source in the tree starts a shell: no system(), popen(), exec*() call,
# no "/bin/sh" and no "sh -c".
#   cmake -DSOURCE=<tree> -P check_no_shell.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE files ${SOURCE}/platform/*.cpp ${SOURCE}/platform/*.h ${SOURCE}/library/*.cpp ${SOURCE}/library/*.h
     ${SOURCE}/refinement/*.cpp ${SOURCE}/refinement/*.h ${SOURCE}/programs/*.cpp ${SOURCE}/programs/*.h
     ${SOURCE}/examples/*.cpp ${SOURCE}/examples/*.h)
set(pattern "(^|[^A-Za-z_0-9])(system|popen|execl|execlp|execle|execv|execvp|execvpe|execve)\\(|/bin/sh|sh -c|\"sh\"[ ]*,[ ]*\"-c\"")
set(found "")
foreach(f IN LISTS files)
  file(STRINGS ${f} hits REGEX "${pattern}")
  foreach(h IN LISTS hits)
    file(RELATIVE_PATH r ${SOURCE} ${f})
    list(APPEND found "${r}: ${h}")
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" text)
  message(FATAL_ERROR "a shell is started here:\n${text}")
endif()
list(LENGTH files n)
message(STATUS "${n} sources, no shell")
