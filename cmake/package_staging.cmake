# Run by CPack on the staged files before it packs each Linux package
# (CPACK_PRE_BUILD_SCRIPTS). The program loses the .comment and .note
# sections, as distributions strip them; the .deb gets what Debian wants of a
# package: the manual page and the changelog compressed with gzip -9n (no
# name, no time stamp) and the overrides of the lintian tags the project
# cannot answer.
set(stage ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
if(CPACK_GENERATOR STREQUAL "DEB")
  set(stage ${stage}${CPACK_PACKAGING_INSTALL_PREFIX})
elseif(NOT CPACK_GENERATOR STREQUAL "TGZ")
  return()
endif()

execute_process(COMMAND ${CPACK_MORVENDA_STRIP} --remove-section=.comment --remove-section=.note
                        ${stage}/bin/morvenda COMMAND_ERROR_IS_FATAL ANY)
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(doc ${stage}/share/doc/morvenda)
function(gzip_as source target)
  execute_process(COMMAND gzip -9nc ${source} OUTPUT_FILE ${target} COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE ${source})
endfunction()
gzip_as(${stage}/share/man/man1/morvenda.1 ${stage}/share/man/man1/morvenda.1.gz)
gzip_as(${doc}/CHANGELOG.md ${doc}/changelog.gz)
file(MAKE_DIRECTORY ${stage}/share/lintian/overrides)
file(COPY_FILE ${CPACK_MORVENDA_SOURCE_DIR}/packaging/lintian-overrides
     ${stage}/share/lintian/overrides/morvenda)
