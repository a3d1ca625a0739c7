/*
 * Checks the crane case record, a JSON object with spans, members, axis names, wheels and
 * settings, from its creation to the values calculated from it. Records come from new_case,
 * sample_case or upgrade_case and go on to the functions that derive axis names, wheel positions,
 * weak-axis loads, span members and dead loads. Many edge cases sit in tables whose rows hold the
 * record as JSON text, so a row starts from a freshly parsed value. Refusals are compared through
 * error_of by their exact message. Fixtures for tests that may look up members use a temporary
 * settings folder and drop the cached list of registered sections, because that list is shared by
 * the whole process.
 */
#include "tools/crane/crane_case.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "core/input_error.h"
#include "tests/support/test_core.h"
#include "tools/crane/crane_custom.h"

using namespace torvi;
using namespace torvi::crane;

namespace {

// Turns a refusal into text that EXPECT_EQ can compare. Only InputError is caught, so another
// exception type escapes and fails the test instead of passing for a message. A call that does not
// throw gives "(no error)", which then shows up in the failure output.
std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const InputError& e) {
        return e.what();
    }
    return "(no error)";
}

// ---- constructors ---------------------------------------------------------------------------

TEST(CraneCase, NewCaseHoldsTheDefaultsAndSeparateMemberCopies) {
    ojson c = new_case();
    EXPECT_EQ(c["title"], "CG1");
    EXPECT_EQ(new_case("G2")["title"], "G2");
    ASSERT_EQ(c["spans"].size(), 1u);
    // JSON numbers compare by value, so 6 and 6.0 count as equal here; the tests that compare
    // dump() texts are stricter about this.
    EXPECT_EQ(c["spans"][0], ojson::parse(R"({"L":6.0,"lb":0.0,"n":0,"sec":{"type":"H","dims":[500,200,10,16,13]}})"));
    EXPECT_EQ(c["sec"], DEFAULT_SEC);
    EXPECT_EQ(c["axes"], ojson::parse(R"(["",""])"));
    EXPECT_EQ(c["wheels"], ojson::parse(R"([{"P":100.0,"Pw":10.0,"a":0.0},{"P":100.0,"Pw":10.0,"a":3.0}])"));
    // The eight common settings are all there, with the table's values.
    const ojson common = ojson::parse(
        R"({"E":205000.0,"step":0.01,"ndiv":100,"w_dead":1.5,"defl_limit":1000.0,"ltb":true,"old_rule":false,"self_wt":true})");
    for (const char* k : COMMON) EXPECT_EQ(c[k], common[k]) << k;
    // The spelled-out std::pair in the first element fixes the type of the whole list; the braced
    // entries after it could not be deduced alone.
    for (auto [k, v] : {std::pair{"mark", ojson("")}, {"steel", ojson("SS400")}, {"fix_L", ojson(false)},
                        {"fix_R", ojson(false)}, {"both_dir", ojson(true)}, {"pw_auto", ojson(true)},
                        {"weak_full", ojson(false)}, {"weak_flange", ojson(true)}})
        EXPECT_EQ(c[k], v) << k;
    // The flag is not part of a new case: a record carries it only when it was set there, and
    // upgrade_case then keeps it.
    EXPECT_FALSE(c.contains("blank"));
    // Changing the span's member leaves the case's member alone, and the other way round.
    c["spans"][0]["sec"]["dims"][0] = 600;
    EXPECT_EQ(c["sec"]["dims"][0], 500);
    c["sec"]["type"] = "I";
    EXPECT_EQ(c["spans"][0]["sec"]["type"], "H");
}

// The sample differs from a new case in its title, axis names, wheels, member and number of spans.
// The step checked at the end is the new-case 0.01, not the 0.05 that an upgraded record without a
// step gets.
TEST(CraneCase, SampleCase) {
    const ojson c = sample_case();
    EXPECT_EQ(c["title"], "CG1（例題：2スパン連続・2車輪）");
    EXPECT_EQ(c["axes"], ojson::parse(R"(["X1","X2","X3"])"));
    EXPECT_EQ(c["wheels"], ojson::parse(R"([{"P":120.0,"Pw":12.0,"a":0.0},{"P":120.0,"Pw":12.0,"a":3.2}])"));
    const ojson sec = ojson::parse(R"({"type":"H","dims":[588,300,12,20,13]})");
    EXPECT_EQ(c["sec"], sec);
    ASSERT_EQ(c["spans"].size(), 2u);
    for (const ojson& s : c["spans"]) {
        EXPECT_EQ(s["L"], 6.0);
        EXPECT_EQ(s["sec"], sec);
    }
    EXPECT_EQ(c["step"], 0.01);
}

// ---- upgrade ----------------------------------------------------------------------------------

struct UpgradeCase {
    const char* what;
    const char* record;    // JSON text of the stored case
    const char* expected;  // JSON object: pointer into the upgraded case -> value
    // The default is an empty list, so a row that leaves this out makes no absence check.
    const char* absent = "[]";  // JSON list of pointers that must not exist
};

const UpgradeCase UPGRADES[] = {
    {"coarser conditions of older files", R"({"title":"A"})",
     R"({"/step":0.05,"/ndiv":20,"/self_wt":false,"/title":"A","/E":205000.0})"},
    {"conditions kept", R"({"step":0.02,"ndiv":50,"self_wt":true})", R"({"/step":0.02,"/ndiv":50,"/self_wt":true})"},
    // 100 × 1.1 = 110.00000000000001; Pw = 100 × 0.1 = 10, not 0.1 × 110.
    {"impact and lateral factors", R"({"impact":1.1,"lateral":0.1,"wheels":[{"P":100,"a":0}]})",
     R"({"/wheels/0/P":110.00000000000001,"/wheels/0/Pw":10.0,"/wheels/0/a":0.0,"/pw_auto":false})",
     R"(["/impact","/lateral"])"},
    // Pw = 100 × 0.11 = 11 is 0.1 × 110 within 1e-9.
    {"lateral 0.11 reads as the automatic weak load", R"({"impact":1.1,"lateral":0.11,"impact_defl":1.2,"wheels":[{"P":100}]})",
     R"({"/wheels/0/Pw":11.0,"/pw_auto":true})", R"(["/impact","/lateral","/impact_defl"])"},
    {"impact 0 and empty lateral", R"({"impact":0,"lateral":"","wheels":[{"P":"80","a":""},{"P":80,"a":"2.5"}]})",
     R"({"/wheels/0/P":80.0,"/wheels/0/Pw":0.0,"/wheels/1/a":2.5,"/pw_auto":false})"},
    {"empty impact", R"({"impact":" ","wheels":[{"P":50}]})", R"({"/wheels/0/P":50.0})"},
    {"a wheel with Pw keeps its loads", R"({"impact":1.3,"lateral":0.2,"wheels":[{"P":100,"Pw":"","a":null}]})",
     R"({"/wheels/0/P":100.0,"/wheels/0/Pw":0.0,"/wheels/0/a":0.0})"},
    {"pw_auto stored stays", R"({"pw_auto":false,"wheels":[{"P":100,"Pw":10,"a":0}]})", R"({"/pw_auto":false})"},
    {"no wheels key: the two default wheels", R"({})",
     R"({"/wheels":[{"P":100.0,"Pw":10.0,"a":0.0},{"P":100.0,"Pw":10.0,"a":3.0}],"/pw_auto":true})"},
    {"an empty wheel list stays empty", R"({"wheels":[]})", R"({"/wheels":[],"/pw_auto":true})"},
    {"span length 0, missing and empty", R"({"spans":[{"L":0},{"n":2.7},{"L":"","n":-1,"lb":""}]})",
     R"({"/spans/0/L":6.0,"/spans/1/L":6.0,"/spans/1/n":2,"/spans/2/L":6.0,"/spans/2/n":0,"/spans/2/lb":0.0,
         "/axes":["","","",""]})"},
    {"span numbers as texts", R"({"spans":[{"L":"7.5","lb":"3","n":"1"}]})",
     R"({"/spans/0":{"L":7.5,"lb":3.0,"n":1,"sec":{"type":"H","dims":[500,200,10,16,13]}}})"},
    {"no spans key: one default span", R"({})", R"({"/spans":[{"L":6.0,"lb":0.0,"n":0,"sec":{"type":"H","dims":[500,200,10,16,13]}}]})"},
    {"an empty span list stays empty", R"({"spans":[]})", R"({"/spans":[],"/axes":[""],"/sec":{"type":"H","dims":[500,200,10,16,13]}})"},
    {"old span I takes the lightest H reaching it", R"({"spans":[{"L":8,"I":40000}]})",
     R"({"/spans/0/sec":{"type":"H","dims":[496,199,9,14,13]},"/sec":{"type":"H","dims":[496,199,9,14,13]}})",
     R"(["/spans/0/I"])"},
    {"old span with an empty I", R"({"spans":[{"I":""}]})", R"({"/spans/0/sec":{"type":"H","dims":[100,50,5,7,8]}})"},
    {"span member without type or dims", R"({"spans":[{"sec":{"extra":1}}]})",
     R"({"/spans/0/sec":{"type":"H","dims":[]},"/sec":{"type":"H","dims":[]}})"},
    {"the case's member given to every span", R"({"sec":{"type":"I","dims":[300,150,8,13,12,6]},
        "spans":[{"sec":{"type":"H","dims":[400,200,8,13,13]}},{"I":99999}]})",
     R"({"/spans/0/sec":{"type":"I","dims":[300,150,8,13,12,6]},"/spans/1/sec":{"type":"I","dims":[300,150,8,13,12,6]}})"},
    {"no case member, spans alike: the first span's", R"({"spans":[{"sec":{"type":"H","dims":[400,200,8,13,13]}},
        {"sec":{"type":"H","dims":[400.0,200,8,13,13]}}]})",
     R"({"/sec":{"type":"H","dims":[400,200,8,13,13]}})"},
    // Fault: the spans' different members were replaced by the first one without a word.
    {"no case member, spans differ: both kept", R"({"spans":[{"I":40000},{"I":100000}]})",
     R"({"/sec":null,"/spans/0/sec":{"type":"H","dims":[496,199,9,14,13]},"/spans/1/sec":{"type":"H","dims":[612,202,13,23,13]}})"},
    {"a case member that is no record", R"({"sec":"H-500x200","spans":[{"sec":{"type":"H","dims":[400,200,8,13,13]}}]})",
     R"({"/sec":{"type":"H","dims":[400,200,8,13,13]}})"},
    {"both weak options: flanges only", R"({"weak_full":true,"weak_flange":true})", R"({"/weak_full":false,"/weak_flange":true})"},
    {"no weak option: full section", R"({})", R"({"/weak_full":true,"/weak_flange":false})"},
    {"weak_full alone, flange from the defaults", R"({"weak_full":true})", R"({"/weak_full":false,"/weak_flange":true})"},
    {"unknown keys stay", R"({"zz":{"a":[1,2]},"title":"T","spans":[{"L":5,"note":"端部"}],"wheels":[{"P":10,"Pw":1,"a":0,"id":7}],"blank":true})",
     R"({"/zz":{"a":[1,2]},"/spans/0/note":"端部","/wheels/0/id":7,"/blank":true})"},
    {"axes follow the spans", R"({"axes":["X1","X2"],"spans":[{},{},{}]})", R"({"/axes":["X1","X2","X3","X4"]})"},
};

// The temporary settings folder is a member, so it exists before SetUp runs. forget_custom then
// drops the list cached by an earlier test, and the next read finds the empty folder instead of
// sections registered on this PC.
struct Upgrade : ::testing::TestWithParam<UpgradeCase> {
    test::TempSettings settings;
    void SetUp() override { forget_custom(); }
};

TEST_P(Upgrade, EdgeCasesAndTwiceEqualsOnce) {
    const UpgradeCase& t = GetParam();
    const ojson stored = ojson::parse(t.record);
    const ojson c = upgrade_case(stored);
    const ojson expected = ojson::parse(t.expected);
    // Each key of the expected object is a JSON pointer such as /spans/0/L, so a row names just
    // the values it cares about and leaves the rest of the upgraded case unchecked.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const ojson::json_pointer ptr(it.key());
        // This has to stop the test: c is const, and operator[] on a const JSON value must not be
        // given a key that does not exist.
        ASSERT_TRUE(c.contains(ptr)) << t.what << ": " << it.key();
        EXPECT_EQ(c[ptr], it.value()) << t.what << ": " << it.key();
    }
    for (const ojson& p : ojson::parse(t.absent))
        EXPECT_FALSE(c.contains(ojson::json_pointer(p.get<std::string>()))) << t.what << ": " << p;
    // Parsed again from the row's text, so the comparison does not depend on anything the upgrade
    // could have touched.
    EXPECT_EQ(stored, ojson::parse(t.record)) << "the stored record is not changed";
    // Upgrading an upgraded case changes nothing, key order included.
    EXPECT_EQ(upgrade_case(c).dump(), c.dump()) << t.what;
}

INSTANTIATE_TEST_SUITE_P(CraneCase, Upgrade, ::testing::ValuesIn(UPGRADES));

TEST(CraneCase, UpgradeKeepsTheKeyOrderOfANewCaseThenTheUnknownKeys) {
    const ojson c = upgrade_case(ojson::parse(R"({"zz":1,"self_wt":true,"title":"T","yy":2})"));
    std::vector<std::string> keys;
    for (auto it = c.begin(); it != c.end(); ++it) keys.push_back(it.key());
    // self_wt and title follow zz in the stored record but take their new-case places here. zz and
    // yy go to the end in the order the record had them.
    const std::vector<std::string> expected{"title",  "mark",    "steel",     "sec",         "spans",      "axes",
                                            "fix_L",  "fix_R",   "wheels",    "both_dir",    "pw_auto",    "weak_full",
                                            "weak_flange", "E",  "step",      "ndiv",        "w_dead",     "defl_limit",
                                            "ltb",    "old_rule", "self_wt",  "zz",          "yy"};
    EXPECT_EQ(keys, expected);
}

// Comparing the dump() texts also catches a changed key order or a number turned from 6.0 into 6,
// which comparing the JSON values could miss. The blank record shows that an extra flag and an
// empty title survive as they are.
TEST(CraneCase, CurrentCasesUpgradeToThemselves) {
    ojson blank = new_case("");
    blank["blank"] = true;
    for (const ojson& c : {new_case(), sample_case(), blank}) EXPECT_EQ(upgrade_case(c).dump(), c.dump());
}

struct UpgradeError {
    const char* what;
    const char* record;
    const char* message;
};

// The message names the key and quotes the value: a text without its quotation marks, a list or
// record as JSON. Text must be a number as a whole, so "3m" is refused rather than read as 3.
// impact and lateral are read even when the record has no wheels to apply them to, and a wrong
// container gets a message for its kind instead of a key.
const UpgradeError UPGRADE_ERRORS[] = {
    {"letters for L", R"({"spans":[{"L":"abc"}]})", "L の値 abc を数値として読めません"},
    {"a list for lb", R"({"spans":[{"lb":[1]}]})", "lb の値 [1] を数値として読めません"},
    {"letters for n", R"({"spans":[{"n":"many"}]})", "n の値 many を数値として読めません"},
    {"letters for I", R"({"spans":[{"I":"big"}]})", "I の値 big を数値として読めません"},
    {"a record for P", R"({"wheels":[{"P":{}}]})", "P の値 {} を数値として読めません"},
    {"letters for Pw", R"({"wheels":[{"P":1,"Pw":"x"}]})", "Pw の値 x を数値として読めません"},
    {"letters for a", R"({"wheels":[{"P":1,"a":"3m"}]})", "a の値 3m を数値として読めません"},
    {"letters for impact", R"({"impact":"high"})", "impact の値 high を数値として読めません"},
    {"letters for lateral", R"({"lateral":"x"})", "lateral の値 x を数値として読めません"},
    {"spans not a list", R"({"spans":{"L":6}})", "スパンの形式が正しくありません"},
    {"a span not a record", R"({"spans":[6.0]})", "スパンの形式が正しくありません"},
    {"wheels not a list", R"({"wheels":"2"})", "車輪の形式が正しくありません"},
    {"a wheel not a record", R"({"wheels":[[100,0]]})", "車輪の形式が正しくありません"},
    {"not a record", R"([1,2])", "検討データの形式が正しくありません"},
};

struct UpgradeErrors : ::testing::TestWithParam<UpgradeError> {};

TEST_P(UpgradeErrors, AreRefused) {
    // GetParam is a static member, so the lambda can call it without capturing the test object.
    EXPECT_EQ(error_of([] { upgrade_case(ojson::parse(GetParam().record)); }), GetParam().message) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(CraneCase, UpgradeErrors, ::testing::ValuesIn(UPGRADE_ERRORS));

// ---- axes and names -------------------------------------------------------------------------

struct AxesCase {
    const char* what;
    const char* axes;  // JSON, or "" for no key
    // The result must have one name more than this, since a girder of n spans has n + 1 axes.
    int spans;
    const char* expected;
};

// Missing names are continued from the last existing one, and only if it ends in digits: "X2" with
// three spans gives X3 and X4. Leading zeros are lost in the new name but the old one stays as
// written, so "X09" is followed by "X10". Without a trailing number the added names are blank, and
// surplus names are cut from the end. The 30-digit row exceeds a 64-bit integer, so the count has
// to carry through the digits themselves.
const AxesCase AXES[] = {
    {"numbered names continue", R"(["X1","X2"])", 3, R"(["X1","X2","X3","X4"])"},
    {"X9 gives X10", R"(["X9"])", 1, R"(["X9","X10"])"},
    {"X09 gives X10", R"(["X09"])", 1, R"(["X09","X10"])"},
    {"zeros only", R"(["Y00"])", 1, R"(["Y00","Y1"])"},
    {"a name without a number", R"(["A",""])", 2, R"(["A","",""])"},
    {"no entry at all", R"([])", 2, R"(["","",""])"},
    {"no key", "", 1, R"(["",""])"},
    {"a trailing blank stops the number", R"(["X1 "])", 1, R"(["X1 ",""])"},
    {"five names cut to three", R"(["1","2","3","4","5"])", 2, R"(["1","2","3"])"},
    {"a 30-digit number counted as text", R"(["G999999999999999999999999999999"])", 1,
     R"(["G999999999999999999999999999999","G1000000000000000000000000000000"])"},
};

struct Axes : ::testing::TestWithParam<AxesCase> {};

TEST_P(Axes, SpansPlusOneNames) {
    ojson c = ojson::object();
    // An empty text leaves the key out altogether, which is a different input from an empty list
    // "[]".
    if (*GetParam().axes) c["axes"] = ojson::parse(GetParam().axes);
    c["spans"] = ojson::array();
    for (int i = 0; i < GetParam().spans; ++i) c["spans"].push_back(new_span());
    EXPECT_EQ(sync_axes(c)["axes"], ojson::parse(GetParam().expected)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(CraneCase, Axes, ::testing::ValuesIn(AXES));

TEST(CraneCase, AxisAndSpanNames) {
    ojson c = new_case();
    c["spans"] = ojson::array({new_span(), new_span()});
    // Covers the three kinds of entry: a name padded with an ideographic and an ordinary space, a
    // name of blanks only, and null. The last two fall back to the position counted from 1.
    c["axes"] = ojson::parse(R"(["　X1 ","  ",null])");
    EXPECT_EQ(axis_name(c, 0), "X1");  // trimmed, the ideographic space too
    EXPECT_EQ(axis_name(c, 1), "2");   // blanks only: its number
    EXPECT_EQ(axis_name(c, 2), "3");
    EXPECT_EQ(axis_name(c, 7), "8");  // beyond the list
    EXPECT_EQ(span_name(c, 0), "X1-2");
    // A new case has two blank axis names, so both ends of the span show their numbers.
    EXPECT_EQ(span_name(new_case(), 0), "1-2");
    EXPECT_EQ(span_name(sample_case(), 1), "X2-X3");
}

// ---- wheels -----------------------------------------------------------------------------------

ojson train(const char* wheels, const char* pw_auto = "true") {
    // Builds a new case with the given wheels. pw_auto is JSON text too, so "true" and "false"
    // become booleans, and the other settings keep their defaults.
    ojson c = new_case();
    c["wheels"] = ojson::parse(wheels);
    c["pw_auto"] = ojson::parse(pw_auto);
    return c;
}

struct OffsetsCase {
    const char* what;
    const char* wheels;
    const char* pw_auto;
    bool reverse;
    // Selects the load that is paired with the positions: "P", or "Pw" for the weak axis.
    const char* key;
    // Pairs of distance from the leading wheel and load, in order along the train.
    std::vector<WheelAt> expected;
};

// Each a is the gap to the wheel before it, not a position. The stored Pw values are deliberately
// not a tenth of P, so a result tells whether it was calculated or read from the record.
const char* const THREE = R"([{"P":100,"Pw":7,"a":9},{"P":120,"Pw":8,"a":2.0},{"P":150,"Pw":9,"a":5.0}])";

// The automatic weak load is 0.1 × P, so 120 gives 12 and the stored 8 is ignored; with pw_auto
// false the stored values 7, 8 and 9 are used. In the reversed same-spot row the train length is
// 0, both wheels land on 0, and the order is decided by load: 50 before 100. Missing or empty
// numbers count as 0, and numbers written as text are read.
const OffsetsCase OFFSETS[] = {
    // The leading wheel's a (9) is not used: 0, 0 + 2, 2 + 5.
    {"forward", THREE, "true", false, "P", {{0, 100}, {2, 120}, {7, 150}}},
    // Lt = 7: the last wheel leads, then 7 − 2 and 7 − 0.
    {"reversed", THREE, "true", true, "P", {{0, 150}, {5, 120}, {7, 100}}},
    {"weak axis, automatic", THREE, "true", false, "Pw", {{0, 10}, {2, 12}, {7, 15}}},
    {"weak axis, stored", THREE, "false", true, "Pw", {{0, 9}, {5, 8}, {7, 7}}},
    // Two wheels on one spot: sorted by load when reversed.
    {"same spot reversed", R"([{"P":100,"a":0},{"P":50,"a":0}])", "true", true, "P", {{0, 50}, {0, 100}}},
    {"missing and empty values", R"([{"a":0},{"P":"","a":""},{"P":"40","a":"1.5"}])", "false", false, "P",
     {{0, 0}, {0, 0}, {1.5, 40}}},
};

struct Offsets : ::testing::TestWithParam<OffsetsCase> {};

TEST_P(Offsets, WheelTrain) {
    const OffsetsCase& t = GetParam();
    EXPECT_EQ(wheel_offsets(train(t.wheels, t.pw_auto), t.reverse, t.key), t.expected) << t.what;
}

INSTANTIATE_TEST_SUITE_P(CraneCase, Offsets, ::testing::ValuesIn(OFFSETS));

// An empty list and a missing key are refused with the same message, in either direction of
// travel.
TEST(CraneCase, NoWheels) {
    EXPECT_EQ(error_of([] { wheel_offsets(train("[]")); }), "車輪を入力してください");
    ojson c = new_case();
    c.erase("wheels");
    EXPECT_EQ(error_of([&] { wheel_offsets(c, true); }), "車輪を入力してください");
}

TEST(CraneCase, WeakLoadOfAWheel) {
    const ojson w = ojson::parse(R"({"P":120,"Pw":99})");
    // The wheel is passed on its own and the case supplies only pw_auto, so its wheel list can be
    // empty. With the flag on, the result is 0.1 × 120 = 12 and the stored 99 plays no part.
    EXPECT_DOUBLE_EQ(pw_value(train("[]", "true"), w), 12.0);
    ojson no_key = new_case();
    no_key.erase("pw_auto");
    // A case without the flag behaves as if it were true; with it false, a missing or empty Pw is
    // 0.
    EXPECT_DOUBLE_EQ(pw_value(no_key, w), 12.0);
    EXPECT_DOUBLE_EQ(pw_value(train("[]", "false"), w), 99.0);
    EXPECT_DOUBLE_EQ(pw_value(train("[]", "false"), ojson::parse(R"({"P":120,"Pw":""})")), 0.0);
    EXPECT_DOUBLE_EQ(pw_value(train("[]", "false"), ojson::parse(R"({"P":120})")), 0.0);
}

// ---- members of the spans and dead loads ------------------------------------------------------

struct MemberFixture : ::testing::Test {
    // Constructed before SetUp, so the cached section list is dropped while the temporary folder
    // is already in place.
    test::TempSettings settings;
    void SetUp() override { forget_custom(); }
};

TEST_F(MemberFixture, DeadLoads) {
    // H-500x200x10x16 r 13: A = 2·200·16 + 468·10 + 4·(1 − π/4)·13² = 11225.08 mm².
    const double A = 6400 + 4680 + 4 * (1 - std::numbers::pi / 4) * 169;
    const DeadLoads d = dead_loads(new_case());
    // 1e-6 turns mm² into m², and 77 is the weight in kN per m³: about 0.01123 m² × 77 = 0.864
    // kN/m. With the fixed 1.5 kN/m the total is about 2.364.
    EXPECT_NEAR(d.self_kN_m, A * 1e-6 * 77, 1e-12);
    EXPECT_DOUBLE_EQ(d.fixed_kN_m, 1.5);
    EXPECT_DOUBLE_EQ(d.total_kN_m, d.self_kN_m + 1.5);

    // Without spans the self weight is 0 although the case still has a member and self_wt is on.
    // An empty w_dead then counts as 0 as well.
    ojson no_spans = new_case();
    no_spans["spans"] = ojson::array();
    EXPECT_EQ(dead_loads(no_spans), (DeadLoads{0, 1.5, 1.5}));
    no_spans.erase("spans");
    no_spans["w_dead"] = "";
    EXPECT_EQ(dead_loads(no_spans), (DeadLoads{0, 0, 0}));

    ojson off = new_case();
    off["self_wt"] = false;
    // Three dimensions are too few for an H section. That goes unnoticed while self_wt is off, and
    // the same case is refused as soon as it is switched on below.
    off["sec"]["dims"] = ojson::parse("[1,2,3]");  // not evaluated without self weight
    EXPECT_EQ(dead_loads(off), (DeadLoads{0, 1.5, 1.5}));
    off["self_wt"] = true;
    EXPECT_EQ(error_of([&] { dead_loads(off); }), "部材を選択してください");
}

// Fault: an older record whose spans hold different members was calculated and saved with the
// first span's member.
TEST_F(MemberFixture, DifferentMembersWithoutACaseMemberAreAnInputError) {
    const ojson c = upgrade_case(ojson::parse(R"({"spans":[{"I":40000},{"I":100000}],"self_wt":true})"));
    const ojson before = c;
    EXPECT_TRUE(members_differ(c));
    EXPECT_EQ(error_of([&] { span_props(c); }), "スパンごとに部材が異なります。部材を選択してください");
    EXPECT_EQ(error_of([&] { dead_loads(c); }), "スパンごとに部材が異なります。部材を選択してください");
    ojson synced = c;
    sync_sec(synced);  // no case member: nothing to give the spans
    EXPECT_EQ(synced, before);
    EXPECT_EQ(c, before);

    // Choosing a member for the case gives it to every span.
    ojson chosen = c;
    // From here the case's member takes precedence: members_differ turns false and both properties
    // come from the 612 section, although the spans of this copy still hold their old, different
    // members.
    chosen["sec"] = nearest_by_Ix(100000);
    EXPECT_FALSE(members_differ(chosen));
    const auto ps = span_props(chosen);
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(ps[0].label, "H-612x202x13x23");
    EXPECT_EQ(ps[1].label, "H-612x202x13x23");
    EXPECT_EQ(chosen["spans"][0]["sec"]["dims"][0], 496) << "span_props does not change the case";
}

TEST_F(MemberFixture, SpanPropsUsesTheCaseMemberWithoutChangingTheCase) {
    ojson c = sample_case();
    // Differs from the H member stored in both spans of the sample, so the labels show which of
    // the two was used.
    c["sec"] = ojson::parse(R"({"type":"I","dims":[300,150,8,13,12,6]})");
    const ojson before = c;
    const auto ps = span_props(c);
    ASSERT_EQ(ps.size(), 2u);
    for (const auto& p : ps) EXPECT_EQ(p.label, "I-300×150×8×13×12");
    EXPECT_EQ(c, before);
    // Unlike span_props, this call does write to the case: it copies the case's member into every
    // span.
    sync_sec(c);
    for (const ojson& s : c["spans"]) EXPECT_EQ(s["sec"], before["sec"]);
    // A fresh copy: changing the case's member afterwards leaves the spans alone.
    c["sec"]["dims"][0] = 350;
    // Still 300 after the case's member was set to 350, so the two do not share their dimensions.
    EXPECT_EQ(c["spans"][0]["sec"]["dims"][0], 300);
    EXPECT_EQ(error_of([&] {
                  ojson bad = c;
                  // Only the sixth dimension is changed, to 80. The label leaves that one out, so
                  // the expected message names the section just as it would with usable
                  // dimensions.
                  bad["sec"]["dims"] = ojson::parse("[300,150,8,13,12,80]");
                  span_props(bad);
              }),
              "部材 I-300×150×8×13×12 の寸法を確認してください");
}

}  // namespace
