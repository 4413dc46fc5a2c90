# Run by CPack on the staged files before it builds the Debian package: compresses the manual
# page, moves the zsh completion to where Debian's zsh looks for packaged ones, links the Sphinx
# extension where Debian's python3 looks, adds the changelog and the copyright file, drops the
# compiler notes from the executables, and gives every file and directory the mode a package
# wants, whatever the builder's umask.
cmake_policy(SET CMP0007 NEW) # keep the empty lines of a list
string(ASCII 31 semicolon) # stands for ";" inside lists, one byte wide like it

set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")
set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(listable ${readable} OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)

find_program(SNIPCUT_GZIP gzip REQUIRED)
function(compress file)
  execute_process(COMMAND ${SNIPCUT_GZIP} -9nf ${file} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${file}: ${failed}")
  endif()
endfunction()

# Day of the week, Sunday first, for a date of the Gregorian calendar.
function(weekday year month day out)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR number "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
  set(names Sun Mon Tue Wed Thu Fri Sat)
  list(GET names ${number} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# Appends a bullet's words to `text`, wrapped within 80 columns.
function(append_item text words out)
  set(line "  *")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(length GREATER 79 AND NOT line STREQUAL "  *")
      string(APPEND text "${line}\n")
      set(line "   ")
    endif()
    string(APPEND line " ${word}")
  endforeach()
  string(REPLACE "${semicolon}" ";" line "${line}")
  string(REPLACE "${semicolon}" ";" text "${text}")
  set(${out} "${text}${line}\n" PARENT_SCOPE)
endfunction()

# The released sections of CHANGELOG.md ("## VERSION — YYYY-MM-DD", then "- " items) in the
# Debian changelog format; the newest must be this package's version.
function(debian_changelog markdown out)
  file(STRINGS ${markdown} lines ENCODING UTF-8)
  set(text "")
  set(section "")
  set(words "")
  set(versions "")
  set(newerDate "")
  # A semicolon would split a CMake list: it travels as a word of its own until written.
  list(TRANSFORM lines REPLACE ";" "${semicolon}")
  foreach(line IN LISTS lines ITEMS "## end")
    if(line MATCHES "^## " OR line MATCHES "^- ")
      if(words)
        append_item("${text}" "${words}" text)
        set(words "")
      endif()
    endif()
    if(line MATCHES "^## ")
      if(section)
        string(APPEND text "\n${trailer}\n")
        set(section "")
      endif()
      if(line MATCHES "^## ([0-9][^ ]*) .* ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
        set(section ${CMAKE_MATCH_1})
        list(APPEND versions ${section})
        set(year ${CMAKE_MATCH_2})
        math(EXPR month "${CMAKE_MATCH_3}")
        math(EXPR day "${CMAKE_MATCH_4}")
        weekday(${year} ${month} ${day} name)
        set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
        math(EXPR index "${month} - 1")
        list(GET months ${index} monthName)
        # Releases of one day keep their order, as Debian's tools want: each older one an hour
        # before the one after it.
        set(date "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}")
        if(date STREQUAL newerDate)
          math(EXPR hour "${hour} - 1")
        else()
          set(hour 12)
        endif()
        set(newerDate ${date})
        set(clock ${hour})
        if(hour LESS 10)
          set(clock 0${hour})
        endif()
        set(trailer
          " -- ${CPACK_PACKAGE_CONTACT}  ${name}, ${CMAKE_MATCH_4} ${monthName} ${year} ${clock}:00:00 +0000\n")
        string(APPEND text "${CPACK_PACKAGE_NAME} (${section}) unstable; urgency=medium\n\n")
      endif()
    elseif(section AND line MATCHES "^- (.*)")
      string(REGEX REPLACE " +" ";" words "${CMAKE_MATCH_1}")
    elseif(section AND words AND line MATCHES "^ +(.*)")
      string(REGEX REPLACE " +" ";" more "${CMAKE_MATCH_1}")
      list(APPEND words ${more})
    endif()
  endforeach()
  list(GET versions 0 newest)
  if(NOT newest STREQUAL CPACK_PACKAGE_VERSION)
    message(FATAL_ERROR "CHANGELOG.md: the newest release is ${newest}, the package ${CPACK_PACKAGE_VERSION}")
  endif()
  file(WRITE ${out} "${text}")
endfunction()

# Noon (UTC) of a date of the Gregorian calendar, in seconds since 1970.
function(noon_epoch year month day out)
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 9")
  else()
    math(EXPR month "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR yoe "${year} - ${era} * 400")
  math(EXPR doy "(153 * ${month} + 2) / 5 + ${day} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR seconds "(${era} * 146097 + ${doe} - 719468) * 86400 + 43200")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

# The same sources give the same package: file times are the newest release's date, as its
# changelog entry gives it, unless the builder sets SOURCE_DATE_EPOCH.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  file(STRINGS ${CPACK_SNIPCUT_SOURCE_DIR}/CHANGELOG.md released REGEX "^## [0-9].* [0-9]+-[0-9]+-[0-9]+$"
    LIMIT_COUNT 1 ENCODING UTF-8)
  if(NOT released MATCHES "([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "CHANGELOG.md has no dated release")
  endif()
  math(EXPR month "${CMAKE_MATCH_2}")
  math(EXPR day "${CMAKE_MATCH_3}")
  noon_epoch(${CMAKE_MATCH_1} ${month} ${day} epoch)
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()

file(GLOB pages ${root}/share/man/man1/*.1)
foreach(page IN LISTS pages)
  compress(${page})
endforeach()

file(MAKE_DIRECTORY ${root}/share/zsh/vendor-completions)
file(GLOB completions RELATIVE ${root}/share/zsh/site-functions ${root}/share/zsh/site-functions/*)
foreach(completion IN LISTS completions)
  file(RENAME ${root}/share/zsh/site-functions/${completion}
    ${root}/share/zsh/vendor-completions/${completion})
endforeach()
file(REMOVE_RECURSE ${root}/share/zsh/site-functions)

# Debian's python3 finds the Sphinx extension by its name, with no sys.path of the user's.
file(MAKE_DIRECTORY ${root}/lib/python3/dist-packages)
file(CREATE_LINK ../../../share/snipcut/sphinx/snipcut_sphinx.py
  ${root}/lib/python3/dist-packages/snipcut_sphinx.py SYMBOLIC)

file(GLOB programs ${root}/bin/*)
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_SNIPCUT_OBJCOPY} --remove-section=.comment ${program}
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "objcopy ${program}: ${failed}")
  endif()
endforeach()

file(MAKE_DIRECTORY ${doc})
file(COPY_FILE ${CPACK_SNIPCUT_SOURCE_DIR}/packaging/copyright ${doc}/copyright)
debian_changelog(${CPACK_SNIPCUT_SOURCE_DIR}/CHANGELOG.md ${doc}/changelog)
compress(${doc}/changelog)
file(CHMOD ${doc}/copyright ${doc}/changelog.gz PERMISSIONS ${readable})
file(CHMOD ${doc} ${root}/share/zsh/vendor-completions ${root}/share/doc PERMISSIONS ${listable})

# Directories 0755, programs 0755, other files 0644: staged as the umask left them, they
# would carry a group-writable bit into the package under umask 002.
set(executable ${readable} OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(path IN LISTS staged ITEMS "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
  if(IS_SYMLINK "${path}")
  elseif(IS_DIRECTORY "${path}")
    file(CHMOD "${path}" PERMISSIONS ${listable})
  elseif(path MATCHES "/bin/[^/]+$")
    file(CHMOD "${path}" PERMISSIONS ${executable})
  else()
    file(CHMOD "${path}" PERMISSIONS ${readable})
  endif()
endforeach()
