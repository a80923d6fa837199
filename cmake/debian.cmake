# The Debian packages, made by CPack's DEB generator: gauss (the program, its manual page gzipped
# as Debian keeps manual pages, its copyright file) and gauss-dev (the static library, its headers,
# the CMake package and the pkg-config file), both of the project's one version.
# Who answers for the packages: their Maintainer field and the changelog's signature.
set(GAUSS_DEBIAN_MAINTAINER "gauss developers <maintainers@gauss.example.org>" CACHE STRING
  "The Debian packages' maintainer, as Name <address>")
# Debian wants a name and an address whose host is a domain name.
if(NOT GAUSS_DEBIAN_MAINTAINER MATCHES "^[^<>@]*[^<>@ ] <[^<>@ ]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+>$")
  message(FATAL_ERROR "GAUSS_DEBIAN_MAINTAINER is \"${GAUSS_DEBIAN_MAINTAINER}\": it takes "
    "Name <user@host.domain>")
endif()
if(GAUSS_DEBIAN)
  find_program(GAUSS_GZIP gzip REQUIRED)
  # -n: no name or time stamp inside, so the same page gives the same bytes.
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/gauss.1.gz
    COMMAND ${GAUSS_GZIP} -9nc ${CMAKE_SOURCE_DIR}/doc/gauss.1 > ${CMAKE_BINARY_DIR}/gauss.1.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/doc/gauss.1 VERBATIM)
  add_custom_target(gauss_manual_page ALL DEPENDS ${CMAKE_BINARY_DIR}/gauss.1.gz)
  install(FILES ${CMAKE_BINARY_DIR}/gauss.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
    COMPONENT program)
  # Debian wants a changelog in every package's documentation.
  string(TIMESTAMP gauss_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  file(WRITE ${CMAKE_BINARY_DIR}/debian/changelog
    "gauss (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
    "  * Release ${PROJECT_VERSION}.\n\n"
    " -- ${GAUSS_DEBIAN_MAINTAINER}  ${gauss_changelog_date}\n")
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
    COMMAND ${GAUSS_GZIP} -9nc ${CMAKE_BINARY_DIR}/debian/changelog
      > ${CMAKE_BINARY_DIR}/debian/changelog.gz
    DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog VERBATIM)
  add_custom_target(gauss_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
  foreach(pair program:gauss dev:gauss-dev)
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 component)
    list(GET pair 1 package)
    install(FILES ${CMAKE_SOURCE_DIR}/doc/copyright
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
    install(FILES ${CMAKE_BINARY_DIR}/debian/changelog.gz
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  endforeach()
endif()

set(CPACK_PACKAGE_NAME gauss)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "gauss developers")
set(CPACK_PACKAGE_CONTACT "${GAUSS_DEBIAN_MAINTAINER}")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GAUSS_DEBIAN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME gauss)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION math)
# The first line is the synopsis, the rest the long description.
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION
  "solve a square linear system from a text file, to the bit
gauss reads a square system of linear equations A x = b from a text file
(DOS text rules), reduces it by Gaussian elimination in single precision with
x87-style extended evaluation, and prints the system three times, a check and
the solution. The output is the same, byte for byte, on every platform and
for any number of threads.")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME gauss-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_DESCRIPTION
  "exact solver of the gauss program as a static C++ library
The static library of the gauss program, its C++20 headers (gauss/gauss.h),
a CMake package (find_package(gauss CONFIG) gives gauss::gauss) and a
pkg-config file: a system from a file or from memory, solved with the
program's very bits, its reports and its whole run.")
include(CPack)
