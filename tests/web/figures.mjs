// The page's figures beside the native program's: its size, the time to the
// first screen and from a key to the next frame, a 100 000-row plan in the
// page and natively on one core; and screenshots of both screens at desktop
// and phone sizes. Run: node figures.mjs [SCREENSHOT_FOLDER]
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { launch, nativeVaro, open, pagePath, pageUrl, rasterPlan, typicalRunByKeyboard, waitForScreen } from "./page.mjs";
import { picture } from "./screens.mjs";

const firstScreen = picture("kModelFieldScreen");
const settingsScreen = picture("kTypicalSettingsScreen");
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const shots = process.argv[2];

function nativeSeconds(plan, runs) {
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const started = process.hrtime.bigint();
    try {
      execFileSync("taskset", ["-c", "0", nativeVaro, "--plan", plan], { stdio: ["ignore", "ignore", "ignore"] });
    } catch (e) {
      if (typeof e.status !== "number") throw e;
    }
    times.push(Number(process.hrtime.bigint() - started) / 1e6);
  }
  return times;
}

const html = readFileSync(pagePath);
console.log(`size: ${html.length} bytes, ${gzipSync(html, { level: 9 }).length} gzipped`);

const browser = await launch();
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
  console.log(`first screen after navigation: median ${median(timings).toFixed(0)} ms (${timings.map(t => t.toFixed(0)).join(", ")})`);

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
  for (const ch of "171.4875") {
    await page.keyboard.type(ch);
    await new Promise(r => setTimeout(r, 60));
  }
  for (let i = 0; i < 8; ++i) {
    await page.keyboard.press(i % 2 ? "ArrowRight" : "ArrowLeft");
    await new Promise(r => setTimeout(r, 60));
  }
  const keyTimes = await page.evaluate(() => window.keyTimes);
  for (const [what, name] of [["handled", "key to the screen's change"], ["frame", "key to the next frame"]]) {
    const times = keyTimes.map(t => t[what]);
    console.log(`${name}: median ${median(times).toFixed(1)} ms, most ${Math.max(...times).toFixed(1)} ms over ${times.length} keys`);
  }

  // A 100 000-row plan in the page, beside the native program on one core.
  const folder = mkdtempSync(join(tmpdir(), "varo-figures-"));
  const plan = join(folder, "raster.csv");
  writeFileSync(plan, rasterPlan(100000));
  const native = nativeSeconds(plan, 7);
  // The first plan of a fresh page, chosen once the page has loaded and
  // worked out its small plan (as a user's choice comes later still), and
  // a second one on the same page.
  const inPage = [], again = [];
  const runPlan = async page => {
    await page.evaluate(() => {
      delete document.querySelector("[data-plan-status]").dataset.exitCode;
      document.querySelector("[data-plan-input]").value = "";
    });
    await (await page.$("[data-plan-input]")).uploadFile(plan);
    await page.waitForSelector("[data-plan-status][data-exit-code]");
    return Number(await page.$eval("[data-plan-output]", a => a.dataset.milliseconds));
  };
  for (let i = 0; i < 7; ++i) {
    const fresh = await open(browser);
    await waitForScreen(fresh, firstScreen);
    await fresh.waitForSelector("#plan[data-warmed-up]");
    inPage.push(await runPlan(fresh));
    again.push(await runPlan(fresh));
    await fresh.close();
  }
  const list = times => times.map(t => t.toFixed(0)).join(", ");
  console.log(`plan of 100000 rows, native on one core: ${median(native).toFixed(0)} ms median (${list(native)})`);
  for (const [name, times] of [["first on a fresh page", inPage], ["second on that page", again]])
    console.log(`plan of 100000 rows in the page, ${name}: ${median(times).toFixed(0)} ms median (${list(times)}), ` +
                `${(median(times) / median(native)).toFixed(2)} times native`);

  if (shots) {
    mkdirSync(shots, { recursive: true });
    const sizes = { desktop: { width: 1280, height: 800, deviceScaleFactor: 1 },
                    phone: { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 },
                    landscape: { width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 3 } };
    for (const [name, viewport] of Object.entries(sizes)) {
      const shot = await open(browser, viewport);
      await waitForScreen(shot, firstScreen);
      await shot.screenshot({ path: join(shots, `${name}-first.png`) });
      await typicalRunByKeyboard(shot);
      await waitForScreen(shot, settingsScreen);
      await shot.screenshot({ path: join(shots, `${name}-settings.png`) });
      const scroll = await shot.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
      console.log(`${name}: page ${scroll[0]} px wide in a window of ${scroll[1]} px`);
      await shot.close();
    }
  }
} finally {
  await browser.close();
}
