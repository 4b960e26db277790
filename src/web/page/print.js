// Printing in the page: the sheet the program hands over, alone on the
// paper, through the browser's print dialog.
"use strict";

const VaroPrint = (() => {
  const sheet = document.createElement("pre");
  sheet.id = "print-sheet";
  sheet.setAttribute("aria-hidden", "true");
  document.body.appendChild(sheet);
  // Only a print the program asked for shows the sheet alone; the
  // browser's own print of the page prints the page.
  window.addEventListener("afterprint", () => document.documentElement.classList.remove("printing-sheet"));

  // Called by the program with the sheet's text; the dialog opens once the
  // program has shown its answer and waits for a key again.
  function print(text) {
    sheet.textContent = text;
    document.documentElement.classList.add("printing-sheet");
    setTimeout(() => window.print(), 0);
  }

  return { print, sheet };
})();
