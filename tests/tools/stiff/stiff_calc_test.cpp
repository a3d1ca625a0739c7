// The stiffness engine against hand computations made from the formulas (python3 on the closed
// forms, written here with a one-line derivation each), its readers and its checks.
#include "tools/stiff/stiff_calc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/input_error.h"

using namespace torvi;
using namespace torvi::stiff;

namespace {

// A bare 400 × 600 beam of Fc24 with Ec 25000 (n = 8.2), no walls, slab or bars.
ojson base_case() {
    // Every other engine case starts from this record, so its figures fix the plain values: G =
    // 25000/(2·(1 + 0.2)) = 10416.67 and Aso = 400·600/1.2 = 200000. The wall, slab and bar keys
    // are left out on purpose, which also makes the engine read missing keys as nothing there.
    return ojson{{"title", "T"}, {"b", 400.0}, {"D", 600.0}, {"fc", "Fc24"}, {"Ec", 25000.0}, {"nu", 0.2}, {"kappa", 1.2}};
}

// The patch goes over the base key by key at the top level: a key in both takes the patch's value,
// the rest of the beam stays. A patched "top" or "bot" is laid in as one whole record, so counts
// it leaves out are simply missing.
ojson with(const char* patch_json) {
    ojson c = base_case();
    c.update(ojson::parse(patch_json));
    return c;
}

// Relative closeness for hand values computed in another order of operations.
::testing::AssertionResult near(double got, double want) {
    // The tolerance is relative above 1 and absolute below it: 7.2e9 may differ by 0.072, 1.26 by
    // 1.26e-11, and an expected 0 by 1e-11. A result that is not a number fails, since the
    // comparison with it is false.
    const double tol = 1e-11 * std::max(1.0, std::abs(want));
    if (std::abs(got - want) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got << ", want " << want;
}

}  // namespace

// ---- result values by case ------------------------------------------------------------------

struct ValueCase {
    const char* name;
    // Only the keys that differ from the bare beam need to be given. The text is parsed anew for
    // each case, so no case can change another's input.
    const char* patch;  // JSON laid over base_case
    // A row lists just the results its rule touches; keys left out of it are not checked for that
    // row.
    std::vector<std::pair<const char*, double>> expect;  // keys of the result record
};

// GoogleTest finds this overload by the type of the parameter and prints the row's name in a
// failure instead of the bytes of the struct.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class StiffValues : public ::testing::TestWithParam<ValueCase> {};

// The results are read back through to_json rather than from the Result itself, so a renamed or
// dropped record key fails here as well as a wrong number.
TEST_P(StiffValues, MatchHandComputation) {
    const ValueCase& p = GetParam();
    const ojson c = with(p.patch);
    const ojson r = to_json(calculate(c));
    for (const auto& [key, want] : p.expect) {
        // This check has to stop the test: r is const, and reading a missing key of a const record
        // with [] is undefined in the JSON library. The closeness check below only notes a
        // failure, so the remaining keys are still compared.
        ASSERT_TRUE(r.contains(key)) << key;
        EXPECT_TRUE(near(r[key].get<double>(), want)) << p.name << ": " << key;
    }
}

// Spandrel 150 × 300 and hanging 200 × 400 on the 400 × 600 beam (Ano 240000, Io 7.2e9):
// Aw = 240000 + 45000 + 80000 = 365000, Dw = 900 − (−400) = 1300,
// ygw = (240000·300 + 45000·750 + 80000·(−200))/365000 = 245.8904…, I1 = 36648002283.10502.
const ValueCase kValues[] = {
    {"bare beam: every factor 1", "{}",
     {{"phr", 1}, {"phw", 1}, {"phs", 1}, {"phI", 1}, {"phQ", 1}, {"phn", 1}, {"phwQ", 1}, {"phwN", 1}, {"phsQ", 1},
      {"Io", 7.2e9}, {"A0", 240000}, {"Aso", 200000}, {"G", 25000 / 2.4}, {"n", 8.2}, {"I", 7.2e9}, {"xgs", 0}}},
    {"wall method 1: I1/Io", R"({"koshi_t":150,"koshi_h":300,"tare_t":200,"tare_h":400,"wall":1})",
     {{"Aw", 365000}, {"Dw", 1300}, {"ygw", 245.8904109589041}, {"I1", 36648002283.10502}, {"phw", 5.090000317097919},
      {"phwQ", 1.5208333333333333}, {"phwN", 1.3333333333333333}}},
    {"wall method 2: (Aw/Ano)^3", R"({"koshi_t":150,"koshi_h":300,"tare_t":200,"tare_h":400,"wall":"2：x"})",
     {{"phw", 3.51758716724537}, {"phwQ", 1.5208333333333333}}},
    {"wall method 3: Aw·Dw²/(Ano·D²)", R"({"koshi_t":150,"koshi_h":300,"tare_t":200,"tare_h":400,"wall":3.7})",
     {{"phw", 7.139467592592593}}},
    {"wall method 4: Aw/Ano", R"({"koshi_t":150,"koshi_h":300,"tare_t":200,"tare_h":400,"wall":4})",
     {{"phw", 1.5208333333333333}}},
    // phwQ = 1 + 45000/240000; the spandrel wall does not count for the axial area.
    {"spandrel wall alone", R"({"koshi_t":150,"koshi_h":300})",
     {{"phwQ", 1.1875}, {"phw", 1.1875}, {"phwN", 1}, {"phn", 1}, {"phQ", 1.1875}}},
    // 1 + 80000/240000 for all three.
    {"hanging wall alone", R"({"tare_t":200,"tare_h":400})",
     {{"phwQ", 4.0 / 3}, {"phw", 4.0 / 3}, {"phwN", 4.0 / 3}, {"phn", 4.0 / 3}}},
    {"wall label beginning 5: method 4", R"({"tare_t":200,"tare_h":400,"wall":"5：なし"})", {{"phw", 4.0 / 3}}},
    {"wall number 0: method 4", R"({"tare_t":200,"tare_h":400,"wall":0})", {{"phw", 4.0 / 3}}},
    {"empty wall label: method 4", R"({"tare_t":200,"tare_h":400,"wall":""})", {{"phw", 4.0 / 3}}},
    {"slab thickness without width: no slab", R"({"ts":150})", {{"phs", 1}, {"phsQ", 1}, {"Asl", 0}, {"ygs", 300}}},
    {"slab width without thickness: no slab", R"({"ba_l":500,"ba_r":500})", {{"phs", 1}, {"phsQ", 1}, {"xgs", 0}}},
    // ygs = (240000·300 + 150000·525)/390000 = 386.538…; xgs = 150000·(200 + 500)/390000.
    {"slab on the right only", R"({"ba_r":1000,"ts":150})",
     {{"ygs", 386.53846153846155}, {"phs", 1.6881009615384617}, {"phsQ", 1.625}, {"xgs", 269.2307692307692},
      {"phQ", 1.625}, {"phn", 1.625}}},
    {"equal slab widths: xgs 0", R"({"ba_l":500,"ba_r":500,"ts":150})", {{"xgs", 0}, {"phs", 1.6881009615384617}}},
    // ys = D + h − ts/2 = 600 + 50 − 75.
    {"slab 50 above the beam top", R"({"ba_r":1000,"ts":150,"slab_flush":false,"drop":50})",
     {{"ys", 575}, {"phs", 2.008613782051282}}},
    {"flush flag wins over a drop", R"({"ba_r":1000,"ts":150,"slab_flush":true,"drop":50})", {{"ys", 525}}},
    // D25 (506.7 mm², pitch 66): top layer 2 only at 80 + 66 = 146 from the face (y 454), bottom
    // layer 1 at 70; Sa = 7·506.7, ygr = (72e6 + 7.2·(2026.8·454 + 1520.1·70))/(240000 + 7.2·Sa).
    {"second layer without a first", R"({"dia":"D25","top":{"n2":4,"dt":80},"bot":{"n1":3,"dt":70}})",
     {{"Sa", 3546.9}, {"ygr", 298.98330903546344}, {"phr", 1.1284083018083528}, {"phrn", 1.106407}, {"sI", 0},
      {"phn", 1.106407}}},
    // sI = 7·π·25.4⁴/64; the exact I adds the element (0, 0, (n − 1)·sI).
    {"bars' own I counted", R"({"dia":"D25","top":{"n2":4,"dt":80},"bot":{"n1":3,"dt":70},"include_sI":true})",
     {{"sI", 143021.98628136193}, {"phr", 1.1285513237946343}, {"I_exact", 8125817609.845535},
      {"yg_exact", 298.9833090354635}, {"phI_exact", 1.1285857791452132}}},
    {"exact I chosen", R"({"dia":"D25","top":{"n2":4,"dt":80},"bot":{"n1":3,"dt":70},"include_sI":true,"i_method":"精算法"})",
     {{"phI", 1.1285857791452132}, {"I", 8125817609.845535}}},
    {"size D51 with no bars: no error", R"({"dia":"D51","top":{"n1":0},"bot":{"n1":""}})", {{"Sa", 0}, {"phr", 1}}},
};
// The wall rows take one section through the four replacements. With Aw/Ano = 365000/240000 =
// 1.52083, method 4 gives that ratio, method 2 its cube 3.51759, and method 3 the ratio times
// (1300/600)², 7.13947. The number 3.7 is cut to method 3. In the bar rows φrn = 1 +
// 7.2·3546.9/240000 = 1.106407, with n − 1 because the bars take the place of concrete.
INSTANTIATE_TEST_SUITE_P(Cases, StiffValues, ::testing::ValuesIn(kValues));

// ---- the sample beam ----------------------------------------------------------------------

namespace {

// RG1: 600 × 750 Fc33, spandrel 180 × 650, ba 421 + 421, ts 200 flush, 5-D32 top and bottom at
// dt 140, Ec 25207.6.
ojson sample_like() {
    // Blank counts stand for layers without bars, and the hanging wall and the option keys are
    // missing, so this record also runs through the reading of blanks and the default options. Its
    // Ec is given as a value and is used as it stands.
    return ojson::parse(R"({"title":"サンプル","mark":"RG1","b":600.0,"D":750.0,"fc":"Fc33","koshi_t":180.0,
        "koshi_h":650.0,"ba_l":421.0,"ba_r":421.0,"ts":200.0,"drop":0.0,"slab_flush":true,"dia":"D32",
        "top":{"n1":5,"n2":"","n3":"","dt":140.0},"bot":{"n1":5,"n2":"","n3":"","dt":140.0},
        "wall":"4：断面積と壁を含まないせいが等しい長方形に置換","include_sI":false,"gamma":23.0,"Ec":25207.6,
        "nu":0.2,"kappa":1.2})");
}

}  // namespace

TEST(StiffSample, FactorsAndStiffnessesByHand) {
    const Result r = calculate(sample_like());
    // n = 205000/25207.6; Io = 600·750³/12; φw = (450000 + 117000)/450000.
    EXPECT_TRUE(near(r.n, 8.132467985845539));
    EXPECT_TRUE(near(r.Io, 21093750000.0));
    EXPECT_TRUE(near(r.phw, 1.26));
    // T-section with 842 × 200 at ys 650: Is/Io.
    EXPECT_TRUE(near(r.phs, 1.4659472786801464));
    // 5-D32 (794.2 mm²) at y 610 and 140 about ygr.
    EXPECT_TRUE(near(r.phr, 1.1483035830312056));
    // The parts are added as surpluses over 1: φr + φw + φs − 2 = 1.14830 + 1.26 + 1.46595 − 2 =
    // 1.87425. Were they multiplied, the result would be about 2.12.
    EXPECT_TRUE(near(r.phI, 1.874250861711352));
    // The shown figures round up: 1.875 and 3,953,498 cm4.
    EXPECT_DOUBLE_EQ(ceil_disp(r.phI, 3), 1.875);
    EXPECT_EQ(std::ceil(ceil_disp(r.I / 10000.0, 0)), 3953498.0);
    // The beam is named by its mark "RG1", not by the title "サンプル".
    EXPECT_EQ(r.beam.name, "RG1");
    // Only the first layers hold bars, so the four blank counts add no entry. The checks below
    // rely on the top layers coming before the bottom ones.
    EXPECT_EQ(r.layers.size(), 2u);
    EXPECT_EQ(r.layers[0].name, "上端1段目");
    EXPECT_EQ(r.layers[1].name, "下端1段目");
    // The sample stores no rebar_table, so the pitch is the default one for size 32.
    EXPECT_DOUBLE_EQ(r.layers[0].pitch, 84.0);
    // Only the spandrel wall has a size; the missing hanging wall gives no entry instead of one
    // with area 0.
    EXPECT_EQ(r.walls.size(), 1u);
    EXPECT_EQ(r.walls[0].name, "腰壁");
}

// The three texts choose how I, As and An are put together, and the three numbers are the factors
// that each choice must give.
struct OptionCase {
    const char* i_method;
    const char* aq_method;
    const char* an_method;
    double phI, phQ, phn;
};

class StiffOptions : public ::testing::TestWithParam<OptionCase> {};

// Sample parts: φr 1.14830358…, φw = φwQ 1.26, φs 1.46594727…, φsQ = 1 + 168400/450000,
// φrn = 1 + (n − 1)·7942/450000; the exact I of the composite section by hand: 78214390858.69594.
TEST_P(StiffOptions, CombineTheParts) {
    const OptionCase& p = GetParam();
    // The sample holds none of the three option keys, so the assignments below add them and
    // everything else stays the same between the rows.
    ojson c = sample_like();
    c["i_method"] = p.i_method;
    c["aq_method"] = p.aq_method;
    c["an_method"] = p.an_method;
    const Result r = calculate(c);
    // The exact values are checked in every row, also where the approximate method is chosen: the
    // choice decides which factor becomes phI, not whether the exact section is worked out.
    EXPECT_TRUE(near(r.I_exact, 78214390858.69594));
    EXPECT_TRUE(near(r.yg_exact, 536.8718990656105));
    EXPECT_TRUE(near(r.phI, p.phI));
    EXPECT_TRUE(near(r.phQ, p.phQ));
    EXPECT_TRUE(near(r.phn, p.phn));
    // The final figures are the chosen factors times the bare beam's own: Io, the shear area
    // 450000/1.2 = 375000 and the full area 450000. An option therefore reaches I, As and An
    // through its factor.
    EXPECT_TRUE(near(r.I, p.phI * 21093750000.0));
    EXPECT_TRUE(near(r.As, p.phQ * 375000.0));
    EXPECT_TRUE(near(r.An, p.phn * 450000.0));
}

// First row: φQ = 1.26 + 1.37422 − 1 = 1.63422 and φn = 1.12588 + 1.37422 − 1 = 1.50010, as the
// spandrel adds nothing to the axial area. For the member alone φn stays at 1.12588, since the
// bars still count, while φQ falls to 1 because bars never enter it here. The exact φI is
// 78214390858.7/21093750000 = 3.70794.
const OptionCase kOptions[] = {
    {"略算法", "床（直交壁）と腰壁・垂壁（袖壁）を考慮", "床（直交壁）と腰壁・垂壁（袖壁）を考慮", 1.874250861711352,
     1.6342222222222222, 1.5001023572079673},
    {"精算法", "腰壁・垂壁（袖壁）を考慮", "部材断面のみ", 3.7079414925604, 1.26, 1.125880134985745},
    {"精算法", "部材断面のみ", "床（直交壁）と腰壁・垂壁（袖壁）を考慮", 3.7079414925604, 1.0, 1.5001023572079673},
    // Values not among the names fall back to the defaults.
    {"exact", "床", "全部", 1.874250861711352, 1.6342222222222222, 1.5001023572079673},
};
INSTANTIATE_TEST_SUITE_P(Cases, StiffOptions, ::testing::ValuesIn(kOptions));

TEST(StiffSample, CalculateLeavesTheCaseAlone) {
    const ojson c = sample_like();
    // The copy is not const, so a calculate that took its argument by reference and filled in
    // defaults would be able to change it and be caught by the comparison.
    ojson copy = c;
    calculate(copy);
    EXPECT_EQ(copy, c);
    // A number, a null and a missing key are all read as no choice, and each of the three options
    // falls back on its own default without an error.
    const Options o = options(ojson::parse(R"({"i_method":1,"aq_method":null})"));
    EXPECT_EQ(o, OPT_DEFAULT);
}

// ---- checks and guards --------------------------------------------------------------------

struct ErrorCase {
    const char* name;
    const char* patch;
    // The whole text is compared, so a change of wording in the engine needs the same change here.
    const char* message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class StiffErrors : public ::testing::TestWithParam<ErrorCase> {};

// Some rows break several rules at once, and the message expected then shows which check comes
// first.
TEST_P(StiffErrors, RaiseTheFirstMessage) {
    const ErrorCase& p = GetParam();
    try {
        calculate(with(p.patch));
        // Reached only when calculate returns normally. An exception of another type is not caught
        // below and fails the test by itself.
        FAIL() << p.name << ": no error";
    } catch (const InputError& e) {
        EXPECT_STREQ(e.what(), p.message) << p.name;
    }
}

// The order of the checks is held by the first rows: b 0 with a bad concrete and Ec 0 reports the
// width, a bad concrete with Ec 0 the concrete, Ec 0 with κ 0 the modulus, and κ 0 with D51 the κ.
// Bar counts have two limits: 1e9 passes the field's bound of 10000 and is named by its field,
// while 101 lies inside it and meets the limit per layer.
const ErrorCase kErrors[] = {
    {"width 0", R"({"b":0,"fc":"x","Ec":0})", "梁幅 b・梁せい D を入力してください"},
    {"depth blank", R"({"D":""})", "梁幅 b・梁せい D を入力してください"},
    {"unreadable concrete", R"({"fc":"Fcabc","Ec":0})", "使用材料（コンクリートの Fc）を選択してください"},
    {"negative Fc", R"({"fc":"Fc-3"})", "使用材料（コンクリートの Fc）を選択してください"},
    {"concrete null", R"({"fc":null})", "使用材料（コンクリートの Fc）を選択してください"},
    {"modulus 0", R"({"Ec":0,"kappa":0})", "ヤング係数 E が 0 です（メニュー「標準性能」を確認してください）"},
    {"modulus missing", R"({"Ec":""})", "ヤング係数 E が 0 です（メニュー「標準性能」を確認してください）"},
    {"modulus not a number", R"({"Ec":"abc"})", "ヤング係数 E を数値で入力してください"},
    {"kappa 0", R"({"kappa":0,"dia":"D51","top":{"n1":2}})",
     "せん断形状係数 κ が 0 です（メニュー「標準性能」を確認してください）"},
    {"top counts with D51", R"({"dia":"D51","top":{"n1":2}})", "主筋の径を選択してください"},
    {"bottom third layer with an unreadable size", R"({"dia":"太い","bot":{"n3":1}})", "主筋の径を選択してください"},
    {"101 bars in a layer", R"({"bot":{"n2":101}})", "主筋の本数は1段あたり100本以下で入力してください"},
    {"a billion bars", R"({"top":{"n1":1e9}})", "上端筋 1段の本数 は 10000 以下の値を入力してください"},
    {"a hundred and one bars", R"({"top":{"n1":101}})", "主筋の本数は1段あたり100本以下で入力してください"},
    {"Poisson's ratio -1", R"({"nu":-1})", "ポアソン比 ν は 0 以上の値を入力してください"},
    {"depth beyond any beam", R"({"D":1e200})", "梁成 D は 10000 以下の値を入力してください"},
    // Sizes that read but no section has: once silently no wall, no slab, no layer.
    {"negative wall thickness", R"({"koshi_t":-150,"koshi_h":900})", "腰壁の厚さ は 0 以上の値を入力してください"},
    {"negative wall length", R"({"koshi_t":150,"koshi_h":-900})", "腰壁の長さ は 0 以上の値を入力してください"},
    {"negative slab thickness", R"({"ba_l":1000,"ts":-150})", "スラブ厚 ts は 0 以上の値を入力してください"},
    {"negative slab width", R"({"ba_l":-300,"ba_r":-200,"ts":150})", "協力幅 ba（左） は 0 以上の値を入力してください"},
    {"negative bar count", R"({"dia":"D25","top":{"n1":-3}})", "上端筋 1段の本数 は 0 以上の値を入力してください"},
    {"width as a flag", R"({"b":true})", "梁幅 B を数値で入力してください"},
    {"hanging wall as a text", R"({"tare_t":"1５O"})", "垂壁の厚さ を数値で入力してください"},
    {"top not a record", R"({"top":[1,2]})", "主筋の入力（top・bot）の形式が正しくありません"},
};
INSTANTIATE_TEST_SUITE_P(Cases, StiffErrors, ::testing::ValuesIn(kErrors));

// The upper edge of the limit: 100 bars pass, where 101 are refused in the rows above. Sa =
// 100·198.6 = 19860.
TEST(StiffChecks, HundredBarsAreAccepted) {
    const Result r = calculate(with(R"({"dia":"D16","bot":{"n1":100}})"));
    ASSERT_EQ(r.layers.size(), 1u);
    EXPECT_EQ(r.layers[0].n, 100);
    EXPECT_DOUBLE_EQ(r.Sa, 100 * 198.6);
}

// ---- layer pitch --------------------------------------------------------------------------

TEST(StiffPitch, DefaultTableAndStoredPitches) {
    // A case without a rebar_table gets the full table of nine sizes, keyed by the size number and
    // not by the text "D16".
    const PitchTable none = pitch_table(ojson::object());
    const PitchTable want = {{16, 50}, {19, 53}, {22, 58}, {25, 66}, {29, 77}, {32, 84}, {35, 93}, {38, 100}, {41, 108}};
    EXPECT_EQ(none, want);
    // A pitch of 0, a negative one, a text that is no number and a missing row read as the
    // default; a number text reads.
    const ojson c = ojson::parse(R"({"rebar_table":[["D16","SD295",55.0],["D19","SD345",0],["D22","SD345",-5],
        ["D25","SD345","abc"],["D29","SD390","80"],["D32","SD390",null]]})");
    // Each stored row replaces just its own size: 55.0 and "80" are taken, the 0, the −5, "abc"
    // and null leave 53, 58, 66 and 84, and sizes without a row keep their default.
    const PitchTable got = pitch_table(c);
    const PitchTable want2 = {{16, 55}, {19, 53}, {22, 58}, {25, 66}, {29, 80}, {32, 84}, {35, 93}, {38, 100}, {41, 108}};
    EXPECT_EQ(got, want2);
    // In these rows the third place, where the pitch is looked for, holds the steel grade. It is
    // no number, so the default pitches stand.
    const ojson range = ojson::parse(R"({"rebar_table":[["D10","D16","SD295"],["D19","D25","SD345"]]})");
    EXPECT_EQ(pitch_table(range), want);
}

TEST(StiffPitch, NegativeStoredPitchKeepsLayersApart) {
    // With the stored −5 read as missing, layer 2 of D22 lies 58 mm above layer 1 (dt 60 + 58).
    const Result r =
        calculate(with(R"({"dia":"D22","bot":{"n1":2,"n2":2,"dt":60},"rebar_table":[["D22","SD345",-5]]})"));
    ASSERT_EQ(r.layers.size(), 2u);
    // Taken as it is stored, the −5 would put layer 2 at 60 − 5 = 55, nearer the face than layer
    // 1.
    EXPECT_DOUBLE_EQ(r.layers[1].dist, 118.0);
}

struct SmallBarCase {
    const char* dia;
    // For D10 this is 11 + max(25, 15, 25) = 36, and for D13 it is 14 + max(25, 19.5, 25) = 39.
    double pitch;  // outer diameter + max(25, 1.5·size number, 1.25·20)
};

class StiffSmallBars : public ::testing::TestWithParam<SmallBarCase> {};

TEST_P(StiffSmallBars, FallbackPitchWhateverTheTableSays) {
    const SmallBarCase& p = GetParam();
    // The stored 99 must have no effect, because the pitch table begins at D16. Only the second
    // count is filled, which gives a single layer that still lies one pitch beyond dt: 50 + 36 =
    // 86 for D10.
    ojson c = with(R"({"bot":{"n2":2,"dt":50},"rebar_table":[["D10","SD295",99.0],["D13","SD295",99.0]]})");
    c["dia"] = p.dia;
    const Result r = calculate(c);
    ASSERT_EQ(r.layers.size(), 1u);
    EXPECT_DOUBLE_EQ(r.layers[0].pitch, p.pitch);
    EXPECT_DOUBLE_EQ(r.layers[0].dist, 50.0 + p.pitch);
}

const SmallBarCase kSmallBars[] = {{"D10", 11 + 25}, {"D13", 14 + 25}};
INSTANTIATE_TEST_SUITE_P(Cases, StiffSmallBars, ::testing::ValuesIn(kSmallBars));

TEST(StiffPitch, PitchOfUsesTheSizeNumber) {
    // A default Common carries no pitch for D25, so the formula's 65.5 comes out here and not the
    // 66 of the default table.
    Common cm;
    EXPECT_DOUBLE_EQ(pitch_of(cm, 10), 36.0);
    EXPECT_DOUBLE_EQ(pitch_of(cm, 13), 39.0);
    // D25: 28 + max(25, 37.5, 25).
    EXPECT_DOUBLE_EQ(pitch_of(cm, 25), 65.5);
}

// ---- readers and display rounding --------------------------------------------------------------

struct ReaderCase {
    const char* value;  // JSON text
    // The default 7 appears nowhere among the inputs, so a 7 shows that the value did not read.
    // Number texts read with blanks around them and true reads as 1, while "inf" and "nan" are
    // refused although they parse as floating point values elsewhere.
    double f;           // _f with default 7
    // The fraction is cut towards zero (25.9 gives 25, −2.5 gives −2), an unreadable value gives
    // 0, and 1e300 is held at the largest int because converting it directly would be undefined.
    int i;
    // Blanks and leading D's in either case are passed over, so " d32 " gives 32 and "DD19" gives
    // 19. Unlike _i, a flag gives 0 here.
    int dia;
    // A text counts by its first digit after the blanks, so "  12.5 " gives 1; a text without one,
    // a null or a list gives 4. The number 0 stays 0 here and is treated as method 4 only later,
    // in the calculation.
    int wall;
    // Empty text, null, 0 and an empty list are false. A text holding only a full-width blank is
    // true, since it is not empty.
    bool truth;
};

class StiffReaders : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(StiffReaders, ReadLeniently) {
    const ReaderCase& p = GetParam();
    const ojson v = ojson::parse(p.value);
    EXPECT_DOUBLE_EQ(_f(v, 7.0), p.f) << p.value;
    EXPECT_EQ(_i(v), p.i) << p.value;
    EXPECT_EQ(dia_no(v), p.dia) << p.value;
    EXPECT_EQ(wall_no(v), p.wall) << p.value;
    EXPECT_EQ(truthy(v), p.truth) << p.value;
}

const ReaderCase kReaders[] = {
    {"25", 25, 25, 25, 25, true},
    {"25.9", 25.9, 25, 25, 25, true},
    {"-2.5", -2.5, -2, -2, -2, true},
    {"\"D25\"", 7, 0, 25, 4, true},
    {"\" d32 \"", 7, 0, 32, 4, true},
    {"\"DD19\"", 7, 0, 19, 4, true},
    {"\"3：断面積と壁を含むせいが等しい長方形に置換\"", 7, 0, 0, 3, true},
    {"\"  12.5 \"", 12.5, 12, 12, 1, true},
    {"\"\"", 7, 0, 0, 4, false},
    {"\"　\"", 7, 0, 0, 4, true},
    {"\"inf\"", 7, 0, 0, 4, true},
    {"\"nan\"", 7, 0, 0, 4, true},
    {"null", 7, 0, 0, 4, false},
    {"true", 1, 1, 0, 1, true},
    {"0", 0, 0, 0, 0, false},
    {"[]", 7, 0, 0, 4, false},
    {"{\"a\":1}", 7, 0, 0, 4, true},
    {"1e300", 1e300, 2147483647, 2147483647, 2147483647, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, StiffReaders, ::testing::ValuesIn(kReaders));

// Numbers outside 1 to 4 fall back on the fourth name in both forms, with and without its leading
// number. For the slab, a missing flag counts as flush, so a stored drop has an effect only beside
// a flag that reads as false, such as false or 0.
TEST(StiffReaders, WallNamesAndSlabLevel) {
    EXPECT_EQ(wall_label(2), "2：断面積と幅が等しい長方形に置換");
    EXPECT_EQ(wall_label(9), "4：断面積と壁を含まないせいが等しい長方形に置換");
    EXPECT_EQ(wall_name(1), "形状どおりに計算");
    EXPECT_EQ(wall_name(0), "断面積と壁を含まないせいが等しい長方形に置換");
    EXPECT_DOUBLE_EQ(slab_drop(ojson::parse(R"({"drop":50})")), 0.0);
    EXPECT_DOUBLE_EQ(slab_drop(ojson::parse(R"({"slab_flush":true,"drop":50})")), 0.0);
    EXPECT_DOUBLE_EQ(slab_drop(ojson::parse(R"({"slab_flush":false,"drop":"-30"})")), -30.0);
    EXPECT_DOUBLE_EQ(slab_drop(ojson::parse(R"({"slab_flush":0,"drop":20})")), 20.0);
    EXPECT_EQ(rebar_dias().size(), 9u);
    EXPECT_EQ(rebar_dias().front(), "D16");
}

struct CeilCase {
    double x;
    int digits;
    double want;
};

class StiffCeil : public ::testing::TestWithParam<CeilCase> {};

// The scaled value is first rounded to six decimals and only then taken up. 1.2 + 1e-12 becomes
// 1200.000000001, rounds to 1200 and stays 1.2, while 1.2001 becomes 1200.1 and goes up to 1201.
// For −1.2345 with two digits, up means towards zero: −123.45 gives −123.
TEST_P(StiffCeil, RoundsUpAboveNoise) {
    const CeilCase& p = GetParam();
    EXPECT_DOUBLE_EQ(ceil_disp(p.x, p.digits), p.want) << p.x;
}

const CeilCase kCeil[] = {
    {1.2, 3, 1.2},                 // 1.2·1000 = 1200.0000000000002: noise, kept at 1.200
    {1.2 + 1e-12, 3, 1.2},         // still noise at six decimals of x·1000
    {1.2001, 3, 1.201},            // a real excess goes up
    {1.874250861711352, 3, 1.875}, // the sample's φI
    {3953497.911422383, 0, 3953498.0},
    {5.0, 0, 5.0},
    {-1.2345, 2, -1.23},
};
INSTANTIATE_TEST_SUITE_P(Cases, StiffCeil, ::testing::ValuesIn(kCeil));

TEST(StiffRecord, JsonCarriesTheGroupsUnderTheirNames) {
    const ojson j = to_json(calculate(sample_like()));
    // The names are spelled out here rather than taken from the record, so renaming a key in
    // to_json is noticed.
    for (const char* k : {"Ec", "G", "n", "Io", "A0", "Aso", "walls", "Aw", "Dw", "ygw", "I1", "phw", "phwQ", "phwN",
                          "ba", "ts", "Asl", "ys", "ygs", "Is", "phs", "phsQ", "ba_l", "ba_r", "xgs", "layers", "Sa",
                          "ygr", "sI", "Ir", "phr", "phrn", "opts", "I_exact", "yg_exact", "phI_exact", "phI", "phQ",
                          "phn", "I", "As", "An", "beam", "common"})
        EXPECT_TRUE(j.contains(k)) << k;
    // The record keeps derived values next to the input: 5·794.2 = 3971 for the layer and 180·650
    // = 117000 for the wall.
    EXPECT_EQ(j["layers"][0]["as_"], 5 * 794.2);
    EXPECT_EQ(j["walls"][0]["A"], 117000.0);
    // The size is held as the number 32, although the case gives it as "D32". In the pitch table
    // below, the same number is a text, because JSON keys are texts.
    EXPECT_EQ(j["beam"]["top"]["dia"], 32);
    EXPECT_EQ(j["common"]["pitch_table"]["32"], 84.0);
    EXPECT_EQ(j["opts"]["i_method"], "略算法");
}
