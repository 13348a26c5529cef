# Stops the build when the banner of the run sequence (SOURCE, the one line
# with "Morvenda Version <version> ") names another version than the
# project's, VERSION. Writes STAMP when they agree.
cmake_minimum_required(VERSION 3.20)
file(READ ${SOURCE} text)
string(REGEX MATCHALL "Morvenda Version [^ \"]+ " banners "${text}")
list(LENGTH banners count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${SOURCE}: ${count} banner lines with \"Morvenda Version \", not one")
endif()
string(REGEX REPLACE "^Morvenda Version ([^ ]+) $" "\\1" banner_version "${banners}")
if(NOT banner_version STREQUAL VERSION)
  message(FATAL_ERROR "${SOURCE}: the banner names version ${banner_version}, "
                      "the project ${VERSION} (CMakeLists.txt): change both")
endif()
file(WRITE ${STAMP} "")
