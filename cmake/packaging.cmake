# What a designer's machine gets: the program, the README, the example
# cases and the copyright file, by `cmake --install` into any prefix or as
# packages through CPack (`cmake --build <build folder> --target package`):
# a .tar.gz and a .deb on Linux, a .zip on Windows, each with its debug
# companion.
include(GNUInstallDirs)

# On Windows the README and the examples lie beside morvenda.exe, where a
# user who unpacks the .zip looks for them.
if(WIN32)
  set(MORVENDA_INSTALL_DOCDIR ${CMAKE_INSTALL_BINDIR})
else()
  set(MORVENDA_INSTALL_DOCDIR ${CMAKE_INSTALL_DOCDIR})
endif()

install(TARGETS morvenda RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${MORVENDA_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${MORVENDA_INSTALL_DOCDIR}/examples
        FILES_MATCHING PATTERN "MV*IN.TXT")
# The documents the README links, where its relative links find them.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${MORVENDA_INSTALL_DOCDIR}/docs
        FILES_MATCHING PATTERN "*.md")
# The copyright file: the project's own paragraph and the notices of the
# parts of the toolchain linked into the program (packaging/notices.sh).
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright-windows.txt
          DESTINATION ${MORVENDA_INSTALL_DOCDIR} RENAME copyright.txt)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/man/morvenda.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${MORVENDA_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME morvenda)
set(CPACK_PACKAGE_VENDOR "Morvenda developers")
set(CPACK_PACKAGE_CONTACT "Morvenda developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "designs the lines of a hull from principal dimensions and form coefficients")
set(CPACK_VERBATIM_VARIABLES ON)
# The packed program is stripped: no symbol table beyond the dynamic symbols
# that name the functions of a fatal end's stack trace, and on Windows none
# of the debug information the static MinGW-w64 runtime brings along.
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-windows-x64)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-linux-x64)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_PACKAGE_DESCRIPTION
      "Morvenda builds a faired hull from a case file MV##IN.TXT and writes its\nreport, its sectional area curve and an export file for another\nhull-design program into the case's folder.")
  # Depends as dpkg-shlibdeps finds it from the libraries the program loads:
  # libc, libm and the loader, all of libc6, the C++ runtime and libgcc being
  # linked in.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
# Two packs of one build are the same to the byte. Every package dated by
# the last commit (cmake/package_date.cmake). The staged files with fixed
# modes, the .comment and .note sections stripped from the Linux program, the
# .deb's manual page and changelog compressed, and its lintian overrides
# (cmake/package_staging.cmake). The .tar.gz and the .zip packed again in a
# fixed order with fixed owners (cmake/package_archives.cmake); the .deb's
# generator orders its entries and makes root their owner itself.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_date.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_staging.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_archives.cmake)
set(CPACK_MORVENDA_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_MORVENDA_STRIP ${CMAKE_STRIP})
# Each package has a debug companion with the debug information of the
# build's program (MORVENDA_DEBUG_COMPANION), split off by the target's
# binutils: morvenda-dbgsym_<version>_amd64.ddeb beside the .deb,
# <package>-debug.tar.gz and <package>-debug.zip beside the archives.
set(CPACK_MORVENDA_PROGRAM ${CMAKE_BINARY_DIR}/morvenda${CMAKE_EXECUTABLE_SUFFIX})
set(CPACK_MORVENDA_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_MORVENDA_OBJDUMP ${CMAKE_OBJDUMP})
set(CPACK_MORVENDA_READELF ${CMAKE_READELF})

# The version resource of morvenda.exe (not of the test program): the
# project's version, the product's name and the copyright of the project's
# paragraph of packaging/copyright, written into the resource script from
# them, as Explorer's Properties, Details show them.
if(WIN32)
  enable_language(RC)
  file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/copyright MORVENDA_COPYRIGHT REGEX "^Copyright: "
       LIMIT_COUNT 1)
  string(REGEX REPLACE "^Copyright: " "" MORVENDA_COPYRIGHT "${MORVENDA_COPYRIGHT}")
  if(NOT MORVENDA_COPYRIGHT MATCHES "Morvenda developers$")
    message(FATAL_ERROR "packaging/copyright: the project's paragraph names no copyright of "
                        "the Morvenda developers: \"${MORVENDA_COPYRIGHT}\"")
  endif()
  set(MORVENDA_RC_VERSION ${PROJECT_VERSION_MAJOR})
  foreach(part MINOR PATCH TWEAK)
    if(PROJECT_VERSION_${part} STREQUAL "")
      string(APPEND MORVENDA_RC_VERSION ",0")
    else()
      string(APPEND MORVENDA_RC_VERSION ",${PROJECT_VERSION_${part}}")
    endif()
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/morvenda.rc.in ${CMAKE_BINARY_DIR}/morvenda.rc
                 @ONLY)
  target_sources(morvenda PRIVATE ${CMAKE_BINARY_DIR}/morvenda.rc)
endif()

include(CPack)
