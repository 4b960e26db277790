// The list picker: one item shown at a time, stepped with the arrow keys.
#include "form/list_picker.h"

#include <algorithm>
#include <cctype>

#include "form/colours.h"
#include "form/field_view.h"
#include "form/text.h"

namespace varo {

namespace {

class ListPicker {
public:
    ListPicker(FormIo& io, std::span<const std::string_view> texts, std::string_view list, int row, int col,
               NavKeyMask mask)
        : io_(io), c_(io.console), s_(io.state), texts_(texts), row_(row), col_(col), FieldColumn(col - 1),
          keys_(FieldKeyList(mask)), PickWidth(PickerWidth(texts, list)) {
        count_ = ParseItemList(list, items_);
    }

    ExitCode Run(int& selected) {
        c_.SetColour(kEditingColours.fg, kEditingColours.bg);
        s_.InsertOn = !s_.InsertOn;
        ToggleInsert(io_);
        if (selected < 1 || selected > count_) selected = count_ > 0 ? 1 : 0;
        Show(selected);
        const int entry_position = selected;
        const int saved_fg = s_.FieldFg;
        const int saved_bg = s_.FieldBg;
        s_.FieldFg = kEditingColours.fg;
        s_.FieldBg = kEditingColours.bg;
        ShowMessage(io_, "");

        ExitCode exit = 0;
        for (;;) {
            int current = selected;
            bool show_again = false;
            const KeyCode key = WaitKey(io_);
            const int entry = IsMove(key) ? 0 : FindKeyEntry(keys_, key);
            if (key == KeyInsert) {
                ToggleInsert(io_);
                show_again = true;
            } else if (IsLetter(key)) {
                current = NextStartingWith(selected, static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))));
            } else if (key == KeyLeft || key == KeyBackspace) {
                current = current > 1 ? current - 1 : count_;
            } else if (key == KeyRight || key == KeySpace) {
                current = current < count_ ? current + 1 : std::min(1, count_);
            } else if (IsLeavingEntry(entry)) {
                exit = ExitCodeTable[static_cast<std::size_t>(entry)];
                break;
            } else if (entry == kEntryCtrlU) {
                current = entry_position;
                show_again = true;
            } else if (entry == kEntryEsc) {
                if (AskYesNo(io_, kAbortQuestion)) {
                    exit = kExitEsc;
                    break;
                }
                ShowMessage(io_, "");
                show_again = true;
            }
            if (current == selected && !show_again) {
                Beep(io_);
                ShowMessage(io_, PickHint);
            } else {
                ShowMessage(io_, "");
                selected = current;
                Show(selected);
            }
        }

        s_.FieldFg = saved_fg;
        s_.FieldBg = saved_bg;
        SetCursorMode(io_, CursorStyle::kHidden);
        ShowFieldAtRest(c_, row_, col_, Text(selected), PickWidth);
        s_.CursorCol = static_cast<int>(Text(selected).size()) + col_;
        ShowMessage(io_, "");
        return exit;
    }

private:
    // The text of the item at a list position; item numbers the caller's
    // array does not hold show as empty.
    std::string_view Text(int position) const {
        if (position < 1 || position > count_) return {};
        const int item = items_[static_cast<std::size_t>(position)];
        return item >= 0 && static_cast<std::size_t>(item) < texts_.size() ? texts_[static_cast<std::size_t>(item)]
                                                                            : std::string_view();
    }

    void Show(int position) {
        c_.Locate(row_, FieldColumn);
        c_.PutText(" " + PadText(Text(position), PickWidth));
        c_.Locate(row_, col_ + static_cast<int>(Text(position).size()));
    }

    // ASCII letters only, whatever the locale: a code-page-437 byte typed
    // (0xE1, ß) is no letter to choose a model by.
    static bool IsLetter(const KeyCode& key) {
        return key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z'));
    }
    static bool IsMove(const KeyCode& key) {
        return key == KeyInsert || IsLetter(key) || key == KeyLeft || key == KeyBackspace || key == KeyRight ||
               key == KeySpace;
    }
    static bool IsLeavingEntry(int entry) {
        return entry == kEntryUp || entry == kEntryDown || entry == kEntryPgUp || entry == kEntryPgDn ||
               entry == kEntryTab || entry == kEntryEnter;
    }

    int NextStartingWith(int from, char letter) const {
        if (count_ == 0) return from;
        int current = from;
        do {
            current = current < count_ ? current + 1 : 1;
            const std::string_view text = Text(current);
            if (!text.empty() && text[0] == letter) break;
        } while (current != from);
        return current;
    }

    FormIo& io_;
    Console& c_;
    EditingState& s_;
    std::span<const std::string_view> texts_;
    const int row_;
    const int col_;
    const int FieldColumn;
    const std::string keys_;
    const int PickWidth;
    ItemNumbers items_{};
    int count_ = 0;
};

}  // namespace

ExitCode PickFromList(FormIo& io, std::span<const std::string_view> texts, std::string_view list, int row, int col,
                      int& selected, NavKeyMask mask) {
    return ListPicker(io, texts, list, row, col, mask).Run(selected);
}

int PickerWidth(std::span<const std::string_view> texts, std::string_view list) {
    ItemNumbers items{};
    const int count = ParseItemList(list, items);
    std::size_t widest = 0;
    for (int p = 1; p <= count; ++p) {
        const int item = items[static_cast<std::size_t>(p)];
        if (item >= 0 && static_cast<std::size_t>(item) < texts.size())
            widest = std::max(widest, texts[static_cast<std::size_t>(item)].size());
    }
    return static_cast<int>(widest) + 1;
}

}  // namespace varo
