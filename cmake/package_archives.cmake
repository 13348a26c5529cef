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
list(LENGTH CPACK_PACKAGE_FILES count)
set(epoch $ENV{SOURCE_DATE_EPOCH})
if(NOT count EQUAL 1 OR NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "one package dated by SOURCE_DATE_EPOCH expected, "
                      "not \"${CPACK_PACKAGE_FILES}\" dated \"${epoch}\"")
endif()
set(package ${CPACK_PACKAGE_FILES})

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
  return()
endif()

set(top ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
get_filename_component(parent ${top} DIRECTORY)
get_filename_component(name ${top} NAME)
file(REMOVE ${package})

if(CPACK_GENERATOR STREQUAL "TGZ")
  execute_process(
    COMMAND tar --create --format=ustar --sort=name --owner=root:0 --group=root:0
            --mtime=@${epoch} --directory=${parent} ${name}
    COMMAND gzip -9n
    OUTPUT_FILE ${package} COMMAND_ERROR_IS_FATAL ANY)
  return()
endif()

find_program(MORVENDA_ZIP zip)
if(NOT MORVENDA_ZIP)
  message(FATAL_ERROR "packing the .zip needs Info-ZIP's zip (Debian package zip)")
endif()
# zip takes the entries as named, a folder without its files (no -r), and
# the times from the files.
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${parent} ${top}/*)
list(APPEND entries ${name})
list(SORT entries)
execute_process(COMMAND touch --no-dereference --date=@${epoch} ${entries}
                WORKING_DIRECTORY ${parent} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND env TZ=UTC0 ${MORVENDA_ZIP} --quiet -X -9 ${package} ${entries}
                WORKING_DIRECTORY ${parent} COMMAND_ERROR_IS_FATAL ANY)
