// Input errors: each in its place of the calculation order, the faults that used to pass as
// results, and the readers' refusal of texts and non-finite numbers.
#include <gtest/gtest.h>

#include <functional>

#include "core/input_error.h"
#include "tools/rcjoint/joint_calc.h"

using namespace torvi;
using namespace torvi::rcjoint;

namespace {

// An InputError comes back as its text. A calculation that succeeds gives "(no error)", which
// equals none of the expected messages, so a missing refusal shows up as a plain mismatch.
// Exceptions of other types are not caught and fail the test that called.
std::string error_of(const ojson& c) {
    try {
        calculate(c);
    } catch (const InputError& e) {
        return e.what();
    }
    return "(no error)";
}

// A 十字 joint in X with every fault at once; each step mends the fault whose message is due,
// so that the next one shows: the messages come in the order the calculation meets them.
struct Step {
    // Compared before mend runs, so it belongs to the state the preceding steps left behind.
    const char* message;
    std::function<void(ojson&)> mend;
};

// Builds the case on new_case and overrides only the entries that are to fail. The faults hide one
// another because calculate throws at the first one it meets.
ojson all_faults() {
    ojson c = new_case("誤り");
    // With U and D absent only L and R remain, so the later messages can name only the left or the
    // right beam.
    c["U"]["none"] = true;
    c["D"]["none"] = true;
    c["col_name"] = "C9";
    // The list holds C1 but not C9, so the lookup by name fails; the beam list below does the same
    // with G1 and G9.
    c["col_list"] = {{"C1", {{"Dx", 900.0}}}};
    c["L"]["name"] = "G9";
    c["beam_list"] = {{"G1", {{"bb", 400.0}}}};
    c["fc"] = "Fcx";
    c["std"] = "新旧";
    c["ustr"] = "Qu";
    c["L"]["cos"] = 1.5;
    c["L"]["dia"] = "D51";
    c["Dx"] = 0.0;
    // An empty text stands for an entry not filled in. For hu it ends in the same message as a
    // value that is not positive.
    c["hu"] = "";
    c["L"]["bb"] = 0.0;
    c["L"]["nt2"] = -1;
    c["R"]["nt1"] = "";
    c["R"]["dt_bot"] = 700.0;
    // One row with an unknown steel grade is enough for the refusal. The mend sets the table to
    // null, which calculates without complaint.
    c["rebar_table"] = {{"D25", "SD999", 66.0}};
    c["sdia"] = "D99";
    c["alpha_s"] = 0.0;
    c["alpha_u"] = -1.1;
    // Dx is still 0 here. An earlier step sets it to 900 before the span is looked at, and only
    // then does the subtraction in the note hold.
    c["R"]["span"] = 800.0;  // clear span 800 − 900 < 0 for the span rule
    return c;
}

// The row order is the expectation: swapping two rows, or a mend that also cures a later fault,
// breaks the test. The first mend turns on direct section input instead of renaming anything, so
// C9 and G9 stay in the case and "G9" still appears in the later messages about the left beam. A
// new check inside calculate needs its fault in all_faults and its row at the matching place here.
const Step kSteps[] = {
    {"リストに無い符号：柱 C9、梁 G9", [](ojson& c) { c["sec_direct"] = true, c["sec_direct_b"] = true; }},
    {"コンクリートの Fc「Fcx」が不明です", [](ojson& c) { c["fc"] = "Fc30"; }},
    {"規準「新旧」が不明です", [](ojson& c) { c["std"] = "新規準"; }},
    {"保証設計の耐力「Qu」が不明です", [](ojson& c) { c["ustr"] = ""; }},
    {"左側の梁「G9」の cosθ は 0 < cosθ ≤ 1 の値を入力してください", [](ojson& c) { c["L"]["cos"] = ""; }},
    {"主筋の径を選択してください", [](ojson& c) { c["L"]["dia"] = "D25"; }},
    {"Fc・柱せい・柱幅を入力してください", [](ojson& c) { c["Dx"] = 900.0; }},
    {"上の柱の高さ hu は正の値を入力してください", [](ojson& c) { c["hu"] = 3500.0; }},
    {"梁幅・梁せいを入力してください", [](ojson& c) { c["L"]["bb"] = 400.0; }},
    {"左側の梁「G9」の主筋の本数に負の値があります", [](ojson& c) { c["L"]["nt2"] = ""; }},
    {"鉄筋の種別「SD999」が不明です", [](ojson& c) { c["rebar_table"] = nullptr; }},
    {"スラブ筋の径を入力してください", [](ojson& c) { c["sdia"] = "D13"; }},
    {"主筋の本数を入力してください", [](ojson& c) { c["R"]["nt1"] = 3; }},
    {"梁の有効せいが 0 以下です", [](ojson& c) { c["R"]["dt_bot"] = 100.0; }},
    {"一次設計の割増係数 α は 1 以上の値を入力してください", [](ojson& c) { c["alpha_s"] = 1.0; }},
    {"保証設計の割増係数 α は 1 以上の値を入力してください", [](ojson& c) { c["alpha_u"] = 1.1; }},
    {"右側の梁の内法スパン L が 0 以下です（ℓb・L を確認してください）", [](ojson& c) { c["R"]["span"] = 6000.0; }},
};

TEST(InputErrors, InTheOrderTheCalculationMeetsThem) {
    ojson c = all_faults();
    // The same case is carried through the loop, so the mends add up. A wrong message does not
    // stop the loop, and the remaining steps still run.
    for (const Step& s : kSteps) {
        EXPECT_EQ(error_of(c), s.message);
        s.mend(c);
    }
    // Proves that the table mends whatever all_faults broke; a fault without a row would still
    // throw here.
    EXPECT_NO_THROW(calculate(c));
}

// One row spoils a calculating case and gives the full message expected; the label only identifies
// the row when the comparison fails.
struct ErrorCase {
    const char* label;
    std::function<void(ojson&)> spoil;
    const char* message;
};

// Returns a separate copy of the first sample on each call. Its left beam is 8G1 and its right
// beam 8G2, the names quoted in the messages below.
ojson good() { return sample_cases().at(0); }

// Some rows change more than one entry because the faulty one is read only in a certain setting:
// dj_coef needs a one-beam joint, so L is removed, and the Y modes need U and D present. The count
// 4294967299 is 2^32 + 3 and would wrap to 3 in a 32-bit int, so the limit has to be tested before
// the conversion. QD = 1e308 is a finite number and passes the reader; it fails only once a shear
// worked out from it overflows.
const ErrorCase kErrors[] = {
    {"no beam at all", [](ojson& c) { c["L"]["none"] = true, c["R"]["none"] = true; },
     "梁を配置してください（上側・下側・左側・右側の少なくとも1本）"},
    {"no column", [](ojson& c) { c["up_none"] = true, c["dn_none"] = true; },
     "梁を配置してください（上側・下側・左側・右側の少なくとも1本）"},
    {"negative column width", [](ojson& c) { c["Dy"] = -750.0; }, "Fc・柱せい・柱幅を入力してください"},
    {"negative Fc", [](ojson& c) { c["fc"] = "Fc-30"; }, "Fc・柱せい・柱幅を入力してください"},
    {"cleared first-stage α", [](ojson& c) { c["alpha_s"] = 0.0; }, "一次設計の割増係数 α は 1 以上の値を入力してください"},
    {"cleared guarantee α", [](ojson& c) { c["alpha_u"] = 0.0; }, "保証設計の割増係数 α は 1 以上の値を入力してください"},
    // Increase factors below 1 lowered the design force until every joint passed.
    {"guarantee α 0.5", [](ojson& c) { c["alpha_u"] = 0.5; }, "保証設計の割増係数 α は 1 以上の値を入力してください"},
    {"first-stage α 0.5", [](ojson& c) { c["alpha_s"] = 0.5; }, "一次設計の割増係数 α は 1 以上の値を入力してください"},
    {"Dj factor 0 for a one-beam joint", [](ojson& c) { c["L"]["none"] = true, c["dj_coef"] = 0.0; },
     "ト・L形の Dj 係数 は正の値を入力してください"},
    {"Dj factor negative for a one-beam joint", [](ojson& c) { c["L"]["none"] = true, c["dj_coef"] = -0.75; },
     "ト・L形の Dj 係数 は正の値を入力してください"},
    // Sizes beyond any building made every strength so large that the joint passed.
    {"beam width 1e15", [](ojson& c) { c["R"]["bb"] = 1e15; }, "右側の梁「8G2」の梁幅 は 10000 以下の値を入力してください"},
    {"column depth 1e15", [](ojson& c) { c["Dx"] = 1e15; }, "柱せい Dx は 10000 以下の値を入力してください"},
    {"negative bar depth", [](ojson& c) { c["R"]["dt_top"] = -80.0; }, "右側の梁「8G2」の dt（上端） は 0 以上の値を入力してください"},
    {"negative hoop spacing of the columns", [](ojson& c) { c["hsa"] = -100.0; }, "上下柱の帯筋間隔 は 0 以上の値を入力してください"},
    {"a flag in a number field", [](ojson& c) { c["R"]["bb"] = true; }, "右側の梁「8G2」の梁幅 の値は数値で入力してください"},
    {"a count beyond an int", [](ojson& c) { c["L"]["nt1"] = 4294967299.0; }, "左側の梁「8G1」の nt1 は 10000 以下の値を入力してください"},
    {"column below of height 0", [](ojson& c) { c["hl"] = 0.0; }, "下の柱の高さ hl は正の値を入力してください"},
    {"column above of negative height", [](ojson& c) { c["hu"] = -10.0; }, "上の柱の高さ hu は正の値を入力してください"},
    {"cosθ 0", [](ojson& c) { c["R"]["cos"] = 0.0; }, "右側の梁「8G2」の cosθ は 0 < cosθ ≤ 1 の値を入力してください"},
    {"orthogonal cosθ negative", [](ojson& c) { c["U"] = new_beam(false), c["U"]["cos"] = -0.5; },
     "上側の梁の cosθ は 0 < cosθ ≤ 1 の値を入力してください"},
    {"unknown ustr under 新規準", [](ojson& c) { c["std"] = "新規準", c["ustr"] = "Qu"; }, "保証設計の耐力「Qu」が不明です"},
    {"negative bottom count", [](ojson& c) { c["R"]["nb2"] = -2; }, "右側の梁「8G2」の主筋の本数に負の値があります"},
    {"negative clear span given", [](ojson& c) { c["L"]["Lf"] = -100.0; },
     "左側の梁「8G1」の内法スパン L が 0 以下です（ℓb・L を確認してください）"},
    {"j given as 0", [](ojson& c) { c["L"]["ov"]["jt"] = 0.0; }, "左側の梁「8G1」の応力中心距離 j の直接入力は正の値を入力してください"},
    // Strengths given with a sign used to lower Σ My/j or Tu until the joint passed.
    {"negative My given", [](ojson& c) { c["L"]["ov"]["Myt"] = -900.0; },
     "左側の梁「8G1」の直接入力 Myt は 0 以上の値を入力してください"},
    {"negative bar force given", [](ojson& c) { c["R"]["ov"]["Tub"] = -1400.0; },
     "右側の梁「8G2」の直接入力 Tub は 0 以上の値を入力してください"},
    {"negative slab bar area given", [](ojson& c) { c["R"]["ov"]["as"] = -641.0; },
     "右側の梁「8G2」の直接入力 as は 0 以上の値を入力してください"},
    // Factors above 1 used to raise QAj and Vju by as much.
    {"φA given above 1", [](ojson& c) { c["phiAX"] = 8.5; }, "低減係数 φA は 1.0 以下の値を入力してください"},
    {"Dj factor above 1 for a one-beam joint", [](ojson& c) { c["L"]["none"] = true, c["dj_coef"] = 7.5; },
     "ト・L形の Dj 係数は 1.0 以下の値を入力してください"},
    {"text in a number field", [](ojson& c) { c["Dx"] = "九百"; }, "柱せい Dx の値「九百」は数値ではありません"},
    {"text in a count", [](ojson& c) { c["L"]["nt1"] = "three"; }, "左側の梁「8G1」の nt1 の値「three」は数値ではありません"},
    {"infinity in a text", [](ojson& c) { c["hl"] = "inf"; }, "下の柱の高さ hl の値「inf」は数値ではありません"},
    {"an entry so large that a shear overflows", [](ojson& c) { c["X"]["pos"]["QD"] = 1e308; },
     "計算できませんでした（数値が大きすぎるか小さすぎます）"},
    {"a list where a number belongs", [](ojson& c) { c["X"]["pos"]["QD"] = ojson::array({1}); },
     "X方向 正加力の QD の値は数値で入力してください"},
    // An unknown collapse mode used to count as beam collapse and leave the case OK.
    {"markup as the collapse mode", [](ojson& c) { c["modeX"] = "<img src=x onerror=alert(1)>"; },
     "保証設計の崩壊形（X方向 正加力）「<img src=x onerror=alert(1)>」が不明です（梁 または 柱）"},
    {"an unknown negative-loading mode", [](ojson& c) { c["modeXn"] = "beam"; },
     "保証設計の崩壊形（X方向 負加力）「beam」が不明です（梁 または 柱）"},
    {"a number as the Y mode", [](ojson& c) { c["U"]["none"] = false, c["D"]["none"] = false, c["modeY"] = 1; },
     "保証設計の崩壊形（Y方向 正加力）「1」が不明です（梁 または 柱）"},
    {"an unknown Y negative-loading mode", [](ojson& c) { c["U"]["none"] = false, c["D"]["none"] = false, c["modeYn"] = "柱崩壊"; },
     "保証設計の崩壊形（Y方向 負加力）「柱崩壊」が不明です（梁 または 柱）"},
};

class ErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorTest, NamesTheEntry) {
    const ErrorCase& p = GetParam();
    ojson c = good();
    p.spoil(c);
    // Taken after the spoiling, so the comparison at the end sees only what calculate itself
    // changed.
    const ojson before = c;
    // The whole text is compared, so a message naming the wrong beam or direction fails as well.
    EXPECT_EQ(error_of(c), p.message) << p.label;
    EXPECT_EQ(c, before) << "a failing calculation leaves the case as it was";
}

INSTANTIATE_TEST_SUITE_P(Faults, ErrorTest, testing::ValuesIn(kErrors));

// A height of 0 is refused while its column exists, as the table above shows for hl. With up_none
// set the same value must pass, and the joint becomes a T.
TEST(InputErrors, HeightOfAnAbsentColumnIsNotRead) {
    ojson c = good();
    c["up_none"] = true;
    c["hu"] = 0.0;
    const CalcResult r = calculate(c);
    // The absent column enters the result with height 0.
    EXPECT_EQ(r.X->hu, 0.0);
    EXPECT_EQ(r.X->shape, "T");
    c["hu"] = "junk";  // not read either
    EXPECT_NO_THROW(calculate(c));
}

// Unreadable text is put where nothing should read it, so a reader that runs too early or without
// its condition makes the calculation throw.
TEST(InputErrors, AbsentBeamsAndUnusedOverridesAreNotRead) {
    ojson c = good();
    c["U"]["span"] = "junk";  // U is absent in every sample
    // Turns off the direct inputs, so the junk in Myt goes unread. The same is expected of Mb,
    // although it is stored with the loads of X and not under ov.
    c["use_ov"] = false;
    c["L"]["ov"]["Myt"] = "junk";
    c["X"]["pos"]["Mb"] = "junk";
    EXPECT_NO_THROW(calculate(c));
    // Stored ustr does not matter under 旧規準.
    c["ustr"] = "Qu";
    // The same "Qu" is refused under 新規準 in the table above, so the check of ustr must depend on
    // the standard.
    EXPECT_NO_THROW(calculate(c));
}

}  // namespace
