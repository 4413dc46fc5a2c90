# Run by the install twice, before the files and after them (snipcut_folders_step): the
# folders that the install's destinations need and that were not there before it, the prefix
# and those above it too, are made readable by everyone whatever the umask, as the installed
# files are; then snipcut_folders_list gets every file the install put in place and those
# folders, each with a / after it, which is what cmake/Uninstall.cmake removes. A package's
# staging lists nothing.
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
if(snipcut_folders_step STREQUAL "before")
  set(snipcut_made_folders "")
  foreach(destination IN LISTS snipcut_install_destinations)
    set(folder "${prefix}/${destination}")
    # Up to the first folder that is there: the prefix too, where the install makes it
    # (~/.local on a new account), and the folders above it.
    while(NOT IS_DIRECTORY "${folder}")
      list(APPEND snipcut_made_folders "${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES snipcut_made_folders)
  return()
endif()
# An install again into the same prefix makes no folder: those of the one before stay listed.
if(EXISTS "${snipcut_folders_list}")
  file(STRINGS "${snipcut_folders_list}" before)
  foreach(entry IN LISTS before)
    string(LENGTH "${prefix}/" length)
    string(SUBSTRING "${entry}" 0 ${length} start)
    if(entry MATCHES "/$" AND start STREQUAL "${prefix}/")
      string(REGEX REPLACE "/$" "" entry "${entry}")
      list(APPEND snipcut_made_folders "${entry}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES snipcut_made_folders)
endif()
set(listed "")
foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  string(APPEND listed "${file}\n")
endforeach()
foreach(folder IN LISTS snipcut_made_folders)
  if(IS_DIRECTORY "${folder}")
    file(CHMOD "${folder}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
      GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    string(APPEND listed "${folder}/\n")
  endif()
endforeach()
if("$ENV{DESTDIR}" STREQUAL "" AND NOT CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
  file(WRITE "${snipcut_folders_list}" "${listed}")
endif()
