# Stops the build when a file of the layer LAYER (the folder of that name
# below SOURCE_DIR) includes a header of a folder of the program other than
# its own and the layers it may use, USES (comma-separated), or the inner
# header layer.h of any layer but its own. Writes STAMP when every include
# is in order.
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
    if(NOT folder STREQUAL LAYER AND line MATCHES "^#include \"[a-z_]+/layer\\.h\"")
      message(FATAL_ERROR "${file}: ${line}\nlayer.h is the ${folder} layer's own")
    endif()
  endforeach()
endforeach()
file(WRITE ${STAMP} "")
