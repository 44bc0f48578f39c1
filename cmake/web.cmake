# The page (web/): the tool built for the browser as a module the page runs in a Web Worker on an
# in-memory file system, the page's static files beside it in web/ of the build directory, and
# morvane-VERSION-web.zip of them.

# The page's module: the tool's own entry point, and the run's label table and the listing's lines
# for the page's cross reference table (src/page/). It runs in a worker, on emscripten's in-memory
# file system, started afresh by the page for each listing (main through callMain). The run time
# stays up after main, so that the label table can still be read.
add_executable(morvane_web_module src/driver/main.cpp)
target_link_libraries(morvane_web_module PRIVATE morvane_driver morvane_page morvane_analysis)
target_compile_options(morvane_web_module PRIVATE ${morvane_warnings})
set(page_module_dir ${PROJECT_BINARY_DIR}/page-module)
set_target_properties(morvane_web_module PROPERTIES OUTPUT_NAME morvane-page
                      RUNTIME_OUTPUT_DIRECTORY ${page_module_dir})
target_link_options(morvane_web_module PRIVATE
  -sNODERAWFS=0 -sEXIT_RUNTIME=0 -sSINGLE_FILE=0 -sFORCE_FILESYSTEM=1 -sMODULARIZE=1 -sEXPORT_NAME=createMorvane
  -sINVOKE_RUN=0 -sENVIRONMENT=worker -sEXPORTED_RUNTIME_METHODS=FS,callMain,UTF8ToString,HEAPU8
  -sEXPORTED_FUNCTIONS=_main,_fflush,_morvane_page_data,_morvane_page_data_size,_morvane_label_table_json,_morvane_find_uses,_morvane_cross_reference_json,_morvane_cross_reference_csv,_morvane_keep_as_older,_morvane_comparison_json)

# The page's folder, made by web/build.mjs: the page's ES modules bundled by esbuild (from the
# lockfile: npm ci), the worker script made of the module and web/worker.js, and the static files.
set(web_dir ${PROJECT_BINARY_DIR}/web)
file(GLOB web_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*.* ${PROJECT_SOURCE_DIR}/web/src/*.js)
set(web_files ${web_dir}/index.html ${web_dir}/page.css ${web_dir}/page.js ${web_dir}/favicon.svg
              ${web_dir}/sw.js ${web_dir}/morvane-worker.js)
if(NOT EXISTS ${PROJECT_SOURCE_DIR}/node_modules/esbuild)
  message(WARNING "esbuild is not installed: run npm ci in ${PROJECT_SOURCE_DIR} before building the page")
endif()
add_custom_command(
  OUTPUT ${web_files}
  COMMAND ${MORVANE_NODE} ${PROJECT_SOURCE_DIR}/web/build.mjs ${PROJECT_SOURCE_DIR}
          $<TARGET_FILE:morvane_web_module> ${web_dir} ${PROJECT_VERSION}
  DEPENDS morvane_web_module ${web_sources} ${PROJECT_SOURCE_DIR}/README.md
  VERBATIM)

# The zip beside the other packages: the page's files in one folder, all with one fixed date, so
# that the same files always give the same bytes.
set(web_package morvane-${PROJECT_VERSION}-web)
set(web_zip ${PROJECT_BINARY_DIR}/${web_package}.zip)
set(web_stage ${PROJECT_BINARY_DIR}/web-package)
add_custom_command(
  OUTPUT ${web_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${web_stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${web_stage}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${web_dir} ${web_stage}/${web_package}
  COMMAND ${CMAKE_COMMAND} -E chdir ${web_stage}
          ${CMAKE_COMMAND} -E tar cf ${web_zip} --format=zip "--mtime=2026-01-01 00:00:00 UTC"
          ${web_package}
  DEPENDS ${web_files}
  VERBATIM)
add_custom_target(morvane_web ALL DEPENDS ${web_files} ${web_zip})
if(MORVANE_BUILD_TESTS)
  add_test(NAME web_zip_holds_the_page
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/web_zip_test.sh ${PROJECT_BINARY_DIR}
                   ${PROJECT_VERSION})
endif()

# ---- The page's tests
# In headless Chromium (tests/web/page_test.mjs): each case opens the page (Debian's chromium,
# driven by puppeteer-core from package-lock.json: npm ci), from file:// or from a web host on
# 127.0.0.1, and compares what it shows and offers with morvane.js; it is skipped when either is
# missing. The cases are read from the script itself, where each is a method "  async NAME(" of
# its table of cases. The first leaves page-primes.png and page-primes-phone*.png here.
# Under Node's test runner (tests/web/unit/): the page's logic that draws nothing. ESLint
# (eslint.config.mjs): the page's JavaScript, its build and its tests.
if(MORVANE_BUILD_TESTS)
  set(page_test_script ${PROJECT_SOURCE_DIR}/tests/web/page_test.mjs)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page_test_script})
  file(STRINGS ${page_test_script} page_case_lines REGEX "^  async [a-z_]+\\(")
  foreach(line IN LISTS page_case_lines)
    string(REGEX REPLACE "^  async ([a-z_]+)\\(.*" "\\1" page_case "${line}")
    add_test(NAME page.${page_case}
             COMMAND ${MORVANE_NODE} ${page_test_script} ${web_dir} ${PROJECT_SOURCE_DIR}
                     ${PROJECT_BINARY_DIR} ${page_case})
    set_tests_properties(page.${page_case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
  endforeach()

  file(GLOB page_unit_tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/web/unit/*.test.mjs)
  foreach(unit_test IN LISTS page_unit_tests)
    get_filename_component(name ${unit_test} NAME_WE)
    add_test(NAME page_logic.${name} COMMAND ${MORVANE_NODE} --test ${unit_test})
  endforeach()

  set(eslint ${PROJECT_SOURCE_DIR}/node_modules/eslint/bin/eslint.js)
  add_test(NAME page_eslint
           COMMAND ${CMAKE_COMMAND} -DNODE=${MORVANE_NODE} -DESLINT=${eslint}
                   -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/run_eslint.cmake)
  set_tests_properties(page_eslint PROPERTIES SKIP_RETURN_CODE 77)
endif()
