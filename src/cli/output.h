// Standard output with its failures kept, and lines on standard error.
#pragma once

#include <string>
#include <string_view>

namespace varo {

// Standard output with every write checked: the first failure is kept,
// and nothing more is written after it.
class CheckedOutput {
public:
    explicit CheckedOutput(int fd);
    bool Write(std::string_view bytes);
    // Closes the output, which reports what a delayed write could not do.
    bool Close();
    // "varo: standard output: No space left on device"
    std::string Message() const;

private:
    bool Send(std::string_view bytes);

    int fd_;
    // Where writes must end on whole characters: the start of a character
    // that the last write cut, held for the next.
    bool whole_characters_;
    std::string held_;
    int failure_ = 0;
};

// How much of text ends on a whole UTF-8 character: all of it but a
// character's first bytes at its end.
std::size_t WholeCharacters(std::string_view text);

// One line on standard error, with its line end, in one write: waited
// for where the descriptor is not ready (stderr may share a non-blocking
// pipe with stdout), so no diagnostic is lost.
void SayOnStandardError(std::string_view line);

}  // namespace varo
