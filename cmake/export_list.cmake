# Run before the program (and on Linux the test program) is linked, a
# PRE_LINK step of CMakeLists.txt: lists the symbols that name the frames of
# a fatal end's stack trace, each function of namespace morvenda (mangled
# _ZN8morvenda... or _ZNK8morvenda..., function templates with a return type
# and const member functions among them) and main, from the objects and
# layers that the link takes (INPUTS, separated by "|"), with the target's
# nm (NM). Nothing else is exported: no instance of a std:: template, no
# type information or table of the C++ runtime that these objects hold, no
# data. Writes OUTPUT as FORMAT says:
#   dynamic-list  an ELF dynamic list of those functions (the linker's
#                 --dynamic-list; a name the link does not take is passed over);
#   exclusions    a response file of the linker's --exclude-symbols with
#                 every other symbol of those objects, for a Windows link with
#                 --export-all-symbols (the runtime's libraries left out by
#                 --exclude-libs).
string(REPLACE "|" ";" inputs "${INPUTS}")
# Each line of nm's listing is "name type value [size]" (an archive's
# members come as "archive[member]:"): the names are taken by one regular
# expression over the whole listing, since a loop over its lines costs
# minutes for the tens of thousands of symbols of a test program.
set(exported "")
set(excluded "")
foreach(input IN LISTS inputs)
  execute_process(COMMAND ${NM} --defined-only --extern-only --portability ${input}
                  OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
  string(PREPEND listing "\n")
  string(REGEX MATCHALL "\n(_ZNK?8morvenda[^ \n]*|main) [TW] " functions "${listing}")
  list(TRANSFORM functions REPLACE "^\n([^ ]+) .*$" "\\1")
  list(APPEND exported ${functions})
  if(FORMAT STREQUAL "exclusions")
    string(REGEX MATCHALL "\n[^ \n]+ [A-Za-z] " symbols "${listing}")
    list(TRANSFORM symbols REPLACE "^\n([^ ]+) .*$" "\\1")
    list(APPEND excluded ${symbols})
  endif()
endforeach()
if(FORMAT STREQUAL "dynamic-list")
  list(REMOVE_DUPLICATES exported)
  list(SORT exported)
  set(content "{\n")
  foreach(name IN LISTS exported)
    string(APPEND content "  \"${name}\";\n")
  endforeach()
  file(WRITE ${OUTPUT} "${content}};\n")
elseif(FORMAT STREQUAL "exclusions")
  list(REMOVE_DUPLICATES excluded)
  if(exported)
    list(REMOVE_ITEM excluded ${exported})
  endif()
  list(SORT excluded)
  list(JOIN excluded "," excluded)
  set(content "")
  if(excluded)
    set(content "--exclude-symbols=${excluded}\n")
  endif()
  file(WRITE ${OUTPUT} "${content}")
else()
  message(FATAL_ERROR "FORMAT is dynamic-list or exclusions, not \"${FORMAT}\"")
endif()
