# Run by CPack on the finished Debian package: its ar members (debian-binary, control.tar.gz,
# data.tar.gz) carry the modes that the builder's umask gave the files CPack made them from.
# Each becomes 0644, so that the same sources give the same bytes under any umask.
find_program(SNIPCUT_DD dd REQUIRED)
set(mode "${CPACK_TOPLEVEL_DIRECTORY}/ar-member-mode")
file(WRITE "${mode}" "100644  ") # the header's 8-byte mode field, in octal
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(SIZE "${package}" size)
  file(READ "${package}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package} is no ar archive")
  endif()
  # Each member: a 60-byte header (name 16, time 12, owner 6, group 6, mode 8, size 10, "`\n"),
  # then its bytes, padded to an even length.
  set(at 8)
  while(at LESS size)
    file(READ "${package}" header OFFSET ${at} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 length)
    string(STRIP "${length}" length)
    if(NOT length MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${at}")
    endif()
    math(EXPR field "${at} + 40")
    execute_process(COMMAND "${SNIPCUT_DD}" if=${mode} of=${package} bs=1 seek=${field}
      conv=notrunc status=none RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "dd ${package}: ${failed}")
    endif()
    math(EXPR at "${at} + 60 + ${length} + ${length} % 2")
  endwhile()
endforeach()
file(REMOVE "${mode}")
