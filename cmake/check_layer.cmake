# Stops the build when a file of the layer LAYER (the folder of that name
# below SOURCE_DIR) includes a header of a folder of the program other than
# its own and the layers it may use, USES (comma-separated). Writes STAMP
# when every include is in order.
cmake_minimum_required(VERSION 3.20)
string(REPLACE "," ";" uses "${USES}")
file(GLOB files ${SOURCE_DIR}/${LAYER}/*.cpp ${SOURCE_DIR}/${LAYER}/*.h)
foreach(file IN LISTS files)
  file(STRINGS ${file} includes REGEX "^#include \"[a-z_]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" folder "${line}")
    if(NOT folder STREQUAL LAYER AND NOT folder IN_LIST uses)
      message(FATAL_ERROR
              "${file}: ${line}\nthe ${LAYER} layer may use only: ${USES}")
    endif()
  endforeach()
endforeach()
file(WRITE ${STAMP} "")
