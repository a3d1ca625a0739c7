/*
 * Checks the written calculation process of a steel beam against stored texts, and the helpers
 * that name positions, ratios and governing checks. Each golden name runs through golden_case,
 * calc_multi, process_lines and render, and the resulting string must equal process_<name>.txt.
 * The golden cases all vary one simple beam, so a change to that beam can alter several stored
 * texts. ProcessFixture resets the joint table, the judge state and the fb_c state before each
 * test, because they outlive a single test.
 */
#include "tools/sbeam/steel_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "common/conditions/fb_c.h"
#include "common/conditions/judge.h"
#include "tests/support/test_core.h"
#include "tests/tools/sbeam/steel_test_cases.h"
#include "tools/sbeam/bolts.h"
#include "tools/sbeam/sbeam_case.h"

using namespace torvi;
using namespace torvi::sbeam;

namespace {

ojson load(const char* shape, ojson prm, bool weak = false) { return test::steel_load(shape, std::move(prm), weak); }

ojson simple_beam() {
    ojson c = test::steel_simple_beam();
    c["spans"][0]["mark"] = "b1";
    return c;
}

// The cases of the golden texts, each a case the process text must describe exactly.
ojson golden_case(const std::string& name) {
    // A name without a branch below falls through to the plain beam, so a new golden name needs a
    // branch here, an entry in the Values list and a stored text.
    ojson c = simple_beam();
    if (name == "long_term") return c;
    if (name == "short_term") {
        c["load_type"] = "短期";
        c["spans"][0]["N"] = 30.0;
        c["spans"][0]["scallop"] = true;
        c["theta"] = 10.0;
        return c;
    }
    if (name == "box") {
        c["steel"] = "BCR295";
        c["spans"][0]["family"] = "角形鋼管";
        c["spans"][0]["dims"] = ojson::array({"200", "200", "9", ""});
        c["spans"][0]["N"] = -20.0;
        return c;
    }
    if (name == "cantilever") {
        c["beam_type"] = "片持ち";
        c["spans"][0]["L"] = 2.0;
        c["spans"][0]["lb"] = 1.0;
        c["spans"][0]["size"] = "H-200x100x5.5x8";
        fix_cantilever(c);
        return c;
    }
    if (name == "old_rule") {
        c["old_rule"] = true;
        c["spans"][0]["brace_at_check"] = true;
        c["bolt"] = "F8T";
        c["bolt_double"] = true;
        return c;
    }
    if (name == "weak_axis") {
        c["member"] = "耐風梁";
        c["spans"][0]["size"] = "H-200x100x5.5x8";
        c["spans"][0]["n_sup"] = 2;
        c["spans"][0]["lb"] = 0.0;
        // The loads are replaced, not added to, so the strong-axis load of the simple beam does
        // not stay in this case.
        c["spans"][0]["loads"] = ojson::array({load("uni", {{"A", 1.5}, {"w", 1.0}}, true),
                                              load("P1P2", {{"A", 1.0}, {"B", 0.0}, {"P1", 5.0}, {"P2", 0.0}}, true)});
        return c;
    }
    return c;
}

std::string render(const std::vector<ProcessLine>& lines) {
    std::string out;
    for (const auto& l : lines) out += (l.tag.empty() ? std::string() : "[" + l.tag + "] ") + l.text + "\n";
    return out;
}

// gtest calls SetUp after the members are built and TearDown before they are destroyed, so the
// joint table is forgotten both times while the settings object is alive.
struct ProcessFixture : ::testing::Test {
    test::TempSettings settings;
    void SetUp() override {
        forget_std_table();
        judge::reset();
        fb_c::reset();
    }
    void TearDown() override { forget_std_table(); }
};

}  // namespace

class GoldenProcess : public ProcessFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(GoldenProcess, MatchesTheStoredText) {
    const std::string name = GetParam();
    const ojson c = golden_case(name);
    const SteelResult r = calc_multi(c);
    const std::string text = render(process_lines(r.case_used, r));
    const QString path = QDir(test::source_dir()).filePath(
        QString::fromStdString("tests/tools/sbeam/golden/process_" + name + ".txt"));
    // In write mode the text is stored and the test returns before comparing, so a pass says
    // nothing until it is run again without the variable.
    if (qEnvironmentVariableIsSet("TORVI_WRITE_GOLDEN")) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(text));
        return;
    }
    QFile f(path);
    // Neither open uses QIODevice::Text, so line ends are not converted and the stored text must
    // keep plain \n.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(text, f.readAll().toStdString());
}

INSTANTIATE_TEST_SUITE_P(Steel, GoldenProcess,
                         ::testing::Values("long_term", "short_term", "box", "cantilever", "old_rule", "weak_axis"));

TEST_F(ProcessFixture, PositionsGoverningAndMarks) {
    ojson c = simple_beam();
    SteelResult r = calc_multi(c);
    const SpanCheck& k = r.spans[0].chk;
    EXPECT_EQ(_pos_name(c, 0, 0), "X1端");
    EXPECT_EQ(_pos_name(c, 0, 1), "スパン内");
    EXPECT_EQ(_pos_name(c, 0, 2), "X2端");
    EXPECT_EQ(_pos_label(c, 0, 1, k), "中央");
    ojson blank = c;
    blank["axes"] = ojson::array({"", " "});
    EXPECT_EQ(_pos_name(blank, 0, 0), "1端");
    EXPECT_EQ(_pos_name(blank, 0, 2), "2端");
    const Governing g = governing(k);
    EXPECT_EQ(g.M, 1);
    EXPECT_EQ(g.Q, 0);  // equal shears: the lower index
    EXPECT_FALSE(g.MN);
    EXPECT_EQ(g.B, 0);
    const auto marks = gov_marks(c, r, {0}, 's');
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_DOUBLE_EQ(marks[0].frac, 0.5);
    EXPECT_EQ(marks[0].text.rfind("M=", 0), 0u);
    EXPECT_DOUBLE_EQ(marks[1].frac, 0.0);
    EXPECT_EQ(marks[1].text.rfind("Q=", 0), 0u);

    // An off-centre in-span point is labelled by its position.
    SpanCheck moved = k;
    // Positions are in metres from the left end: 2.3 gets a distance label, while 0.003, 3 mm from
    // the support, takes the support's name.
    moved.pos[1].x = 2.3;
    EXPECT_EQ(_pos_label(c, 0, 1, moved), "x=2.30m");
    moved.pos[1].x = 0.003;
    EXPECT_EQ(_pos_label(c, 0, 1, moved), "X1端");
    EXPECT_EQ(ratio_text(0.004), "1/250");
    EXPECT_EQ(ratio_text(0.0), "—");
    EXPECT_EQ(ratio_text(std::nullopt), "—");

    // Only the selected span follows the conditions.
    ojson two = simple_beam();
    two["spans"].push_back(two["spans"][0]);
    sync_axes(two);
    r = calc_multi(two);
    const auto lines = process_lines(r.case_used, r, std::vector<size_t>{1});
    size_t heads = 0;
    for (const auto& l : lines)
        if (l.tag == "h1") ++heads;
    // One h1 for the conditions and one for span index 1, which runs from X2 to X3.
    EXPECT_EQ(heads, 2u);
    EXPECT_EQ(lines[10].text.rfind("■ X2-X3", 0), 0u);
}
