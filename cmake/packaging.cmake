# Installation of the manual page, the Debian package (`cpack -G DEB` in the build directory) and
# the test that runs the installed tool.

include(GNUInstallDirs)
if(NOT WIN32)
  install(FILES ${CMAKE_SOURCE_DIR}/doc/morvane.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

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

if(WIN32)
  # The Windows zip (`cpack -G ZIP`): morvane.exe, the manual as HTML where mandoc or groff can
  # make it (else its source), README and LICENSE, all at the top.
  find_program(MORVANE_MANDOC mandoc)
  find_program(MORVANE_HTML_GROFF groff)
  set(manual_html ${CMAKE_BINARY_DIR}/morvane.html)
  if(MORVANE_MANDOC)
    set(html_command ${MORVANE_MANDOC} -Thtml ${CMAKE_SOURCE_DIR}/doc/morvane.1)
  elseif(MORVANE_HTML_GROFF)
    set(html_command ${MORVANE_HTML_GROFF} -man -Thtml ${CMAKE_SOURCE_DIR}/doc/morvane.1)
  endif()
  if(html_command)
    add_custom_command(OUTPUT ${manual_html} COMMAND ${html_command} > ${manual_html}
                       DEPENDS ${CMAKE_SOURCE_DIR}/doc/morvane.1 VERBATIM)
    add_custom_target(manual_html ALL DEPENDS ${manual_html})
    install(FILES ${manual_html} DESTINATION .)
  else()
    install(FILES ${CMAKE_SOURCE_DIR}/doc/morvane.1 DESTINATION .)
  endif()
  install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION .)
  if(EXISTS ${CMAKE_SOURCE_DIR}/LICENSE)
    install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION .)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  if(MORVANE_BUILD_TESTS AND CMAKE_CROSSCOMPILING_EMULATOR)
    # Packs the zip and runs the tool from it on the example listing.
    add_test(NAME zipped_tool_writes_example_report
             COMMAND bash ${CMAKE_SOURCE_DIR}/tests/zip_test.sh ${CMAKE_BINARY_DIR}
                     ${CMAKE_SOURCE_DIR} ${CMAKE_CROSSCOMPILING_EMULATOR})
  endif()
endif()
include(CPack)

if(MORVANE_BUILD_TESTS AND NOT WIN32)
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
