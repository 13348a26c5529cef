# Run by CPack on the staged files before it packs each package
# (CPACK_PRE_BUILD_SCRIPTS). The Linux program loses the .comment and .note
# sections, as distributions strip them; the .deb gets what Debian wants of
# a package: the manual page and the changelog compressed with gzip -9n (no
# name, no time stamp) and the overrides of the lintian tags the project
# cannot answer. Then every folder and the program get mode 0755, every
# other file 0644, whatever the umask and the modes of the checkout.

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

file(CHMOD_RECURSE ${stage} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                           WORLD_READ WORLD_EXECUTE)
file(CHMOD ${program} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                 WORLD_READ WORLD_EXECUTE)
