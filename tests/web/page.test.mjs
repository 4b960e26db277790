// The page end to end in headless chromium, opened from file:// as a user
// opens the file: the typical run by keyboard and by touch, the way out and
// back in, printing, and plans compared byte for byte with the native program.
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { blankScreen, picture } from "./screens.mjs";
import { downloadsTo, launch, openOnFirstScreen, pageUrl, runNative, typicalRunByKeyboard, waitForRow, waitForScreen } from "./page.mjs";

const firstScreen = picture("kModelFieldScreen");
const settingsScreen = picture("kTypicalSettingsScreen");
const golden = name => fileURLToPath(new URL(`../plan/golden/${name}`, import.meta.url));

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

const openPage = viewport => openOnFirstScreen(browser, viewport);

describe("the screen", () => {
  test("the typical run from the keyboard shows the terminal's settings screen", async () => {
    const page = await openPage();
    await typicalRunByKeyboard(page);
    await waitForScreen(page, settingsScreen);
    assert.deepEqual(page.failures, []);
  });

  test("at 390 px wide the key buttons and the hidden input give the same run, with no sideways scroll", async () => {
    const page = await openPage({ width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 });
    await page.tap('[data-key="Right"]');
    await page.tap('[data-key="Enter"]');
    // A tap on the screen focuses the hidden input; a phone's keyboard
    // types into it with no key codes of its own.
    await page.tap("[data-row='12']");
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute("inputmode")), "decimal");
    await page.keyboard.sendCharacter("171.4875");
    await page.tap('[data-key="Enter"]');
    for (const ch of "166.6875") await page.keyboard.sendCharacter(ch);
    await page.tap('[data-key="Enter"]');
    await waitForScreen(page, settingsScreen);
    const widths = await page.evaluate(() => ({
      page: document.documentElement.scrollWidth, window: document.documentElement.clientWidth,
      screen: document.getElementById("screen").getBoundingClientRect().right,
    }));
    assert.ok(widths.page <= widths.window && widths.screen <= widths.window, JSON.stringify(widths));
    assert.deepEqual(page.failures, []);
  });

  // Every way out: Esc and y on the form, Esc on the settings screen, and
  // on a phone the key buttons; each leaves the PC's blank screen and the
  // offer to start again, which starts the program afresh.
  const phone = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
  const waysOut = {
    "Esc and y on the form": { end: async page => {
      await page.keyboard.press("Escape");
      await waitForRow(page, 10, /\(y\/n\)|Y\/N|y\/n/i);
      await page.keyboard.type("y");
    } },
    "Esc on the settings screen": { end: async page => {
      await typicalRunByKeyboard(page);
      await waitForScreen(page, settingsScreen);
      await page.keyboard.press("Escape");
    } },
    "the Esc and Y buttons at 390 px": { viewport: phone, end: async page => {
      await page.tap('[data-key="Esc"]');
      await waitForRow(page, 10, /\(y\/n\)|Y\/N|y\/n/i);
      await page.tap('[data-key="Y"]');
    } },
  };
  for (const [name, { viewport, end }] of Object.entries(waysOut)) {
    test(`${name}: the blank screen, and the offered new start shows the first screen again`, async () => {
      const page = await openPage(viewport);
      await end(page);
      await waitForScreen(page, blankScreen);
      const restart = await page.waitForSelector("[data-restart]", { visible: true });
      await (viewport ? restart.tap() : restart.click());
      await waitForScreen(page, firstScreen);
      await typicalRunByKeyboard(page);
      await waitForScreen(page, settingsScreen);
      assert.deepEqual(page.failures, []);
      await page.close();
    });
  }
});

describe("printing", () => {
  // The print keys of the settings screen; the Print key reaches a page
  // only where the system leaves it to the browser.
  const presses = {
    "Ctrl-P": async page => {
      await page.keyboard.down("Control");
      await page.keyboard.press("KeyP");
      await page.keyboard.up("Control");
    },
    "the Print key": page => page.keyboard.press("PrintScreen"),
    // As Windows gives it to a browser.
    "the Print key's release alone": page => page.keyboard.up("PrintScreen"),
  };
  for (const [name, press] of Object.entries(presses)) {
    test(`${name} on the settings screen prints the sheet of varo --model --tx --rx, alone on the paper`, async () => {
      const page = await browser.newPage();
      // The dialog cannot be driven headless: the call and what it would print are recorded.
      await page.evaluateOnNewDocument(() => {
        window.printed = [];
        window.print = () => {
          window.printed.push({
            sheet: document.getElementById("print-sheet").textContent,
            onPaper: Array.from(document.body.children).filter(el => getComputedStyle(el).display !== "none")
                          .map(el => el.id),
          });
        };
      });
      await page.setViewport({ width: 1280, height: 800 });
      await page.goto(pageUrl);
      await waitForScreen(page, firstScreen);
      await typicalRunByKeyboard(page);
      await waitForScreen(page, settingsScreen);
      await page.emulateMediaType("print");
      await press(page);
      await page.waitForFunction(() => window.printed.length > 0, { timeout: 5000 });
      const [printed] = await page.evaluate(() => window.printed);
      const native = runNative(["--model", "L330", "--tx", "171.4875", "--rx", "166.6875"]);
      assert.equal(native.code, 0);
      assert.equal(printed.sheet, native.stdout.toString("utf8"));
      assert.equal(printed.sheet, settingsScreen.join("\n") + "\n");
      assert.deepEqual(printed.onPaper, ["print-sheet"]);
      await waitForRow(page, 17, /^║ +Printed: sent to the browser's print dialog +║$/);
      // The screen is the page's again once the answer has gone.
      await waitForScreen(page, settingsScreen, 6000);
      await page.close();
    });
  }
});

describe("plans", () => {
  // Plans as spreadsheets save them: commas and LF, semicolons and CRLF.
  const plans = [
    { name: "plan.csv", bytes: readFileSync(golden("plan.csv")) },
    { name: "semicolons.csv", bytes: Buffer.from(readFileSync(golden("plan.csv"), "latin1")
        .replace(/,/g, ";").replace(/\n/g, "\r\n"), "latin1") },
    { name: "sheet-plan.csv", bytes: readFileSync(golden("sheet-plan.csv")) },
    // What stderr says: a plan that cannot be read (exit 2), one cut short in a quote (exit 1).
    { name: "no-rx.csv", bytes: Buffer.from("model,tx\nL330,171.4875\n") },
    { name: "unterminated.csv", bytes: Buffer.from('model,tx,rx\nL330,171.4875,166.6875\nL330,"171.4875\n') },
  ];
  const choices = [
    { format: "csv", check: false }, { format: "sheet", check: false }, { format: "csv", check: true },
  ];
  let page, folder;
  before(async () => {
    page = await openPage();
    folder = await downloadsTo(browser);
  });

  for (const plan of plans) {
    for (const choice of choices) {
      test(`${plan.name} as ${choice.format}${choice.check ? " with --check" : ""} downloads what varo --plan writes`, async () => {
        const file = join(folder, `in-${plan.name}`);
        writeFileSync(file, plan.bytes);
        const args = ["--plan", file, "--format", choice.format].concat(choice.check ? ["--check"] : []);
        const native = runNative(args, { stdio: ["ignore", "pipe", "pipe"] });

        await page.evaluate(({ format, check }) => {
          document.querySelector(`input[name=plan-format][value=${format}]`).checked = true;
          document.querySelector("[data-plan-check]").checked = check;
          delete document.querySelector("[data-plan-status]").dataset.exitCode;
        }, choice);
        await (await page.$("[data-plan-input]")).uploadFile(file);
        await page.waitForSelector("[data-plan-status][data-exit-code]");
        const status = await page.$eval("[data-plan-status]", el => ({ code: Number(el.dataset.exitCode), text: el.textContent }));
        assert.equal(status.code, native.code, status.text);
        assert.match(status.text, new RegExp(`exit ${native.code}: \\w`));

        const said = await page.$eval("[data-plan-errors]", el => el.textContent);
        // The native run names the file by its full path, the page by its name.
        assert.equal(said, (native.stderr ?? Buffer.alloc(0)).toString("utf8").split(file).join(`in-${plan.name}`));

        await page.click("[data-plan-output]");
        const name = await page.$eval("[data-plan-output]", el => el.download);
        const saved = join(folder, name);
        const finished = () => existsSync(saved) && readdirSync(folder).every(f => !f.endsWith(".crdownload"));
        for (let i = 0; i < 100 && !finished(); ++i) await new Promise(r => setTimeout(r, 50));
        assert.ok(readFileSync(saved).equals(native.stdout), `${name} differs from varo --plan's output`);
        rmSync(saved);
        rmSync(file);
      });
    }
  }
});
