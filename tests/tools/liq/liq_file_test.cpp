/*
 * Checks how a liquefaction case moves between its stored, typed and numeric forms. A stored
 * record goes through upgrade_case, which keeps unreadable texts as typed; numeric_case then makes
 * the copy that calculate takes, or throws InputError naming the row; file_case gives the form by
 * which round trips through write_cases and read_cases are compared. Tables drive the tests of the
 * first two steps, temporary files serve the writing and reopening, and the last test takes a
 * folder of stored files through the whole path against expected.json.
 */
#include <gtest/gtest.h>

#include <limits>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/input_error.h"
#include "tests/support/test_core.h"
#include "tools/liq/liq_calc.h"
#include "tools/liq/liq_file.h"

using namespace torvi;
using namespace torvi::liq;

namespace {

ojson layer(ojson z, ojson N, ojson g, ojson Fc) { return {{"z", z}, {"N", N}, {"g", g}, {"Fc", Fc}}; }

}  // namespace

// ---- upgrade ---------------------------------------------------------------------------------

struct UpgradeCase {
    const char* what;
    ojson stored;
    ojson layers;  // expected
};
class Upgrade : public ::testing::TestWithParam<UpgradeCase> {};
TEST_P(Upgrade, LayersKeepWhatWasTyped) { EXPECT_EQ(upgrade_case(GetParam().stored)["layers"], GetParam().layers) << GetParam().what; }
// In each row the second item goes in and the third must come out. In the first, the layer without
// Fc takes the case-wide 10 while its neighbour keeps its own 20. A blank comes out as the empty
// text, whether it was spaces, null or a missing key. Numeric texts may carry spaces or full-width
// digits, so １７．５ gives 17.5. Infinity becomes the text inf, which numeric_case refuses as no
// number.
static const UpgradeCase UPGRADE_CASES[] = {
    {"case-wide Fc of an older file goes to every layer without its own",
     {{"Fc", 10}, {"layers", ojson::array({{{"z", 1.3}, {"N", 3}, {"g", 17.5}}, {{"z", 2.3}, {"N", 4}, {"g", 17.5}, {"Fc", 20}}})}},
     ojson::array({layer(1.3, 3, 17.5, 10), layer(2.3, 4, 17.5, 20)})},
    {"a layer's own blank Fc wins over the case-wide one",
     {{"Fc", 10}, {"layers", ojson::array({layer(1.3, 3, 17.5, " ")})}}, ojson::array({layer(1.3, 3, 17.5, "")})},
    {"a case-wide Fc that is blank or null gives no Fc",
     {{"Fc", nullptr}, {"layers", ojson::array({{{"z", 1.3}, {"N", 3}, {"g", 17.5}}})}}, ojson::array({layer(1.3, 3, 17.5, "")})},
    {"numeric texts become numbers",
     {{"layers", ojson::array({layer(" 1.3", "3", "１７．５", "10.6")})}}, ojson::array({layer(1.3, 3.0, 17.5, 10.6)})},
    {"a text that is no number stays as typed",
     {{"layers", ojson::array({layer(1.3, "abc", 17.5, "x")})}}, ojson::array({layer(1.3, "abc", 17.5, "x")})},
    {"blank or missing N and gamma stay blank, not 0",
     {{"layers", ojson::array({{{"z", 1.3}, {"N", ""}, {"g", nullptr}}, {{"z", 2.3}}})}},
     ojson::array({layer(1.3, "", "", ""), layer(2.3, "", "", "")})},
    {"a zero stays a zero", {{"layers", ojson::array({layer(1.3, 0, 17.5, 0)})}}, ojson::array({layer(1.3, 0, 17.5, 0)})},
    {"a blank depth beside other values is kept; an empty row is dropped",
     {{"layers", ojson::array({layer("", 3, 17.5, ""), layer(" ", "", nullptr, ""), ojson::object(), layer(2.3, 4, 17.5, 10.6)})}},
     ojson::array({layer("", 3, 17.5, ""), layer(2.3, 4, 17.5, 10.6)})},
    {"a stored case without layers has none, not the sample", ojson::object(), ojson::array()},
    {"a number that is not finite keeps its text", {{"layers", ojson::array({{{"z", std::numeric_limits<double>::infinity()}, {"N", 3}, {"g", 17.5}}})}},
     ojson::array({layer("inf", 3, 17.5, "")})},
};
INSTANTIATE_TEST_SUITE_P(Liq, Upgrade, ::testing::ValuesIn(UPGRADE_CASES));

TEST(LiqUpgrade, KnownKeysCopiedOthersDropped) {
    // The accelerations hold 300 out of order, a text and 250. The expected list is 150, 300: the
    // text is read as a number, the list is sorted and 250 is left out.
    const ojson stored = {{"title", "A"}, {"M", "abc"}, {"gwl", 1.5}, {"accels", ojson::array({300, "150", 250})},
                          {"split_gwl", true}, {"Fc", 10.6}, {"extra", 1}, {"comment", "c"}, {"comment_print", false}};
    const ojson c = upgrade_case(stored);
    std::vector<std::string> keys;
    for (auto& [k, v] : c.items()) keys.push_back(k);
    // Comparing vectors checks the order of the keys too. Fc and extra are gone, and layers
    // appears although the stored case had none.
    EXPECT_EQ(keys, (std::vector<std::string>{"title", "M", "gwl", "accels", "split_gwl", "layers", "comment", "comment_print"}));
    EXPECT_EQ(c["title"], "A");
    EXPECT_EQ(c["M"], "abc");
    EXPECT_EQ(c["gwl"], 1.5);
    EXPECT_EQ(c["accels"], ojson::array({150.0, 300.0}));
    EXPECT_EQ(c["split_gwl"], true);
    EXPECT_EQ(c["comment"], "c");
    EXPECT_EQ(c["comment_print"], false);
    // An empty record takes defaults for title, M and the accelerations, yet its layers stay
    // empty, as the table above expects.
    const ojson d = upgrade_case(ojson::object());
    EXPECT_EQ(d["title"], "液状化1");
    EXPECT_EQ(d["M"], 7.5);
    EXPECT_EQ(d["accels"], ojson::array({150.0, 200.0}));
}

TEST(LiqUpgrade, ALayerThatIsNoRecordIsRefused) {
    EXPECT_THROW(upgrade_case({{"layers", ojson::array({ojson::array({1, 2})})}}), InputError);
    EXPECT_THROW(upgrade_case({{"layers", "abc"}}), InputError);
}

// ---- numeric copy -------------------------------------------------------------------------------

struct NumericCase {
    ojson layers;
    const char* message;
};
class NumericCopy : public ::testing::TestWithParam<NumericCase> {};
TEST_P(NumericCopy, NamesTheRow) {
    ojson c = new_case();
    c["layers"] = GetParam().layers;
    try {
        numeric_case(c);
        // Without this an accepted case would leave the try block quietly and the test would pass.
        FAIL() << "no error";
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}
// Rows are counted from 1, so a fault in the second of two layers is reported as 2. A blank value
// and one that is not a number get different wordings, as the two depth cases show. Fc may stay
// blank, so its message is tested with the text x.
static const NumericCase NUMERIC_CASES[] = {
    {ojson::array({layer(1.3, 3, 17.5, ""), layer("", 3, 17.5, "")}), "土質データ 2 行目：深度を入力してください"},
    {ojson::array({layer(1.3, "abc", 17.5, "")}), "土質データ 1 行目：N 値を数値で入力してください"},
    {ojson::array({layer(1.3, 3, "", "")}), "土質データ 1 行目：γを入力してください"},
    {ojson::array({layer(1.3, 3, 17.5, "x")}), "土質データ 1 行目：Fcは数値で入力してください（空欄も可）"},
    {ojson::array({layer(1.3, 3, 17.5, ""), layer("inf", 3, 17.5, "")}), "土質データ 2 行目：深度を数値で入力してください"},
};
INSTANTIATE_TEST_SUITE_P(Liq, NumericCopy, ::testing::ValuesIn(NUMERIC_CASES));

TEST(LiqNumericCopy, TextsBecomeNumbersAndTheCaseStays) {
    ojson c = new_case();
    c["M"] = "7.5";
    // The second layer lacks Fc and has a stray key x; the numeric copy must give it a blank Fc
    // and drop x.
    c["layers"] = ojson::array({layer("1.3", " 3", "17.5", " "), {{"z", "2.3"}, {"N", 4}, {"g", 18}, {"x", 1}}});
    // Taken before the call, so that a conversion done in place on the caller's case would show up
    // as a difference.
    const ojson before = c;
    const ojson n = numeric_case(c);
    EXPECT_EQ(c, before);
    EXPECT_EQ(n["M"], "7.5");  // the engine reads and checks M and gwl
    EXPECT_EQ(n["layers"], ojson::array({layer(1.3, 3.0, 17.5, ""), layer(2.3, 4.0, 18.0, "")}));
}

// ---- written form and reading back -----------------------------------------------------------

TEST(LiqFile, WrittenFormKeepsTypedTextsAndReopens) {
    ojson c = new_case("typed");
    c["M"] = "7.5";
    c["gwl"] = "abc";
    c["accels"] = ojson::array({300.0, 150.0});
    c["layers"] = ojson::array({layer("1.3", "3", "17.5", ""), layer("", "abc", "", "x"), {{"z", "3.3"}}});
    c["comment"] = "メモ";
    c["comment_print"] = false;
    const ojson before = c;
    const ojson f = file_case(c);
    EXPECT_EQ(c, before);
    // Texts that read as numbers are written as numbers and the others stay as typed. The
    // accelerations come out sorted, and the third layer, given just a depth of 3.3, gains blank
    // N, g and Fc.
    const ojson expected = {
        {"title", "typed"}, {"M", 7.5}, {"gwl", "abc"}, {"accels", ojson::array({150.0, 300.0})}, {"split_gwl", false},
        {"layers", ojson::array({layer(1.3, 3.0, 17.5, ""), layer("", "abc", "", "x"), layer(3.3, "", "", "")})},
        {"comment", "メモ"}, {"comment_print", false}};
    EXPECT_EQ(f, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath("typed.liq");
    write_cases(path, {c, new_case()});
    const std::vector<ojson> back = read_cases(path);
    ASSERT_EQ(back.size(), 2u);
    // Compared through file_case, so this holds whether reading returns typed texts or converted
    // numbers. The untouched new_case below is compared directly and must survive the round trip
    // unchanged.
    EXPECT_EQ(file_case(back[0]), expected);
    EXPECT_EQ(back[1], new_case());
    const ojson d = read_json_file(path);
    EXPECT_EQ(d["app"], "Liquefaction");
    EXPECT_EQ(d["version"], 2);
}

TEST(LiqFile, OlderCaseWideFcIsDroppedOnWriting) {
    QTemporaryDir dir;
    const QString path = dir.filePath("old.liq");
    write_json_file(path, {{"cases", ojson::array({{{"Fc", 10.6}, {"layers", ojson::array({{{"z", 1.3}, {"N", 3}, {"g", 17.5}}})}}})}}, 1);
    const auto cases = read_cases(path);
    // Reading has already moved the case-wide 10.6 into the layer, so dropping the key on writing
    // loses nothing.
    EXPECT_EQ(cases[0]["layers"][0]["Fc"], 10.6);
    const ojson f = file_case(cases[0]);
    EXPECT_FALSE(f.contains("Fc"));
    EXPECT_EQ(f["layers"][0], layer(1.3, 3, 17.5, 10.6));
}

// Every file of the seed corpus either opens, with each case then judged or refused with the
// message its expectation names, or is refused with a message: never a crash, never a silent OK.
TEST(LiqFuzzCorpus, EveryFileOpensOrIsRefusedWithAMessage) {
    const QDir corpus(test::source_dir() + "/tests/fuzz/liq");
    const ojson expected = read_json_file(corpus.filePath("expected.json"));
    const QStringList files = corpus.entryList({QStringLiteral("*.liq")}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 10);
    // Together with the lookup in the loop, equal counts mean that no expectation is left over for
    // a file that is gone.
    EXPECT_EQ(static_cast<size_t>(files.size()), expected.size());
    int opened = 0, refused = 0;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(expected.contains(name.toStdString())) << "no expectation";
        // An expectation holds either refused, a piece of the message, or cases, a list with one
        // outcome per case.
        const ojson& want = expected[name.toStdString()];
        std::vector<ojson> cases;
        try {
            // Just the reading is inside this try. Any standard exception counts as a refusal of
            // the file, while the calculation below accepts InputError alone, so another exception
            // there fails the test.
            cases = read_cases(corpus.filePath(name));
        } catch (const std::exception& e) {
            const std::string msg = e.what();
            ASSERT_TRUE(want.contains("refused")) << msg;
            EXPECT_NE(msg.find(want["refused"].get<std::string>()), std::string::npos) << msg;
            // shown and written as text: valid UTF-8
            EXPECT_EQ(QString::fromUtf8(msg).toStdString(), msg);
            ++refused;
            continue;
        }
        ASSERT_TRUE(want.contains("cases")) << "opened";
        ASSERT_EQ(cases.size(), want["cases"].size());
        ++opened;
        for (size_t i = 0; i < cases.size(); ++i) {
            const ojson& c = cases[i];
            // Stays ok if the calculation finishes; a refusal replaces it with the message, which
            // is compared whole, not by a piece as for an unopened file.
            std::string outcome = "ok";
            try {
                const LiqResult R = calculate(numeric_case(c));
                for (const auto& [a, s] : R.summ) {
                    EXPECT_TRUE(std::isfinite(s.Dcy) && std::isfinite(s.PL));
                    EXPECT_FALSE(s.dcy_text.empty());
                }
                for (const auto& r : R.rows)
                    for (const auto& [a, x] : r.acc) EXPECT_TRUE(std::isfinite(x.FL) && std::isfinite(x.td));
            } catch (const InputError& e) {
                outcome = e.what();
            }
            EXPECT_EQ(outcome, want["cases"][i].get<std::string>()) << "case " << i;
            // What was opened is written again and opens to the same typed values.
            QTemporaryDir dir;
            const QString path = dir.filePath("again.liq");
            write_cases(path, {c});
            EXPECT_EQ(file_case(read_cases(path).at(0)), file_case(c));
        }
    }
    EXPECT_GT(opened, 0);
    EXPECT_GT(refused, 0);
}
