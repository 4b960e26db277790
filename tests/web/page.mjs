// Opens the page in headless chromium from file:// and reads its screen:
// what the end-to-end tests and the figures share.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";
import { picture } from "./screens.mjs";

const root = fileURLToPath(new URL("../..", import.meta.url));
export const pagePath = resolve(root, process.env.VARO_PAGE ?? "build-web/varo.html");
export const pageUrl = pathToFileURL(pagePath).href;
// The native program, for what the page must equal byte for byte.
export const nativeVaro = resolve(root, process.env.VARO_NATIVE ?? "build/varo");

export function runNative(args, options = {}) {
  if (!existsSync(nativeVaro)) throw new Error(`no native varo at ${nativeVaro}; set VARO_NATIVE`);
  try {
    return { code: 0, stdout: execFileSync(nativeVaro, args, { env: { ...process.env, LC_ALL: "C.UTF-8" }, ...options }) };
  } catch (e) {
    if (typeof e.status !== "number") throw e;
    return { code: e.status, stdout: e.stdout, stderr: e.stderr };
  }
}

// A browser whose screen has this many device pixels to a CSS pixel, as a
// display's scaling gives; an emulated ratio (a viewport's
// deviceScaleFactor) only scales the finished picture. `zoom` is the
// browser's own zoom for every page, as a user's default zoom sets it.
export async function launch(deviceScaleFactor, { zoom } = {}) {
  let userDataDir;
  if (zoom) {
    userDataDir = mkdtempSync(join(tmpdir(), "varo-zoom-"));
    mkdirSync(join(userDataDir, "Default"));
    // Chromium's zoom levels count steps of 20%.
    writeFileSync(join(userDataDir, "Default", "Preferences"),
                  JSON.stringify({ partition: { default_zoom_level: { x: Math.log(zoom) / Math.log(1.2) } } }));
  }
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    userDataDir,
    ...(deviceScaleFactor || zoom ? { defaultViewport: null } : {}),
    // Chromium's sandbox cannot start as root, as CI runs.
    args: ["--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"]
      .concat(process.getuid?.() === 0 ? ["--no-sandbox"] : [])
      .concat(deviceScaleFactor ? [`--force-device-scale-factor=${deviceScaleFactor}`] : []),
  });
  if (userDataDir) browser.process().once("exit", () => rmSync(userDataDir, { recursive: true, force: true }));
  return browser;
}

// A viewport with no deviceScaleFactor is the window's own size, at the
// browser's own ratio.
// `beforeLoad` are scripts run in the page before its own.
export async function open(browser, viewport = { width: 1280, height: 800, deviceScaleFactor: 1 }, beforeLoad = []) {
  const page = await browser.newPage();
  for (const script of beforeLoad) await page.evaluateOnNewDocument(script);
  if (viewport.deviceScaleFactor === undefined) {
    const session = await page.target().createCDPSession();
    const { windowId } = await session.send("Browser.getWindowForTarget");
    await session.send("Browser.setWindowBounds", { windowId, bounds: { width: viewport.width, height: viewport.height } });
  } else {
    await page.setViewport(viewport);
  }
  const failures = [];
  page.on("pageerror", e => failures.push(String(e)));
  // The page must load nothing from anywhere: every request but its own file fails the test.
  page.on("request", request => {
    if (request.url() !== pageUrl && !request.url().startsWith("blob:") && !request.url().startsWith("data:"))
      failures.push(`request: ${request.url()}`);
  });
  page.failures = failures;
  await page.goto(pageUrl);
  return page;
}

// A page opened and showing its first screen.
export async function openOnFirstScreen(browser, viewport, beforeLoad) {
  const page = await open(browser, viewport, beforeLoad);
  await waitForScreen(page, picture("kModelFieldScreen"));
  return page;
}

export async function rows(page) {
  return page.$$eval("[data-row]", els => els.map(e => e.textContent));
}

// How long a test waits for what it awaits: a slow, busy two-core machine
// takes seconds where an idle one takes milliseconds.
export const patience = 30000;

// Waits until the screen shows these lines; on a timeout the error shows
// the screen as it was.
export async function waitForScreen(page, lines, timeout = patience) {
  try {
    await page.waitForFunction(
      want => {
        const got = Array.from(document.querySelectorAll("[data-row]"), e => e.textContent);
        return got.length === want.length && got.every((line, i) => line === want[i]);
      },
      { timeout, polling: "mutation" }, lines);
  } catch (e) {
    const shown = (await rows(page)).join("\n");
    throw new Error(`screen not as expected after ${timeout} ms; it shows:\n${shown}\nwanted:\n${lines.join("\n")}`);
  }
}

export async function waitForRow(page, row, pattern, timeout = patience) {
  try {
    await page.waitForFunction(
      (r, source, flags) => new RegExp(source, flags).test(document.querySelector(`[data-row="${r}"]`).textContent),
      { timeout, polling: "mutation" }, row, pattern.source, pattern.flags);
  } catch (e) {
    const shown = (await rows(page))[row - 1];
    throw new Error(`row ${row} did not match ${pattern} within ${timeout} ms; it shows:\n${shown}`);
  }
}

// The typical run from the keyboard: the VHF high-band model, 171.4875 and 166.6875.
export async function typicalRunByKeyboard(page) {
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("Enter");
  await page.keyboard.type("171.4875");
  await page.keyboard.press("Enter");
  await page.keyboard.type("166.6875");
  await page.keyboard.press("Enter");
}

// Downloads go to a folder of the test's own, each saved under the browser's
// own id for it, so that no name is taken twice. `take(action)` does what
// starts a download and resolves to the saved file's path and the name the
// page gave it once the browser has finished writing it.
export async function downloadsTo(browser) {
  const folder = mkdtempSync(join(tmpdir(), "varo-web-"));
  const session = await browser.target().createCDPSession();
  await session.send("Browser.setDownloadBehavior", { behavior: "allowAndName", downloadPath: folder, eventsEnabled: true });
  let awaited = null;
  session.on("Browser.downloadWillBegin", ({ guid, suggestedFilename }) => {
    if (awaited) awaited.began = { guid, name: suggestedFilename };
  });
  session.on("Browser.downloadProgress", ({ guid, state }) => {
    if (!awaited || awaited.began?.guid !== guid || state === "inProgress") return;
    const { began, resolve, reject } = awaited;
    awaited = null;
    if (state === "completed") resolve({ path: join(folder, guid), name: began.name });
    else reject(new Error(`the download of ${began.name} ended ${state}`));
  });
  async function take(action, timeout = patience) {
    const done = new Promise((resolve, reject) => { awaited = { resolve, reject, began: null }; });
    let timer;
    const late = new Promise((_, reject) => {
      timer = setTimeout(() => {
        const began = awaited?.began;
        awaited = null;
        reject(new Error(began ? `the download of ${began.name} began but did not complete within ${timeout} ms`
                               : `no download began within ${timeout} ms`));
      }, timeout);
    });
    try {
      await action();
      return await Promise.race([done, late]);
    } finally {
      clearTimeout(timer);
    }
  }
  return { folder, take };
}

// Chooses a plan in the page's plan panel with these options, as a user
// would; the status is awaited by the caller.
export async function choosePlan(page, file, { format = "csv", check = false } = {}) {
  await page.evaluate(({ format, check }) => {
    document.querySelector(`input[name=plan-format][value=${format}]`).checked = true;
    document.querySelector("[data-plan-check]").checked = check;
    delete document.querySelector("[data-plan-status]").dataset.exitCode;
  }, { format, check });
  await (await page.$("[data-plan-input]")).uploadFile(file);
}

// The plan's status once it has ended: its exit code (or why it stopped)
// and its text.
export async function planEnded(page, timeout = patience) {
  try {
    await page.waitForSelector("[data-plan-status][data-exit-code]", { timeout });
  } catch (e) {
    const said = await page.$eval("[data-plan-status]", el => el.textContent);
    throw new Error(`the plan did not end within ${timeout} ms; its status says: ${said}`);
  }
  return page.$eval("[data-plan-status]", el => ({ code: el.dataset.exitCode, text: el.textContent }));
}

// Channels on each group's raster, as the plan benchmark writes them.
export function rasterPlan(rows) {
  const bands = [["L310", 700000, 880000], ["L330", 1360000, 1740000], ["l370", 4000000, 4700000],
                 ["Helnix", 1600000, 1750000], ["5", 700000, 880000], ["L335", 1360000, 1740000]];
  let seed = 42;
  const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
  const mhz = count => `${Math.floor(count / 10000)}.${String(count % 10000).padStart(4, "0")}`;
  const lines = ["model,tx,rx"];
  for (let i = 0; i < rows; ++i) {
    const [model, lo, hi] = bands[i % 6], steps = Math.floor((hi - lo) / 125);
    lines.push(`${model},${mhz(lo + (random() % steps) * 125)},${mhz(lo + (random() % steps) * 125)}`);
  }
  return lines.join("\n") + "\n";
}
