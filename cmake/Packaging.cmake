# Debian packages of the product, made by CPack's DEB generator from the install rules: every
# install() names the component its files belong to, and each component is one package, so the
# layout has one source (the install rules) for cmake --install and for the packages alike.
# scripts/package configures a build with the prefix /usr, builds it and runs cpack.
#
# libostplatform.so.1 goes into libvexo1: libvexo.so.1 needs it, so a program built on libvexo
# gets it with the library, and every program of the project needs libvexo1 through it. Its
# exported symbols are the project's internals, which change with every release, so its shlibs
# line asks for exactly this version of libvexo1, while libvexo's own C interface asks only for
# this version or later.
set(OSTSETUP_MAINTAINER "TRX-510 Setup Team <trx510-setup@tarvex.example>")
set(package_wizard trx510-setup)
set(package_libraries libvexo1)
set(package_development libvexo-dev)
set(package_tools trx510-setup-tools)

# Each package's copyright and changelog, as Debian wants them; only packages carry them.
set(packaging_dir ${CMAKE_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${packaging_dir}/changelog @ONLY)
execute_process(COMMAND ${GZIP_COMMAND} -9nkf ${packaging_dir}/changelog COMMAND_ERROR_IS_FATAL ANY)
foreach(component IN LISTS OSTSETUP_COMPONENTS)
  set(package ${package_${component}})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${packaging_dir}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
  if(EXISTS ${PROJECT_SOURCE_DIR}/packaging/${package}.lintian-overrides)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/${package}.lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${package}
            COMPONENT ${component} EXCLUDE_FROM_ALL)
  endif()
  string(TOUPPER ${component} COMPONENT)
  set(CPACK_DEBIAN_${COMPONENT}_PACKAGE_NAME ${package})
  list(APPEND CPACK_OSTSETUP_PACKAGES "${component}=${package}")
endforeach()

# The shared libraries' shlibs file and the ldconfig trigger of libvexo1.
file(WRITE ${packaging_dir}/libvexo1/shlibs
  "libvexo ${PROJECT_VERSION_MAJOR} libvexo1 (>= ${PROJECT_VERSION})\n"
  "libostplatform ${PROJECT_VERSION_MAJOR} libvexo1 (= ${PROJECT_VERSION})\n")
file(WRITE ${packaging_dir}/libvexo1/triggers "activate-noawait ldconfig\n")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trx510-setup)
set(CPACK_PACKAGE_VENDOR Tarvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${OSTSETUP_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages/debs)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${OSTSETUP_COMPONENTS})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE trx510-setup)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${OSTSETUP_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.tarvex.example/)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# dpkg-shlibdeps on every program and library, with the libraries of libvexo1 found in the
# package being built (packaging/dependencies.cmake); CPack's own run cannot see across packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/dependencies.cmake)

set(CPACK_DEBIAN_WIZARD_PACKAGE_SECTION net)
set(CPACK_COMPONENT_WIZARD_DESCRIPTION "setup wizard of the TRX-510 home router
ostsetup finds the TRX-510 on the PC's wired network, logs in, reads the
router's Internet port and walks the user through the connection (dynamic or
static addressing, PPPoE, PPTP, L2TP, BigPond, MAC address cloning) and the
wireless network. It saves the settings, restarts the router, switches the PC
to automatic addressing and checks the Internet connection.
.
An answer file runs the same road unattended (ostsetup --answers). The package
holds the wizard with its pictures, language folders and documents, and
libtavcor, the TCP/IP configuration library it loads from its own folder.
The PC's wired connection is switched through NetworkManager; where firewalld
runs, the router's answers are let in while the wizard runs.")
# The PC's addressing goes through NetworkManager; firewalld is used only where it runs.
set(CPACK_DEBIAN_WIZARD_PACKAGE_RECOMMENDS network-manager)
set(CPACK_DEBIAN_WIZARD_PACKAGE_SUGGESTS "trx510-setup-tools, firewalld")

set(CPACK_DEBIAN_LIBRARIES_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_LIBRARIES_DESCRIPTION "VEXO device protocol library
libvexo finds TRX-510 devices on a LAN segment with UDP broadcasts and reads
and writes their settings (discover, get and set, with an HMAC-MD5 digest), in
the client and in the device role.
.
The package also holds libostplatform, the platform layer that libvexo, the
setup wizard and the tools share.")
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_CONTROL_EXTRA ${packaging_dir}/libvexo1/shlibs ${packaging_dir}/libvexo1/triggers)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "VEXO device protocol library (development files)
libvexo finds TRX-510 devices on a LAN segment with UDP broadcasts and reads
and writes their settings (discover, get and set, with an HMAC-MD5 digest).
.
This package holds the header vexo.h, the link to the shared library, the
pkg-config file (pkg-config --cflags --libs vexo) and the vexo(3) manual
page.")
set(CPACK_OSTSETUP_DEPENDS_DEVELOPMENT "libvexo1 (= ${PROJECT_VERSION})")

set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION net)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "TRX-510 router emulator, VEXO client and simulated PCs
The tools around the TRX-510 setup wizard:
 - vexo: discover, get and set over VEXO from a terminal, as text or JSON;
 - trx510-emu: a TRX-510 router emulator for network namespaces;
 - simpc: makes and shows simulated Windows PCs for the wizard
   (ostsetup --machine), with the stand-ins of their netsh, net, ping and
   command;
 - a Wireshark dissector for VEXO.")
set(CPACK_DEBIAN_TOOLS_PACKAGE_SUGGESTS "tshark | wireshark")

include(CPack)
