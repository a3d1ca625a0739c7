// The bond engine: rounding and strengths, bond lengths, the checks of the worked example at one
// end of each criterion (worked by hand from the formulas), the refusals of bad input, and the
// faults of the earlier engine: a bond length within the effective depth passing bond splitting,
// negative rounding units, counts and depths.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "common/conditions/judge.h"
#include "core/input_error.h"
#include "tools/bond/bond_calc.h"

using namespace torvi;
using namespace torvi::bond;

namespace {

// The window's new case with a few keys replaced.
ojson with(std::initializer_list<std::pair<const char*, ojson>> changes, ojson c = form_new_case("t")) {
    // Assignment replaces a key's whole value and adds the key if it is absent. The default record
    // is built anew for each call, so changes never reach another test.
    for (const auto& [k, v] : changes) c[k] = v;
    return c;
}

// The result indexes rows, r1, r2 and r3, which all follow the order of POS. An unknown name is
// recorded as a failure without stopping the test, and 0 is returned only so that it can go on.
size_t pos_index(std::string_view p) {
    for (size_t i = 0; i < POS.size(); ++i)
        if (POS[i] == p) return i;
    ADD_FAILURE() << "no layer " << p;
    return 0;
}

// Gives the message of the refusal, or an empty text when the case is accepted. Exceptions other
// than InputError are not caught here and fail the calling test.
std::string error_of(const ojson& c) {
    try {
        calculate(c);
    } catch (const InputError& e) {
        return e.what();
    }
    return {};
}

// The limit is shared state outside the test. Resetting it in a destructor also covers a test left
// early by a failed ASSERT, so later tests see the default again.
struct LimitGuard {
    ~LimitGuard() { judge::reset(); }
};

}  // namespace

// ---- round_sig, strengths, _n, _L ------------------------------------------------------------

struct SigCase {
    double x;
    // Counts significant digits, not decimals: with 4, 12345.6 becomes 12350 and 0.000123456
    // becomes 0.0001235.
    int n;
    double want;
};
// The table also covers zero, which has no leading digit to count from, and a negative value,
// which must round like its positive twin.
class RoundSig : public testing::TestWithParam<SigCase> {};
TEST_P(RoundSig, SignificantDigitsHalfToEven) { EXPECT_DOUBLE_EQ(round_sig(GetParam().x, GetParam().n), GetParam().want); }
INSTANTIATE_TEST_SUITE_P(Table, RoundSig,
                         testing::Values(SigCase{126.67686977437442, 4, 126.7},  // D13: π·6.35²
                                         SigCase{71.331868, 4, 71.33},           // D10: π·4.765²
                                         SigCase{198.55657, 4, 198.6},           // D16: π·7.95²
                                         SigCase{0.0, 4, 0.0}, SigCase{-126.677, 4, -126.7},
                                         SigCase{12345.6, 4, 12350.0}, SigCase{0.000123456, 4, 0.0001235},
                                         SigCase{2.5, 1, 2.0},    // a tie goes to the even digit
                                         SigCase{3.5, 1, 4.0}, SigCase{0.125, 2, 0.12}));

struct StrengthCase {
    double sd;
    int x11;    // ②: 1.1·sd rounded up
    int upper;  // ③: the upper value
};
// Rounding up must ignore binary noise: 1.1·390 is 429.00000000000006, and a plain ceiling would
// give 430 instead of 429.
class Strengths : public testing::TestWithParam<StrengthCase> {};
TEST_P(Strengths, SafetyAndSplittingStrengths) {
    EXPECT_EQ(strength_x11(GetParam().sd), GetParam().x11);
    // A grade outside the table falls back to the rounded ×1.1 value, so 685 gives 754 for both
    // strengths.
    EXPECT_EQ(main_strength_t(GetParam().sd), GetParam().upper);
}
INSTANTIATE_TEST_SUITE_P(Table, Strengths,
                         testing::Values(StrengthCase{295, 325, 380},  // 324.5 up to 325
                                         StrengthCase{345, 380, 430},  // 379.5 up to 380
                                         StrengthCase{390, 429, 485},  // 429.00000000000006 is 429
                                         StrengthCase{490, 539, 565}, StrengthCase{590, 649, 680},
                                         StrengthCase{685, 754, 754},  // not tabled: 753.5 up to 754
                                         StrengthCase{400, 440, 440}));  // 440.00000000000006 is 440

struct LCase {
    double ln;
    // Bar counts at the end being checked, at the centre and at the far end. The order matters,
    // because the far end's count helps to choose the formula.
    long long here, centre, other;
    double want;
    const char* why;
};
// More bars here than at the centre give ln/4 + 15db, and a centre above both ends gives 3ln/4 +
// 20db. Both are capped at ln, which is also the result for equal counts and for counts rising to
// the far end. The db is 29 in all rows.
class BondLength : public testing::TestWithParam<LCase> {};
TEST_P(BondLength, EachBranch) {
    const LCase& c = GetParam();
    EXPECT_DOUBLE_EQ(_L(c.ln, c.here, c.centre, c.other, 29), c.want) << c.why;
}
INSTANTIATE_TEST_SUITE_P(
    Table, BondLength,
    testing::Values(LCase{8925, 4, 4, 4, 8925, "equal counts run through: ln"},
                    LCase{8925, 3, 4, 5, 8925, "rising towards the other end: ln"},
                    LCase{8925, 6, 0, 6, 2666.25, "no centre bars: ln/4 + 15db = 2231.25 + 435"},
                    LCase{3000, 8, 3, 8, 1185, "more at the end than the centre: 750 + 435"},
                    LCase{500, 6, 0, 6, 500, "ln/4 + 15db = 560 beyond ln: ln"},
                    LCase{8925, 5, 6, 4, 7273.75, "centre above both ends: 3ln/4 + 20db = 6693.75 + 580"},
                    LCase{2000, 5, 6, 4, 2000, "3ln/4 + 20db = 2080 beyond ln: ln"}));

// Fractions are cut, not rounded, so 4.7 gives 4. A flag is refused instead of being counted as
// one bar.
TEST(BondCount, EmptyValuesAreNoBarsAndOthersWholeNumbers) {
    EXPECT_EQ(_n(""), 0);
    EXPECT_EQ(_n(ojson()), 0);
    EXPECT_EQ(_n(4), 4);
    EXPECT_EQ(_n(4.7), 4);
    EXPECT_EQ(_n("5"), 5);
    EXPECT_THROW(_n("五"), InputError);
    EXPECT_THROW(_n(true), InputError);
}

// ---- cases -----------------------------------------------------------------------------------

TEST(BondCase, DefaultsSampleAndWindowCase) {
    const ojson c = new_case();
    EXPECT_EQ(c["title"], "FG1");
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(c["bars"]["上端2"], (ojson{6, 0, 6}));
    EXPECT_EQ(c["bars"]["下端2"], (ojson{"", 4, ""}));
    // The stored number types are part of the default case: set count and rounding unit are
    // integers, while lengths such as b are floating-point.
    EXPECT_TRUE(c["st_n"].is_number_integer());
    EXPECT_TRUE(c["round_unit"].is_number_integer());
    EXPECT_TRUE(c["b"].is_number_float());
    EXPECT_EQ(sample_case()["title"], "FG13（例題）");
    const ojson w = form_new_case("検討2");
    EXPECT_EQ(w["title"], "検討2");
    for (std::string_view p : POS) {
        // Layers without bars hold empty texts, not zeros, and only the first layer on each side
        // starts with bars.
        const ojson want = (p == "上端1" || p == "下端1") ? ojson{4, 4, 4} : ojson{"", "", ""};
        EXPECT_EQ(w["bars"][std::string(p)], want) << p;
    }
}

TEST(BondCase, UpgradeFillsMissingKeysAndReplacesBarsWhole) {
    // The record lacks most keys, has a single layer and carries one unknown key, so filling,
    // replacing and keeping are all seen in one upgrade.
    ojson stored = {{"title", "G1"}, {"b", 600.0}, {"bars", {{"上端1", {3, 3, 3}}}}, {"extra", 1}};
    const ojson c = upgrade_case(stored);
    EXPECT_EQ(c["title"], "G1");
    EXPECT_EQ(c["b"], 600.0);
    EXPECT_EQ(c["cover"], 50.0);
    EXPECT_EQ(c["round_unit"], 50);
    EXPECT_EQ(c["extra"], 1);
    // The stored record replaces all six layers; those it lacks are empty.
    EXPECT_EQ(c["bars"]["上端1"], (ojson{3, 3, 3}));
    // A merge key by key would have left the default 4, 4, 4 here, giving the stored beam bars it
    // never had.
    EXPECT_EQ(c["bars"]["下端1"], (ojson{"", "", ""}));
    EXPECT_EQ(c["bars"].size(), 6u);
    // A record without a title gets an empty one, not the default title FG1.
    EXPECT_EQ(upgrade_case(ojson{{"b", 500.0}})["title"], "");
}

// ---- the worked example at one end of each criterion -------------------------------------------

// The sample: D29 (db 29, Db 33, P 77), D13 stirrups (aw 126.7, dw 14), SD390, Fc 24, b 800,
// D 1800, 3 sets @200, ln = 9900 − 525 − 450 = 8925. Its 上端2 has six bars at each end and none at
// the centre, so ld = L = ln/4 + 15·29 = 2666.25 there.
TEST(BondSample, TopSecondLayerLeftEndByHand) {
    const Result R = calculate(sample_case());
    EXPECT_DOUBLE_EQ(R.ln_mm, 8925);
    EXPECT_DOUBLE_EQ(R.P_mm, 77);
    EXPECT_DOUBLE_EQ(R.aw_mm2, 126.7);
    EXPECT_NEAR(R.pw, 0.002375625, 1e-12);  // 3·126.7/(800·200)
    // Top left: 6 bars at 165 and 6 at 242 give dt 203.5; six cut bars of twelve: l' = ln/4.
    const EndValues& ev = R.common[0][0];
    // The depth is weighted by bar counts: (6·165 + 6·242)/12 = 203.5. The effective depth below
    // is then 1800 − 203.5 = 1596.5.
    EXPECT_DOUBLE_EQ(*ev.dt_mm, 203.5);
    EXPECT_DOUBLE_EQ(*ev.lp_mm, 2231.25);
    EXPECT_DOUBLE_EQ(ev.de_mm, 1596.5);

    const size_t p = pos_index("上端2");
    // ①: fa = 1.5·min(1.6, 1.54) = 2.31; ldb = 390·29/(3.2·2.31) = 1530.03; d1 = 1635;
    // Le1 = 3165.03; Le2 = 2231.25 + 1596.5 = 3827.75; ratios 1.1871 and 1.4356.
    const End1& a = *R.r1[p].ends[0];
    // The allowable stress is held once per side in s1, with index 0 for the top, and not per
    // layer or end.
    EXPECT_NEAR(R.s1[0].fa_N_mm2, 2.31, 1e-12);
    EXPECT_NEAR(a.Le1_mm, 3165.03, 0.01);
    EXPECT_NEAR(a.Le2_mm, 3827.75, 1e-9);
    // Both ratios are required length over ld = 2666.25, so a value above 1 means the bond length
    // is too short.
    EXPECT_NEAR(a.r1, 1.1871, 1e-4);
    EXPECT_NEAR(a.r2, 1.4356, 1e-4);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.need.kind, Need::Kind::Length);
    // The length asked for is the larger of Le1 and Le2, here Le2 with 3827.75 against 3165.03.
    EXPECT_NEAR(a.need.length_mm, 3827.75, 1e-9);

    // ②: Cs = 57; Cb = min((800 − 143 − 174)/5 = 96.6, 800, 171, 145) = 96.6; W = 30408/1200 =
    // 25.34; K = 0.3·121.94/29 + 0.4 = 1.66145; α = 0.75 (more bars than the centre, layer 2);
    // ldb = 0.75·429·29/(4·1.66145·1.2·0.6) = 1950.01; Le1 = 1950.01 + 1558 = 3508.01.
    const End2& m = *R.r2[p].ends[0];
    EXPECT_NEAR(m.Cb_mm, 96.6, 1e-9);
    EXPECT_NEAR(m.W, 25.34, 1e-9);
    EXPECT_NEAR(m.K, 1.661448, 1e-6);
    EXPECT_DOUBLE_EQ(m.alpha, 0.75);
    EXPECT_NEAR(m.ldb_mm, 1950.01, 0.01);
    // Le1 here adds this layer's own depth, 1800 − 242 = 1558, whereas ① adds the first layer's
    // 1800 − 165 = 1635.
    EXPECT_NEAR(m.r1, 3508.01 / 2666.25, 1e-5);
    EXPECT_FALSE(m.ok);
    // ② alone would need 3508.01, but the same 2231.25 + 1596.5 as in ① is longer and decides.
    EXPECT_NEAR(m.need.length_mm, 3827.75, 1e-9);

    // ③: α = 1, Δσ = 485; τf = 29·485/(4·(2666.25 − 1558)) = 3.17280; bsi = 626/174 = 3.59770;
    // kst = k3s = 99·4.59770·0.002375625 = 1.08132; τbu = ((0.085·3.5977 + 0.1)·√24 + 1.08132)·0.81·0.6
    // = 1.49170; need = 14065/(4·1.49170) + 1635 = 3992.2, up to 3993.
    const End3& t = *R.r3[p].ends[0];
    EXPECT_NEAR(*t.tf_N_mm2, 3.17280, 1e-5);
    EXPECT_NEAR(t.bsi, 3.597701, 1e-6);
    // Without a bci there is nothing to compare bsi with, and this second-layer end takes the ③
    // formula for kst.
    EXPECT_FALSE(t.bci.has_value());
    EXPECT_STREQ(t.ksel, "③");
    EXPECT_NEAR(t.kst, 1.081319, 1e-6);
    EXPECT_NEAR(t.tbu_N_mm2, 1.49170, 1e-5);
    // The acting stress 3.173 exceeds the strength 1.492. Unlike ① and ②, this check compares
    // stresses, and the length is worked back from the strength.
    EXPECT_FALSE(t.ok);
    EXPECT_DOUBLE_EQ(t.need.length_mm, 3993);

    // The drawing: max 3993, (3993 + 10)/50 = 80.06 up to 81: 4050 at both top ends.
    EXPECT_DOUBLE_EQ(R.summary[0].max_mm, 3993);
    EXPECT_EQ(R.summary[0].draw_mm, 4050);
    EXPECT_EQ(R.summary[1].draw_mm, 4050);
    // Nothing on this bottom end asks for a cut-off length, so the drawing length is absent
    // instead of 0.
    EXPECT_FALSE(R.summary[2].draw_mm.has_value());
    EXPECT_FALSE(R.all_ok);
}

TEST(BondSample, FirstLayerSplittingByHand) {
    const Result R = calculate(sample_case());
    // 上端1, six bars throughout: L = ln, α = 2, Δσ = 970; τf = 28130/(4·7290) = 0.96468;
    // c = 0.439·14 − 0.146·29 = 1.912; bci = (√2·(54 + 16.5 + 165 + 3.824) − 29)/29 = 10.67087;
    // bci ≥ bsi: kst = k1s = 76.5·4.5977·0.002375625 = 0.835565; τbu = (1.98803 + 0.835565)·0.81 = 2.28711.
    const End3& t = *R.r3[pos_index("上端1")].ends[1];
    EXPECT_NEAR(*t.tf_N_mm2, 0.964678, 1e-6);
    EXPECT_NEAR(*t.bci, 10.67087, 1e-5);
    EXPECT_STREQ(t.ksel, "①");
    EXPECT_NEAR(t.kst, 0.835565, 1e-6);
    EXPECT_NEAR(t.tbu_N_mm2, 2.28711, 1e-5);
    EXPECT_TRUE(t.ok);
    // A passing end is marked by its kind, so callers must look at need.kind before they use
    // need.length_mm.
    EXPECT_EQ(t.need.kind, Need::Kind::Pass);
}

// The new case (four bars throughout 上端1 and 下端1): τf = db·Δσ/(4(L − (D − dt))) with L = ln.
TEST(BondNewCase, EveryEndPassesWithTheSplittingStressOfTheFormula) {
    const Result R = calculate(form_new_case("検討1"));
    EXPECT_TRUE(R.all_ok);
    const End3& top = *R.r3[pos_index("上端1")].ends[0];
    const End3& bot = *R.r3[pos_index("下端1")].ends[0];
    // The top layer lies deeper than the bottom one, 165 against 115, so its effective depth is
    // smaller and its stress slightly lower.
    EXPECT_NEAR(*top.tf_N_mm2, 28130.0 / 29160.0, 1e-12);  // 29·970/(4·(8925 − 1635)) = 0.965
    EXPECT_NEAR(*bot.tf_N_mm2, 28130.0 / 28960.0, 1e-12);  // 29·970/(4·(8925 − 1685)) = 0.971
    EXPECT_NEAR(top.tbu_N_mm2, 3.5502, 1e-4);  // ((0.085·5.89655 + 0.1)·√24 + 1.43766)·0.81
    EXPECT_STREQ(top.ksel, "①");
    // When all ends pass, the summary has neither a drawing length nor a mark, which tells this
    // case apart from bars that fail but run through.
    for (const auto& s : R.summary) {
        EXPECT_FALSE(s.draw_mm.has_value());
        EXPECT_FALSE(s.star);
    }
}

// ---- edge cases --------------------------------------------------------------------------------

// A short span (ln 3000) with four bars throughout: ld = L = ln, and every failing end is "※".
// Top ①: Le1 = 1530.03 + 1635 = 3165.03 > 3000 (ratio 1.055); ②: ldb = 858·29/(4·2.29324·1.2)
// = 2260.5, Le1 = 3895.5; ③: τf = 28130/(4·1365) = 5.15 ≥ 3.55. Bottom ① passes (2705/3000);
// ② fails: 24882/(4·2.29324·1.5) + 1685 = 3493.4.
ojson short_span() { return with({{"L0", 3000.0}, {"Dci", 0.0}, {"Dcj", 0.0}}); }

TEST(BondEdge, ThroughBarsAreMarkedAndHaveNoLength) {
    // Zero column depths take nothing off the span, so ln equals L0 = 3000.
    const Result R = calculate(short_span());
    const size_t top = pos_index("上端1"), bot = pos_index("下端1");
    // The bond length already equals ln, so no longer cut-off exists to ask for. The failing end
    // gets the Through kind instead of a length.
    EXPECT_EQ(R.r1[top].ends[0]->need.kind, Need::Kind::Through);
    EXPECT_NEAR(R.r1[top].ends[0]->r1, 3165.03 / 3000, 1e-5);
    EXPECT_EQ(R.r2[top].ends[0]->need.kind, Need::Kind::Through);
    EXPECT_NEAR(R.r2[top].ends[0]->Le1_mm, 3895.5, 0.1);
    EXPECT_EQ(R.r3[top].ends[1]->need.kind, Need::Kind::Through);
    EXPECT_TRUE(R.r1[bot].ends[0]->ok);
    EXPECT_EQ(R.r2[bot].ends[0]->need.kind, Need::Kind::Through);
    EXPECT_NEAR(R.r2[bot].ends[0]->Le1_mm, 3493.4, 0.1);
    // The bottom ends carry the mark too, since ② fails there although ① passes: one failing
    // criterion is enough.
    for (const auto& s : R.summary) {
        EXPECT_TRUE(s.star) << s.side << s.end;
        EXPECT_DOUBLE_EQ(s.max_mm, 0);
        EXPECT_FALSE(s.draw_mm.has_value());
    }
    // The indices are criterion, side and end, so this is ① at the top left and the next line is ①
    // at the bottom left.
    EXPECT_TRUE(R.cut[0][0][0].star);
    EXPECT_FALSE(R.cut[0][1][0].star);  // bottom ① passes
}

TEST(BondEdge, LimitAboveOnePassesMoreEndsOfDamageControlOnly) {
    // Declared before the limit is changed, so every way out of this test restores it.
    LimitGuard guard;
    const ojson c = short_span();
    const size_t top = pos_index("上端1");
    // Proves that the end fails under the default limit. Without it the pass further down would
    // say nothing about the new limit.
    ASSERT_FALSE(calculate(c).r1[top].ends[0]->ok);  // ratio 1.055
    ASSERT_TRUE(judge::set_limit(1.10));
    // The ratio 1.055 of ① now lies under 1.10. ② stands at 3895.5/3000 = 1.2985 and ③ at about
    // 5.15/3.55 = 1.45, both beyond it.
    const Result R = calculate(c);
    EXPECT_TRUE(R.r1[top].ends[0]->ok);
    EXPECT_TRUE(R.r1[top].ends[1]->ok);
    EXPECT_FALSE(R.r2[top].ends[0]->ok);  // 1.30 stays NG
    EXPECT_FALSE(R.r3[top].ends[0]->ok);
    EXPECT_FALSE(R.cut[0][0][0].star);
    EXPECT_TRUE(R.summary[0].star);  // ② and ③ still mark the top ends
}

TEST(BondEdge, CentreOnlyLayerHasNoEndResults) {
    const Result R = calculate(sample_case());
    const size_t p = pos_index("下端2");  // ["", 4, ""]
    // The centre bars alone give the layer a depth: the first bottom layer's 115 plus one layer
    // pitch of 77.
    EXPECT_DOUBLE_EQ(*R.rows[p].dt_mm, 115 + 77);
    // An end without bars has an empty optional, not a result of zeros. Code that dereferences
    // ends must test it first.
    for (int e = 0; e < 2; ++e) {
        EXPECT_FALSE(R.r1[p].ends[size_t(e)].has_value());
        EXPECT_FALSE(R.r2[p].ends[size_t(e)].has_value());
        EXPECT_FALSE(R.r3[p].ends[size_t(e)].has_value());
    }
    EXPECT_FALSE(R.rows[pos_index("上端3")].dt_mm.has_value());  // no bars: no depth
}

struct CbCase {
    double b, cover, want;
    const char* why;
};
class SingleBarCb : public testing::TestWithParam<CbCase> {};
TEST_P(SingleBarCb, IsTheSmallestOfWidthThreeCsAndFiveDb) {
    ojson c = with({{"b", GetParam().b}, {"cover", GetParam().cover}});
    // One bar has no neighbour, so the spacing term, which divides by 5 for the sample's six bars,
    // drops out and only b, 3Cs and 5db remain.
    c["bars"]["上端1"] = {1, 1, 1};
    const auto R = calculate(c);  // kept: the end below is a reference into it
    const End2& m = *R.r2[pos_index("上端1")].ends[0];
    EXPECT_DOUBLE_EQ(m.Cb_mm, GetParam().want) << GetParam().why;
}
INSTANTIATE_TEST_SUITE_P(Table, SingleBarCb,
                         testing::Values(CbCase{800, 50, 145, "5db = 145 < 3Cs = 171"},
                                         CbCase{800, 20, 81, "3Cs = 3·(20 + 7) = 81"},
                                         CbCase{120, 50, 120, "b = 120"}));

struct KstCase {
    const char* pos;
    ojson counts;
    // Names the formula that gave kst: ① for a first layer with bci ≥ bsi, ② for one with bsi
    // above bci, ③ for a second layer.
    const char* mark;
    double kst;
    const char* why;
};
class SplittingKst : public testing::TestWithParam<KstCase> {};
TEST_P(SplittingKst, EachBranch) {
    // The bar count steers bsi: four bars give (800 − 116)/116 = 5.897, one bar gives (800 −
    // 29)/29 = 26.6. That is why a single bar reaches the ② branch.
    ojson c = form_new_case("t");
    c["bars"][GetParam().pos] = GetParam().counts;
    const auto R = calculate(c);  // kept: the end below is a reference into it
    const End3& t = *R.r3[pos_index(GetParam().pos)].ends[0];
    EXPECT_STREQ(t.ksel, GetParam().mark) << GetParam().why;
    EXPECT_NEAR(t.kst, GetParam().kst, 1e-5) << GetParam().why;
}
INSTANTIATE_TEST_SUITE_P(
    Table, SplittingKst,
    testing::Values(
        KstCase{"上端1", {4, 4, 4}, "①", 1.437663, "bci 10.67 ≥ bsi 5.90: (54 + 33.75)·6.89655·0.002375625"},
        KstCase{"上端1", {1, 1, 1}, "②", 3.058276, "bsi 26.6 > bci: 140·126.7/(29·200)"},
        KstCase{"下端2", {4, 4, 4}, "③", 1.621979, "layer 2: 99·6.89655·0.002375625"}));

struct UnitCase {
    // Kept as JSON so that an empty text can be tried as well as numbers. Empty and 0 both draw as
    // the default unit of 50 does.
    ojson unit;
    long long draw;
};
class RoundingUnit : public testing::TestWithParam<UnitCase> {};
TEST_P(RoundingUnit, DrawingLengthOfTheSample) {
    // The sample's top ends need 3993: (3993 + 10) rounded up to the unit.
    const Result R = calculate(with({{"round_unit", GetParam().unit}}, sample_case()));
    EXPECT_EQ(R.summary[0].draw_mm, GetParam().draw) << GetParam().unit.dump();
}
// Unit 1 shows the bare 3993 + 10 = 4003. With 7 the result is 572·7 = 4004, so the unit need not
// divide round lengths.
INSTANTIATE_TEST_SUITE_P(Table, RoundingUnit,
                         testing::Values(UnitCase{"", 4050}, UnitCase{0, 4050}, UnitCase{50, 4050},
                                         UnitCase{100, 4100}, UnitCase{1, 4003}, UnitCase{7, 4004}));

// ---- faults mended -----------------------------------------------------------------------------

// ln 3000, Fc 21, two stirrup sets, 上端1 [8, 3, 8]: L = 750 + 435 = 1185 while d = 1635. The
// bond length does not reach beyond d: ③ fails. need = 29·485/(4·τbu) + 1635 with
// τbu = ((0.085·2.44828 + 0.1)·√21 + 65.25·3.44828·0.00158375)·0.8025 = 1.41902: 2477.9 + 1635
// up to 4113, (4113 + 10)/50 up to 83: 4150, beyond ②'s 3988.7 (4000).
ojson short_reach() {
    ojson c = with({{"L0", 3000.0}, {"Dci", 0.0}, {"Dcj", 0.0}, {"Fc", 21.0}, {"st_n", 2}});
    // Eight bars at the ends against three at the centre select the short length ln/4 + 15db, far
    // below the depth of 1635.
    c["bars"]["上端1"] = {8, 3, 8};
    return c;
}

TEST(BondFault, SplittingFailsWhenTheBondLengthIsWithinTheDepth) {
    const Result R = calculate(short_reach());
    const End3& t = *R.r3[pos_index("上端1")].ends[0];
    EXPECT_DOUBLE_EQ(t.L_mm, 1185);
    // L − d is 1185 − 1635 = −450. The formula would give 14065/(4·−450) = −7.8, which would pass
    // any comparison with the strength, so the stress is left empty and the end fails.
    EXPECT_FALSE(t.tf_N_mm2.has_value());
    EXPECT_FALSE(t.ok);
    EXPECT_NEAR(t.tbu_N_mm2, 1.419022, 1e-5);
    EXPECT_DOUBLE_EQ(t.need.length_mm, 4113);
    EXPECT_NEAR(R.r2[pos_index("上端1")].ends[0]->need.length_mm, 3988.70, 0.01);
    // ③ asks for more than ②, 4113 against 3988.70, so it sets the summary.
    EXPECT_DOUBLE_EQ(R.summary[0].max_mm, 4113);
    EXPECT_EQ(R.summary[0].draw_mm, 4150);
}

TEST(BondFault, BondLengthEqualToTheDepthFailsWithoutAnInputError) {
    ojson c = short_reach();
    c["D"] = 1350.0;  // d = 1350 − 165 = 1185 = L
    const Result R = calculate(c);
    const End3& t = *R.r3[pos_index("上端1")].ends[0];
    // Here L − d is exactly 0 and the formula would divide by zero. The case counts as failing, is
    // no input error, and still yields a length.
    EXPECT_FALSE(t.tf_N_mm2.has_value());
    EXPECT_FALSE(t.ok);
    EXPECT_EQ(t.need.kind, Need::Kind::Length);
}

struct ErrorCase {
    const char* what;
    ojson c;
    std::string message;  // text the message contains
};
class BondRefusal : public testing::TestWithParam<ErrorCase> {};
TEST_P(BondRefusal, NamesTheField) {
    // An accepted case gives an empty text, in which no message is found, so a missing refusal
    // fails here as well. Only a part of the message has to match.
    const std::string e = error_of(GetParam().c);
    EXPECT_NE(e.find(GetParam().message), std::string::npos) << GetParam().what << ": " << e;
}

// The counts may be any JSON value, not just a list, so that the refusals can put a bare number
// where a layer belongs.
ojson bars_with(const char* pos, ojson counts, ojson c = form_new_case("t")) {
    c["bars"][pos] = std::move(counts);
    return c;
}

ojson without(const char* key) {
    ojson c = form_new_case("t");
    // Erasing the key is a different case from storing an empty text or a zero, and each has its
    // own row below.
    c.erase(key);
    return c;
}

// One message serves five rows: width, depth, concrete strength, stirrup spacing and stirrup sets.
const char* const POSITIVE = "断面・Fc・あばら筋を正の値で入力してください";
// Each row spoils one input of an otherwise valid case, except where two are needed, so the
// message can only come from that input. L0 = 975 is exactly the 525 + 450 taken off for the
// columns, leaving ln = 0. The set count 4294967299 is 2^32 + 3 and would shrink to 3 in a 32-bit
// integer, so the range has to be checked before converting.
INSTANTIATE_TEST_SUITE_P(
    Table, BondRefusal,
    testing::Values(
        ErrorCase{"b 0", with({{"b", 0.0}}), POSITIVE}, ErrorCase{"D negative", with({{"D", -1.0}}), POSITIVE},
        ErrorCase{"Fc 0", with({{"Fc", 0.0}}), POSITIVE}, ErrorCase{"s 0", with({{"st_s", 0.0}}), POSITIVE},
        ErrorCase{"n 0", with({{"st_n", 0}}), POSITIVE},
        ErrorCase{"ln 0", with({{"L0", 975.0}}), "内法スパンが 0 以下です"},
        ErrorCase{"b text", with({{"b", "八百"}}), "梁幅 b を数値で入力してください"},
        ErrorCase{"b flag", with({{"b", true}}), "梁幅 b を数値で入力してください"},
        ErrorCase{"b missing", without("b"), "梁幅 b を数値で入力してください"},
        ErrorCase{"Dci empty", with({{"Dci", ""}}), "I端の柱せい Dci を数値で入力してください"},
        ErrorCase{"cover text", with({{"cover", "x"}}), "かぶり を数値で入力してください"},
        ErrorCase{"grade SD", with({{"grade", "SD"}}), "主筋の材質「SD」"},
        ErrorCase{"grade SR", with({{"grade", "SR235"}}), "主筋の材質「SR235」"},
        ErrorCase{"grade SD0", with({{"grade", "SD0"}}), "SD に続く正の数値"},
        ErrorCase{"grade SD-390", with({{"grade", "SD-390"}}), "SD に続く正の数値"},
        ErrorCase{"main D30", with({{"main", "D30"}}), "主筋「D30」は鉄筋径の表にありません"},
        ErrorCase{"st X13", with({{"st", "X13"}}), "あばら筋「X13」は鉄筋径の表にありません"},
        ErrorCase{"bars a list", with({{"bars", ojson::array()}}), "bars の形式が正しくありません"},
        ErrorCase{"layer a number", bars_with("上端2", 4), "主筋の本数 上端2 の形式が正しくありません"},
        ErrorCase{"count text", bars_with("下端1", {4, "四", 4}), "本数 下端1 中央 を数値で入力してください"},
        ErrorCase{"count negative", bars_with("上端2", {-1, 0, 6}), "本数 上端2 左端 は 0 以上"},
        ErrorCase{"centre negative", bars_with("下端2", {"", -4, ""}), "本数 下端2 中央 は 0 以上"},
        ErrorCase{"unit negative", with({{"round_unit", -50}}), "切上げ単位は 0 以上"},
        ErrorCase{"unit text", with({{"round_unit", "x"}}), "切上げ単位 を数値で入力してください"},
        ErrorCase{"top dt 0", with({{"dt_top", 0.0}}), "dt 上端1（主筋重心）を正の値で入力してください"},
        ErrorCase{"bottom dt negative", with({{"dt_bot", -20.0}}), "dt 下端1（主筋重心）を正の値で入力してください"},
        ErrorCase{"bottom dt at D", with({{"dt_bot", 1800.0}}), "下端1 の主筋重心 dt = 1800 mm が梁成 D = 1800 mm 以上です"},
        ErrorCase{"third layer below D", bars_with("上端3", {2, 2, 2}, with({{"D", 250.0}, {"dt_top", 100.0}})),
                  "上端3 の主筋重心 dt = 254 mm が梁成 D = 250 mm 以上です"},  // 100 + 2·77
        ErrorCase{"Fc beyond any concrete", with({{"Fc", 1e308}}), "Fc は 200 以下の値を入力してください"},
        ErrorCase{"Fc 10000", with({{"Fc", 10000.0}}), "Fc は 200 以下の値を入力してください"},
        ErrorCase{"b beyond any beam", with({{"b", 1e15}}), "梁幅 b は 10000 以下の値を入力してください"},
        ErrorCase{"Dci negative", with({{"Dci", -1000.0}}), "I端の柱せい Dci は 0 以上の値を入力してください"},
        ErrorCase{"Dci huge negative", with({{"Dci", -1e308}}), "I端の柱せい Dci は 0 以上の値を入力してください"},
        ErrorCase{"cover negative", with({{"cover", -50.0}}), "かぶり は 0 以上の値を入力してください"},
        ErrorCase{"st_n as a flag", with({{"st_n", true}}), "あばら筋 組数 n を数値で入力してください"},
        ErrorCase{"st_n beyond an int", with({{"st_n", 4294967299.0}}), "あばら筋 組数 n は 1000 以下の値を入力してください"},
        // The strength ×1.1 of this grade overflowed an int into −2147483648.
        ErrorCase{"grade beyond any steel", with({{"grade", "SD99999999999"}}), "の規格降伏点は 2000 N/mm2 以下"},
        ErrorCase{"unit beyond any length", with({{"round_unit", 1e18}}, sample_case()), "カットオフ長さの切上げ単位 は 1000000 以下"},
        ErrorCase{"span beyond any length", with({{"L0", 1e20}}, sample_case()), "梁長さ L0 は 1000000 以下"}));

TEST(BondFault, DepthRulesOnlyConcernSidesAndLayersWithBars) {
    ojson c = form_new_case("t");
    c["bars"]["上端1"] = {"", "", ""};
    // The refusal table rejects this same 0 because the new case has top bars. Clearing the layer
    // is what makes it acceptable.
    c["dt_top"] = 0.0;  // no top bars: the top depth is not used
    EXPECT_NO_THROW(calculate(c));
    ojson d = with({{"D", 300.0}, {"dt_top", 100.0}});
    // The second layer lies at 100 + 77 = 177. The third would lie at 254, and neither position
    // reaches D = 300.
    d["bars"]["上端2"] = {2, 2, 2};  // 177 < 300; 上端3 (254) has no bars
    EXPECT_NO_THROW(calculate(d));
}

TEST(BondInput, ShortLayersReadTheMissingCountsAsEmpty) {
    // The braces make a list with one count, unlike the bare number that the refusals reject as a
    // layer.
    const Result R = calculate(bars_with("上端1", {4}));
    const size_t p = pos_index("上端1");
    EXPECT_EQ(R.rows[p].N, (std::array<long long, 3>{4, 0, 0}));
    EXPECT_TRUE(R.r1[p].ends[0].has_value());
    // The missing right count reads as 0, so that end has no bars and no result.
    EXPECT_FALSE(R.r1[p].ends[1].has_value());
    // Four bars at the left and none at the centre: L = ln/4 + 15db.
    EXPECT_DOUBLE_EQ(R.r1[p].ends[0]->ld_mm, 8925.0 / 4 + 435);
}

TEST(BondInput, NumericTextsAndFractionsReadAsTheWindowStoresThem) {
    // A numeric text is read as its number, 3.9 sets are cut to 3, and a unit stored as 100.0
    // becomes the integer 100.
    ojson c = with({{"b", "800"}, {"st_n", 3.9}, {"round_unit", 100.0}});
    const Result R = calculate(c);
    EXPECT_DOUBLE_EQ(R.in.b_mm, 800);
    EXPECT_EQ(R.in.st_n, 3);
    EXPECT_EQ(R.in.round_unit_mm, 100);
    EXPECT_EQ(R.in.cover_mm, 50);
    ojson no_cover = form_new_case("t");
    // A missing cover falls back to 50, whereas a missing b is refused: only some keys have a
    // default inside the calculation.
    no_cover.erase("cover");
    EXPECT_DOUBLE_EQ(calculate(no_cover).Cs_mm, 57);  // 50 + 14/2
}

// ---- the result record -------------------------------------------------------------------------

TEST(BondJson, RecordCarriesTheShortNamesAndEmptyValues) {
    const ojson j = to_json(calculate(sample_case()));
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    // The comparison covers names and order, so adding, renaming or moving a key in the record
    // breaks this test.
    EXPECT_EQ(keys, (std::vector<std::string>{"ln", "db", "Db", "ab", "aw", "dw", "P", "pw", "sd", "sy2", "sy3", "Cs",
                                              "fb", "s1", "common", "rows", "r1", "r2", "r3", "cut", "summary",
                                              "all_ok"}));
    EXPECT_EQ(j["r1"][1]["pos"], "上端2");
    EXPECT_EQ(j["r1"][1]["ends"][0]["need"], 3827.75);
    // For a passing end the need is an empty text, for a failing one a number, and for bars
    // running through the mark ※, so readers must expect both types.
    EXPECT_EQ(j["r1"][0]["ends"][0]["need"], "");
    // An end without bars is null as a whole, while a single value that could not be worked out,
    // such as bci below, is null inside its end.
    EXPECT_TRUE(j["r1"][4]["ends"][0].is_null());  // 下端2 left: no bars
    EXPECT_TRUE(j["r3"][1]["ends"][0]["bci"].is_null());
    EXPECT_EQ(j["r3"][1]["ends"][0]["ksel"], "③");
    // rows is keyed by layer name, whereas r1, r2 and r3 are lists in layer order that carry the
    // name in "pos".
    EXPECT_TRUE(j["rows"]["上端3"]["dt"].is_null());
    EXPECT_EQ(j["cut"]["③"]["上端"]["左端"]["val"], 3993.0);
    EXPECT_EQ(j["summary"][0]["draw"], 4050);
    // An absent drawing length is written as "-", not as null or 0.
    EXPECT_EQ(j["summary"][2]["draw"], "-");
    EXPECT_EQ(j["common"]["上端"]["0"]["lp"], 2231.25);
    EXPECT_EQ(j["all_ok"], false);
    const ojson t = to_json(calculate(short_span()));
    EXPECT_EQ(t["r1"][0]["ends"][0]["need"], "※");
    // The stress left empty for a bond length within the depth reaches the record as null.
    EXPECT_TRUE(to_json(calculate(short_reach()))["r3"][0]["ends"][0]["tf"].is_null());
}
