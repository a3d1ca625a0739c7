#include "tools/beam/beam_design.h"

#include <gtest/gtest.h>

#include "common/conditions/judge.h"
#include "core/input_error.h"

using namespace torvi;
using namespace torvi::beam;

namespace {

ojson uniform(double q) { return ojson{{"shape", "uni"}, {"prm", {{"A", 1.0}, {"w", q}}}, {"both", false}}; }

// One weightless simple span of 7.2 m, B 550, D 900, under q, with the default arrangement setting.
ojson simple_case(double q, const char* title = "A") {
    ojson c = new_case(title);
    c["beam_type"] = "単純梁";
    c["auto_rebar"] = AUTO_REBAR_DEFAULT;
    c["spans"][0]["self_auto"] = false;
    c["spans"][0]["loads"] = ojson::array({uniform(q)});
    return c;
}

std::vector<std::string> marks(const std::vector<ojson>& cases) {
    std::vector<std::string> out;
    for (const auto& c : cases)
        for (const auto& s : c["spans"]) out.push_back(s["mark"]);
    return out;
}

}  // namespace

TEST(Calculate, SampleCaseIsOk) {
    ojson c = sample_case();
    const BeamCalcResult r = calculate(c);
    ASSERT_EQ(r.spans.size(), 5u);
    EXPECT_TRUE(r.all_ok);
    EXPECT_TRUE(r.info.empty());
    for (const auto& s : r.spans) {
        ASSERT_TRUE(s.sec);
        EXPECT_TRUE(s.d_ok);
    }
    c["do_section"] = false;
    EXPECT_FALSE(calculate(c).spans[0].sec);
}

TEST(Calculate, FailingChecksAndDeflection) {
    ojson c = simple_case(60);
    c["axes"] = ojson::array({"X1", "X2"});
    c["spans"][0]["st"] = ojson::array({{2, 200}, {2, 200}, {2, 200}});
    BeamCalcResult r = calculate(c);
    EXPECT_FALSE(r.all_ok);
    ASSERT_EQ(r.info.size(), 1u);
    EXPECT_EQ(r.info[0], "X1-X2：NG（中央 曲げ）");  // 2-D25 at the centre under 389 kN·m

    // δ/L = 1/200 with D/L = 1/8: a note only; with D/L = 1/12 the deflection is NG.
    ojson d = simple_case(5);
    d["spans"][0]["bot"] = ojson::array({{5, 0, 0}, {5, 0, 0}, {5, 0, 0}});
    const double de = analyze(d)[0].delta_e;
    d["kdef"] = 7.2 * 1000 / 200 / de;
    r = calculate(d);
    EXPECT_TRUE(r.all_ok);
    ASSERT_EQ(r.info.size(), 1u);
    EXPECT_EQ(r.info[0], "X1-X2：δ/L>1/250（D/L>1/10 のため告示の確認は省略可）");
    EXPECT_TRUE(r.spans[0].d_ok);
    d["spans"][0]["D"] = 600;
    d["kdef"] = 7.2 * 1000 / 200 / analyze(d)[0].delta_e;
    r = calculate(d);
    EXPECT_FALSE(r.all_ok);
    EXPECT_FALSE(r.spans[0].d_ok);
    EXPECT_EQ(r.info.back(), "X1-X2：たわみ NG（δ/L>1/250）");
    d["do_section"] = false;  // the deflection is judged without section checks too
    EXPECT_FALSE(calculate(d).all_ok);
}

TEST(Naming, SpanNamesAndLabels) {
    ojson c = new_case();
    c["spans"].push_back(new_span());
    c["axes"] = ojson::array({"", " "});
    EXPECT_EQ(span_name(c, 0), "1-2");
    EXPECT_EQ(span_name(c, 1), "2-3");
    c["axes"] = ojson::array({"X1", "", "X3"});
    EXPECT_EQ(span_name(c, 0), "X1-2");
    EXPECT_EQ(span_name(c, 1), "2-X3");
    EXPECT_EQ(span_label(c, 0), "【X1-2】");
}

TEST(BarsPerLayer, SettingRowsAndPitchRule) {
    ojson c = new_case();
    c["auto_rebar"] = AUTO_REBAR_DEFAULT;
    EXPECT_EQ(per_layer_setting(c, 550), 5);
    EXPECT_EQ(per_layer_setting(c, 1000), 10);
    EXPECT_EQ(per_layer_setting(c, 249), std::nullopt);
    c["auto_rebar"]["rows"] = ojson::array({{"", 3}, {200, "x"}, {300, 0}, {"250", "4"}});
    EXPECT_EQ(per_layer_setting(c, 550), 4);
    c["auto_rebar"]["rows"] = ojson::array({{300, 3}, {300, 4}});
    EXPECT_EQ(per_layer_setting(c, 300), 3);  // the first on a tie
    c["auto_rebar"]["rows"] = ojson::array();
    // (B − 2·dt)/P + 1 bars with P = 66 for D25, at least 2.
    EXPECT_EQ(max_per_layer(c, 0), (550 - 216) / 66 + 1);
    c["spans"][0]["B"] = 249;
    EXPECT_EQ(max_per_layer(c, 0), 2);
    EXPECT_EQ(layer_counts(7, 5), (Counts{5, 2, 0}));
    EXPECT_EQ(layer_counts(12, 5), (Counts{5, 5, 2}));
    EXPECT_EQ(layer_counts(1, 5), (Counts{1, 0, 0}));
}

TEST(NeedSpan, FewestBarsAndWidestSpacing) {
    ojson c = simple_case(70);
    c["spans"][0]["main_dia"] = "D19";  // the search uses the case's sizes
    ojson probe = c;
    const SpanResult r = rc_analyze(probe)[0];
    const SpanNeed need = _need_span(c, 0, r);
    EXPECT_TRUE(need.short_.empty());
    EXPECT_EQ(need.m, 5);
    EXPECT_EQ(need.nst, 2);
    for (int p = 0; p < 3; ++p) {
        EXPECT_GE(need.top[p], 5);
        EXPECT_GE(need.bot[p], 5);
    }
    EXPECT_EQ(need.top[1], 5);  // the compression face stays at the least number
    // The centre total passes and one bar fewer does not.
    SectionInput in = section_base(c, 0, true);
    EXPECT_EQ(in.bar, "D25");
    for (int p = 0; p < 3; ++p) in.top[p] = layer_counts(5, 5), in.bot[p] = layer_counts(5, 5);
    in.bot[1] = layer_counts(need.bot[1], 5);
    EXPECT_LE(position_bending(in, 1, -*r.Mc).ratio, 1.0);
    in.bot[1] = layer_counts(need.bot[1] - 1, 5);
    EXPECT_GT(position_bending(in, 1, -*r.Mc).ratio, 1.0);
    EXPECT_GT(need.bot[1], 5);
    EXPECT_EQ(need.sp, 200);
}

TEST(NeedSpan, WidestPassingSpacing) {
    // Q = 288 kN: 2-D13 needs pw ≈ 0.35 %, a spacing near 133 mm, so 125 of the 25 mm steps.
    ojson c = simple_case(80);
    c["no_shear_crack"] = false;  // the stirrups then add to the allowable shear
    ojson probe = c;
    const SpanResult r = rc_analyze(probe)[0];
    const SpanNeed need = _need_span(c, 0, r);
    EXPECT_EQ(need.sp, 125);
    EXPECT_EQ(std::find(need.short_.begin(), need.short_.end(), "せん断"), need.short_.end());
    SectionInput in = section_base(c, 0, true);
    for (int p = 0; p < 3; ++p) {
        in.top[p] = layer_counts(need.top[p], need.m);
        in.bot[p] = layer_counts(need.bot[p], need.m);
    }
    const auto worst = [&](double sp) {
        for (auto& st : in.st) st = {need.nst, sp};
        const SectionCheck sc = section_check(in, r);
        return std::max(*sc.pos[0].q_ratio, *sc.pos[2].q_ratio);
    };
    EXPECT_LE(worst(need.sp), 1.0);
    EXPECT_GT(worst(need.sp + 25), 1.0);
}

TEST(NeedSpan, StirrupCandidatesAndShortfalls) {
    // Shear beyond any stirrup spacing: the last candidate stays and "せん断" is reported.
    ojson c = simple_case(400);
    c["no_shear_crack"] = false;
    ojson probe = c;
    SpanResult r = rc_analyze(probe)[0];
    SpanNeed need = _need_span(c, 0, r);
    EXPECT_EQ(need.sp, 100);
    EXPECT_NE(std::find(need.short_.begin(), need.short_.end(), "せん断"), need.short_.end());
    EXPECT_NE(std::find(need.short_.begin(), need.short_.end(), "中央"), need.short_.end());
    EXPECT_EQ(need.bot[1], 15);  // three layers of five tried to the end
    c["st_min"] = 150;
    EXPECT_EQ(_need_span(c, 0, r).sp, 150);
    c["st_min"] = 110;
    EXPECT_EQ(_need_span(c, 0, r).sp, 125);  // 200, 175, 150, 125
    // Faults: a range with its minimum above its maximum, or a spacing of zero or less.
    c["st_min"] = 250;
    EXPECT_THROW(_need_span(c, 0, r), InputError);
    c["st_min"] = 0;
    EXPECT_THROW(_need_span(c, 0, r), InputError);
}

TEST(NeedSpan, SearchComparesWithTheLimitItself) {
    ojson c = simple_case(70);
    ojson probe = c;
    const SpanResult r = rc_analyze(probe)[0];
    const int bars = _need_span(c, 0, r).bot[1];
    SectionInput in = section_base(c, 0, true);
    for (int p = 0; p < 3; ++p) in.top[p] = layer_counts(5, 5), in.bot[p] = layer_counts(5, 5);
    in.bot[1] = layer_counts(bars, 5);
    const double ratio = position_bending(in, 1, -*r.Mc).ratio;
    // A limit just below the ratio: the verdict still says OK, the search takes one bar more.
    ASSERT_TRUE(judge::set_limit(ratio - 5e-10));
    EXPECT_EQ(_need_span(c, 0, r).bot[1], bars + 1);
    judge::reset();
}

TEST(AutoRebar, GroupsByCostAndNumbersFewerBarsFirst) {
    // Centre needs of 6, 7 and 5 bars (the ends at the least 5): with two kinds the first of the
    // equally cheap merges, 6 with 7, shares a mark; 5 alone gets the first number.
    std::vector<ojson> cases = {simple_case(61.7, "A"), simple_case(74, "B"), simple_case(45, "C")};
    std::vector<int> need;
    for (auto& c : cases) {
        ojson probe = c;
        need.push_back(_need_span(c, 0, rc_analyze(probe)[0]).bot[1]);
    }
    ASSERT_EQ(need, (std::vector<int>{6, 7, 5}));
    ojson setting = AUTO_REBAR_DEFAULT;
    const std::vector<std::pair<int, int>> targets = {{0, 0}, {1, 0}, {2, 0}};
    AutoRebarResult r = auto_rebar(cases, targets, setting);
    ASSERT_EQ(r.groups.size(), 2u);
    EXPECT_EQ(marks(cases), (std::vector<std::string>{"FB2", "FB2", "FB1"}));
    EXPECT_EQ(r.groups[0].mark, "FB1");
    EXPECT_EQ(r.groups[0].n, 1);
    EXPECT_EQ(r.groups[1].vec, (std::vector<int>{5, 5, 5, 7}));
    EXPECT_EQ(r.groups[1].B, 550);
    EXPECT_EQ(r.groups[1].m, 5);
    EXPECT_EQ(cases[0]["spans"][0]["bot"], ojson::array({{5, 0, 0}, {5, 2, 0}, {5, 0, 0}}));
    EXPECT_EQ(cases[0]["spans"][0]["st"], ojson::array({{2, 200}, {2, 200}, {2, 200}}));
    EXPECT_EQ(cases[0]["spans"][0]["main_dia"], "初期値");
    EXPECT_TRUE(r.short_.empty());

    // One kind: every span shares the strictest arrangement; numbering from `start`.
    setting["kinds"] = 1;
    setting["start"] = 5;
    setting["prefix"] = "G";
    r = auto_rebar(cases, targets, setting);
    ASSERT_EQ(r.groups.size(), 1u);
    EXPECT_EQ(marks(cases), (std::vector<std::string>{"G5", "G5", "G5"}));
    EXPECT_EQ(r.groups[0].n, 3);
    EXPECT_EQ(cases[2]["spans"][0]["bot"][1], ojson::array({5, 2, 0}));

    // Three kinds: equal needs share a group, so there are as many marks as distinct needs.
    setting["kinds"] = 3;
    setting.erase("start");
    cases.push_back(simple_case(61.7, "D"));
    r = auto_rebar(cases, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, setting);
    EXPECT_EQ(marks(cases), (std::vector<std::string>{"G2", "G3", "G1", "G2"}));
}

TEST(AutoRebar, CantileversShareAMarkInTheirOwnOrder) {
    ojson right = simple_case(20, "R");
    right["beam_type"] = "片持梁";  // held at its left end
    right["spans"][0]["L"] = 3.0;
    right["spans"][0]["loads"][0]["shape"] = "C_uni";
    ojson left = right;
    left["title"] = "L";
    left["beam_type"] = "連続梁(片持梁を含む)";
    left["cantilever"] = "左端";  // one span held at its right end
    std::vector<ojson> cases = {right, left};
    const AutoRebarResult r = auto_rebar(cases, {{0, 0}, {1, 0}}, AUTO_REBAR_DEFAULT);
    ASSERT_EQ(r.groups.size(), 1u);
    EXPECT_EQ(r.groups[0].mark, "FCB1");
    EXPECT_EQ(r.groups[0].vec.size(), 6u);
    const ojson& a = cases[0]["spans"][0]["top"];
    const ojson& b = cases[1]["spans"][0]["top"];
    EXPECT_EQ(a[0], b[2]);  // the fixed end carries the bars in both
    EXPECT_EQ(a[2], b[0]);
    EXPECT_EQ(cases[1]["spans"][0]["mark"], "FCB1");
}

TEST(AutoRebar, BarsPerLayerFromTheSettingRun) {
    std::vector<ojson> cases = {simple_case(20, "A")};
    ojson setting = AUTO_REBAR_DEFAULT;
    setting["rows"] = ojson::array({{500, 3}});  // the case's own copy says 5 for B 550
    AutoRebarResult r = auto_rebar(cases, {{0, 0}}, setting);
    ASSERT_EQ(r.groups.size(), 1u);
    EXPECT_EQ(r.groups[0].m, 3);
    EXPECT_EQ(cases[0]["spans"][0]["top"][0], ojson::array({3, 0, 0}));
    setting.erase("rows");
    r = auto_rebar(cases, {{0, 0}}, setting);
    EXPECT_EQ(r.groups[0].m, 5);
}

TEST(AutoRebar, AnInputErrorLeavesTheBarsUntouched) {
    std::vector<ojson> cases = {simple_case(60, "A"), simple_case(60, "B")};
    cases[1]["E"] = 0.0;
    const auto before = cases;
    EXPECT_THROW(auto_rebar(cases, {{0, 0}, {1, 0}}, AUTO_REBAR_DEFAULT), InputError);
    EXPECT_EQ(cases, before);
    EXPECT_THROW(auto_rebar(cases, {{0, 3}}, AUTO_REBAR_DEFAULT), InputError);
}

TEST(AutoRebar, ShortfallsNameTheSpans) {
    std::vector<ojson> cases = {simple_case(400, "重い")};
    cases[0]["no_shear_crack"] = false;
    cases[0]["axes"] = ojson::array({"Y1", "Y2"});
    const AutoRebarResult r = auto_rebar(cases, {{0, 0}}, AUTO_REBAR_DEFAULT);
    ASSERT_EQ(r.short_.size(), 1u);
    EXPECT_EQ(r.short_[0], "重い Y1-Y2（中央、せん断）");
}
