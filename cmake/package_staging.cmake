# Run by CPack on the staged files before it packs each package
# (CPACK_PRE_BUILD_SCRIPTS). The Linux program loses the .comment and .note
# sections, as distributions strip them; the .deb gets what Debian wants of
# a package: the manual page and the changelog compressed with gzip -9n (no
# name, no time stamp) and the overrides of the lintian tags the project
# cannot answer. Then every folder and the program get mode 0755, every
# other file 0644, whatever the umask and the modes of the checkout.
#
# The debug companion of the package: the debug information of the build's
# program (objcopy --only-keep-debug) in morvenda.debug, which the shipped
# program names in its .gnu_debuglink section (with the file's CRC), staged
# in <package folder>/morvenda-debug-companion for
# cmake/package_archives.cmake to pack: for the .tar.gz and the .zip the
# package's top folder with bin/morvenda.debug, where unpacking the
# companion over the package puts it beside the program; for the .deb's
# debug package the file under usr/lib/debug/.build-id/ by the program's
# build-id, as Debian's debug packages lay it out.

# The .deb's files lie below usr/ of the staged folder.
set(stage ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
set(usr ${stage})
if(CPACK_GENERATOR STREQUAL "DEB")
  set(usr ${stage}${CPACK_PACKAGING_INSTALL_PREFIX})
endif()
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(program ${stage}/bin/morvenda.exe)
else()
  set(program ${usr}/bin/morvenda)
  execute_process(COMMAND ${CPACK_MORVENDA_STRIP} --remove-section=.comment
                          --remove-section=.note ${program} COMMAND_ERROR_IS_FATAL ANY)
endif()

if(CPACK_GENERATOR STREQUAL "DEB")
  set(doc ${usr}/share/doc/morvenda)
  function(gzip_as source target)
    execute_process(COMMAND gzip -9nc ${source} OUTPUT_FILE ${target} COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE ${source})
  endfunction()
  gzip_as(${usr}/share/man/man1/morvenda.1 ${usr}/share/man/man1/morvenda.1.gz)
  gzip_as(${doc}/CHANGELOG.md ${doc}/changelog.gz)
  file(MAKE_DIRECTORY ${usr}/share/lintian/overrides)
  file(COPY_FILE ${CPACK_MORVENDA_SOURCE_DIR}/packaging/lintian-overrides
       ${usr}/share/lintian/overrides/morvenda)
endif()

# The build's program, whose stripped copy the package ships.
set(built ${CPACK_MORVENDA_PROGRAM})
execute_process(COMMAND ${CPACK_MORVENDA_OBJDUMP} --section-headers ${built}
                OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
if(NOT sections MATCHES "[ \t]\\.debug_info[ \t]" OR NOT sections MATCHES "[ \t]\\.debug_line[ \t]")
  message(FATAL_ERROR "${built} has no debug information for the debug companion: "
                      "configure with -DMORVENDA_DEBUG_COMPANION=ON (the package presets do)")
endif()
get_filename_component(packages ${stage} DIRECTORY)
set(companion ${packages}/morvenda-debug-companion)
file(REMOVE_RECURSE ${companion})
if(CPACK_GENERATOR STREQUAL "DEB")
  execute_process(COMMAND ${CPACK_MORVENDA_READELF} --notes ${program} OUTPUT_VARIABLE notes
                  COMMAND_ERROR_IS_FATAL ANY)
  if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(FATAL_ERROR "${program} has no build-id for its debug package")
  endif()
  set(build_id ${CMAKE_MATCH_1}${CMAKE_MATCH_2})
  set(debug_folder ${companion}/usr/lib/debug/.build-id/${CMAKE_MATCH_1})
  set(debug_file ${debug_folder}/${CMAKE_MATCH_2}.debug)
  # For the link to the package's documents.
  file(MAKE_DIRECTORY ${companion}/usr/share/doc)
else()
  get_filename_component(top ${stage} NAME)
  set(debug_folder ${companion}/${top}/bin)
  set(debug_file ${debug_folder}/morvenda.debug)
endif()
file(MAKE_DIRECTORY ${debug_folder})
execute_process(COMMAND ${CPACK_MORVENDA_OBJCOPY} --only-keep-debug ${built}
                        ${debug_folder}/morvenda.debug COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CPACK_MORVENDA_OBJCOPY} --add-gnu-debuglink=${debug_folder}/morvenda.debug
                        ${program} COMMAND_ERROR_IS_FATAL ANY)
if(NOT debug_file STREQUAL "${debug_folder}/morvenda.debug")
  file(RENAME ${debug_folder}/morvenda.debug ${debug_file})
endif()
file(CHMOD_RECURSE ${stage} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                           WORLD_READ WORLD_EXECUTE)
file(CHMOD ${program} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                 WORLD_READ WORLD_EXECUTE)
file(CHMOD_RECURSE ${companion} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                           WORLD_READ WORLD_EXECUTE)
