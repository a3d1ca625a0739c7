// The data side of the standard joint window and the joint adjustment window: the required bolt
// count under the judgement limit, the joint records and list rows, the batch edits with their
// undo, and the edits and imports of the standard joint table.
#include "tools/sbeam/joint_rules.h"

#include <gtest/gtest.h>

#include <QDir>

#include "common/conditions/judge.h"
#include "core/numbers.h"
#include "tests/support/test_core.h"
#include "tools/sbeam/sbeam_calc.h"

using namespace torvi;
using namespace torvi::sbeam;
using namespace torvi::sbeam_joints;

namespace {

ojson uni(double A, double w) { return ojson{{"shape", "uni"}, {"prm", {{"A", A}, {"w", w}}}, {"both", false}, {"desc", ""}}; }

// H-400x200x8x13, L 6.0 m, lb 0, uni A 2.5 m w 12 kN/m2, long-term, F10T M20, no standard joints.
ojson fixture_case(int bolts = 2) {
    ojson c = new_case_multi("B1");
    c["bolt_std"] = false;
    ojson s = new_span(6.0);
    s["family"] = "H-細幅";
    s["size"] = "H-400x200x8x13";
    s["lb"] = 0.0;
    s["bolt_n"] = bolts;
    s["bolt_size"] = "M20";
    s["loads"] = ojson::array({uni(2.5, 12.0)});
    c["spans"] = ojson::array({s});
    return c;
}

// The process keeps its judgement limit and standard table: each test starts from the defaults.
struct Joints : ::testing::Test {
    void SetUp() override {
        judge::reset();
        use_std_table(std_defaults());
    }
    void TearDown() override {
        judge::reset();
        forget_std_table();
    }
};

JointRecord member(int ci, int si, const std::string& size, int n, std::optional<double> Qb = std::nullopt,
                   std::optional<double> rb = std::nullopt, bool off = false) {
    JointRecord r;
    r.ci = ci;
    r.si = si;
    r.label = "H-300x150x6.5x9";
    r.joint = {n, size};
    r.Qb = Qb;
    r.rb = rb;
    r.off = off;
    return r;
}

}  // namespace

// ---- the required count ----

TEST_F(Joints, FixtureNeedsThreeBoltsAtLimitNinety) {
    ASSERT_TRUE(judge::set_limit(0.90));
    std::vector<ojson> cases{fixture_case()};
    const auto calcs = calc_cases(cases, {0});
    ASSERT_TRUE(calcs[0].res);
    const JointGroups groups = _joint_data(cases, calcs);
    ASSERT_EQ(groups.size(), 1u);
    const JointRecord& m = groups[0].members[0];
    // Q = (12·2.5 + self weight 0.65) · 6.0 / 2 ≈ 91.9 kN; Ra = 150·314.16/1000 = 47.12 kN.
    ASSERT_TRUE(m.Qb);
    EXPECT_NEAR(*m.Qb, 91.9, 0.1);
    EXPECT_NEAR(_joint_Ra(cases[0], "M20"), 47.124, 1e-3);
    // Two bolts give 91.9 / 94.25 = 0.975 > 0.90: NG at this limit.
    EXPECT_TRUE(judge::ng(m.rb));
    const AutoPlan plan = auto_plan(cases, groups, {groups[0].label}, std::nullopt, judge::LIMIT);
    ASSERT_EQ(plan.changes.size(), 1u);
    // 91.9 / (47.12 · 0.90) = 2.17 → 3 (the count without the limit would be ⌈1.95⌉ = 2).
    EXPECT_EQ(plan.changes[0].joint, (StdJoint{3, "M20"}));
    std::optional<UndoRecord> undo;
    EXPECT_EQ(_set_joints(cases, plan.changes, undo), 1);
    const SteelResult after = calc_multi(cases[0]);
    EXPECT_TRUE(after.all_ok);
    const JointGroups again = _joint_data(cases, calc_cases(cases, {0}));
    EXPECT_FALSE(judge::ng(again[0].members[0].rb));
    EXPECT_NEAR(*again[0].members[0].rb, 91.9 / (3 * 47.124), 2e-3);
}

TEST_F(Joints, RequiredCountTable) {
    struct Row {
        double Qb, Ra, limit;
        int want;
    };
    const Row rows[] = {
        {95.0, 47.1, 1.0, 3},           // 2.017 → 3
        {10.0, 47.1, 1.0, 2},           // 0.21 → at least 2
        {700.0, 47.1, 1.0, 15},         // 14.86 → 15 (the plan caps it at 12)
        {94.2, 47.1, 1.0, 2},           // exactly 2
        {94.2 * (1 + 4e-10), 47.1, 1.0, 2},  // above 2 by less than the tolerance
        {94.2 * (1 + 1e-8), 47.1, 1.0, 3},   // above 2 by more than the tolerance
        {91.9, 47.124, 0.90, 3},        // the fixture: 2.17 → 3
        {141.0, 47.1, 1.0, 3},          // 2.99 → 3
        {0.0, 47.1, 1.0, 2},
    };
    for (const Row& r : rows) EXPECT_EQ(required_count(r.Qb, r.Ra, r.limit), r.want) << r.Qb << " " << r.limit;
}

TEST_F(Joints, AutoPlanCountsSizesWarningsAndFailedCases) {
    // F10T: Ra(M16) = 150·201.06/1000 = 30.16 kN, Ra(M22) = 150·380.13/1000 = 57.02 kN.
    const std::vector<ojson> cases{new_case_multi("A"), new_case_multi("B")};
    JointGroups groups(3);
    groups[0].label = "H-300x150x6.5x9";
    groups[0].members = {member(0, 0, "M16", 2, 60.0, 0.99),      // 60/30.16 = 1.99 → 2
                         member(1, 0, "M22", 4, 130.0, 0.57),     // 130/57.02 = 2.28 → 3
                         member(1, 1, "M20", 5, std::nullopt, std::nullopt, true)};
    groups[1].label = "H-400x200x8x13";
    groups[1].members = {member(0, 1, "M20", 2, 700.0, 7.4)};     // 700/47.12 = 14.9 → 12, warned
    groups[2].label = "H-500x200x10x16";
    JointRecord failed = member(0, 2, "M20", 4);
    failed.failed = true;
    groups[2].members = {failed};

    // 径 unticked: each member keeps its size; the section takes the largest need.
    AutoPlan own = auto_plan(cases, groups, {groups[0].label, groups[1].label, groups[2].label}, std::nullopt, 1.0);
    ASSERT_EQ(own.changes.size(), 3u);
    EXPECT_EQ(own.changes[0].joint, (StdJoint{3, "M16"}));
    EXPECT_EQ(own.changes[1].joint, (StdJoint{3, "M22"}));
    EXPECT_EQ(own.changes[2].joint, (StdJoint{12, "M20"}));
    EXPECT_EQ(own.short_sections, QStringList{"H-400x200x8x13"});
    // The member of a failed case is left as it is, and the message says so.
    EXPECT_EQ(own.failed_members, 1);
    EXPECT_TRUE(failed_note(1).contains(QStringLiteral("1 本")));
    EXPECT_TRUE(failed_note(0).isEmpty());

    // 径 M22 for every member: 60/57.02 = 1.05 → 2, 130/57.02 = 2.28 → 3.
    AutoPlan m22 = auto_plan(cases, groups, {groups[0].label}, std::string("M22"), 1.0);
    ASSERT_EQ(m22.changes.size(), 2u);
    EXPECT_EQ(m22.changes[0].joint, (StdJoint{3, "M22"}));
    EXPECT_EQ(m22.changes[1].joint, (StdJoint{3, "M22"}));
    EXPECT_TRUE(m22.short_sections.isEmpty());
}

// ---- joint records and rows ----

TEST_F(Joints, RecordsOfOffSpansFailedCasesAndStandardJoints) {
    ojson cant = fixture_case(3);
    cant["spans"].push_back(cant["spans"][0]);
    cant["cantilever"] = "右端";
    sync_axes(cant);
    ojson skip = fixture_case(3);
    skip["title"] = "skip";
    skip["bolt_skip"] = true;
    ojson stdc = fixture_case(3);
    stdc["title"] = "std";
    stdc["bolt_std"] = true;
    ojson bad = fixture_case(3);
    bad["title"] = "bad";
    bad["spans"][0]["size"] = "H-999x1x1x1";
    bad["spans"].push_back(new_span(3.0));
    bad["spans"][1]["size"] = "";
    sync_axes(bad);
    const std::vector<ojson> cases{cant, skip, stdc, bad};
    const auto calcs = calc_cases(cases, target_cases(cases, true, 0));
    ASSERT_FALSE(calcs[3].res);
    const JointGroups groups = _joint_data(cases, calcs);
    // Labels in text order, the bracketed one last.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].label, "H-400x200x8x13");
    EXPECT_EQ(groups[1].label, "H-999x1x1x1");
    EXPECT_EQ(groups[2].label, ERROR_LABEL);

    const auto& g = groups[0].members;
    ASSERT_EQ(g.size(), 4u);
    EXPECT_FALSE(g[0].off);  // the inner span of the cantilever case
    EXPECT_TRUE(g[0].rb);
    EXPECT_TRUE(g[1].off);
    EXPECT_EQ(g[1].note, QStringLiteral("片持ち"));
    EXPECT_TRUE(g[2].off);
    EXPECT_EQ(g[2].note, QStringLiteral("ボルト検討省略"));
    EXPECT_TRUE(g[3].off);
    EXPECT_TRUE(g[3].std);
    // H-400x200x8x13: hn 410 → 4, fit ⌊(400 − 26 − 26 − 80)/60⌋ + 1 = 5 → 4-M20 from the table.
    EXPECT_EQ(g[3].joint, (StdJoint{4, "M20"}));
    EXPECT_EQ(g[3].note, QStringLiteral("標準仕口 4-M20"));

    EXPECT_TRUE(groups[1].members[0].failed);
    EXPECT_FALSE(groups[1].members[0].off);
    EXPECT_EQ(groups[1].members[0].note, QStringLiteral("計算エラー"));
    EXPECT_FALSE(groups[1].members[0].Qb);
    EXPECT_EQ(groups[2].members[0].si, 1);

    const auto rows = member_rows(groups, {"H-400x200x8x13"});
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].id, "0:1");
    EXPECT_EQ(rows[1].values[4], QStringLiteral("—"));   // off without a standard joint
    EXPECT_EQ(rows[3].values[4], QStringLiteral("4-M20"));  // the standard joint is shown
    EXPECT_TRUE(rows[1].off);
    EXPECT_EQ(member_rows(groups, {}).size(), 6u);

    // Batch targets never include off members.
    const auto t = targets_of_sections(groups, {"H-400x200x8x13", "H-999x1x1x1"});
    EXPECT_EQ(t, (std::vector<std::pair<int, int>>{{0, 0}, {3, 0}}));
    EXPECT_EQ(targets_of_members(groups, {"0:1", "2:0", "3:0", "9:9", "x", "1:"}),
              (std::vector<std::pair<int, int>>{{3, 0}}));
}

TEST_F(Joints, SectionRowsJointsMixAndJudgement) {
    JointGroups groups(2);
    groups[0].label = "H-300x150x6.5x9";
    groups[0].members = {member(0, 0, "M20", 3, 50.0, 0.5), member(0, 1, "M20", 4, 60.0, 0.45),
                         member(1, 0, "M20", 3, 40.0, 0.4), member(1, 1, "M20", 6, 99.0, 1.5, true)};
    groups[0].members[0].mark = "SB2";
    groups[0].members[1].mark = "SB1";
    groups[0].members[2].mark = "SB2";
    groups[1].label = "H-350x175x7x11";
    groups[1].members = {member(0, 2, "M20", 2)};
    auto rows = section_rows(groups);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].values, (QStringList{"H-300x150x6.5x9", "4", QStringLiteral("3-M20（2本） / 4-M20（1本）"), "60.0",
                                           "0.50", "OK", QStringLiteral("SB1、SB2")}));
    EXPECT_TRUE(rows[0].mixed);
    EXPECT_FALSE(rows[0].ng);
    EXPECT_EQ(rows[1].values[2], "2-M20");
    EXPECT_EQ(rows[1].values[3], QStringLiteral("—"));
    EXPECT_EQ(rows[1].values[5], QStringLiteral("—"));
    EXPECT_FALSE(rows[1].mixed);
    EXPECT_EQ(joint_status(rows).text, QStringLiteral("断面 2 種類　すべて OK"));

    // A ratio above the limit by less than 1e-9 is OK, as in the span check; by more, NG.
    ASSERT_TRUE(judge::set_limit(0.45));
    rows = section_rows(groups);
    EXPECT_TRUE(rows[0].ng);  // 0.50
    groups[0].members[0].rb = 0.45 + 5e-10;
    groups[0].members[2].rb = 0.45;
    rows = section_rows(groups);
    EXPECT_FALSE(rows[0].ng);
    EXPECT_EQ(rows[0].values[5], "OK");
    EXPECT_FALSE(member_rows(groups, {})[0].ng);
    groups[0].members[0].rb = 0.45 + 2e-9;
    rows = section_rows(groups);
    EXPECT_TRUE(rows[0].ng);
    EXPECT_TRUE(member_rows(groups, {})[0].ng);
    const Status st = joint_status(rows);
    EXPECT_EQ(st.text, QStringLiteral("断面 2 種類　NG 1 断面"));
    EXPECT_EQ(st.color, "#d00000");
}

// ---- writing and undo ----

TEST_F(Joints, SetJointsUndoAndListChanges) {
    std::vector<ojson> cases{fixture_case(3), fixture_case(3)};
    cases[1]["spans"].push_back(cases[1]["spans"][0]);
    cases[1]["spans"][1].erase("bolt_n");
    std::optional<UndoRecord> undo;
    // The same joint everywhere: nothing written, no record.
    EXPECT_EQ(_set_joints(cases, {{0, 0, {3, "M20"}}, {1, 0, {3, "M20"}}}, undo), 0);
    EXPECT_FALSE(undo);
    // Over two cases, a missing count read as 0; a position that does not exist is passed over.
    EXPECT_EQ(_set_joints(cases, {{0, 0, {4, "M22"}}, {1, 1, {2, "M20"}}, {5, 0, {2, "M20"}}, {1, 7, {2, "M20"}}}, undo), 2);
    ASSERT_TRUE(undo);
    EXPECT_EQ(cases[0]["spans"][0]["bolt_n"], 4);
    EXPECT_EQ(cases[0]["spans"][0]["bolt_size"], "M22");
    EXPECT_EQ(cases[1]["spans"][1]["bolt_n"], 2);
    // A batch that changes nothing keeps the earlier record.
    EXPECT_EQ(_set_joints(cases, {{0, 0, {4, "M22"}}}, undo), 0);
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->previous.size(), 2u);
    undo_joints(cases, undo);
    EXPECT_FALSE(undo);
    EXPECT_EQ(cases[0]["spans"][0]["bolt_n"], 3);
    EXPECT_EQ(cases[0]["spans"][0]["bolt_size"], "M20");
    EXPECT_EQ(cases[1]["spans"][1]["bolt_n"], 0);

    // After the case list or a span list changes, the record names other spans: it is not used.
    struct Change {
        const char* what;
        std::function<void(std::vector<ojson>&)> apply;
    };
    const Change changes[] = {
        {"case added", [](auto& cs) { cs.push_back(fixture_case()); }},
        {"case deleted", [](auto& cs) { cs.erase(cs.begin()); }},
        {"span added", [](auto& cs) { cs[0]["spans"].push_back(cs[0]["spans"][0]); }},
        {"cantilever", [](auto& cs) { cs[1]["cantilever"] = "左端"; }},
        {"cantilever type", [](auto& cs) { cs[0]["beam_type"] = BT_CANT; }},
    };
    for (const Change& ch : changes) {
        std::vector<ojson> cs{fixture_case(3), fixture_case(3)};
        cs[1]["spans"].push_back(cs[1]["spans"][0]);
        std::optional<UndoRecord> u;
        ASSERT_EQ(_set_joints(cs, {{0, 0, {5, "M20"}}}, u), 1);
        ch.apply(cs);
        EXPECT_FALSE(undo_applies(*u, cs)) << ch.what;
        const std::vector<ojson> before = cs;
        undo_joints(cs, u);
        EXPECT_FALSE(u) << ch.what;
        EXPECT_EQ(cs, before) << ch.what;
    }
}

TEST_F(Joints, GivenJointKeepsWhatIsNotTicked) {
    JointGroups groups(1);
    groups[0].label = "H-300x150x6.5x9";
    groups[0].members = {member(0, 0, "M16", 3), member(0, 1, "M22", 5), member(1, 0, "M20", 2, {}, {}, true)};
    const std::vector<std::pair<int, int>> t{{0, 0}, {0, 1}, {1, 0}};
    auto both = joint_changes(groups, t, 4, std::string("M22"));
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].joint, (StdJoint{4, "M22"}));
    auto count = joint_changes(groups, t, 4, std::nullopt);
    EXPECT_EQ(count[0].joint, (StdJoint{4, "M16"}));
    EXPECT_EQ(count[1].joint, (StdJoint{4, "M22"}));
    auto size = joint_changes(groups, t, std::nullopt, std::string("M24"));
    EXPECT_EQ(size[0].joint, (StdJoint{3, "M24"}));
    EXPECT_EQ(size[1].joint, (StdJoint{5, "M24"}));
}

// ---- standard joint table ----

TEST_F(Joints, CountTexts) {
    struct Row {
        const char* text;
        std::optional<int> want;
    };
    const Row rows[] = {{"2", 2}, {"2.8", 2}, {" 12 ", 12}, {"１２", 12}, {"0", std::nullopt}, {"0.9", std::nullopt},
                        {"-3", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}, {"nan", std::nullopt},
                        {"1e30", std::nullopt}};
    for (const Row& r : rows) EXPECT_EQ(parse_count(QString::fromUtf8(r.text)), r.want) << r.text;
}

TEST_F(Joints, RegisterResetAndUsedSections) {
    const StdTable& t = std_table();
    const StdTable reg = std_register(t, {"H-248x124x5x8", "H-300x150x6.5x9"}, 4, "M22");
    EXPECT_EQ(reg.at("H-248x124x5x8"), (StdJoint{4, "M22"}));
    EXPECT_EQ(reg.at("H-300x150x6.5x9"), (StdJoint{4, "M22"}));
    EXPECT_EQ(reg.at("H-350x175x7x11"), t.at("H-350x175x7x11"));
    // The preset comes back for H-248x124x5x8; H-300x150x6.5x9 takes the depth rule: hn 310 → 3,
    // fit ⌊(300 − 18 − 26 − 80)/60⌋ + 1 = 3.
    const StdTable back = std_reset(reg, "H-細幅", {"H-248x124x5x8", "H-300x150x6.5x9", "H-194x150x6x9"});
    EXPECT_EQ(back.at("H-248x124x5x8"), (StdJoint{3, "M20"}));
    EXPECT_EQ(back.at("H-300x150x6.5x9"), (StdJoint{3, "M20"}));

    ojson autoc = fixture_case();
    autoc["spans"][0]["size"] = AUTO;
    ojson bad = fixture_case();
    bad["spans"][0]["size"] = "H-999x1x1x1";
    const std::vector<ojson> cases{fixture_case(), autoc, bad};
    const auto calcs = calc_cases(cases, target_cases(cases, true, 0));
    const auto used = _std_used(cases, calcs);
    EXPECT_TRUE(used.count("H-400x200x8x13"));
    EXPECT_TRUE(used.count(calcs[1].res->chosen[0].value()));  // the automatic choice
    EXPECT_TRUE(used.count("H-999x1x1x1"));                   // the size entry of the failed case
    EXPECT_FALSE(used.count(AUTO));
    EXPECT_EQ(target_cases(cases, false, 1), std::vector<int>{1});
}

TEST_F(Joints, ImportForms) {
    const StdTable& t = std_table();
    struct Row {
        const char* what;
        ojson doc;
        QString description;
        std::map<std::string, StdJoint> taken;
        int changed;
    };
    ojson old_case = ojson::object();  // an older single-span case
    old_case["title"] = "old";
    old_case["family"] = "H-細幅";
    old_case["size"] = "H-300x150x6.5x9";
    old_case["bolt_n"] = 5;
    old_case["bolt_size"] = "M22";
    ojson v2 = fixture_case(6);
    v2["spans"].push_back(new_span(3.0));
    v2["spans"][1]["size"] = "H-400x200x8x13";  // a later span with the label replaces the first
    v2["spans"][1]["bolt_n"] = 2;
    v2["spans"].push_back(new_span(3.0));  // 自動設定: no entry
    v2["spans"].push_back(new_span(3.0));
    v2["spans"][3]["family"] = "BH";
    v2["spans"][3]["size"] = "BH-1";
    v2["spans"].push_back(new_span(3.0));
    v2["spans"][4]["size"] = "H-350x175x7x11";
    v2["spans"][4]["bolt_n"] = 0;  // no count: no entry
    ojson broken = ojson::object();
    broken["L"] = "abc";  // fails to upgrade: skipped
    const Row rows[] = {
        {"saved table",
         ojson::parse(R"({"cases": [], "std_joint": {"H-248x124x5x8": [5, "M22"], "H-350x175x7x11": [4, "M20"]}})"),
         QStringLiteral("保存されている標準仕口"),
         {{"H-248x124x5x8", {5, "M22"}}, {"H-350x175x7x11", {4, "M20"}}},
         1},
        {"spans of an older file", ojson{{"cases", ojson::array({old_case, v2, broken})}}, QStringLiteral("梁の入力（端部ボルト）"),
         {{"H-300x150x6.5x9", {5, "M22"}}, {"H-400x200x8x13", {2, "M20"}}},
         2},
        {"std_joint.json with bad entries",
         ojson::parse(R"({"H-248x124x5x8": [2.9, "M16"], "H-999": [3, "M20"], "H-300x150x6.5x9": [3, "M30"],
                          "H-350x175x7x11": [0, "M20"], "H-400x200x8x13": "4-M20", "H-450x200x9x14": [true, "M20"],
                          "H-500x200x10x16": [-2, "M20"]})"),
         QStringLiteral("標準仕口"),
         {{"H-248x124x5x8", {2, "M16"}}},
         1},
        {"nothing usable", ojson::parse(R"({"H-999": [3, "M20"]})"), QStringLiteral("標準仕口"), {}, 0},
        {"not an object", ojson::parse("[1, 2]"), QString(), {}, 0},
    };
    for (const Row& r : rows) {
        const StdImport imp = std_import_entries(r.doc);
        EXPECT_EQ(imp.description, r.description) << r.what;
        const StdTaken taken = std_take(t, imp);
        EXPECT_EQ(taken.joints, r.taken) << r.what;
        EXPECT_EQ(taken.changed, r.changed) << r.what;
    }
}

// Every file of the seed corpus: read, taken or refused, never a crash; what is taken is valid.
TEST_F(Joints, ImportCorpusReplay) {
    const QDir dir(test::source_dir() + "/tests/fuzz/sbeam/std_import");
    const QStringList files = dir.entryList(QDir::Files);
    ASSERT_GE(files.size(), 6);
    int read = 0, refused = 0;
    for (const QString& name : files) {
        ojson doc;
        try {
            doc = read_json_file(dir.filePath(name));
            ++read;
        } catch (const std::exception& e) {
            EXPECT_FALSE(std::string(e.what()).empty()) << name.toStdString();
            ++refused;
            continue;
        }
        const StdTaken taken = std_take(std_table(), std_import_entries(doc));
        for (const auto& [label, j] : taken.joints) {
            EXPECT_TRUE(std_table().count(label)) << name.toStdString();
            EXPECT_GT(j.n, 0) << name.toStdString();
            EXPECT_TRUE(is_bolt_size(j.size)) << name.toStdString();
        }
        if (name.startsWith("take")) {
            EXPECT_FALSE(taken.joints.empty()) << name.toStdString();
        }
        if (name.startsWith("none")) {
            EXPECT_TRUE(taken.joints.empty()) << name.toStdString();
        }
    }
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}
