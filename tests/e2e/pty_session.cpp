// A program on a pseudo-terminal, its screen read back through libvterm, answering as a terminal of the tests' table.
#include "pty_session.h"

#include "console/cp437.h"
#include "console/pc_keys.h"
#include "pty_terminfo.h"
#include "terminal_keys.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace varo::e2e {
namespace {

using Clock = std::chrono::steady_clock;

int ColourIndex(const VTermColor& c, bool is_fg) {
    if (is_fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    return 1000 + (c.rgb.red << 16 | c.rgb.green << 8 | c.rgb.blue);
}

// The job-control part of a shell: the job in its own process group in the
// terminal's foreground, the session leader waiting and passing on how it
// ended. Reports the job's pid through report_fd.
[[noreturn]] void RunJob(const SessionOptions& options, int report_fd) {
    signal(SIGHUP, SIG_IGN);
    signal(SIGTTOU, SIG_IGN);
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        tcsetpgrp(STDIN_FILENO, getpid());
        signal(SIGHUP, SIG_DFL);
        signal(SIGTTOU, SIG_DFL);
        if (options.stdin_not_a_tty) {
            const int null_fd = open("/dev/null", O_RDONLY);
            dup2(null_fd, STDIN_FILENO);
        }
        clearenv();
        for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(options.program.c_str()));
        for (const auto& a : options.args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(options.program.c_str(), argv.data());
        _exit(127);
    }
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    [[maybe_unused]] ssize_t n = write(report_fd, &job, sizeof job);
    close(report_fd);
    int status = 0;
    while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

}  // namespace

int OnTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* s = static_cast<PtySession*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) s->cursor_visible_ = value->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) s->cursor_shape_ = value->number;
    if (prop == VTERM_PROP_CURSORBLINK) s->cursor_blinks_ = value->boolean;
    if (prop == VTERM_PROP_ALTSCREEN) s->alt_screen_ = value->boolean;
    return 1;
}

int OnBell(void* user) {
    auto* session = static_cast<PtySession*>(user);
    ++session->bells_;
    session->bell_times_.push_back(std::chrono::steady_clock::now());
    session->bell_ends_.push_back(session->fed_);
    return 1;
}

namespace {
const VTermScreenCallbacks kCallbacks = {nullptr, nullptr, nullptr, OnTermProp, OnBell, nullptr, nullptr, nullptr};
}

termios PtySession::CookedModes() {
    termios t{};
    t.c_iflag = ICRNL | IXON | IUTF8 | BRKINT;
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = CS8 | CREAD | B38400;
    t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN | ECHOCTL | ECHOKE;
    const cc_t defaults[] = {3, 28, 127, 21, 4, 0, 1, 0, 17, 19, 26, 0, 18, 15, 23, 22};
    std::memcpy(t.c_cc, defaults, sizeof defaults);
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    return t;
}

PtySession::PtySession(SessionOptions options)
    : terminal_(options.terminal), hold_answers_(options.hold_answers), alternate_screen_(options.alternate_screen),
      rows_(options.rows), columns_(options.columns),
      term_(options.env.count("TERM") ? options.env.at("TERM") : ""), env_(options.env) {
    vt_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vt_, options.env.count("LANG") && options.env.at("LANG").find("UTF-8") != std::string::npos);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_set_callbacks(screen_, &kCallbacks, this);
    vterm_screen_reset(screen_, 1);
    vterm_input_write(vt_, options.users_settings.data(), options.users_settings.size());

    int report[2];
    if (pipe(report) != 0) throw std::runtime_error("pipe");
    termios modes = CookedModes();
    winsize size{static_cast<unsigned short>(rows_), static_cast<unsigned short>(columns_), 0, 0};
    leader_ = forkpty(&master_, nullptr, &modes, &size);
    if (leader_ < 0) throw std::runtime_error("forkpty");
    if (leader_ == 0) {
        close(report[0]);
        RunJob(options, report[1]);
    }
    close(report[1]);
    if (read(report[0], &job_, sizeof job_) != sizeof job_) job_ = -1;
    close(report[0]);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
    if (!Exited() && leader_ > 0) {
        kill(job_, SIGKILL);
        WaitExit(2000);
    }
    if (master_ >= 0) close(master_);
    vterm_free(vt_);
}

bool PtySession::Pump(int timeout_ms) {
    if (master_ < 0) return false;
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, timeout_ms) <= 0) return false;
    char buffer[8192];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    // Fed up to each BEL at a time, so that a bell knows where it stands.
    const std::string_view read(buffer, static_cast<std::size_t>(n));
    for (std::size_t from = 0; from < read.size();) {
        const std::size_t bel = read.find('\a', from);
        const std::size_t to = bel == std::string_view::npos ? read.size() : bel + 1;
        fed_ = output_.size() - read.size() + to;
        const std::string shown = Shown(read.substr(from, to - from));
        vterm_input_write(vt_, shown.data(), shown.size());
        from = to;
    }
    AnswerQuestions();
    return true;
}

// A terminal that keeps one screen ignores the alternate screen and what
// goes with it (the cursor saved and restored), as screen does.
std::string PtySession::Shown(std::string_view written) const {
    std::string shown(written);
    if (alternate_screen_) return shown;
    for (const std::string_view mode : {"\x1b[?1049h", "\x1b[?1049l"})
        for (std::size_t at = shown.find(mode); at != std::string::npos; at = shown.find(mode))
            shown.erase(at, mode.size());
    return shown;
}

void PtySession::AnswerQuestions() {
    if (terminal_ == nullptr || master_ < 0) return;
    held_answers_ += terminals::AnswersTo(*terminal_, output_, &questions_read_);
    if (hold_answers_ || held_answers_.empty()) return;
    Send(std::exchange(held_answers_, {}));
}

void PtySession::ReleaseAnswers() {
    hold_answers_ = false;
    AnswerQuestions();
}

namespace {

// The bytes a PC key of the table comes as on this terminal, in the keypad
// mode the program sets.
std::string KeySequence(const std::string& term, const PcKey& key) {
    if (key.id == PcKeyId::kEnter || key.terminfo.empty()) return std::string(key.code);
    const std::string sequence = TerminfoString(term, std::string(key.terminfo).c_str());
    return sequence.empty() ? std::string(key.fallbacks[0]) : sequence;
}

const PcKey* KeyNamed(std::string_view name) {
    for (const PcKey& key : kPcKeys)
        if (key.script_name == name) return &key;
    return nullptr;
}

// <S-Left>, <C-M-F1>, <C-Home>: a key held with Shift, Ctrl or Alt (M), as
// xterm sends it.
std::string HeldKeySequence(std::string_view script_name) {
    std::string_view name = script_name;
    Modifiers held;
    for (; name.size() > 2 && name[1] == '-'; name.remove_prefix(2)) {
        if (name[0] == 's') held.shift = true;
        else if (name[0] == 'c') held.ctrl = true;
        else if (name[0] == 'm') held.alt = true;
        else break;
    }
    std::string key = name == "bs" ? "Backspace" : name == "pgup" ? "PgUp" : name == "pgdn" ? "PgDn" : std::string(name);
    if (!key.empty()) key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
    const std::optional<terminals::Sent> sent = terminals::SentFor(terminals::KeyForm::kXterm, key, held);
    if (!sent) throw std::invalid_argument("no key <" + std::string(script_name) + "> with a sequence of its own");
    return sent->bytes;
}

}  // namespace

void PtySession::Type(std::string_view script) {
    std::string bytes;
    for (std::size_t i = 0; i < script.size(); ++i) {
        const std::size_t close = script[i] == '<' ? script.find('>', i) : std::string_view::npos;
        if (close == std::string_view::npos) {
            bytes += script[i];
            continue;
        }
        std::string name(script.substr(i + 1, close - i - 1));
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        i = close;
        if (name.size() == 3 && name.starts_with("c-")) {
            bytes += static_cast<char>(name[2] - 'a' + 1);
            continue;
        }
        const PcKey* found = KeyNamed(name);
        const bool own_sequence = found != nullptr && (found->code.size() == 1 || !found->terminfo.empty());
        if (own_sequence) bytes += KeySequence(term_, *found);
        else bytes += HeldKeySequence(name);
    }
    Send(bytes);
}

std::string PtySession::Cap(const char* name) const { return TerminfoString(term_, name); }
std::string PtySession::Cap(const char* name, int parameter) const { return TerminfoString(term_, name, parameter); }
std::string PtySession::Cap(const char* name, int first, int second) const {
    return TerminfoString(term_, name, first, second);
}
std::string PtySession::Cap(const char* name, const char* parameter) const {
    return TerminfoString(term_, name, parameter);
}

// Before bytes go to the job, which cannot have read any of them yet.
void PtySession::ExpectRead(std::size_t bytes) {
    awaited_reads_ = std::max(awaited_reads_, CharactersRead()) + static_cast<long>(bytes);
}

void PtySession::Send(std::string_view bytes) {
    ExpectRead(bytes.size());
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) done += static_cast<std::size_t>(n);
        else Pump(10);
    }
}

bool PtySession::Settle(int limit_ms) {
    return WaitFor([this] {
        const bool gone = ProcessState() == 0 || ProcessState() == 'Z';
        return (gone || (CharactersRead() >= awaited_reads_ && Waiting())) && !Pump(0);
    }, limit_ms);
}

void PtySession::ReadUntilQuiet(int quiet_ms, int limit_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(limit_ms);
    while (Clock::now() < end && Pump(quiet_ms)) {
    }
}

// The number after "NAME:" in the job's /proc/PID/FILE; -1 once it is gone.
long PtySession::ProcNumber(const char* file, const std::string& name) const {
    std::ifstream in("/proc/" + std::to_string(job_) + "/" + file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
    return -1;
}

long PtySession::CharactersRead() const { return ProcNumber("io", "rchar"); }

// Sleeping in a poll or a read of the terminal, or stopped. Where the
// kernel does not say where a process sleeps, sleeping is taken for it.
bool PtySession::Waiting() const {
    const char state = ProcessState();
    if (state == 'T' || state == 't') return true;
    if (state != 'S') return false;
    std::ifstream wchan("/proc/" + std::to_string(job_) + "/wchan");
    std::string where;
    std::getline(wchan, where);
    if (where.empty() || where == "0") return true;
    for (const char* wait : {"poll", "select", "n_tty_read"})
        if (where.find(wait) != std::string::npos) return true;
    return false;
}

bool PtySession::WaitFor(const std::function<bool()>& pred, int limit_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(limit_ms);
    while (!pred()) {
        if (Clock::now() >= end) return false;
        Pump(20);
    }
    return true;
}

bool PtySession::WaitForText(int row, const std::string& utf8, int limit_ms) {
    return WaitFor([&] { return RowText(row).find(utf8) != std::string::npos; }, limit_ms);
}

ScreenCell PtySession::Cell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    ScreenCell out;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) out.text += static_cast<char32_t>(cell.chars[i]);
    if (out.text.empty()) out.text.push_back(U' ');
    out.fg = ColourIndex(cell.fg, true);
    out.bg = ColourIndex(cell.bg, false);
    out.bold = cell.attrs.bold;
    out.reverse = cell.attrs.reverse;
    out.blink = cell.attrs.blink;
    return out;
}

std::string PtySession::RowText(int row) const {
    std::u32string text;
    for (int c = 1; c <= columns_; ++c) text += Cell(row, c).text;
    return Utf8(text);
}

int PtySession::CursorRow() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row + 1;
}

int PtySession::CursorColumn() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col + 1;
}

termios PtySession::Modes() const {
    termios t{};
    tcgetattr(master_, &t);
    return t;
}

void PtySession::SetModes(const termios& modes) const { tcsetattr(master_, TCSANOW, &modes); }

void PtySession::Resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vt_, rows, columns);
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::Signal(int sig) const { kill(job_, sig); }

void PtySession::CloseTerminal() {
    close(master_);
    master_ = -1;
}

char PtySession::ProcessState() const {
    std::ifstream stat("/proc/" + std::to_string(job_) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    const std::size_t paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() ? line[paren + 2] : 0;
}

long PtySession::VoluntarySwitches() const { return ProcNumber("status", "voluntary_ctxt_switches"); }

int PtySession::WaitExit(int limit_ms) {
    if (Exited()) return exit_status_;
    const auto end = Clock::now() + std::chrono::milliseconds(limit_ms);
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(leader_, &status, WNOHANG);
        if (r == leader_) {
            exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            // All it wrote is waiting to be read.
            ReadUntilQuiet(20, 500);
            return exit_status_;
        }
        if (Clock::now() >= end) return -1;
        if (!Pump(20)) usleep(5000);
    }
}

std::string ReadFile(const std::string& path) {
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
        std::fclose(file);
    }
    return text;
}

std::string Utf8(const std::u32string& text) {
    std::string out;
    for (char32_t cp : text) AppendUtf8(out, cp);
    return out;
}

bool SameBits(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace varo::e2e
