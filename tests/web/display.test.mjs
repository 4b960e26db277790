// What the page must show and take as the PC did, in headless chromium:
// box lines that join at every zoom, the cursor in both shapes on every
// cell, the keys a browser would take, modified keys refused, the tone, the size.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import { gzipSync } from "node:zlib";
import { picture } from "./screens.mjs";
import { launch, open, openOnFirstScreen, pagePath, pageUrl, patience, waitForScreen } from "./page.mjs";

const firstScreen = picture("kModelFieldScreen");

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

const openPage = viewport => openOnFirstScreen(browser, viewport);

// On the transmit frequency field, with the cursor in it.
async function onFrequencyField(page) {
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => !document.getElementById("cursor").hidden &&
                                   document.getElementById("cursor").offsetTop > 0);
}

const screenText = page => page.$$eval("[data-row]", els => els.map(e => e.textContent).join("\n"));

// Where a screenshot's pixels along one line are not the line's colour:
// the gaps along the frame's top edge (row 1) and its left edge (column 1),
// from one pixel inside the corner cells to one pixel inside the others.
// The line's own pixels are found across the middle of row 1 and column 1,
// and each must run unbroken into the corners.
async function frameGaps(page) {
  // The whole page: a window too narrow for the screen scrolls to it.
  const png = (await page.screenshot({ encoding: "base64", fullPage: true }));
  return page.evaluate(async base64 => {
    const bytes = Uint8Array.from(atob(base64), c => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext("2d");
    context.drawImage(bitmap, 0, 0);
    const image = context.getImageData(0, 0, bitmap.width, bitmap.height);
    const scale = bitmap.width / document.documentElement.scrollWidth;
    // The frame is drawn in brown (red 0xaa) on black: a bar's own pixels
    // are its full colour, and a seam that lets the black show through
    // (half of it or more) is a gap.
    const red = (x, y) => image.data[(y * image.width + x) * 4];
    const full = (x, y) => red(x, y) >= 0xa0, lit = (x, y) => red(x, y) >= 0x80;
    const rect = el => {
      const r = el.getBoundingClientRect();
      return { left: Math.round(r.left * scale), top: Math.round(r.top * scale),
               right: Math.round(r.right * scale) - 1, bottom: Math.round(r.bottom * scale) - 1 };
    };
    // A cell's place from its row's and the 80 columns' (a run of one line is one element).
    const cellOf = (row, column) => {
      const r = document.querySelector(`[data-row="${row}"]`).getBoundingClientRect(), w = r.width / 80;
      return rect({ getBoundingClientRect: () => ({ left: r.left + (column - 1) * w, right: r.left + column * w,
                                                    top: r.top, bottom: r.bottom }) });
    };
    const first = cellOf(1, 1), second = cellOf(1, 2), beforeCorner = cellOf(1, 79), corner = cellOf(1, 80);
    const below = cellOf(2, 1), aboveLast = cellOf(24, 1);
    const mid = (a, b) => Math.floor((a + b) / 2);
    const gaps = [];
    // The top edge's bars: the lit pixel rows at the middle of row 1, each lit from column 1's middle to column 80's.
    const topBars = [];
    for (let y = first.top; y <= first.bottom; ++y) if (full(mid(first.right, corner.left), y)) topBars.push(y);
    for (const y of topBars)
      for (let x = second.left - 1; x <= beforeCorner.right + 1; ++x)
        if (!lit(x, y)) { gaps.push(`top edge at x ${x}, y ${y}`); break; }
    const middle = cellOf(12, 1), leftBars = [];
    for (let x = middle.left; x <= middle.right; ++x) if (full(x, mid(middle.top, middle.bottom))) leftBars.push(x);
    // The inner bar stops where the tees' double lines meet it: only the outer one runs the whole edge.
    const outer = leftBars.filter((x, i) => x - i === leftBars[0]);
    for (const x of outer)
      for (let y = below.top - 1; y <= aboveLast.bottom + 1; ++y)
        if (!lit(x, y)) { gaps.push(`left edge at x ${x}, y ${y}`); break; }
    const runs = xs => xs.filter((x, i) => i === 0 || x !== xs[i - 1] + 1).length;
    return { topBars: runs(topBars), leftBars: runs(leftBars), gaps };
  }, png);
}

describe("box lines", () => {
  // Window sizes where the cell falls on fractions of a pixel, at the
  // display scalings and zoom levels browsers use, in the page's font and
  // in others the browser may pick.
  const scalings = {
    // A desktop window as narrow as a phone: cells too narrow for a double
    // line are not drawn, and the page scrolls to the whole screen.
    1: [{ width: 1280, height: 800 }, { width: 1000, height: 640, font: "DejaVu Serif" }, { width: 390, height: 844 }],
    1.25: [{ width: 1024, height: 700 }], 1.5: [{ width: 853, height: 533 }], 1.75: [{ width: 412, height: 915 }],
    2: [{ width: 640, height: 480, font: "monospace" }], 2.625: [{ width: 390, height: 844 }],
    3: [{ width: 390, height: 844 }, { width: 844, height: 390 }], 0.75: [{ width: 1707, height: 1067 }],
  };
  for (const [scale, sizes] of Object.entries(scalings)) {
    describe(`${scale} device pixels a pixel`, () => {
      let scaled;
      before(async () => { scaled = await launch(Number(scale)); });
      after(async () => { await scaled?.close(); });
      for (const { font, ...size } of sizes) {
        test(`join at ${size.width} x ${size.height} px` + (font ? ` in ${font}` : ""), async () => {
          const page = await open(scaled, size);
          await waitForScreen(page, firstScreen);
          if (font) {
            await page.evaluate(f => {
              document.getElementById("screen").style.fontFamily = f;
              window.dispatchEvent(new Event("resize"));
            }, font);
          }
          assert.equal(await page.evaluate(() => window.devicePixelRatio), Number(scale));
          const { topBars, leftBars, gaps } = await frameGaps(page);
          // Double lines: two bars each way, unbroken.
          assert.deepEqual({ topBars, leftBars }, { topBars: 2, leftBars: 2 });
          assert.deepEqual(gaps, []);
          await page.close();
        });
      }
    });
  }
});

describe("zoom", () => {
  // A cell's size in device pixels, and where the screen lies on the page.
  const measure = page => page.evaluate(() => {
    const screen = document.getElementById("screen").getBoundingClientRect();
    return { cell: (screen.width / 80) * devicePixelRatio, left: screen.left + scrollX,
             right: screen.right + scrollX, pageWidth: document.documentElement.scrollWidth };
  });

  test("the browser's zoom makes the screen larger, and the page scrolls to all of it", async () => {
    const cells = {};
    for (const zoom of [1, 2, 4]) {
      const zoomed = await launch(undefined, { zoom });
      try {
        const page = await open(zoomed, { width: 1280, height: 800 });
        await waitForScreen(page, firstScreen);
        assert.equal(await page.evaluate(() => devicePixelRatio), zoom);
        const at = await measure(page);
        cells[zoom] = at.cell;
        assert.ok(at.left >= 0 && at.right <= at.pageWidth, `at ${zoom * 100}% the screen is cut off: ${JSON.stringify(at)}`);
      } finally {
        await zoomed.close();
      }
    }
    assert.ok(cells[2] >= cells[1] && cells[4] > cells[2], `cells in device pixels: ${JSON.stringify(cells)}`);
  });

  test("a zoom while the page is open makes the screen larger too", async () => {
    // As a browser zooms: as many device pixels to a CSS pixel again, the
    // window's own size unchanged.
    const page = await openPage({ width: 1280, height: 800, deviceScaleFactor: 1 });
    const before = await measure(page);
    await page.setViewport({ width: 640, height: 400, deviceScaleFactor: 2 });
    await page.waitForFunction(cell => document.getElementById("screen").getBoundingClientRect().width / 80 *
                                       devicePixelRatio > cell * 1.5, { timeout: patience }, before.cell)
      .catch(async () => { throw new Error(`the screen did not grow: ${JSON.stringify([before, await measure(page)])}`); });
    await page.close();
  });
});

describe("the cursor", () => {
  test("shows in both shapes, Ins changing one for the other, and blinks", async () => {
    const page = await openPage();
    await onFrequencyField(page);
    const shape = () => page.$eval("#cursor", c => c.getBoundingClientRect().height);
    const before = await shape();
    await page.keyboard.press("Insert");
    await page.waitForFunction(h => document.getElementById("cursor").getBoundingClientRect().height !== h, {}, before);
    const after = await shape();
    assert.ok(before > 0 && after > 0, `${before} ${after}`);
    // Seen on and off, however long a busy machine takes to show a blink.
    await page.evaluate(() => { window.cursorStates = new Set(); });
    await page.waitForFunction(() => {
      window.cursorStates.add(getComputedStyle(document.getElementById("cursor")).visibility);
      return window.cursorStates.size === 2;
    }, { polling: 15, timeout: patience })
      .catch(async () => {
        throw new Error(`the cursor did not blink: seen only ${await page.evaluate(() => [...window.cursorStates].join())}`);
      });
    await page.close();
  });

  test("shows on every cell, whatever its colours, also where its letter and background are one colour", async () => {
    const page = await openPage();
    const failures = await page.evaluate(() => {
      const wrong = [];
      const colour = el => getComputedStyle(el).backgroundColor;
      for (let attr = 0; attr < 0x100; ++attr) {
        const attrs = new Uint8Array(80).fill(attr);
        VaroPage.showRow(20, "0".repeat(80), attrs);
        VaroPage.showCursor(20, 40, true, 6, 7);
        const cell = document.querySelector('[data-row="20"] span');
        if (colour(document.getElementById("cursor")) === colour(cell)) wrong.push(attr.toString(16));
      }
      return wrong;
    });
    assert.deepEqual(failures, []);
    await page.close();
  });
});

describe("keys", () => {
  // Each key the screen may be given, and whose it is. The program's: F1,
  // F3, F5 and F7 (the browser's help, find, reload, caret browsing), its
  // Ctrl keys (print, view source, bookmark, redo) and the page's
  // scrolling. The browser's: copy, select all, find, zoom, its tabs, the
  // address bar, its menu, full screen and tools, which the program has no
  // use for. Below, the PC's keys with Ctrl or Alt that the program refuses.
  const keys = {
    program: ["F1", "F3", "F5", "F7", "Ctrl-KeyP", "Ctrl-KeyU", "Ctrl-KeyD", "Ctrl-KeyY", "Ctrl-Home", "Ctrl-End",
              "Space", "Tab", "Shift-Tab", "PageDown", "Backspace"],
    browser: ["Ctrl-KeyC", "Ctrl-KeyA", "Ctrl-KeyF", "Ctrl-Equal", "Ctrl-Minus", "Ctrl-Digit0", "Ctrl-Digit1",
              "Ctrl-KeyL", "Ctrl-Shift-KeyP", "Ctrl-PageDown", "F10", "Shift-F10", "F11", "F12"],
  };
  test("the program's keys go to the program, and every other key to the browser", async () => {
    const page = await openPage();
    await page.evaluate(() => {
      window.marker = true;
      window.taken = {};
      window.addEventListener("keydown", e => {
        if (!["Control", "Shift"].includes(e.key)) window.taken[e.code] = e.defaultPrevented;
      });
    });
    const seen = {};
    for (const [owner, names] of Object.entries(keys)) {
      for (const name of names) {
        const code = name.replace(/^(Ctrl-|Shift-)+/, ""), mods = name.match(/Ctrl|Shift/g) ?? [];
        for (const mod of mods) await page.keyboard.down(mod === "Ctrl" ? "Control" : mod);
        await page.evaluate(() => { window.taken = {}; });
        await page.keyboard.press(code);
        for (const mod of mods.reverse()) await page.keyboard.up(mod === "Ctrl" ? "Control" : mod);
        const taken = await page.evaluate(c => window.taken[c], code);
        seen[name] = taken === undefined ? "not seen" : taken ? "program" : "browser";
        if (seen[name] !== owner) seen[name] += ` (wanted: ${owner})`;
      }
    }
    const wanted = Object.fromEntries(Object.entries(keys).flatMap(([owner, names]) => names.map(n => [n, owner])));
    assert.deepEqual(seen, wanted);
    assert.equal(await page.evaluate(() => window.marker), true);
    await page.close();
  });

  test("the keypad's decimal key types the point where the layout gives it a comma", async () => {
    const page = await openPage();
    await onFrequencyField(page);
    const session = await page.target().createCDPSession();
    // A German keyboard's keypad: the key where the point is writes a comma.
    for (const [type, extra] of [["keyDown", { text: "," }], ["keyUp", {}]])
      await session.send("Input.dispatchKeyEvent", { type, key: ",", code: "NumpadDecimal", windowsVirtualKeyCode: 0x6e,
                                                     location: 3, ...extra });
    await page.keyboard.type("5");
    await page.waitForFunction(() => /Frequency: +\.5/.test(document.querySelector('[data-row="6"]').textContent),
                               { timeout: patience, polling: "mutation" })
      .catch(async () => { throw new Error(`row 6 shows ${await page.$eval('[data-row="6"]', e => e.textContent)}`); });
    await page.close();
  });

  // A page whose tones are recorded, on the transmit field after 171.
  async function onFieldWithTones() {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      // The tones asked of WebAudio: frequency and length.
      window.tones = [];
      window.AudioContext = class {
        constructor() { this.currentTime = 0; this.state = "running"; this.destination = {}; }
        resume() {}
        createGain() { return { gain: { value: 0 }, connect: to => to }; }
        createOscillator() {
          const tone = { frequency: { value: 0 }, connect: to => to,
                         start: at => { tone.from = at; }, stop: at => {
                           window.tones.push([tone.frequency.value, Math.round((at - tone.from) * 1000)]);
                         } };
          return tone;
        }
      };
    });
    await page.setViewport({ width: 1280, height: 800 });
    await page.goto(pageUrl);
    await waitForScreen(page, firstScreen);
    await onFrequencyField(page);
    await page.keyboard.type("171");
    await page.waitForFunction(() => document.querySelector('[data-row="6"]').textContent.includes("171"));
    return page;
  }

  async function pressHeld(page, combination) {
    const keys = combination.split("+");
    for (const key of keys.slice(0, -1)) await page.keyboard.down(key);
    await page.keyboard.press(keys.at(-1));
    for (const key of keys.slice(0, -1).reverse()) await page.keyboard.up(key);
  }

  // Each its own PC code, which no field takes: Shift-F1 typed F1's preset
  // and Alt-Left moved the cursor before. A page takes ten, so that the
  // tones stay within the fifteen that may wait for the one before.
  const held = ["Shift+F1", "Shift+F2", "Shift+F8", "Control+F1", "Alt+F3", "Control+Shift+F4", "Alt+ArrowLeft",
                "Alt+ArrowRight", "Alt+Home", "Control+ArrowLeft", "Control+Delete", "Alt+Backspace",
                "Control+Backspace", "Alt+Enter", "Control+Enter", "Alt+Digit1", "Alt+Period"];
  for (let from = 0; from < held.length; from += 10) {
    const some = held.slice(from, from + 10);
    test(`${some.join(", ")}: refused as on the PC, a tone and the message each, the field as it was`, async () => {
      const page = await onFieldWithTones();
      const field = () => page.$eval('[data-row="6"]', e => e.textContent);
      const cursor = () => page.$eval("#cursor", e => e.style.left);
      const before = { field: await field(), cursor: await cursor() };
      for (const [i, combination] of some.entries()) {
        await pressHeld(page, combination);
        await page.waitForFunction(n => window.tones.length >= n, { timeout: patience }, i + 1)
          .catch(() => { throw new Error(`no tone for ${combination}`); });
        assert.match(await screenText(page), /Invalid character/, combination);
        assert.deepEqual({ field: await field(), cursor: await cursor() }, before, combination);
      }
      // The PC's beep: 1000 Hz for one tick of its clock, once a key.
      assert.deepEqual(await page.evaluate(() => window.tones), some.map(() => [1000, 55]));
      await page.close();
    });
  }

  test("Shift with a grey key is the key itself, as on the PC", async () => {
    const page = await onFieldWithTones();
    await pressHeld(page, "Shift+ArrowLeft");
    await page.keyboard.type("9");
    await page.waitForFunction(() => document.querySelector('[data-row="6"]').textContent.includes("179 "));
    assert.deepEqual(await page.evaluate(() => window.tones), []);
    await page.close();
  });
});

test("the page is under 250 KB gzipped", () => {
  const size = gzipSync(readFileSync(pagePath), { level: 9 }).length;
  assert.ok(size < 250 * 1024, `${size} bytes gzipped`);
});
