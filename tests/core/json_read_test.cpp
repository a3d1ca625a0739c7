// The JSON reader of data files: the same values as the JSON library for every text both read,
// the limits of core/limits.h held while reading (so that a file past them is refused before it
// is built), the cases of a data file handed over one at a time, and the check of a text that
// builds nothing agreeing with the reading.
#include "core/json_read.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/data_file.h"
#include "core/limits.h"
#include "core/settings_dir.h"
#include "tests/support/test_core.h"

using namespace torvi;

namespace {

// Equal values of equal kinds: an unsigned 3 is not a signed 3, -0.0 is not 0.0, and keys keep
// their order.
bool same(const ojson& a, const ojson& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
            if (i.key() != j.key() || !same(*i, *j)) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t k = 0; k < a.size(); ++k)
            if (!same(a[k], b[k])) return false;
        return true;
    }
    if (a.is_number_float()) {
        const double x = a.get<double>(), y = b.get<double>();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a == b;
}

std::string reason_of(std::string_view text) {
    try {
        read_json_text(text);
    } catch (const JsonReadError& e) {
        return e.what();
    }
    return {};
}

// `n` copies of `item` joined by commas.
std::string repeated(const std::string& item, size_t n) {
    std::string s;
    s.reserve((item.size() + 1) * n);
    for (size_t i = 0; i < n; ++i) {
        if (i) s += ',';
        s += item;
    }
    return s;
}

std::string cases_file(size_t n) { return "{\"app\": \"RCBond\", \"cases\": [" + repeated("{}", n) + "]}"; }

struct TextCase {
    const char* name;
    std::string text;
    const char* reason;  // empty: read, with the library's value
    size_t at = 0;       // where reading stopped, for a fault of the text
};

std::string deep(int levels) { return std::string(size_t(levels), '[') + std::string(size_t(levels), ']'); }

class ReaderTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReaderTexts, ReadsAsTheLibraryOrStopsWhereItShould) {
    const TextCase& c = GetParam();
    if (!*c.reason) {
        const ojson mine = read_json_text(c.text);
        EXPECT_TRUE(same(mine, ojson::parse(c.text))) << c.name << ": " << mine.dump();
        EXPECT_NO_THROW(check_json_text(c.text)) << c.name;
        return;
    }
    for (bool check : {false, true}) {
        try {
            if (check) check_json_text(c.text);
            else read_json_text(c.text);
            ADD_FAILURE() << c.name << " was read";
        } catch (const JsonReadError& e) {
            EXPECT_EQ(std::string(e.what()), c.reason) << c.name;
            if (std::string(c.reason) == "JSON の書式が正しくありません") {
                ASSERT_TRUE(e.at.has_value()) << c.name;
                EXPECT_EQ(*e.at, c.at) << c.name;
            }
        }
    }
}

const char* const SYNTAX = "JSON の書式が正しくありません";

INSTANTIATE_TEST_SUITE_P(
    Texts, ReaderTexts,
    ::testing::Values(
        TextCase{"kinds of numbers", R"([0, -0, 3, -3, 1.0, -0.0, 2.5e3, 1E-2, 18446744073709551615, 18446744073709551616,
                 -9223372036854775808, -9223372036854775809, 1e-400, -1e-400, 4.9e-324, 1.7976931348623157e308])",
                 ""},
        TextCase{"texts and escapes", R"({"a": "題\"\\\/\b\f\n\r\t", "b": "\u00e9\u3042\ud83d\ude00\u0000", "": ""})", ""},
        TextCase{"a repeated key keeps its place and takes the later value", R"({"a": 1, "b": 2, "a": [3]})", ""},
        TextCase{"blanks around everything", " \t\r\n{ \"a\" : [ 1 , { } , [ ] ] } \n", ""},
        TextCase{"empty", "", SYNTAX, 0},
        TextCase{"only blanks", "  \n ", SYNTAX, 4},
        TextCase{"trailing text", "{} x", SYNTAX, 3},
        TextCase{"trailing comma", "[1, 2, ]", SYNTAX, 7},
        TextCase{"missing colon", "{\"a\" 1}", SYNTAX, 5},
        TextCase{"unquoted key", "{a: 1}", SYNTAX, 1},
        TextCase{"cut short", "{\"a\": [1, 2", SYNTAX, 11},
        TextCase{"open string", "[\"abc", SYNTAX, 5},
        TextCase{"leading zero", "[01]", SYNTAX, 2},
        TextCase{"bare minus", "[-]", SYNTAX, 2},
        TextCase{"point without digits", "[1.]", SYNTAX, 3},
        TextCase{"exponent without digits", "[1e+]", SYNTAX, 4},
        TextCase{"a word", "[tru]", SYNTAX, 4},
        TextCase{"a number too large for a double", "[1, 1e400]", SYNTAX, 4},
        TextCase{"a control character in a text", "[\"a\tb\"]", SYNTAX, 3},
        TextCase{"an unknown escape", R"(["\x"])", SYNTAX, 3},
        TextCase{"a short unicode escape", R"(["\u12"])", SYNTAX, 6},
        TextCase{"a lone low surrogate", R"(["\udc00"])", SYNTAX, 7},
        TextCase{"a high surrogate without its pair", R"(["\ud800x"])", SYNTAX, 8},
        TextCase{"64 levels", deep(64), ""},
        TextCase{"65 levels", deep(65), "入れ子が深すぎます（64 段まで）"},
        TextCase{"100000 levels", deep(100000), "入れ子が深すぎます（64 段まで）"}),
    [](const ::testing::TestParamInfo<TextCase>& i) { return "t" + std::to_string(i.index); });

TEST(JsonReader, RepeatedKeysAmongManyAreFoundInLinearTime) {
    // Past a few keys an object finds a repeated key by its hash.
    std::string text = "{";
    for (int i = 0; i < 900; ++i) text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ",";
    text += "\"k7\": \"again\", \"k899\": null}";
    const ojson v = read_json_text(text);
    EXPECT_TRUE(same(v, ojson::parse(text)));
    EXPECT_EQ(v.size(), 900u);
    EXPECT_EQ(v["k7"], "again");
    EXPECT_EQ(std::next(v.begin(), 7).key(), "k7");
}

struct LimitCase {
    const char* name;
    std::string text;
    std::string reason;  // empty: read
};

std::vector<LimitCase> limit_cases() {
    std::string many_keys = "{\"cases\": [{";
    for (size_t i = 0; i <= MAX_OBJECT_KEYS; ++i) many_keys += (i ? ",\"" : "\"") + std::to_string(i) + "\":0";
    many_keys += "}]}";
    const std::string row = "[\"D10\", \"SD295\", 40]";
    return {
        {"as many cases as a file holds", cases_file(MAX_CASES), ""},
        {"one case more", cases_file(MAX_CASES + 1), cases_limit_message()},
        {"cases deeper down are no data file's list", "{\"x\": {\"cases\": [" + repeated("{}", MAX_CASES + 1) + "]}}", ""},
        {"a table of its most rows", "{\"rebar_table\": [" + repeated(row, MAX_TABLE_ROWS) + "]}", ""},
        {"a bar table of one row more", "{\"rebar_table\": [" + repeated(row, MAX_TABLE_ROWS + 1) + "]}",
         rows_limit_message("rebar_table")},
        {"a load table of one row more", "{\"floor_loads\": [" + repeated("{}", MAX_TABLE_ROWS + 1) + "]}",
         rows_limit_message("floor_loads")},
        {"a record of too many keys", many_keys, keys_limit_message()},
        // 3 bytes of text that take 48 and 64 bytes once read: 200,000 empty records stay within
        // the allowance, 1.2 million empty texts pass the memory a 3.6 MB file may take.
        {"200,000 empty records", "[" + repeated("{}", 200000) + "]", ""},
        {"1.2 million empty texts", "[" + repeated("\"\"", 1200000) + "]", memory_limit_message()},
        // 2 bytes that take 16 once read, and as much again while they wait for their array to
        // close: 4 million numbers pass the memory an 8 MB file may take.
        {"4 million numbers", "[" + repeated("0", 4000000) + "]", memory_limit_message()},
        {"1 million numbers", "[" + repeated("0", 1000000) + "]", ""},
    };
}

TEST(JsonReader, HoldsTheLimitsWhileReading) {
    for (const LimitCase& c : limit_cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reason_of(c.text), c.reason);
        std::string checked;
        try {
            check_json_text(c.text);
        } catch (const JsonReadError& e) {
            checked = e.what();
            EXPECT_FALSE(e.at.has_value());
        }
        EXPECT_EQ(checked, c.reason);
        std::string streamed;
        try {
            read_json_text_streamed(c.text, [](ojson&&, size_t) {});
        } catch (const JsonReadError& e) {
            streamed = e.what();
        }
        EXPECT_EQ(streamed, c.reason);
    }
}

TEST(JsonReader, TooManyCasesStopAtTheFirstOneTooMany) {
    size_t seen = 0;
    EXPECT_THROW(read_json_text_streamed(cases_file(MAX_CASES + 5), [&](ojson&&, size_t) { ++seen; }), JsonReadError);
    EXPECT_EQ(seen, MAX_CASES);
}

TEST(JsonReader, HandsTheCasesOverOneAtATime) {
    const std::string text = R"({"app": "X", "cases": [{"title": "a"}, 3, {"title": "c"}], "judge_limit": 0.9})";
    std::vector<std::pair<size_t, ojson>> got;
    const ojson env = read_json_text_streamed(text, [&](ojson&& c, size_t no) { got.emplace_back(no, std::move(c)); });
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].first, 1u);
    EXPECT_EQ(got[0].second, (ojson{{"title", "a"}}));
    EXPECT_EQ(got[1].first, 2u);
    EXPECT_EQ(got[1].second, ojson(3));
    EXPECT_EQ(got[2].first, 3u);
    EXPECT_EQ(env, ojson::parse(R"({"app": "X", "cases": [null, null, null], "judge_limit": 0.9})"));
    // Only the data file's own list is handed over; a list that is not an array stays.
    const auto never = [](ojson&&, size_t) { FAIL(); };
    EXPECT_EQ(read_json_text_streamed(R"({"cases": 3})", never), (ojson{{"cases", 3}}));
    EXPECT_EQ(read_json_text_streamed(R"([{"cases": [1]}])", never),
              ojson::parse(R"([{"cases": [1]}])"));
    // A reader's refusal of a case stops the reading and passes through as it is.
    struct Refused {};
    EXPECT_THROW(read_json_text_streamed(text, [](ojson&&, size_t no) {
                     if (no == 2) throw Refused{};
                 }),
                 Refused);
    // Cases handed over cannot be taken back for a second list.
    try {
        read_json_text_streamed(R"({"cases": [{}], "cases": [{}]})", [](ojson&&, size_t) {});
        ADD_FAILURE() << "a second list was read";
    } catch (const JsonReadError& e) {
        EXPECT_EQ(std::string(e.what()), "cases が 2 つあります");
    }
}

// Every file of the test corpora that the JSON library reads is read to the same value, unless
// it passes a limit on purpose; each reading agrees with the check that builds nothing.
TEST(JsonReader, ReadsEveryCorpusFileAsTheLibrary) {
    const std::vector<std::string> limits = {depth_limit_message(), cases_limit_message(),
                                             rows_limit_message("rebar_table"), rows_limit_message("floor_loads"),
                                             keys_limit_message()};
    int compared = 0;
    for (const char* folder : {"tests/fuzz", "tests/calc/data", "tests/tools"}) {
        QDirIterator it(QDir(test::source_dir()).filePath(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            SCOPED_TRACE(path.toStdString());
            if (path.endsWith(".cpp") || path.endsWith(".h") || path.endsWith(".txt") || path.endsWith(".csv")) continue;
            const QByteArray bytes = test::read_bytes(path);
            std::string mine_reason;
            ojson mine;
            try {
                mine = parse_json_bytes(bytes);
            } catch (const std::runtime_error& e) {
                mine_reason = e.what();
            }
            ojson lib;
            try {
                lib = ojson::parse(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3).toStdString() : bytes.toStdString());
            } catch (const std::exception&) {
                EXPECT_NE(mine_reason, "");
                continue;
            }
            if (!mine_reason.empty()) {
                // Read by the library, refused here: only for a limit passed on purpose.
                EXPECT_NE(std::find(limits.begin(), limits.end(), mine_reason), limits.end()) << mine_reason;
                continue;
            }
            EXPECT_TRUE(same(mine, lib));
            ++compared;
        }
    }
    EXPECT_GT(compared, 200);
}

// What a window saves it can open again: the writer refuses a file that a reader would refuse,
// before it touches the file on disk.
TEST(DataFileWriter, RefusesWhatAReaderWouldRefuse) {
    QTemporaryDir d;
    const QString p = d.filePath("a.rcf");
    ASSERT_TRUE(save_bytes(p, "old contents"));
    struct Case {
        const char* name;
        ojson data;
        std::string reason;
    };
    ojson many = ojson::array();
    for (size_t i = 0; i <= MAX_CASES; ++i) many.push_back(ojson::object());
    ojson big = ojson{{"cases", ojson::array({ojson::object()})}};
    big["cases"][0]["note"] = std::string(size_t(MAX_FILE_BYTES), 'x');
    const Case cases[] = {
        {"one case more than a file holds", ojson{{"app", "RCBond"}, {"cases", many}}, cases_limit_message()},
        {"a file larger than a reader reads", std::move(big), file_size_limit_message()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            write_json_file(p, c.data, 1);
            ADD_FAILURE() << "written";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.reason);
        }
        EXPECT_EQ(test::read_bytes(p), QByteArray("old contents"));
    }
    many.erase(many.begin());
    write_json_file(p, ojson{{"app", "RCBond"}, {"cases", many}}, 1);
    EXPECT_EQ(read_json_file(p)["cases"].size(), MAX_CASES);
}

}  // namespace
