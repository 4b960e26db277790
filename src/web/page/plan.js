// Plans in the page: the chosen file is worked out in a worker by the
// program's own command line, as `varo --plan FILE` does, with its progress
// shown and a way to stop it; the result comes back in parts as it is
// written and is offered as a download once the browser holds all of it,
// with what the program said on stderr.
"use strict";

const VaroPlans = (() => {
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
  const progress = section.querySelector("[data-plan-progress]");
  const bar = progress.querySelector("progress");
  const done = progress.querySelector("[data-plan-done]");
  const cancel = progress.querySelector("[data-plan-cancel]");
  const download = section.querySelector("[data-plan-output]");
  const saveInstead = section.querySelector("[data-plan-save]");
  const errors = section.querySelector("[data-plan-errors]");
  const check = section.querySelector("[data-plan-check]");

  // The worker, started when the page has loaded so that it has made its
  // code by the time a plan is chosen, and again after a plan is stopped.
  let worker = null, workerReady = null;
  function startWorker() {
    // The program's script, which the worker runs again: the page's last.
    const program = document.scripts[document.scripts.length - 1].textContent;
    const source = `var Module = (${VaroPlanWorker})();\n${program}\n;(${VaroPlanWorker.unwrapped})();`;
    const url = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
    worker = new Worker(url);
    URL.revokeObjectURL(url);
    // A worker that fails (it could not start, or the program in it
    // stopped) ends the plan under way, which says so.
    worker.onerror = e => {
      e.preventDefault();
      if (current) broke(current);
    };
    workerReady = new Promise(resolve => {
      worker.onmessage = e => {
        if (!e.data.ready) return;
        section.dataset.warmedUp = "";
        worker.onmessage = e => current?.take(e.data);
        resolve();
      };
    });
  }

  // The worker, made now if the page has not made it yet.
  function ready() {
    if (!worker) startWorker();
    return workerReady;
  }

  function stopWorker() {
    worker?.terminate();
    worker = null;
    delete section.dataset.warmedUp;
  }

  function options() {
    const format = section.querySelector("input[name=plan-format]:checked").value;
    return { format, check: check.checked };
  }

  // The file's own name, as the worker gives it to the program.
  function argumentFor(name) {
    const plain = name.replace(/[\n\r\0/]/g, "_") || "plan.csv";
    return plain.startsWith("-") ? "./" + plain : plain;
  }

  // The result's name beside the plan's: fleet.csv gives fleet-links.csv.
  function resultName(name, { format, check }) {
    const stem = name.replace(/\.[^.]*$/, "") || "plan";
    return stem + (check ? "-checked" : "-links") + (format === "sheet" ? ".txt" : ".csv");
  }

  const megabytes = bytes => `${(bytes / 1e6).toFixed(bytes < 1e7 ? 1 : 0)} MB`;

  // Where the program said why a plan failed, the status gives its own
  // words: the first line it wrote, without its name and the file's.
  function failureWords(file, said) {
    const first = said.split("\n")[0].replace(/^varo: /, "");
    const place = first.startsWith(file + ":") ? first.slice(file.length + 1).trimStart() : first;
    const line = /^(\d+): (.*)$/.exec(place);
    return line ? `line ${line[1]}: ${line[2]}` : place;
  }

  function outcome(file, ended, chosen) {
    if (ended.code !== 0 && ended.said !== "") return failureWords(file, ended.said);
    return (kMeanings[ended.code] || (() => "the program ended unexpectedly."))(chosen.check);
  }

  // A result is offered only where the plan was worked out to its end and
  // gave something: a plan that could not be read gives nothing to keep.
  function offered(ended) {
    return (ended.code === 0 || ended.code === 1) && ended.written > 0;
  }

  // Where the result goes as it comes: parts of a download, each checked
  // as the browser takes it (a browser keeps only so much for downloads,
  // and past that a part it took cannot be read back), or a file the user
  // picked, written part by part. `add` tells whether the part was kept;
  // `finish` gives the download, or true for the file, or nothing.
  function downloadParts() {
    const parts = [], checks = [];
    return {
      refusal: "the result is larger than this browser keeps for a download",
      add(bytes) {
        const part = new Blob([bytes]);
        parts.push(part);
        checks.push(part.slice(part.size - 1).arrayBuffer().then(() => true, () => false));
        return checks.at(-1);
      },
      async finish(type) {
        return (await Promise.all(checks)).every(Boolean) ? new Blob(parts, { type }) : null;
      },
      // A run that will not end as asked lets go of its parts at once.
      drop() { parts.length = 0; },
    };
  }

  function fileParts(writable) {
    let writing = Promise.resolve(true);
    const write = bytes => writable.write(bytes).then(() => true, () => false);
    return {
      refusal: "the file chosen could not be written",
      add(bytes) {
        writing = writing.then(ok => ok && write(bytes));
        return writing;
      },
      async finish() {
        const ok = await writing;
        return (await writable.close().then(() => ok, () => false)) || null;
      },
      // The file picked is left as it was.
      drop() { Promise.resolve().then(() => writable.abort()).catch(() => {}); },
    };
  }

  // The plan being worked out: what the worker sends goes to its sink,
  // and it ends once, worked out, stopped or refused.
  let current = null;
  function start(file, chosen, sink) {
    const run = { file, chosen, sink, written: 0, ended: false };
    run.take = message => {
      if (run.ended) return;
      if (message.progress) showProgress(message.progress);
      if (message.part) {
        run.written += message.length;
        sink.add(new Uint8Array(message.part, 0, message.length)).then(ok => ok || refuse(run));
      }
      if (message.done) finish(run, message.done);
    };
    current = run;
    status.textContent = `Working out ${file.name}...`;
    delete status.dataset.exitCode;
    download.hidden = true;
    saveInstead.hidden = true;
    errors.hidden = true;
    showProgress({ read: 0, total: file.size, written: 0 });
    progress.hidden = false;
    ready().then(() => {
      if (current === run) worker.postMessage({ file, name: file.name, ...chosen });
    });
  }

  function showProgress({ read, total, written }) {
    bar.max = Math.max(total, 1);
    bar.value = read;
    done.textContent = `${Math.floor((100 * read) / Math.max(total, 1))}%: ${megabytes(read)} of ` +
                       `${megabytes(total)} read, ${megabytes(written)} written`;
  }

  // A run that will not end as it was asked: the worker and its work go,
  // and a new worker is made ready for the next plan.
  function end(run) {
    run.ended = true;
    if (current === run) current = null;
    progress.hidden = true;
  }

  function stop(run) {
    end(run);
    run.sink.drop();
    stopWorker();
    startWorker();
  }

  function cancelled(run) {
    stop(run);
    status.textContent = `${run.file.name}: stopped; nothing was kept.`;
    status.dataset.exitCode = "cancelled";
  }

  function broke(run) {
    stop(run);
    status.textContent = `${run.file.name}: the page could not work it out (its worker failed); nothing was kept. ` +
                         `Work it out with varo --plan ${argumentFor(run.file.name)}.`;
    status.dataset.exitCode = "failed";
  }

  // The result could not be kept whole: nothing is offered, and the status
  // says why and what does it.
  function refuse(run) {
    if (run.ended) return;
    stop(run);
    const picker = Boolean(window.showSaveFilePicker);
    status.textContent = `${run.file.name}: ${run.sink.refusal} (it had taken ${megabytes(run.written)}); ` +
                         `nothing was kept. Work it out with varo --plan ${argumentFor(run.file.name)}` +
                         (picker ? ", or save it to a file as it is worked out." : ".");
    status.dataset.exitCode = "refused";
    saveInstead.hidden = !picker;
  }

  async function finish(run, ended) {
    const name = run.file.name;
    const type = run.chosen.format === "sheet" ? "text/plain" : "text/csv";
    const kept = await run.sink.finish(type);
    if (run.ended) return;
    if (!kept) return refuse(run);
    end(run);
    status.textContent = `${name}: exit ${ended.code}: ${outcome(argumentFor(name), ended, run.chosen)}`;
    status.dataset.exitCode = String(ended.code);
    if (download.href) URL.revokeObjectURL(download.href);
    download.removeAttribute("href");
    download.dataset.milliseconds = ended.milliseconds.toFixed(1);
    const saved = kept === true;
    if (saved) status.textContent += ` Saved ${ended.written} bytes to the file chosen.`;
    download.hidden = saved || !offered(ended);
    if (!download.hidden) {
      download.href = URL.createObjectURL(kept);
      download.download = resultName(name, run.chosen);
      download.textContent = `Download ${download.download} (${ended.written} bytes)`;
    }
    errors.textContent = ended.said + (ended.cut ? "\n(and more)" : "");
    errors.hidden = ended.said === "";
  }

  let last = null;
  function work(file, sink = downloadParts()) {
    if (!file) return;
    if (current) stop(current);
    start(file, options(), sink);
  }

  function choose(file) {
    last = file;
    work(file);
  }

  async function saveToFile() {
    if (!last) return;
    let writable;
    try {
      const handle = await window.showSaveFilePicker({ suggestedName: resultName(last.name, options()) });
      writable = await handle.createWritable();
    } catch (e) {
      return;  // no file picked
    }
    work(last, fileParts(writable));
  }

  input.addEventListener("change", () => {
    choose(input.files[0]);
    // The same file chosen again, after an edit, is worked out again.
    input.value = "";
  });
  // A change of format or check works the same file out again.
  section.querySelectorAll("input[name=plan-format], [data-plan-check]").forEach(option =>
    option.addEventListener("change", () => work(last)));
  cancel.addEventListener("click", () => current && cancelled(current));
  saveInstead.addEventListener("click", saveToFile);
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

  if (document.readyState === "complete") ready();
  else window.addEventListener("load", ready, { once: true });
})();
