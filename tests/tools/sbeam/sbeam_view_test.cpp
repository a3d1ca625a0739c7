// What the steel beam window shows of a result, without the window: list rows, section box,
// notices, the all-sizes list, the diagram marks and the mark consistency list.
#include "tools/sbeam/sbeam_view.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "common/conditions/judge.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "tools/beam/beam_format.h"
#include "tools/sbeam/steel_process.h"
#include "tools/sbeam/bolts.h"
#include "tools/sbeam/sbeam_case.h"
#include "tools/sbeam/steel_tables.h"
#include "tests/tools/sbeam/steel_test_cases.h"

using namespace torvi;
using namespace torvi::sbeam;
using namespace torvi::sbeam_view;

namespace {

ojson load(const char* shape, ojson prm, bool weak = false) { return test::steel_load(shape, std::move(prm), weak); }

// A 6.0 m simple beam H-300x150x6.5x9 with a uniform load, own bolts 2-M20.
ojson simple_beam() {
    ojson c = test::steel_simple_beam();
    c["beam_type"] = BT_SIMPLE;
    return c;
}

// Three continuous spans with the given sizes and marks.
ojson three_spans(const std::vector<std::string>& sizes, const std::vector<std::string>& marks) {
    // The number of spans follows sizes, and callers below pass one, two or three. marks is
    // indexed with the same i and no bounds check, so it needs at least as many entries; an empty
    // string leaves a span unmarked.
    ojson c = new_case_multi("三連");
    // With the standard joints off, each span's own bolt count is what the list shows and
    // compares. The bolt difference test turns them on again for its second half.
    c["bolt_std"] = false;
    c["spans"] = ojson::array();
    for (size_t i = 0; i < sizes.size(); ++i) {
        ojson s = new_span(5.0);
        s["size"] = sizes[i];
        s["lb"] = 2.5;
        s["mark"] = marks[i];
        s["loads"] = ojson::array({load("uni", {{"A", 2.0}, {"w", 3.0}})});
        c["spans"].push_back(s);
    }
    c["axes"] = ojson::array();
    // n spans need n + 1 axis names, hence j <= size. Span i lies between X(i+1) and X(i+2), which
    // is why index 2 is expected as "X3-X4" further down.
    for (size_t j = 0; j <= sizes.size(); ++j) c["axes"].push_back(QStringLiteral("X%1").arg(j + 1).toStdString());
    return c;
}

}  // namespace

// ---- formats ----

struct FormatCase {
    double v;
    const char* sig4;
};
class Sig4Test : public ::testing::TestWithParam<FormatCase> {};
TEST_P(Sig4Test, FourSignificantDigitsBelowAThousand) { EXPECT_EQ(sig4(GetParam().v).toStdString(), GetParam().sig4); }
static const FormatCase SIG4_CASES[] = {
    {999.95, "1000"},   // rounds up to four digits: 1000, no exponent
    {12.5, "12.5"},     // trailing zeros dropped
    {1234.4, "1234"},   // at or above 1000: no decimals
    {4720.6, "4721"},
    {0.4567, "0.4567"},
};
INSTANTIATE_TEST_SUITE_P(Cases, Sig4Test, ::testing::ValuesIn(SIG4_CASES));

// Rounding would turn 156.6 into 157, so the first check proves a cut. The second needs a small
// tolerance before the cut, or 157 less 1e-12 would show as 156.
TEST(Trunc0, CutsFractionsAndKeepsNearWholeValues) {
    EXPECT_EQ(trunc0(156.6).toStdString(), "156");
    EXPECT_EQ(trunc0(157.0 - 1e-12).toStdString(), "157");  // floating error below a whole number
    EXPECT_EQ(trunc0(std::nullopt).toStdString(), "");
}

TEST(SectionBox, SlendernessWithoutDecimalsAndTheScallopNote) {
    // The check is filled by hand, so the test covers unit conversion and formatting alone. Inputs
    // are in mm and the box shows cm: 4678 mm2 / 100 = 46.78 cm2, and 72100000 mm4 / 10000 = 7210
    // cm4.
    SpanCheck k;
    k.props.A = 4678;       // 46.78 cm2
    k.props.Ix = 72100000;  // 7210 cm4: no decimals
    k.props.Zy = 67700;     // 67.7 cm3
    k.props.iy = 32.9;      // 3.29 cm
    // The box takes its "Zx" from this value and not from props, where Zx is never set here:
    // 481000 mm3 / 1000 = 481 cm3.
    k.Zx_e = 481000;        // 481 cm3
    k.Aw = 1833;            // 18.33 cm2
    k.lam = 120.4;
    k.ft = 156.66666;
    k.fb = 130.2;
    k.fs = 90.4;
    SectionBox b = section_box(k);
    EXPECT_EQ(b.values["lam"].toStdString(), "120");
    EXPECT_EQ(b.values["A"].toStdString(), "46.78");
    EXPECT_EQ(b.values["Ix"].toStdString(), "7210");
    EXPECT_EQ(b.values["Zx"].toStdString(), "481");
    EXPECT_EQ(b.values["Aw"].toStdString(), "18.33");
    EXPECT_EQ(b.values["iy"].toStdString(), "3.29");
    // 156.66666 would round to 157; the allowable stress is cut instead, so the shown figure does
    // not exceed the calculated one.
    EXPECT_EQ(b.values["ft"].toStdString(), "156");
    EXPECT_EQ(b.values["fc"].toStdString(), "");  // no compression
    EXPECT_TRUE(b.note.isEmpty());
    // The note hangs on dIs alone here: the box built above, with dIs untouched, had none, and
    // nothing else changes between the two calls.
    k.dIs = 1e5;
    EXPECT_EQ(section_box(k).note.toStdString(), "Zx・Aw：スカラップによるウェブ欠損を控除");
}

// ---- results list ----

struct BoltCase {
    // edit changes a fresh simple beam before it is calculated, and dash tells whether column 4
    // must then show "—". The lambdas below capture nothing, which lets them convert to a plain
    // function pointer.
    const char* name;
    void (*edit)(ojson&);
    bool dash;
};
class BoltColumnTest : public ::testing::TestWithParam<BoltCase> {};
TEST_P(BoltColumnTest, DashWhenNoEndHadItsBoltsChecked) {
    ojson c = simple_beam();
    GetParam().edit(c);
    const SteelResult r = calc_multi(c);
    const auto rows = result_rows(c, r);
    ASSERT_FALSE(rows.empty());
    // Comparing the equality itself with dash lets one line check both directions. The text is
    // streamed because a failure would otherwise print just true or false.
    EXPECT_EQ(rows[0].values[4] == QStringLiteral("—"), GetParam().dash) << rows[0].values[4].toStdString();
}
static const BoltCase BOLT_CASES[] = {
    {"simple", [](ojson&) {}, false},
    {"skipped", [](ojson& c) { c["bolt_skip"] = true; }, true},
    // No bolts where a joint is checked is the engine's input error; skipped, no bolts show "—".
    {"no bolts skipped",
     [](ojson& c) {
         c["spans"][0]["bolt_n"] = 0;
         c["bolt_skip"] = true;
     },
     true},
    {"cantilever", [](ojson& c) { c["beam_type"] = BT_CANT; c["spans"][0]["L"] = 2.0; }, true},
    {"both ends fixed",
     [](ojson& c) {
         c["beam_type"] = BT_CONT;
         c["sup_L"] = SUP_FIX;
         c["sup_R"] = SUP_FIX;
     },
     true},
};
INSTANTIATE_TEST_SUITE_P(Cases, BoltColumnTest, ::testing::ValuesIn(BOLT_CASES),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores in
                             // parameter names, so "no bolts skipped" has to become
                             // "no_bolts_skipped".
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

TEST(ResultRows, AutomaticSizeStarredAndFixedWithItsCount) {
    ojson c = three_spans({AUTO, "H-300x150x6.5x9", AUTO}, {"SB1", "SB1", "SB2"});
    const SteelResult r = calc_multi(c);
    const auto rows = result_rows(c, r);
    ASSERT_EQ(rows.size(), 3u);
    // The trailing star marks a size chosen by the calculation. Row 1 has a size given in the case
    // and must show it bare.
    EXPECT_TRUE(rows[0].values[2].endsWith("*"));
    EXPECT_EQ(rows[1].values[2].toStdString(), "H-300x150x6.5x9");
    EXPECT_EQ(rows[0].values[0].toStdString(), "X1-X2");
    EXPECT_EQ(rows[1].values[1].toStdString(), "SB1");
    EXPECT_TRUE(rows[1].odd);
    EXPECT_FALSE(rows[2].odd);

    // Writes the sizes found in r back into c and returns how many spans it changed: spans 0 and 2
    // were automatic, so 2. The result must belong to the case as it stood before this call.
    EXPECT_EQ(fix_auto_sizes(c, r), 2);
    EXPECT_EQ(fix_auto_message(2).toStdString(), "2 スパンの断面を確定しました。");
    // rows was built before the sizes were fixed, so its text still ends with the star; chopped(1)
    // removes it to compare the bare size name.
    EXPECT_EQ(c["spans"][0]["size"].get<std::string>(), rows[0].values[2].chopped(1).toStdString());
    // The case has changed, so it is calculated again before rows are built from it. With no
    // automatic span left, no row has a star and a second fix returns 0.
    const SteelResult again = calc_multi(c);
    for (const auto& row : result_rows(c, again)) EXPECT_FALSE(row.values[2].endsWith("*"));
    EXPECT_EQ(fix_auto_sizes(c, again), 0);
    EXPECT_EQ(fix_auto_message(0).toStdString(), "自動設定のスパンはありません。");
}

TEST(InfoLine, AllOkBlueElseNgCountRed) {
    // Length, load and bracing are the same in the three spans. Just the middle section is small
    // enough to fail, which gives the count of 1.
    ojson c = three_spans({"H-300x150x6.5x9", "H-100x50x5x7", "H-300x150x6.5x9"}, {"", "", ""});
    const SteelResult r = calc_multi(c);
    const InfoLine l = info_line(r);
    EXPECT_EQ(l.text.toStdString(), "NG 1件（クリックで一覧）");
    EXPECT_EQ(l.color.toStdString(), "#d00000");
    const InfoLine ok = info_line(calc_multi(simple_beam()));
    EXPECT_EQ(ok.text.toStdString(), "すべて OK");
    EXPECT_EQ(ok.color.toStdString(), "#1a4fb4");
    EXPECT_EQ(error_line(QStringLiteral("スパンを入力してください")).text.toStdString(), "入力エラー：スパンを入力してください");
}

// ---- stud slenderness ----

TEST(SlendernessNotice, TensionLeftOutCompressionAndZeroIn) {
    // Three stud spans of 9 m with a slender H-100x50: λ = lky/iy = 9000/11.2 ≈ 800 > 250 in all.
    ojson c = three_spans({"H-100x50x5x7", "H-100x50x5x7", "H-100x50x5x7"}, {"", "", ""});
    // The notice is tied to stud members: the last check of this test calculates the same slender
    // spans as a beam and expects none.
    c["member"] = MEMBER_STUD;
    for (auto& s : c["spans"]) {
        s["L"] = 9.0;
        s["lb"] = 9.0;
    }
    c["spans"][0]["N"] = -10.0;  // tension
    c["spans"][1]["N"] = 0.0;
    c["spans"][2]["N"] = 20.0;
    const SteelResult r = calc_multi(c);
    // Guards the meaning of the test: the first span is over the limit too, so its absence from
    // the notice comes from the tension and not from a low λ.
    ASSERT_GT(r.spans[0].chk.lam, 250.0);
    const auto n = slenderness_notice(c, r);
    ASSERT_TRUE(n.has_value());
    // The expected texts take λ from the result, rounded to a whole number, so they hold whatever
    // the exact radius of gyration in the section table is.
    const QString lam1 = qfmt_fixed(r.spans[1].chk.lam, 0), lam2 = qfmt_fixed(r.spans[2].chk.lam, 0);
    EXPECT_EQ(n->first, QStringLiteral("細長比 λ＞250（X2-X3 λ＝%1、X3-X4 λ＝%2）").arg(lam1, lam2));
    EXPECT_EQ(n->second, QStringLiteral("柱の細長比が 250 を超えています：X2-X3 λ＝%1、X3-X4 λ＝%2").arg(lam1, lam2));
    c["member"] = MEMBER_BEAM;
    EXPECT_FALSE(slenderness_notice(c, calc_multi(c)).has_value());
}

// ---- all sizes ----

TEST(AllSizes, NarrowFamilyGivesTwentyThreeRowsAndBhNone) {
    ojson c = simple_beam();
    const SteelResult r = calc_multi(c);
    const auto rows = all_size_rows(c, r, 0);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 23u);
    EXPECT_EQ(all_sizes_title(c, 0).toStdString(), "全形鋼の計算結果（X1-X2  H-細幅）");
    // The row of the section in use checks as the result did.
    bool found = false;
    for (const auto& row : *rows)
        if (row.label == QStringLiteral("H-300x150x6.5x9")) {
            // Without this flag the checks inside the loop would pass silently if the label were
            // missing from the list.
            found = true;
            EXPECT_EQ(row.values[2], qfmt_fixed(r.spans[0].chk.rM, 2));
            EXPECT_EQ(row.values[5], beam_app::ratio_str(r.spans[0].chk.dL));
            EXPECT_EQ(row.values[3].toStdString(), "");  // no axial force
        }
    EXPECT_TRUE(found);
    // The smallest size fails this load: its deflection is scaled by Ix(used)/Ix(candidate).
    EXPECT_TRUE(rows->front().ng);
    // A section given by its own plate dimensions has no table of sizes to run through, so the
    // function returns no list at all instead of an empty one.
    c["spans"][0]["family"] = "BH";
    c["spans"][0]["dims"] = ojson::array({"300", "150", "6", "9"});
    EXPECT_FALSE(all_size_rows(c, calc_multi(c), 0).has_value());
}

// ---- diagram marks ----

TEST(DiagramMarks, InSpanPositionLabelledByItsX) {
    // A 6.0 m simple span with one point load of 10 kN at 2.3 m and no self weight: the
    // governing bending position is under the load, M = P·a·b/L = 10·2.3·3.7/6 = 14.18 kN·m.
    ojson c = simple_beam();
    // Both settings are needed to remove the self weight; its moment would otherwise add to the
    // 14.18 kN·m worked out above and change the expected text.
    c["spans"][0]["self_auto"] = false;
    c["spans"][0]["self_w"] = 0.0;
    c["spans"][0]["loads"] = ojson::array({load("P1P2", {{"A", 2.3}, {"B", 0.0}, {"P1", 10.0}, {"P2", 0.0}})});
    const SteelResult r = calc_multi(c);
    DiagramMetrics m;
    // A fixed 6 px per character stands in for font measurement, so the layout runs without a
    // window and gives the same positions on every machine.
    m.text_w = [](const QString& t) { return 6.0 * t.size(); };
    const Diagram d = build_diagram(c, r, 's', 600, m);
    ASSERT_FALSE(d.marks.empty());
    bool seen = false;
    for (const auto& mk : d.marks)
        if (mk.text.startsWith("M=")) {
            seen = true;
            EXPECT_EQ(mk.text.toStdString(), "M=14.2（x=2.30m）");
            // A hit area holds left, top, right and bottom. Its left and right edges are the ends
            // of the drawn span, so the mark belongs at 2.3/6.0, about 38 %, of the way between
            // them.
            const auto& h = d.hits[0];
            EXPECT_NEAR(mk.x, h[0] + (h[2] - h[0]) * 2.3 / 6.0, 1e-9);
        }
    EXPECT_TRUE(seen);
    // The uniform load alone governs at mid-span: 中央, and the mark text carries no label.
    const SteelResult u = calc_multi(simple_beam());
    EXPECT_EQ(_pos_label(simple_beam(), 0, 1, u.spans[0].chk), "中央");
    for (const auto& mk : build_diagram(simple_beam(), u, 's', 600, m).marks)
        EXPECT_FALSE(mk.text.contains("（"));
}

TEST(DiagramMarks, WeakCanvasWithoutWeakLoadsShowsOnlyItsText) {
    DiagramMetrics m;
    const ojson c = simple_beam();
    const Diagram d = build_diagram(c, calc_multi(c), 'w', 400, m);
    EXPECT_EQ(d.message, NO_WEAK_TEXT);
    EXPECT_TRUE(d.items.empty());
    EXPECT_TRUE(d.hits.empty());
    // The opposite case: with weak loads present the message stays empty and there are items to
    // draw, so the two states never mix.
    const ojson s = sample_case_weak();
    const Diagram dw = build_diagram(s, calc_multi(s), 'w', 400, m);
    EXPECT_TRUE(dw.message.isEmpty());
    EXPECT_FALSE(dw.items.empty());
    EXPECT_EQ(dw.width, 400);
    // Width at least 300; the click area reaches down over the top band.
    const Diagram narrow = build_diagram(s, calc_multi(s), 's', 120, m);
    EXPECT_EQ(narrow.width, 300);
    ASSERT_EQ(narrow.hits.size(), 1u);
    EXPECT_EQ(narrow.hits[0][3], m.row_h - 2 + m.top);
    EXPECT_EQ(narrow.height, m.row_h + m.top);
}

TEST(DiagramMarks, WeakSpansFillTheSpansWithoutWeakResults) {
    SteelResult r;
    // The result is assembled by hand: span 0 has strong values only, span 1 gets a copy of its
    // strong values as weak ones.
    r.spans.resize(2);
    r.spans[0].strong.curve = {1, 2, 3};
    r.spans[0].strong.ML = 5;
    r.spans[1].strong.curve = {4, 5, 6};
    r.spans[1].weak = r.spans[1].strong;
    const auto w = weak_spans(r);
    ASSERT_EQ(w.size(), 2u);
    // The filler has as many points as the strong curve, all zero, and its end moment is cleared
    // from 5 to 0. The list thus keeps one entry per span and indexes still match.
    EXPECT_EQ(w[0].curve, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(w[0].ML, 0);
    EXPECT_EQ(w[1].curve, (std::vector<double>{4, 5, 6}));
    r.spans[1].weak.reset();
    // Once no span has weak values, the list is empty; it is not filled with two zero spans.
    EXPECT_TRUE(weak_spans(r).empty());
}

TEST(DiagramMarks, OverlappingTextsStackOneLineApart) {
    DiagramMetrics m;
    m.line_h = 12;
    m.text_w = [](const QString&) { return 50.0; };
    std::vector<PlacedMark> marks(4);
    marks[0].x = 100;  // text 107..157
    marks[1].x = 120;  // text 127..177: overlaps the first, one line down
    marks[2].x = 130;  // overlaps both: two lines down
    marks[3].x = 300;  // free: stays
    for (auto& mk : marks) mk.row_top = 0;
    marks[1].right = false;
    // Marks are placed in order and earlier ones keep their place. The third text, 137..187, meets
    // 107..157 on the first line and 127..177 on the second, so it ends on the third, 24 px down.
    place_mark_texts(marks, m);
    EXPECT_EQ(marks[0].text_y, m.text_dy);
    EXPECT_EQ(marks[1].text_y, m.text_dy + 12);
    EXPECT_EQ(marks[2].text_y, m.text_dy + 24);
    EXPECT_EQ(marks[3].text_y, m.text_dy);
    // The 2 px margin on each side: texts 3 px apart still collide, texts 5 px apart do not.
    std::vector<PlacedMark> near(2);
    near[0].x = 0;
    near[1].x = 53;  // text 60..110 against 7..57: a gap of 3 < 2 + 2
    place_mark_texts(near, m);
    EXPECT_EQ(near[1].text_y, m.text_dy + 12);
    near[1].x = 55;  // gap 5 > 4
    // Placing again starts afresh: the 12 px shift left by the previous call must not remain once
    // the gap is wide enough.
    place_mark_texts(near, m);
    EXPECT_EQ(near[1].text_y, m.text_dy);
    // A mark at the right end is anchored at its right edge, 7 px left of x.
    std::vector<PlacedMark> right(1);
    right[0].x = 200;
    right[0].right = true;
    place_mark_texts(right, m);
    // The text covers 143..193 and so ends 7 px before the mark at 200, where a left-anchored text
    // would run to 257.
    EXPECT_EQ(right[0].text_x, 200 - 7 - 50);
}

// ---- mark consistency ----

namespace {

// Returns a pointer into the given list, so the list must outlive it; a temporary would leave it
// dangling. A mark that is absent gives nullptr, which callers check before use.
const MarkGroup* group(const MarkList& l, const QString& mark) {
    for (const auto& g : l.groups)
        if (g.mark == mark) return &g;
    return nullptr;
}

}  // namespace

TEST(MarkList, ThirdSpanOfAnotherSectionDiffers) {
    const std::vector<ojson> cases{
        three_spans({"H-300x150x6.5x9", "H-300x150x6.5x9", "H-350x175x7x11"}, {"SB1", "SB1", "SB1"})};
    // The second argument holds the indexes of the cases to include, not a count.
    const MarkList l = mark_list(cases, {0});
    ASSERT_EQ(l.groups.size(), 1u);
    const MarkGroup& g = l.groups[0];
    // The group line carries the mark, the number of members and the verdict. The section used
    // most often is the reference: two spans of H-300x150 outvote one H-350x175, so the third row
    // is flagged.
    EXPECT_EQ(g.values, (QStringList{"SB1", "3本", "", "", "", "不一致あり"}));
    EXPECT_TRUE(g.ng);
    ASSERT_EQ(g.rows.size(), 3u);
    EXPECT_EQ(g.rows[2].values,
              (QStringList{"", "三連", "X3-X4", "H-350x175x7x11", "2-M20", "断面"}));
    EXPECT_TRUE(g.rows[2].ng);
    EXPECT_FALSE(g.rows[0].ng);
    // Row ids are "case:span", both counted from zero, the form that mark_target reads back.
    EXPECT_EQ(g.rows[2].id.toStdString(), "0:2");
    EXPECT_EQ(l.nbad, 1);
}

TEST(MarkList, CantileverBoltsDashedAndNotCompared) {
    ojson c = three_spans({"H-300x150x6.5x9", "H-300x150x6.5x9"}, {"SB1", "SB1"});
    // Makes the last span, index 1, the cantilever. Its bolts show as "—", and since both sections
    // are equal the group agrees despite the count of 3 set below.
    c["cantilever"] = "右端";
    c["spans"][1]["bolt_n"] = 3;  // the cantilever's own count must not matter
    const MarkList l = mark_list({c}, {0});
    const MarkGroup* g = group(l, "SB1");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->rows[1].values[4].toStdString(), "—");
    EXPECT_EQ(g->values[5].toStdString(), "一致");
    EXPECT_EQ(l.nbad, 0);
}

// In SB10 two sections occur once each, so the first one met, H-350x175x7x11, is the reference and
// the second row is flagged. The unmarked spans of both cases share one group, whose different
// sizes are not compared.
TEST(MarkList, EqualCountsTakeTheFirstSectionAndUnmarkedGoLastNeverNg) {
    const std::vector<ojson> cases{
        three_spans({"H-350x175x7x11", "H-300x150x6.5x9", "H-250x125x6x9"}, {"SB10", "SB10", ""}),
        three_spans({"H-300x150x6.5x9", "H-200x100x5.5x8"}, {"SB2", ""})};
    const MarkList l = mark_list(cases, {0, 1});
    ASSERT_EQ(l.groups.size(), 3u);
    EXPECT_EQ(l.groups[0].mark.toStdString(), "SB2");  // digits by value: 2 before 10
    EXPECT_EQ(l.groups[1].mark.toStdString(), "SB10");
    EXPECT_EQ(l.groups[2].values[0].toStdString(), "（符号なし）");
    EXPECT_EQ(l.groups[2].values[1].toStdString(), "2本");
    EXPECT_EQ(l.groups[2].values[5].toStdString(), "");
    for (const auto& row : l.groups[2].rows) EXPECT_FALSE(row.ng);
    const MarkGroup& sb10 = l.groups[1];
    EXPECT_FALSE(sb10.rows[0].ng);
    EXPECT_TRUE(sb10.rows[1].ng);
    EXPECT_EQ(sb10.rows[1].values[5].toStdString(), "断面");
    EXPECT_EQ(l.groups[0].values[5].toStdString(), "");  // one span: neither 一致 nor 不一致
    // Only the shown case.
    const MarkList one = mark_list(cases, {1});
    // Case 1 alone has one SB2 span and one unmarked span, so the SB10 group disappears and each
    // remaining group has a single row.
    ASSERT_EQ(one.groups.size(), 2u);
    EXPECT_EQ(one.groups[0].rows.size(), 1u);
}

TEST(MarkList, BoltDifferenceNamedAndStandardJointsUsed) {
    ojson c = three_spans({"H-300x150x6.5x9", "H-300x150x6.5x9"}, {"B1", "B1"});
    // The sections stay equal, so the bolt count is the one difference and column 5 must name the
    // end bolts and nothing else.
    c["spans"][1]["bolt_n"] = 3;
    MarkList l = mark_list({c}, {0});
    EXPECT_EQ(l.groups[0].rows[1].values[4].toStdString(), "3-M20");
    EXPECT_EQ(l.groups[0].rows[1].values[5].toStdString(), "端部ボルト");
    // With the standard joints the spans' own counts do not count.
    use_std_table(std_defaults());
    c["bolt_std"] = true;
    l = mark_list({c}, {0});
    // The expected text is looked up by family and size instead of being written out, so the check
    // follows the default table.
    const auto sj = std_bolt(c, "H-細幅", "H-300x150x6.5x9");
    ASSERT_TRUE(sj.has_value());
    EXPECT_EQ(l.groups[0].rows[1].values[4], QStringLiteral("%1-%2").arg(sj->n).arg(QString::fromStdString(sj->size)));
    EXPECT_EQ(l.nbad, 0);
    // The standard table is kept outside the case, so it is dropped here to keep it from reaching
    // tests that run later in the same process.
    forget_std_table();
}

struct FailCase {
    const char* name;
    void (*fail)();
};
class MarkListFailureTest : public ::testing::TestWithParam<FailCase> {};
TEST_P(MarkListFailureTest, FailingCaseListedWithItsSizeEntries) {
    // An automatic span has no section name until it is calculated. When that fails, the list has
    // to fall back on the entry itself, "自動設定".
    ojson bad = three_spans({AUTO, "H-300x150x6.5x9"}, {"SB1", "SB1"});
    bad["title"] = "壊れた";
    const ojson good = three_spans({"H-300x150x6.5x9"}, {"SB1"});
    // Copied to a local so that the lambda can capture the function pointer by value.
    const auto fail = GetParam().fail;
    // fail throws before the real calculation is reached, so each parameter tests how calc_or_none
    // turns one kind of exception into an empty result.
    const CalcFn calc = [fail](const ojson& c) {
        fail();
        return calc_multi(c);
    };
    EXPECT_FALSE(calc_or_none(bad, calc).has_value());
    const std::optional<SteelResult> good_res = calc_or_none(good);
    ASSERT_TRUE(good_res.has_value());
    // The lookup hands the list a pointer to a finished result, or nullptr for the case that
    // failed. good_res owns the result and must stay alive during the call.
    const MarkList l = mark_list({good, bad}, {0, 1}, [&](int ci) { return ci == 0 ? &*good_res : nullptr; });
    ASSERT_EQ(l.groups.size(), 1u);
    const MarkGroup& g = l.groups[0];
    ASSERT_EQ(g.rows.size(), 3u);
    EXPECT_EQ(g.rows[1].values[1].toStdString(), "壊れた");
    EXPECT_EQ(g.rows[1].values[3].toStdString(), "自動設定");
    EXPECT_EQ(g.rows[2].values[3].toStdString(), "H-300x150x6.5x9");
    EXPECT_TRUE(g.rows[1].ng);  // 自動設定 is not the reference section
}
// The kinds share no narrow base class, so handling InputError alone would not be enough. The
// missing key and the wrong type come from the JSON library itself, raised by a real bad access.
static const FailCase FAIL_CASES[] = {
    {"input", [] { throw InputError("断面を確認してください"); }},
    {"division", [] { throw std::domain_error("division by zero"); }},
    {"missing_key", [] { (void)ojson::object().at("spans"); }},
    {"type", [] { (void)ojson("x").get<double>(); }},
    {"other", [] { throw std::runtime_error("?"); }},
};
INSTANTIATE_TEST_SUITE_P(Cases, MarkListFailureTest, ::testing::ValuesIn(FAIL_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MarkList, RealInputErrorAndMalformedCasesNeverEmptyTheList) {
    ojson bad = three_spans({"H-999x1x1x1", "H-300x150x6.5x9"}, {"SB1", "SB1"});  // not in the table
    ojson broken = ojson::object();
    broken["title"] = "空";
    broken["spans"] = "none";
    const ojson good = three_spans({"H-300x150x6.5x9"}, {"SB1"});
    // Five indexes are asked for but three rows remain: two from the uncalculable case and one
    // from the good one. The case whose spans is text, the bare number and index 7, past the end,
    // add nothing and must not throw.
    const MarkList l = mark_list({bad, broken, good, ojson(3)}, {0, 1, 2, 3, 7});
    ASSERT_EQ(l.groups.size(), 1u);
    ASSERT_EQ(l.groups[0].rows.size(), 3u);
    EXPECT_EQ(l.groups[0].rows[0].values[3].toStdString(), "H-999x1x1x1");
    // The id keeps the index in the full case list, 2, even though the case before it gave no
    // rows; otherwise a click would lead to the wrong case.
    EXPECT_EQ(l.groups[0].rows[2].id.toStdString(), "2:0");
}

// Reads a row id back into case and span index. Text without a colon, with a part that is not a
// number, or with a negative index gives no target, as does the empty id.
TEST(MarkTarget, MemberIdsOnly) {
    EXPECT_EQ(mark_target("3:1"), (std::optional<std::pair<int, int>>{{3, 1}}));
    EXPECT_FALSE(mark_target("").has_value());
    EXPECT_FALSE(mark_target("3").has_value());
    EXPECT_FALSE(mark_target("a:1").has_value());
    EXPECT_FALSE(mark_target("-1:0").has_value());
}
