// Stops at the file calls of a WebAssembly test program under Node, as a tracer stops a native
// process at its system calls, so that a test acts at an exact one of them: each call below
// counts while `Module.systemCallStops` is set, and at its count `at` the test's rename of
// `from` over `to` is made first. Linked into the test programs alone, after the file layer's
// own library (src/files/host_files_wasm.js), so that its calls are the ones stopped at.
(function() {
  var library = LibraryManager.library;
  var stopped = ['__syscall_openat', '__syscall_fstat64', '__syscall_fstatat64',
                 '__syscall_stat64', '__syscall_lstat64', '__syscall_renameat',
                 '__syscall_linkat', '__syscall_unlinkat', '__syscall_getdents64',
                 '__syscall_fchmod', '__syscall_fchown32', 'fd_close', 'fd_sync'];
  stopped.forEach(function(name) {
    if (!(name in library)) return;
    var unstopped = name + '_unstopped';
    library[unstopped] = library[name];
    ['__deps', '__sig', '__nothrow'].forEach(function(suffix) {
      if (name + suffix in library) library[unstopped + suffix] = library[name + suffix];
    });
    library[name] = new Function('return function() { stopAtSystemCall(); return _' +
                                 unstopped + '.apply(null, arguments); }')();
    library[name + '__deps'] = ['$stopAtSystemCall', unstopped];
  });
})();

mergeInto(LibraryManager.library, {
  $stopAtSystemCall: function() {
    var stops = Module['systemCallStops'];
    if (stops && stops.count++ === stops.at) require('fs').renameSync(stops.from, stops.to);
  },
});
