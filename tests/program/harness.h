#pragma once

#include <string>
#include <string_view>

#include "app/program.h"
#include "console/cp437.h"
#include "console/script_backend.h"
#include "screens.h"

namespace varo::testing {

// A console on a key script with the editing state the fields share.
struct FieldHarness {
    explicit FieldHarness(std::string_view script, CursorState initial = {})
        : backend(ParseKeyScript(script), initial), console(backend), io{console, state} {}

    std::string Row(int row) const { return console.screen().RowText(row); }
    std::string Cells(int row, int from, int to) const {
        return Row(row).substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
    }
    std::uint8_t Attr(int row, int column) const { return console.screen().At(row, column).attr; }
    // The screen as a UTF-8 picture, one line a row, to compare with a
    // picture written in the test.
    std::string Picture() const {
        std::string out;
        for (int row = 1; row <= kRows; ++row) {
            for (int column = 1; column <= kColumns; ++column)
                AppendUtf8(out, Cp437ToUnicode(console.screen().At(row, column).ch));
            out += '\n';
        }
        return out;
    }

    // The screen's colours as a picture (see screens::ColourMark).
    std::string ColourPicture() const {
        std::string out;
        for (int row = 1; row <= kRows; ++row) {
            for (int column = 1; column <= kColumns; ++column)
                out += screens::ColourMark(console.screen().At(row, column).ch, console.screen().At(row, column).attr);
            out += '\n';
        }
        return out;
    }

    ScriptBackend backend;
    Console console;
    EditingState state;
    FormIo io;
};

// The whole program on a key script; Run() returns its exit code, or
// kScriptEndedExitCode when the script ran out while it waited.
struct ProgramHarness : FieldHarness {
    explicit ProgramHarness(std::string_view script, CursorState initial = {})
        : FieldHarness(script, initial), program(console) {}

    int Run() {
        try {
            return RunProgram(program);
        } catch (const SessionEnd& end) {
            return end.exit_code;
        }
    }

    Program program;
};

}  // namespace varo::testing
