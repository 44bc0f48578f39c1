// One run of the tool in a worker of its own: the listing goes in as bytes, the console comes
// back byte by byte, and the files the run left and its page data come back whole, transferred.

// The stem the tool is given for a chosen file: its name without ".LST", every character but a
// letter, digit or "_" made a "_", so that the tool reads the file it is given whatever its
// name (the tool cuts a name at its first dot).
export function toolStem(fileName) {
  return fileName.replace(/\.lst$/i, '').replace(/[^A-Za-z0-9_]/g, '_').toUpperCase();
}

// The stem the downloads carry: the chosen name without ".LST", as it was chosen.
export function chosenStem(fileName) {
  return fileName.replace(/\.lst$/i, '');
}

export function isListingName(fileName) {
  return /\.lst$/i.test(fileName) && fileName.length > 4;
}

// Starts the run; `onConsole(byte)` for each console byte, `onEnd(result)` once. With `exports`
// the run gives the cross reference as JSON and CSV in place of the page's data; with `older`
// ({ fileName, bytes }, an older version of the listing) the comparison of the two.
export function startRun(workerSource, fileName, bytes, onConsole, onEnd, exports = false, older = null) {
  const worker = new Worker(workerSource);
  worker.onmessage = (event) => {
    const message = event.data;
    if (message.type === 'console') {
      onConsole(message.byte);
      return;
    }
    worker.terminate();
    onEnd(message);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    worker.terminate();
    onEnd({ type: 'crash', message: event.message || 'the worker stopped' });
  };
  const copy = bytes.slice();
  const olderCopy = older && { stem: toolStem(older.fileName), bytes: older.bytes.slice() };
  worker.postMessage({ stem: toolStem(fileName), bytes: copy, exports, older: olderCopy },
    olderCopy ? [copy.buffer, olderCopy.bytes.buffer] : [copy.buffer]);
  return worker;
}
