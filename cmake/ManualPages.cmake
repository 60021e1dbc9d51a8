# Manual pages: each NAME.SECTION.in beside the program or header it describes, given the project's
# version and compressed as Debian wants them, into man/manSECTION/ of the build tree (where the
# test that holds them to --help reads them) and share/man/manSECTION/ of the install.
find_program(GZIP_COMMAND gzip REQUIRED)

function(ostsetup_manual_page source component)
  get_filename_component(page ${source} NAME_WLE)
  string(REGEX MATCH "[1-8]$" section ${page})
  set(page_file ${CMAKE_BINARY_DIR}/man/man${section}/${page})
  configure_file(${source} ${page_file} @ONLY)
  # -n leaves out the name and time, so that the same page gives the same bytes.
  execute_process(COMMAND ${GZIP_COMMAND} -9nkf ${page_file} COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${page_file}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()
