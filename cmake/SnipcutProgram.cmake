# What a program is, said once: its sources and libraries, and what is installed with it (its
# manual page, and its completions for bash, zsh and fish, found in its folder as
# NAME.1 and completions/NAME.{bash,zsh,fish}).
include(GNUInstallDirs)

# snipcut_program(NAME SOURCES file... LIBRARIES target...)
function(snipcut_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
  add_executable(${name} ${arg_SOURCES})
  target_compile_definitions(${name} PRIVATE SNIPCUT_VERSION="${PROJECT_VERSION}")
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  # The tools run hundreds of times in a build: loading libstdc++ costs more than their run.
  if(SNIPCUT_STATIC_RUNTIME AND NOT SNIPCUT_SANITIZE AND NOT SNIPCUT_FUZZ AND NOT APPLE)
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()

  set(here ${CMAKE_CURRENT_SOURCE_DIR})
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${here}/${name}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${here}/completions/${name}.bash RENAME ${name}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  install(FILES ${here}/completions/${name}.zsh RENAME _${name}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
  install(FILES ${here}/completions/${name}.fish
    DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
endfunction()
