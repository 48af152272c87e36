# The listing and the rewritten control file of the shared-site job:
#   cmake -DDIR=<run folder> -P check_shared_site.cmake
# The .out says which codes the shared site changed and lists one B of the
# site among the refined parameters (Biso_Mg1, no Biso_Ni1); the rewritten
# mgnioh.pcr gives Mg1 and Ni1 the same B code, a numbered one.
cmake_minimum_required(VERSION 3.25)
file(READ ${DIR}/mgnioh.out out)
foreach(want
    " => Code of Biso of Mg1:    1.00 -> +[0-9]+\\.00 \\(a parameter shared with Ni1, on its site in phase 1\\)"
    " => Code of Biso of Ni1:    0.00 -> +[0-9]+\\.00 \\(the code of Mg1, on the same site in phase 1\\)"
    "Symbolic Name: +Biso_Mg1_ph1 ")
  if(NOT out MATCHES "${want}")
    message(FATAL_ERROR "mgnioh.out lacks '${want}'")
  endif()
endforeach()
if(out MATCHES "Biso_Ni1")
  message(FATAL_ERROR "mgnioh.out names a B of Ni1 of its own")
endif()
file(STRINGS ${DIR}/mgnioh.pcr lines)
set(codes "")
set(next FALSE)
foreach(l IN LISTS lines)
  if(next)
    string(REGEX MATCH "^ +[-0-9.]+ +[-0-9.]+ +[-0-9.]+ +([-0-9.]+)" m "${l}")
    list(APPEND codes "${CMAKE_MATCH_1}")
    set(next FALSE)
  elseif(l MATCHES "^(Mg1|Ni1) ")
    set(next TRUE)
  endif()
endforeach()
list(LENGTH codes n)
if(NOT n EQUAL 2)
  message(FATAL_ERROR "the rewritten mgnioh.pcr has B codes '${codes}' for Mg1 and Ni1")
endif()
list(GET codes 0 mg)
list(GET codes 1 ni)
if(NOT mg STREQUAL ni OR mg LESS 10)
  message(FATAL_ERROR "the rewritten mgnioh.pcr gives Mg1 and Ni1 the B codes '${codes}', not one numbered code")
endif()
message(STATUS "one B for the site, code ${mg}")
