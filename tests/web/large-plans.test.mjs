// Large plans in the page, in headless chromium: worked out off the page's
// thread with progress and a way to stop, and a result the browser cannot
// keep refused before anything is offered, or written to a file picked.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { choosePlan, launch, openOnFirstScreen, patience, planEnded, rasterPlan, runNative, waitForRow } from "./page.mjs";

let browser, folder;
const plans = {};
before(async () => {
  browser = await launch();
  folder = mkdtempSync(join(tmpdir(), "varo-plans-"));
  // Long enough as a sheet (several seconds here) that it is still being
  // worked out when the test has seen its progress and acted.
  for (const [name, rows] of [["long", 2000000], ["mid", 30000]]) {
    plans[name] = join(folder, `${name}.csv`);
    writeFileSync(plans[name], rasterPlan(rows));
  }
});
after(async () => {
  await browser?.close();
  rmSync(folder, { recursive: true, force: true });
});

// The page with its plan worker started.
async function openPage(...beforeLoad) {
  const page = await openOnFirstScreen(browser, undefined, beforeLoad);
  await page.waitForSelector("#plan[data-warmed-up]", { timeout: patience });
  return page;
}

// Waits until the progress shows part of the plan read.
async function progressShown(page) {
  await page.waitForFunction(() => {
    const bar = document.querySelector("[data-plan-progress] progress");
    return !bar.closest("[hidden]") && bar.value > 0;
  }, { timeout: patience, polling: "mutation" }).catch(() => { throw new Error("no progress was shown"); });
}

describe("a long plan", () => {
  test("shows its progress, leaves the screen answering keys, and Stop keeps nothing", async () => {
    const page = await openPage();
    await choosePlan(page, plans.long, { format: "sheet" });
    await progressShown(page);
    // The page's thread is free: a key moves the model field at once.
    await page.keyboard.press("ArrowRight");
    await waitForRow(page, 5, /L330/);
    assert.equal(await page.$eval("[data-plan-status]", el => el.dataset.exitCode), undefined,
                 "the plan ended before the key was seen; the test needs a longer plan");
    await page.click("[data-plan-cancel]");
    const stopped = await planEnded(page);
    assert.equal(stopped.code, "cancelled", stopped.text);
    assert.equal(await page.$eval("[data-plan-output]", el => el.hidden), true);
    assert.equal(await page.$eval("[data-plan-progress]", el => el.hidden), true);
    // A new worker takes the next plan.
    await page.waitForSelector("#plan[data-warmed-up]", { timeout: patience });
    await choosePlan(page, plans.mid);
    assert.equal((await planEnded(page)).code, "0");
    assert.deepEqual(page.failures, []);
    await page.close();
  });
});

describe("a result the browser cannot keep", () => {
  // The browser refuses parts past its room for downloads: a part it took
  // then cannot be read back, as chromium does past a share of the
  // machine's memory. Here it refuses from the third part on.
  const refusingFromThirdPart = () => {
    let reads = 0;
    const read = Blob.prototype.arrayBuffer;
    Blob.prototype.arrayBuffer = function () {
      return ++reads >= 3 ? Promise.reject(new DOMException("refused", "NotReadableError")) : read.call(this);
    };
  };

  test("is refused before anything is offered, naming varo --plan", async () => {
    const page = await openPage(refusingFromThirdPart);
    await choosePlan(page, plans.mid, { format: "sheet" });
    const refused = await planEnded(page);
    assert.equal(refused.code, "refused", refused.text);
    assert.match(refused.text, /larger than this browser keeps for a download.*varo --plan mid\.csv/);
    assert.equal(await page.$eval("[data-plan-output]", el => el.hidden), true);
    assert.equal(await page.$eval("[data-plan-save]", el => el.hidden), false);
    await page.close();
  });

  test("can be written part by part to a file picked instead, whole", async () => {
    // The file picked: what is written to it is kept in order.
    const page = await openPage(refusingFromThirdPart, () => {
      window.written = [];
      window.showSaveFilePicker = async ({ suggestedName }) => ({
        name: suggestedName,
        createWritable: async () => ({
          write: async bytes => { window.written.push(new Uint8Array(bytes).slice()); },
          close: async () => { window.fileClosed = true; },
        }),
      });
    });
    await choosePlan(page, plans.mid, { format: "sheet" });
    assert.equal((await planEnded(page)).code, "refused");
    await page.evaluate(() => delete document.querySelector("[data-plan-status]").dataset.exitCode);
    await page.click("[data-plan-save]");
    const saved = await planEnded(page);
    assert.equal(saved.code, "0", saved.text);
    const got = await page.evaluate(async () => {
      const whole = new Uint8Array(window.written.reduce((n, part) => n + part.length, 0));
      window.written.reduce((at, part) => (whole.set(part, at), at + part.length), 0);
      const digest = await crypto.subtle.digest("SHA-256", whole);
      return { closed: window.fileClosed, size: whole.byteLength, sha: Array.from(new Uint8Array(digest), b => b.toString(16).padStart(2, "0")).join("") };
    });
    const native = runNative(["--plan", plans.mid, "--format", "sheet"], { maxBuffer: 1 << 30 }).stdout;
    assert.deepEqual(got, { closed: true, size: native.length, sha: createHash("sha256").update(native).digest("hex") });
    assert.match(saved.text, new RegExp(`Saved ${native.length} bytes`));
    assert.equal(await page.$eval("[data-plan-output]", el => el.hidden), true);
    await page.close();
  });
});
