// The terminal backend: raw mode, the alternate screen, keys and answers, bell, resize, suspend and signals.
#include "terminal/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace varo {
namespace {

// Set once when the terminal is taken over, read by the signal handlers.
struct EmergencyState {
    int signal_pipe[2] = {-1, -1};
    int in_fd = -1;
    int out_fd = -1;
    termios saved{};
    std::array<char, 512> reset{};
    std::size_t reset_length = 0;
};
EmergencyState g_emergency;

// Not a signal: written by Interrupt to end a wait.
constexpr unsigned char kWakeByte = 0;
constexpr int kRequestSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGWINCH, SIGCONT};
// The other signals whose default ends the process: the handler puts the
// terminal back, then the process dies by the signal.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS,    SIGFPE,  SIGILL,  SIGABRT,   SIGUSR1, SIGUSR2,
                                 SIGALRM, SIGXCPU,   SIGXFSZ, SIGSYS,  SIGTRAP,   SIGVTALRM, SIGPROF,
                                 SIGPOLL, SIGSTKFLT, SIGPWR};

// Changing the terminal's modes from the background stops the process
// with SIGTTOU; the way out and back must go through all the same, as
// shells and editors do. Async-signal-safe.
void IgnoreTtou(struct sigaction* saved) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTTOU, &ignore, saved);
}

class TtouIgnored {
public:
    TtouIgnored() { IgnoreTtou(&saved_); }
    ~TtouIgnored() { sigaction(SIGTTOU, &saved_, nullptr); }
    TtouIgnored(const TtouIgnored&) = delete;
    TtouIgnored& operator=(const TtouIgnored&) = delete;

private:
    struct sigaction saved_ {};
};

extern "C" void OnRequestSignal(int sig) {
    const int saved_errno = errno;
    const auto byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t n = write(g_emergency.signal_pipe[1], &byte, 1);
    errno = saved_errno;
}

// Only async-signal-safe calls: put the terminal back, then die as the
// signal would have.
extern "C" void OnFatalSignal(int sig) {
    IgnoreTtou(nullptr);
    [[maybe_unused]] const ssize_t n = write(g_emergency.out_fd, g_emergency.reset.data(), g_emergency.reset_length);
    tcsetattr(g_emergency.in_fd, TCSANOW, &g_emergency.saved);
    signal(sig, SIG_DFL);
    raise(sig);
}

void Install(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
}

// The PC's clock tick: one tone's shortest length.
constexpr auto kBellSpacing = std::chrono::milliseconds(55);

}  // namespace

namespace {

// The characters the locale's one-byte character set gives the bytes from
// 0x80 on, where wide characters are Unicode's; none elsewhere.
NarrowCharacters LocaleCharacters() {
    NarrowCharacters characters{};
#ifdef __STDC_ISO_10646__
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const wint_t wide = btowc(byte);
        if (wide != WEOF) characters[static_cast<std::size_t>(byte - 0x80)] = static_cast<char32_t>(wide);
    }
#endif
    return characters;
}

}  // namespace

TerminalBackend::TerminalBackend(int in_fd, int out_fd, TermCaps caps, BackendSettings settings)
    : in_fd_(in_fd), out_fd_(out_fd), settings_(std::move(settings)),
      writer_(caps, RenderOptions{ChooseColourMode(caps, settings_.no_colour), settings_.utf8}, NeutralCursor(caps)),
      decoder_(caps.keys, settings_.utf8, settings_.utf8 ? NarrowCharacters{} : LocaleCharacters()),
      questions_(caps.name) {
    if (tcgetattr(in_fd_, &saved_) != 0) throw SessionEnd{kDisplayFailedExitCode};
    if (pipe2(g_emergency.signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) throw SessionEnd{kDisplayFailedExitCode};
    g_emergency.in_fd = in_fd_;
    g_emergency.out_fd = out_fd_;
    g_emergency.saved = saved_;
    UpdateEmergencyReset();
    for (int sig : kRequestSignals) Install(sig, OnRequestSignal);
    for (int sig : kFatalSignals) Install(sig, OnFatalSignal);
    signal(SIGPIPE, SIG_IGN);
    Enter();
}

// Written with every signal held, so a handler never reads it half made.
void TerminalBackend::UpdateEmergencyReset() {
    const std::string reset = writer_.LeaveSequence() + writer_.caps().rmkx + writer_.caps().rmcup;
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    g_emergency.reset_length = std::min(reset.size(), g_emergency.reset.size());
    std::memcpy(g_emergency.reset.data(), reset.data(), g_emergency.reset_length);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

TerminalBackend::~TerminalBackend() {
    if (raw_) Leave();
    for (int sig : kRequestSignals) signal(sig, SIG_DFL);
    close(g_emergency.signal_pipe[0]);
    close(g_emergency.signal_pipe[1]);
}

// The questions go first, so the terminal answers what its cursor was
// before anything of it changes; until then the cursor only shows and hides.
void TerminalBackend::Enter() {
    const TtouIgnored ttou;
    ApplyRawModes(TCSAFLUSH);
    std::string out = writer_.caps().smcup + writer_.caps().smkx + questions_.Begin(Clock::now());
    if (questions_.Settled()) SettleCursor(out);
    else writer_.SetCursorPlan(NeutralCursor(writer_.caps()));
    Write(out);
    QuerySize();
    Redraw();
}

void TerminalBackend::SettleCursor(std::string& out) {
    writer_.SetCursorPlan(PlanCursor(*questions_.chosen().profile, writer_.caps(), questions_.cursor()));
    out += writer_.cursor_plan().keep;
    UpdateEmergencyReset();
}

void TerminalBackend::ApplyRawModes(int when) {
    const TtouIgnored ttou;
    termios raw = saved_;
    // Bytes as typed: no break signal, no CR to NL, no parity check, all
    // eight bits, no Ctrl-S/Ctrl-Q flow control.
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    // Output goes out as written; every move is an explicit cursor address.
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag |= CS8;
    // No echo, no line editing, no Ctrl-V; ISIG stays, so Ctrl-C, Ctrl-Z and
    // Ctrl-\ arrive as signals and take the orderly way out.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(in_fd_, when, &raw);
    raw_ = true;
}

void TerminalBackend::Leave() {
    const TtouIgnored ttou;
    AwaitAnswers();
    Write(writer_.LeaveSequence() + writer_.caps().rmkx + writer_.caps().rmcup);
    tcsetattr(in_fd_, TCSAFLUSH, &saved_);
    raw_ = false;
}

void TerminalBackend::Finish() {
    if (!raw_) return;
    Leave();
    Write(writer_.caps().sgr0 + writer_.caps().clear);
}

void TerminalBackend::QuerySize() {
    winsize size{};
    if (ioctl(out_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows_ = size.ws_row;
        columns_ = size.ws_col;
    }
    writer_.SetTerminalSize(rows_, columns_, settings_.spare_row);
    UpdateEmergencyReset();
}

void TerminalBackend::Redraw() {
    writer_.Invalidate();
    too_small_shown_ = false;
}

void TerminalBackend::Write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(out_fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd out{out_fd_, POLLOUT, 0};
            poll(&out, 1, -1);
        } else if (n < 0 && errno != EINTR) {
            return;  // the terminal is gone; the next read ends the run
        }
    }
}

void TerminalBackend::Present() {
    if (screen_ == nullptr) return;
    std::string out;
    if (!Fits()) {
        if (!too_small_shown_) out = writer_.TooSmall(TooSmallPage(settings_, rows_, columns_));
        too_small_shown_ = true;
    } else {
        out = writer_.Update(*screen_, cursor_);
        if (std::string asked = writer_.TakeQuestions(); !asked.empty())
            out += asked + questions_.FenceBeside(Clock::now());
    }
    RingDueBell(out);
    if (!out.empty()) Write(out);
}

void TerminalBackend::RingDueBell(std::string& out) {
    if (bells_ == 0) return;
    const Clock::time_point now = Clock::now();
    if (now < next_bell_) return;
    out += writer_.caps().bel;
    --bells_;
    next_bell_ = now + kBellSpacing;
}

int TerminalBackend::WaitTimeout(std::optional<Clock::time_point> until) const {
    using std::chrono::milliseconds;
    const Clock::time_point now = Clock::now();
    if (bells_ > 0) until = until ? std::min(*until, next_bell_) : next_bell_;
    if (decoder_.Pending()) until = until ? std::min(*until, LoneEscDeadline()) : LoneEscDeadline();
    if (const auto answers_due = questions_.Deadline()) until = until ? std::min(*until, *answers_due) : *answers_due;
    if (!until) return -1;
    if (*until <= now) return 0;
    // Rounded up, so the wait never ends just before its time and spins.
    return static_cast<int>(std::chrono::ceil<milliseconds>(*until - now).count());
}

void TerminalBackend::Suspend() {
    Leave();
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    // Here again after fg.
    Install(SIGTSTP, OnRequestSignal);
    Enter();
}

void TerminalBackend::HandleSignals() {
    unsigned char sig = 0;
    while (read(g_emergency.signal_pipe[0], &sig, 1) == 1) {
        switch (sig) {
            case kWakeByte: break;
            case SIGWINCH: QuerySize(); Redraw(); break;
            // A stop the program did not ask for (kill -STOP) may have
            // left the terminal cooked: raw again, then all of it drawn.
            case SIGCONT:
                ApplyRawModes(TCSANOW);
                Redraw();
                break;
            case SIGTSTP: Suspend(); break;
            default: throw SessionEnd{128 + sig};
        }
    }
}

bool TerminalBackend::ReadInput(int timeout_ms) {
    std::array<pollfd, 2> fds = {{{in_fd_, POLLIN, 0}, {g_emergency.signal_pipe[0], POLLIN, 0}}};
    const int ready = poll(fds.data(), fds.size(), timeout_ms);
    if (ready < 0) {
        if (errno == EINTR) return true;
        throw SessionEnd{kInputEndedExitCode};  // waiting itself failed: never spin on it
    }
    if (ready == 0) return false;
    if (fds[1].revents & POLLIN) HandleSignals();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
        std::array<char, 4096> bytes;
        const ssize_t n = read(in_fd_, bytes.data(), bytes.size());
        if (n > 0) {
            decoder_.Feed(std::string_view(bytes.data(), static_cast<std::size_t>(n)));
            last_input_ = Clock::now();
            DecodeInput();
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) throw SessionEnd{kInputEndedExitCode};
    }
    return true;
}

void TerminalBackend::DecodeInput() {
    while (std::optional<DisplayKey> key = decoder_.Next()) keys_.push_back(*key);
    const std::vector<std::string> answers = decoder_.TakeAnswers();
    for (const std::string& answer : answers) TakeAnswer(answer);
    if (!answers.empty() && !leaving_) Present();
}

// How the terminal shows a palette entry gives the cursor its colour; the
// rest is the conversation's, which may settle the cursor or ask more.
// While leaving nothing more is asked.
void TerminalBackend::TakeAnswer(const std::string& framed) {
    const std::optional<Answer> answer = ReadAnswer(framed);
    if (!answer) return;
    if (const auto* colour = std::get_if<ColourAnswer>(&*answer); colour && colour->slot != kCursorSlot) {
        writer_.LearnColour(colour->slot, colour->colour);
        return;
    }
    std::string out;
    const bool settled = questions_.Take(*answer, Clock::now(), out);
    if (leaving_) {
        if (!out.empty()) questions_.Forgo();
        return;
    }
    if (settled) SettleCursor(out);
    Write(out);
}

void TerminalBackend::ExpireQuestions() {
    std::string out;
    if (!questions_.Expire(Clock::now(), out)) {
        Write(out);
        return;
    }
    SettleCursor(out);
    Write(out);
    Present();
}

void TerminalBackend::AwaitAnswers() {
    leaving_ = true;
    while (questions_.Awaiting()) {
        const Clock::time_point now = Clock::now();
        const Clock::time_point due = *questions_.Deadline();
        if (now >= due) {
            std::string unasked;
            questions_.Expire(now, unasked);
            questions_.Forgo();
            break;
        }
        pollfd in{in_fd_, POLLIN, 0};
        const int ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(due - now).count());
        if (poll(&in, 1, ms) < 0 && errno != EINTR) break;
        if (!(in.revents & POLLIN)) continue;
        std::array<char, 4096> bytes;
        const ssize_t n = read(in_fd_, bytes.data(), bytes.size());
        if (n <= 0) break;
        decoder_.Feed(std::string_view(bytes.data(), static_cast<std::size_t>(n)));
        DecodeInput();
    }
    leaving_ = false;
}

std::optional<DisplayKey> TerminalBackend::NextKey() {
    if (keys_.empty() && decoder_.Pending() && Clock::now() >= LoneEscDeadline()) {
        if (std::optional<DisplayKey> key = decoder_.Flush()) keys_.push_back(*key);
        DecodeInput();
    }
    if (keys_.empty()) return std::nullopt;
    const DisplayKey key = keys_.front();
    keys_.pop_front();
    return key;
}

bool TerminalBackend::AwaitInput(std::optional<Clock::time_point> until) {
    const bool input = ReadInput(WaitTimeout(until));
    if (questions_.Awaiting()) ExpireQuestions();
    return input;
}

// The signal pipe wakes the poll: a byte no signal has.
void TerminalBackend::Interrupt() {
    const unsigned char byte = kWakeByte;
    [[maybe_unused]] const ssize_t n = write(g_emergency.signal_pipe[1], &byte, 1);
}

TerminalBackend::Clock::time_point TerminalBackend::LoneEscDeadline() const {
    return last_input_ + std::chrono::milliseconds(settings_.escape_delay_ms);
}


}  // namespace varo
