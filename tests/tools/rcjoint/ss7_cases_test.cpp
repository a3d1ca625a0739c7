// The SS7 lists and joint cases made from the small building and from smaller ones that show
// one rule each, and the import command's steps (lists, cases, messages).
#include <gtest/gtest.h>

#include "core/input_error.h"
#include "tests/tools/rcjoint/ss7_fixture.h"
#include "tools/rcjoint/joint_calc.h"
#include "tools/rcjoint/ss7_import.h"

using namespace torvi;
using namespace torvi::rcjoint;

namespace {

using ss7fix::Cells;

ojson base_case() {
    ojson c = new_case("SS7");
    c["rebar_table"] = SS7_TABLE();
    return c;
}

Ss7Read read_text(const std::string& text) {
    Ss7Read r;
    r.P = parse_texts({{"b.csv", text}});
    r.lists = make_lists(r.P);
    return r;
}

// Cases made as the command makes them: the lists merged into the shown case first.
std::vector<ojson> cases_of(const Ss7Read& r) {
    ojson base = base_case();
    base["col_list"] = r.lists.cols;
    base["beam_list"] = r.lists.beams;
    return make_cases(r.P, base);
}

const ojson& by_title(const std::vector<ojson>& cases, const std::string& t) {
    for (const auto& c : cases)
        if (c["title"] == t) return c;
    static const ojson none;
    ADD_FAILURE() << "no case " << t;
    return none;
}

// A building of a few lines: beams (level, frame, axis 1, axis 2, mark, b×D, length or "" for
// no stiffness member) and columns (storey, X, Y, mark, A with I = A²/12 so that D = 10 √A,
// length).
struct MiniBeam {
    std::string lv, fr, a1, a2, mark, bd, len;
};
struct MiniCol {
    std::string st, x, y, mark;
    double side_cm;
    std::string len;
};
std::string mini(const std::vector<MiniBeam>& beams, const std::vector<MiniCol>& cols) {
    std::string s = "name=梁部材断面情報\n打増し寸法\n<data>\n";
    for (const auto& b : beams)
        s += ss7fix::csv_line(ss7fix::beam_sec_row(b.lv, b.fr, b.a1, b.a2, b.mark, b.bd, "Fc30", "3-D25", "3-D25"));
    s += "\nname=梁剛性表\n<data>\n";
    for (const auto& b : beams) {
        if (b.len.empty()) continue;
        Cells a = ss7fix::sized(18);
        a[0] = b.lv, a[1] = b.fr, a[2] = b.a1, a[3] = b.a2, a[4] = b.mark, a[15] = b.len, a[17] = "400";
        Cells c = ss7fix::sized(18);
        c[17] = "400";
        s += ss7fix::csv_line(a) + ss7fix::csv_line(c);
    }
    s += "\nname=柱剛性表\nφu\n<data>\n";
    for (const auto& c : cols) {
        Cells a = ss7fix::sized(24), b = ss7fix::sized(8);
        const double A = c.side_cm * c.side_cm;
        a[0] = c.st, a[1] = c.x, a[2] = c.y, a[3] = c.mark, a[7] = std::to_string(A * A / 12.0), a[14] = std::to_string(A);
        a[23] = c.len;
        b[7] = a[7];
        s += ss7fix::csv_line(a) + ss7fix::csv_line(b);
    }
    return s;
}

// ---- the small building ---------------------------------------------------------------------

TEST(Ss7Lists, FromTheSmallBuilding) {
    const Ss7Read r = read_text(ss7fix::building());
    std::vector<std::string> marks;
    for (const auto& [k, v] : r.lists.beams.items()) marks.push_back(k);
    EXPECT_EQ(marks, (std::vector<std::string>{"RG1", "RG①", "2G1", "2G2", "FG1"}));
    const ojson end{{"t", {3, 2, 0}}, {"b", {3, 0, 0}}, {"dtt", 100.0}, {"dtb", 100.0}};
    EXPECT_EQ(r.lists.beams["RG1"], (ojson{{"bb", 400.0}, {"Db", 700.0}, {"fc", "Fc30"}, {"dia", "D25"}, {"L", end}, {"R", end}}));
    EXPECT_EQ(r.lists.beams["FG1"]["fc"], "Fc27");
    // Columns: no concrete of their own; 2F takes the concrete of its head level RFL, 1F of 2FL.
    EXPECT_EQ(r.lists.cols, (ojson{{"C2", {{"Dx", 800.0}, {"Dy", 800.0}, {"fc", "Fc30"}}},
                                   {"髙C1", {{"Dx", 900.0}, {"Dy", 900.0}, {"fc", "Fc30"}}}}));
    EXPECT_TRUE(r.lists.mixed.empty());
}

TEST(Ss7Cases, JointsTopLevelFirstThenYThenX) {
    const Ss7Read r = read_text(ss7fix::building());
    std::vector<std::string> titles;
    for (const auto& c : cases_of(r)) titles.push_back(c["title"]);
    std::vector<std::string> expect;
    for (const char* lv : {"RFL", "2FL", "1FL"})
        for (const char* y : {"Y1", "Y2"})
            for (const char* x : {"X1", "X2", "X3"}) expect.push_back(std::string(lv) + " / " + x + " / " + y);
    EXPECT_EQ(titles, expect);
}

TEST(Ss7Cases, TopJointWithAnInclinedBeamFoundFromTheNodes) {
    const auto cases = cases_of(read_text(ss7fix::building()));
    const ojson& c = by_title(cases, "RFL / X3 / Y2");
    EXPECT_EQ(c["col_name"], "C2");
    EXPECT_EQ(c["up_none"], true);
    EXPECT_EQ(c["dn_none"], false);
    EXPECT_EQ(c["hu"], 0.0);
    EXPECT_EQ(c["hl"], 3500.0);
    EXPECT_EQ(c["Dx"], 800.0);
    EXPECT_EQ(c["sec_direct"], false);
    EXPECT_EQ(c["R"]["none"], true);
    EXPECT_EQ(c["U"]["none"], true);
    // L: RFL Y2 X2–X3, 8100 long, faces 400 and 400 → Lf 7300, face at its end R 400.
    EXPECT_EQ(c["L"]["name"], "RG1");
    EXPECT_EQ(c["L"]["span"], 8100.0);
    EXPECT_EQ(c["L"]["Lf"], 7300.0);
    EXPECT_EQ(c["L"]["face"], 400.0);
    EXPECT_EQ(c["L"]["cos"], "");
    // D: the inclined beam; its far node (12000, 0) lies left of the joint node (14100, 7200).
    EXPECT_EQ(c["D"]["name"], "RG①");
    EXPECT_EQ(c["D"]["span"], 7500.0);
    EXPECT_EQ(c["D"]["cos"], 0.96);
    EXPECT_EQ(c["D"]["skew_side"], "左側");
    EXPECT_EQ(c["skew_note"], "軸振れの梁 RG①（cosθ＝0.960）");
    EXPECT_EQ(by_title(cases, "RFL / X3 / Y1")["U"]["skew_side"], "右側");
    EXPECT_FALSE(by_title(cases, "RFL / X2 / Y2").contains("skew_note"));
    EXPECT_FALSE(by_title(cases, "RFL / X2 / Y2").contains("ss7"));  // no SS7 results for this joint
}

TEST(Ss7Cases, SplitBeamMembersAndFirstStageValues) {
    const auto cases = cases_of(read_text(ss7fix::building()));
    const ojson& c = by_title(cases, "2FL / X2 / Y1");
    EXPECT_EQ(c["col_name"], "髙C1");  // the column below
    EXPECT_EQ(c["hu"], 3500.0);
    EXPECT_EQ(c["hl"], 4000.0);
    EXPECT_EQ(c["Dx"], 900.0);
    // Each side is one stiffness member of the split beam: 6000 − 400 − 300 = 5300.
    for (const char* s : {"L", "R"}) {
        EXPECT_EQ(c[s]["name"], "2G1") << s;
        EXPECT_EQ(c[s]["span"], 6000.0) << s;
        EXPECT_EQ(c[s]["Lf"], 5300.0) << s;
        EXPECT_EQ(c[s]["face"], 300.0) << s;
        EXPECT_EQ(c[s]["b1"], 50.0) << s;  // SS7's b1
    }
    EXPECT_EQ(c["U"]["b1"], 0.0);
    EXPECT_EQ(c["U"]["Lf"], 7200.0 - 900.0);
    EXPECT_EQ(c["X"]["pos"]["QD"], 250.0);
    EXPECT_EQ(c["X"]["neg"]["QD"], 260.0);
    EXPECT_EQ(c["Y"]["pos"]["QD"], "");
    EXPECT_EQ(c["ss7"]["short"]["X"]["QAj"], 1500.0);
    EXPECT_FALSE(c["ss7"]["short"].contains("Y"));
    // At X1 the section list's whole beam X1–X3 is found first: 12000 long, Lf 11200.
    const ojson& x1 = by_title(cases, "2FL / X1 / Y1");
    EXPECT_EQ(x1["R"]["span"], 12000.0);
    EXPECT_EQ(x1["R"]["Lf"], 11200.0);
    EXPECT_EQ(x1["R"]["face"], 400.0);
}

TEST(Ss7Cases, ColumnCollapseTakesSs7Forces) {
    // X negative: Tu −900, Tu' −400, Mb −300, Mb' −200 → Tu 900, Tu2 400, Mb 200, Mb2 300.
    const auto cases = cases_of(read_text(ss7fix::building()));
    const ojson& c = by_title(cases, "2FL / X1 / Y1");
    EXPECT_EQ(c["modeX"], "梁");
    EXPECT_EQ(c["modeXn"], "柱");
    EXPECT_EQ(c["modeY"], "梁");
    EXPECT_EQ(c["use_ov"], true);
    EXPECT_EQ(c["X"]["neg"], (ojson{{"QD", ""}, {"Tu", 900.0}, {"Tu2", 400.0}, {"Qb", ""}, {"Qb2", ""},
                                    {"Mb", 200.0}, {"Mb2", 300.0}, {"hc", 3000.0}, {"hc2", 3500.0}}));
    EXPECT_EQ(c["X"]["pos"]["Tu"], "");
    EXPECT_EQ(c["ss7"]["gua"]["X"]["neg"]["mode"], "柱");
    EXPECT_EQ(by_title(cases, "2FL / X2 / Y1")["use_ov"], false);
}

TEST(Ss7Cases, SlabAttachmentFromTheGuaranteeTu) {
    // RG1 at its end: 3 + 2 D25 of SD345: T = 5 × 506.7 × 345 × 1.1 / 1000 = 961.46325 kN;
    // ts1 = 126.7 × 1000 / 200 × 295 × 1.1 / 1000 = 205.57075 kN. X positive Tu 1362.33:
    // n = 400.867 / 205.571 = 1.95 → 両側; X negative 1208.15: n = 1.20 → stays 片側.
    const auto cases = cases_of(read_text(ss7fix::building()));
    const ojson& c = by_title(cases, "RFL / X2 / Y1");
    EXPECT_EQ(c["L"]["slab"], "両側");
    EXPECT_EQ(c["R"]["slab"], "片側");
    EXPECT_EQ(c["use_ov"], false);
    // The far ends: the beam X1–X2 is 片側 at X1, 両側 at X2.
    EXPECT_EQ(c["L"]["slab_far"], "片側");
    EXPECT_EQ(by_title(cases, "RFL / X1 / Y1")["R"]["slab_far"], "両側");
    EXPECT_EQ(by_title(cases, "RFL / X3 / Y1")["L"]["slab_far"], "");
    // No first-stage My in the files: no votes, the slab bars stay in the first-stage My.
    EXPECT_EQ(c["slab_none_s"], false);
}

TEST(Ss7Cases, EveryCaseCalculatesOrNamesItsFault) {
    for (const auto& c : cases_of(read_text(ss7fix::building()))) {
        try {
            const CalcResult r = calculate(c);
            EXPECT_TRUE(r.X || r.Y) << c["title"];
        } catch (const InputError& e) {
            ADD_FAILURE() << c["title"] << ": " << e.what();
        }
    }
}

// ---- one rule each --------------------------------------------------------------------------

struct StoreyCase {
    const char* level;
    std::optional<std::string> storey;
};
const StoreyCase kStoreys[] = {{"8FL", "8F"}, {"12FL", "12F"}, {"B1FL", "B1F"}, {"B12FL", "B12F"}, {"RFL", std::nullopt},
                               {"PH1FL", std::nullopt}, {"BFL", std::nullopt}, {"FL", std::nullopt}, {"8F", std::nullopt}};
class Storey : public ::testing::TestWithParam<StoreyCase> {};
TEST_P(Storey, AboveALevel) { EXPECT_EQ(storey_above(GetParam().level), GetParam().storey); }
INSTANTIATE_TEST_SUITE_P(Ss7, Storey, ::testing::ValuesIn(kStoreys));

TEST(Ss7Cases, BasementLevelGetsItsColumnAbove) {
    // 1FL, B1FL, B2FL; storeys B1F (3000 long, 700 square) and B2F (3200, 800 square). B1FL is
    // a middle joint: column above B1F, below B2F, not a top-storey joint.
    std::vector<MiniBeam> beams;
    for (const char* lv : {"1FL", "B1FL", "B2FL"}) beams.push_back({lv, "Y1", "X1", "X2", "G", "400×700", "6000"});
    std::vector<MiniCol> cols;
    for (const char* x : {"X1", "X2"}) {
        cols.push_back({"B1F", x, "Y1", "CB1", 70, "3000"});
        cols.push_back({"B2F", x, "Y1", "CB2", 80, "3200"});
    }
    const auto cases = cases_of(read_text(mini(beams, cols)));
    ASSERT_EQ(cases.size(), 6u);
    const ojson& b1 = by_title(cases, "B1FL / X1 / Y1");
    EXPECT_EQ(b1["up_none"], false);
    EXPECT_EQ(b1["dn_none"], false);
    EXPECT_EQ(b1["hu"], 3000.0);
    EXPECT_EQ(b1["hl"], 3200.0);
    EXPECT_EQ(b1["col_name"], "CB2");
    EXPECT_EQ(b1["Dx"], 800.0);
    const ojson& top = by_title(cases, "1FL / X1 / Y1");
    EXPECT_EQ(top["up_none"], true);
    EXPECT_EQ(top["col_name"], "CB1");
    const ojson& low = by_title(cases, "B2FL / X2 / Y1");
    EXPECT_EQ(low["up_none"], false);
    EXPECT_EQ(low["dn_none"], true);
    EXPECT_EQ(low["hu"], 3200.0);
    // Shapes by direction: B1FL X1 has the beam on its right and both columns → ト in X.
    EXPECT_EQ(shape_of(b1, 'X').shape, "ト");
    EXPECT_EQ(shape_of(top, 'X').shape, "L");
}

TEST(Ss7Cases, AHigherNodeWithoutAColumnBelowIsNoJoint) {
    // Columns 1F at X1 only: RFL X2 has a beam but nothing below; 1FL (the lowest) counts.
    std::vector<MiniBeam> beams{{"RFL", "Y1", "X1", "X2", "G", "400×700", "6000"}, {"1FL", "Y1", "X1", "X2", "F", "400×700", "6000"}};
    const Ss7Read r = read_text(mini(beams, {{"1F", "X1", "Y1", "C", 80, "3500"}, {"1F", "X2", "Y9", "C", 80, "3500"}}));
    const auto js = joints(r.P);
    ASSERT_EQ(js.size(), 2u);
    EXPECT_EQ(js[0], (Joint{"RFL", "X1", "Y1"}));
    EXPECT_EQ(js[1], (Joint{"1FL", "X1", "Y1"}));
}

TEST(Ss7Cases, AnInclinedBeamFiledUnderAnotherFrameIsFoundFromTheNodes) {
    // RFL Y1 X1–X2 is 6500 long and ends at the node X2/Y2 (6000, 2500): √(6000² + 2500²) =
    // 6500. There is no node X2/Y1, so its end 2 is the candidate on axis X2 whose distance
    // matches the length; the joint X2/Y2 finds it on its left, at the beam's end R.
    std::string t = mini({{"RFL", "Y1", "X1", "X2", "G", "400×700", "6500"}, {"1FL", "Y1", "X1", "X2", "F", "400×700", "6000"}},
                         {{"1F", "X1", "Y1", "C", 80, "3500"}, {"1F", "X2", "Y2", "C", 80, "3500"}});
    t += "\nname=節点座標(構造心)\n<data>\nRFL,X1,Y1,0,0,0\nRFL,X2,Y2,6000,2500,0\nRFL,X1,Y2,0,2500,0\n";
    const Ss7Read r = read_text(t);
    const auto ends = beam_ends(r.P, {"RFL", "Y1", "X1", "X2"}, 6500.0);
    ASSERT_TRUE(ends);
    EXPECT_EQ(ends->second.x, 6000.0);
    EXPECT_EQ(ends->second.y, 2500.0);
    EXPECT_FALSE(beam_ends(r.P, {"RFL", "Y1", "X1", "X2"}, 6400.0));  // 100 off: beyond max(5, 0.002 × 6400)
    EXPECT_DOUBLE_EQ(*r.P.incl.find({"RFL", "Y1", "X1", "X2"}), 6000.0 / 6500.0);
    const auto at = beam_at(r.P, "RFL", "X2", "Y2", 'L');
    ASSERT_TRUE(at);
    EXPECT_EQ(at->key, (BeamKey{"RFL", "Y1", "X1", "X2"}));
    EXPECT_EQ(at->end, 'R');
    EXPECT_FALSE(beam_at(r.P, "RFL", "X1", "Y2", 'R'));  // a node off the beam's ends
    const auto cases = cases_of(r);
    const ojson& c = by_title(cases, "RFL / X2 / Y2");
    EXPECT_EQ(c["L"]["cos"], 0.9231);  // 0.923077 to four decimals
    EXPECT_EQ(c["L"]["skew_side"], "下側");  // the far node (0, 0) lies below (6000, 2500)
    EXPECT_EQ(c["skew_note"], "軸振れの梁 G（cosθ＝0.923）");
}

TEST(Ss7Cases, ColumnSizesSs7DidNotGiveAreNothingInTheListAndZeroInTheCase) {
    // A of 0 gives no size: the list holds nothing, the case 0, and its calculation asks for
    // the sizes instead of checking a joint of no column.
    const Ss7Read r = read_text(mini({{"RFL", "Y1", "X1", "X2", "G", "400×700", "6000"}, {"1FL", "Y1", "X1", "X2", "F", "400×700", "6000"}},
                                     {{"1F", "X1", "Y1", "C0", 0, "3500"}, {"1F", "X2", "Y1", "C0", 0, "3500"}}));
    EXPECT_EQ(r.lists.cols["C0"], (ojson{{"Dx", nullptr}, {"Dy", nullptr}, {"fc", "Fc30"}}));
    const auto cases = cases_of(r);
    ASSERT_FALSE(cases.empty());
    EXPECT_EQ(cases[0]["Dx"], 0.0);
    EXPECT_EQ(cases[0]["Dy"], 0.0);
    try {
        calculate(cases[0]);
        ADD_FAILURE() << "calculated without column sizes";
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()), "Fc・柱せい・柱幅を入力してください");
    }
}

TEST(Ss7Lists, MergeKeepsPlacesAndAppendsNewMarks) {
    const ojson old{{"A", 1}, {"B", 2}, {"C", 3}};
    const ojson fresh{{"D", 4}, {"B", 20}};
    EXPECT_EQ(merge(&old, fresh), (ojson{{"A", 1}, {"B", 20}, {"C", 3}, {"D", 4}}));
    EXPECT_EQ(merge(nullptr, fresh), fresh);
}

// Shared marks of different sections, a beam without a member length.
std::string mixed_building() {
    std::vector<MiniBeam> beams{{"RFL", "Y1", "X1", "X2", "G1", "400×700", "6000"},
                                {"RFL", "Y2", "X1", "X2", "G1", "500×800", "6000"},
                                {"RFL", "X1", "Y1", "Y2", "G2", "400×700", ""},
                                {"1FL", "Y1", "X1", "X2", "F1", "400×700", "6000"}};
    std::vector<MiniCol> cols{{"1F", "X1", "Y1", "C1", 80, "3500"}, {"1F", "X2", "Y1", "C1", 90, "3500"},
                              {"1F", "X1", "Y2", "C1", 80, "3500"}, {"1F", "X2", "Y2", "C1", 90, "3500"}};
    return mini(beams, cols);
}

TEST(Ss7Lists, AMarkOfDifferentSectionsKeepsTheLastAndIsNamed) {
    const Ss7Read r = read_text(mixed_building());
    EXPECT_EQ(r.lists.beams["G1"]["bb"], 500.0);
    EXPECT_EQ(r.lists.cols["C1"]["Dx"], 900.0);
    EXPECT_EQ(r.lists.mixed, (std::vector<std::string>{"梁 G1", "柱 C1"}));
}

TEST(Ss7Steps, ClosingMessageNamesLengthlessBeamsAndSharedMarks) {
    const Ss7Read r = read_text(mixed_building());
    const ojson shown = base_case();
    const ListsStep ls = lists_step(r, shown);
    EXPECT_EQ(ls.msg, "柱リスト 1 件・梁リスト 3 件を読込みました。");
    const CasesStep cs = cases_step(r, ls, sample_cases(), shown, false, joints(r.P).size());
    // The G2 beam without a stiffness member keeps 6000 at both of its joints, counted once.
    EXPECT_EQ(by_title(cs.merged, "RFL / X1 / Y1")["U"]["span"], 6000.0);
    EXPECT_EQ(by_title(cs.merged, "RFL / X1 / Y2")["D"]["span"], 6000.0);
    EXPECT_EQ(cs.msg, std::to_string(cs.fresh.size()) +
                          " 箇所のデータを作成しました（表題：階 / X軸 / Y軸）。\n読込んだ出力項目：2.7.1.梁、3.1.部材剛性（梁）、3.3.部材剛性（柱）\n\n"
                          "・崩壊形は梁崩壊（14.1.23.RC接合部が無いため）。柱崩壊の箇所は崩壊形と柱の Tu・Mb を入力\n"
                          "・梁の寄り（b1）は 0（梁の側面を柱面に合わせる）。柱の短期設計用せん断力 QD は入力してください\n"
                          "・長さの無い梁 1 本：スパン ℓb は 6000（入力してください）\n"
                          "・符号が同じで断面の異なる部材 梁 G1、柱 C1：リストは最後に読んだ断面（その符号の箇所は断面を確かめてください）\n"
                          "・仕口部の帯筋は入力してください");
    // Imported into the sample list of a new window: the samples are replaced.
    EXPECT_EQ(cs.merged.size(), cs.fresh.size());
    EXPECT_EQ(cs.fresh.back(), cs.fresh.size() - 1);
    EXPECT_EQ(cs.shown, 0);
}

// A storey without a column length: hu (or hl) stays 0 as the import gives it, the joint's own
// calculation refuses it by name instead of halving H, and the closing message counts the
// columns once each.
TEST(Ss7Steps, ColumnsWithoutALengthAreRefusedAtTheirJointsAndNamed) {
    const Ss7Read r = read_text(mini({{"2FL", "Y1", "X1", "X2", "G", "400×700", "6000"},
                                      {"1FL", "Y1", "X1", "X2", "F", "400×700", "6000"}},
                                     {{"2F", "X1", "Y1", "C2", 80, ""}, {"2F", "X2", "Y1", "C2", 80, ""},
                                      {"1F", "X1", "Y1", "C1", 80, "4000"}, {"1F", "X2", "Y1", "C1", 80, "4000"}}));
    const ojson shown = base_case();
    const ListsStep ls = lists_step(r, shown);
    const CasesStep cs = cases_step(r, ls, sample_cases(), shown, false, joints(r.P).size());
    const ojson& top = by_title(cs.merged, "2FL / X1 / Y1");
    EXPECT_EQ(top["hu"], 0.0);
    EXPECT_EQ(top["up_none"], false);
    EXPECT_EQ(top["hl"], 4000.0);
    try {
        calculate(top);
        ADD_FAILURE() << "a column above without a height calculated";
    } catch (const InputError& e) {
        EXPECT_STREQ(e.what(), "上の柱の高さ hu は正の値を入力してください");
    }
    // The lowest level stands on 1F, which has its length.
    EXPECT_NO_THROW(calculate(by_title(cs.merged, "1FL / X1 / Y1")));
    EXPECT_NE(cs.msg.find("\n・長さの無い柱 2 本：柱の高さ hu・hl は 0（入力してください）\n"), std::string::npos) << cs.msg;
}

TEST(Ss7Steps, SmallBuildingMessagesAndMergingIntoHandMadeCases) {
    const Ss7Read r = read_text(ss7fix::building());
    ojson shown = base_case();
    shown["col_list"] = {{"C2", {{"Dx", 1.0}, {"Dy", 1.0}, {"fc", ""}}}, {"C9", {{"Dx", 9.0}, {"Dy", 9.0}, {"fc", ""}}}};
    shown["beam_list"] = {{"RG1", {{"bb", 1.0}}}};
    const ListsStep ls = lists_step(r, shown);
    EXPECT_EQ(ls.upd, 2);
    EXPECT_EQ(ls.msg, "柱リスト 2 件・梁リスト 5 件を読込みました。（符号が同じ 2 件は情報を更新）");
    std::vector<std::string> cols;
    for (const auto& [k, v] : ls.cols.items()) cols.push_back(k);
    EXPECT_EQ(cols, (std::vector<std::string>{"C2", "C9", "髙C1"}));
    EXPECT_EQ(ls.cols["C2"]["Dx"], 800.0);

    ojson hand = new_case("検討1");
    ojson old_joint = new_case("1FL / X1 / Y1");
    const std::vector<ojson> old{hand, old_joint};
    const CasesStep cs = cases_step(r, ls, old, shown, false, joints(r.P).size());
    ASSERT_EQ(cs.fresh.size(), 18u);
    ASSERT_EQ(cs.merged.size(), 19u);
    EXPECT_EQ(cs.merged[0]["title"], "検討1");
    EXPECT_EQ(cs.merged[1]["title"], "1FL / X1 / Y1");
    EXPECT_EQ(cs.merged[1]["dn_none"], true);  // replaced in place by the imported case
    EXPECT_EQ(cs.merged[2]["title"], "RFL / X1 / Y1");
    EXPECT_EQ(cs.shown, 2);
    EXPECT_EQ(cs.fresh.front(), 2u);  // RFL / X1 / Y1, the first new case, appended after both
    EXPECT_EQ(cs.fresh[12], 1u);      // 1FL / X1 / Y1 in the place of the old case
    EXPECT_EQ(cs.fresh.back(), 18u);
    // Every new case carries the merged lists and the shown case's bar table.
    EXPECT_EQ(cs.merged[cs.fresh[5]]["col_list"], ls.cols);
    EXPECT_EQ(cs.merged[cs.fresh[5]]["rebar_table"], SS7_TABLE());
    EXPECT_EQ(cs.msg,
              "18 箇所のデータを作成しました（表題：階 / X軸 / Y軸）。\n読込んだ出力項目：2.7.1.梁、3.1.部材剛性（梁）、3.3.部材剛性（柱）、"
              "2.4.節点座標（構造心）、7.3.20.RC接合部（短期時）、14.1.23.RC接合部\n\n"
              "・14.1.23.RC接合部から：崩壊形（加力方向ごと）、柱崩壊 1 件の Tu・Mb・hc は SS7 の値を直接入力、スラブ筋の取付き（なし・両側）1 件を Tu から判定\n"
              "・7.3.20.RC接合部（短期時）から：梁の寄り b1、柱の短期設計用せん断力 QD\n"
              "・軸振れ（傾いた梁）2 箇所：cosθ・傾きの側を節点座標から入力\n"
              "・SS7 の値は計算結果の表に「SS7」の行で表示（画面のみ）\n"
              "・仕口部の帯筋は入力してください");
    // A file opened: the list is not a sample list even with sample titles only.
    const CasesStep opened = cases_step(r, ls, sample_cases(), shown, true, 18);
    EXPECT_EQ(opened.merged.size(), 6u + 18u);
}

TEST(Ss7Steps, NoCaseMadeKeepsTheCasesAndSaysSo) {
    // The only level BFL: a joint (the lowest level) whose storey above has no number.
    const Ss7Read r = read_text(mini({{"BFL", "Y1", "X1", "X2", "G", "400×700", "6000"}},
                                     {{"BF", "X1", "Y1", "C", 80, "3000"}, {"BF", "X2", "Y1", "C", 80, "3000"}}));
    ASSERT_EQ(joints(r.P).size(), 2u);
    const ojson shown = base_case();
    const ListsStep ls = lists_step(r, shown);
    const std::vector<ojson> old{new_case("検討1")};
    const CasesStep cs = cases_step(r, ls, old, shown, false, 2);
    EXPECT_TRUE(cs.fresh.empty());
    EXPECT_EQ(cs.merged, old);
    EXPECT_EQ(cs.shown, -1);
    EXPECT_EQ(cs.msg, "柱リスト 1 件・梁リスト 1 件を読込みました。\n\n検討箇所 2 箇所のいずれにも SS7 の柱（上下）が無いため、"
                      "データは作成しませんでした。柱リスト・梁リストは読込みました。");
}

TEST(Ss7Cases, FirstStageSlabVoteByMajority) {
    // One case with SS7 first-stage My placed nearer the trial without slab bars (b) or with
    // them (a): three votes for "without" against two switch every case; two against two not.
    const auto made = cases_of(read_text(ss7fix::building()));
    ojson c = by_title(made, "2FL / X2 / Y1");
    ojson with_c = c, without_c = c;
    with_c["slab_none_s"] = false;
    without_c["slab_none_s"] = true;
    const CalcResult ra = calculate(with_c), rb = calculate(without_c);
    const double aL = *ra.X->short_pos.MyL, bL = *rb.X->short_pos.MyL;
    const double aR = *ra.X->short_neg.MyR, bR = *rb.X->short_neg.MyR;
    ASSERT_GT(std::fabs(aL - bL), 1.0);
    ASSERT_GT(std::fabs(aR - bR), 1.0);
    auto voter = [&](std::optional<double> pos, std::optional<double> neg) {
        ojson v = c;
        v["ss7"]["short"]["X"]["pos"]["MyL"] = pos ? ojson(*pos) : ojson(nullptr);
        v["ss7"]["short"]["X"]["neg"]["MyR"] = neg ? ojson(*neg) : ojson(nullptr);
        return v;
    };
    std::vector<ojson> three{voter(bL, aR), voter(bL + 0.1, aR - 0.1), voter(bL, std::nullopt)};
    _short_slab(three);
    for (const auto& v : three) EXPECT_EQ(v["slab_none_s"], true);
    std::vector<ojson> tie{voter(bL, aR), voter(bL, aR)};
    _short_slab(tie);
    for (const auto& v : tie) EXPECT_EQ(v["slab_none_s"], false);
}

}  // namespace
