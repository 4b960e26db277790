// The page's side of varo: draws the rows and the cursor, turns keys,
// key buttons and typed text into the Windows key events the program maps
// to PC keys, plays the tones, and starts the program again once it ends.
"use strict";

const VaroPage = (() => {
  const kRows = 25, kColumns = 80;
  // The PC's 16 colours.
  const kPalette = ["#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
                    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"];
  // The box lines of code page 437, each as the weight (0 none, 1 single,
  // 2 double) of its arms up, down, left and right.
  const kBoxArms = {
    "│": "1100", "┤": "1110", "╡": "1120", "╢": "2210", "╖": "0210", "╕": "0120", "╣": "2220", "║": "2200",
    "╗": "0220", "╝": "2020", "╜": "2010", "╛": "1020", "┐": "0110", "└": "1001", "┴": "1011", "┬": "0111",
    "├": "1101", "─": "0011", "┼": "1111", "╞": "1102", "╟": "2201", "╚": "2002", "╔": "0202", "╩": "2022",
    "╦": "0222", "╠": "2202", "═": "0022", "╬": "2222", "╧": "1022", "╨": "2011", "╤": "0122", "╥": "0211",
    "╙": "2001", "╘": "1002", "╒": "0102", "╓": "0201", "╫": "2211", "╪": "1122", "┘": "1010", "┌": "0101",
  };
  // The blocks, as the part of the cell they fill (x, y, width, height)
  // and how much of the colour shows.
  const kBlocks = {
    "█": [0, 0, 1, 1, 1], "▄": [0, 0.5, 1, 0.5, 1], "▌": [0, 0, 0.5, 1, 1], "▐": [0.5, 0, 0.5, 1, 1],
    "▀": [0, 0, 1, 0.5, 1], "░": [0, 0, 1, 1, 0.25], "▒": [0, 0, 1, 1, 0.5], "▓": [0, 0, 1, 1, 0.75],
  };
  // Set-1 scan codes of the letters and digits, for Alt with a key.
  const kScanRows = [["1234567890", 0x02], ["QWERTYUIOP", 0x10], ["ASDFGHJKL", 0x1e], ["ZXCVBNM", 0x2c]];
  // The key buttons' Windows key events: virtual key and character.
  const kButtons = {
    F1: [0x70, 0], Esc: [0x1b, 27], Ins: [0x2d, 0], Del: [0x2e, 0], Home: [0x24, 0], End: [0x23, 0],
    Left: [0x25, 0], Up: [0x26, 0], Down: [0x28, 0], Right: [0x27, 0], Tab: [0x09, 9], Enter: [0x0d, 13],
    // The answers to the program's questions, which a phone's decimal pad lacks.
    Y: [0x59, 0x79], N: [0x4e, 0x6e],
  };
  // What a browser's key with no character of its own types on the PC.
  const kKeyCharacters = { Enter: 13, Tab: 9, Backspace: 8, Escape: 27 };
  // Tones that may wait for the one before; the rest are dropped.
  const kMostPendingTones = 15;

  const screen = document.getElementById("screen");
  const typing = document.getElementById("typing");
  const ended = document.getElementById("ended");
  const rows = [];
  const rowAttrs = [];  // each row's attributes as last drawn, for the cursor's colour
  let cursor = null, cursorState = null;
  let cell = { w: 8, h: 16 };
  const drawnStyle = document.createElement("style");
  document.head.appendChild(drawnStyle);

  const events = [];
  let wake = null;
  let audio = null, toneEnd = 0, tonesPending = [];

  function build() {
    for (let r = 1; r <= kRows; ++r) {
      const row = document.createElement("div");
      row.dataset.row = String(r);
      row.textContent = " ".repeat(kColumns);
      screen.appendChild(row);
      rows.push(row);
      rowAttrs.push(null);
    }
    cursor = document.createElement("div");
    cursor.id = "cursor";
    cursor.hidden = true;
    screen.appendChild(cursor);
  }

  // The largest whole-pixel font at which 80 x 25 cells fit the window
  // beside the key buttons: in portrait the width decides, in landscape
  // the height, so the whole screen always shows without scrolling.
  function fit() {
    const chPerPx = advanceAt(100) / 100;
    const keysHeight = document.getElementById("keys").getBoundingClientRect().height;
    const width = document.documentElement.clientWidth - 8;
    const height = window.innerHeight - keysHeight - 20;
    // Cells twice as high as wide, as the PC's 8 x 16, and each a whole
    // number of device pixels wide where layout can hold that width exactly
    // (it counts in 64ths of a pixel), so that drawn lines meet without a
    // seam and every column stays in line; the letters are spaced to it.
    const size = Math.max(4, Math.min(width / kColumns / chPerPx, height / kRows / (2 * chPerPx), 24));
    // The advance is measured again at the size chosen: hinting rounds it.
    screen.style.fontSize = size + "px";
    const dpr = window.devicePixelRatio || 1, advance = advanceAt(size);
    const onPixels = Math.max(1, Math.floor(advance * dpr)) / dpr;
    cell = { w: Number.isInteger(onPixels * 64) ? onPixels : Math.floor(advance * 64) / 64 };
    cell.h = Math.round(2 * cell.w * dpr) / dpr;
    screen.style.letterSpacing = cell.w - advance + "px";
    screen.style.setProperty("--cell-w", cell.w + "px");
    screen.style.setProperty("--cell-h", cell.h + "px");
    screen.style.width = cell.w * kColumns + "px";
    drawnStyle.textContent = drawnGlyphStyles();
    cursorState && placeCursor();
  }

  // The width of a letter of the screen's font at a size, in CSS pixels.
  function advanceAt(size) {
    const probe = document.createElement("span");
    probe.style.cssText = `position:absolute;visibility:hidden;letter-spacing:0;font-size:${size}px`;
    probe.textContent = "M".repeat(kColumns);
    screen.appendChild(probe);
    const width = probe.getBoundingClientRect().width / kColumns;
    probe.remove();
    return width;
  }

  // One class for each drawn glyph: the place of each of its bars and
  // blocks, laid out for the cell size in whole device pixels. Each is a
  // box of its own, not a background image: the browser snaps a box's edges
  // to device pixels, and two boxes that share an edge snap it alike, so a
  // line running from cell to cell has no seam and no blurred edge at any
  // zoom, whatever the font's size makes the cell.
  function drawnGlyphStyles() {
    const dpr = window.devicePixelRatio || 1;
    const snap = v => Math.round(v * dpr) / dpr;
    const w = cell.w, h = cell.h;
    const t = Math.max(1 / dpr, snap(h / 16)), g = Math.max(t + 1 / dpr, snap(w / 6));
    const cx = snap(w / 2), cy = snap(h / 2);
    const rules = [];
    for (const glyph of Object.keys(kDrawn)) rules.push(...barRules(glyph, drawnRects(glyph, { w, h, t, g, cx, cy })));
    return rules.join("\n");
  }

  // A glyph's bars and blocks as rectangles (x, y, width, height) in the cell.
  function drawnRects(glyph, m) {
    if (glyph in kBoxArms) {
      const [u, d, l, r] = Array.from(kBoxArms[glyph], Number);
      return boxRects(u, d, l, r, m);
    }
    const [x, y, bw, bh] = kBlocks[glyph];
    return [[x * m.w, y * m.h, bw * m.w, bh * m.h]];
  }

  // A bar that reaches a side of the cell is placed by that side, not by
  // its own length: its end is then the very edge the next cell's bar
  // starts at, which rounding a length would miss.
  function barRules(glyph, rects) {
    const px = v => `${v.toFixed(3)}px`;
    const side = (start, size, whole, near, far, length) =>
      `${near}: ${px(Math.max(0, start))}; ` + (start + size >= whole - 1e-6 ? `${far}: 0` : `${length}: ${px(size)}`);
    return rects.map(([x, y, rw, rh], i) =>
      `#screen .g${glyph.codePointAt(0).toString(16)} > i:nth-child(${i + 1}) {` +
      `${side(x, rw, cell.w, "left", "right", "width")}; ${side(y, rh, cell.h, "top", "bottom", "height")}; }`);
  }

  // The bars of a box glyph. A double arm is two bars beside the centre
  // line; where arms meet, each bar stops at the line it meets, so corners,
  // tees and crosses of single and double lines join as the PC draws them.
  function boxRects(u, d, l, r, m) {
    const spread = weight => (weight === 2 ? m.g : 0);
    const bars = weight => (weight === 2 ? [-m.g, m.g] : weight === 1 ? [0] : []);
    // How far past the centre a bar at `offset` reaches, between the arms
    // across it on its two sides (a before, b after).
    const reach = (offset, a, b) => {
      if (offset === 0) return a && b ? spread(Math.max(a, b)) : a || b ? -spread(a || b) : 0;
      const near = offset < 0 ? a : b, far = offset < 0 ? b : a;
      return near ? spread(near) : far ? -spread(far) : 0;
    };
    const half = m.t / 2, rects = [];
    for (const o of bars(r)) {
      const x = m.cx + reach(o, u, d) - half;
      rects.push([x, m.cy + o - half, m.w - x, m.t]);
    }
    for (const o of bars(l)) rects.push([0, m.cy + o - half, m.cx - reach(o, u, d) + half, m.t]);
    for (const o of bars(d)) {
      const y = m.cy + reach(o, l, r) - half;
      rects.push([m.cx + o - half, y, m.t, m.h - y]);
    }
    for (const o of bars(u)) rects.push([m.cx + o - half, 0, m.t, m.cy - reach(o, l, r) + half]);
    return rects;
  }

  // Each drawn glyph's count of bars and blocks, which its size does not change.
  const kDrawn = Object.fromEntries([...Object.keys(kBoxArms), ...Object.keys(kBlocks)].map(glyph =>
    [glyph, drawnRects(glyph, { w: 8, h: 16, t: 1, g: 2, cx: 4, cy: 8 }).length]));
  // The glyphs drawn alike across the cell from side to side (a plain
  // horizontal line, a block as wide as the cell), so that a run of them
  // is drawn as one wide cell: its bars reach its two sides.
  const kAcross = new Set([
    ...Object.keys(kBoxArms).filter(glyph => /^00(11|22)$/.test(kBoxArms[glyph])),
    ...Object.keys(kBlocks).filter(glyph => kBlocks[glyph][0] === 0 && kBlocks[glyph][2] === 1),
  ]);

  // A row as spans: runs of ASCII in one attribute, and each other
  // character a cell of its own but for runs of a line across the cell.
  // The row's text stays its 80 characters. The program sends only rows
  // that changed.
  function showRow(r, text, attrs) {
    const chars = Array.from(text);
    rowAttrs[r - 1] = attrs;
    const row = rows[r - 1];
    const parts = document.createDocumentFragment();
    let run = "", runAttr = -1;
    const flush = () => {
      if (run) parts.appendChild(span(run, runAttr, ""));
      run = "";
    };
    for (let c = 0; c < kColumns; ++c) {
      const ch = chars[c] ?? " ", attr = attrs[c];
      if (ch.codePointAt(0) < 0x80) {
        if (attr !== runAttr) flush();
        runAttr = attr;
        run += ch;
        continue;
      }
      flush();
      runAttr = -1;
      if (!(ch in kDrawn)) {
        parts.appendChild(span(ch, attr, "c"));
        continue;
      }
      // A line across the cell drawn once for all the cells of a run of it.
      let cells = 1;
      if (kAcross.has(ch)) while (c + cells < kColumns && chars[c + cells] === ch && attrs[c + cells] === attr) ++cells;
      parts.appendChild(drawnSpan(ch.repeat(cells), attr));
      c += cells - 1;
    }
    flush();
    row.replaceChildren(parts);
    // The cursor takes the colour of the cell it is on.
    if (cursorState && cursorState.row === r) placeCursor();
  }

  // A drawn glyph, or a run of one: its characters kept as the text, its
  // bars and blocks as empty boxes over them in the letter's colour.
  function drawnSpan(text, attr) {
    const ch = text[0];
    const s = span(text, attr, `c d g${ch.codePointAt(0).toString(16)}`);
    if (text.length > 1) s.style.width = `calc(var(--cell-w) * ${text.length})`;
    const share = ch in kBlocks ? kBlocks[ch][4] : 1;
    if (share !== 1) s.style.setProperty("--share", share * 100 + "%");
    for (let i = 0; i < kDrawn[ch]; ++i) s.appendChild(document.createElement("i"));
    return s;
  }

  function span(text, attr, classes) {
    const s = document.createElement("span");
    s.textContent = text;
    const fg = kPalette[attr & 15], bg = kPalette[(attr >> 4) & 7];
    // A drawn glyph keeps its text transparent: its colour is the lines'.
    s.style.cssText = (classes.includes("d") ? "" : `color:${fg};`) + `--ink:${fg};background-color:${bg}`;
    s.className = classes + (attr & 0x80 ? " blink" : "");
    return s;
  }

  // The cursor in the cell's colour over the scan lines it covers (8 to a
  // cell); where the cell's colour is its background's, in the opposite
  // brightness, so that it shows on every cell.
  function placeCursor() {
    const { row, column, visible, start, stop } = cursorState;
    cursor.hidden = !visible;
    if (!visible) return;
    const attr = attrAt(row, column);
    const fg = attr & 15, bg = (attr >> 4) & 7;
    const first = Math.min(Math.max(start, 0), 7), last = Math.min(Math.max(stop, first), 7);
    cursor.style.left = (column - 1) * cell.w + "px";
    cursor.style.top = (row - 1) * cell.h + first * cell.h / 8 + "px";
    cursor.style.height = Math.max(2, (last - first + 1) * cell.h / 8) + "px";
    cursor.style.background = fg !== bg ? kPalette[fg] : (bg >= 4 ? "#000000" : "#ffffff");
  }

  function attrAt(row, column) {
    const attrs = rowAttrs[row - 1];
    return attrs ? attrs[column - 1] : 0x07;
  }

  function showCursor(row, column, visible, start, stop) {
    cursorState = { row, column, visible, start, stop };
    placeCursor();
    // Restart the blink, so the cursor shows as soon as it moves.
    cursor.style.animation = "none";
    void cursor.offsetWidth;
    cursor.style.animation = "";
  }

  function queue(event) {
    events.push(event);
    startAudio();
    if (wake) wake();
  }

  function keyEvent(virtualKey, character, mods = {}) {
    return { virtualKey, scanCode: mods.scanCode ?? 0, character, ctrl: mods.ctrl ? 1 : 0,
             alt: mods.alt ? 1 : 0, shift: mods.shift ? 1 : 0 };
  }

  function scanCodeOf(virtualKey) {
    const name = String.fromCharCode(virtualKey);
    for (const [letters, first] of kScanRows) {
      const at = letters.indexOf(name);
      if (at >= 0) return first + at;
    }
    return 0;
  }

  // A browser key as the Windows console reports it: the key codes of
  // KeyboardEvent are Windows virtual-key codes.
  function fromKeyboard(e) {
    const altGr = e.getModifierState && e.getModifierState("AltGraph");
    let character = e.key.length === 1 || Array.from(e.key).length === 1 ? e.key.codePointAt(0)
                                                                        : kKeyCharacters[e.key] ?? 0;
    const ctrl = e.ctrlKey && !altGr;
    if (ctrl && e.keyCode >= 0x41 && e.keyCode <= 0x5a) character = e.keyCode - 0x40;  // Ctrl-A is 1
    return keyEvent(e.keyCode, character,
                    { ctrl, alt: e.altKey && !altGr, shift: e.shiftKey, scanCode: scanCodeOf(e.keyCode) });
  }

  // Whether a key event is the program's: not one for a control of the
  // page, nor a phone's text (that comes as input), nor a lone modifier.
  function forProgram(e) {
    if (e.target !== typing && e.target.closest && e.target.closest("input, textarea, select, button, a"))
      return false;
    if (e.isComposing || e.keyCode === 229 || !ended.hidden) return false;
    return !["Shift", "Control", "Alt", "Meta", "AltGraph", "CapsLock", "NumLock"].includes(e.key);
  }

  let printKeyDown = false;
  function onKeyDown(e) {
    if (!forProgram(e)) return;
    // Every key goes to the program, so F1, F3, F5, F7 and Ctrl-P do not
    // reach the browser's own help, find, reload, caret and print.
    e.preventDefault();
    if (e.key === "PrintScreen") printKeyDown = true;
    queue(fromKeyboard(e));
  }

  // Windows gives a browser only the Print key's release, when it gives it
  // at all: that release is the key press.
  function onKeyUp(e) {
    if (e.key !== "PrintScreen" || !forProgram(e)) return;
    if (!printKeyDown) queue(fromKeyboard(e));
    printKeyDown = false;
  }

  // What a phone's keyboard typed into the hidden input, as keys. Its
  // decimal pad gives a comma in place of the point where the phone's
  // language writes decimals so, and then has no point at all: the comma
  // types the point.
  function onInput() {
    for (const typed of typing.value) {
      const ch = typed === "," ? "." : typed, code = ch.codePointAt(0);
      const digit = code >= 0x30 && code <= 0x39;
      queue(keyEvent(digit ? code : ch === "." ? 0xbe : 0, code));
    }
    typing.value = "";
  }

  // The input is kept empty, so a delete there changes nothing and sends no
  // input event: it is taken before.
  function onBeforeInput(e) {
    if (!e.inputType || !e.inputType.startsWith("delete")) return;
    e.preventDefault();
    queue(keyEvent(0x08, 8));
  }

  function onButton(e) {
    const button = e.target.closest("button[data-key]");
    if (!button) return;
    const [virtualKey, character] = kButtons[button.dataset.key];
    queue(keyEvent(virtualKey, character, { scanCode: scanCodeOf(virtualKey) }));
  }

  function takeEvent() { return events.shift() ?? null; }

  // Ends the program's wait without a key, as when a print has answered.
  function interrupt() { if (wake) wake(); }

  function awaitInput(milliseconds) {
    if (events.length) return Promise.resolve();
    return new Promise(resolve => {
      const timer = milliseconds >= 0 ? setTimeout(done, milliseconds) : null;
      function done() {
        clearTimeout(timer);
        wake = null;
        resolve();
      }
      wake = done;
    });
  }

  // Sound may start only once the user has pressed a key.
  function startAudio() {
    if (audio || !window.AudioContext) return;
    audio = new AudioContext();
  }

  // A square wave, as the PC speaker's, after the tones before it.
  function tone(frequency, milliseconds) {
    if (!audio) return;
    if (audio.state === "suspended") audio.resume();
    const now = audio.currentTime;
    tonesPending = tonesPending.filter(end => end > now);
    if (tonesPending.length >= kMostPendingTones) return;
    const start = Math.max(now, toneEnd), end = start + milliseconds / 1000;
    const oscillator = audio.createOscillator(), gain = audio.createGain();
    oscillator.type = "square";
    oscillator.frequency.value = Math.min(Math.max(frequency, 20), 20000);
    gain.gain.value = 0.08;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start(start);
    oscillator.stop(end);
    toneEnd = end;
    tonesPending.push(end);
  }

  // The program's own way out: the screen blank, as the PC left it, and
  // the offer to start again.
  function finish() {
    for (let r = 1; r <= kRows; ++r) showRow(r, " ".repeat(kColumns), new Uint8Array(kColumns).fill(0x07));
    cursor.hidden = true;
    cursorState = null;
    events.length = 0;
    ended.hidden = false;
  }

  // The focus leaves the button before it is hidden: a hidden button keeps
  // it (and the keys typed) until the browser next lays the page out.
  function restart() {
    screen.focus({ preventScroll: true });
    ended.hidden = true;
    Module.callMain([]);
  }

  build();
  fit();
  window.addEventListener("resize", fit);
  document.addEventListener("keydown", onKeyDown);
  document.addEventListener("keyup", onKeyUp);
  typing.addEventListener("input", onInput);
  typing.addEventListener("beforeinput", onBeforeInput);
  document.getElementById("keys").addEventListener("click", onButton);
  // A tap on the screen brings up a phone's keyboard; a key button does
  // not take the focus from it.
  screen.addEventListener("click", () => {
    typing.dataset.wanted = "1";
    typing.focus({ preventScroll: true });
    startAudio();
  });
  document.getElementById("keys").addEventListener("mousedown", e => e.preventDefault());
  ended.querySelector("[data-restart]").addEventListener("click", restart);
  if (document.fonts) document.fonts.ready.then(fit);

  return { showRow, showCursor, takeEvent, awaitInput, interrupt, tone, finish };
})();

var Module = { noExitRuntime: true };
