// Placeholder: the page's worker code, replaced by the page's own.
self.onmessage = async (event) => {
  const out = [];
  const module = await createMorvane({
    preRun: [(m) => m.FS.init(null, (byte) => { if (byte !== null) out.push(byte); }, null)],
  });
  module.FS.mkdir('/run');
  module.FS.chdir('/run');
  module.FS.writeFile(event.data.name, event.data.bytes);
  const status = module.callMain([event.data.stem]);
  module._fflush(0);
  const table = JSON.parse(module.UTF8ToString(module._morvane_label_table_json()));
  self.postMessage({ status, console: new Uint8Array(out), table, files: module.FS.readdir('/run') });
};
