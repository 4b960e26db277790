// The page for people who do not use a mouse, or who do not see the screen,
// in headless chromium: a keyboard that reaches every control and comes
// back, the screen's text selected and copied, touch targets of 48 pixels,
// what a screen reader is told, and what axe finds.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { after, before, describe, test } from "node:test";
import { blankScreen, picture } from "./screens.mjs";
import { launch, openOnFirstScreen, patience, typicalRunByKeyboard, waitForRow, waitForScreen } from "./page.mjs";

const firstScreen = picture("kModelFieldScreen");
const settingsScreen = picture("kTypicalSettingsScreen");
const phone = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

// What has the focus: its id, its key, or its tag and name.
const focused = page => page.evaluate(() => {
  const el = document.activeElement;
  return el.id || el.dataset.key || `${el.tagName.toLowerCase()}${el.name ? ` ${el.name}` : ""}${el.type ? ` ${el.type}` : ""}`;
});

describe("the keyboard alone", () => {
  test("reaches the key buttons and the plan from the screen with F9, in the page's order, and comes back", async () => {
    const page = await openOnFirstScreen(browser);
    assert.equal(await focused(page), "screen", "the screen has the keys from the start");
    // Tab is the program's on the screen: the settings question, not a move.
    await page.keyboard.press("F9");
    assert.equal(await focused(page), "F1");
    const order = [];
    for (let i = 0; i < 30 && !(await focused(page)).startsWith("input file"); ++i) {
      await page.keyboard.press("Tab");
      order.push(await focused(page));
    }
    assert.deepEqual(order, ["F2", "F3", "F4", "F5", "F6", "F7", "F8", "Up", "Down", "PgUp", "PgDn", "Tab", "ShiftTab",
                             "Left", "Right", "Home", "End", "Ins", "Del", "Backspace", "Enter", "Space", "Esc", "Y", "N",
                             "PrtSc", "input file"]);
    // A key button pressed from the keyboard acts as its key.
    await page.keyboard.press("F9");
    assert.equal(await focused(page), "screen");
    await page.keyboard.press("ArrowRight");
    await waitForRow(page, 5, /L330/);
    // Shift-Tab from the first control is the natural way back too.
    await page.keyboard.press("F9");
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    await page.keyboard.up("Shift");
    assert.equal(await focused(page), "screen");
    await page.close();
  });

  test("on the ended page, the offer to start again has the focus and Enter takes it", async () => {
    const page = await openOnFirstScreen(browser);
    await page.keyboard.press("Escape");
    await waitForRow(page, 10, /y\/n/i);
    await page.keyboard.type("y");
    await waitForScreen(page, blankScreen);
    await page.waitForFunction(() => document.activeElement.matches("[data-restart]"), { timeout: patience });
    assert.equal(await page.$eval("#keys", el => el.hidden), true, "the key buttons stay while the program has ended");
    await page.keyboard.press("Enter");
    await waitForScreen(page, firstScreen);
    await page.keyboard.press("ArrowRight");
    await waitForRow(page, 5, /L330/);
    assert.equal(await page.$eval("#keys", el => el.hidden), false);
    await page.close();
  });
});

describe("the screen's text", () => {
  // The links row of the settings screen, from its first link to its last.
  async function dragOverLinks(page) {
    const box = await page.$eval('[data-row="22"]', el => {
      const r = el.getBoundingClientRect();
      return { x: r.left, y: r.top + r.height / 2, w: r.width / 80 };
    });
    await page.mouse.move(box.x + 11 * box.w, box.y);
    await page.mouse.down();
    await page.mouse.move(box.x + 70 * box.w, box.y, { steps: 5 });
    await page.mouse.up();
  }

  test("a drag over the links selects them and the selection stays; Ctrl-C copies it", async () => {
    const page = await openOnFirstScreen(browser);
    await typicalRunByKeyboard(page);
    await waitForScreen(page, settingsScreen);
    await dragOverLinks(page);
    const selected = await page.evaluate(() => getSelection().toString());
    assert.match(selected, /N9 N7 N5 N3 N2 N0 +│ +N9 N6 N2 N0/);
    await page.evaluate(() => {
      document.addEventListener("copy", e => { window.copied = { text: getSelection().toString(), taken: e.defaultPrevented }; });
    });
    await page.keyboard.down("Control");
    await page.keyboard.press("KeyC");
    await page.keyboard.up("Control");
    await page.waitForFunction(() => window.copied, { timeout: patience });
    assert.deepEqual(await page.evaluate(() => window.copied), { text: selected, taken: false });
    // The keys still go to the program after the copy.
    await page.keyboard.press("Space");
    await waitForScreen(page, firstScreen.map((line, i) => (i === 4 ? settingsScreen[4] : line)));
    await page.close();
  });

  test("a triple click selects the row it is on", async () => {
    const page = await openOnFirstScreen(browser);
    await page.click('[data-row="16"]', { clickCount: 3 });
    assert.equal((await page.evaluate(() => getSelection().toString())).trim(), firstScreen[15]);
    await page.close();
  });
});

describe("touch", () => {
  test("held sideways, the keys stand beside the screen, all of them in the window with it", async () => {
    const page = await openOnFirstScreen(browser, { ...phone, width: 844, height: 390 });
    const out = await page.$$eval("#keys button", els => els.map(el => [el.dataset.key, el.getBoundingClientRect()])
      .filter(([, r]) => r.bottom > innerHeight || r.right > innerWidth || r.width < 48 || r.height < 48).map(([key]) => key));
    assert.deepEqual(out, []);
    const [screen, keys] = await page.$$eval("#screen, #keys", els => els.map(el => el.getBoundingClientRect().toJSON()));
    assert.ok(keys.left >= screen.right && screen.bottom <= 390, JSON.stringify({ screen, keys }));
    await page.close();
  });

  test("at 390 px every key and control is a target of 48 x 48 pixels at least, on both screens", async () => {
    const page = await openOnFirstScreen(browser, phone);
    const small = () => page.$$eval("#keys button, #plan button:not([hidden]), #plan label, #plan input[type=file]",
      els => els.filter(el => el.offsetParent !== null).map(el => [el.dataset.key || el.textContent.trim().slice(0, 20),
                                                                   el.getBoundingClientRect()])
                .filter(([, r]) => r.width < 48 || r.height < 48).map(([name, r]) => `${name} ${r.width}x${r.height}`));
    assert.deepEqual(await small(), []);
    for (const key of ["Right", "Enter", "F1", "F2"]) await page.tap(`[data-key="${key}"]`);
    await waitForScreen(page, settingsScreen);
    assert.deepEqual(await small(), []);
    // Space, which the settings screen names, goes back to the form.
    await page.tap('[data-key="Space"]');
    await waitForScreen(page, firstScreen.map((line, i) => (i === 4 ? settingsScreen[4] : line)));
    // A command in the page's text stays whole on a narrow screen.
    assert.deepEqual(await page.$$eval("#plan code", els => els.map(el => el.getClientRects().length)), [1, 1, 1, 1, 1]);
    await page.close();
  });
});

describe("a screen reader", () => {
  // Each text the live region held, as the typical run and Space back
  // give it: where the user is, then what changed, panel by panel.
  const typicalRun = [
    "Model: L310 Low Band",
    "L330 VHF HiBand",
    "Transmit Frequency: Khz\nEnter the transmit frequency and press [RETURN] The range for the\n" +
      "frequency is from 136 MHz to 174 MHz (inclusive)",
    "1", "17", "171", "171.", "171.4", "171.48", "171.487", "171.4875",
    "Receive Frequency: Khz\nEnter the receive frequency and press [RETURN] The range for the",
    "1", "16", "166", "166.", "166.6", "166.68", "166.687", "166.6875",
    "INSTRUCTIONS\nThe codes displayed below are diode links cut.\n" +
      "[PrtSc] Print the settings. Please make sure the printer is setup.\n" +
      "[Esc] Exit the program [SPACE] Change the specifications.\n" +
      "Transmit Settings\nN9 N7 N5 N3 N2 N0\nA5 A2 A1\nReceive Settings (-21.4 MHz I.F.)\nN9 N6 N2 N0\nA2 A1",
  ];

  test("is told what changed for the user in the typical run, never the frame", async () => {
    const page = await openOnFirstScreen(browser, undefined, [() => {
      window.said = [];
      document.addEventListener("DOMContentLoaded", () => {
        const region = document.getElementById("said");
        new MutationObserver(() => window.said.push(region.textContent))
          .observe(region, { childList: true, characterData: true, subtree: true });
      });
    }]);
    await typicalRunByKeyboard(page);
    await waitForScreen(page, settingsScreen);
    await page.waitForFunction(n => window.said.length >= n, { timeout: patience }, typicalRun.length)
      .catch(() => {});
    const said = await page.evaluate(() => window.said);
    assert.deepEqual(said, typicalRun);
    assert.equal(await page.$eval("#said", el => el.getAttribute("role")), "status");
    assert.equal(await page.$eval("#screen", el => el.getAttribute("aria-live")), null);
    await page.close();
  });
});

describe("axe", () => {
  const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
  // The PC's brown (#aa5500 on black, 4.0:1) is the program's own colour,
  // kept as the PC showed it; every other finding is a fault.
  const pcBrown = node => /foreground color: #aa5500, background color: #000000/.test(node.any[0]?.message ?? "");

  for (const [name, viewport] of [["at 1280 px", undefined], ["at 390 px", phone]]) {
    test(`finds nothing on the first screen ${name} but the PC's own brown`, async () => {
      const page = await openOnFirstScreen(browser, viewport);
      await page.evaluate(axeSource);
      const found = await page.evaluate(async () => (await axe.run(document)).violations.map(v => ({
        id: v.id, nodes: v.nodes.map(n => ({ target: n.target.join(" "), any: n.any.map(c => ({ message: c.message })) })),
      })));
      const faults = found.map(v => ({ id: v.id, nodes: v.nodes.filter(n => !(v.id === "color-contrast" && pcBrown(n))) }))
        .filter(v => v.nodes.length > 0).map(v => `${v.id}: ${v.nodes.map(n => n.target).join(", ")}`);
      assert.deepEqual(faults, []);
      assert.equal(await page.$eval("h1", el => el.textContent.length > 0), true);
      await page.close();
    });
  }
});
