// A field drawn at rest, as the editors leave it.
#include "form/field_view.h"

#include <string>

#include "form/colours.h"
#include "form/text.h"

namespace varo {

void ShowFieldAtRest(Console& console, int row, int col, std::string_view text, int width) {
    console.SetColour(kPromptColours.fg, kPromptColours.bg);
    console.Locate(row, col - 1);
    console.PutText(" " + PadText(text, width));
}

}  // namespace varo
