// The file calls in which emscripten's file system on Node differs from POSIX, for the POSIX
// file layer (host_files_posix.cpp) built as WebAssembly: linked with --js-library.
mergeInto(LibraryManager.library, {
  // A component longer than the host allows is refused, as POSIX refuses it: emscripten would
  // cut it to its first 255 characters and open, or create, another file.
  __syscall_openat__deps: ['$FS', '$SYSCALLS'],
  __syscall_openat: function(dirfd, path, flags, varargs) {
    SYSCALLS.varargs = varargs;
    try {
      path = SYSCALLS.calculateAt(dirfd, SYSCALLS.getStr(path));
#if NODERAWFS
      if (path.split('/').some(function(part) { return Buffer.byteLength(part) > 255; }))
        return -{{{ cDefine('ENAMETOOLONG') }}};
#endif
      var mode = varargs ? SYSCALLS.get() : 0;
      return FS.open(path, flags, mode).fd;
    } catch (e) {
      if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
      return -e.errno;
    }
  },

  // A new link to an existing file: Node makes one on the real file system, failing with
  // EEXIST when the new name is taken. The in-memory file system has no links.
  __syscall_linkat__deps: ['$SYSCALLS', '$ERRNO_CODES'],
  __syscall_linkat: function(olddirfd, oldpath, newdirfd, newpath, flags) {
#if NODERAWFS
    try {
      oldpath = SYSCALLS.calculateAt(olddirfd, SYSCALLS.getStr(oldpath));
      newpath = SYSCALLS.calculateAt(newdirfd, SYSCALLS.getStr(newpath));
      require('fs').linkSync(oldpath, newpath);
      return 0;
    } catch (e) {
      if (!e.code || !(e.code in ERRNO_CODES)) throw e;
      return -ERRNO_CODES[e.code];
    }
#else
    return -{{{ cDefine('EMLINK') }}};
#endif
  },

  // The status of the open file itself, as POSIX's fstat gives it: emscripten's own call looks
  // up the path it was opened by, which may name another file by now.
  __syscall_fstat64__deps: ['$FS', '$SYSCALLS', '$ERRNO_CODES'],
  __syscall_fstat64: function(fd, buf) {
    try {
      var stream = SYSCALLS.getStreamFromFD(fd);
      return SYSCALLS.doStat(function() {
#if NODERAWFS
        return require('fs').fstatSync(stream.nfd);
#else
        return stream.node.node_ops.getattr(stream.node);
#endif
      }, stream.path, buf);
    } catch (e) {
      if (e.code && e.code in ERRNO_CODES) return -ERRNO_CODES[e.code];
      if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
      return -e.errno;
    }
  },

  // A directory's entries as POSIX reads them, whatever other programs do to it meanwhile:
  // emscripten looks up each name that Node's reading gave, and a name removed since fails that
  // look-up with ENOENT, which musl's readdir takes for the end of the directory, so the names
  // not yet handed out were lost with it. A name gone since the reading is passed over, as a
  // reading after its removal would pass it over.
  __syscall_getdents64__deps: ['$FS', '$SYSCALLS'],
  __syscall_getdents64: function(fd, dirp, count) {
    try {
      var stream = SYSCALLS.getStreamFromFD(fd);
      if (!stream.getdents) stream.getdents = FS.readdir(stream.path);
      var struct_size = {{{ C_STRUCTS.dirent.__size__ }}};
      var pos = 0;
      var idx = Math.floor(FS.llseek(stream, 0, {{{ cDefine('SEEK_CUR') }}}) / struct_size);
      for (; idx < stream.getdents.length && pos + struct_size <= count; ++idx) {
        var name = stream.getdents[idx];
        var node;
        if (name === '.') {
          node = stream.node;
        } else if (name === '..') {
          node = FS.lookupPath(stream.path, {parent: true}).node;
        } else {
          try {
            node = FS.lookupNode(stream.node, name);
          } catch (e) {
            if (!(e instanceof FS.ErrnoError) || e.errno !== {{{ cDefine('ENOENT') }}}) throw e;
            continue;
          }
        }
        var type = name === '.' || name === '..' || FS.isDir(node.mode) ? 4 // DT_DIR
                   : FS.isChrdev(node.mode) ? 2                            // DT_CHR
                   : FS.isLink(node.mode) ? 10                             // DT_LNK
                   : 8;                                                    // DT_REG
        {{{ makeSetValue('dirp + pos', C_STRUCTS.dirent.d_ino, 'node.id', 'i64') }}};
        {{{ makeSetValue('dirp + pos', C_STRUCTS.dirent.d_off, '(idx + 1) * struct_size', 'i64') }}};
        {{{ makeSetValue('dirp + pos', C_STRUCTS.dirent.d_reclen, C_STRUCTS.dirent.__size__, 'i16') }}};
        {{{ makeSetValue('dirp + pos', C_STRUCTS.dirent.d_type, 'type', 'i8') }}};
        stringToUTF8(name, dirp + pos + {{{ C_STRUCTS.dirent.d_name }}}, 256);
        pos += struct_size;
      }
      FS.llseek(stream, idx * struct_size, {{{ cDefine('SEEK_SET') }}});
      return pos;
    } catch (e) {
      if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
      return -e.errno;
    }
  },

  // Data written is made durable as POSIX makes it: emscripten's own call does nothing.
  fd_sync__deps: ['$SYSCALLS', '$ERRNO_CODES'],
  fd_sync__sig: 'ii',
  fd_sync: function(fd) {
    try {
      var stream = SYSCALLS.getStreamFromFD(fd);
#if NODERAWFS
      require('fs').fsyncSync(stream.nfd);
#endif
      return 0;
    } catch (e) {
      if (e.code && e.code in ERRNO_CODES) return ERRNO_CODES[e.code];
      if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
      return e.errno;
    }
  },

  // A read or write at an offset of 2 GiB or more takes place there, as with 64-bit offsets:
  // emscripten's own calls take the offset's low 32 bits alone, as a signed number.
  $positionedTransfer__deps: ['$SYSCALLS', '$ERRNO_CODES'],
  $positionedTransfer: function(transfer, fd, iov, iovcnt, offset_low, offset_high, pnum) {
    var offset = offset_high * 0x100000000 + (offset_low >>> 0);
    if (offset < 0 || offset >= 0x20000000000000) return {{{ cDefine('EOVERFLOW') }}};
    try {
      var stream = SYSCALLS.getStreamFromFD(fd);
      var num = transfer(stream, iov, iovcnt, offset);
      {{{ makeSetValue('pnum', 0, 'num', 'i32') }}};
      return 0;
    } catch (e) {
      if (e.code && e.code in ERRNO_CODES) return ERRNO_CODES[e.code];
      if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
      return e.errno;
    }
  },

  fd_pread__deps: ['$positionedTransfer'],
  fd_pread: function(fd, iov, iovcnt, {{{ defineI64Param('offset') }}}, pnum) {
    {{{ receiveI64ParamAsI32s('offset') }}}
    return positionedTransfer(SYSCALLS.doReadv, fd, iov, iovcnt, offset_low, offset_high, pnum);
  },

  fd_pwrite__deps: ['$positionedTransfer'],
  fd_pwrite: function(fd, iov, iovcnt, {{{ defineI64Param('offset') }}}, pnum) {
    {{{ receiveI64ParamAsI32s('offset') }}}
    return positionedTransfer(SYSCALLS.doWritev, fd, iov, iovcnt, offset_low, offset_high, pnum);
  },
});
