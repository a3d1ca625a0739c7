// New cases, the sample, the upgrade of older layouts, Varnolt projects and the .rbs reader,
// all in a temporary settings folder so that the standard table is the default one.
#include "tools/stiff/stiff_case.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/input_error.h"
#include "tests/support/test_core.h"
#include "tools/stiff/stiff_std.h"

using namespace torvi;
using namespace torvi::stiff;

namespace {

// Default table E (10⁴ N/mm²) = 3.35·(γc/24)²·(Fc/60)^(1/3) to six digits, times 10⁴.
constexpr double EC_FC24 = 2.26689 * 10000;  // γc 23
constexpr double EC_FC30 = 2.44194 * 10000;  // γc 23
// Worked through: (23/24)² = 0.918403 and (36/60)^(1/3) = 0.843433, so 3.35·0.918403·0.843433 =
// 2.59495. The rounding to six digits comes before the factor 10⁴, so the expected value has to be
// written the same way.
constexpr double EC_FC36 = 2.59495 * 10000;  // γc 23
constexpr double EC_FC45 = 2.91818 * 10000;  // γc 23.5
constexpr double EC_LFC27 = 1.60892 * 10000; // γc 19

// Shared by the plain tests and, through inheritance, by the parameterised ones, so that each test
// has its own settings folder and starts from the default standard table.
class StiffCaseTest : public ::testing::Test {
protected:
    // The members are built before SetUp and destroyed after TearDown, so both resets run while
    // the temporary folder is in place. The second one keeps a table used in this test from
    // reaching the next.
    void SetUp() override { std_reset(); }
    void TearDown() override { std_reset(); }
    test::TempSettings settings;
};

// The default wall label, expected of new cases and of imported beams whose wall method is 4.
const char* const LABEL4 = "4：断面積と壁を含まないせいが等しい長方形に置換";

}  // namespace

TEST_F(StiffCaseTest, NewCaseDefaultsInOrder) {
    const ojson c = new_case("検討1");
    std::vector<std::string> keys;
    // Walking the record gives the keys in the order they were put in, so the list checks the
    // order of a new case as well as its content. A key added to new_case has to be added at the
    // same place below.
    for (auto it = c.begin(); it != c.end(); ++it) keys.push_back(it.key());
    const std::vector<std::string> want = {"title", "mark", "b", "D", "fc", "koshi_t", "koshi_h", "tare_t", "tare_h",
                                           "ba_l", "ba_r", "ts", "drop", "slab_flush", "drop_mode", "out_fig", "dia",
                                           "top", "bot", "wall", "include_sI", "i_method", "aq_method", "an_method",
                                           "gamma", "Ec", "nu", "kappa"};
    EXPECT_EQ(keys, want);
    EXPECT_EQ(c["title"], "検討1");
    EXPECT_EQ(c["fc"], "Fc24");
    EXPECT_EQ(c["slab_flush"], true);
    // Blank counts are empty texts and not 0, which keeps "nothing entered" apart from an entered
    // number. The sides hold no bar size; the one "dia" of the case serves both.
    EXPECT_EQ(c["top"], ojson::parse(R"({"n1":"","n2":"","n3":"","dt":100.0})"));
    EXPECT_EQ(c["wall"], LABEL4);
    EXPECT_EQ(c["i_method"], "略算法");
    EXPECT_EQ(c["gamma"], 23.0);
    EXPECT_DOUBLE_EQ(c["Ec"].get<double>(), EC_FC24);
    EXPECT_EQ(c["nu"], 0.2);
    EXPECT_EQ(c["kappa"], 1.2);
    // The sizes start as 0.0 and not as the integer 0. The two compare equal but are written
    // differently when the case is saved.
    EXPECT_TRUE(c["b"].is_number_float());
    EXPECT_EQ(new_case()["title"], "");
}

// What describes the project (concrete, modulus, wall method, bar size, calculation options) goes
// over from the shown case, and what describes one beam (sizes, mark, title) starts anew.
TEST_F(StiffCaseTest, NewCaseTakesTheShownCasesCommonKeys) {
    const ojson shown = ojson::parse(R"({"title":"X","b":700.0,"fc":"Fc30","gamma":22.0,"Ec":24000.0,"wall":"1：形状どおりに計算",
        "dia":"D29","rebar_table":[["D29","SD390",80.0]],"i_method":"精算法","mark":"G9"})");
    const ojson c = new_case("検討2", &shown);
    EXPECT_EQ(c["fc"], "Fc30");
    EXPECT_EQ(c["gamma"], 22.0);
    // The stored modulus is carried over as it is. Working it out again from Fc30 would give
    // 24419.4 and lose the user's value.
    EXPECT_EQ(c["Ec"], 24000.0);
    EXPECT_EQ(c["wall"], "1：形状どおりに計算");
    EXPECT_EQ(c["dia"], "D29");
    // A plain new case has no rebar_table key; it appears only because the shown case has one.
    EXPECT_EQ(c["rebar_table"], shown["rebar_table"]);
    EXPECT_EQ(c["i_method"], "精算法");
    EXPECT_EQ(c["aq_method"], "床（直交壁）と腰壁・垂壁（袖壁）を考慮");  // not in the shown case
    EXPECT_EQ(c["b"], 0.0);   // not a common key
    EXPECT_EQ(c["mark"], "");
    EXPECT_EQ(c["title"], "検討2");
}

TEST_F(StiffCaseTest, SampleAfterUpgrade) {
    const auto cases = sample_cases();
    // Stops the test when the sample list is not exactly one case, since the reference below needs
    // the first.
    ASSERT_EQ(cases.size(), 1u);
    const ojson& c = cases[0];
    const ojson want = ojson::parse(R"({"title":"サンプル","mark":"RG1","b":600.0,"D":750.0,"fc":"Fc33","koshi_t":180.0,
        "koshi_h":650.0,"tare_t":0.0,"tare_h":0.0,"ba_l":421.0,"ba_r":421.0,"ts":200.0,"drop":0.0,"slab_flush":true,
        "drop_mode":"slabtop","out_fig":false,"dia":"D32","top":{"n1":5,"n2":"","n3":"","dt":140.0},
        "bot":{"n1":5,"n2":"","n3":"","dt":140.0},"wall":"4：断面積と壁を含まないせいが等しい長方形に置換",
        "include_sI":false,"i_method":"略算法","aq_method":"床（直交壁）と腰壁・垂壁（袖壁）を考慮",
        "an_method":"床（直交壁）と腰壁・垂壁（袖壁）を考慮","gamma":23.0,"Ec":25207.6,"nu":0.2,"kappa":1.2})");
    EXPECT_EQ(c, want) << c.dump();
    // The dump also tells 5 from 5.0, which compare as equal, so the text of a saved sample is
    // held fixed down to the number types.
    EXPECT_EQ(c.dump(), want.dump());  // key order too
    // The sample calculated: φI = 1.14830 + 1.26 + 1.46595 − 2 (hand values in the engine
    // tests), shown rounded up as 1.875 and I = φI·600·750³/12 as 3,953,498 cm4.
    const Result r = calculate(c);
    // Ties the two test files together: the case built by sample_cases must give the same shown
    // figures as the record written by hand in the engine tests.
    EXPECT_DOUBLE_EQ(ceil_disp(r.phI, 3), 1.875);
    EXPECT_DOUBLE_EQ(ceil_disp(r.I / 10000.0, 0), 3953498.0);
}

// ---- upgrade of stored layouts ------------------------------------------------------------------

struct UpgradeCase {
    const char* name;
    const char* stored;  // JSON of the stored case
    // Keys missing from this record are not checked, so a row names just what its rule changes or
    // must leave alone.
    const char* expect;  // JSON of keys the upgraded case must hold with these values
    // "Fc" means a key of the case itself, and "top.dia" the key dia inside the record top.
    std::vector<const char*> absent;  // keys (or side.key) it must not hold
};

void PrintTo(const UpgradeCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from the GoogleTest base class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring that base in a second time.
class StiffUpgrade : public StiffCaseTest, public ::testing::WithParamInterface<UpgradeCase> {};

TEST_P(StiffUpgrade, BringsUpToDateAndTwiceEqualsOnce) {
    const UpgradeCase& p = GetParam();
    // Kept const so that the reads below cannot add a key to it, which the comparison with the
    // second pass would then see.
    const ojson once = upgrade_case(ojson::parse(p.stored));
    const ojson want = ojson::parse(p.expect);
    for (auto it = want.begin(); it != want.end(); ++it) {
        ASSERT_TRUE(once.contains(it.key())) << p.name << ": " << it.key();
        // Computed numbers may differ from the written ones in the last bits, such as
        // 2.44194·10000 against 24419.4, and an integer may stand for a float. Everything else has
        // to match exactly.
        if (it->is_number() && once[it.key()].is_number())
            EXPECT_DOUBLE_EQ(once[it.key()].get<double>(), it->get<double>()) << p.name << ": " << it.key();
        else
            EXPECT_EQ(once[it.key()], *it) << p.name << ": " << it.key();
    }
    for (const char* k : p.absent) {
        const std::string key(k);
        const auto dot = key.find('.');
        // Only the first dot splits the key: "top.dia" gives the side "top" and the key "dia" to
        // look for in it.
        if (dot == std::string::npos)
            EXPECT_FALSE(once.contains(key)) << p.name << ": " << key;
        else
            EXPECT_FALSE(once[key.substr(0, dot)].contains(key.substr(dot + 1))) << p.name << ": " << key;
    }
    // An upgraded case may be upgraded again when it is next read, so the second pass must change
    // nothing. The drop shows why: 50 becomes −50, and turning the sign a second time would raise
    // the slab again. The drop_mode and slab_flush written by the first pass mark the value as
    // converted.
    const ojson twice = upgrade_case(once);
    EXPECT_EQ(twice.dump(), once.dump()) << p.name;
}

// The drop rows turn each stored meaning into the height of the slab top above the beam top.
// Without a mode the sign is turned, 50 to −50. In bottom mode it is ts − drop: 150 − 150 = 0 is
// flush and 150 − 0 = 150 lies on the beam. In slabtop mode without a flag the stored 30 is passed
// over and ts = 120 is taken. With drop_direct the −30 stays.
const UpgradeCase kUpgrades[] = {
    {"Fc with light", R"({"title":"L","Fc":30,"light":true})", R"({"fc":"軽Fc30","mark":"L"})", {"Fc", "light"}},
    {"Fc without light", R"({"title":"N","Fc":"27"})", R"({"fc":"Fc27"})", {"Fc"}},
    {"Fc not a number", R"({"Fc":"abc"})", R"({"fc":"Fc24"})", {"Fc"}},
    {"fc wins over Fc", R"({"fc":"Fc36","Fc":21})", R"({"fc":"Fc36"})", {"Fc"}},
    {"side sizes, the bottom wins", R"({"top":{"dia":22,"n1":3},"bot":{"dia":"D25"}})",
     R"({"dia":"D25","top":{"n1":3,"n2":"","n3":"","dt":100.0}})", {"top.dia", "bot.dia"}},
    {"side size 0 leaves the default", R"({"top":{"dia":0}})", R"({"dia":"D25"})", {"top.dia"}},
    {"case size wins over side sizes", R"({"dia":"D19","top":{"dia":29}})", R"({"dia":"D19"})", {"top.dia"}},
    {"old drop from the top down to the slab top", R"({"drop":50,"ts":150})",
     R"({"slab_flush":false,"drop":-50.0,"drop_mode":"slabtop"})", {"drop_direct"}},
    {"old drop 0: flush", R"({"drop":0,"ts":150})", R"({"slab_flush":true,"drop":0.0})", {"drop_direct"}},
    {"bottom mode, drop equal to ts: flush", R"({"drop_mode":"bottom","drop":150,"ts":150})",
     R"({"slab_flush":true,"drop":0.0})", {"drop_direct"}},
    {"bottom mode, drop 0: slab on the beam", R"({"drop_mode":"bottom","drop":0,"ts":150})",
     R"({"slab_flush":false,"drop":150.0})", {"drop_direct"}},
    {"slabtop without flags: slab on the beam", R"({"drop_mode":"slabtop","drop":30,"ts":120})",
     R"({"slab_flush":false,"drop":120.0})", {}},
    {"slabtop without flags, no slab: flush", R"({"drop_mode":"slabtop","drop":30,"ts":0})",
     R"({"slab_flush":true,"drop":0.0})", {}},
    {"slabtop with drop_direct", R"({"drop_mode":"slabtop","drop":-30,"drop_direct":true,"ts":120})",
     R"({"slab_flush":false,"drop":-30.0})", {"drop_direct"}},
    {"stored flush flag stays", R"({"drop_mode":"slabtop","drop":40,"slab_flush":true})",
     R"({"slab_flush":true,"drop":40})", {}},
    {"ba 842 split", R"({"ba":842})", R"({"ba_l":421.0,"ba_r":421.0})", {"ba"}},
    {"ba with one side stored", R"({"ba":842,"ba_r":100})", R"({"ba_l":0.0,"ba_r":100})", {"ba"}},
    {"dropped keys", R"({"Es":200000,"pitch_base":"公称直径","aki_mode":"固定値","aki_fixed":40,"agg":25})", "{}",
     {"Es", "pitch_base", "aki_mode", "aki_fixed", "agg"}},
    {"number title gives a text mark", R"({"title":12})", R"({"mark":"12","title":12})", {}},
    {"stored mark stays", R"({"title":"A","mark":""})", R"({"mark":""})", {}},
    {"unknown keys stay", R"({"comment":"x","extra":[1,2]})", R"({"comment":"x","extra":[1,2]})", {}},
    // Ec 0, blank or null: the table's values for the case's own concrete.
    {"Ec 0", R"({"fc":"Fc30","Ec":0,"gamma":21.0,"nu":0.1,"kappa":1.0,"include_sI":true})",
     R"({"Ec":24419.4,"gamma":23.0,"nu":0.2,"kappa":1.2,"include_sI":false})", {}},
    {"Ec blank, lightweight", R"({"fc":"軽Fc27","Ec":" "})", R"({"Ec":16089.2,"gamma":19.0})", {}},
    {"Ec null", R"({"fc":"Fc45","Ec":null})", R"({"Ec":29181.8,"gamma":23.5})", {}},
    {"Ec 25207.6 keeps its own values", R"({"fc":"Fc30","Ec":25207.6,"gamma":22.0,"nu":0.15,"kappa":1.1,"include_sI":true})",
     R"({"Ec":25207.6,"gamma":22.0,"nu":0.15,"kappa":1.1,"include_sI":true})", {}},
    // Without an Ec key the modulus is that of the case's own concrete, not Fc24's; a stored
    // unit weight, ν, κ and sI stay.
    {"Ec absent", R"({"fc":"Fc36","nu":0.18,"include_sI":true})",
     R"({"Ec":25949.5,"gamma":23.0,"nu":0.18,"kappa":1.2,"include_sI":true})", {}},
    {"Ec absent, gamma stored", R"({"Fc":45,"gamma":22.5})", R"({"fc":"Fc45","Ec":29181.8,"gamma":22.5})", {}},
    // Fc65 has no row: the table's default rule, γc 24 and 3.35·(65/60)^(1/3) to six digits.
    {"Ec absent, concrete not in the table", R"({"fc":"Fc65","nu":0.1})", R"({"Ec":34405.8,"gamma":24.0,"nu":0.1})",
     {}},
    {"Ec absent, concrete a bare number", R"({"fc":30})", R"({"Ec":24419.4,"fc":30})", {}},
    {"Ec absent, concrete unreadable", R"({"fc":"普通"})", R"({"Ec":22668.9,"fc":"普通"})", {}},
};
// The modulus rows hold two rules apart. A stored Ec of 0, blank or null takes the whole set from
// the table, so γ 21, ν 0.1, κ 1.0 and sI true become 23, 0.2, 1.2 and false. A missing Ec key
// fills in only what is missing and keeps the stored ν 0.18 and sI true.
INSTANTIATE_TEST_SUITE_P(Cases, StiffUpgrade, ::testing::ValuesIn(kUpgrades));

TEST_F(StiffCaseTest, UpgradeNegativeZeroAndBadSides) {
    const ojson c = upgrade_case(ojson::parse(R"({"drop":0.0,"ts":0})"));
    // Turning the sign of 0.0 gives −0.0, which equals 0 in a comparison but is written as "-0.0".
    // Only the sign bit shows the difference.
    EXPECT_FALSE(std::signbit(c["drop"].get<double>()));
    EXPECT_EQ(c["slab_flush"], true);
    // A number, a null and a list are all refused as a side. A null counts as a wrong form here,
    // while a side that is simply missing is accepted, as many upgrade rows show.
    for (const char* bad : {R"({"top":5})", R"({"bot":null})", R"({"top":[1]})"}) {
        try {
            upgrade_case(ojson::parse(bad));
            // Notes the failure without leaving the test, so the remaining bad inputs are still
            // tried.
            ADD_FAILURE() << bad;
        } catch (const InputError& e) {
            EXPECT_STREQ(e.what(), "主筋の入力（top・bot）の形式が正しくありません") << bad;
        }
    }
    // The case itself has to be a record too; a list is refused with the same kind of error and
    // not taken as an empty case.
    EXPECT_THROW(upgrade_case(ojson::array()), InputError);
}

TEST_F(StiffCaseTest, UpgradedOldCaseCalculatesWithItsOwnModulus) {
    // Fc36 stored without Ec: n = 205000/25949.5, not 205000/22668.9 (Fc24).
    const ojson c = upgrade_case(ojson::parse(R"({"title":"A","b":400,"D":600,"Fc":36})"));
    // Follows the whole path from the stored Fc through the table to the engine: n = 7.900 with
    // the modulus of Fc36, where that of Fc24 would give 9.043.
    EXPECT_DOUBLE_EQ(calculate(c).n, 205000.0 / EC_FC36);
}

// ---- Varnolt projects ---------------------------------------------------------------------

namespace {

// The project covers several paths at once: G2 has no width, the common Ec of 0 leaves the modulus
// to be worked out for each beam, "color" and "memo" are keys a case does not use, and G3 leaves
// out its bars but has a hanging wall.
const char* const THREE_BEAMS = R"({"title":"P","common":{"gamma":23.0,"Ec":0.0,"Es":205000.0,"nu":0.2,"kappa":1.2,
  "wall_method":4,"pitch_base":"最外径","aki_mode":"自動","aki_fixed":37.5,"agg":20.0,"include_sI":false,
  "pitch_table":null,"color":"red"},
  "beams":[
   {"name":"G1","b":400.0,"D":700.0,"Fc":30.0,"ba":580.0,"ts":220.0,"drop":0.0,
    "top":{"n1":4,"n2":0,"n3":0,"dia":25,"dt":80.0},"bot":{"n1":3,"n2":2,"n3":0,"dia":25,"dt":80.0},"memo":"x"},
   {"name":"G2","b":0.0,"D":700.0},
   {"name":"G3","b":350.0,"D":600.0,"Fc":24,"tare_t":150.0,"tare_h":300.0}
  ]})";

}  // namespace

// G2 with b = 0 is left out and the others keep their order, so the second case is G3. The name of
// a beam becomes both the title and the mark.
TEST_F(StiffCaseTest, VarnoltProjectSkipsEmptyBeams) {
    const RbsFile f = read_rbs(ojson::parse(THREE_BEAMS));
    EXPECT_TRUE(f.imported);
    // A project holds no limit for the judgement; null tells this apart from a limit that was
    // read.
    EXPECT_TRUE(f.judge_limit.is_null());
    ASSERT_EQ(f.cases.size(), 2u);
    EXPECT_EQ(f.cases[0]["title"], "G1");
    EXPECT_EQ(f.cases[0]["mark"], "G1");
    EXPECT_EQ(f.cases[1]["title"], "G3");
    EXPECT_EQ(f.cases[1]["mark"], "G3");
    // The project's pitch_table is null, so no rebar_table is written and the default pitches
    // apply.
    EXPECT_FALSE(f.cases[0].contains("rebar_table"));
    const ojson& c = f.cases[0];
    EXPECT_EQ(c["fc"], "Fc30");
    // The project has one width for the whole slab, 580, which is shared equally: 290 on each
    // side.
    EXPECT_EQ(c["ba_l"], 290.0);
    EXPECT_EQ(c["ba_r"], 290.0);
    EXPECT_EQ(c["slab_flush"], true);
    EXPECT_EQ(c["drop"], 0.0);
    EXPECT_EQ(c["dia"], "D25");
    // Counts of 0 become blank as in a new case, while real counts stay, such as the 2 in the
    // second bottom layer. The size goes from the side records to the one "dia" of the case.
    EXPECT_EQ(c["top"], ojson::parse(R"({"n1":4,"n2":"","n3":"","dt":80.0})"));
    EXPECT_EQ(c["bot"], ojson::parse(R"({"n1":3,"n2":2,"n3":"","dt":80.0})"));
    EXPECT_EQ(c["wall"], LABEL4);
    EXPECT_EQ(c["gamma"], 23.0);
    // 33500·(23/24)²·(30/60)^(1/3)
    EXPECT_DOUBLE_EQ(c["Ec"].get<double>(), 24419.3817208806);
    // ν and κ come from the common record of the project, since its beams do not hold them.
    EXPECT_EQ(c["nu"], 0.2);
    EXPECT_EQ(c["kappa"], 1.2);
    EXPECT_FALSE(c.contains("memo"));
    // The 150 × 300 hanging wall of G3 arrives as one wall, and a beam without bar records can be
    // calculated.
    EXPECT_EQ(calculate(f.cases[1]).walls.size(), 1u);
}

struct BeamCase {
    const char* name;
    const char* beam;
    const char* common;
    const char* expect;  // keys of the case
    // The conversion itself must succeed in every row. An input that cannot be calculated shows up
    // only in calculate, with this message.
    const char* error;   // the check's message, or nullptr when it calculates
};

void PrintTo(const BeamCase& c, std::ostream* os) { *os << c.name; }

class StiffFromBeam : public StiffCaseTest, public ::testing::WithParamInterface<BeamCase> {};

TEST_P(StiffFromBeam, ConvertsOneBeam) {
    const BeamCase& p = GetParam();
    ojson proj = ojson::object();
    proj["common"] = ojson::parse(p.common);
    // Wrapped as a list of one beam, so each row goes through the project reader and its checks
    // instead of filling the beam record directly.
    proj["beams"] = ojson::array({ojson::parse(p.beam)});
    const Project pr = Project::from_dict(proj);
    ASSERT_EQ(pr.beams.size(), 1u);
    // The beam and the common record are passed apart because the case takes from both: sizes from
    // the beam, modulus and wall method from the common part.
    const ojson c = case_from_beam(pr.beams[0], pr.common);
    const ojson want = ojson::parse(p.expect);
    for (auto it = want.begin(); it != want.end(); ++it) {
        ASSERT_TRUE(c.contains(it.key())) << p.name << ": " << it.key();
        if (it->is_number())
            EXPECT_DOUBLE_EQ(c[it.key()].get<double>(), it->get<double>()) << p.name << ": " << it.key();
        else
            EXPECT_EQ(c[it.key()], *it) << p.name << ": " << it.key();
    }
    // An expected message and a clean run exclude each other: without a message, every exception
    // from calculate is a failure.
    if (p.error) {
        try {
            calculate(c);
            ADD_FAILURE() << p.name << ": no error";
        } catch (const InputError& e) {
            EXPECT_STREQ(e.what(), p.error) << p.name;
        }
    } else {
        EXPECT_NO_THROW(calculate(c)) << p.name;
    }
}

// The first two rows show where γ comes from: with a project Ec the 21.0 gives way to the 23.5 of
// Fc45, without one the project's 22.0 stays and goes into the formula. A negative γ needs its own
// check, since its square would give an ordinary modulus. The drop changes its sign, −150 to 150
// and 30 to −30, and the wall method 7 falls back on 4.
const BeamCase kBeams[] = {
    // A project modulus stays; the unit weight is that of the beam's own concrete (Fc45: 23.5).
    {"project Ec", R"({"name":"B","b":400,"D":600,"Fc":45})", R"({"Ec":28000.0,"gamma":21.0,"include_sI":true,"nu":0.25})",
     R"({"Ec":28000.0,"gamma":23.5,"include_sI":true,"nu":0.25,"kappa":1.2,"fc":"Fc45"})", nullptr},
    // 33500·(22/24)²·(45/60)^(1/3)
    {"modulus from γ and Fc", R"({"name":"B","b":400,"D":600,"Fc":45})", R"({"gamma":22.0})",
     R"({"Ec":25575.34139946207,"gamma":22.0})", nullptr},
    {"negative Fc: no modulus", R"({"name":"B","b":400,"D":600,"Fc":-30})", R"({"gamma":23.0})",
     R"({"Ec":0.0,"fc":"Fc-30"})", "使用材料（コンクリートの Fc）を選択してください"},
    {"γ 0: no modulus", R"({"name":"B","b":400,"D":600,"Fc":30})", R"({"gamma":0.0})", R"({"Ec":0.0})",
     "ヤング係数 E が 0 です（メニュー「標準性能」を確認してください）"},
    {"negative γ: no modulus", R"({"name":"B","b":400,"D":600,"Fc":30})", R"({"gamma":-23.0})", R"({"Ec":0.0})",
     "ヤング係数 E が 0 です（メニュー「標準性能」を確認してください）"},
    {"wall method and drop", R"({"name":"B","b":400,"D":600,"ts":150,"ba":1000,"drop":-150})",
     R"({"wall_method":2})", R"({"wall":"2：断面積と幅が等しい長方形に置換","slab_flush":false,"drop":150.0})", nullptr},
    {"wall method outside", R"({"name":"B","b":400,"D":600})", R"({"wall_method":7})", R"({"wall":"4：断面積と壁を含まないせいが等しい長方形に置換"})",
     nullptr},
    {"slab below the beam top", R"({"name":"B","b":400,"D":600,"ts":150,"ba":1000,"drop":30})", "{}",
     R"({"slab_flush":false,"drop":-30.0})", nullptr},
    {"defaults of a bare beam", R"({"b":400,"D":600})", "{}",
     R"({"title":"","mark":"","fc":"Fc30","dia":"D25","top":{"n1":"","n2":"","n3":"","dt":100.0}})", nullptr},
};
INSTANTIATE_TEST_SUITE_P(Cases, StiffFromBeam, ::testing::ValuesIn(kBeams));

// ---- the .rbs reader ----------------------------------------------------------------------

struct ReadFailCase {
    const char* name;
    const char* file;
    // The message names the place at fault, so the user can find it in a file with many beams.
    const char* message;
};

void PrintTo(const ReadFailCase& c, std::ostream* os) { *os << c.name; }

class StiffReadFails : public StiffCaseTest, public ::testing::WithParamInterface<ReadFailCase> {};

TEST_P(StiffReadFails, GiveTheReason) {
    const ReadFailCase& p = GetParam();
    try {
        read_rbs(ojson::parse(p.file));
        // Reached only when the file was read without an error; the row's name then tells which
        // bad file got through.
        FAIL() << p.name << ": read";
    } catch (const InputError& e) {
        EXPECT_STREQ(e.what(), p.message) << p.name;
    }
}

// Beams are counted from 1 in the messages, so the second of the list gives "2番目", and a bar value
// is named with its side, as in "top.n1". Project values are read strictly: the width "400" as a
// text is refused, though the engine's readers take number texts. A list whose only beam has b = 0
// ends with the same message as an empty list.
const ReadFailCase kReadFails[] = {
    {"neither key", R"({"app":"RCStiff","version":1})", "剛度増大率のデータではありません"},
    {"not an object", R"([1,2])", "剛度増大率のデータではありません"},
    {"empty cases", R"({"cases":[]})", "検討データがありません"},
    {"cases not a list", R"({"cases":{"a":1}})", "検討データの形式が正しくありません"},
    {"case not a record", R"({"cases":[{"title":"a"},3]})", "検討データの形式が正しくありません"},
    {"top not a record", R"({"cases":[{"title":"a","top":"5-D25"}]})", "主筋の入力（top・bot）の形式が正しくありません"},
    {"Varnolt without beams left", R"({"beams":[{"b":0,"D":600}]})", "検討データがありません"},
    {"Varnolt empty list", R"({"beams":[]})", "検討データがありません"},
    {"bar map with a sixth key", R"({"beams":[{"b":400,"D":600,"top":{"n1":2,"n2":0,"n3":0,"dia":25,"dt":80,"grade":"SD345"}}]})",
     "1番目の梁の top に扱えない項目 grade があります"},
    {"bar map not a record", R"({"beams":[{"b":400,"D":600},{"b":400,"D":600,"bot":[2,25]}]})",
     "2番目の梁の bot の形式が正しくありません"},
    {"beam width a text", R"({"beams":[{"b":"400","D":600}]})", "1番目の梁の b の値が正しくありません"},
    {"beam count not whole", R"({"beams":[{"b":400,"D":600,"top":{"n1":2.5}}]})", "1番目の梁の top.n1 の値が正しくありません"},
    {"beam null depth", R"({"beams":[{"b":400,"D":null}]})", "1番目の梁の D の値が正しくありません"},
    {"beam not a record", R"({"beams":["G1"]})", "1番目の梁の形式が正しくありません"},
    {"beams not a list", R"({"beams":{"G1":{}}})", "梁の一覧（beams）の形式が正しくありません"},
    {"common not a record", R"({"common":[],"beams":[{"b":400,"D":600}]})", "共通条件（common）の形式が正しくありません"},
    {"common modulus a text", R"({"common":{"Ec":"abc"},"beams":[{"b":400,"D":600}]})",
     "共通条件（common）の Ec の値が正しくありません"},
    {"common flag a text", R"({"common":{"include_sI":"yes"},"beams":[{"b":400,"D":600}]})",
     "共通条件（common）の include_sI の値が正しくありません"},
};
INSTANTIATE_TEST_SUITE_P(Cases, StiffReadFails, ::testing::ValuesIn(kReadFails));

TEST_F(StiffCaseTest, DataFileKeepsItsLimitAndUpgradesEveryCase) {
    // The file holds both "cases" and "beams". The cases decide, so it is read as saved data and
    // the beam with b = 1 is not taken.
    const RbsFile f = read_rbs(ojson::parse(
        R"({"app":"RCStiff","version":1,"cases":[{"title":"A","Fc":30,"light":true},{"title":"B","ba":100}],"judge_limit":0.95,
            "beams":[{"b":1,"D":1}]})"));
    EXPECT_FALSE(f.imported);
    EXPECT_EQ(f.judge_limit, 0.95);
    ASSERT_EQ(f.cases.size(), 2u);
    // Both cases go through the upgrade: Fc 30 with the light flag gives "軽Fc30", and ba 100 is
    // split into 50 and 50.
    EXPECT_EQ(f.cases[0]["fc"], "軽Fc30");
    EXPECT_EQ(f.cases[1]["ba_l"], 50.0);
    // A missing limit reads as null and not as some default number. An empty record is accepted as
    // a case, as the upgrade fills in what it lacks.
    EXPECT_TRUE(read_rbs(ojson::parse(R"({"cases":[{}]})")).judge_limit.is_null());
}

TEST_F(StiffCaseTest, FileReaderReportsUnreadableFiles) {
    // The folder and the files in it are removed when the test ends, also after a failed
    // assertion.
    QTemporaryDir dir;
    const QString bad = dir.filePath("bad.rbs");
    // The text breaks off where the title's value should stand, so it fails in the JSON parser
    // before there is any record to check.
    ASSERT_TRUE(test::write_bytes(bad, "{\"cases\": [ {\"title\": }"));
    EXPECT_THROW(read_rbs_file(bad), std::runtime_error);
    // A file that does not exist is reported by the same exception type as a broken one, so a
    // caller can handle both in one place.
    EXPECT_THROW(read_rbs_file(dir.filePath("missing.rbs")), std::runtime_error);
    const QString good = dir.filePath("good.rbs");
    ASSERT_TRUE(test::write_bytes(good, QByteArray(THREE_BEAMS)));
    // The same project text as in the direct test now comes from disk, and again two beams are
    // left after G2 is skipped.
    EXPECT_EQ(read_rbs_file(good).cases.size(), 2u);
}
