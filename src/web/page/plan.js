// Plans in the page: the chosen file goes into the program's memory and
// the command line works it out there, as `varo --plan FILE` does; the
// result comes back as a download, with what the program said on stderr.
"use strict";

const VaroPlans = (() => {
  const kFolder = "/plans";
  const kOutput = "/dev/plan-output", kErrors = "/dev/plan-errors";
  // What each exit code of a plan means (the manual's EXIT STATUS).
  const kMeanings = {
    0: check => "every channel was accepted" + (check ? " and every board matched its record." : "."),
    1: check => (check ? "a channel was refused or a board did not match its record" : "a channel was refused") +
                "; its row says why.",
    2: () => "the plan could not be read to its end; the lines below say where and why.",
  };

  const section = document.getElementById("plan");
  const input = section.querySelector("[data-plan-input]");
  const drop = section.querySelector("[data-plan-drop]");
  const status = section.querySelector("[data-plan-status]");
  const download = section.querySelector("[data-plan-output]");
  const errors = section.querySelector("[data-plan-errors]");
  const check = section.querySelector("[data-plan-check]");

  // The program's runtime, once it has started.
  const ready = new Promise(resolve => {
    const before = Module.onRuntimeInitialized;
    Module.onRuntimeInitialized = () => {
      if (before) before();
      resolve();
    };
  });

  // Standard output and error as devices that keep what is written, so a
  // large result is not copied each time a file in memory grows.
  let outputChunks = [], errorChunks = [];
  function makeDevices() {
    const device = (major, chunks) => {
      const id = Module.FS.makedev(major, 0);
      Module.FS.registerDevice(id, {
        open() {}, close() {}, read() { return 0; },
        write(stream, buffer, offset, length) {
          chunks().push(buffer.slice(offset, offset + length));
          return length;
        },
      });
      return id;
    };
    Module.FS.mkdev(kOutput, device(70, () => outputChunks));
    Module.FS.mkdev(kErrors, device(71, () => errorChunks));
    Module.FS.mkdir(kFolder);
  }

  // The file's own name, as a command line would give it; the folder is
  // the working one, so the program's messages name the file as a user's
  // `varo --plan NAME` would.
  function argumentFor(name) {
    const plain = name.replace(/[\n\r\0/]/g, "_") || "plan.csv";
    return plain.startsWith("-") ? "./" + plain : plain;
  }

  function options() {
    const format = section.querySelector("input[name=plan-format]:checked").value;
    return { format, check: check.checked };
  }

  // The result's name beside the plan's: fleet.csv gives fleet-links.csv.
  function resultName(name, { format, check }) {
    const stem = name.replace(/\.[^.]*$/, "") || "plan";
    return stem + (check ? "-checked" : "-links") + (format === "sheet" ? ".txt" : ".csv");
  }

  // Runs `varo --plan NAME --format F [--check]` on the bytes; what it wrote,
  // its stderr text and its exit code.
  function runPlan(name, bytes, { format, check }) {
    const file = argumentFor(name);
    Module.FS.chdir(kFolder);
    Module.FS.writeFile(file, bytes);
    outputChunks = [];
    errorChunks = [];
    const args = ["--plan", file, "--format", format].concat(check ? ["--check"] : []);
    const started = performance.now();
    const code = command(args, kOutput, kErrors);
    const milliseconds = performance.now() - started;
    Module.FS.unlink(file);
    const said = new TextDecoder().decode(concat(errorChunks));
    return { code, output: new Blob(outputChunks), said, milliseconds };
  }

  // The program's command line with standard output and error sent to these
  // files. Called straight, not through ccall: the program is suspended in
  // its wait for a key, which ccall would take for this call's own.
  function command(args, output, errors) {
    const stack = Module.stackSave();
    const text = s => {
      const size = Module.lengthBytesUTF8(s) + 1, at = Module.stackAlloc(size);
      Module.stringToUTF8(s, at, size);
      return at;
    };
    try {
      return Module._varo_page_command(text(args.join("\n")), text(output), text(errors));
    } finally {
      Module.stackRestore(stack);
    }
  }

  function concat(chunks) {
    const all = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
    let at = 0;
    for (const c of chunks) {
      all.set(c, at);
      at += c.length;
    }
    return all;
  }

  // Where the program said why a plan failed, the status gives its own
  // words: the first line it wrote, without its name and the file's.
  function failureWords(file, said) {
    const first = said.split("\n")[0].replace(/^varo: /, "");
    const place = first.startsWith(file + ":") ? first.slice(file.length + 1).trimStart() : first;
    const line = /^(\d+): (.*)$/.exec(place);
    return line ? `line ${line[1]}: ${line[2]}` : place;
  }

  function outcome(file, run, chosen) {
    if (run.code !== 0 && run.said !== "") return failureWords(file, run.said);
    return (kMeanings[run.code] || (() => "the program ended unexpectedly."))(chosen.check);
  }

  // A result is offered only where the plan was worked out to its end and
  // gave something: a plan that could not be read gives nothing to keep.
  function offered(run) {
    return (run.code === 0 || run.code === 1) && run.output.size > 0;
  }

  function show(name, run, chosen) {
    status.textContent = `${name}: exit ${run.code}: ${outcome(argumentFor(name), run, chosen)}`;
    status.dataset.exitCode = String(run.code);
    if (download.href) URL.revokeObjectURL(download.href);
    download.removeAttribute("href");
    download.hidden = !offered(run);
    if (offered(run)) {
      download.href = URL.createObjectURL(new Blob([run.output], { type: chosen.format === "sheet" ? "text/plain" : "text/csv" }));
      download.download = resultName(name, chosen);
      download.textContent = `Download ${download.download} (${run.output.size} bytes)`;
    }
    download.dataset.milliseconds = run.milliseconds.toFixed(1);
    errors.textContent = run.said;
    errors.hidden = run.said === "";
  }

  async function work(file) {
    if (!file) return;
    status.textContent = `Working out ${file.name}...`;
    delete status.dataset.exitCode;
    download.hidden = true;
    const bytes = new Uint8Array(await file.arrayBuffer());
    await ready;
    const chosen = options();
    show(file.name, runPlan(file.name, bytes, chosen), chosen);
  }

  let last = null;
  function choose(file) {
    last = file;
    work(file);
  }

  input.addEventListener("change", () => {
    choose(input.files[0]);
    // The same file chosen again, after an edit, is worked out again.
    input.value = "";
  });
  // A change of format or check works the same file out again.
  section.querySelectorAll("input[name=plan-format], [data-plan-check]").forEach(option =>
    option.addEventListener("change", () => work(last)));
  drop.addEventListener("dragover", e => {
    e.preventDefault();
    drop.classList.add("over");
  });
  drop.addEventListener("dragleave", () => drop.classList.remove("over"));
  drop.addEventListener("drop", e => {
    e.preventDefault();
    drop.classList.remove("over");
    choose(e.dataTransfer.files[0]);
  });
  // The engine runs the program first in quickly made code, and makes
  // better code of a function once it has run a while, for its next call.
  // A plan's rows are all worked out in one call, so the first plan of a
  // page would run in the quick code to its end (measured: about three
  // times as long as a second one). A small plan worked out once, when the
  // page is idle, has that call's code made well before a plan is chosen.
  const kWarmUpRows = 2000;
  function warmUp() {
    const rows = "L330,171.4875,166.6875\n".repeat(kWarmUpRows);
    runPlan("warm-up.csv", new TextEncoder().encode("model,tx,rx\n" + rows), { format: "csv", check: false });
    section.dataset.warmedUp = "";
  }

  ready.then(() => {
    makeDevices();
    (window.requestIdleCallback || setTimeout)(warmUp);
  });

  return { runPlan };
})();
