# Run before morvenda.exe is linked (a PRE_LINK step of CMakeLists.txt's
# Windows part). The program is linked with --export-all-symbols so that
# its export table names the functions of a stack trace; this writes the
# response file OUTPUT that keeps every other symbol of the program's own
# objects and layers (INPUTS, separated by "|") out of that table: the
# instances of std:: templates and the tables of the C++ runtime that its
# objects hold, the type information, the data. What stays exported is each
# function of namespace morvenda (mangled _ZN8morvenda... or _ZNK8morvenda...)
# and main. NM is the target's nm.
string(REPLACE "|" ";" inputs "${INPUTS}")
set(excluded "")
foreach(input IN LISTS inputs)
  execute_process(COMMAND ${NM} --defined-only --extern-only --portability ${input}
                  OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # "name type value [size]"; an archive's members come as "archive[member]:".
    if(NOT line MATCHES "^([^ ]+) ([A-Za-z]) ")
      continue()
    endif()
    set(name ${CMAKE_MATCH_1})
    set(type ${CMAKE_MATCH_2})
    if(type STREQUAL "T" AND name MATCHES "^(_ZNK?8morvenda.*|main)$")
      continue()
    endif()
    list(APPEND excluded ${name})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES excluded)
list(SORT excluded)
list(JOIN excluded "," excluded)
set(content "")
if(excluded)
  set(content "--exclude-symbols=${excluded}\n")
endif()
file(WRITE ${OUTPUT} "${content}")
