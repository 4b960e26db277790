// The line editor: typing, insert and overwrite, cursor keys and the field's ways out.
#include "form/line_editor.h"

#include <algorithm>
#include <optional>

#include "form/colours.h"
#include "form/field_view.h"
#include "form/text.h"

namespace varo {
namespace {

class LineEditor {
public:
    LineEditor(FormIo& io, std::string& text, int row, int col, int max_len, std::string_view allowed,
               NavKeyMask mask)
        : io_(io), c_(io.console), s_(io.state), text_(text), row_(row), FieldColumn(col - 1),
          max_len_(std::max(max_len, 0)), allowed_(allowed), keys_(FieldKeyList(mask)) {}

    ExitCode Run() {
        Enter();
        for (;;) {
            c_.Locate(row_, FieldColumn + s_.CursorCol);
            const KeyCode key = WaitKey(io_);
            if (const auto exit = Handle(key)) {
                Leave();
                return *exit;
            }
        }
    }

private:
    int Length() const { return static_cast<int>(text_.size()); }

    void Enter() {
        text_ = TrimRight(text_);
        saved_fg_ = s_.FieldFg;
        saved_bg_ = s_.FieldBg;
        s_.FieldFg = kEditingColours.fg;
        s_.FieldBg = kEditingColours.bg;
        c_.SetColour(kEditingColours.fg, kEditingColours.bg);
        if (Length() < s_.CursorCol)
            s_.CursorCol = Length() + 1;
        else if (s_.CursorCol < 1)
            s_.CursorCol = 1;
        // A text longer than the field is shown cut; the cursor stays inside.
        s_.CursorCol = std::min(s_.CursorCol, max_len_ + 1);
        c_.Locate(row_, FieldColumn);
        EntryText = text_;
        c_.PutText(" " + PadText(text_, max_len_) + " ");
        s_.InsertOn = !s_.InsertOn;
        ToggleInsert(io_);
    }

    // Rewrites the text from the cursor to the field's trailing blank.
    void RepaintTail() {
        const int count = max_len_ - s_.CursorCol + 1;
        std::string tail;
        if (count > 0 && s_.CursorCol <= Length()) tail = text_.substr(static_cast<std::size_t>(s_.CursorCol - 1),
                                                                       static_cast<std::size_t>(count));
        c_.PutText(tail + " ");
    }

    void Type(char ch) {
        const auto at = static_cast<std::size_t>(s_.CursorCol - 1);
        if (s_.InsertOn) {
            text_.insert(at, 1, ch);
            RepaintTail();
        } else {
            c_.PutText(std::string(1, ch));
            if (Length() < s_.CursorCol)
                text_ += ch;
            else
                text_[at] = ch;
        }
        ShowMessage(io_, "");
        ++s_.CursorCol;
    }

    // Blanks from the cursor on, as far as the text reaches but never past
    // the field's last text column.
    void BlankFrom(int position) {
        const int count = std::min(Length(), max_len_) - position + 1;
        if (count > 0) c_.PutText(std::string(static_cast<std::size_t>(count), ' '));
    }

    std::optional<ExitCode> Handle(const KeyCode& key) {
        if (s_.CursorCol <= max_len_ && key.size() == 1 && allowed_.find(key[0]) != std::string_view::npos) {
            Type(key[0]);
            return std::nullopt;
        }
        const int entry = FindKeyEntry(keys_, key);
        if (entry == 0) {
            Beep(io_);
            ShowMessage(io_, "Invalid character");
            return std::nullopt;
        }
        ShowMessage(io_, "");
        switch (entry) {
            case kEntryUp: case kEntryDown: case kEntryPgUp: case kEntryPgDn: case kEntryTab: case kEntryEnter:
                text_ = TrimRight(text_.substr(0, static_cast<std::size_t>(max_len_)));
                return ExitCodeTable[static_cast<std::size_t>(entry)];
            case kEntryBackspace:
                if (s_.CursorCol > 1) {
                    --s_.CursorCol;
                    if (s_.CursorCol <= Length()) text_.erase(static_cast<std::size_t>(s_.CursorCol - 1), 1);
                    c_.Locate(row_, FieldColumn + s_.CursorCol);
                    RepaintTail();
                }
                break;
            case kEntryDelete:
                if (s_.CursorCol <= max_len_) {
                    if (s_.CursorCol <= Length()) text_.erase(static_cast<std::size_t>(s_.CursorCol - 1), 1);
                    RepaintTail();
                }
                break;
            case kEntryLeft:
                if (s_.CursorCol > 1) --s_.CursorCol;
                break;
            case kEntryRight:
                if (s_.CursorCol <= Length() && s_.CursorCol <= max_len_) ++s_.CursorCol;
                break;
            case kEntryInsert: ToggleInsert(io_); break;
            case kEntryHome: s_.CursorCol = 1; break;
            case kEntryEnd:
                s_.CursorCol = std::min(static_cast<int>(TrimRight(text_).size()) + 1, max_len_ + 1);
                break;
            case kEntryCtrlY:
                s_.CursorCol = 1;
                c_.Locate(row_, FieldColumn + 1);
                BlankFrom(1);
                text_.clear();
                break;
            case kEntryCtrlD:
                BlankFrom(s_.CursorCol);
                text_.resize(static_cast<std::size_t>(std::min(Length(), s_.CursorCol - 1)));
                break;
            case kEntryCtrlU:
                s_.CursorCol = 1;
                text_ = EntryText;
                c_.Locate(row_, FieldColumn + 1);
                c_.PutText(PadText(text_, max_len_));
                break;
            case kEntryEsc:
                if (AskYesNo(io_, kAbortQuestion)) return kExitEsc;
                break;
            default:
                // Shift-Tab, and Ctrl-Home and Ctrl-End where a mask lets them
                // through: found, but the field is not left.
                break;
        }
        return std::nullopt;
    }

    void Leave() {
        SetCursorMode(io_, CursorStyle::kHidden);
        ShowFieldAtRest(c_, row_, FieldColumn + 1, text_, max_len_);
        c_.PutLine(" ");
        text_ = TrimRight(text_);
        s_.FieldFg = saved_fg_;
        s_.FieldBg = saved_bg_;
    }

    FormIo& io_;
    Console& c_;
    EditingState& s_;
    std::string& text_;
    const int row_;
    const int FieldColumn;
    const int max_len_;
    const std::string_view allowed_;
    const std::string keys_;
    std::string EntryText;
    int saved_fg_ = 0;
    int saved_bg_ = 0;
};

}  // namespace

ExitCode EditLine(FormIo& io, std::string& text, int row, int col, int maxLen, std::string_view allowed,
                  NavKeyMask mask) {
    return LineEditor(io, text, row, col, maxLen, allowed, mask).Run();
}

}  // namespace varo
