# Installation of the manual page, the Debian package (`cpack -G DEB` in the build directory) and
# the test that runs the installed tool.

include(GNUInstallDirs)
install(FILES ${CMAKE_SOURCE_DIR}/doc/morvane.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME morvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Morvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cross referencer for The Pellock Assembler's listings")
set(CPACK_PACKAGE_DESCRIPTION
    "Morvane reads the listing file of an 8086/8087 program assembled with\n"
    "The Pellock Assembler, finds every label it defines (data, procedures,\n"
    "equates and code) and writes a paged report of the lines that define\n"
    "and mention each one. A listing whose line numbers do not rise\n"
    "steadily is renumbered in place first.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Morvane developers <morvane@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A cross build packages for its target; a native build lets dpkg name the host's architecture.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
include(CPack)

if(MORVANE_BUILD_TESTS)
  # Installs into a scratch root and checks the installed tool's report on the example listing.
  add_test(NAME installed_tool_writes_example_report
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install_test.sh ${CMAKE_BINARY_DIR}
                   ${CMAKE_SOURCE_DIR} ${PROJECT_VERSION})

  find_program(MORVANE_GROFF groff)
  if(MORVANE_GROFF)
    # groff prints nothing for a manual page without mistakes.
    set(silent_groff [[out=$("$0" -ww -z -man "$1" 2>&1) && test -z "$out" || { echo "$out"; exit 1; }]])
    add_test(NAME manual_page_has_no_warnings
             COMMAND sh -c "${silent_groff}" ${MORVANE_GROFF} ${CMAKE_SOURCE_DIR}/doc/morvane.1)
  endif()
endif()
