// Paths, arguments and the environment outside the ANSI code page on
// Windows: this test program has no manifest, so its code page is the
// system's, as on a Windows older than the UTF-8 code page.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/platform.h"

namespace varo {
namespace {

std::wstring Wide(const std::string& utf8) {
    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    wide.pop_back();
    return wide;
}

const char* const kNames[] = {"план дир", "計画", "😀 emoji", "Bäckerei"};

TEST(WindowsFiles, OpensAPathInAnyScript) {
    for (const std::string name : kNames) {
        const std::string folder = name, file = name + "\\" + name + ".csv";
        ASSERT_TRUE(CreateDirectoryW(Wide(folder).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) << name;
        const HANDLE h = CreateFileW(Wide(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << name;
        DWORD written = 0;
        WriteFile(h, name.data(), static_cast<DWORD>(name.size()), &written, nullptr);
        CloseHandle(h);

        const int fd = platform::OpenForReading(file);
        ASSERT_GE(fd, 0) << name << ": " << std::strerror(errno);
        char buffer[64] = {};
        EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(platform::ReadSome(fd, buffer, sizeof buffer))), name);
        platform::CloseFile(fd);
        errno = 0;
        EXPECT_EQ(platform::OpenForReading(folder), -1) << name;
        EXPECT_EQ(errno, EISDIR) << name;

        DeleteFileW(Wide(file).c_str());
        RemoveDirectoryW(Wide(folder).c_str());
    }
}

TEST(WindowsFiles, ReadsTheEnvironmentInAnyScript) {
    for (const std::string value : kNames) {
        _wputenv((L"VARO_TEST_VALUE=" + Wide(value)).c_str());
        EXPECT_EQ(platform::EnvironmentValue("VARO_TEST_VALUE").value_or("(unset)"), value);
    }
    _wputenv(L"VARO_TEST_VALUE=");
    EXPECT_FALSE(platform::EnvironmentValue("VARO_TEST_VALUE").has_value());
}

// This program again, with the names as its arguments; the child checks
// them (the test below) and its exit code says how it went.
TEST(WindowsFiles, TakesArgumentsInAnyScript) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" --gtest_filter=WindowsFiles.ChildArguments";
    for (const std::string name : kNames) line += L" \"" + Wide(name) + L"\"";
    _wputenv(L"VARO_TEST_CHILD=1");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    _wputenv(L"VARO_TEST_CHILD=");
    WaitForSingleObject(process.hProcess, 30000);
    DWORD code = 99;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    EXPECT_EQ(code, 0u) << "the child found other arguments";
}

TEST(WindowsFiles, ChildArguments) {
    if (std::getenv("VARO_TEST_CHILD") == nullptr) GTEST_SKIP() << "run by TakesArgumentsInAnyScript";
    const std::vector<std::string> arguments = platform::Arguments(__argc, __argv);
    ASSERT_GE(arguments.size(), std::size(kNames));
    const std::vector<std::string> last(arguments.end() - std::size(kNames), arguments.end());
    EXPECT_EQ(last, std::vector<std::string>(std::begin(kNames), std::end(kNames)));
}

}  // namespace
}  // namespace varo
