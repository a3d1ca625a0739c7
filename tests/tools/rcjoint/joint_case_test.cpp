// The joint case record: shapes, upgrade of stored cases, new cases, the lists, concrete labels
// and the sample cases.
#include <gtest/gtest.h>

#include "core/input_error.h"
#include "tools/rcjoint/joint_case.h"

using namespace torvi;
using namespace torvi::rcjoint;

namespace {

// The arguments say which members are present while the record stores which are absent, hence the
// negations. The beams U and D are left alone, as they do not enter the shape in X.
ojson with_members(bool L, bool R, bool up, bool dn) {
    ojson c = new_case();
    c["L"]["none"] = !L;
    c["R"]["none"] = !R;
    c["up_none"] = !up;
    c["dn_none"] = !dn;
    return c;
}

// One combination of members around the joint. The shape groups mirrored joints together, while
// the code keeps the hand: ト stands for both ├ and ┤.
struct ShapeCase {
    bool L, R, up, dn;
    const char* shape;  // nullptr: no joint
    const char* code;
};

// Shapes are per direction in elevation: ト one beam with columns above and below, T two beams
// with one column.
const ShapeCase kShapes[] = {
    {true, true, true, true, "十字", "十"},   {false, true, true, true, "ト", "├"},
    {true, false, true, true, "ト", "┤"},     {true, true, false, true, "T", "┬"},
    {true, true, true, false, "T", "┴"},      {false, true, false, true, "L", "┌"},
    {true, false, false, true, "L", "┐"},     {false, true, true, false, "L", "└"},
    {true, false, true, false, "L", "┘"},     {false, false, true, true, nullptr, ""},
    {true, true, false, false, nullptr, ""},
};

class ShapeOfTest : public testing::TestWithParam<ShapeCase> {};

// A joint needs at least one beam and at least one column. Two columns without a beam, or two
// beams without a column, give no shape and an empty code.
TEST_P(ShapeOfTest, CodeAndShapeFromTheMembersPresent) {
    const ShapeCase& p = GetParam();
    const ShapeOf s = shape_of(with_members(p.L, p.R, p.up, p.dn), 'X');
    EXPECT_EQ(s.code, p.code);
    if (p.shape) {
        // The shape is optional, so it is asserted before it is dereferenced; a failed assertion
        // leaves the test here.
        ASSERT_TRUE(s.shape);
        EXPECT_EQ(*s.shape, p.shape);
    } else {
        EXPECT_FALSE(s.shape);
    }
    // The four presence flags are filled in even where there is no joint.
    EXPECT_EQ(s.left, p.L);
    EXPECT_EQ(s.right, p.R);
    EXPECT_EQ(s.above, p.up);
    EXPECT_EQ(s.below, p.dn);
}

INSTANTIATE_TEST_SUITE_P(Codes, ShapeOfTest, testing::ValuesIn(kShapes));

// In Y the beam D takes the left side and U the right. The columns are shared by both directions,
// so removing D turns Y into ト and leaves X at 十字.
TEST(ShapeOf, YTakesTheBeamsBelowAndAbove) {
    ojson c = new_case();
    c["D"]["none"] = true;  // only U remains in Y: one beam, on the right side of Y
    const ShapeOf s = shape_of(c, 'Y');
    ASSERT_TRUE(s.shape);
    EXPECT_EQ(*s.shape, "ト");
    EXPECT_EQ(s.code, "├");
    EXPECT_EQ(*shape_of(c, 'X').shape, "十字");
}

struct UpgradeCase {
    const char* label;
    const char* stored;
    std::vector<std::pair<const char*, ojson>> expect;  // JSON pointer → value
    // JSON pointers that must no longer resolve after the upgrade.
    std::vector<const char*> absent;
};

// Each row stores only the keys its rule needs. An old L0 moves to a blank Lf but never replaces a
// given one, and is blanked either way. A missing sec_direct becomes true, and a missing
// sec_direct_b follows sec_direct. Unknown keys survive at the top level and in beams, but not
// beside the loads in X.
const UpgradeCase kUpgrades[] = {
    {"L0 becomes Lf", R"({"L": {"Lf": "", "ov": {"L0": 5000}}})", {{"/L/Lf", 5000}, {"/L/ov/L0", ""}}, {}},
    {"Lf given wins", R"({"R": {"Lf": 4800.0, "ov": {"L0": 5000}}})", {{"/R/Lf", 4800.0}, {"/R/ov/L0", ""}}, {}},
    {"no sec_direct", R"({"title": "古い"})", {{"/sec_direct", true}, {"/sec_direct_b", true}, {"/title", "古い"}}, {}},
    {"sec_direct false", R"({"sec_direct": false})", {{"/sec_direct", false}, {"/sec_direct_b", false}}, {}},
    {"sec_direct_b kept", R"({"sec_direct": false, "sec_direct_b": true})",
     {{"/sec_direct", false}, {"/sec_direct_b", true}}, {}},
    {"modeXn from modeX", R"({"modeX": "柱", "modeY": ""})", {{"/modeXn", "柱"}, {"/modeYn", "梁"}}, {}},
    {"modeXn kept", R"({"modeX": "柱", "modeXn": "梁"})", {{"/modeXn", "梁"}}, {}},
    {"ov merged member by member", R"({"U": {"name": "G1", "ov": {"as": 641.0}}})",
     {{"/U/ov/as", 641.0}, {"/U/ov/Myt", ""}, {"/U/name", "G1"}, {"/U/span", 6000.0}}, {}},
    {"unknown keys kept", R"({"ss7": {"row": 3}, "L": {"memo": "x"}, "extra": [1, 2]})",
     {{"/ss7/row", 3}, {"/L/memo", "x"}, {"/extra/1", 2}}, {}},
    {"loads merged, other members dropped", R"({"X": {"pos": {"QD": 477.0}, "note": "x"}})",
     {{"/X/pos/QD", 477.0}, {"/X/pos/Mb", ""}, {"/X/neg/QD", ""}}, {"/X/note"}},
};

class UpgradeTest : public testing::TestWithParam<UpgradeCase> {};

TEST_P(UpgradeTest, StoredKeysOverNewCase) {
    const UpgradeCase& p = GetParam();
    const ojson up = upgrade_case(ojson::parse(p.stored));
    // at() throws when the key is missing, which also fails the test. JSON numbers compare by
    // value, so an integer 5000 equals 5000.0.
    for (const auto& [ptr, v] : p.expect) EXPECT_EQ(up.at(ojson::json_pointer(ptr)), v) << p.label << " " << ptr;
    for (const char* ptr : p.absent) EXPECT_FALSE(up.contains(ojson::json_pointer(ptr))) << p.label << " " << ptr;
    // Upgrading twice equals upgrading once, key order included.
    EXPECT_EQ(upgrade_case(up).dump(), up.dump()) << p.label;
}

INSTANTIATE_TEST_SUITE_P(Stored, UpgradeTest, testing::ValuesIn(kUpgrades));

// Comparing the dumped text is stricter than comparing values: key order and the written form of
// numbers count too. A sample that lacks a key the upgrade fills in would fail here.
TEST(Upgrade, SamplesAreFixedPoints) {
    for (const ojson& c : sample_cases()) EXPECT_EQ(upgrade_case(c).dump(), c.dump()) << c["title"];
}

// The current case hands on its materials, lists, standard and switches, while the section sizes
// start again from the defaults. Each value set below differs from its default where the result
// must show which source was used.
TEST(NewCase, CurrentCaseGivesCommonConditionsNotSections) {
    ojson cur = new_case("元");
    cur["rebar_table"] = SS7_TABLE();
    cur["col_list"] = {{"C1", {{"Dx", 800.0}, {"Dy", 800.0}, {"fc", "Fc27"}}}};
    cur["beam_list"] = {{"G1", {{"bb", 350.0}}}};
    cur["fc"] = "Fc36";
    cur["use_ov"] = true;
    cur["std"] = "新規準";
    cur["Dx"] = 1000.0;
    cur["Dy"] = 1100.0;
    cur["L"]["bb"] = 500.0;
    // The current case is passed by pointer and is optional; without it the defaults stand alone.
    const ojson c = new_case("検討2", &cur);
    EXPECT_EQ(c["title"], "検討2");
    EXPECT_EQ(c["rebar_table"], cur["rebar_table"]);
    EXPECT_EQ(c["col_list"], cur["col_list"]);
    EXPECT_EQ(c["beam_list"], cur["beam_list"]);
    EXPECT_EQ(c["fc"], "Fc36");
    EXPECT_EQ(c["use_ov"], true);
    EXPECT_EQ(c["std"], "新規準");
    EXPECT_EQ(c["Dx"], 900.0);
    EXPECT_EQ(c["Dy"], 900.0);
    EXPECT_EQ(c["L"]["bb"], 400.0);
    // Only keys the current case has are taken.
    ojson sparse = {{"title", "x"}, {"method", "My"}};
    // The sparse case has a method but no std, so the first is taken over and the second keeps its
    // default.
    const ojson d = new_case("検討3", &sparse);
    EXPECT_EQ(d["method"], "My");
    EXPECT_EQ(d["std"], "旧規準");
}

// ---- lists ----------------------------------------------------------------------------------

ojson listed_case() {
    // Base case for the list tests. Its two beams share the mark G1, whose ends have different
    // bars, so a swapped end shows up in the counts.
    ojson c = new_case();
    c["sec_direct"] = false;
    c["sec_direct_b"] = false;
    // The spaces are deliberate: the mark must still find C1.
    c["col_name"] = " C1 ";
    // Dy is 0 to stand for a size not given in the list.
    c["col_list"] = {{"C1", {{"Dx", 850.0}, {"Dy", 0.0}, {"fc", "Fc33"}}}, {"C2", {{"Dx", 700.0}}}};
    c["beam_list"] = {
        {"G1",
         {{"bb", 450.0}, {"Db", 800.0}, {"fc", "Fc21"}, {"dia", "D29"},
          {"L", {{"t", {4, 2}}, {"b", {3}}, {"dtt", 95.0}, {"dtb", 0}}},
          {"R", {{"t", {5, 0, 1}}, {"b", {4, 2}}, {"dtt", 110.0}, {"dtb", 105.0}}}}},
        {"G2", {{"bb", 0}, {"dia", ""}, {"L", {{"t", ojson::array()}, {"b", ojson::array()}}}, {"R", {{"t", {3}}, {"b", {3}}}}}},
    };
    // With U and D absent, L and R are the only beams whose marks are looked up.
    for (const char* s : {"U", "D"}) c[s]["none"] = true;
    c["L"]["name"] = "G1";
    c["R"]["name"] = "G1";
    c["L"]["far"] = {{"t", {9}}};  // stale: removed
    return c;
}

// Applies one listed beam from both sides of the joint. Each side takes the near end into its own
// bar fields and keeps the other end in far. The empty return value says that no mark was missing.
TEST(ApplyLists, NearEndBySideAndFarEndCounts) {
    ojson c = listed_case();
    EXPECT_TRUE(apply_lists(c).empty());
    EXPECT_EQ(c["Dx"], 850.0);
    EXPECT_EQ(c["Dy"], 900.0);  // a 0 in the list leaves the case's own value
    EXPECT_EQ(c["fc"], "Fc33");  // the column's concrete, never the beam list's
    // L meets the joint with its right end R; its far end is the listed L end.
    const ojson& L = c["L"];
    EXPECT_EQ(L["bb"], 450.0);
    EXPECT_EQ(L["Db"], 800.0);
    EXPECT_EQ(L["dia"], "D29");
    EXPECT_EQ(L["nt1"], 5);
    // The listed {5, 0, 1} keeps its positions: the 0 becomes a blank second layer and the single
    // bar stays in the third. A list shorter than three layers leaves the rest blank.
    EXPECT_EQ(L["nt2"], "");
    EXPECT_EQ(L["nt3"], 1);
    EXPECT_EQ(L["nb1"], 4);
    EXPECT_EQ(L["nb2"], 2);
    EXPECT_EQ(L["nb3"], "");
    EXPECT_EQ(L["dt_top"], 110.0);
    EXPECT_EQ(L["dt_bot"], 105.0);
    // The listed L end has dtb 0, so far takes the 105 now in force at the near end, not the 100
    // the case had before the list was applied.
    EXPECT_EQ(L["far"], (ojson{{"t", {4, 2}}, {"b", {3}}, {"dtt", 95.0}, {"dtb", 105.0}}));
    // R meets it with its left end L; its far end is R, whose dtb is given.
    const ojson& R = c["R"];
    // The same listed beam seen from the other side: what was the far end for L is the near end
    // here.
    EXPECT_EQ(R["nt1"], 4);
    EXPECT_EQ(R["nt2"], 2);
    EXPECT_EQ(R["nb1"], 3);
    EXPECT_EQ(R["dt_top"], 95.0);
    EXPECT_EQ(R["dt_bot"], 100.0);  // listed dtb 0: the case's own
    EXPECT_EQ(R["far"], (ojson{{"t", {5, 0, 1}}, {"b", {4, 2}}, {"dtt", 110.0}, {"dtb", 105.0}}));
}

// For L the near end of G2 is its R end with 3 bars, and the far end has empty count lists. That
// gives no far at all, and the old one is removed as well.
TEST(ApplyLists, FarEndWithoutCountListsSetsNoFar) {
    ojson c = listed_case();
    c["L"]["name"] = "G2";
    apply_lists(c);
    EXPECT_FALSE(c["L"].contains("far"));
    EXPECT_EQ(c["L"]["bb"], 400.0);  // listed 0 and blank bar leave the case's values
    EXPECT_EQ(c["L"]["dia"], "D25");
    EXPECT_EQ(c["L"]["nt1"], 3);
}

struct MissingCase {
    const char* label;
    // An emptied list and a direct section are separate ways to skip the search: the first leaves
    // nothing to compare with, the second does not read the list.
    bool empty_col_list, empty_beam_list, direct, direct_b;
    // Expected messages in order: the column first, then the beams, with U before R.
    std::vector<std::string> missing;
};

// An empty list counts as "no list entered" and reports nothing, even though marks are set.
// Entering the column directly silences only the column; the beams are still searched.
const MissingCase kMissing[] = {
    {"both lists lack the marks", false, false, false, false, {"柱 C9", "梁 G9", "梁 G8"}},
    {"empty lists never miss", true, true, false, false, {}},
    {"direct sections read no list", false, false, true, true, {}},
    {"direct column only", false, false, true, false, {"梁 G9", "梁 G8"}},
};

class MissingMarksTest : public testing::TestWithParam<MissingCase> {};

TEST_P(MissingMarksTest, InTheOrderFound) {
    const MissingCase& p = GetParam();
    ojson c = listed_case();
    c["col_name"] = "C9";
    // listed_case has U absent, so a present beam replaces it to bring a third mark into the
    // search.
    c["U"] = new_beam(false);
    c["U"]["name"] = "G9";
    c["R"]["name"] = "G8";
    c["L"]["name"] = "";  // blank marks are skipped
    if (p.empty_col_list) c["col_list"] = ojson::object();
    if (p.empty_beam_list) c["beam_list"] = ojson::object();
    c["sec_direct"] = p.direct;
    c["sec_direct_b"] = p.direct_b;
    // Taken after all changes to the case, so that any difference below comes from apply_lists
    // alone.
    const ojson before = c;
    EXPECT_EQ(apply_lists(c), p.missing) << p.label;
    // A mark that is not found leaves the size in the case as it was, and so does a list that is
    // not read.
    EXPECT_EQ(c["Dx"], before["Dx"]);
    EXPECT_FALSE(c["L"].contains("far")) << "a stale far is removed in every case";
}

INSTANTIATE_TEST_SUITE_P(Marks, MissingMarksTest, testing::ValuesIn(kMissing));

// ---- concrete labels ------------------------------------------------------------------------

struct FcCase {
    const char* text;
    double Fc;
    // Set by a leading 軽, however often it is repeated.
    bool light;
};

// The prefix Fc is optional, outer and inner spaces are skipped, and decimals are kept.
const FcCase kFc[] = {{"Fc30", 30.0, false}, {"軽Fc24", 24.0, true}, {"27", 27.0, false},
                      {" Fc 21 ", 21.0, false}, {"軽軽Fc18", 18.0, true}, {"Fc22.5", 22.5, false}};

class FcParseTest : public testing::TestWithParam<FcCase> {};

TEST_P(FcParseTest, Reads) {
    const FcCase& p = GetParam();
    EXPECT_EQ(fc_parse(std::string(p.text)), (FcValue{p.Fc, p.light}));
}

INSTANTIATE_TEST_SUITE_P(Labels, FcParseTest, testing::ValuesIn(kFc));

// The prefix is case-sensitive, so FC30 is refused, and 軽 alone is refused because no number
// follows.
TEST(FcParse, UnreadableLabelsNameTheirOwnText) {
    for (const char* t : {"", "Fcx", "FC30", "軽"}) {
        // Caught by hand instead of with EXPECT_THROW because the message is compared too;
        // ADD_FAILURE covers the path where nothing is thrown.
        try {
            fc_parse(std::string(t));
            ADD_FAILURE() << t;
        } catch (const InputError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("コンクリートの Fc「") + t + "」が不明です");
        }
    }
    const ojson n = 27;  // an editable choice stores digits as a number
    // The overload for a JSON value takes a pointer and reads a number as a plain label.
    EXPECT_EQ(fc_parse(&n), (FcValue{27.0, false}));
}

TEST(Tables, SigmaAndLookup) {
    EXPECT_DOUBLE_EQ(sigma("SD295"), 324.5);  // 295 × 1.1
    EXPECT_DOUBLE_EQ(sigma("SD390"), 429.0);  // 390 × 1.1
    EXPECT_DOUBLE_EQ(sigma("SD490"), 490.0);  // 490 × 1.0
    // A grade without a known factor is an error, not a strength of zero.
    EXPECT_THROW(sigma("SD685"), InputError);
    // The three terms are 59.25, 53 and 65.5; the last governs and is rounded up to 66.
    EXPECT_DOUBLE_EQ(default_pitch("D25"), 66.0);  // ceil(max(31.25 + 28, 25 + 28, 37.5 + 28))
    const auto tbl = rebar_tbl(new_case());
    ASSERT_EQ(tbl.size(), BARS.size());
    // The lookup gives the grade and the pitch of the diameter's row.
    EXPECT_EQ(_lookup(tbl, "D29"), (std::pair<std::string, double>{"SD390", 77.0}));
    try {
        _lookup(tbl, "D51");
        ADD_FAILURE();
    } catch (const InputError& e) {
        EXPECT_STREQ(e.what(), "鉄筋材料に D51 がありません");
    }
    // The kappa tables as written: the T joint is the stronger one-column shape.
    EXPECT_EQ(*table_value(KAPPA_A, "十字"), 10.0);
    EXPECT_EQ(*table_value(KAPPA_A, "T"), 7.0);
    EXPECT_EQ(*table_value(KAPPA_A, "ト"), 5.0);
    EXPECT_EQ(*table_value(KAPPA_A, "L"), 3.0);
}

// ---- samples --------------------------------------------------------------------------------

struct SampleCase {
    const char* title;
    const char* std_;
    const char* fc;
    double Dx, Dy, hu, hl;
    bool up_none;
    const char* left;   // mark on L, or nullptr
    const char* right;  // mark on R, or nullptr
    // JSON because one sample leaves the override blank instead of giving a number.
    ojson as;           // ov.as of the placed beams
    // Only the loads named here are compared; other members may hold anything without failing the
    // row.
    ojson pos, neg;     // the X loads given
};

// The rows must stand in the order of sample_cases(), since one index picks from both. The last
// two repeat the first and fourth with the same sections and loads under the other standard.
const SampleCase kSamples[] = {
    {"8FL X2-Y1（十字形）", "旧規準", "Fc30", 900, 750, 2865, 2900, false, "8G1", "8G2", 641.0,
     {{"QD", 477.0}, {"Mb", 1131.0}, {"Mb2", 1038.0}}, {{"QD", 478.0}}},
    {"RFL X1-Y1（L形）", "旧規準", "Fc30", 900, 800, 0, 2865, true, nullptr, "RG1", "", {{"QD", 43.0}, {"Mb2", 500.0}},
     {{"QD", 192.0}}},
    {"8FL X1-Y1（ト形）", "旧規準", "Fc30", 900, 900, 2865, 2900, false, nullptr, "8G1", 641.0,
     {{"QD", 146.0}, {"Mb2", 803.0}}, {{"QD", 239.0}}},
    {"7FL X5-Y1（L形）", "旧規準", "Fc33", 900, 800, 0, 2900, true, "7G4", nullptr, 636.0,
     {{"QD", 439.0}, {"Mb", 1197.0}}, {{"QD", 223.0}}},
    {"8FL X2-Y1（十字形）新規準", "新規準", "Fc30", 900, 750, 2865, 2900, false, "8G1", "8G2", 641.0,
     {{"QD", 477.0}, {"Mb", 1131.0}, {"Mb2", 1038.0}}, {{"QD", 478.0}}},
    {"7FL X5-Y1（L形）新規準", "新規準", "Fc33", 900, 800, 0, 2900, true, "7G4", nullptr, 636.0,
     {{"QD", 439.0}, {"Mb", 1197.0}}, {{"QD", 223.0}}},
};

// The parameter is an index rather than a row, so that it can select the expected row and the
// sample together.
class SampleTest : public testing::TestWithParam<int> {};

TEST_P(SampleTest, Contents) {
    const SampleCase& p = kSamples[GetParam()];
    const ojson c = sample_cases().at(size_t(GetParam()));
    EXPECT_EQ(c["title"], p.title);
    EXPECT_EQ(c["std"], p.std_);
    EXPECT_EQ(c["fc"], p.fc);
    EXPECT_EQ(c["Dx"], p.Dx);
    EXPECT_EQ(c["Dy"], p.Dy);
    EXPECT_EQ(c["hu"], p.hu);
    EXPECT_EQ(c["hl"], p.hl);
    EXPECT_EQ(c["up_none"], p.up_none);
    EXPECT_EQ(c["dn_none"], false);
    // ov.as takes effect only with this switch on, so the slab areas of the samples depend on it.
    EXPECT_EQ(c["use_ov"], true);
    EXPECT_EQ(c["sec_direct"], true);
    EXPECT_EQ(c["sec_direct_b"], true);
    EXPECT_EQ(c["rebar_table"], SS7_TABLE());
    EXPECT_TRUE(c["U"]["none"].get<bool>());
    EXPECT_TRUE(c["D"]["none"].get<bool>());
    // A null mark means that the side must be absent; then its other fields are not looked at.
    for (auto [side, mark] : {std::pair{"L", p.left}, std::pair{"R", p.right}}) {
        EXPECT_EQ(c[side]["none"].get<bool>(), mark == nullptr) << side;
        if (!mark) continue;
        EXPECT_EQ(c[side]["name"], mark);
        EXPECT_EQ(c[side]["slab"], "片側");
        EXPECT_EQ(c[side]["b1"], 0.0);
        EXPECT_EQ(c[side]["ov"]["as"], p.as);
    }
    for (const auto& [k, v] : p.pos.items()) EXPECT_EQ(c["X"]["pos"][k], v) << k;
    for (const auto& [k, v] : p.neg.items()) EXPECT_EQ(c["X"]["neg"][k], v) << k;
    // No sample gives Mb for the negative direction, so it must stay blank in all of them.
    EXPECT_EQ(c["X"]["neg"]["Mb"], "");
}

// The upper bound is exclusive: indices 0 to 5. A new sample needs a row above and a higher bound
// here, or it goes untested.
INSTANTIATE_TEST_SUITE_P(Six, SampleTest, testing::Range(0, 6));

TEST(Samples, BeamsAsListed) {
    const auto s = sample_cases();
    // Asserted rather than expected, because the lines below index up to s[3].
    ASSERT_EQ(s.size(), 6u);
    const ojson& R = s[0]["R"];
    EXPECT_EQ(R["span"], 5800.0);
    EXPECT_EQ(R["bb"], 400.0);
    EXPECT_EQ(R["Db"], 750.0);
    EXPECT_EQ(R["nt1"], 3);
    EXPECT_EQ(R["nt2"], 2);
    EXPECT_EQ(R["nb1"], 3);
    EXPECT_EQ(R["nb2"], 2);
    EXPECT_EQ(R["dia"], "D29");
    EXPECT_EQ(s[0]["L"]["nb2"], "");  // 3 bottom bars: layer 2 blank
    // One bar is enough to fill a second layer, unlike the blank left where all the bars fit in
    // the first.
    EXPECT_EQ(s[1]["R"]["nt2"], 1);
    EXPECT_EQ(s[1]["R"]["dia"], "D25");
    EXPECT_EQ(s[3]["L"]["span"], 7485.0);
    EXPECT_EQ(s[3]["L"]["dia"], "D32");
}

}  // namespace
