/*
 * Checks the form's rules without any window: turning typed text into stored values, reaching
 * nested values by dotted keys, formatting numbers, sizing columns, bringing stored cases up to
 * date, building the HTML report and refusing bad data. The functions are called directly with
 * small JSON values, and the report gets its calculation from hooks defined in the test.
 */
#include "common/form_model.h"

#include <gtest/gtest.h>

#include "core/input_error.h"

using namespace torvi;
using namespace torvi::form;

// With stored false the text must give no value at all, and the value member is not looked at.
struct ConvCase {
    Kind kind;
    const char* text;
    bool stored;
    ojson value;
};

TEST(FormConvert, EveryInputKind) {
    // Empty text is 0 for Num and Int but stays empty for Opt and Iopt. Whole kinds cut toward
    // zero, so -2.7 gives -2 and 4.9 gives 4. Full-width digits are read as numbers, and combo
    // texts become numbers where they can: "4" does, "1.2.3" does not.
    const ConvCase cases[] = {
        {Kind::Num, "12.5", true, 12.5},  {Kind::Num, "", true, 0.0},      {Kind::Num, "12a", false, {}},
        {Kind::Num, "１２", true, 12.0},   {Kind::Num, "nan", false, {}},   {Kind::Int, "1e3", true, 1000},
        {Kind::Int, "-2.7", true, -2},    {Kind::Int, "", true, 0},        {Kind::Int, "x", false, {}},
        {Kind::Opt, "", true, ""},        {Kind::Opt, "3", true, 3.0},     {Kind::Iopt, "", true, ""},
        {Kind::Iopt, "4.9", true, 4},     {Kind::Str, "  a b  ", true, "a b"}, {Kind::Combo, "D25", true, "D25"},
        {Kind::Combo, "4", true, 4},      {Kind::Combo, "2.5", true, 2.5}, {Kind::Combo, "", true, ""},
        {Kind::Ecombo, "1.2.3", true, "1.2.3"}, {Kind::Ecombo, " 7 ", true, 7},
    };
    for (const auto& c : cases) {
        auto v = convert(c.kind, QString::fromUtf8(c.text));
        // Stops the test on a mismatch, since the value is read through v below.
        ASSERT_EQ(v.has_value(), c.stored) << c.text;
        if (c.stored) {
            // JSON equality treats 4 and 4.0 as equal, hence the type check that follows.
            EXPECT_EQ(*v, c.value) << c.text;
            EXPECT_EQ(v->type(), c.value.type()) << c.text;  // 4 stays whole, 12.5 stays decimal
        }
    }
    // An unknown kind name falls back to plain text.
    EXPECT_EQ(kind_from_name("whatever"), Kind::Str);
}

TEST(FormKeys, DottedGetAndSet) {
    ojson c = {{"title", "A"}, {"bars", {{"上端1", {1, 2, 3}}}}};
    // Below a list the key part is an index from 0, so 1 picks the 2.
    EXPECT_EQ(get(c, "bars.上端1.1"), 2);
    EXPECT_EQ(get(c, "missing"), "");
    // An index past the end reads as empty, like a missing key.
    EXPECT_EQ(get(c, "bars.上端1.9"), "");
    EXPECT_EQ(get(c, "title.x"), "");  // through a text: empty
    set(c, "bars.上端1.1", 7);
    EXPECT_EQ(c["bars"]["上端1"][1], 7);
    set(c, "a.b.c", 1.5);  // missing records are created on the way
    EXPECT_EQ(c["a"]["b"]["c"], 1.5);
    EXPECT_TRUE(c["a"].is_object());
    set(c, "bars.下端1.2", 4);  // a missing list element key makes a record, as for any key
    EXPECT_EQ(get(c, "bars.下端1.2"), 4);
}

TEST(FormText, EntryTextAndCellText) {
    EXPECT_EQ(entry_text(0.1), "0.1");
    // Entries show six significant digits, so a longer number is displayed shortened.
    EXPECT_EQ(entry_text(1234567.0), "1.23457e+06");
    EXPECT_EQ(entry_text(3), "3");
    EXPECT_EQ(entry_text(ojson()), "");
    EXPECT_EQ(entry_text("D13"), "D13");
    EXPECT_EQ(fnum(ojson()), "");
    EXPECT_EQ(fnum(""), "");
    EXPECT_EQ(fnum("OK"), "OK");
    EXPECT_EQ(fnum(12), "12");
    // 0.125 is exact in binary, and the tie goes to the even digit: 0.12, not 0.13.
    EXPECT_EQ(fnum(0.125), "0.12");
    EXPECT_EQ(fnum(2.0, "%.1f"), "2.0");
    EXPECT_EQ(text_width("ab"), 2);
    EXPECT_EQ(text_width("検定比"), 6);
    EXPECT_EQ(text_width("ＡB"), 3);
    EXPECT_EQ(text_width("ｱ"), 1);  // half-width katakana
}

TEST(FormTables, ColumnWidthIsHeldWithinLimits) {
    // The second row has one cell only, so measuring column 1 must cope with short rows.
    Table t{"t", {"a", "長い見出しの列です"}, {{1, QString(60, 'x').toStdString()}, {2}}, {}};
    EXPECT_EQ(column_width(t, 0), 50);                 // 8*1+18 = 26 → at least 50
    EXPECT_EQ(column_width(t, 1), 300);                // 60 columns → at most 300
    Table u{"u", {"検定比"}, {{0.5}}, {}};
    // The heading is wider than the 0.5 below it: 6 columns give 66.
    EXPECT_EQ(column_width(u, 0), 8 * 6 + 18);
}

static ojson demo_new_case(const QString& title) {
    return {{"title", title.toStdString()}, {"a", 1.0}, {"opts", {{"x", 1}, {"y", 2}}}};
}

TEST(FormUpgrade, FillsMissingKeysKeepsUnknownOnesInOrder) {
    const ojson stored = {{"title", "古い"}, {"zz", "keep"}, {"opts", {{"y", 5}, {"extra", true}}}};
    // Stored values win, also inside the nested record: x comes from the new case, while y stays 5
    // and extra is kept.
    const ojson c = default_upgrade(stored, demo_new_case);
    EXPECT_EQ(c["title"], "古い");
    EXPECT_EQ(c["a"], 1.0);
    EXPECT_EQ(c["opts"]["x"], 1);
    EXPECT_EQ(c["opts"]["y"], 5);
    EXPECT_EQ(c["opts"]["extra"], true);
    std::vector<std::string> keys;
    for (auto it = c.begin(); it != c.end(); ++it) keys.push_back(it.key());
    // Keys of the new case come first in its order, and unknown stored keys follow.
    EXPECT_EQ(keys, (std::vector<std::string>{"title", "a", "opts", "zz"}));
    // Without a stored title the default "検討" is used.
    EXPECT_EQ(default_upgrade(ojson::object(), demo_new_case)["title"], "検討");
    EXPECT_EQ(default_upgrade(c, demo_new_case), c);  // once is enough
}

TEST(FormReport, ThreeCasesWithAFailingMiddleOne) {
    // The titles hold characters that HTML must escape, v = 0 makes the middle case fail, and v =
    // 2 makes the last one NG.
    std::vector<ojson> cases = {{{"title", "<A&B>"}, {"v", 1}}, {{"title", "bad"}, {"v", 0}}, {{"title", "C\"q\""}, {"v", 2}}};
    ReportHooks h;
    h.calculate = [](const ojson& c) -> ojson {
        if (c["v"] == 0) throw InputError("値が0です");
        return {{"r", c["v"]}};
    };
    h.summary = [](const ojson&, const ojson& r) { return Summary{r["r"] == 2 ? "NG <x>" : "OK", r["r"] != 2}; };
    h.result_tables = [](const ojson&, const ojson&) {
        // The closing list marks row 1, せん断, as NG.
        return std::vector<Table>{{"検定", {"項目", "比"}, {{"曲げ", 0.5}, {"せん断", 1.2}}, {1}}};
    };
    h.steps = [](const ojson&, const ojson&) { return std::vector<Step>{{"見出し", "h"}, {"a < b", ""}, {"NG", "ng"}}; };
    const QString html = build_report("付着<検討>", cases, h);
    EXPECT_EQ(html.count("<h2>"), 3);
    // Breaks stand only between cases: three cases, two breaks.
    EXPECT_EQ(html.count("<div class=\"pg\"></div>"), 2);
    // The failing case keeps its heading and shows the error, and the cases after it are still
    // reported.
    EXPECT_TRUE(html.contains("<h2>bad</h2><p class=\"ng\">入力エラー：値が0です</p>"));
    EXPECT_TRUE(html.contains("<h2>&lt;A&amp;B&gt;</h2>"));
    EXPECT_TRUE(html.contains("<h2>C&quot;q&quot;</h2>"));
    EXPECT_TRUE(html.contains("<title>付着&lt;検討&gt; 計算書</title>"));
    EXPECT_TRUE(html.contains("<h1>付着&lt;検討&gt; 計算書</h1>\n"));
    EXPECT_TRUE(html.contains("<p>判定：<b class=\"ng\">NG &lt;x&gt;</b></p>"));
    EXPECT_TRUE(html.contains("<tr class=\"ng\"><td>せん断</td><td>1.20</td></tr>"));
    EXPECT_TRUE(html.contains("<b>見出し</b>\na &lt; b\n<span class=\"ng\">NG</span>\n</pre>"));
    EXPECT_FALSE(html.contains("{{"));
    // The parts report finishing relies on keep their form.
    EXPECT_TRUE(html.contains("</head>\n<body>\n"));
    // No page break before the first case.
    EXPECT_LT(html.indexOf("<h2>&lt;A"), html.indexOf("class=\"pg\""));
}

TEST(FormDataFile, ReadingRefusals) {
    auto up = [](const ojson& c) { return c; };
    EXPECT_THROW(read_cases(ojson{{"cases", ojson::array()}}, up), std::runtime_error);
    EXPECT_THROW(read_cases(ojson{{"cases", 3}}, up), std::runtime_error);
    EXPECT_THROW(read_cases(ojson{{"cases", {1}}}, up), std::runtime_error);
    EXPECT_THROW(read_cases(ojson::array(), up), std::runtime_error);
    // EXPECT_THROW above proves that this input throws; this block adds the check of the message
    // the user reads.
    try {
        read_cases(ojson{{"cases", ojson::array()}}, up);
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "検討データがありません");
    }
    // The extra braces make a list holding one record, which is accepted.
    EXPECT_EQ(read_cases(ojson{{"cases", {{{"title", "x"}}}}}, up).size(), 1u);
}
