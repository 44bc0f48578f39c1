// The page's worker: one run of the tool on one listing, in a module of its own made for it, on
// an in-memory file system. The console goes to the page byte by byte as the tool writes it; the
// files the run left and its page data go back whole, as transferred buffers. Whatever fails
// after the run, the files it wrote still go back, with what could not be made said. Asked for
// the cross reference as JSON and CSV (`exports`), it gives those alone after its run: they take
// longer than the run itself on a large listing, so the page makes them only when asked. Given an
// older version of the listing (`older`), it runs that first, in a folder of its own, and gives
// the comparison of the two versions alone.
/* global createMorvane, morvaneWasm */
const wasmBinary = () => Uint8Array.from(atob(morvaneWasm), (c) => c.charCodeAt(0));
const message = (error) => String((error && error.message) || error);

self.onmessage = async (event) => {
  const { stem, bytes, older } = event.data;
  const wanted = event.data.exports || older;
  let tool;
  try {
    tool = await createMorvane({
      wasmBinary: wasmBinary(),
      preRun: [(module) => module.FS.init(null, (byte) => {
        if (byte !== null) self.postMessage({ type: 'console', byte });
      }, null)],
    });
    if (older) keepOlder(tool, older);
    tool.FS.mkdir('/run');
    tool.FS.chdir('/run');
    tool.FS.writeFile(`${stem}.LST`, bytes);
  } catch (error) {
    self.postMessage({ type: 'crash', message: message(error) });
    return;
  }
  let status = null;
  const problems = [];
  try {
    status = tool.callMain([stem]);
    tool._fflush(0);
  } catch (error) {
    problems.push(`the run stopped: ${message(error)}`);
  }
  const files = [];
  for (const name of tool.FS.readdir('/run')) {
    if (name === '.' || name === '..') continue;
    try {
      files.push({ name, bytes: tool.FS.readFile(name) });
    } catch (error) {
      problems.push(`${name} could not be read back: ${message(error)}`);
    }
  }
  let data = null;
  if (status !== null && !wanted) {
    try {
      const at = tool._morvane_page_data();
      data = tool.HEAPU8.slice(at, at + tool._morvane_page_data_size()).buffer;
    } catch (error) {
      problems.push(`the listing and its labels are too large to show here (${message(error)})`);
    }
  }
  // The whole cross reference as JSON and CSV, for downloads of their own.
  const exports = [];
  if (status === 0 && older) {
    try {
      tool._morvane_find_uses();
      const at = tool._morvane_comparison_json();
      exports.push({ kind: 'comparison', bytes: tool.HEAPU8.slice(at, tool.HEAPU8.indexOf(0, at)) });
    } catch (error) {
      problems.push(`the versions could not be compared (${message(error)})`);
    }
  } else if (status === 0 && wanted) {
    try {
      tool._morvane_find_uses();
      for (const [kind, exported] of [['json', tool._morvane_cross_reference_json], ['csv', tool._morvane_cross_reference_csv]]) {
        const at = exported();
        exports.push({ kind, bytes: tool.HEAPU8.slice(at, tool.HEAPU8.indexOf(0, at)) });
      }
    } catch (error) {
      problems.push(`the cross reference as JSON and CSV could not be made (${message(error)})`);
    }
  }
  const transfer = [...files, ...exports].map((file) => file.bytes.buffer);
  if (data) transfer.push(data);
  self.postMessage({ type: 'done', status, files, data, exports, problems }, transfer);
};

// Runs the tool on the older version and keeps its analysis as the comparison's older side.
function keepOlder(tool, { stem, bytes }) {
  tool.FS.mkdir('/older');
  tool.FS.chdir('/older');
  tool.FS.writeFile(`${stem}.LST`, bytes);
  if (tool.callMain([stem]) !== 0) throw new Error('the older listing gives no cross reference');
  tool._fflush(0);
  tool._morvane_find_uses();
  tool._morvane_keep_as_older();
}
