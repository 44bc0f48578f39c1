# The page (web/): the tool built for the browser as a module the page runs in a Web Worker on an
# in-memory file system, the page's static files beside it in web/ of the build directory, and
# morvane-VERSION-web.zip of them.

# The page's module: the tool's own entry point, and the run's label table and the listing's lines
# for the page's cross reference table (src/page/). It runs in a worker, on emscripten's in-memory
# file system, started afresh by the page for each listing (main through callMain). The run time
# stays up after main, so that the label table can still be read.
add_executable(morvane_web_module src/driver/main.cpp)
target_link_libraries(morvane_web_module PRIVATE morvane_driver morvane_page)
target_compile_options(morvane_web_module PRIVATE ${morvane_warnings})
set(page_module_dir ${PROJECT_BINARY_DIR}/page-module)
set_target_properties(morvane_web_module PROPERTIES OUTPUT_NAME morvane-page
                      RUNTIME_OUTPUT_DIRECTORY ${page_module_dir})
target_link_options(morvane_web_module PRIVATE
  -sNODERAWFS=0 -sEXIT_RUNTIME=0 -sSINGLE_FILE=0 -sFORCE_FILESYSTEM=1 -sMODULARIZE=1 -sEXPORT_NAME=createMorvane
  -sINVOKE_RUN=0 -sENVIRONMENT=worker -sEXPORTED_RUNTIME_METHODS=FS,callMain,UTF8ToString,HEAPU8
  -sEXPORTED_FUNCTIONS=_main,_fflush,_morvane_page_data,_morvane_page_data_size,_morvane_label_table_json)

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

# ---- The page's tests in headless Chromium (tests/web/)
# Each case opens the page in headless Chromium (Debian's chromium, driven by puppeteer-core from
# package-lock.json: npm ci), from file:// or, the last, from a web host on 127.0.0.1, and compares
# what it shows and offers with morvane.js; it is skipped when either is missing. The first case
# leaves page-primes.png here, a screenshot.
if(MORVANE_BUILD_TESTS)
  foreach(page_case primes_console primes_report_download reference_marks_its_line
                    renumbered_listing_download cut_listing_shows_failure
                    other_outcomes_show_as_printed served_page_opens_offline)
    add_test(NAME page.${page_case}
             COMMAND ${MORVANE_NODE} ${PROJECT_SOURCE_DIR}/tests/web/page_test.mjs ${web_dir}
                     ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} ${page_case})
    set_tests_properties(page.${page_case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
  endforeach()
endif()
