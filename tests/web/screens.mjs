// The screens the program tests compare with, read from their C++ header,
// so the page is held to the same pictures as the terminal.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

const header = readFileSync(fileURLToPath(new URL("../screens/screens.h", import.meta.url)), "utf8");

// The picture named kName, as its 25 lines.
export function picture(name) {
  const found = header.match(new RegExp(`${name} = R"\\(\\n([\\s\\S]*?)\\n\\)";`));
  if (!found) throw new Error(`no picture ${name} in screens.h`);
  return found[1].split("\n");
}

export const blankScreen = Array(25).fill(" ".repeat(80));
