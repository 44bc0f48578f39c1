# cmake -DNODE=node -DESLINT=eslint.js -DSOURCE_DIR=dir -P run_eslint.cmake
# Runs ESLint with eslint.config.mjs on the page's JavaScript, its build, tests and benchmark;
# ends with 77 (skipped) when ESLint is not installed (npm ci), with 1 when it finds a problem.
if(NOT EXISTS ${ESLINT})
  message("skipped: ESLint is not installed: run npm ci in ${SOURCE_DIR}")
  cmake_language(EXIT 77)
endif()
execute_process(COMMAND ${NODE} ${ESLINT} --max-warnings 0 web tests/web bench eslint.config.mjs
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ESLint found problems")
endif()
