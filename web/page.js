'use strict';
// The page: picks or takes a dropped listing, runs the tool on it in a worker, and shows the
// console, the downloads, the listing and the cross reference from the run's own label table.
(() => {
  // Code page 437: the glyphs of bytes 0 to 31 and of 127 to 255.
  const LOW = ' ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼';
  const HIGH = '⌂ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
    '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

  // The character that shows byte `code`; a tab stays a tab where the text keeps its layout.
  function glyph(code, keepTabs) {
    if (code === 9 && keepTabs) return '\t';
    if (code < 32) return LOW[code];
    if (code < 127) return String.fromCharCode(code);
    return HIGH[code - 127];
  }

  // Text whose character codes are bytes (as the run's JSON gives them), shown as code page 437.
  function fromByteCodes(text, keepTabs) {
    let shown = '';
    for (let k = 0; k < text.length; ++k) shown += glyph(text.charCodeAt(k), keepTabs);
    return shown;
  }

  // The console as a screen shows it: rows split at the line ends, terminal control sequences
  // (such as clearing the screen) left out, every other byte as its glyph.
  function consoleText(bytes) {
    let shown = '';
    for (let k = 0; k < bytes.length; ++k) {
      const code = bytes[k];
      if (code === 27) {
        if (bytes[k + 1] === 91) {
          k += 2;
          while (k < bytes.length && !(bytes[k] >= 64 && bytes[k] <= 126)) ++k;
        } else {
          ++k;
        }
      } else if (code === 10) {
        shown += '\n';
      } else if (code !== 13) {
        shown += glyph(code, false);
      }
    }
    return shown;
  }

  const $ = (id) => document.getElementById(id);
  const fileInput = $('file');
  const consoleView = $('console');
  const listingView = $('listing');
  const tableBody = document.querySelector('#labels tbody');
  const filterBox = $('filter');
  const workerSource = URL.createObjectURL(new Blob(['(' + morvaneWorker.toString() + ')()'],
    { type: 'text/javascript' }));
  let worker = null;
  let downloadUrls = [];
  let consoleBytes = [];
  let consoleShown = 0;
  let rowsByNumber = new Map();
  let markedRow = null;
  let markedEntry = null;

  function setState(state) {
    document.body.dataset.state = state;
  }

  function escapeHtml(text) {
    const entities = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };
    return text.replace(/[&<>"]/g, (c) => entities[c]);
  }

  function showConsole() {
    if (consoleShown === consoleBytes.length) return;
    consoleShown = consoleBytes.length;
    consoleView.textContent = consoleText(consoleBytes);
  }

  function offerDownload(name, bytes, label) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    downloadUrls.push(url);
    const link = document.createElement('a');
    link.className = 'button';
    link.href = url;
    link.download = name;
    link.textContent = label;
    link.dataset.file = name;
    $('downloads').append(link);
  }

  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (let k = 0; k < a.length; ++k) if (a[k] !== b[k]) return false;
    return true;
  }

  // The listing, a row per line as the tool read it; the rows of each line number noted.
  function showListing(lines, labels) {
    rowsByNumber = new Map();
    const definedAt = new Map();
    labels.forEach((label, entry) => {
      if (!definedAt.has(label.line)) definedAt.set(label.line, []);
      definedAt.get(label.line).push(entry);
    });
    const html = [];
    lines.forEach(([number, text], row) => {
      if (number > 0 && !rowsByNumber.has(number)) rowsByNumber.set(number, row);
      let shown = escapeHtml(fromByteCodes(text, true));
      // The label a line defines links to its entry in the table.
      for (const entry of definedAt.get(number) || []) {
        const name = escapeHtml(fromByteCodes(labels[entry].name, true));
        const at = shown.indexOf(name, Math.min(23, shown.length));
        if (name && at >= 0) {
          const link = `<a href="#entry-${entry}" data-entry="${entry}">${name}</a>`;
          shown = shown.slice(0, at) + link + shown.slice(at + name.length);
        }
      }
      html.push(`<div class="row" id="row-${row}" tabindex="-1">${shown || ' '}</div>`);
    });
    listingView.innerHTML = html.join('');
  }

  function lineLink(number) {
    if (!rowsByNumber.has(number)) return String(number);
    return `<a href="#row-${rowsByNumber.get(number)}" data-line="${number}">${number}</a>`;
  }

  function showTable(labels) {
    const html = labels.map((label, entry) => {
      const unused = label.refs.length === 0;
      const refs = unused ? 'unused' : label.refs.map(lineLink).join(' ');
      const name = fromByteCodes(label.name, false);
      return `<tr id="entry-${entry}" data-name="${escapeHtml(name.toLowerCase())}"` +
        `${unused ? ' class="unused"' : ''}><td class="name">${escapeHtml(name)}` +
        `${unused ? '<span class="badge">unused</span>' : ''}</td><td>${escapeHtml(label.kind)}` +
        `</td><td>${lineLink(label.line)}</td><td class="refs">${refs}</td></tr>`;
    });
    tableBody.innerHTML = html.join('');
    filterTable();
  }

  function filterTable() {
    const wanted = filterBox.value.trim().toLowerCase();
    let shown = 0;
    for (const row of tableBody.rows) {
      const match = row.dataset.name.includes(wanted);
      row.hidden = !match;
      if (match) ++shown;
    }
    $('count').textContent = `${shown} of ${tableBody.rows.length} labels`;
  }

  function markListingLine(number) {
    const row = $(`row-${rowsByNumber.get(number)}`);
    if (!row) return;
    if (markedRow) markedRow.classList.remove('marked');
    markedRow = row;
    row.classList.add('marked');
    row.scrollIntoView({ block: 'center' });
    row.focus({ preventScroll: true });
  }

  function markEntry(entry) {
    const row = $(`entry-${entry}`);
    if (!row) return;
    if (row.hidden) {
      filterBox.value = '';
      filterTable();
    }
    if (markedEntry) markedEntry.classList.remove('marked');
    markedEntry = row;
    row.classList.add('marked');
    row.scrollIntoView({ block: 'center' });
    const link = row.querySelector('a');
    if (link) link.focus({ preventScroll: true });
  }

  function finish(result, original, name) {
    showConsole();
    const report = result.files.find((file) => /\.ref$/i.test(file.name));
    const listing = result.files.find((file) => file.name === name);
    const renumbered = listing && !sameBytes(listing.bytes, original);
    if (report) offerDownload(report.name, report.bytes, `Download ${report.name}`);
    if (renumbered) {
      offerDownload(listing.name, listing.bytes, `Download renumbered ${listing.name}`);
    }
    $('run-status').textContent = `Exit status ${result.status}` +
      (renumbered ? ', listing renumbered' : '');
    const labels = result.status === 0 && report ? result.labels : [];
    if (labels.length > 0) {
      $('listing-name').textContent = name;
      showListing(result.lines, labels);
      showTable(labels);
      $('xref').hidden = false;
    }
  }

  function run(file) {
    const message = $('pick-message');
    message.textContent = '';
    if (!/\.lst$/i.test(file.name) || file.name.length <= 4) {
      message.textContent = `${file.name} is not a listing: choose a file whose name ends in .LST.`;
      return;
    }
    if (worker) worker.terminate();
    downloadUrls.forEach((url) => URL.revokeObjectURL(url));
    downloadUrls = [];
    $('downloads').replaceChildren();
    $('xref').hidden = true;
    tableBody.replaceChildren();
    listingView.replaceChildren();
    filterBox.value = '';
    markedRow = markedEntry = null;
    consoleBytes = [];
    consoleShown = 0;
    consoleView.textContent = '';
    $('run-title').textContent = `Console: ${file.name}`;
    $('run-status').textContent = 'Running…';
    $('run').hidden = false;
    setState('running');
    file.arrayBuffer().then((buffer) => {
      const original = new Uint8Array(buffer);
      const started = performance.now();
      worker = new Worker(workerSource);
      worker.onmessage = (event) => {
        const data = event.data;
        if (data.type === 'console') {
          consoleBytes.push(data.byte);
          requestAnimationFrame(showConsole);
          return;
        }
        worker.terminate();
        worker = null;
        // How long the run took, and until its results stood on the page, for measurements.
        document.body.dataset.runMilliseconds = String(Math.round(performance.now() - started));
        if (data.type === 'done') {
          finish(data, original, file.name);
        } else {
          showConsole();
          $('run-status').textContent = `The run stopped: ${data.message}`;
        }
        document.body.dataset.shownMilliseconds = String(Math.round(performance.now() - started));
        setState('done');
      };
      worker.postMessage({ name: file.name, bytes: original.slice() });
    });
  }

  $('choose').addEventListener('click', () => fileInput.click());
  fileInput.addEventListener('change', () => {
    if (fileInput.files.length > 0) run(fileInput.files[0]);
    fileInput.value = '';
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', (event) => {
    if (event.relatedTarget === null) document.body.classList.remove('dragging');
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    if (event.dataTransfer.files.length > 0) run(event.dataTransfer.files[0]);
  });
  filterBox.addEventListener('input', filterTable);
  document.addEventListener('click', (event) => {
    const link = event.target.closest('a[data-line], a[data-entry]');
    if (!link) return;
    event.preventDefault();
    if (link.dataset.line) markListingLine(Number(link.dataset.line));
    else markEntry(link.dataset.entry);
  });
  // Served from a web host, the page keeps its files for opening again offline; from file:// it
  // needs nothing kept.
  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
  setState('empty');
  document.body.dataset.ready = 'true';
})();
