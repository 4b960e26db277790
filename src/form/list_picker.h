// The list picker of the model field.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "form/keys.h"
#include "form/message.h"

namespace varo {

// The hint shown when a key changes nothing in the picker.
inline constexpr std::string_view PickHint = "Use [\x1b] and [\x1a] to select and [RETURN] to confirm";

// Lets the user choose one item of list (an item list such as "1..6" over
// texts, indexed by item number) in a one-line field. selected is the
// position shown first and, on return, the position shown last (0 when the
// list names no item). Returns how the field was left.
ExitCode PickFromList(FormIo& io, std::span<const std::string_view> texts, std::string_view list, int row, int col,
                      int& selected, NavKeyMask mask);

// The picker's width for a list: its longest text and a blank.
int PickerWidth(std::span<const std::string_view> texts, std::string_view list);

}  // namespace varo
