// The page end to end in headless chromium, opened from file:// as a user
// opens the file: the typical run by keyboard and by touch, the way out and
// back in, printing, and plans compared byte for byte with the native program.
import assert from "node:assert/strict";
import { readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { blankScreen, picture } from "./screens.mjs";
import { choosePlan, downloadsTo, launch, openOnFirstScreen, pageUrl, patience, planEnded, runNative,
         typicalRunByKeyboard, waitForRow, waitForScreen } from "./page.mjs";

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
      // Keys typed at once act: the focus is not left in the hidden offer.
      assert.equal(await page.evaluate(() => document.activeElement.closest("[hidden]") !== null), false,
                   "the focus stayed on the hidden offer to start again");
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
      // The dialog cannot be driven headless: the call and what it would print are recorded,
      // and so is each text row 17 shows, as the answer stands there for a few seconds only.
      await page.evaluateOnNewDocument(() => {
        window.answerRow = [];
        new MutationObserver(() => {
          const text = document.querySelector('[data-row="17"]')?.textContent;
          if (text !== undefined && text !== window.answerRow.at(-1)) window.answerRow.push(text);
        }).observe(document, { subtree: true, childList: true, characterData: true });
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
      await page.waitForFunction(() => window.printed.length > 0, { timeout: patience });
      const [printed] = await page.evaluate(() => window.printed);
      const native = runNative(["--model", "L330", "--tx", "171.4875", "--rx", "166.6875"]);
      assert.equal(native.code, 0);
      assert.equal(printed.sheet, native.stdout.toString("utf8"));
      assert.equal(printed.sheet, settingsScreen.join("\n") + "\n");
      assert.deepEqual(printed.onPaper, ["print-sheet"]);
      const answer = /^║ +Printed: sent to the browser's print dialog +║$/;
      await page.waitForFunction(source => window.answerRow.some(text => new RegExp(source).test(text)),
                                 { timeout: patience }, answer.source)
        .catch(() => { throw new Error(`row 17 never showed ${answer}`); });
      // The screen is the page's again once the answer has gone.
      await waitForScreen(page, settingsScreen);
      await page.close();
    });
  }
});

describe("plans", () => {
  // Plans as spreadsheets save them: commas and LF, semicolons and CRLF;
  // and plans that fail, each with what the page's status must say of it.
  const plans = [
    { name: "plan.csv", bytes: readFileSync(golden("plan.csv")) },
    { name: "semicolons.csv", bytes: Buffer.from(readFileSync(golden("plan.csv"), "latin1")
        .replace(/,/g, ";").replace(/\n/g, "\r\n"), "latin1") },
    { name: "sheet-plan.csv", bytes: readFileSync(golden("sheet-plan.csv")) },
    // Cut short in a quote: the rows before it are worked out (exit 1).
    { name: "unterminated.csv", bytes: Buffer.from('model,tx,rx\nL330,171.4875,166.6875\nL330,"171.4875\n'),
      says: /exit 1: line 3: unterminated quote/ },
    // Plans that cannot be read (exit 2): nothing to download.
    { name: "no-rx.csv", bytes: Buffer.from("model,tx\nL330,171.4875\n"), says: /exit 2: line 1: the header has no 'rx' column/ },
    { name: "empty.csv", bytes: Buffer.alloc(0), says: /exit 2: no header row/ },
    { name: "binary.csv", bytes: Buffer.from([0x7f, 0x45, 0x4c, 0x46, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0x3e, 0]),
      says: /exit 2: line 1: the header has no 'model' column/ },
  ];
  const choices = [
    { format: "csv", check: false }, { format: "sheet", check: false }, { format: "csv", check: true },
  ];
  let downloads;
  before(async () => { downloads = await downloadsTo(browser); });

  // A page of its own for each plan: the browser drops a page's eleventh
  // download within a second, which a run of these tests can ask for.
  for (const plan of plans) describe(plan.name, () => {
    let page;
    before(async () => { page = await openPage(); });
    after(async () => { await page.close(); });
    for (const choice of choices) {
      test(`as ${choice.format}${choice.check ? " with --check" : ""}: what varo --plan writes, or no download where it fails`, async () => {
        const file = join(downloads.folder, `in-${plan.name}`);
        writeFileSync(file, plan.bytes);
        const args = ["--plan", file, "--format", choice.format].concat(choice.check ? ["--check"] : []);
        const native = runNative(args, { stdio: ["ignore", "pipe", "pipe"] });

        await choosePlan(page, file, choice);
        const status = await planEnded(page);
        assert.equal(Number(status.code), native.code, status.text);
        assert.match(status.text, plan.says ?? new RegExp(`exit ${native.code}: \\w`));

        const said = await page.$eval("[data-plan-errors]", el => el.textContent);
        // The native run names the file by its full path, the page by its name.
        assert.equal(said, (native.stderr ?? Buffer.alloc(0)).toString("utf8").split(file).join(`in-${plan.name}`));

        const link = await page.$eval("[data-plan-output]", el => ({ hidden: el.hidden, href: el.getAttribute("href") }));
        if (native.code === 2) {
          assert.deepEqual(link, { hidden: true, href: null }, "a plan that could not be read offers a download");
        } else {
          const saved = await downloads.take(() => page.click("[data-plan-output]"));
          assert.ok(readFileSync(saved.path).equals(native.stdout), `${saved.name} differs from varo --plan's output`);
          rmSync(saved.path);
        }
        rmSync(file);
      });
    }
  });
});
