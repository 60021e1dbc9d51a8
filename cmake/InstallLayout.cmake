# Where the product goes under the install prefix, and how its parts find each other there.
#
# The wizard keeps the layout it has on the PC it was made for: one program folder that holds the
# program, libtavcor beside it, the resource and language folders and the documents. bin/ostsetup
# links to it. The simulated PC's stand-ins (netsh, net, ping, command) live in a folder of their
# own inside it, never on PATH, where they would hide the host's commands. Every program and
# library finds the project's libraries through an RPATH relative to itself, so any prefix works.
set(OSTSETUP_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/trx510-setup)
set(OSTSETUP_INSTALL_STANDINS_DIR ${OSTSETUP_INSTALL_PROGRAM_DIR}/standins)
set(OSTSETUP_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/trx510-setup)

# The stand-ins and the machine profiles as seen from a program in bin/.
file(RELATIVE_PATH OSTSETUP_STANDINS_FROM_BINDIR /${CMAKE_INSTALL_BINDIR} /${OSTSETUP_INSTALL_STANDINS_DIR})
file(RELATIVE_PATH OSTSETUP_PROFILES_FROM_BINDIR /${CMAKE_INSTALL_BINDIR} /${OSTSETUP_INSTALL_DATA_DIR}/machines)

# The project's version for --version: project_version.h.
configure_file(${CMAKE_CURRENT_LIST_DIR}/project_version.h.in ${CMAKE_BINARY_DIR}/generated/project_version.h @ONLY)
add_library(project_version INTERFACE)
target_include_directories(project_version INTERFACE ${CMAKE_BINARY_DIR}/generated)

# The install components, one per Debian package (cmake/Packaging.cmake): the wizard with its
# content and libtavcor, the runtime libraries, libvexo's development files, and the tools.
set(OSTSETUP_COMPONENTS wizard libraries development tools)

# Installs a program or a library loaded by name into destination, as part of component, with an
# RPATH that finds the project's shared libraries from there.
function(ostsetup_install target destination component)
  file(RELATIVE_PATH to_libraries /${destination} /${CMAKE_INSTALL_LIBDIR})
  string(REGEX REPLACE "/$" "" to_libraries "${to_libraries}")
  if(to_libraries STREQUAL "")
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  else()
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${to_libraries}")
  endif()
  install(TARGETS ${target}
          RUNTIME DESTINATION ${destination} COMPONENT ${component}
          LIBRARY DESTINATION ${destination} COMPONENT ${component} NAMELINK_SKIP)
endfunction()
