// The page's side of varo: draws the rows and the cursor at a size that
// follows the window and the browser's zoom, queues the key events the
// page's keys give (keys.js), plays the tones, and starts the program again
// once it ends.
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
  // The narrowest cell, in device pixels, in which a double line is two.
  const kLeastCellPixels = 6;
  // Tones that may wait for the one before; the rest are dropped.
  const kMostPendingTones = 15;

  const screen = document.getElementById("screen");
  const ended = document.getElementById("ended");
  const keys = document.getElementById("keys");
  const hint = document.getElementById("screen-hint");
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

  // The size of the screen follows the window as it would be at the
  // browser's 100%, and the zoom then scales it as it scales any text: at
  // 200% the screen is twice as large and the page scrolls. On a phone
  // the layout stays the window's and fingers zoom in.
  const zoom = browserZoom();

  // The largest font at which 80 x 25 cells fit that window beside the key
  // buttons: in portrait the width decides, in landscape the height. Zoomed
  // in, the keys' rows are the zoom's (more of them, in a narrower layout),
  // and the screen alone is fitted, the keys below it. Cells are at least 6
  // device pixels wide, the least that draws a double line as two: a
  // narrower window scrolls.
  function fit() {
    const chPerPx = advanceAt(100) / 100;
    const dpr = window.devicePixelRatio || 1, z = zoom.now();
    // Where the page's style sets the keys beside the screen (a phone held
    // sideways), they take from its width, not its height.
    const beside = getComputedStyle(screen.parentElement).flexDirection === "row";
    const keysBox = keys.hidden ? { width: 0, height: 0 } : keys.getBoundingClientRect();
    const below = z > 1 || beside ? 0 : keysBox.height + hint.getBoundingClientRect().height;
    const width = document.documentElement.clientWidth * z - 8 - (beside ? keysBox.width + 8 : 0);
    const height = window.innerHeight * z - below - 24;
    const fitted = Math.min(width / kColumns / chPerPx, height / kRows / (2 * chPerPx), 24);
    // Cells twice as high as wide, as the PC's 8 x 16, and each a whole
    // number of device pixels wide where layout can hold that width exactly
    // (it counts in 64ths of a pixel), so that drawn lines meet without a
    // seam and every column stays in line; the letters are spaced to it.
    const size = Math.max(kLeastCellPixels / dpr / chPerPx, fitted);
    // The advance is measured again at the size chosen: hinting rounds it.
    screen.style.fontSize = size + "px";
    const advance = advanceAt(size);
    const onPixels = Math.max(kLeastCellPixels, Math.floor(advance * dpr)) / dpr;
    cell = { w: Number.isInteger(onPixels * 64) ? onPixels : Math.floor(advance * 64) / 64 };
    cell.h = Math.round(2 * cell.w * dpr) / dpr;
    screen.style.letterSpacing = cell.w - advance + "px";
    screen.style.setProperty("--cell-w", cell.w + "px");
    screen.style.setProperty("--cell-h", cell.h + "px");
    screen.style.width = cell.w * kColumns + "px";
    drawnStyle.textContent = drawnGlyphStyles();
    cursorState && placeCursor();
  }

  // The browser's zoom, which no browser states. Chromium gives the
  // window's outside size in screen pixels and its inside in CSS pixels,
  // so their ratio is the zoom at start: the width's, where the height's
  // (which has the toolbars besides) is as large (a window's frame makes it
  // a little over 1 at 100%; a zoom under 100% needs nothing, as the
  // screen fits).
  // A change of zoom is seen as the device pixels to a CSS pixel changing
  // while the window's size in device pixels stays, which Firefox shows too.
  // A phone zooms with fingers, which leaves the layout as it is.
  function browserZoom() {
    const touch = matchMedia("(pointer: coarse)").matches;
    const metrics = () => {
      const dpr = window.devicePixelRatio || 1;
      return { dpr, deviceWidth: window.innerWidth * dpr };
    };
    const fromWindow = () => {
      const ratio = window.outerWidth / window.innerWidth;
      return !touch && ratio > 1.05 && window.outerHeight >= window.innerHeight * ratio ? Math.min(ratio, 5) : 1;
    };
    // The outside size is 0 until the window has shown the page.
    let zoom = null, seen = metrics();
    return {
      now() {
        const next = metrics();
        const scaled = next.dpr / seen.dpr, sameWindow = Math.abs(next.deviceWidth / seen.deviceWidth - 1) < 0.02;
        if (zoom === null) zoom = window.outerWidth > 0 ? fromWindow() : null;
        else if (!touch && Math.abs(scaled - 1) > 0.01 && sameWindow) zoom *= scaled;
        seen = next;
        return zoom ?? 1;
      },
    };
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

  function takeEvent() { return events.shift() ?? null; }

  // Ends the program's wait without a key, as when a print has answered.
  function interrupt() { if (wake) wake(); }

  // What watches each finished frame (the screen reader's words): the
  // program waits for a key once it has drawn all that a key changed.
  const frameWatchers = [];
  function watchFrames(watch) { frameWatchers.push(watch); }
  function frameShown() {
    const frame = { rows: rows.map(row => row.textContent), cursor: cursorState };
    for (const watch of frameWatchers) watch(frame);
  }

  function awaitInput(milliseconds) {
    frameShown();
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

  // The program's own way out: the screen blank, as the PC left it, the
  // key buttons gone with the program, and the offer to start again
  // where the keys go, so that Enter takes it.
  function finish() {
    for (let r = 1; r <= kRows; ++r) showRow(r, " ".repeat(kColumns), new Uint8Array(kColumns).fill(0x07));
    cursor.hidden = true;
    cursorState = null;
    events.length = 0;
    ended.hidden = false;
    keys.hidden = hint.hidden = true;
    ended.querySelector("[data-restart]").focus();
  }

  // The focus leaves the button before it is hidden: a hidden button keeps
  // it (and the keys typed) until the browser next lays the page out.
  function restart() {
    screen.focus({ preventScroll: true });
    ended.hidden = true;
    keys.hidden = hint.hidden = false;
    Module.callMain([]);
  }

  // A triple click selects the row it is on, as it would a line of text:
  // the row's cells are boxes of their own, which would bound it.
  function selectRow(e) {
    const row = e.detail === 3 && e.target.closest && e.target.closest("[data-row]");
    if (row) getSelection().selectAllChildren(row);
  }

  build();
  fit();
  screen.addEventListener("click", selectRow);
  window.addEventListener("resize", fit);
  window.addEventListener("load", fit);
  ended.querySelector("[data-restart]").addEventListener("click", restart);
  if (document.fonts) document.fonts.ready.then(fit);

  return { showRow, showCursor, takeEvent, awaitInput, interrupt, tone, finish, queue, watchFrames, screen,
           get ended() { return !ended.hidden; } };
})();

var Module = { noExitRuntime: true };
