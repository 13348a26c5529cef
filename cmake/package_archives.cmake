# Run by CPack after it has made each package (CPACK_POST_BUILD_SCRIPTS), so
# that two packs of one build are the same to the byte, whoever packs them
# with whatever umask and time zone.
#
# The .tar.gz and the .zip: CPack's own archives take the owner from the
# files and the order of the entries from the file system, and have no entry
# for the top folder. They are packed again from the staged folder: the top
# folder first, then every entry in the order of its name, every entry dated
# SOURCE_DATE_EPOCH (cmake/package_date.cmake); in the .tar.gz owned by root
# (uid and gid 0), the .zip without owners or extra time fields, its times in
# UTC. Needs GNU tar and gzip, for the .zip Info-ZIP's zip.
#
# The .deb: its generator orders the entries, makes root their owner and
# dates them, but gives the three members of the ar archive the modes the
# umask gave the files it wrote. Each member's mode becomes 100644, as
# dpkg-deb writes it, in place.
#
# Then the package's debug companion, staged by cmake/package_staging.cmake,
# beside the package: <package>-debug.tar.gz and <package>-debug.zip packed
# as the package is, and for the .deb the debug package
# <name>-dbgsym_<version>_<architecture>.ddeb with the control fields that
# Debian's tools give the debug symbols of a package (name, version,
# architecture and maintainer the .deb's), built by dpkg-deb with root the
# owner of every entry and each dated SOURCE_DATE_EPOCH at the latest.
list(LENGTH CPACK_PACKAGE_FILES count)
set(epoch $ENV{SOURCE_DATE_EPOCH})
if(NOT count EQUAL 1 OR NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "one package dated by SOURCE_DATE_EPOCH expected, "
                      "not \"${CPACK_PACKAGE_FILES}\" dated \"${epoch}\"")
endif()
set(package ${CPACK_PACKAGE_FILES})
# The companion goes where CPack copies the package.
set(output ${CPACK_OUTPUT_FILE_PREFIX})
if(NOT output)
  set(output ${CPACK_PACKAGE_DIRECTORY})
endif()
get_filename_component(packages ${CPACK_TEMPORARY_INSTALL_DIRECTORY} DIRECTORY)
set(companion ${packages}/morvenda-debug-companion)
if(NOT IS_DIRECTORY ${companion} OR NOT IS_DIRECTORY "${output}")
  message(FATAL_ERROR "no debug companion staged in ${companion}, or no folder \"${output}\"")
endif()

# Packs the folder <name> of <parent> into the .tar.gz or the .zip <archive>.
function(pack_tar parent name archive)
  execute_process(
    COMMAND tar --create --format=ustar --sort=name --owner=root:0 --group=root:0
            --mtime=@${epoch} --directory=${parent} ${name}
    COMMAND gzip -9n
    OUTPUT_FILE ${archive} COMMAND_ERROR_IS_FATAL ANY)
endfunction()
function(pack_zip parent name archive)
  find_program(MORVENDA_ZIP zip)
  if(NOT MORVENDA_ZIP)
    message(FATAL_ERROR "packing the .zip needs Info-ZIP's zip (Debian package zip)")
  endif()
  # zip takes the entries as named, a folder without its files (no -r), and
  # the times from the files.
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${parent} ${parent}/${name}/*)
  list(APPEND entries ${name})
  list(SORT entries)
  execute_process(COMMAND touch --no-dereference --date=@${epoch} ${entries}
                  WORKING_DIRECTORY ${parent} COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE ${archive})
  execute_process(COMMAND env TZ=UTC0 ${MORVENDA_ZIP} --quiet -X -9 ${archive} ${entries}
                  WORKING_DIRECTORY ${parent} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

if(CPACK_GENERATOR STREQUAL "DEB")
  # An ar archive: "!<arch>\n", then per member a header of 60 characters
  # (the mode in octal at 40, the size in decimal at 48) and the member,
  # padded to an even length.
  set(mode ${CPACK_TEMPORARY_DIRECTORY}/ar-member-mode)
  file(WRITE ${mode} "100644  ")
  set(header 8)
  foreach(member debian-binary control.tar data.tar)
    file(READ ${package} fields OFFSET ${header} LIMIT 60)
    string(SUBSTRING "${fields}" 0 16 name)
    string(SUBSTRING "${fields}" 48 10 size)
    string(STRIP "${size}" size)
    if(NOT name MATCHES "^${member}" OR NOT size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no ${member} at ${header}: \"${fields}\"")
    endif()
    math(EXPR at "${header} + 40")
    execute_process(COMMAND dd if=${mode} of=${package} bs=1 seek=${at} conv=notrunc status=none
                    COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR header "${header} + 60 + ${size} + ${size} % 2")
  endforeach()

  execute_process(COMMAND dpkg-deb --field ${package} Package Version Architecture Maintainer
                  OUTPUT_VARIABLE fields COMMAND_ERROR_IS_FATAL ANY)
  foreach(field Package Version Architecture Maintainer)
    if(NOT fields MATCHES "(^|\n)${field}: ([^\n]+)")
      message(FATAL_ERROR "${package}: no ${field} in \"${fields}\"")
    endif()
    set(${field} ${CMAKE_MATCH_2})
  endforeach()
  file(GLOB debug_files ${companion}/usr/lib/debug/.build-id/*/*.debug)
  list(LENGTH debug_files count)
  if(NOT count EQUAL 1 OR NOT debug_files MATCHES "/([0-9a-f]+)/([0-9a-f]+)\\.debug$")
    message(FATAL_ERROR "one debug file by build-id expected: \"${debug_files}\"")
  endif()
  set(build_id ${CMAKE_MATCH_1}${CMAKE_MATCH_2})
  file(SIZE ${debug_files} size)
  math(EXPR kilobytes "(${size} + 1023) / 1024")
  file(MAKE_DIRECTORY ${companion}/DEBIAN)
  file(
    WRITE ${companion}/DEBIAN/control
    "Package: ${Package}-dbgsym
Source: ${Package}
Version: ${Version}
Architecture: ${Architecture}
Maintainer: ${Maintainer}
Installed-Size: ${kilobytes}
Depends: ${Package} (= ${Version})
Section: debug
Priority: optional
Description: debug symbols for ${Package}
Auto-Built-Package: debug-symbols
Build-Ids: ${build_id}
")
  file(MD5 ${debug_files} md5)
  file(RELATIVE_PATH debug_path ${companion} ${debug_files})
  file(WRITE ${companion}/DEBIAN/md5sums "${md5}  ${debug_path}\n")
  # The documents are the package's.
  file(CREATE_LINK ${Package} ${companion}/usr/share/doc/${Package}-dbgsym SYMBOLIC)
  file(CHMOD ${companion}/DEBIAN/control ${companion}/DEBIAN/md5sums
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(CHMOD ${companion}/DEBIAN PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                            GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(ddeb ${output}/${Package}-dbgsym_${Version}_${Architecture}.ddeb)
  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip -z9 --build ${companion} ${ddeb}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  message(STATUS "- debug package: ${ddeb} generated.")
  return()
endif()

set(top ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
get_filename_component(parent ${top} DIRECTORY)
get_filename_component(name ${top} NAME)
file(REMOVE ${package})

if(CPACK_GENERATOR STREQUAL "TGZ")
  pack_tar(${parent} ${name} ${package})
  pack_tar(${companion} ${name} ${output}/${name}-debug.tar.gz)
  message(STATUS "- debug companion: ${output}/${name}-debug.tar.gz generated.")
  return()
endif()

pack_zip(${parent} ${name} ${package})
pack_zip(${companion} ${name} ${output}/${name}-debug.zip)
message(STATUS "- debug companion: ${output}/${name}-debug.zip generated.")
