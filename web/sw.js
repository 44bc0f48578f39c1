// Keeps the page's own files, so that a page served from a web host opens again without a
// network. The page registers it only when it was served over http or https. Only the files of
// this release are kept, in a cache named for it, and only those are answered from it, matched
// exactly (a query string is another URL); every other request goes to the network untouched.
const CACHE = 'morvane-page-@VERSION@';
const FILES = ['./', 'index.html', 'page.css', 'page.js', 'morvane-worker.js', 'favicon.svg'];
const OWN = new Set(FILES.map((file) => new URL(file, self.registration.scope).href));

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES))
    .then(() => self.skipWaiting()));
});

// Caches of earlier releases of the page are removed; other caches of the host are not ours.
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('morvane-page-') && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The network first, so that a new version shows; the kept copy when there is none.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !OWN.has(request.url)) return;
  event.respondWith(fetch(request)
    .then((response) => {
      if (response.ok) {
        const copy = response.clone();
        event.waitUntil(caches.open(CACHE).then((cache) => cache.put(request, copy)));
      }
      return response;
    })
    .catch(() => caches.open(CACHE).then((cache) => cache.match(request)))
    .then((response) => response || Response.error()));
});
