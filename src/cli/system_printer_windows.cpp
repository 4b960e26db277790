// The system's printing on Windows: the sheet in a text file of its own,
// printed on the default printer by PowerShell's Out-Printer, which every
// supported Windows has; text for a printer ends its lines CRLF.
#include <windows.h>

#include "cli/command.h"
#include "cli/print_jobs.h"
#include "cli/windows_text.h"

namespace varo {
namespace {

// The sheet's file, gone once its print has ended or been given up.
class PrintOfAFile final : public PrintJob {
public:
    PrintOfAFile(std::wstring path, std::unique_ptr<PrintJob> print) : path_(std::move(path)), print_(std::move(print)) {}
    ~PrintOfAFile() override {
        print_.reset();
        DeleteFileW(path_.c_str());
    }
    std::optional<std::string> Outcome() override { return print_->Outcome(); }
    std::string Underway() const override { return print_->Underway(); }

private:
    std::wstring path_;
    std::unique_ptr<PrintJob> print_;
};

// A new file in the user's temporary folder holding the text as UTF-8
// with a byte-order mark, as Windows's own text files have it; "" when it
// cannot be written.
std::wstring TemporaryTextFile(std::string_view text) {
    wchar_t folder[MAX_PATH + 1];
    wchar_t path[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"var", 0, path) == 0) return {};
    const HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileW(path);
        return {};
    }
    const std::string bytes = "\xEF\xBB\xBF" + std::string(text);
    DWORD written = 0;
    const bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                       written == bytes.size();
    CloseHandle(file);
    if (!whole) {
        DeleteFileW(path);
        return {};
    }
    return path;
}

// A PowerShell string that is the path, quoted as a literal.
std::string QuotedForPowerShell(const std::string& path) {
    std::string quoted = "'";
    for (char ch : path) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
    return quoted + "'";
}

}  // namespace

const std::string_view kPrintedLineEnd = "\r\n";

std::unique_ptr<PrintJob> StartSystemPrint(std::string text, std::chrono::milliseconds time_limit,
                                           std::function<void()> ended) {
    const std::string powershell = platform::FoundOnPath("powershell");
    if (powershell.empty())
        return AnsweredPrint("Printing failed: no PowerShell to print with; set VARO_PRINT, as README.txt says");
    const std::wstring file = TemporaryTextFile(text);
    if (file.empty()) return AnsweredPrint("Printing failed: the sheet could not be written to the temporary folder");
    const std::string script =
        "Get-Content -LiteralPath " + QuotedForPowerShell(platform::Utf8(file)) + " -Encoding UTF8 | Out-Printer";
    std::unique_ptr<PrintJob> print =
        StartCommandPrint("PowerShell", "the default printer",
                          {powershell, "-NoProfile", "-NonInteractive", "-Command", "\"" + script + "\""}, "",
                          time_limit, std::move(ended));
    return std::make_unique<PrintOfAFile>(file, std::move(print));
}

}  // namespace varo
