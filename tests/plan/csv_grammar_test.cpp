// The CSV grammar's questions, and the reader's quick path against the
// grammar byte by byte, over tricky inputs and the fuzz corpus.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plan_run.h"
#include "plan/csv_grammar.h"
#include "plan/csv_reader.h"
#include "plan/encoding.h"

namespace varo {

void PrintTo(const RecordsEnd& r, std::ostream* os) { *os << "end " << r.end << " after " << r.lines << " lines"; }

namespace {

// Inputs where the quick path and the grammar could part: quotes at and
// away from a field's start, doubled and closing quotes, blanks, every
// line end inside and outside quotes, a separator inside quotes.
const std::vector<std::string> kTricky = {
    "a,b\n1,2\n",
    "\"a\",\"b,c\",\"\"\n",
    "\"a\"\r\n\"b\"\r\nc\r\n",
    "\"\"\n\n\"\",\"\"\n",
    "\"say \"\"hi\"\"\",x\n",
    "  \"a\",b\n  \"c\" ,d\n",
    "\"a\"b,c\n\"a\" b \n",
    "\"a\" ,b\n",
    "x,\"y\"\n\"z\",w\n",
    "\"M\xfcller\",ok\n",
    "\"a\"\r",
    "\"a\"\rb\n\rc\r\r\nd",
    "\"two\nlines\",x\n\"cr\ronly\",\"crlf\r\n\"\n",
    "a\"b,\"c\"\n5\" disk;x\n",
    "\"open",
    "x,\"open\nand on\r\n",
    "\"a\",\n,\n\n",
    "\"tab\there\"\t\"x\"\n",
    "\"\x01\",\xC3\x28\n",
    "\"L330\",\"171.4875\",\"166.6875\"\n",
    "a;b;\"c;d\";\"e\"\"f\"\n",
    "   \n\t\n \r\n\"\"",
    "\xEF\xBB\xBFmodel,tx\n",
    "a|\"b|c\"|d\n",
    "a,b\r1,2\r\"c\"\r\"d\re\"\rx\r",
    "ab\"\",c\n\"a\" \"b\"\n\"a\"\"b\"\nx,  \"y\nz\"\n\"a\"x\"b\nc\"\n",
    std::string(70000, 'x') + "\nafter\n\"" + std::string(70000, ',') + "\"\nlast\r\n",
};

// The plan part of each input of the plan target's corpus.
std::vector<std::string> CorpusPlans() {
    std::vector<std::string> plans;
    const std::filesystem::path dir = std::filesystem::path(VARO_SOURCE_DIR) / "tests/fuzz/corpus/plan";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string input = bytes.str();
        const std::size_t split = input.find('\x01');
        plans.push_back(split == std::string::npos ? input : input.substr(split + 1));
    }
    return plans;
}

constexpr char kSeparatorsTried[] = {',', ';', '\t', '|'};

TEST(CsvGrammar, TheQuickPathReadsAsTheGrammarDoes) {
    for (const std::string& text : kTricky) {
        for (char separator : kSeparatorsTried) {
            const std::vector<std::string> grammar = Described(text, 1 << 16, separator, true);
            EXPECT_EQ(Described(text, 1 << 16, separator), grammar) << text;
            EXPECT_EQ(Described(text, 1, separator), grammar) << text << " byte by byte";
            EXPECT_EQ(Described(text, 7, separator), grammar) << text << " seven bytes a read";
        }
    }
}

TEST(CsvGrammar, TheQuickPathReadsTheFuzzCorpusAsTheGrammarDoes) {
    const std::vector<std::string> plans = CorpusPlans();
    ASSERT_GT(plans.size(), 100u);
    for (const std::string& plan : plans)
        for (char separator : kSeparatorsTried)
            ASSERT_EQ(Described(plan, 1 << 16, separator), Described(plan, 1 << 16, separator, true))
                << plan.substr(0, 200);
}

// The records of the bytes before a cut and of those after it, each read
// on its own from the line the cut falls on, are the records of the whole.
void ExpectCutsBetweenRecords(const std::string& text, char separator, std::size_t upto) {
    const RecordsEnd records_end = LastRecordEnd(std::string_view(text).substr(0, upto), separator);
    const std::size_t cut = records_end.end;
    ASSERT_LE(cut, upto);
    EXPECT_EQ(records_end.lines, CountLines(std::string_view(text).substr(0, cut)));
    std::vector<std::string> parts;
    const long first_lines[] = {1, 1 + records_end.lines};
    for (int k = 0; k < 2; ++k) {
        CsvReader reader(FromText(k == 0 ? text.substr(0, cut) : text.substr(cut)), first_lines[k], separator);
        CsvRecord r;
        while (reader.Next(r)) {
            std::string d = std::to_string(r.line) + ":";
            for (std::size_t i = 0; i < r.count; ++i) d += "[" + std::string(r.Field(i)) + "]";
            parts.push_back(d + (r.unterminated_quote ? " open" : ""));
        }
    }
    std::vector<std::string> whole;
    CsvReader reader(FromText(text), 1, separator);
    CsvRecord r;
    while (reader.Next(r)) {
        std::string d = std::to_string(r.line) + ":";
        for (std::size_t i = 0; i < r.count; ++i) d += "[" + std::string(r.Field(i)) + "]";
        whole.push_back(d + (r.unterminated_quote ? " open" : ""));
    }
    EXPECT_EQ(parts, whole) << "cut at " << cut << " of " << upto << " in " << text.substr(0, 200);
}

TEST(CsvGrammar, APartIsCutOnlyBetweenRecords) {
    for (const std::string& text : kTricky) {
        for (char separator : kSeparatorsTried)
            EXPECT_EQ(LastRecordEnd(text, separator), LastRecordEndByGrammar(text, separator)) << text.substr(0, 200);
        if (text.size() > 1000) continue;
        for (char separator : kSeparatorsTried)
            for (std::size_t upto = 0; upto <= text.size(); ++upto) ExpectCutsBetweenRecords(text, separator, upto);
    }
    for (const std::string& plan : CorpusPlans())
        for (char separator : kSeparatorsTried)
            ASSERT_EQ(LastRecordEnd(plan, separator), LastRecordEndByGrammar(plan, separator)) << plan.substr(0, 200);
    for (const std::string& plan : CorpusPlans())
        for (std::size_t upto : {plan.size() / 3, plan.size() / 2, plan.size() - plan.size() / 5, plan.size()})
            ExpectCutsBetweenRecords(plan, ',', upto);
    // A lone CR ends a record once the next byte shows it is no CRLF.
    EXPECT_EQ(LastRecordEnd("\"a\"\rb", ',').end, 4u);
    EXPECT_EQ(LastRecordEnd("\"a\"\r", ',').end, 0u);
    EXPECT_EQ(LastRecordEnd("\"a\"\r\n", ',').end, 5u);
    EXPECT_EQ(LastRecordEnd("\"a\nb\"\n\"c\n", ',').end, 6u);
}

// Every input of up to six bytes of the grammar's few kinds, alone and
// three times over (so that the cutter's words start at every offset),
// is cut where the grammar stepping through every byte cuts it, and its
// lines are counted as the grammar breaks them.
TEST(CsvGrammar, TheQuickCutAndLineCountAreTheGrammarsOnEveryShortInput) {
    constexpr std::string_view kKinds = "a \",\n\r";
    std::size_t inputs = 0;
    for (std::size_t length = 0; length <= 6; ++length) {
        std::vector<std::size_t> digits(length, 0);
        for (bool more = true; more; ++inputs) {
            std::string text;
            for (const std::size_t d : digits) text += kKinds[d];
            for (const std::string& bytes : {text, text + text + text}) {
                for (const char separator : {',', ';'})
                    ASSERT_EQ(LastRecordEnd(bytes, separator), LastRecordEndByGrammar(bytes, separator))
                        << "separator " << separator << " in [" << bytes << "]";
                CsvGrammar grammar(',');
                long lines = 0;
                for (const char c : bytes) {
                    lines += grammar.BreaksLine(c);
                    grammar.Step(c);
                }
                ASSERT_EQ(CountLines(bytes), lines) << "[" << bytes << "]";
            }
            more = false;
            for (std::size_t k = 0; k < length && !more; ++k) {
                more = ++digits[k] < kKinds.size();
                if (!more) digits[k] = 0;
            }
        }
    }
    EXPECT_EQ(inputs, std::size_t{1 + 6 + 36 + 216 + 1296 + 7776 + 46656});
}

TEST(CsvGrammar, LinesAreCountedAsTheReaderNumbersThem) {
    for (const std::string& text : kTricky) {
        CsvReader reader(FromText(text + "\nend\n"), 1, ',');
        CsvRecord r;
        long last = 0;
        bool open = false;
        while (reader.Next(r)) last = r.line, open = r.unterminated_quote;
        if (!open) {
            EXPECT_EQ(last, 1 + CountLines(text + "\n")) << text;
        }
    }
}

TEST(CsvGrammar, TheSeparatorIsCountedOnTheHeaderItself) {
    struct Case { const char* name; std::string bytes; char want; };
    const Case cases[] = {
        {"semicolons", "model;tx;rx\n", ';'},
        {"tabs", "model\ttx\trx\n", '\t'},
        {"none is a comma", "model\n", ','},
        {"a tie is a comma", "model,tx;rx\n", ','},
        {"commas in a quoted cell", "model;tx;rx;\"a,b,c,d\"\n", ';'},
        {"semicolons in a quoted cell", "model,tx,rx,\"a;b;c;d\"\n", ','},
        {"a line of blanks first", "   \nmodel;tx;rx\nL330,1,2,3,4\n", ';'},
        {"blank lines of every kind first", "\r\n\n  \r\rmodel;tx;rx\n", ';'},
        {"a line break in the first cell", "\"mo\ndel,x,y,z\";model;tx;rx\n", ';'},
        {"only the first record counts", "model;tx;rx\na,b,c,d,e,f\n", ';'},
        {"a stray quote everywhere", "5\" disk,model,tx,rx\n", ','},
    };
    for (const Case& k : cases) EXPECT_EQ(DetectSeparator(k.bytes), k.want) << k.name;
}

std::string Utf16(const std::u16string& text, bool big_endian, bool mark = true) {
    std::string bytes = mark ? (big_endian ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += big_endian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

struct Decoded {
    std::string text;
    int failure = 0;
    friend bool operator==(const Decoded&, const Decoded&) = default;
};

Decoded ReadAsUtf8(std::string bytes, std::size_t step) {
    ByteSource source = AsUtf8(FromText(std::move(bytes), step));
    Decoded d;
    char buffer[5];
    for (long n; (n = source(buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            d.failure = errno;
            break;
        }
        d.text.append(buffer, static_cast<std::size_t>(n));
    }
    return d;
}

TEST(Encoding, SpreadsheetsUnicodeTextIsReadAsUtf8) {
    struct Case { const char* name; std::string bytes; Decoded want; };
    const std::u16string text = u"model\ttx\r\nZ\u00fcrich \u20ac \U0001F600\n";
    const std::string utf8 = "model\ttx\r\nZ\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x98\x80\n";
    const Case cases[] = {
        {"little end first", Utf16(text, false), {utf8}},
        {"big end first", Utf16(text, true), {utf8}},
        {"a UTF-8 mark is dropped", "\xEF\xBB\xBF" + utf8, {utf8}},
        {"UTF-8 without a mark as it is", utf8, {utf8}},
        {"no mark, no conversion", Utf16(u"ab", false, false), {std::string("a\0b\0", 4)}},
        {"short inputs", "a", {"a"}},
        {"only a mark", "\xFF\xFE", {""}},
        {"a lone high surrogate is not UTF-8", Utf16(u"a\xD83D" u"b", false), {"a\xED\xA0\xBD" "b"}},
        {"a lone low surrogate is not UTF-8", Utf16(u"\xDE00", true), {"\xED\xB8\x80"}},
        {"a high surrogate last", Utf16(u"a\xD83D", false), {"a\xED\xA0\xBD"}},
        {"an odd byte is a character cut off", Utf16(u"ab", false) + "c", {"ab", EILSEQ}},
    };
    for (const Case& k : cases)
        for (std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 16})
            EXPECT_EQ(ReadAsUtf8(k.bytes, step), k.want) << k.name << ", " << step << " bytes a read";
}

TEST(Encoding, AFailedReadFailsAfterTheBytesBeforeIt) {
    for (const std::string& bytes : {std::string("ab"), Utf16(u"ab", false)}) {
        std::size_t sent = 0;
        ByteSource failing = [&](char* buffer, std::size_t size) -> long {
            if (sent == bytes.size()) {
                errno = EIO;
                return -1;
            }
            const std::size_t n = std::min(size, bytes.size() - sent);
            std::memcpy(buffer, bytes.data() + sent, n);
            sent += n;
            return static_cast<long>(n);
        };
        ByteSource source = AsUtf8(failing);
        std::string got;
        char buffer[16];
        long n;
        while ((n = source(buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<std::size_t>(n));
        EXPECT_EQ(n, -1);
        EXPECT_EQ(errno, EIO);
        EXPECT_EQ(got, "ab");
    }
}

}  // namespace
}  // namespace varo
