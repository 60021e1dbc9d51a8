# Every build of the project goes through ccache where it is installed: the plain, sanitizer and
# fuzz builds, and a fresh clone in another folder of the same machine, which hits what was built
# before because paths are taken relative to the source tree and the build folder is not hashed.
option(USE_COMPILER_CACHE "Compile through ccache when it is installed" ON)
if(USE_COMPILER_CACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(CCACHE_PROGRAM ccache)
  if(CCACHE_PROGRAM)
    set(launcher env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=true ${CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
  endif()
endif()
