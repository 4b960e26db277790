// Times `varo --plan` on a generated plan of a million channels beside the
// cheapest pass that splits the same fields (`cut -d, -f1,2,3`, paired run
// by run), `wc -l`, and an awk script that does the same greedy link walk;
// checks that varo and awk give the same links, and times `--check` over
// varo's own output. Then the output's ways out side by side with `cat`
// moving the same bytes the same way (into a pipe, into a file), a plan
// with a quoted field on every row (beside cat and beside the plain plan),
// one core (its time and, under callgrind, its instructions a row), and
// the peak memory at 1 and 5 million and on a plan with a very wide header.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Timed {
    double seconds = 0;
    double cpu_seconds = 0;
    long max_rss_kb = 0;
    int status = -1;
};

std::vector<char*> Args(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return args;
}

// Started with posix_spawn, which shares this process's memory until the
// exec instead of copying it, so a child's peak RSS is its own alone.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& in, const std::string& out, int in_fd = -1,
            int out_fd = -1, int close_fd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in_fd >= 0) posix_spawn_file_actions_adddup2(&actions, in_fd, 0);
    else posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    if (out_fd >= 0) posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    else posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (close_fd >= 0) posix_spawn_file_actions_addclose(&actions, close_fd);
    pid_t pid = -1;
    std::vector<char*> args = Args(argv);
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

Timed Waited(pid_t pid, std::chrono::steady_clock::time_point start) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Timed t;
    t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    t.max_rss_kb = usage.ru_maxrss;
    t.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return t;
}

// one_core: the child may use the first CPU only, to show the work of a
// single core beside the wall time on all of them.
Timed RunTo(const std::vector<std::string>& argv, const std::string& in, const std::string& out,
            bool one_core = false) {
    cpu_set_t all;
    sched_getaffinity(0, sizeof all, &all);
    if (one_core) {
        cpu_set_t first;
        CPU_ZERO(&first);
        CPU_SET(0, &first);
        sched_setaffinity(0, sizeof first, &first);  // the child takes it with it
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = Spawn(argv, in, out);
    if (one_core) sched_setaffinity(0, sizeof all, &all);
    return Waited(pid, start);
}

// The command's output through a pipe into `cat > /dev/null`.
Timed RunPiped(const std::vector<std::string>& argv, const std::string& in) {
    int link[2];
    if (pipe(link) != 0) return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t producer = Spawn(argv, in, {}, -1, link[1], link[0]);
    const pid_t consumer = Spawn({"cat"}, {}, "/dev/null", link[0], -1, link[1]);
    close(link[0]);
    close(link[1]);
    const Timed t = Waited(producer, start);
    int status = 0;
    waitpid(consumer, &status, 0);
    Timed both = t;
    both.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return both;
}

// Instructions a row on one core, as callgrind counts them over the whole
// run; -1 when valgrind cannot be run.
double InstructionsPerRow(const std::string& varo, const std::string& plan, long rows, const std::string& dir) {
    const std::string log = dir + "/callgrind.log", data = dir + "/callgrind.out";
    const Timed t = RunTo({"valgrind", "--tool=callgrind", "--log-file=" + log, "--callgrind-out-file=" + data,
                           varo, "--plan", "-"},
                          plan, "/dev/null", true);
    std::ifstream in(log);
    std::string line;
    double collected = -1;
    while (std::getline(in, line))
        if (const std::size_t at = line.find("Collected :"); at != std::string::npos)
            collected = std::strtod(line.c_str() + at + 11, nullptr);
    std::remove(log.c_str());
    std::remove(data.c_str());
    return t.status == 0 && collected > 0 ? collected / static_cast<double>(rows) : -1;
}

// Channels on each group's raster: 12.5 kHz steps inside the band.
void WritePlan(const std::string& path, long rows) {
    struct Band { const char* model; long lo, hi; };  // in 100 Hz
    const Band bands[] = {{"L310", 700000, 880000}, {"L330", 1360000, 1740000}, {"l370", 4000000, 4700000},
                          {"Helnix", 1600000, 1750000}, {"5", 700000, 880000}, {"L335", 1360000, 1740000}};
    std::mt19937 random(42);
    std::ofstream out(path);
    out << "model,tx,rx\n";
    char line[64];
    for (long i = 0; i < rows; ++i) {
        const Band& b = bands[i % 6];
        const long steps = (b.hi - b.lo) / 125;
        const long tx = b.lo + static_cast<long>(random() % static_cast<unsigned long>(steps)) * 125;
        const long rx = b.lo + static_cast<long>(random() % static_cast<unsigned long>(steps)) * 125;
        std::snprintf(line, sizeof line, "%s,%ld.%04ld,%ld.%04ld\n", b.model, tx / 10000, tx % 10000, rx / 10000,
                      rx % 10000);
        out << line;
    }
}

std::vector<std::string> LinkColumns(const std::string& path, bool from_varo) {
    std::ifstream in(path);
    std::string line;
    std::vector<std::string> links;
    if (from_varo) std::getline(in, line);
    while (std::getline(in, line)) {
        if (!from_varo) {
            links.push_back(line);
            continue;
        }
        // model,tx,rx,tx_links,rx_synth_mhz,rx_links,status
        std::vector<std::string> f;
        std::stringstream s(line);
        for (std::string field; std::getline(s, field, ',');) f.push_back(field);
        links.push_back(f.size() >= 6 ? f[3] + "," + f[5] : "?");
    }
    return links;
}

// Rows of the wide-header plan: about 0.5 MB in, 640 MB out.
constexpr long kWideRows = 20000;
// The header's columns: the plan's three and as many empty ones after.
constexpr long kWideColumns = 32003;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string varo = "build/varo";
    std::string awk_script = "bench/plan_links.awk";
    long rows = 1000000;
    int repeat = 5;
    int pairs = 11;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--varo") varo = argv[i + 1];
        else if (opt == "--awk") awk_script = argv[i + 1];
        else if (opt == "--rows") rows = std::atol(argv[i + 1]);
        else if (opt == "--repeat") repeat = std::max(1, std::atoi(argv[i + 1]));
        else if (opt == "--pairs") pairs = std::max(1, std::atoi(argv[i + 1]));
    }
    std::string dir_template = (std::filesystem::temp_directory_path() / "varo-plan-XXXXXX").string();
    const std::string dir = mkdtemp(dir_template.data());
    const std::string plan = dir + "/plan.csv", varo_out = dir + "/varo.csv", awk_out = dir + "/awk.csv";
    WritePlan(plan, rows);
    std::ifstream size_probe(plan, std::ios::ate);
    const double megabytes = static_cast<double>(size_probe.tellg()) / 1e6;

    // The best of a few runs: the machine's other work only ever adds time.
    auto best = [](int runs, const std::vector<std::string>& argv, const std::string& in, const std::string& out) {
        Timed fastest = RunTo(argv, in, out);
        for (int i = 1; i < runs; ++i) {
            const Timed t = RunTo(argv, in, out);
            if (t.seconds < fastest.seconds) fastest = t;
        }
        return fastest;
    };
    // Timed into /dev/null, so the figures are the reading, the walk and the
    // formatting, not the disk; then once into files to compare the links.
    // varo and cut one after the other, pair by pair, so that whatever else
    // the machine does falls on both alike; the ratio of each pair counts.
    std::vector<double> ratios, varo_times, cut_times, wc_times;
    Timed v, c, w;
    for (int i = 0; i < pairs; ++i) {
        const Timed vi = RunTo({varo, "--plan", "-"}, plan, "/dev/null");
        const Timed ci = RunTo({"cut", "-d,", "-f1,2,3"}, plan, "/dev/null");
        const Timed wi = RunTo({"wc", "-l"}, plan, "/dev/null");
        if (i == 0 || vi.seconds < v.seconds) v = vi;
        if (i == 0 || ci.seconds < c.seconds) c = ci;
        if (i == 0 || wi.seconds < w.seconds) w = wi;
        ratios.push_back(vi.seconds / ci.seconds);
        varo_times.push_back(vi.seconds);
        cut_times.push_back(ci.seconds);
        wc_times.push_back(wi.seconds);
    }
    Timed one = RunTo({varo, "--plan", "-"}, plan, "/dev/null", true);
    for (int i = 1; i < repeat; ++i) {
        const Timed t = RunTo({varo, "--plan", "-"}, plan, "/dev/null", true);
        if (t.seconds < one.seconds) one = t;
    }
    const Timed a = best(2, {"awk", "-f", awk_script}, plan, "/dev/null");
    RunTo({varo, "--plan", "-"}, plan, varo_out);
    RunTo({"awk", "-f", awk_script}, plan, awk_out);
    // A check reads the links back from a plan that has them: varo's own output.
    // (Timed before the comparison below fills this process's memory, which a
    // child's peak would count until it runs the program.)
    const Timed k = best(repeat, {varo, "--plan", "-", "--check"}, varo_out, "/dev/null");

    std::printf("plan: %ld rows, %.1f MB; %d pairs of varo and cut, best of %d runs on one core and of --check, "
                "2 of awk\n",
                rows, megabytes, pairs, repeat);
    std::printf("%-22s %9s %9s %9s %14s %10s %6s\n", "program", "best s", "median s", "cpu s", "rows/s", "RSS KiB",
                "exit");
    auto row = [rows](const char* name, const Timed& t, double median) {
        std::printf("%-22s %9.3f %9.3f %9.3f %14.0f %10ld %6d\n", name, t.seconds, median, t.cpu_seconds,
                    static_cast<double>(rows) / t.seconds, t.max_rss_kb, t.status);
    };
    row("varo --plan", v, Median(varo_times));
    row("cut -d, -f1,2,3", c, Median(cut_times));
    row("wc -l", w, Median(wc_times));
    row("varo --plan, one core", one, one.seconds);
    row("varo --plan --check", k, k.seconds);
    row("awk", a, a.seconds);
    std::printf("varo / cut, paired: median %.2f, min %.2f, max %.2f\n", Median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    std::printf("varo is %.1f times the awk script's rate\n", a.seconds / v.seconds);

    // The ways out, each beside cat moving varo's output bytes the same way,
    // pair by pair; the median of the pairs' ratios counts.
    // A spreadsheet quotes text: the same plan with a quoted note on every
    // row, beside cat moving its own output, and beside the plain plan.
    const std::string quoted = dir + "/quoted.csv", quoted_out = dir + "/quoted-out.csv",
                      file_out = dir + "/file.csv";
    {
        std::ifstream in(plan);
        std::ofstream out(quoted);
        std::string line;
        std::getline(in, line);
        out << line << ",note\n";
        while (std::getline(in, line)) out << line << ",\"a, quoted note\"\n";
    }
    RunTo({varo, "--plan", "-"}, quoted, quoted_out);
    struct Way { const char* name; std::vector<double> varo, cat, ratio; Timed best; };
    Way ways[] = {{"into a pipe", {}, {}, {}, {}}, {"into a file", {}, {}, {}, {}}, {"quoted, into a file", {}, {}, {}, {}}};
    std::vector<double> quoted_to_plain;
    for (int i = 0; i < pairs; ++i) {
        const Timed vp = RunPiped({varo, "--plan", "-"}, plan);
        const Timed cp = RunPiped({"cat"}, varo_out);
        const Timed vf = RunTo({varo, "--plan", "-"}, plan, file_out);
        const Timed cf = RunTo({"cat"}, varo_out, file_out);
        const Timed vq = RunTo({varo, "--plan", "-"}, quoted, file_out);
        const Timed cq = RunTo({"cat"}, quoted_out, file_out);
        const Timed pairs_of[][2] = {{vp, cp}, {vf, cf}, {vq, cq}};
        quoted_to_plain.push_back(vq.seconds / vf.seconds);
        for (std::size_t w = 0; w < std::size(ways); ++w) {
            ways[w].varo.push_back(pairs_of[w][0].seconds);
            ways[w].cat.push_back(pairs_of[w][1].seconds);
            ways[w].ratio.push_back(pairs_of[w][0].seconds / pairs_of[w][1].seconds);
            if (i == 0 || pairs_of[w][0].seconds < ways[w].best.seconds) ways[w].best = pairs_of[w][0];
        }
    }
    std::printf("\n%-22s %9s %9s %12s %9s %10s\n", "way out", "varo s", "cat s", "varo / cat", "cpu s", "RSS KiB");
    for (const Way& w : ways)
        std::printf("%-22s %9.3f %9.3f %12.2f %9.3f %10ld\n", w.name, Median(w.varo), Median(w.cat), Median(w.ratio),
                    w.best.cpu_seconds, w.best.max_rss_kb);
    std::printf("%-22s %9.3f %9.3f %12.2f %9.3f %10ld\n", "into /dev/null (cut)", Median(varo_times),
                Median(cut_times), Median(ratios), v.cpu_seconds, v.max_rss_kb);
    std::printf("%-22s %9.3f %9s %12s %9.3f %10ld\n", "one core, /dev/null", one.seconds, "", "", one.cpu_seconds,
                one.max_rss_kb);
    std::printf("quoted / plain into a file, paired: median %.2f (the quoted plan is %.0f%% larger)\n",
                Median(quoted_to_plain), 100.0 * (static_cast<double>(std::filesystem::file_size(quoted)) /
                                                       static_cast<double>(std::filesystem::file_size(plan)) - 1));
    if (const double per_row = InstructionsPerRow(varo, plan, rows, dir); per_row > 0)
        std::printf("one core: %.0f instructions a row (callgrind, %ld rows)\n", per_row, rows);
    else
        std::printf("one core: instructions a row not counted (valgrind did not run)\n");
    // Peak memory does not grow with the plan.
    const std::string big = dir + "/big.csv";
    WritePlan(big, rows * 5);
    const Timed b = RunTo({varo, "--plan", "-"}, big, "/dev/null");
    std::printf("peak RSS: %ld KiB at %ld rows, %ld KiB at %ld rows\n", v.max_rss_kb, rows, b.max_rss_kb, rows * 5);
    std::remove(big.c_str());
    // Nor with the plan's shape: a header of 32,003 columns over rows of
    // three fields makes each row's output over a thousand times its input.
    // Beside it, the plain plan's peak and the wide plan's on one core.
    const std::string wide = dir + "/wide.csv";
    {
        std::ifstream in(plan);
        std::ofstream out(wide);
        std::string line;
        std::getline(in, line);
        out << line << std::string(kWideColumns - 3, ',') << '\n';
        for (long i = 0; i < kWideRows && std::getline(in, line); ++i) out << line << '\n';
    }
    std::ifstream wide_probe(wide, std::ios::ate);
    const double wide_megabytes = static_cast<double>(wide_probe.tellg()) / 1e6;
    const Timed wa = RunTo({varo, "--plan", "-"}, wide, "/dev/null");
    const Timed w1 = RunTo({varo, "--plan", "-"}, wide, "/dev/null", true);
    std::printf("\n%-34s %10s %9s\n", "peak RSS", "KiB", "s");
    std::printf("%-34s %10ld %9.3f\n", "plain plan, every core", v.max_rss_kb, v.seconds);
    std::printf("%-34s %10ld %9.3f\n", "wide header, every core", wa.max_rss_kb, wa.seconds);
    std::printf("%-34s %10ld %9.3f\n", "wide header, one core", w1.max_rss_kb, w1.seconds);
    std::printf("(wide header: %ld columns over %ld rows of three fields, %.1f MB in; exit %d and %d)\n", kWideColumns,
                kWideRows, wide_megabytes, wa.status, w1.status);
    std::remove(wide.c_str());
    // Last: the comparison fills this process's memory, which a child's
    // peak would count until it runs the program.
    const bool same = LinkColumns(varo_out, true) == LinkColumns(awk_out, false);
    std::printf("varo and awk give %s links\n", same ? "identical" : "DIFFERENT");
    std::remove(quoted.c_str());
    std::remove(quoted_out.c_str());
    std::remove(file_out.c_str());
    std::remove(plan.c_str());
    std::remove(varo_out.c_str());
    std::remove(awk_out.c_str());
    rmdir(dir.c_str());
    return same && v.status == 0 && k.status <= 1 && wa.status == 0 && w1.status == 0 ? 0 : 1;
}
