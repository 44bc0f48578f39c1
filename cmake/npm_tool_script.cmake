# cmake -DTOOL=morvane.js -DOUTPUT=morvane.js -P npm_tool_script.cmake
# Writes the npm package's command: the WebAssembly tool for Node behind a "#!" line, which npm
# needs to run a package's bin as a command (Node passes over the line).

file(READ ${TOOL} tool_text)
file(WRITE ${OUTPUT} "#!/usr/bin/env node\n${tool_text}")
