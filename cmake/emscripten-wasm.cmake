# Build for WebAssembly with Debian's emscripten: the command-line tool as morvane.js, which
# Node runs on the real file system, and the page's module for the browser. Tests run under Node.

include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# emscripten's optimiser loads acorn, which Debian installs apart from emscripten itself.
set(MORVANE_NODE_MODULES /usr/share/nodejs)
set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${MORVANE_NODE_MODULES})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${MORVANE_NODE_MODULES})

# C++ exceptions carry every run-time failure: without them emscripten aborts at the first.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
# Every program runs on the real file system under Node, ends when main returns, and is one
# file (Node 20's fetch cannot load a .wasm beside the script in this emscripten).
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-fexceptions -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1")

# Debian's emscripten asks Node for a threads option that Node 20 no longer knows.
find_program(MORVANE_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${MORVANE_NODE})
