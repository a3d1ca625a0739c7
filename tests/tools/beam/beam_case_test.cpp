/*
 * Checks the beam case, an ordered JSON object, through its life: building one, bringing older or
 * stored ones up to date, and asking questions about a span by its index. Builders and the reader
 * return a case, while the upgrade and the cantilever normalisation edit theirs in place. The
 * tests share no state; most start from a new case, change or erase a few keys and look at what
 * comes back. Those for loads and topology depend on the cantilever position as well as on the
 * span index.
 */
#include "tools/beam/beam_case.h"

#include <gtest/gtest.h>

#include "core/input_error.h"

using namespace torvi;
using namespace torvi::beam;

namespace {

// Rows of bar counts or stirrup pairs as nested JSON arrays. Going through a vector keeps an empty
// row an empty array: {{5, 2}, {4}, {}} becomes [[5,2],[4],[]].
ojson counts(std::initializer_list<std::initializer_list<int>> pos) {
    ojson a = ojson::array();
    for (auto p : pos) a.push_back(ojson(std::vector<int>(p)));
    return a;
}

// A case with n default spans and the given cantilever position. The axes stay those of the new
// case, so their number need not fit n.
ojson case_with(const char* cantilever, int n) {
    ojson c = new_case();
    c["cantilever"] = cantilever;
    c["spans"] = ojson::array();
    for (int i = 0; i < n; ++i) c["spans"].push_back(new_span());
    return c;
}

}  // namespace

TEST(BeamCase, NewCaseDefaultsAndKeyOrder) {
    const ojson c = new_case();
    EXPECT_EQ(c["title"], "A1");
    EXPECT_EQ(c["beam_type"], "連続梁(片持梁を含む)");
    EXPECT_EQ(c["method"], "固定モーメント法");
    EXPECT_EQ(c["m0_mode"], "最大モーメント");
    EXPECT_EQ(c["cant_rot"], false);
    EXPECT_EQ(c["dt_top"], 108.0);
    // JSON equality treats 24 and 24.0 as the same number, so the stored type needs its own check;
    // it decides how the value is written out.
    EXPECT_TRUE(c["st_min"].is_number_integer());
    EXPECT_TRUE(c["gamma"].is_number_float());
    // The key order is part of the result: the first and last keys stand for it here.
    EXPECT_EQ(c.begin().key(), "title");
    EXPECT_EQ((--c.end()).key(), "cant_rot");
    ASSERT_EQ(c["spans"].size(), 1u);
    const ojson& s = c["spans"][0];
    EXPECT_EQ(s["L"], 7.2);
    EXPECT_EQ(s["B"], 550);
    EXPECT_EQ(s["main_dia"], "初期値");
    EXPECT_EQ(s["top"], counts({{2, 0, 0}, {2, 0, 0}, {2, 0, 0}}));
    EXPECT_EQ(s["st"], counts({{2, 200}, {2, 200}, {2, 200}}));
}

TEST(BeamCase, BlankCase) {
    const ojson c = blank_case();
    EXPECT_EQ(c["title"], "");
    EXPECT_EQ(c["axes"], ojson::array({"", ""}));
    EXPECT_EQ(c["use_alpha"], false);
    EXPECT_EQ(c["Fc"], 24.0);
    EXPECT_EQ(c["dt_bot"], 100.0);
    // Zero sizes mark a span not filled in yet; the analysis refuses such a span with a message
    // about L, B and D.
    EXPECT_EQ(c["spans"][0]["L"], 0.0);
    EXPECT_EQ(c["spans"][0]["D"], 0.0);
    EXPECT_TRUE(c["spans"][0]["loads"].empty());
}

TEST(BeamCase, SampleCase) {
    const ojson c = sample_case();
    EXPECT_EQ(c["axes"], ojson::array({"X8", "X9", "X10", "X11", "X12", "X13"}));
    const ojson& sp = c["spans"];
    ASSERT_EQ(sp.size(), 5u);
    ASSERT_EQ(sp[0]["loads"].size(), 2u);
    EXPECT_EQ(sp[0]["loads"][0]["shape"], "trap45");
    EXPECT_EQ(sp[0]["loads"][0]["prm"]["A"], 1.8);
    EXPECT_EQ(sp[0]["loads"][0]["prm"]["w"], 20.5);
    EXPECT_EQ(sp[0]["loads"][0]["both"], true);
    EXPECT_EQ(sp[0]["loads"][0]["desc"], "S23-1");
    EXPECT_EQ(sp[0]["loads"][1]["desc"], "特殊荷重");
    EXPECT_EQ(sp[2]["loads"][0]["prm"]["w"], 15.3);
    EXPECT_EQ(sp[2]["loads"][0]["desc"], "S18-6");
    // Indices 1, 3 and 4 are spans 2, 4 and 5. Their own load lists are not what gets analysed, as
    // the effective loads below show.
    for (int i : {1, 3, 4}) EXPECT_EQ(sp[i]["load_mode"], "same") << i;
    EXPECT_EQ(sp[2]["load_mode"], "new");
    EXPECT_EQ(sp[0]["top"], counts({{5, 0, 0}, {5, 0, 0}, {5, 2, 0}}));
    EXPECT_EQ(sp[0]["bot"], counts({{5, 0, 0}, {5, 2, 0}, {5, 0, 0}}));
    EXPECT_EQ(sp[3]["top"], counts({{5, 2, 0}, {5, 0, 0}, {5, 2, 0}}));
    EXPECT_EQ(sp[4]["top"], counts({{5, 2, 0}, {5, 0, 0}, {5, 0, 0}}));
    EXPECT_EQ(sp[0]["mark"], "FB2a");
    EXPECT_EQ(sp[2]["mark"], "FB2");
    EXPECT_EQ(sp[4]["mark"], "FB2a");
    // Spans 2, 4 and 5 take the loads of the span before them.
    EXPECT_EQ(effective_loads(c, 1).second, 0);
    EXPECT_EQ(effective_loads(c, 3).second, 2);
    // The search goes through index 3, which is itself "same", and ends at index 2.
    EXPECT_EQ(effective_loads(c, 4).second, 2);
}

// Brings a row to exactly three whole numbers: short, empty or null rows are filled with 0 and a
// fourth value is dropped.
TEST(BeamCase, Lay3) {
    EXPECT_EQ(lay3(ojson::array({5, 2})), (std::vector<int>{5, 2, 0}));
    EXPECT_EQ(lay3(ojson()), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(lay3(ojson::array()), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(lay3(ojson::array({1, 2, 3, 4})), (std::vector<int>{1, 2, 3}));
    // Blank text and null count as 0, and fractions are cut, not rounded: 2.7 gives 2.
    EXPECT_EQ(lay3(ojson::array({"", nullptr, 2.7})), (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(lay3(ojson::array({"3"})), (std::vector<int>{3, 0, 0}));
    // Text that is no number is refused, unlike blank text.
    EXPECT_THROW(lay3(ojson::array({"x"})), InputError);
}

TEST(BeamCase, UpgradeOlderCase) {
    ojson c = new_case();
    // Turns a new case into an older one: the newer keys go, and the keys they replaced are added
    // below.
    for (const char* k : {"dt_top", "dt_bot", "prop_auto", "m0_mode", "cant_rot"}) c.erase(k);
    c["cover"] = 40;
    c["finish"] = 20;
    c["slab_t"] = 150;
    c["add_top"] = 50;
    c["spans"].push_back(new_span());
    // The first span has no add_top of its own and must take the 50 of the case, while the second
    // has 30 and must keep it.
    c["spans"][0].erase("add_top");
    c["spans"][0].erase("add_bot");
    c["spans"][1]["add_top"] = 30.0;
    c["spans"][1]["top"] = counts({{5, 2}, {4}, {}});
    upgrade_case(c);
    EXPECT_EQ(c["dt_top"], 68.0);  // 40 + D13 outer 14 + half the D25 outer 28
    EXPECT_EQ(c["dt_bot"], 68.0);
    for (const char* k : {"cover", "finish", "slab_t", "add_top", "add_bot"}) EXPECT_FALSE(c.contains(k)) << k;
    // Filled-in values are not those of a new case throughout: cant_rot becomes true here, where
    // new_case gives false.
    EXPECT_EQ(c["prop_auto"], false);
    EXPECT_EQ(c["m0_mode"], "最大モーメント");
    EXPECT_EQ(c["cant_rot"], true);
    EXPECT_EQ(c["spans"][0]["add_top"], 50.0);
    // Neither the case nor the span gave add_bot, so it becomes 0.
    EXPECT_EQ(c["spans"][0]["add_bot"], 0.0);
    EXPECT_EQ(c["spans"][1]["add_top"], 30.0);  // a span's own value stays
    EXPECT_EQ(c["spans"][1]["top"], counts({{5, 2, 0}, {4, 0, 0}, {0, 0, 0}}));

    // Upgrading must be repeatable: a second run over an upgraded case changes nothing.
    ojson twice = c;
    upgrade_case(twice);
    EXPECT_EQ(twice, c);
}

TEST(BeamCase, UpgradeCoverWithUnknownSizes) {
    ojson c = new_case();
    // With just dt_bot missing, the cover must fill that one and leave dt_top as it is. The
    // unknown sizes do not throw; they lead to the same 68 as D13 and D25.
    c.erase("dt_bot");
    c["cover"] = 40;
    c["st_dia"] = "D99";
    c["main_dia"] = "D99";
    upgrade_case(c);
    EXPECT_EQ(c["dt_top"], 108.0);              // present: kept
    EXPECT_EQ(c["dt_bot"], 40.0 + 14.0 + 14.0);  // unknown sizes count 14 and 28
}

// Fault: a stored case without cant_rot laid over a new case kept the new case's false.
TEST(BeamCase, ReaderMakesMissingCantRotTrue) {
    ojson stored = new_case();
    stored.erase("cant_rot");
    EXPECT_EQ(case_from_file(stored)["cant_rot"], true);
    // An explicit false must survive; it is the absence of the key that means true.
    stored["cant_rot"] = false;
    EXPECT_EQ(case_from_file(stored)["cant_rot"], false);
}

TEST(BeamCase, ReaderFillsOlderCases) {
    ojson stored = ojson::object();
    stored["title"] = "old";
    stored["add_top"] = 150;
    ojson span = ojson::object();
    span["L"] = 6.0;
    span["top"] = counts({{3, 1}, {3}, {3, 1}});
    ojson own = span;
    own["add_top"] = 20.0;
    stored["spans"] = ojson::array({span, own});
    const ojson c = case_from_file(stored);
    // With no cover to derive them from, both distances come from the new case.
    EXPECT_EQ(c["dt_top"], 108.0);
    EXPECT_EQ(c["dt_bot"], 108.0);
    EXPECT_EQ(c["prop_auto"], false);
    // The case-wide add_top moves into the span without one; the other span keeps its 20.
    EXPECT_EQ(c["spans"][0]["add_top"], 150.0);
    EXPECT_EQ(c["spans"][1]["add_top"], 20.0);
    EXPECT_EQ(c["spans"][0]["B"], 550);  // a new span's default
    EXPECT_EQ(c["spans"][0]["top"], counts({{3, 1, 0}, {3, 0, 0}, {3, 1, 0}}));
    // The span had no bottom bars, so the row comes from a default span.
    EXPECT_EQ(c["spans"][0]["bot"], counts({{2, 0, 0}, {2, 0, 0}, {2, 0, 0}}));
    // A case without spans is refused and does not quietly receive a default span.
    EXPECT_THROW(case_from_file(ojson{{"title", "x"}}), InputError);
}

TEST(BeamCase, KeysOfTheSteelToolSurviveReadAndWrite) {
    ojson stored = new_case();
    stored["mapp_at_support"] = true;
    stored["comment"] = "メモ";
    stored["spans"][0]["EI"] = 12345.0;
    stored["spans"][0]["w_auto"] = 0.5;
    stored["spans"][0]["n_sup"] = 2;
    stored["spans"][0]["loads"] = ojson::array({{{"shape", "uni"}, {"prm", {{"A", 1.0}, {"w", 2.0}}}, {"weak", true}}});
    // The full trip is text, reader, text again, with extra keys at three levels: case, span and
    // load. Losing EI or w_auto would change results, since they take the place of the computed
    // stiffness and self weight.
    const ojson c = case_from_file(ojson::parse(dump_json(stored, 1)));
    const ojson back = ojson::parse(dump_json(c, 1));
    EXPECT_EQ(back["mapp_at_support"], true);
    EXPECT_EQ(back["comment"], "メモ");
    EXPECT_EQ(back["spans"][0]["EI"], 12345.0);
    EXPECT_EQ(back["spans"][0]["w_auto"], 0.5);
    EXPECT_EQ(back["spans"][0]["n_sup"], 2);
    EXPECT_EQ(back["spans"][0]["loads"][0]["weak"], true);
}

// The expected fixed side for each span, nullopt for an ordinary one. The list needs n entries, as
// the test indexes it without a check.
struct TopologyCase {
    const char* cantilever;
    int n;
    std::vector<std::optional<char>> sides;
};

class Topology : public ::testing::TestWithParam<TopologyCase> {};

TEST_P(Topology, FixedSides) {
    const auto& p = GetParam();
    const ojson c = case_with(p.cantilever, p.n);
    for (int i = 0; i < p.n; ++i) {
        EXPECT_EQ(cant_side(c, i), p.sides[i]) << p.cantilever << " n=" << p.n << " i=" << i;
        EXPECT_EQ(is_cantilever(c, i), p.sides[i].has_value());
    }
}

// A cantilever at the left end is held at its right side, hence 'R', and one at the right end at
// its left. When both ends are asked of a single span, the left end wins and gives 'R'.
INSTANTIATE_TEST_SUITE_P(
    Table, Topology,
    ::testing::Values(TopologyCase{"なし", 1, {std::nullopt}}, TopologyCase{"左端", 1, {'R'}},
                      TopologyCase{"右端", 1, {'L'}}, TopologyCase{"両端", 1, {'R'}},
                      TopologyCase{"なし", 3, {std::nullopt, std::nullopt, std::nullopt}},
                      TopologyCase{"左端", 3, {'R', std::nullopt, std::nullopt}},
                      TopologyCase{"右端", 3, {std::nullopt, std::nullopt, 'L'}},
                      TopologyCase{"両端", 3, {'R', std::nullopt, 'L'}}, TopologyCase{"両端", 2, {'R', 'L'}}));

TEST(BeamCase, EffectiveLoads) {
    ojson c = case_with("左端", 4);
    // Each load carries its span index as desc, so the loads returned can be traced to their
    // owner.
    for (int i = 0; i < 4; ++i) c["spans"][i]["loads"] = ojson::array({{{"shape", "uni"}, {"desc", std::to_string(i)}}});
    for (int i : {1, 2, 3}) c["spans"][i]["load_mode"] = "same";
    // Span 2 (index 1) beside the cantilever keeps its own loads; the chain reaches back to it.
    EXPECT_EQ(effective_loads(c, 0).second, 0);
    EXPECT_EQ(effective_loads(c, 1).second, 1);
    EXPECT_EQ(effective_loads(c, 2).second, 1);
    EXPECT_EQ(effective_loads(c, 3).second, 1);
    // The first member points to the load list itself and the second is the index of its owner;
    // both must name the same span.
    EXPECT_EQ((*effective_loads(c, 3).first)[0]["desc"], "1");
    c["spans"][0]["load_mode"] = "same";
    EXPECT_EQ(effective_loads(c, 0).second, 0);  // "same" at the first span keeps its own
    // A "new" span ends the chain, so index 3 now stops at index 2.
    c["spans"][2]["load_mode"] = "new";
    EXPECT_EQ(effective_loads(c, 3).second, 2);
}

TEST(BeamCase, FixCantilever) {
    ojson c = case_with("なし", 3);
    c["beam_type"] = "片持梁";
    // One name for what becomes one span with two ends: the list is padded to ["A", ""].
    c["axes"] = ojson::array({"A"});
    c["spans"][0]["mark"] = "first";
    fix_cantilever(c);
    ASSERT_EQ(c["spans"].size(), 1u);
    EXPECT_EQ(c["spans"][0]["mark"], "first");
    EXPECT_EQ(c["cantilever"], "右端");
    EXPECT_EQ(c["axes"], ojson::array({"A", ""}));

    // Other beam types must come through unchanged, here compared as a whole.
    ojson other = case_with("なし", 3);
    const ojson before = other;
    fix_cantilever(other);
    EXPECT_EQ(other, before);
}

TEST(BeamCase, SelfWeight) {
    ojson c = new_case();
    ojson& s = c["spans"][0];
    s["B"] = 300;
    s["D"] = 600;
    s["add_top"] = 50;
    s["add_bot"] = "";
    // The extra depth joins D before the change to metres, 600 + 50 = 650 mm, and the blank
    // add_bot counts as 0.
    EXPECT_NEAR(self_weight(c, 0), 24 * 0.3 * 0.65, 1e-12);  // 4.68
    s["w_auto"] = 0.5;
    EXPECT_EQ(self_weight(c, 0), 0.5);
    // The entered weight applies with self_auto off, even though w_auto is still present.
    s["self_auto"] = false;
    s["self_w"] = 3.25;
    EXPECT_EQ(self_weight(c, 0), 3.25);
    s["self_w"] = "";
    EXPECT_EQ(self_weight(c, 0), 0.0);
    s["self_auto"] = true;
    s.erase("w_auto");
    // The depth would be 600 + 50 − 2000 = −1350 mm; it is held at 0, so the weight cannot turn
    // negative.
    s["add_bot"] = -2000;  // the depth never counts negative
    EXPECT_EQ(self_weight(c, 0), 0.0);
    c.erase("gamma");
    // gamma has no fallback: its absence throws even here, where the depth is 0 and the product
    // would be 0 anyway.
    EXPECT_THROW(self_weight(c, 0), InputError);
}
