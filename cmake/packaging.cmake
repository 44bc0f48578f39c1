# Installation of the manual page and the package documents, the Debian package (`cpack -G DEB`
# in the build directory), and the tests of the installed tool and of the package.

include(GNUInstallDirs)

if(NOT WIN32)
  # Debian ships the manual page and the change log, in its own format, compressed without a time
  # stamp.
  find_program(MORVANE_GZIP gzip REQUIRED)
  function(morvane_gzip source output)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DGZIP=${MORVANE_GZIP} -DINPUT=${source} -DOUTPUT=${output}
              -P ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
      DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
      VERBATIM)
  endfunction()
  set(doc_dir ${PROJECT_BINARY_DIR}/doc)
  morvane_gzip(${PROJECT_SOURCE_DIR}/doc/morvane.1 ${doc_dir}/morvane.1.gz)
  set(maintainer "Morvane developers <morvane@example.org>")
  # CHANGELOG.md as Debian's change log, and as the RPM's (rpm-changelog).
  foreach(format debian rpm)
    set(changelog ${doc_dir}/changelog)
    if(format STREQUAL "rpm")
      set(changelog ${doc_dir}/rpm-changelog)
    endif()
    add_custom_command(
      OUTPUT ${changelog}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DOUTPUT=${changelog}
              -DFORMAT=${format} -DPACKAGE=${PROJECT_NAME} -DMAINTAINER=${maintainer}
              -P ${PROJECT_SOURCE_DIR}/cmake/package_changelog.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/package_changelog.cmake
      VERBATIM)
  endforeach()
  morvane_gzip(${doc_dir}/changelog ${doc_dir}/changelog.gz)
  add_custom_target(morvane_docs ALL DEPENDS ${doc_dir}/morvane.1.gz ${doc_dir}/changelog.gz
                                             ${doc_dir}/rpm-changelog)

  # Every install: the tool, its manual page, the README and the example listing that the
  # manual's EXAMPLES and SEE ALSO send the reader to.
  install(FILES ${doc_dir}/morvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/examples/PRIMES.LST
          DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
  # bash completion of the listings' stems, where bash-completion loads a command's own (the
  # WebAssembly build's tool is morvane.js, which no package installs as morvane).
  if(NOT EMSCRIPTEN)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/morvane-completion.bash
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME morvane)
  endif()
  # A plain install also gets the licence and the change log as they are; the package has them
  # in Debian's formats instead.
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT plain_documents)
  # The Debian package's own files, installed only when the package is made.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${doc_dir}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME morvane
          COMPONENT debian EXCLUDE_FROM_ALL)

  # A stripped install (the package's) also drops the compiler's .comment section, as Debian's
  # strip does.
  if(CMAKE_OBJCOPY)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(
          COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:morvane>\"
          COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endif()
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
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${maintainer})
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(NOT WIN32)
  # The package holds the tool's files and its Debian files, not the plain licence and change
  # log.
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${PROJECT_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
      "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")
  # A cross build packages for its target, the Debian architecture of its compiler's multiarch
  # name; a native build lets dpkg name the host's architecture.
  if(CMAKE_CROSSCOMPILING)
    set(debian_architectures
        aarch64-linux-gnu=arm64 arm-linux-gnueabihf=armhf x86_64-linux-gnu=amd64
        i386-linux-gnu=i386)
    list(FILTER debian_architectures INCLUDE REGEX "^${CMAKE_LIBRARY_ARCHITECTURE}=")
    string(REGEX REPLACE ".*=" "" CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${debian_architectures}")
  endif()
  # A target without a Debian architecture (WebAssembly, say) builds, but makes no package.
  set(unknown_architecture
      $<AND:$<BOOL:${CMAKE_CROSSCOMPILING}>,$<NOT:$<BOOL:${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}>>>)
  # The tool carries its C++ runtime, so what it needs of the system is the C library, up to the
  # highest symbol version the built binary names: read from it when the package is made, for
  # any target (dpkg-shlibdeps knows the host's libraries alone).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  # Needed only when a package is made (binutils).
  find_program(MORVANE_READELF NAMES ${CMAKE_READELF} readelf)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake CONTENT "\
if(CPACK_GENERATOR STREQUAL \"DEB\")
  if(${unknown_architecture})
    message(FATAL_ERROR \"no Debian architecture is known for ${CMAKE_SYSTEM_PROCESSOR}\")
  endif()
  include(\"${PROJECT_SOURCE_DIR}/cmake/libc_dependency.cmake\")
  morvane_libc_dependency(\"${MORVANE_READELF}\" \"$<TARGET_FILE:morvane>\"
                          CPACK_DEBIAN_PACKAGE_DEPENDS)
elseif(CPACK_GENERATOR STREQUAL \"RPM\")
  if(NOT CPACK_RPM_PACKAGE_ARCHITECTURE)
    message(FATAL_ERROR \"no RPM architecture is known for ${CMAKE_SYSTEM_PROCESSOR}\")
  endif()
  set(CPACK_INSTALL_CMAKE_PROJECTS
      \"${PROJECT_BINARY_DIR};${PROJECT_NAME};Unspecified;/\"
      \"${PROJECT_BINARY_DIR};${PROJECT_NAME};rpm;/\")
endif()
")
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)

  # The RPM package (`cpack -G RPM`), for the target's RPM architecture: the tool's files, the
  # licence where RPM keeps licences, and the README, licence and manual marked as the
  # package's documents.
  set(CPACK_RPM_PACKAGE_SUMMARY "Cross referencer for The Pellock Assembler's listings")
  set(CPACK_RPM_PACKAGE_LICENSE MIT)
  set(CPACK_RPM_PACKAGE_GROUP "Development/Tools")
  set(CPACK_RPM_PACKAGE_URL https://example.org/morvane)
  set(CPACK_RPM_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
  # What it requires is what rpmbuild reads from the binary, as for any RPM: the sonames of the
  # C library and its loader, with each GLIBC symbol version the binary names.
  # No debugging package goes with it, so the build-ID links that would lead to one are left out;
  # rpmbuild strips with the target's binutils, which read a cross build's binary.
  set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${maintainer}\n%define _build_id_links none")
  if(CMAKE_STRIP AND CMAKE_OBJDUMP)
    string(APPEND CPACK_RPM_SPEC_MORE_DEFINE
           "\n%define __strip ${CMAKE_STRIP}\n%define __objdump ${CMAKE_OBJDUMP}")
  endif()
  # The system's folders belong to the system (its filesystem, man and bash-completion packages).
  set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
      /usr/share/man /usr/share/man/man1 /usr/share/licenses /usr/share/bash-completion
      /usr/share/bash-completion/completions)
  set(CPACK_RPM_CHANGELOG_FILE ${doc_dir}/rpm-changelog)
  set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
  # Installed where the system's own packages are, as theirs: no other prefix may be given.
  set(CPACK_PACKAGE_RELOCATABLE OFF)
  set(rpm_architectures
      aarch64-linux-gnu=aarch64 arm-linux-gnueabihf=armv7hl x86_64-linux-gnu=x86_64
      i386-linux-gnu=i686)
  list(FILTER rpm_architectures INCLUDE REGEX "^${CMAKE_LIBRARY_ARCHITECTURE}=")
  string(REGEX REPLACE ".*=" "" CPACK_RPM_PACKAGE_ARCHITECTURE "${rpm_architectures}")
  # A native build where no multiarch name is known (on Fedora, say) packs for the machine's
  # own architecture, as rpm names it.
  if(NOT CPACK_RPM_PACKAGE_ARCHITECTURE AND NOT CMAKE_CROSSCOMPILING)
    set(CPACK_RPM_PACKAGE_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
  endif()
  set(CPACK_RPM_USER_FILELIST
      "%license ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/licenses/morvane/LICENSE"
      "%doc ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}/README.md"
      "%doc ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1/morvane.1.gz")
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
          DESTINATION ${CMAKE_INSTALL_DATADIR}/licenses/morvane COMPONENT rpm EXCLUDE_FROM_ALL)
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

if(MORVANE_BUILD_TESTS AND NOT WIN32 AND NOT EMSCRIPTEN)
  # Installs into a scratch root and checks the installed tool's report on the example listing.
  add_test(NAME installed_tool_writes_example_report
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install_test.sh ${PROJECT_BINARY_DIR}
                   ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})

  # Builds the Debian package and checks it as Debian would: lintian, and the binary's headers
  # for the hardening of a release build.
  # ctest shows no skipped test's output, so a missing checker is also told here.
  find_program(MORVANE_LINTIAN lintian)
  if(NOT MORVANE_LINTIAN)
    message(WARNING "lintian is not installed: package_passes_lintian will be skipped "
                    "(apt-get install lintian)")
  endif()
  find_program(MORVANE_MANUAL_CHECKER NAMES mandoc groff)
  if(NOT MORVANE_MANUAL_CHECKER)
    message(WARNING "neither mandoc nor groff is installed: manual_page_has_no_warnings will be "
                    "skipped (apt-get install mandoc)")
  endif()
  add_test(NAME package_passes_lintian
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package_test.sh ${PROJECT_BINARY_DIR}
                   $<CONFIG> ${PROJECT_SOURCE_DIR})
  set_tests_properties(package_passes_lintian PROPERTIES SKIP_RETURN_CODE 77)

  # Builds the RPM package, checks it with rpmlint, installs it into a fresh root and runs the
  # tool from there.
  find_program(MORVANE_RPMBUILD rpmbuild)
  find_program(MORVANE_RPMLINT rpmlint)
  if(NOT MORVANE_RPMBUILD OR NOT MORVANE_RPMLINT)
    message(WARNING "rpmbuild or rpmlint is not installed: package_rpm_installs_and_runs will be "
                    "skipped (apt-get install rpm rpmlint)")
  endif()
  add_test(NAME package_rpm_installs_and_runs
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/rpm_test.sh ${PROJECT_BINARY_DIR} $<CONFIG>
                   ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION} ${CPACK_RPM_PACKAGE_ARCHITECTURE})
  set_tests_properties(package_rpm_installs_and_runs PROPERTIES SKIP_RETURN_CODE 77)

  # The README, the package.json files and the change log name the project's version.
  add_test(NAME version_is_the_same_everywhere
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/version_test.sh ${PROJECT_SOURCE_DIR}
                   ${PROJECT_VERSION})

  # bash-completion loads the installed completion, which offers the listings' stems.
  add_test(NAME completion_offers_listing_stems
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/completion_test.sh ${PROJECT_BINARY_DIR})
  set_tests_properties(completion_offers_listing_stems PROPERTIES SKIP_RETURN_CODE 77)

  # mandoc reports nothing above style, and groff prints nothing, for a manual page without
  # mistakes.
  add_test(NAME manual_page_has_no_warnings
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/manual_page_test.sh
                   ${PROJECT_SOURCE_DIR}/doc/morvane.1)
  set_tests_properties(manual_page_has_no_warnings PROPERTIES SKIP_RETURN_CODE 77)
endif()
