# Run by cpack after it has staged every component and before it makes the packages: gives each
# package the dependencies that dpkg-shlibdeps computes from its programs and libraries.
#
# CPack runs dpkg-shlibdeps on one package at a time, where the project's own libraries, staged for
# another package, are not found. Here they are: libvexo1's libraries and its shlibs file sit in a
# package build tree (debian/libvexo1/) of a scratch folder, where dpkg-shlibdeps looks for the
# packages being built.

set(scratch ${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps)
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch}/debian)
file(WRITE ${scratch}/debian/control "")

# The staged folder of a component.
function(staged_folder component out)
  foreach(candidate ${CPACK_TEMPORARY_DIRECTORY}/${component} ${CPACK_TEMPORARY_DIRECTORY})
    if(IS_DIRECTORY ${candidate}${CPACK_PACKAGING_INSTALL_PREFIX})
      set(${out} ${candidate} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "dependencies: no staged folder of ${component} in ${CPACK_TEMPORARY_DIRECTORY}")
endfunction()

# The ELF files of a staged folder (programs and shared libraries; links left out).
function(elf_files folder out)
  file(GLOB_RECURSE files LIST_DIRECTORIES false ${folder}/*)
  set(found)
  foreach(file IN LISTS files)
    if(IS_SYMLINK ${file})
      continue()
    endif()
    file(READ ${file} magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
      list(APPEND found ${file})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# libvexo1's shared libraries in their package build tree, with its shlibs file.
set(libraries_package "")
foreach(entry IN LISTS CPACK_OSTSETUP_PACKAGES)
  string(REPLACE "=" ";" pair ${entry})
  list(GET pair 0 component)
  list(GET pair 1 package)
  if(component STREQUAL "libraries")
    set(libraries_package ${package})
  endif()
endforeach()
staged_folder(libraries libraries_folder)
file(COPY ${libraries_folder}/ DESTINATION ${scratch}/debian/${libraries_package})
foreach(control IN LISTS CPACK_DEBIAN_LIBRARIES_PACKAGE_CONTROL_EXTRA)
  if(control MATCHES "/shlibs$")
    file(COPY ${control} DESTINATION ${scratch}/debian/${libraries_package}/DEBIAN)
  endif()
endforeach()

foreach(entry IN LISTS CPACK_OSTSETUP_PACKAGES)
  string(REPLACE "=" ";" pair ${entry})
  list(GET pair 0 component)
  list(GET pair 1 package)
  string(TOUPPER ${component} COMPONENT)
  staged_folder(${component} folder)
  elf_files(${folder} binaries)
  set(depends ${CPACK_OSTSETUP_DEPENDS_${COMPONENT}})
  if(binaries)
    # For the while of the run the staged folder is a package build tree, where $ORIGIN resolves.
    file(MAKE_DIRECTORY ${folder}/DEBIAN)
    execute_process(COMMAND dpkg-shlibdeps -O -x${package} ${binaries}
      WORKING_DIRECTORY ${scratch}
      OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(REMOVE_RECURSE ${folder}/DEBIAN)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "dependencies: dpkg-shlibdeps failed for ${package}:\n${errors}")
    endif()
    if(errors)
      message(STATUS "dependencies: dpkg-shlibdeps for ${package}:\n${errors}")
    endif()
    string(REGEX REPLACE "^shlibs:Depends=" "" computed "${output}")
    # A program that needs both libraries asks for libvexo1 twice; exactly this version is the
    # stricter request, and the one kept.
    string(REPLACE ", " ";" relations "${computed}")
    set(kept)
    foreach(relation IN LISTS relations)
      if(relation MATCHES "^([^ ]+) \\(>= ")
        list(FIND relations "${CMAKE_MATCH_1} (= ${CPACK_PACKAGE_VERSION})" exact)
        if(NOT exact EQUAL -1)
          continue()
        endif()
      endif()
      list(APPEND kept "${relation}")
    endforeach()
    list(JOIN kept ", " computed)
    if(depends)
      set(depends "${computed}, ${depends}")
    else()
      set(depends "${computed}")
    endif()
  endif()
  message(STATUS "dependencies: ${package}: ${depends}")
  set(CPACK_DEBIAN_${COMPONENT}_PACKAGE_DEPENDS "${depends}")
endforeach()
file(REMOVE_RECURSE ${scratch})
