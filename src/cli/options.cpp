#include "cli/options.h"

#include <getopt.h>

#include "app/program.h"
#include "cli/platform.h"
#include "cli/shown.h"
#include "radio/catalogue.h"
#include "radio/channel.h"
#include "radio/frequency.h"

#ifndef VARO_VERSION
#error "the build passes the project's version as VARO_VERSION"
#endif

namespace varo {

std::string VersionText() { return "varo " VARO_VERSION "\n" + std::string(kTitle) + "\n"; }

std::string UsageText() {
    std::string models;
    for (int slot = 1; slot <= kOfferedSlots; ++slot) {
        std::string line = "  " + std::to_string(slot) + "  " + std::string(LoadCatalogue().ModelName(slot));
        line.resize(28, ' ');
        models += line + BandsText(ModelCatalogue::GroupOfSlot(slot)) + "\n";
    }
    return "usage: varo                                      the full-screen program\n"
           "       varo --model MODEL --tx MHZ [--rx MHZ] [--ascii]\n"
           "       varo --model MODEL --rx MHZ [--ascii]     print the settings screen\n"
           "       varo --model MODEL --links LABELS [--ascii]\n"
           "                                                 read a board back\n"
           "       varo --plan FILE [--format " + PlanWriterNames("|") + "] [--check]\n"
           "                                                 work out or check a channel plan\n"
           "       varo -h | --help | -V | --version\n"
           "\n"
           "Options:\n"
           "  --model MODEL     the radio model: its number or the first word of its name\n"
           "  --tx MHZ          the transmit frequency\n"
           "  --rx MHZ          the receive frequency\n"
           "  --links LABELS    a board's cut links or open pads, e.g. \"N9 N7 A1\"\n"
           "  --ascii           draw with ASCII (the default " + std::string(platform::kWords.ascii_default) + ")\n"
           "  --plan FILE       a channel plan in CSV; - for standard input\n"
           "  --format FORMAT   csv (the default), or sheet: each channel with its board map\n"
           "  --check           read the plan's tx_links and rx_links as what the boards have\n"
           "  -h, --help        print this help\n"
           "  -V, --version     print the version\n"
           "\n"
           "Models, any case:\n" +
           models +
           "\n"
           "A plan is CSV with a header naming at least the columns model, tx and rx,\n"
           "separated by commas, semicolons or tabs, with decimal points or commas; the\n"
           "output, in the plan's separator and decimal mark, adds tx_links, rx_synth_mhz,\n"
           "rx_links, status and warning, and with --check the column check.\n"
           "\n"
           "Exit codes: 0 done (every channel accepted and every board as recorded);\n" +
           std::string(platform::kWords.exit_codes) + "\n" + std::string(platform::kWords.environment);
}

namespace {

std::string Quoted(std::string_view arg) { return "'" + Shown(arg) + "'"; }

// "L310, L330, ... or L335": the names --model takes.
std::string ModelList() {
    std::string list;
    for (int slot = 1; slot <= kOfferedSlots; ++slot) {
        if (slot > 1) list += slot == kOfferedSlots ? " or " : ", ";
        list += ModelDesignator(slot);
    }
    return list;
}

bool IsOption(const option* longs, int code) {
    for (const option* o = longs; o->name != nullptr; ++o)
        if (o->val == code) return true;
    return false;
}

// The option getopt stopped on, as the user wrote it.
std::string OptionName(const option* longs, int code, const char* arg) {
    for (const option* o = longs; o->name != nullptr; ++o)
        if (o->val == code && arg != nullptr && std::string_view(arg).starts_with("--")) return std::string("--") + o->name;
    if (code > 0 && code < 256) return std::string("-") + static_cast<char>(code);
    if (arg == nullptr) return "?";
    const std::string_view text(arg);
    return std::string(text.substr(0, text.find('=')));
}

// "--help=1": a value given to an option that takes none. getopt says so
// in its own way on each C library (glibc and mingw differ): asked here.
bool ValueForAFlag(const option* longs, const char* arg) {
    if (arg == nullptr) return false;
    const std::string_view text(arg);
    if (!text.starts_with("--") || text.find('=') == std::string_view::npos) return false;
    const std::string_view name = text.substr(2, text.find('=') - 2);
    for (const option* o = longs; o->name != nullptr; ++o)
        if (o->has_arg == no_argument && name == o->name) return true;
    return false;
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
    Options o;
    std::vector<char*> argv;
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    enum { kModel = 1000, kTx, kRx, kLinks, kAscii, kPlan, kFormat, kCheck };
    const option longs[] = {
        {"help", no_argument, nullptr, 'h'},      {"version", no_argument, nullptr, 'V'},
        {"model", required_argument, nullptr, kModel}, {"tx", required_argument, nullptr, kTx},
        {"rx", required_argument, nullptr, kRx},  {"links", required_argument, nullptr, kLinks},
        {"ascii", no_argument, nullptr, kAscii},  {"plan", required_argument, nullptr, kPlan},
        {"format", required_argument, nullptr, kFormat}, {"check", no_argument, nullptr, kCheck},
        {nullptr, 0, nullptr, 0},
    };
    bool have_model = false, have_tx = false, have_rx = false, have_links = false, have_plan = false,
         have_format = false, help = false, version = false;
    std::string model;
    optind = 0;  // start afresh on every call
    opterr = 0;
    const int argc = static_cast<int>(args.size());
    for (int c; (c = getopt_long(argc, argv.data(), ":hV", longs, nullptr)) != -1;) {
        // The argument a long option came in; a short one is named by optopt.
        const char* last = optind > 0 && optind <= argc ? argv[static_cast<std::size_t>(optind - 1)] : nullptr;
        if ((c == ':' || c == '?') && ValueForAFlag(longs, last)) {
            o.error = "option " + Quoted(std::string_view(last).substr(0, std::string_view(last).find('='))) +
                      " takes no value";
            return o;
        }
        // -? asks for the help, as it does of many tools.
        if (c == '?' && optopt == '?') c = 'h';
        switch (c) {
            case 'h': help = true; break;
            case 'V': version = true; break;
            case kModel: have_model = true, model = optarg; break;
            case kTx: have_tx = true, o.tx = optarg; break;
            case kRx: have_rx = true, o.rx = optarg; break;
            case kLinks: have_links = true, o.links = optarg; break;
            case kAscii: o.ascii = true; break;
            case kCheck: o.check = true; break;
            case kPlan: have_plan = true, o.plan = optarg; break;
            case kFormat:
                have_format = true;
                o.format = FindPlanWriter(optarg);
                if (o.format == nullptr) o.error = "--format takes " + PlanWriterNames(" or ") + ", not " + Quoted(optarg);
                break;
            case ':':
                o.error = "option " + Quoted(OptionName(longs, optopt, last)) + " needs a value";
                return o;
            default: {
                const std::string name = OptionName(longs, optopt, last);
                o.error = optopt != 0 && IsOption(longs, optopt) ? "option " + Quoted(name) + " takes no value"
                                                                 : "unknown option " + Quoted(name);
                return o;
            }
        }
    }
    if (!o.error.empty()) return o;
    // Windows' own way to ask for the help: /? anywhere.
    for (int i = optind; i < argc; ++i)
        if (args[static_cast<std::size_t>(i)] == "/?") help = true;
    if (optind < argc && !help) {
        o.error = "unexpected argument " + Quoted(args[static_cast<std::size_t>(optind)]);
        return o;
    }
    if (help || version) {
        o.mode = help ? Options::Mode::kHelp : Options::Mode::kVersion;
        return o;
    }
    if (have_plan) {
        o.mode = Options::Mode::kPlan;
        if (have_model || have_tx || have_rx || have_links) o.error = "--plan goes without --model, --tx, --rx and --links";
        else if (o.plan.empty()) o.error = "--plan needs a file name (- for standard input)";
        else if (o.ascii) o.error = "--ascii goes with --model";
        return o;
    }
    if (have_format || o.check) {
        o.error = std::string(have_format ? "--format" : "--check") + " goes with --plan";
        return o;
    }
    if (have_model || have_tx || have_rx || have_links) {
        o.mode = have_links ? Options::Mode::kLinks : Options::Mode::kSheet;
        o.slot = FindModel(model);
        if (!have_model) o.error = have_links ? "--links goes with --model" : "--tx and --rx go with --model";
        else if (o.slot == 0) o.error = "unknown model " + Quoted(model) + " (the models are " + ModelList() + ")";
        else if (have_links && (have_tx || have_rx)) o.error = "--links goes without --tx and --rx";
        else if (!have_links && o.tx.empty() && o.rx.empty()) o.error = "give --tx, --rx or both";
        return o;
    }
    if (o.ascii) o.error = "--ascii goes with --model";
    return o;
}

}  // namespace varo
