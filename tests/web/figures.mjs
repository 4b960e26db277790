// The page's figures beside the native program's: its size, the time to the
// first screen and from a key to the next frame, plans of 100 000 rows in
// the page and natively on one core, plans of 2 000 000 rows (progress, the
// page's frames, memory, the download beside native's size), what a screen
// reader is told in the typical run; and, given a folder, screenshots: both
// screens at desktop and phone sizes, 100, 200 and 400% zoom, a selection
// over the links row, the ended page. Run: node figures.mjs [SCREENSHOT_FOLDER]
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { choosePlan, downloadsTo, launch, nativeVaro, open, pagePath, pageUrl, planEnded, rasterPlan,
         typicalRunByKeyboard, waitForScreen } from "./page.mjs";
import { blankScreen, picture } from "./screens.mjs";

const firstScreen = picture("kModelFieldScreen");
const settingsScreen = picture("kTypicalSettingsScreen");
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const list = times => times.map(t => t.toFixed(0)).join(", ");
const mb = kb => `${(kb / 1024).toFixed(0)} MB`;
const shots = process.argv[2];
const folder = mkdtempSync(join(tmpdir(), "varo-figures-"));

// The native program on one core, its output to a file; each run's time.
function nativeRuns(plan, format, runs) {
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const started = process.hrtime.bigint();
    execFileSync("sh", ["-c", `taskset -c 0 "$0" --plan "$1" --format "$2" > "$3"`, nativeVaro, plan, format,
                        join(folder, "native-out")], { stdio: "ignore" });
    times.push(Number(process.hrtime.bigint() - started) / 1e6);
  }
  return { times, bytes: statSync(join(folder, "native-out")).size };
}

// What a process holds of its own (private memory, in KB): shared code
// and the pages of other processes not counted.
function ownMemory(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    return [...rollup.matchAll(/^Private_(?:Clean|Dirty):\s+(\d+) kB/gm)].reduce((n, m) => n + Number(m[1]), 0);
  } catch {
    return 0;
  }
}

// Memory of the browser's own process and of its pages' processes, the
// pages' with their workers.
function memory(browser) {
  const procs = execFileSync("ps", ["-eo", "pid=,ppid=,args="]).toString().trim().split("\n").map(line => {
    const [pid, ppid, ...args] = line.trim().split(/\s+/);
    return { pid: Number(pid), ppid: Number(ppid), args: args.join(" ") };
  });
  const root = browser.process().pid, ours = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const p of procs) {
      if (!ours.has(p.ppid) || ours.has(p.pid)) continue;
      ours.add(p.pid);
      grew = true;
    }
  }
  const pages = procs.filter(p => ours.has(p.pid) && p.args.includes("--type=renderer"));
  return { browser: ownMemory(root), pages: pages.reduce((n, p) => n + ownMemory(p.pid), 0) };
}

const html = readFileSync(pagePath);
console.log(`size: ${html.length} bytes, ${gzipSync(html, { level: 9 }).length} gzipped`);

const browser = await launch();
const newPlanPage = async () => {
  const page = await open(browser);
  await waitForScreen(page, firstScreen);
  await page.waitForSelector("#plan[data-warmed-up]", { timeout: 60000 });
  return page;
};
try {
  // The first screen's time after navigation: polled on every change of the rows.
  const timings = [];
  for (let i = 0; i < 5; ++i) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      const seen = () => document.querySelector("[data-row='5']")?.textContent.includes("L310");
      new MutationObserver((_, observer) => {
        if (seen()) {
          window.firstScreenAt = performance.now();
          observer.disconnect();
        }
      }).observe(document, { subtree: true, childList: true, characterData: true });
    });
    await page.goto(pageUrl);
    await waitForScreen(page, firstScreen);
    timings.push(await page.evaluate(() => window.firstScreenAt));
    await page.close();
  }
  console.log(`first screen after navigation: median ${median(timings).toFixed(0)} ms (${list(timings)})`);

  // From a key's event to the frame that shows its change.
  const page = await open(browser);
  await waitForScreen(page, firstScreen);
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("Enter");
  await page.evaluate(() => {
    window.keyTimes = [];
    document.addEventListener("keydown", () => {
      const pressed = performance.now();
      new MutationObserver((_, observer) => {
        observer.disconnect();
        const handled = performance.now() - pressed;
        requestAnimationFrame(() => window.keyTimes.push({ handled, frame: performance.now() - pressed }));
      }).observe(document.getElementById("screen"), { subtree: true, childList: true, characterData: true, attributes: true });
    }, true);
  });
  // Keys a typist's pace apart, each well after the frame before.
  const pause = () => new Promise(r => setTimeout(r, 60));
  for (const ch of "171.4875") {
    await page.keyboard.type(ch);
    await pause();
  }
  for (let i = 0; i < 8; ++i) {
    await page.keyboard.press(i % 2 ? "ArrowRight" : "ArrowLeft");
    await pause();
  }
  const keyTimes = await page.evaluate(() => window.keyTimes);
  for (const [what, name] of [["handled", "key to the screen's change"], ["frame", "key to the next frame"]]) {
    const times = keyTimes.map(t => t[what]);
    console.log(`${name}: median ${median(times).toFixed(1)} ms, most ${Math.max(...times).toFixed(1)} ms over ${times.length} keys`);
  }
  await page.close();

  // Plans of 100 000 rows in the page, beside the native program on one
  // core: as the worker times it (reading the file, working it out,
  // sending the result) and from the choice to the status.
  const plan = join(folder, "raster-100000.csv");
  writeFileSync(plan, rasterPlan(100000));
  for (const format of ["csv", "sheet"]) {
    const native = nativeRuns(plan, format, 7).times;
    const worked = [], whole = [];
    for (let i = 0; i < 3; ++i) {
      const fresh = await newPlanPage();
      for (let j = 0; j < 3; ++j) {
        const chosen = Date.now();
        await choosePlan(fresh, plan, { format });
        await planEnded(fresh, 120000);
        whole.push(Date.now() - chosen);
        worked.push(Number(await fresh.$eval("[data-plan-output]", a => a.dataset.milliseconds)));
      }
      await fresh.close();
    }
    console.log(`plan of 100000 rows as ${format}, native on one core into a file: ${median(native).toFixed(0)} ms median (${list(native)})`);
    console.log(`  in the page's worker: ${median(worked).toFixed(0)} ms median (${list(worked)}), ` +
                `${(median(worked) / median(native)).toFixed(2)} times native; from the choice to the status: ` +
                `${median(whole).toFixed(0)} ms median (${list(whole)})`);
  }

  // Plans of 2 000 000 rows, each in a browser of its own with the one
  // page: how often progress showed, the longest gap between the page's
  // frames, memory before, at most during and after, and the download
  // beside the native output's size, or what the page said.
  const big = join(folder, "raster-2000000.csv");
  writeFileSync(big, rasterPlan(2000000));
  for (const format of ["csv", "sheet"]) {
    const native = nativeRuns(big, format, 1);
    const alone = await launch();
    const downloads = await downloadsTo(alone);
    const [blank] = await alone.pages();
    await blank.close();
    const pageOf = await open(alone);
    await waitForScreen(pageOf, firstScreen);
    await pageOf.waitForSelector("#plan[data-warmed-up]", { timeout: 60000 });
    await pageOf.evaluate(() => {
      window.gaps = [];
      let last = performance.now();
      const frame = now => {
        window.gaps.push(now - last);
        last = now;
        if (window.framing) requestAnimationFrame(frame);
      };
      window.framing = true;
      requestAnimationFrame(frame);
      window.progressShown = 0;
      const progress = document.querySelector("[data-plan-done]");
      if (progress) new MutationObserver(() => ++window.progressShown)
        .observe(progress, { childList: true, characterData: true, subtree: true });
    });
    const before = memory(alone);
    let most = { browser: 0, pages: 0 };
    const sampler = setInterval(() => {
      const now = memory(alone);
      most = { browser: Math.max(most.browser, now.browser), pages: Math.max(most.pages, now.pages) };
    }, 100);
    const chosen = Date.now();
    await choosePlan(pageOf, big, { format });
    const ended = await planEnded(pageOf, 600000);
    const took = Date.now() - chosen;
    clearInterval(sampler);
    const seen = await pageOf.evaluate(() => {
      window.framing = false;
      const gaps = window.gaps.slice(1);
      return { progress: window.progressShown, frames: gaps.length, longest: Math.max(...gaps),
               link: document.querySelector("[data-plan-output]").hidden ? null : document.querySelector("[data-plan-output]").textContent };
    });
    console.log(`plan of 2000000 rows as ${format}: ${ended.text} (${took} ms from the choice; native ${native.bytes} bytes)`);
    console.log(`  progress shown ${seen.progress} times; ${seen.frames} frames, the longest gap ${seen.longest.toFixed(0)} ms`);
    console.log(`  memory, pages / browser: before ${mb(before.pages)} / ${mb(before.browser)}, ` +
                `at most ${mb(most.pages)} / ${mb(most.browser)}`);
    if (seen.link) {
      const saved = await downloads.take(() => pageOf.click("[data-plan-output]"), 600000);
      console.log(`  downloaded ${statSync(saved.path).size} bytes, native ${native.bytes}`);
      rmSync(saved.path);
    }
    await new Promise(r => setTimeout(r, 2000));
    const afterwards = memory(alone);
    console.log(`  memory 2 s after the end, pages / browser: ${mb(afterwards.pages)} / ${mb(afterwards.browser)}`);
    await alone.close();
  }

  // What a screen reader is told in the typical run.
  const reader = await open(browser, undefined, [() => {
    window.said = [];
    document.addEventListener("DOMContentLoaded", () => {
      const region = document.getElementById("said");
      if (region) new MutationObserver(() => window.said.push(region.textContent))
        .observe(region, { childList: true, characterData: true, subtree: true });
    });
  }]);
  await waitForScreen(reader, firstScreen);
  await typicalRunByKeyboard(reader);
  await waitForScreen(reader, settingsScreen);
  const said = await reader.evaluate(() => window.said);
  console.log(`a screen reader is told, in the typical run (${said.join("").length} characters):\n` +
              said.map(text => "  | " + text.replace(/\n/g, "\n  | ")).join("\n  ---\n"));
  await reader.close();

  if (shots) await screenshots(shots);
} finally {
  await browser.close();
  rmSync(folder, { recursive: true, force: true });
}

async function screenshots(to) {
  mkdirSync(to, { recursive: true });
  const sizes = { desktop: { width: 1280, height: 800, deviceScaleFactor: 1 },
                  phone: { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 },
                  landscape: { width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 3 } };
  for (const [name, viewport] of Object.entries(sizes)) {
    const shot = await open(browser, viewport);
    await waitForScreen(shot, firstScreen);
    await shot.screenshot({ path: join(to, `${name}-first.png`), fullPage: true });
    await typicalRunByKeyboard(shot);
    await waitForScreen(shot, settingsScreen);
    await shot.screenshot({ path: join(to, `${name}-settings.png`), fullPage: true });
    const scroll = await shot.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
    console.log(`${name}: page ${scroll[0]} px wide in a window of ${scroll[1]} px`);
    await shot.close();
  }
  // The links row selected by a drag.
  const selecting = await open(browser);
  await waitForScreen(selecting, firstScreen);
  await typicalRunByKeyboard(selecting);
  await waitForScreen(selecting, settingsScreen);
  const row = await selecting.$eval('[data-row="22"]', el => {
    const r = el.getBoundingClientRect();
    return { x: r.left, y: r.top + r.height / 2, w: r.width / 80 };
  });
  await selecting.mouse.move(row.x + 11 * row.w, row.y);
  await selecting.mouse.down();
  await selecting.mouse.move(row.x + 70 * row.w, row.y, { steps: 5 });
  await selecting.mouse.up();
  await selecting.screenshot({ path: join(to, "selection.png") });
  console.log(`selection: ${JSON.stringify(await selecting.evaluate(() => getSelection().toString()))}`);
  // The ended page.
  await selecting.keyboard.press("Escape");
  await waitForScreen(selecting, blankScreen);
  await selecting.waitForSelector("[data-restart]", { visible: true });
  await selecting.screenshot({ path: join(to, "ended.png"), fullPage: true });
  await selecting.close();
  // The browser's zoom, as a user's default zoom sets it.
  for (const zoom of [1, 2, 4]) {
    const zoomed = await launch(undefined, { zoom });
    try {
      const shot = await open(zoomed, { width: 1280, height: 800 });
      await waitForScreen(shot, firstScreen);
      const cell = await shot.evaluate(() => document.getElementById("screen").getBoundingClientRect().width / 80 * devicePixelRatio);
      await shot.screenshot({ path: join(to, `zoom-${zoom * 100}.png`) });
      console.log(`zoom ${zoom * 100}%: a cell ${cell.toFixed(1)} device pixels wide`);
    } finally {
      await zoomed.close();
    }
  }
}
