// The crane calculation steps: the sample case's text line by line, and the lines that change
// with the lateral-buckling length, the old rule, lateral buckling off, both weak options, a
// span failing on deflection alone and a span index past the last span.
#include <algorithm>

#include <gtest/gtest.h>

#include "common/conditions/judge.h"
#include "tools/crane/crane_report.h"

using namespace torvi;
using namespace torvi::crane;

namespace {

// The sample case (two 6 m spans, H-588x300x12x20, two 120 kN wheels 3.2 m apart). Figures
// checked by hand: A·77 = 0.018721·77 = 1.44 kN/m; flange Iy = 20·300³/12 = 4500 cm4, Zy =
// 20·300²/6 = 300 cm3; Aw = (588 − 40)·12 = 6576; ft = 235/1.5, fs = 235/(1.5√3); ν = 1.5 +
// (2/3)(0.737/1.291)² = 1.717; fb = (1 − 0.4·0.437/0.991)·235/1.717 = 112.7; σbx = 169.0e6/
// 3889.46e3 = 43.5; σby = 16.2e6/300e3 ≈ 53.9; τx = 198.0e3/6576 = 30.1; τy = 1.5·18.7e3/
// (300·20) = 4.7; δ = √(2.16² + 5.27²) = 5.70; 6000/5.70 = 1053.
const std::vector<StepLine> SAMPLE_STEPS = {
    {"■ 計算条件", "h1"},
    {"・強軸：部材の Ix、支持条件（左端・右端）、中間支点ピン。車輪 P と固定荷重を走行させ影響線で各断面の最大・最小", "note"},
    {"・弱軸：フランジのみの Iy（tf×B の長方形）、すべての支点（弱軸の支点 n を含む）をピン。車輪 Pw を走行（固定荷重なし）", "note"},
    {"・断面算定：同じ走行位置の強軸 Mx・弱軸 My を組み合わせ σbx/fb ＋ σby/ft が最大となるケース（長期）", "note"},
    {"・荷重設定（強軸の固定荷重）：梁自重 1.44 kN/m（断面積 × 77 kN/m3） ＋ 固定荷重 1.50 kN/m ＝ 2.94 kN/m", "note"},
    {"・走行計算の刻み 10 mm、検討断面の分割数 100（1スパン当たり）", "note"},
    {"・鋼材 SS400、E = 205000 N/mm2、横座屈を考慮、弱軸 Pw = P × 0.1", "note"},
    {"■ X1-X2  H-588x300x12x20  L = 6.00 m  弱軸の支点 n = 0", "h1"},
    {"1) 断面性能", "h2"},
    {"   A = 187.21 cm2   Ix = 114350.2 cm4   Iy = 9009.13 cm4", ""},
    {"   Zx = 3889.46 cm3   Zy = 600.61 cm3   ix = 24.71 cm   iy = 6.94 cm", ""},
    {"   J = 191.56 cm4   Iw = 7266401.9 cm6   if（圧縮フランジ＋ウェブ1/6）= 7.96 cm   Af = B·tf = 60.00 cm2", ""},
    {"   フランジのみ（tf × B の長方形）：Iy = tf·B³/12 = 4500.00 cm4   Zy = tf·B²/6 = 300.00 cm3", ""},
    {"   Aw = (H − 2tf)·tw = 6576 mm2", ""},
    {"2) 許容応力度（長期）  F = 235 N/mm2", "h2"},
    {"   ft = F/1.5 = 156.7   fs = F/(1.5√3) = 90.5", ""},
    {"   横座屈（新規準）：lb = 6000 mm（未入力：弱軸の支点間 L/(n＋1)）、C = 1.00（走行梁）", ""},
    {"   Me = C√(π⁴E²·Iy·Iw/lb⁴ ＋ π²E·Iy·G·J/lb²) = 1683.5 kN·m   My = F·Zx = 914.0 kN·m", ""},
    {"   λb = √(My/Me) = 0.737   pλb = 0.3   eλb = 1/√0.6 = 1.291   ν = 3/2 + 2/3(λb/eλb)² = 1.717", ""},
    {"   pλb < λb ≦ eλb：fb = {1 − 0.4(λb − pλb)/(eλb − pλb)}F/ν（≦ ft） = 112.7", ""},
    {"   弱軸：fb = ft", ""},
    {"3) 曲げ（強軸と弱軸の組合せ）", "h2"},
    {"   強軸 M+ = 169.0（x = 2.10 m）  M− = -135.3 kN·m   弱軸 My+ = 16.2  My− = -12.2 kN·m", ""},
    {"   [フランジのみ] 最も厳しい位置 x = 2.10 m（正方向、最後尾車輪の位置 2.10 m）", ""},
    {"      Mx = 169.0  My = 16.2 kN·m   σbx = |Mx|/Zx = 43.5   σby = |My|/Zy = 53.9（Zy = 300.00 cm3）", ""},
    {"      σbx/fb ＋ σby/ft = 0.386 ＋ 0.344 = 0.729", ""},
    {"4) せん断", "h2"},
    {"   強軸 Qx = 198.0 kN   τx = Qx/Aw = 30.1   τx/fs = 0.333", ""},
    {"   弱軸 Qy = 18.7 kN [フランジのみ]  τy = 1.5Qy/(1·B·tf) = 4.7   τy/fs = 0.052", ""},
    {"5) たわみ", "h2"},
    {"   強軸 δx の最大 = 2.16 mm（x = 2.76 m）   弱軸 δy の最大 = 5.27 mm（x = 2.82 m）", ""},
    {"   変形角：x = 2.82 m で δ = √(δx² ＋ δy²) = √(2.16² ＋ 5.27²) = 5.70 mm", ""},
    {"   δ/L = 5.70/6000 = 1/1053   制限 1/1000", ""},
    {"判定：OK", "h2"},
    {"■ X2-X3  H-588x300x12x20  L = 6.00 m  弱軸の支点 n = 0", "h1"},
    {"1) 断面性能", "h2"},
    {"   A = 187.21 cm2   Ix = 114350.2 cm4   Iy = 9009.13 cm4", ""},
    {"   Zx = 3889.46 cm3   Zy = 600.61 cm3   ix = 24.71 cm   iy = 6.94 cm", ""},
    {"   J = 191.56 cm4   Iw = 7266401.9 cm6   if（圧縮フランジ＋ウェブ1/6）= 7.96 cm   Af = B·tf = 60.00 cm2", ""},
    {"   フランジのみ（tf × B の長方形）：Iy = tf·B³/12 = 4500.00 cm4   Zy = tf·B²/6 = 300.00 cm3", ""},
    {"   Aw = (H − 2tf)·tw = 6576 mm2", ""},
    {"2) 許容応力度（長期）  F = 235 N/mm2", "h2"},
    {"   ft = F/1.5 = 156.7   fs = F/(1.5√3) = 90.5", ""},
    {"   横座屈（新規準）：lb = 6000 mm（未入力：弱軸の支点間 L/(n＋1)）、C = 1.00（走行梁）", ""},
    {"   Me = C√(π⁴E²·Iy·Iw/lb⁴ ＋ π²E·Iy·G·J/lb²) = 1683.5 kN·m   My = F·Zx = 914.0 kN·m", ""},
    {"   λb = √(My/Me) = 0.737   pλb = 0.3   eλb = 1/√0.6 = 1.291   ν = 3/2 + 2/3(λb/eλb)² = 1.717", ""},
    {"   pλb < λb ≦ eλb：fb = {1 − 0.4(λb − pλb)/(eλb − pλb)}F/ν（≦ ft） = 112.7", ""},
    {"   弱軸：fb = ft", ""},
    {"3) 曲げ（強軸と弱軸の組合せ）", "h2"},
    {"   強軸 M+ = 169.0（x = 3.90 m）  M− = -135.3 kN·m   弱軸 My+ = 16.2  My− = -12.2 kN·m", ""},
    {"   [フランジのみ] 最も厳しい位置 x = 3.90 m（正方向、最後尾車輪の位置 6.70 m）", ""},
    {"      Mx = 169.0  My = 16.2 kN·m   σbx = |Mx|/Zx = 43.5   σby = |My|/Zy = 53.9（Zy = 300.00 cm3）", ""},
    {"      σbx/fb ＋ σby/ft = 0.386 ＋ 0.344 = 0.729", ""},
    {"4) せん断", "h2"},
    {"   強軸 Qx = 198.0 kN   τx = Qx/Aw = 30.1   τx/fs = 0.333", ""},
    {"   弱軸 Qy = 18.7 kN [フランジのみ]  τy = 1.5Qy/(1·B·tf) = 4.7   τy/fs = 0.052", ""},
    {"5) たわみ", "h2"},
    {"   強軸 δx の最大 = 2.16 mm（x = 3.24 m）   弱軸 δy の最大 = 5.27 mm（x = 3.18 m）", ""},
    {"   変形角：x = 3.18 m で δ = √(δx² ＋ δy²) = √(2.16² ＋ 5.27²) = 5.70 mm", ""},
    {"   δ/L = 5.70/6000 = 1/1053   制限 1/1000", ""},
    {"判定：OK", "h2"},
};

// Runs a case through the same two stages for every test here: calculate gives the result,
// process_lines turns it into text lines with a tag each. idx picks spans counted from 0, so {0}
// gives the conditions and the first span; left out, every span is written, as the two blocks of
// SAMPLE_STEPS show.
std::vector<StepLine> steps_of(const ojson& c, std::optional<std::vector<size_t>> idx = std::nullopt) {
    // The result is dereferenced at once, so c has to be a case for which calculate returns one.
    return process_lines(c, *calculate(c), idx);
}

// Compares the whole pair, text and tag. A line with the right text but tagged "ng" does not match
// a wanted line with an empty tag, which lets the tests below check verdict marks and wording
// together.
bool has(const std::vector<StepLine>& lines, const StepLine& want) {
    return std::find(lines.begin(), lines.end(), want) != lines.end();
}

}  // namespace

// Pins both the wording and the order of the full output. The ratios are rounded one by one after
// the calculation, so a printed sum may differ in the last digit from its printed terms: 0.386 ＋
// 0.344 is written as 0.729, not 0.730.
TEST(CraneSteps, SampleCaseLineByLine) {
    // The judge limit is shared by the whole process, and another test in this file changes it;
    // the tags expected here hold for the default limit.
    judge::reset();
    const auto lines = steps_of(sample_case());
    // Fatal on purpose: the loop below indexes both lists with one counter and would read past the
    // shorter one.
    ASSERT_EQ(lines.size(), SAMPLE_STEPS.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], SAMPLE_STEPS[i]) << "line " << i + 1;
}

// One variant of the sample case: an edit applied to a fresh copy, then the lines it must produce
// and those it must not. edit is a plain function pointer, so the lambdas in the table cannot
// capture anything.
struct StepsCase {
    const char* name;
    void (*edit)(ojson&);
    std::vector<StepLine> present;  // lines of the first span's block
    // Matched from the first character, indentation included. With lateral buckling off, "   横座屈"
    // rules out the calculation line, while the conditions line that mentions 横座屈を考慮しない further on
    // is still allowed.
    std::vector<std::string> absent;  // texts no line begins with
};

// Each row lists just the lines its edit affects or that are worth pinning; the full text is left
// to the line-by-line test. Texts must match to the character, full-width signs and leading spaces
// included.
const StepsCase STEPS_CASES[] = {
    // lb entered (3 m): no note; fb2 is not used, fb = 145.1 from λb = 0.390.
    {"lb_entered", [](ojson& c) { c["spans"][0]["lb"] = 3.0; },
     {{"   横座屈（新規準）：lb = 3000 mm、C = 1.00（走行梁）", ""},
      {"   pλb < λb ≦ eλb：fb = {1 − 0.4(λb − pλb)/(eλb − pλb)}F/ν（≦ ft） = 145.1", ""},
      // The second span, left empty, takes L/(n + 1) = 6000 mm with the note.
      {"   横座屈（新規準）：lb = 6000 mm（未入力：弱軸の支点間 L/(n＋1)）、C = 1.00（走行梁）", ""}},
     {}},
    // Old rule: Λ = √(π²·205000/(0.6·235)) = 119.8, lb/if = 6000/79.6 = 75.4, fb1 = (1 − 0.4·
    // 75.4²/119.8²)·156.7 = 131.9; fb2 = 89000/(6000·588/6000) = 151.4 governs.
    {"old_rule", [](ojson& c) { c["old_rule"] = true; },
     {{"・鋼材 SS400、E = 205000 N/mm2、横座屈を考慮（旧規準）、弱軸 Pw = P × 0.1", "note"},
      {"   横座屈（旧規準）：lb = 6000 mm（未入力：弱軸の支点間 L/(n＋1)）、C = 1.00（走行梁）", ""},
      {"   fb1 = {1 − 0.4(lb/if)²/(CΛ²)}ft = 131.9   fb2 = 89000/(lb·H/Af) = 151.4", ""},
      {"   fb = max(fb1, fb2)（≦ ft） = 151.4", ""},
      {"   弱軸：fb = ft", ""}},
     {"   横座屈（新規準）", "   Me =", "   λb ="}},
    // Lateral buckling off: fb = ft = 156.7; 43.5/156.7 = 0.277.
    {"ltb_off", [](ojson& c) { c["ltb"] = false; },
     {{"・鋼材 SS400、E = 205000 N/mm2、横座屈を考慮しない、弱軸 Pw = P × 0.1", "note"},
      {"   fb = ft = 156.7（横座屈を考慮しない）", ""},
      {"      σbx/fb ＋ σby/ft = 0.277 ＋ 0.344 = 0.621", ""}},
     {"   横座屈", "   fb1"}},
    // Both weak options (only a hand-edited file holds both): "full" first, σby = 16.2e6/
    // 600.61e3 = 26.9, τy = 1.5·18.7e3/(2·300·20) = 2.3.
    {"both_weak_options", [](ojson& c) { c["weak_full"] = true; c["weak_flange"] = true; },
     {{"   [全断面] 最も厳しい位置 x = 2.10 m（正方向、最後尾車輪の位置 2.10 m）", ""},
      {"      Mx = 169.0  My = 16.2 kN·m   σbx = |Mx|/Zx = 43.5   σby = |My|/Zy = 26.9（Zy = 600.61 cm3）", ""},
      {"      σbx/fb ＋ σby/ft = 0.386 ＋ 0.172 = 0.557", ""},
      {"   [フランジのみ] 最も厳しい位置 x = 2.10 m（正方向、最後尾車輪の位置 2.10 m）", ""},
      {"   弱軸 Qy = 18.7 kN [全断面]  τy = 1.5Qy/(2·B·tf) = 2.3   τy/fs = 0.026", ""},
      {"   弱軸 Qy = 18.7 kN [フランジのみ]  τy = 1.5Qy/(1·B·tf) = 4.7   τy/fs = 0.052", ""}},
     {}},
};

// Empty fixture: it only carries the table row to the test body.
class CraneStepsCases : public ::testing::TestWithParam<StepsCase> {};

TEST_P(CraneStepsCases, Lines) {
    judge::reset();
    // Built anew for each row, so one row's edit cannot reach the next.
    ojson c = sample_case();
    GetParam().edit(c);
    // No index list, so all spans are searched; the lb_entered row needs this, as its last wanted
    // line comes from the second span.
    const auto lines = steps_of(c);
    for (const StepLine& want : GetParam().present) EXPECT_TRUE(has(lines, want)) << want.first;
    // rfind with position 0 can only match at the start and returns 0 exactly when the line begins
    // with a. Rows with an empty list pass through without a check.
    for (const std::string& a : GetParam().absent)
        for (const StepLine& l : lines) EXPECT_NE(l.first.rfind(a, 0), 0u) << l.first;
}

// The row's name becomes the end of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Variants, CraneStepsCases, ::testing::ValuesIn(STEPS_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CraneSteps, BothOptionsComeFullFirstOncePerOption) {
    ojson c = sample_case();
    c["weak_full"] = true;
    c["weak_flange"] = true;
    // One span only; with both, each option's lines would be counted twice.
    const auto lines = steps_of(c, std::vector<size_t>{0});
    // Collects the lines that are written once per option: the bending heading and the weak-axis
    // shear, two options each, hence four.
    std::vector<std::string> order;
    for (const auto& [t, tag] : lines)
        if (t.rfind("   [", 0) == 0 || t.rfind("   弱軸 Qy", 0) == 0) order.push_back(t.substr(0, 20));
    // The first two are the bending headings. substr counts bytes: 20 bytes hold the indent, the
    // bracket and all of 全断面 or フランジ at three bytes a character, but end before the option name in
    // a shear line. So the option is looked for in the headings only.
    ASSERT_EQ(order.size(), 4u);
    EXPECT_NE(order[0].find("全断面"), std::string::npos);
    EXPECT_NE(order[1].find("フランジ"), std::string::npos);
}

// δ/L limit 1/5000 against 1/1053: only the deflection line and the verdict are "ng".
TEST(CraneSteps, NgOnlyOnDeflection) {
    judge::reset();
    ojson c = sample_case();
    // The limit is given as the denominator: 5000 means δ/L ≦ 1/5000, which 1/1053 exceeds.
    c["defl_limit"] = 5000.0;
    const auto lines = steps_of(c, std::vector<size_t>{0});
    std::vector<StepLine> ng;
    for (const auto& l : lines)
        if (l.second == "ng") ng.push_back(l);
    // Exactly two proves that no bending or shear line was marked as well, and guards the indexing
    // below.
    ASSERT_EQ(ng.size(), 2u);
    EXPECT_EQ(ng[0], (StepLine{"   δ/L = 5.70/6000 = 1/1053   制限 1/5000", "ng"}));
    EXPECT_EQ(ng[1], (StepLine{"判定：NG", "ng"}));
    EXPECT_TRUE(has(lines, {"      σbx/fb ＋ σby/ft = 0.386 ＋ 0.344 = 0.729", ""}));
    EXPECT_TRUE(has(lines, {"   強軸 Qx = 198.0 kN   τx = Qx/Aw = 30.1   τx/fs = 0.333", ""}));
}

// A bending ratio over the limit: its line is "ng" and so is the verdict.
TEST(CraneSteps, NgOnBendingWithALowerLimit) {
    // 0.5 lies between the sample's ratios: bending at 0.729 fails, strong shear at 0.333 still
    // passes.
    judge::set_limit(0.5);
    const auto lines = steps_of(sample_case(), std::vector<size_t>{0});
    // The tags are already fixed in the lines, so the shared limit can go back to its default
    // before the checks.
    judge::reset();
    EXPECT_TRUE(has(lines, {"      σbx/fb ＋ σby/ft = 0.386 ＋ 0.344 = 0.729", "ng"}));
    EXPECT_TRUE(has(lines, {"判定：NG", "ng"}));
    EXPECT_TRUE(has(lines, {"   強軸 Qx = 198.0 kN   τx = Qx/Aw = 30.1   τx/fs = 0.333", ""}));
}

// An index with no span behind it is skipped without an error, leaving the heading and six notes
// that come before the span blocks.
TEST(CraneSteps, SpanIndexPastTheLastGivesTheConditionsAlone) {
    const ojson c = new_case();
    const auto lines = steps_of(c, std::vector<size_t>{1});
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], (StepLine{"■ 計算条件", "h1"}));
    for (size_t i = 1; i < 7; ++i) EXPECT_EQ(lines[i].second, "note");
    // Same position as in SAMPLE_STEPS, where this is the sixth line.
    EXPECT_EQ(lines[5].first, "・走行計算の刻み 10 mm、検討断面の分割数 100（1スパン当たり）");
}
