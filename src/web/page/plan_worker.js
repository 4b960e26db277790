// The plan worker: the page's own program started again in a worker, where
// a plan runs through its command line off the page's thread. The plan is
// read from the chosen file a block at a time and its result goes to the
// page in parts as it is written, so neither is held whole here.
"use strict";

// Never called on the page: its text starts the worker, ahead of the
// program's script, and gives that script its Module.
function VaroPlanWorker() {
  const kFolder = "/plans";
  const kOutput = "/dev/plan-output", kErrors = "/dev/plan-errors";
  // A part of the result, posted as it fills; the plan read a block at a time.
  const kPartBytes = 4 << 20, kReadBytes = 4 << 20;
  // Most of what the program says kept for the page: a plan refused row by
  // row says the same few things again and again.
  const kMostSaid = 1 << 20;
  const kProgressMs = 100;
  const kWarmUpRows = 2000;

  // The run under way: its file and how far it is read, the part being
  // filled, what was said, and when progress was last posted.
  let run = null;

  function newPart() {
    run.part = new Uint8Array(kPartBytes);
    run.filled = 0;
  }

  // A part goes as it is, with how much of it is filled; a new one is
  // made for the next.
  function postPart() {
    if (run.filled === 0) return;
    if (!run.quiet) postMessage({ part: run.part.buffer, length: run.filled }, [run.part.buffer]);
    run.written += run.filled;
    newPart();
  }

  function postProgress() {
    const now = performance.now();
    if (run.quiet || now - run.progressAt < kProgressMs) return;
    run.progressAt = now;
    postMessage({ progress: { read: run.read, total: run.file.size, written: run.written + run.filled } });
  }

  // A file that can no longer be read (changed or gone since it was
  // chosen) is a read error to the program, as on a disk.
  function readBlock(from) {
    try {
      return new Uint8Array(new FileReaderSync().readAsArrayBuffer(run.file.slice(from, from + kReadBytes)));
    } catch (e) {
      throw new Module.FS.ErrnoError(29 /* EIO */);
    }
  }

  // The file's bytes from `run.read` on, from the block read last, which
  // starts at `run.blockAt`.
  function readPlan(heap, offset, length) {
    if (run.read === run.blockAt + run.block.length && run.read < run.file.size) {
      run.block = readBlock(run.read);
      run.blockAt = run.read;
    }
    const from = run.read - run.blockAt, n = Math.min(length, run.block.length - from);
    new Uint8Array(heap.buffer, heap.byteOffset + offset, n).set(run.block.subarray(from, from + n));
    run.read += n;
    postProgress();
    return n;
  }

  function writeResult(heap, offset, length) {
    let from = heap.byteOffset + offset, left = length;
    while (left > 0) {
      const n = Math.min(left, kPartBytes - run.filled);
      run.part.set(new Uint8Array(heap.buffer, from, n), run.filled);
      run.filled += n;
      from += n;
      left -= n;
      if (run.filled === kPartBytes) postPart();
    }
    postProgress();
    return length;
  }

  function writeSaid(heap, offset, length) {
    const room = Math.max(0, kMostSaid - run.saidBytes);
    if (room > 0) run.said.push(heap.slice(offset, offset + Math.min(length, room)));
    run.saidBytes += length;
    return length;
  }

  // The plan, the result and what is said as devices of the program's
  // files; the plan's device is placed under the plan's name for each run.
  function makeDevices() {
    const FS = Module.FS;
    let major = 70;
    const device = ops => {
      const id = FS.makedev(major++, 0);
      FS.registerDevice(id, { open() {}, close() {}, read() { return 0; }, write() { return 0; }, ...ops });
      return id;
    };
    FS.mkdev(kOutput, device({ write: (stream, heap, offset, length) => writeResult(heap, offset, length) }));
    FS.mkdev(kErrors, device({ write: (stream, heap, offset, length) => writeSaid(heap, offset, length) }));
    FS.mkdir(kFolder);
    FS.chdir(kFolder);
    return device({ read: (stream, heap, offset, length) => readPlan(heap, offset, length) });
  }

  // The file's own name, as a command line would give it, in the working
  // folder, so the program's messages name it as `varo --plan NAME` would.
  function argumentFor(name) {
    const plain = name.replace(/[\n\r\0/]/g, "_") || "plan.csv";
    return plain.startsWith("-") ? "./" + plain : plain;
  }

  // The program's command line with standard output and error sent to these
  // files. Called straight, not through ccall: ccall would wait for the
  // program's own wait for a key, which the worker never starts.
  function command(args) {
    const stack = Module.stackSave();
    const text = s => {
      const size = Module.lengthBytesUTF8(s) + 1, at = Module.stackAlloc(size);
      Module.stringToUTF8(s, at, size);
      return at;
    };
    try {
      return Module._varo_page_command(text(args.join("\n")), text(kOutput), text(kErrors));
    } finally {
      Module.stackRestore(stack);
    }
  }

  let planDevice = 0;
  // Runs `varo --plan NAME --format F [--check]` on the file; quiet, what it
  // writes is dropped and nothing is posted.
  function runPlan({ file, name, format, check }, quiet = false) {
    const argument = argumentFor(name);
    run = { file, quiet, read: 0, written: 0, progressAt: 0, said: [], saidBytes: 0,
            block: new Uint8Array(0), blockAt: 0 };
    newPart();
    Module.FS.mkdev(argument, planDevice);
    const started = performance.now();
    let code;
    try {
      code = command(["--plan", argument, "--format", format].concat(check ? ["--check"] : []));
    } finally {
      Module.FS.unlink(argument);
    }
    postPart();
    const said = new TextDecoder().decode(joined(run.said));
    return { code, said, cut: run.saidBytes > kMostSaid, milliseconds: performance.now() - started,
             written: run.written };
  }

  function joined(chunks) {
    const all = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
    let at = 0;
    for (const c of chunks) {
      all.set(new Uint8Array(c.buffer, c.byteOffset, c.length), at);
      at += c.length;
    }
    return all;
  }

  // The engine makes better code of a function once it has run a while: a
  // small plan worked out first has that code made before a plan is chosen.
  function warmUp() {
    const rows = "L330,171.4875,166.6875\n".repeat(kWarmUpRows);
    const file = new Blob(["model,tx,rx\n" + rows]);
    for (const format of ["csv", "sheet"]) runPlan({ file, name: "warm-up.csv", format, check: false }, true);
  }

  return {
    noInitialRun: true,
    noExitRuntime: true,
    print() {},
    printErr() {},
    onRuntimeInitialized() {
      planDevice = makeDevices();
      warmUp();
      onmessage = e => postMessage({ done: runPlan(e.data) });
      postMessage({ ready: true });
    },
  };
}

// Run in the worker after the program's script, before its code has been
// made: a plan never waits for a key, so the wrappers with which the
// program's exports wait (Asyncify's) are left off. Each was a trip
// through JavaScript for every call the plan's exceptions guard.
VaroPlanWorker.unwrapped = function () {
  if (typeof Asyncify === "object" && typeof Asyncify.instrumentWasmExports === "function")
    Asyncify.instrumentWasmExports = exports => exports;
};
