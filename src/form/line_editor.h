// The line editor of the frequency fields.
#pragma once

#include <string>
#include <string_view>

#include "form/keys.h"
#include "form/message.h"

namespace varo {

// Edits text in place on one row, its first character at col, showing at
// most maxLen characters between a leading and a trailing blank. Returns
// how the field was left (see ExitCodeTable; kExitEsc after a confirmed
// abort). The cursor and everything written stay within the field.
ExitCode EditLine(FormIo& io, std::string& text, int row, int col, int maxLen, std::string_view allowed,
                  NavKeyMask mask);

}  // namespace varo
