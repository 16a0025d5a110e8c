// Keeps the page, the module and every picture and font for play with no
// network. The build fills in the file list and a version that changes with
// any file, so a new build replaces the old cache as a whole.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = `eightgrounds-${VERSION}`;

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('eightgrounds-') && k !== CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// Cached first; the page itself whatever its query (?seed=1&autoplay).
self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET') return;
  const url = new URL(e.request.url);
  if (url.origin !== location.origin) return;
  const page = e.request.mode === 'navigate';
  e.respondWith(caches.open(CACHE).then((c) =>
    c.match(page ? './' : e.request, { ignoreSearch: page }).then((hit) => hit || fetch(e.request))));
});
