// The page's worker: one run of the tool on one listing, in a module of its own made for it,
// on an in-memory file system. The console goes to the page byte by byte as the tool writes it.
self.onmessage = async (event) => {
  const { name, bytes } = event.data;
  const stem = name.replace(/\.lst$/i, '');
  try {
    const tool = await createMorvane({
      preRun: [(module) => module.FS.init(null, (byte) => {
        if (byte !== null) self.postMessage({ type: 'console', byte });
      }, null)],
    });
    tool.FS.mkdir('/run');
    tool.FS.chdir('/run');
    tool.FS.writeFile(name, bytes);
    const status = tool.callMain([stem]);
    tool._fflush(0);
    const json = (exported) => JSON.parse(tool.UTF8ToString(exported()));
    const files = tool.FS.readdir('/run')
      .filter((file) => file !== '.' && file !== '..')
      .map((file) => ({ name: file, bytes: tool.FS.readFile(file) }));
    self.postMessage({
      type: 'done',
      status,
      files,
      labels: json(tool._morvane_label_table_json).labels,
      lines: json(tool._morvane_listing_lines_json).lines,
    });
  } catch (error) {
    self.postMessage({ type: 'crash', message: String(error && error.message || error) });
  }
};
