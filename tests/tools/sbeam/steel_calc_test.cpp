/*
 * Runs whole beam cases through calc_multi and checks how it picks sections, what it reports and
 * which inputs it refuses. Automatic choices are compared with a brute-force search that
 * recalculates the case once for each row of the family. Other cases feed the chosen sizes back in
 * as fixed ones, or confirm that the caller's case stays as it was. Standard joints and judgement
 * limits are shared state, so the fixture resets them before each test.
 */
#include "tools/sbeam/steel_calc.h"

#include <gtest/gtest.h>

#include "common/conditions/fb_c.h"
#include "common/conditions/judge.h"
#include "core/input_error.h"
#include "tests/support/test_core.h"
#include "tools/sbeam/bolts.h"
#include "tools/sbeam/sbeam_case.h"

using namespace torvi;
using namespace torvi::sbeam;

namespace {

ojson uni(double w) { return ojson{{"shape", "uni"}, {"prm", {{"A", 1.0}, {"w", w}}}, {"both", false}, {"desc", ""}}; }

// Builds one span for each length with the same uniform load, braced at half the span. Automatic
// self weight is off so that the load does not change with the section being tried.
ojson beam_case(std::vector<double> spans, double w, const char* size = "自動設定") {
    ojson c = new_case_multi();
    c["spans"] = ojson::array();
    for (double L : spans) {
        ojson s = new_span(L);
        s["size"] = size;
        s["lb"] = L / 2;
        s["self_auto"] = false;
        s["loads"] = ojson::array({uni(w)});
        c["spans"].push_back(s);
    }
    // The axis data must be brought in line after the spans are replaced.
    sync_axes(c);
    return c;
}

// The temporary settings are a member, so they exist before SetUp runs and outlast TearDown; the
// table is forgotten on both sides so that nothing read under other settings is reused.
struct CalcFixture : ::testing::Test {
    test::TempSettings settings;
    void SetUp() override {
        forget_std_table();
        judge::reset();
        fb_c::reset();
    }
    void TearDown() override { forget_std_table(); }
};

// The lightest row of the family that passes when each row is calculated as a fixed size.
std::optional<std::string> lightest_by_trial(ojson c, size_t span) {
    const std::string family = c["spans"][span]["family"];
    std::optional<std::string> best;
    double bestA = 0;
    for (const auto& p : catalogue_props(family)) {
        // Works on a by-value copy. A fixed label switches the automatic choice off, so the row is
        // judged exactly as given.
        c["spans"][span]["size"] = p.label;
        // The strict comparison keeps the first of two rows with equal area. If no row passes, the
        // result stays empty.
        if (calc_multi(c).spans[span].chk.ok && (!best || p.A < bestA)) {
            best = p.label;
            bestA = p.A;
        }
    }
    return best;
}

}  // namespace

TEST_F(CalcFixture, ChoosesTheLightestPassingSection) {
    for (double w : {3.0, 12.0}) {
        SCOPED_TRACE(w);
        const ojson c = beam_case({6.0}, w);
        const ojson before = c;
        const SteelResult r = calc_multi(c);
        EXPECT_EQ(c, before);  // the case is not changed
        ASSERT_EQ(r.spans.size(), 1u);
        EXPECT_TRUE(r.spans[0].chk.auto_);
        ASSERT_TRUE(r.chosen[0]);
        EXPECT_EQ(*r.chosen[0], r.props[0].label);
        EXPECT_EQ(r.chosen[0], lightest_by_trial(c, 0));
        EXPECT_TRUE(r.all_ok);
        EXPECT_TRUE(r.info.empty());
        EXPECT_LE(r.passes, 3);
    }
    // Long and lightly loaded: deflection governs; the next lighter passing-in-strength row fails δ/L.
    ojson d = beam_case({9.0}, 1.0);
    // Closer bracing than the 4.5 m set by beam_case lifts the bending strength, which leaves
    // deflection to decide.
    d["spans"][0]["lb"] = 1.0;
    const SteelResult r = calc_multi(d);
    EXPECT_EQ(r.chosen[0], lightest_by_trial(d, 0));
}

TEST_F(CalcFixture, FixedSizesTablesAndTheHeaviestWhenNothingPasses) {
    ojson c = beam_case({6.0}, 3.0, "H-250x125x6x9");
    SteelResult r = calc_multi(c);
    EXPECT_FALSE(r.chosen[0]);
    EXPECT_FALSE(r.spans[0].chk.auto_);
    EXPECT_EQ(r.props[0].label, "H-250x125x6x9");
    // With nothing to choose, no selection pass is run.
    EXPECT_EQ(r.passes, 0);

    c["spans"][0]["family"] = "BH";
    // A built-up section comes from its dimensions, so the automatic setting has no table to
    // search and no choice is reported.
    c["spans"][0]["size"] = "自動設定";
    c["spans"][0]["dims"] = ojson::array({"300", "150", "6", "9"});
    r = calc_multi(c);
    EXPECT_FALSE(r.chosen[0]);
    EXPECT_EQ(r.props[0].label, "BH-300x150x6x9");

    // The simple-span moment is 200 × 12² / 8 = 3600 kN·m, far beyond this table. The heaviest row
    // is still returned, with a failure message for the span.
    ojson heavy = beam_case({12.0}, 200.0);
    r = calc_multi(heavy);
    ASSERT_TRUE(r.chosen[0]);
    EXPECT_EQ(*r.chosen[0], "H-612x202x13x23");  // the largest area of the narrow table
    EXPECT_FALSE(r.all_ok);
    ASSERT_EQ(r.info.size(), 1u);
    EXPECT_EQ(r.info[0].rfind("1-2：NG（", 0), 0u);
}

TEST_F(CalcFixture, ChosenSizesAreAFixedPoint) {
    ojson c = beam_case({5.0, 7.0, 4.0}, 8.0);
    c["spans"][1]["family"] = "H-中幅";
    const SteelResult a = calc_multi(c);
    ojson fixed = c;
    // Repeating the run with the chosen sizes fixed must give the same ratios, which shows that
    // the reported results belong to the final sections and not to those of an earlier pass.
    for (size_t i = 0; i < 3; ++i) fixed["spans"][i]["size"] = *a.chosen[i];
    const SteelResult b = calc_multi(fixed);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(b.props[i].label, a.props[i].label);
        EXPECT_DOUBLE_EQ(b.spans[i].chk.rM, a.spans[i].chk.rM);
        EXPECT_DOUBLE_EQ(b.spans[i].chk.dL, a.spans[i].chk.dL);
        EXPECT_EQ(b.spans[i].chk.ok, a.spans[i].chk.ok);
    }
    EXPECT_EQ(b.all_ok, a.all_ok);
}

TEST_F(CalcFixture, NormalisesACopyAndRefusesAnEmptyCase) {
    ojson c = beam_case({2.0, 5.0, 5.0}, 3.0, "H-200x100x5.5x8");
    c["beam_type"] = "片持ち";
    const SteelResult r = calc_multi(c);
    EXPECT_EQ(r.spans.size(), 1u);
    EXPECT_EQ(c["spans"].size(), 3u);  // the caller's case is left alone
    // The cantilever type keeps a single span, and the trimmed case is returned separately from
    // the input.
    EXPECT_EQ(r.case_used["spans"].size(), 1u);
    EXPECT_TRUE(r.spans[0].chk.cant);
    ojson e = new_case_multi();
    e["spans"] = ojson::array();
    try {
        calc_multi(e);
        ADD_FAILURE();
    } catch (const InputError& err) {
        EXPECT_STREQ(err.what(), "スパンを入力してください");
    }
    // A weak-axis analysis only when the case needs one.
    EXPECT_FALSE(calc_multi(beam_case({6.0}, 3.0)).spans[0].weak);
    ojson w = beam_case({6.0}, 3.0);
    w["member"] = "耐風梁";
    EXPECT_TRUE(calc_multi(w).spans[0].weak);

    // Stud slenderness: compressed and unloaded spans, not the one in tension.
    ojson stud = beam_case({3.0, 3.0, 3.0}, 0.0, "H-200x100x5.5x8");
    stud["member"] = "柱";
    stud["spans"][0]["N"] = 20.0;
    // Positive N is compression and negative is tension. Spans 0 and 1 are listed under their own
    // indices, and span 2 is left out.
    stud["spans"][2]["N"] = -10.0;
    const auto lam = lam_checks(stud, calc_multi(stud));
    ASSERT_EQ(lam.size(), 2u);
    EXPECT_EQ(lam[0].first, 0u);
    EXPECT_EQ(lam[1].first, 1u);
    EXPECT_GT(lam[0].second, 0.0);
}
