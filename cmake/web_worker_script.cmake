# cmake -DMODULE=morvane-page.js -DWORKER=worker.js -DOUTPUT=morvane-worker.js -P web_worker_script.cmake
# Writes the page's worker script: the tool's module and the worker's own code, inside one
# function, morvaneWorker. A page opened from file:// may not start a worker from a file, so it
# loads this one as an ordinary script and starts the worker from the function's text.

file(READ ${MODULE} module_text)
file(READ ${WORKER} worker_text)
file(WRITE ${OUTPUT}
     "// Made by the build: the tool's module, then the worker's code (web/worker.js).\n"
     "function morvaneWorker() {\n${module_text}\n${worker_text}\n}\n")
