// The judgement line and the two result tables of the joint tool: the cells of chosen rows in
// edge cases, the NG rows, and the SS7 comparison rows of an imported case.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/tools/rcjoint/joint_views_support.h"
#include "tools/rcjoint/joint_views.h"

using namespace torvi;
using namespace torvi::rcjoint;

namespace {

using Cells = std::vector<std::string>;

struct Shown {
    std::vector<form::Table> tables;
    form::Summary sum;
};

Shown show(const ojson& c, std::optional<double> lim = std::nullopt) {
    const CalcResult r = calculate(c, lim);
    return {result_tables(c, r), summary(c, r)};
}

Cells cells(const form::Table& t, size_t row) {
    Cells out;
    for (const auto& v : t.rows.at(row)) out.push_back(v.get<std::string>());
    return out;
}

std::optional<size_t> find_row(const form::Table& t, const std::string& label, size_t from = 0) {
    for (size_t i = from; i < t.rows.size(); ++i)
        if (t.rows[i][0].get<std::string>() == label) return i;
    return std::nullopt;
}

bool is_ng(const form::Table& t, size_t row) {
    return std::find(t.ng_rows.begin(), t.ng_rows.end(), int(row)) != t.ng_rows.end();
}

std::vector<std::string> labels(const form::Table& t) {
    std::vector<std::string> out;
    for (const auto& r : t.rows) out.push_back(r[0].get<std::string>());
    return out;
}

const std::string M = "\u2212";  // the minus sign the views write for a missing value
const std::string SS7 = std::string(SS7_ROW);

// An imported case: sample 1 with SS7's records as the import stores them (negative loading
// with SS7's negative signs).
ojson imported() {
    ojson c = test_cases::sample(0);
    c["ss7"] = {{"short", {{"X", {{"shape", "十"}, {"kA", 10}, {"phiA", 1}, {"D", 900}, {"bj", 575}, {"QAj", 3544.9},
                                  {"pos", {{"j1", 541.975}, {"ratio", 0.47}}},
                                  {"neg", {{"j1", 568.75}, {"ratio", nullptr}}}}}}},
                {"gua", {{"X", {{"pos", {{"mode", "梁"}, {"k", 1}, {"Tu", 1586}, {"Mb", 1131}, {"Mb2", 1038}, {"jd", "OK"}}},
                                {"neg", {{"mode", "梁"}, {"k", 1}, {"Tu", -250}, {"Tu2", 0}, {"Mb", -900}, {"Mb2", -1100},
                                         {"Qcu", -566.3}, {"QDu", -1846.4}, {"jd", "NG"}}}}}}}};
    return c;
}

// ---- cells of chosen rows -------------------------------------------------------------------

struct RowCase {
    const char* name;
    ojson (*make)();
    int table;          // 0 一次設計, 1 保証設計
    const char* label;  // the row, or the SS7 row after it when `ss7` is set
    bool ss7;
    Cells want;  // the four value cells X正 X負 Y正 Y負
    bool ng;
};

const RowCase kRows[] = {
    // Sample 1 has no Y beams: the Y columns stay blank.
    {"shape_no_y", [] { return test_cases::sample(0); }, 0, "接合部の形状", false, {"十字形", "十字形", "", ""}, false},
    // κA 10 "%g"; φA "%.2f"; QAj = 10 × 0.685 × 575 × 900 / 1000 = 3544.875.
    {"kappa_a", [] { return test_cases::sample(0); }, 0, "形状による係数 κA", false, {"10", "10", "", ""}, false},
    {"qaj", [] { return test_cases::sample(0); }, 0, "短期許容せん断力 QAj（kN）", false, {"3544.9", "3544.9", "", ""}, false},
    // QDj2 / QAj = 1666.268 / 3544.875 and 1618.0 / 3544.875.
    {"ratio", [] { return test_cases::sample(0); }, 0, "検定比 QDj/QAj（≦1.00）", false, {"0.470", "0.456", "", ""}, false},
    {"verdict", [] { return test_cases::sample(0); }, 0, "判定", false, {"OK", "OK", "", ""}, false},
    // hu = hl = 400: ξ > 1 in both signs, so no ratio and a verdict that could not be reached.
    {"xi_out_ratio",
     [] {
         ojson c = test_cases::sample(0);
         c["hu"] = 400.0;
         c["hl"] = 400.0;
         return c;
     },
     0, "検定比 QDj/QAj（≦1.00）", false, {M, M, "", ""}, false},
    {"xi_out_verdict",
     [] {
         ojson c = test_cases::sample(0);
         c["hu"] = 400.0;
         c["hl"] = 400.0;
         return c;
     },
     0, "判定", false, {"未判定", "未判定", "", ""}, true},
    // Hoops without legs: 未入力 in the X columns, and the row marked.
    {"hoops_missing",
     [] {
         ojson c = test_cases::sample(0);
         c["hnx"] = 0;
         return c;
     },
     0, "帯筋比 pw（≧0.2%）", false, {"未入力", "未入力", "", ""}, true},
    // 2-D10@200 on B 900: pw = 2 × 71.33 / (900 × 200) = 0.079 %, spacing over 150.
    {"hoops_pw",
     [] {
         ojson c = test_cases::sample(0);
         c["hnx"] = 2;
         c["hdia"] = "D10";
         c["hs"] = 200.0;
         c["Dy"] = 900.0;
         return c;
     },
     0, "帯筋比 pw（≧0.2%）", false, {"0.08%", "0.08%", "", ""}, false},
    {"hoops_verdict",
     [] {
         ojson c = test_cases::sample(0);
         c["hnx"] = 2;
         c["hdia"] = "D10";
         c["hs"] = 200.0;
         return c;
     },
     0, "判定（帯筋）", false, {"NG", "NG", "", ""}, true},
    {"hoops_text", [] { return test_cases::sample(0); }, 0, "仕口部の帯筋", false, {"2-D13@100", "2-D13@100", "", ""}, false},
    // Guarantee: margin floor(3805.43 / 2211.43 × 100) / 100 and floor(3805.43 / 1846.4 × 100) / 100.
    {"margin", [] { return test_cases::sample(0); }, 1, "余裕度 Vju/QDu（≧1.1、切捨）", false, {"1.72", "2.06", "", ""}, false},
    // φA 0 under the QAj check: no ratio and NG.
    {"qaj_zero_ratio",
     [] {
         ojson c = test_cases::sample(1);
         c["phiAX"] = 0.0;
         c["std"] = "新規準";
         return c;
     },
     1, "検定比 QDjU/QAj（≦1.0）", false, {M, M, "", ""}, false},
    {"qaj_zero_verdict",
     [] {
         ojson c = test_cases::sample(1);
         c["phiAX"] = 0.0;
         c["std"] = "新規準";
         return c;
     },
     1, "判定（QAj）", false, {"NG", "NG", "", ""}, true},
    // SS7 rows: the shape letter mapped, values in shortest form, a null or a missing one blank.
    {"ss7_shape", imported, 0, "接合部の形状", true, {"十字形", "十字形", "", ""}, false},
    {"ss7_j1", imported, 0, "左梁の応力中心間距離 j1（mm）", true, {"541.975", "568.75", "", ""}, false},
    {"ss7_ratio", imported, 0, "検定比 QDj/QAj（≦1.00）", true, {"0.47", "", "", ""}, false},
    // Negative loading: SS7's −250 shows as 250, Mb takes SS7's Mb' reversed and Mb' its Mb.
    {"ss7_tu", imported, 1, "梁の引張力 Tu（kN）", true, {"1586", "250", "", ""}, false},
    {"ss7_tu2_zero", imported, 1, "梁の引張力 Tu'（kN）", true, {"", "0", "", ""}, false},
    {"ss7_mb", imported, 1, "節点モーメント Mb（kNm）", true, {"1131", "1100", "", ""}, false},
    {"ss7_mb2", imported, 1, "節点モーメント Mb'（kNm）", true, {"1038", "900", "", ""}, false},
    {"ss7_qdu", imported, 1, "接合部の設計用せん断力 QDu（kN）", true, {"", "1846.4", "", ""}, false},
    {"ss7_mode", imported, 1, "崩壊形", true, {"梁崩壊", "梁崩壊", "", ""}, false},
    // SS7's NG is shown, never counted.
    {"ss7_jd", imported, 1, "判定（Vju）", true, {"OK", "NG", "", ""}, false},
};

class RowTest : public testing::TestWithParam<RowCase> {};

TEST_P(RowTest, Cells) {
    const RowCase& p = GetParam();
    const Shown s = show(p.make());
    const form::Table& t = s.tables.at(size_t(p.table));
    auto row = find_row(t, p.label);
    ASSERT_TRUE(row) << p.label;
    if (p.ss7) {
        ++*row;
        ASSERT_LT(*row, t.rows.size());
        ASSERT_EQ(t.rows[*row][0].get<std::string>(), SS7);
    }
    Cells want{p.ss7 ? SS7 : std::string(p.label)};
    want.insert(want.end(), p.want.begin(), p.want.end());
    EXPECT_EQ(cells(t, *row), want);
    EXPECT_EQ(is_ng(t, *row), p.ng);
}

INSTANTIATE_TEST_SUITE_P(Cases, RowTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<RowCase>& i) { return std::string(i.param.name); });

// ---- table layouts --------------------------------------------------------------------------

TEST(ResultTables, HeadingsAndTheHoopRowsAfterTheSkipRow) {
    ojson c = test_cases::sample(0);
    c["skip_short"] = true;
    const Shown s = show(c);
    const form::Table& t = s.tables[0];
    EXPECT_EQ(t.name, "一次設計");
    EXPECT_EQ(t.headings, (QStringList{"項目", "X正", "X負", "Y正", "Y負"}));
    EXPECT_EQ(labels(t), (std::vector<std::string>{"一次設計（短期）", "仕口部の帯筋", "帯筋比 pw（≧0.2%）", "判定（帯筋）"}));
    EXPECT_EQ(cells(t, 0), (Cells{"一次設計（短期）", "検討省略", "検討省略", "", ""}));
    EXPECT_TRUE(t.ng_rows.empty());
    EXPECT_EQ(s.tables[1].name, "保証設計");
}

struct SelCase {
    const char* std_;
    const char* ustr;
    std::vector<std::string> tail;  // the labels after 割増後 α·QDu
};

TEST(ResultTables, GuaranteeRowsFollowTheSelection) {
    const std::string V1 = "余裕度 Vju/QDu（≧1.1、切捨）", V2 = "判定（Vju）", Q1 = "安全性確保の許容せん断力 QAj（kN）",
                      Q2 = "検定比 QDjU/QAj（≦1.0）", Q3 = "判定（QAj）", T = "総合判定";
    const SelCase cases[] = {{"両方", "自動", {V1, V2, Q1, Q2, Q3, T}},
                             {"旧規準", "QAj", {V1, V2, T}},
                             {"新規準", "QAj", {Q1, Q2, Q3, T}},
                             {"新規準", "Vju", {V1, V2, T}}};
    for (const auto& p : cases) {
        ojson c = test_cases::sample(0);
        c["std"] = p.std_;
        c["ustr"] = p.ustr;
        const auto l = labels(show(c).tables[1]);
        const auto at = std::find(l.begin(), l.end(), "割増後 α·QDu（kN）");
        ASSERT_NE(at, l.end());
        EXPECT_EQ(std::vector<std::string>(at + 1, l.end()), p.tail) << p.std_ << " " << p.ustr;
    }
}

TEST(ResultTables, SS7RowsOnlyForAnImportedCaseAndNeverUnderASkippedStage) {
    const ojson plain = test_cases::sample(0);
    for (const auto& t : show(plain).tables)
        for (const auto& l : labels(t)) EXPECT_NE(l, SS7);
    const Shown s = show(imported());
    const auto l0 = labels(s.tables[0]);
    // fs and 判定 have no counterpart; every other first-stage row has one.
    EXPECT_EQ(std::count(l0.begin(), l0.end(), SS7), 17);
    const auto after = [&](const std::vector<std::string>& l, const std::string& label) {
        auto it = std::find(l.begin(), l.end(), label);
        return it + 1 == l.end() ? std::string() : *(it + 1);
    };
    EXPECT_NE(after(l0, "短期許容せん断応力度 fs（N/mm2）"), SS7);
    EXPECT_NE(after(l0, "判定"), SS7);
    ojson c = imported();
    c["skip_gua"] = true;
    const auto l1 = labels(show(c).tables[1]);
    EXPECT_EQ(l1, std::vector<std::string>{"保証設計（終局）"});
}

// SS7 records as a stored file may hold them after hand editing: never a crash, a value that is
// not a number or a text left blank.
TEST(ResultTables, MalformedSS7Records) {
    struct Bad {
        ojson ss7;
        bool rows;          // comparison rows shown
        Cells tu;           // SS7 row under Tu, when shown
    };
    const Bad cases[] = {
        {ojson::array({1, 2}), false, {}},
        {"text", false, {}},
        {ojson::object(), false, {}},
        {{{"short", 5}}, true, {"", "", "", ""}},
        {{{"gua", {{"X", ojson::array()}}}}, true, {"", "", "", ""}},
        {{{"gua", {{"X", {{"pos", {{"Tu", "abc"}}}, {"neg", {{"Tu", true}}}}}}}}, true, {"abc", "", "", ""}},
        {{{"gua", {{"X", {{"neg", {{"Tu", 0}}}}}}}}, true, {"", "0", "", ""}},
    };
    for (const auto& b : cases) {
        ojson c = test_cases::sample(0);
        c["ss7"] = b.ss7;
        const Shown s = show(c);
        const form::Table& t = s.tables[1];
        const auto row = find_row(t, "梁の引張力 Tu（kN）");
        ASSERT_TRUE(row);
        const bool has = *row + 1 < t.rows.size() && t.rows[*row + 1][0].get<std::string>() == SS7;
        EXPECT_EQ(has, b.rows) << b.ss7.dump();
        if (has) {
            Cells want{SS7};
            want.insert(want.end(), b.tu.begin(), b.tu.end());
            EXPECT_EQ(cells(t, *row + 1), want) << b.ss7.dump();
        }
    }
}

TEST(ResultTables, LimitInTheLabel) {
    const Shown s = show(test_cases::sample(0), 0.95);
    EXPECT_TRUE(find_row(s.tables[0], "検定比 QDj/QAj（≦0.95）"));
}

// ---- summary --------------------------------------------------------------------------------

struct SummaryCase {
    const char* name;
    ojson (*make)();
    const char* want;
    bool ok;
};

const SummaryCase kSummaries[] = {
    // max(0.470, 0.456), min(1.72, 2.06)
    {"sample1", [] { return test_cases::sample(0); }, "OK（基準解説書2020年）　X：短期 0.47 Vju/QDu 1.72　／　Y：梁なし", true},
    // 両方: also max(2432.6, 2031.0) / 3544.875 = 0.686
    {"both",
     [] {
         ojson c = test_cases::sample(0);
         c["std"] = "両方";
         return c;
     },
     "OK（両方の検討）　X：短期 0.47 Vju/QDu 1.72 QDjU/QAj 0.686　／　Y：梁なし", true},
    {"skip_both",
     [] {
         ojson c = test_cases::sample(0);
         c["skip_short"] = true;
         c["skip_gua"] = true;
         return c;
     },
     "検討省略（基準解説書2020年）　X：短期 省略 保証 省略　／　Y：梁なし", true},
    // Hoops not entered and nothing NG: the joint is not judged, which is not OK.
    {"undecided",
     [] {
         ojson c = test_cases::sample(0);
         c["hnx"] = 0;
         return c;
     },
     "未判定あり（基準解説書2020年）　X：短期 0.47 Vju/QDu 1.72　／　Y：梁なし", false},
    {"hoops_ng",
     [] {
         ojson c = test_cases::sample(0);
         c["hs"] = 200.0;
         return c;
     },
     "NG あり（基準解説書2020年）　X：短期 0.47 Vju/QDu 1.72　／　Y：梁なし", false},
    // φA 0: ξ is fine but no ratio can be formed.
    {"qaj_zero",
     [] {
         ojson c = test_cases::sample(1);
         c["phiAX"] = 0.0;
         c["std"] = "新規準";
         c["ustr"] = "QAj";
         return c;
     },
     "NG あり（基準解説書2025年）　X：短期 − QDjU/QAj −　／　Y：梁なし", false},
};

class SummaryTest : public testing::TestWithParam<SummaryCase> {};

TEST_P(SummaryTest, Text) {
    const Shown s = show(GetParam().make());
    EXPECT_EQ(s.sum.first.toStdString(), GetParam().want);
    EXPECT_EQ(s.sum.second, GetParam().ok);
}

INSTANTIATE_TEST_SUITE_P(Cases, SummaryTest, testing::ValuesIn(kSummaries),
                         [](const testing::TestParamInfo<SummaryCase>& i) { return std::string(i.param.name); });

TEST(Summary, XiOutOfRange) {
    ojson c = test_cases::sample(0);
    c["hu"] = 400.0;
    c["hl"] = 400.0;
    const Shown s = show(c);
    EXPECT_NE(s.sum.first.toStdString().find("X：短期 ξ範囲外 Vju/QDu "), std::string::npos) << s.sum.first.toStdString();
    EXPECT_FALSE(s.sum.second);
}

TEST(CellFormats, ValueAndVerdict) {
    EXPECT_EQ(_v(Cell{}), M);
    EXPECT_EQ(_v(Cell{std::string("<&>'")}), "<&>'");
    EXPECT_EQ(_v(Cell{2.25}), "2.2");  // the binary 2.25 is a tie: to even
    EXPECT_EQ(_v(Cell{0.1 + 0.2}, "%g"), "0.3");
    EXPECT_EQ(_v(Cell{1234.5}, "%.0f"), "1234");
    EXPECT_EQ(_ok(std::nullopt), M);
    EXPECT_EQ(_ok(true), "OK");
    EXPECT_EQ(_ok(false), "NG");
}

}  // namespace
