# The npm package `morvane` of the WebAssembly build, morvane-VERSION.tgz: the tool for Node as
# the package's command, its manual page, the README and the licence (packaging/npm/ has its
# package.json), staged in npm-package/ and packed there by `npm pack`.

set(npm_source ${PROJECT_SOURCE_DIR}/packaging/npm)
file(READ ${npm_source}/package.json npm_manifest)
string(JSON npm_version GET "${npm_manifest}" version)
if(NOT npm_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/npm/package.json has version ${npm_version}, the project "
                      "${PROJECT_VERSION}")
endif()

find_program(MORVANE_NPM npm)
if(NOT MORVANE_NPM)
  message(WARNING "npm is not installed: the npm package is not made and npm_package_installs "
                  "is skipped (apt-get install npm)")
  return()
endif()

set(npm_stage ${PROJECT_BINARY_DIR}/npm-package)
set(npm_tarball ${PROJECT_BINARY_DIR}/morvane-${PROJECT_VERSION}.tgz)
set(npm_documents ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
                  ${PROJECT_SOURCE_DIR}/doc/morvane.1)
add_custom_command(
  OUTPUT ${npm_tarball}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${npm_stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${npm_stage}
  COMMAND ${CMAKE_COMMAND} -E copy ${npm_source}/package.json ${npm_documents} ${npm_stage}
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:morvane> -DOUTPUT=${npm_stage}/morvane.js
          -P ${PROJECT_SOURCE_DIR}/cmake/npm_tool_script.cmake
  COMMAND ${CMAKE_COMMAND} -E chdir ${npm_stage}
          ${MORVANE_NPM} pack --silent --offline --pack-destination ${PROJECT_BINARY_DIR}
  DEPENDS morvane ${npm_source}/package.json ${npm_documents}
          ${PROJECT_SOURCE_DIR}/cmake/npm_tool_script.cmake
  VERBATIM)
add_custom_target(morvane_npm ALL DEPENDS ${npm_tarball})

if(MORVANE_BUILD_TESTS)
  # What the tarball holds, and a global install of it into a fresh prefix with no network,
  # whose command writes the example's report.
  add_test(NAME npm_package_installs
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/npm_package_test.sh ${PROJECT_BINARY_DIR}
                   ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION} ${MORVANE_NODE})
endif()
