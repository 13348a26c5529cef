# Read by CPack before it makes each package (CPACK_PROJECT_CONFIG_FILE).
# Every package is dated by SOURCE_DATE_EPOCH, as Debian's reproducible
# builds date theirs: the entries of the archives (the .deb's generator and
# cmake/package_archives.cmake) and the time stamp that the strip of the .exe
# writes into its header. When it is not set: the time of the last commit;
# outside a git checkout, the newest modification time of the files the
# packages take from the repository (an export of a commit, as `git archive`
# makes one, dates every file by that commit).
function(morvenda_package_date source)
  if("$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    return()
  endif()
  # The source folder itself must be the top of the checkout: a copy of the
  # sources inside some other repository takes the fallback.
  execute_process(COMMAND git -C ${source} rev-parse --show-toplevel RESULT_VARIABLE status
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  set(epoch "")
  if(status EQUAL 0)
    file(REAL_PATH ${source} real_source)
    file(REAL_PATH "${top}" real_top)
    if(real_top STREQUAL real_source)
      execute_process(COMMAND git -C ${source} log -1 --format=%ct
                      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      set(from "the time of the last commit")
    endif()
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    file(GLOB packed ${source}/README.md ${source}/CHANGELOG.md ${source}/docs/*.md
         ${source}/examples/MV*IN.TXT ${source}/man/morvenda.1 ${source}/packaging/*)
    set(epoch 0)
    foreach(file IN LISTS packed)
      file(TIMESTAMP ${file} modified "%s" UTC)
      if(modified GREATER epoch)
        set(epoch ${modified})
      endif()
    endforeach()
    set(from "no git checkout: the newest of the files the packages take from the repository")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  string(TIMESTAMP date "%Y-%m-%d %H:%M:%S UTC" UTC)
  message(STATUS "Packages dated ${date} (SOURCE_DATE_EPOCH=${epoch}, ${from})")
endfunction()
morvenda_package_date(${CPACK_MORVENDA_SOURCE_DIR})
