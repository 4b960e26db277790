// The page's keys: which of the browser's keys are the program's, the key
// buttons and a phone's typing as the Windows key events the program maps
// to PC keys, and the one key that leaves the screen for the page's
// controls and comes back. The page keeps the PC's keys the program uses
// and gives the browser everything else: zoom, copy, find, its menus.
"use strict";

const VaroKeys = (page => {
  // The key that moves between the screen and the page's controls: F9,
  // which the program has no use for and browsers leave to pages.
  const kLeaveKey = "F9";
  // The keys the program uses as they are (with Shift too, which the PC's
  // keys mostly ignore), besides every key that types a character.
  const kProgramKeys = new Set([
    "Enter", "Tab", "Backspace", "Escape", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Home", "End",
    "PageUp", "PageDown", "Insert", "Delete", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "PrintScreen",
  ]);
  // With Ctrl: clear the field, clear to its end, bring its text back,
  // print; and the grey and function keys, which the PC gave codes of their
  // own (Ctrl-Home, Ctrl-End) or refused. Ctrl with another letter, a
  // digit, Tab, PgUp or PgDn is the browser's (copy, find, zoom, its tabs).
  const kProgramCtrlLetters = "YDUP";
  const kProgramCtrlKeys = new Set([
    "Home", "End", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Insert", "Delete", "Backspace", "Enter",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "PrintScreen",
  ]);
  const kModifiers = new Set(["Shift", "Control", "Alt", "Meta", "AltGraph", "CapsLock", "NumLock", "OS"]);
  // Set-1 scan codes of the letters and digits, for Alt with a key.
  const kScanRows = [["1234567890", 0x02], ["QWERTYUIOP", 0x10], ["ASDFGHJKL", 0x1e], ["ZXCVBNM", 0x2c]];
  // The key buttons' Windows key events: virtual key, character, Shift.
  const kButtons = {
    F1: [0x70, 0], F2: [0x71, 0], F3: [0x72, 0], F4: [0x73, 0], F5: [0x74, 0], F6: [0x75, 0], F7: [0x76, 0],
    F8: [0x77, 0], Esc: [0x1b, 27], Ins: [0x2d, 0], Del: [0x2e, 0], Home: [0x24, 0], End: [0x23, 0],
    Left: [0x25, 0], Up: [0x26, 0], Down: [0x28, 0], Right: [0x27, 0], PgUp: [0x21, 0], PgDn: [0x22, 0],
    Tab: [0x09, 9], ShiftTab: [0x09, 9, true], Enter: [0x0d, 13], Space: [0x20, 32], Backspace: [0x08, 8],
    PrtSc: [0x2c, 0],
    // The answers to the program's questions, which a phone's decimal pad lacks.
    Y: [0x59, 0x79], N: [0x4e, 0x6e],
  };
  // What a browser's key with no character of its own types on the PC.
  const kKeyCharacters = { Enter: 13, Tab: 9, Backspace: 8, Escape: 27 };
  // The keypad's decimal key, a point on the PC whatever the layout writes.
  const kKeypadDecimal = "NumpadDecimal", kDecimalKey = 0x6e;

  const screen = page.screen;
  const typing = document.getElementById("typing");
  const keys = document.getElementById("keys");

  function keyEvent(virtualKey, character, mods = {}) {
    return { virtualKey, scanCode: mods.scanCode ?? scanCodeOf(virtualKey), character, ctrl: mods.ctrl ? 1 : 0,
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

  const altGrOf = e => Boolean(e.getModifierState && e.getModifierState("AltGraph"));
  const typesCharacter = e => Array.from(e.key).length === 1;

  // A browser key as the Windows console reports it: the key codes of
  // KeyboardEvent are Windows virtual-key codes.
  function fromKeyboard(e) {
    const altGr = altGrOf(e);
    if (e.code === kKeypadDecimal && typesCharacter(e) && !e.ctrlKey && !e.altKey) return keyEvent(kDecimalKey, 0x2e);
    let character = typesCharacter(e) ? e.key.codePointAt(0) : kKeyCharacters[e.key] ?? 0;
    const ctrl = e.ctrlKey && !altGr;
    if (ctrl && e.keyCode >= 0x41 && e.keyCode <= 0x5a) character = e.keyCode - 0x40;  // Ctrl-A is 1
    return keyEvent(e.keyCode, character, { ctrl, alt: e.altKey && !altGr, shift: e.shiftKey });
  }

  // Whether the program uses the key, which it then takes from the browser.
  // Alt with a key is the program's, which refuses it as the PC did.
  function programs(e) {
    if (kModifiers.has(e.key) || e.metaKey || e.isComposing || e.keyCode === 229) return false;
    const altGr = altGrOf(e), ctrl = e.ctrlKey && !altGr, alt = e.altKey && !altGr;
    if (/^F(9|1[0-2])$/.test(e.key)) return false;
    if (alt) return true;
    if (ctrl) return kProgramCtrlKeys.has(e.key) || (kProgramCtrlLetters.includes(String.fromCharCode(e.keyCode)) &&
                                                      !e.shiftKey);
    return typesCharacter(e) || kProgramKeys.has(e.key);
  }

  // The screen has the keys when it (or a phone's typing) has the focus,
  // or when nothing on the page has: the page's other controls keep theirs.
  function onScreen(e) {
    const target = e.target;
    return target === screen || target === typing || target === document.body || target === document.documentElement;
  }

  // The page's controls after the screen, in their order.
  function firstControl() {
    return [...document.querySelectorAll("#ended button, #keys button, #plan input, #plan button, #plan a[href]")]
      .find(el => el.offsetParent !== null && !el.disabled);
  }

  function onKeyDown(e) {
    if (e.key === kLeaveKey && !e.ctrlKey && !e.altKey && !e.metaKey && !e.shiftKey) {
      e.preventDefault();
      (onScreen(e) ? firstControl() : screen)?.focus();
      return;
    }
    if (page.ended || !onScreen(e) || !programs(e)) return;
    e.preventDefault();
    if (e.key === "PrintScreen") printKeyDown = true;
    page.queue(fromKeyboard(e));
  }

  // Windows gives a browser only the Print key's release, when it gives it
  // at all: that release is the key press.
  let printKeyDown = false;
  function onKeyUp(e) {
    if (e.key !== "PrintScreen" || page.ended || !onScreen(e)) return;
    if (!printKeyDown) page.queue(fromKeyboard(e));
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
      page.queue(keyEvent(digit ? code : ch === "." ? 0xbe : 0, code, { scanCode: 0 }));
    }
    typing.value = "";
  }

  // The input is kept empty, so a delete there changes nothing and sends no
  // input event: it is taken before.
  function onBeforeInput(e) {
    if (!e.inputType || !e.inputType.startsWith("delete")) return;
    e.preventDefault();
    page.queue(keyEvent(0x08, 8));
  }

  function onButton(e) {
    const button = e.target.closest("button[data-key]");
    if (!button || page.ended) return;
    const [virtualKey, character, shift] = kButtons[button.dataset.key];
    page.queue(keyEvent(virtualKey, character, { shift }));
  }

  // A tap on the screen brings up a phone's keyboard, once the tap's own
  // mouse events have focused the screen; a mouse leaves the focus on the
  // screen itself, so that what it drags over stays selected.
  let tapped = false;
  function onScreenClick() {
    if (!tapped || page.ended) return;
    typing.focus({ preventScroll: true });
  }

  document.addEventListener("keydown", onKeyDown);
  document.addEventListener("keyup", onKeyUp);
  typing.addEventListener("input", onInput);
  typing.addEventListener("beforeinput", onBeforeInput);
  keys.addEventListener("click", onButton);
  screen.addEventListener("pointerdown", e => { tapped = e.pointerType === "touch"; });
  screen.addEventListener("click", onScreenClick);
  // A key button tapped or clicked leaves the focus where the typing goes.
  keys.addEventListener("mousedown", e => e.preventDefault());
  // The screen has the keys from the start.
  screen.focus({ preventScroll: true });

  return { programs };
})(VaroPage);
