// What a screen reader is told as the screen changes: the words that
// changed for the user (a field's text, the message, the links), a panel at
// a time, never the frame. The screen's rows stay text to read at will.
"use strict";

const VaroSaid = (page => {
  const said = document.getElementById("said");
  // The frame's and the panels' lines and blocks are drawing, not words.
  const kDrawing = /[\u2500-\u259f]/g;
  // The lines that run down through a row, which part it into panels.
  const kDownLines = new Set("│┤╡╢╣║╞╟╠├┼╪╫╬");

  // A row's words as runs of text between gaps of two blanks or more, each
  // with its column, in the panels the row's down lines make.
  function panelsOf(text) {
    const chars = Array.from(text), panels = [];
    let start = 0;
    const close = end => {
      const words = [];
      const plain = chars.slice(start, end).join("").replace(kDrawing, " ");
      for (const m of plain.matchAll(/\S+(?: \S+)*/g)) words.push({ at: start + m.index, text: m[0] });
      panels.push(words);
    };
    chars.forEach((ch, i) => {
      if (!kDownLines.has(ch)) return;
      close(i);
      start = i + 1;
    });
    close(chars.length);
    return { panels, shape: chars.map(ch => (kDownLines.has(ch) ? "|" : " ")).join("") };
  }

  const wordsOf = panels => panels.flat().map(w => w.text).join(" ");

  // The words of each panel that the last frame did not show there, read a
  // panel at a time down the rows that share its shape: the two link
  // panels of the settings screen are read one after the other.
  function changedWords(before, after) {
    const lines = [];
    let r = 0;
    while (r < after.length) {
      let end = r + 1;
      while (end < after.length && after[end].shape === after[r].shape) ++end;
      for (let p = 0; p < after[r].panels.length; ++p) {
        for (let row = r; row < end; ++row) {
          const old = before[row].shape === after[row].shape ? before[row].panels[p] : [];
          const fresh = after[row].panels[p].filter(w => !old.some(o => o.at === w.at && o.text === w.text));
          if (fresh.length) lines.push(fresh.map(w => w.text).join(" "));
        }
      }
      r = end;
    }
    return lines;
  }

  function say(lines) {
    let text = lines.join("\n");
    if (!text) return;
    // The same words again are still news: a change of text makes them so.
    if (text === said.textContent) text += "\u00a0";
    said.textContent = text;
  }

  // The first frame tells where the user is: the cursor's row; each later
  // one what changed, and the cursor's row where the cursor moved to
  // another row that did not change.
  let shown = null, cursorRow = 0;
  function onFrame({ rows, cursor }) {
    const frame = rows.map(panelsOf);
    const row = cursor && cursor.visible ? cursor.row : 0;
    const lines = [];
    if (row && (shown === null || (row !== cursorRow && rows[row - 1] === shown.rows[row - 1])))
      lines.push(wordsOf(frame[row - 1].panels));
    if (shown !== null) lines.push(...changedWords(shown.frame, frame).filter(line => line !== lines[0]));
    say(lines);
    shown = { rows, frame };
    cursorRow = row;
  }

  page.watchFrames(onFrame);
  // A new start is told as the first frame was.
  document.querySelector("[data-restart]").addEventListener("click", () => { shown = null; });
})(VaroPage);
