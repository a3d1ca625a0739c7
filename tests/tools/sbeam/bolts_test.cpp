/*
 * Checks the beam tool's bolt code at two levels: pure functions that turn a case's bolt entry
 * into a grade, area and allowable force or derive a default joint from section dimensions, and
 * the standard joint table kept in std_joint.json. The table tests share a cache held by the
 * process, filled from the file or the defaults on first use and replaced by a save. They
 * therefore run in a fixture that redirects the settings folder and drops the cache around each
 * test. A file must be written before the first std_table() call, or its content goes unseen.
 */
#include "tools/sbeam/bolts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/input_error.h"
#include "core/settings_dir.h"
#include "tests/support/test_core.h"
#include "tools/sbeam/steel_tables.h"

using namespace torvi;
using namespace torvi::sbeam;

namespace {

// Creates the parent folders first, since QFile does not make them. The file is closed when f goes
// out of scope, so the text is on disk before the caller reads it. A failed ASSERT leaves only
// this helper; the calling test runs on.
void write_text(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A temporary settings folder with a fresh table of the process.
struct StdFixture : ::testing::Test {
    test::TempSettings settings;
    // Cleared on both sides: before, so that the test loads from its own folder, and after, so
    // that its table does not reach the next test.
    void SetUp() override { forget_std_table(); }
    void TearDown() override { forget_std_table(); }
};

}  // namespace

TEST(Bolts, NamesAreasAndAllowableForces) {
    // F10T is the fallback for a missing entry, a text without a known grade and a value that is
    // not a string; S10T is also counted as F10T.
    EXPECT_EQ(bolt_name(ojson::object()), "F10T");
    EXPECT_EQ(bolt_name(ojson{{"bolt", "高力ボルト S10T"}}), "F10T");
    EXPECT_EQ(bolt_name(ojson{{"bolt", "高力ボルト F8T"}}), "F8T");
    EXPECT_EQ(bolt_name(ojson{{"bolt", "中ボルト（強度区分4.6）"}}), "中ボルト");
    EXPECT_EQ(bolt_name(ojson{{"bolt", "F11T"}}), "F11T");
    EXPECT_EQ(bolt_name(ojson{{"bolt", "ボルト"}}), "F10T");
    EXPECT_EQ(bolt_name(ojson{{"bolt", 3}}), "F10T");
    // The area is that of the full nominal diameter, π·20²/4 = 314.159 mm², with no deduction for
    // the thread.
    EXPECT_NEAR(bolt_area("M20"), 314.159, 1e-3);
    EXPECT_NEAR(bolt_area("M12"), 113.097, 1e-3);
    EXPECT_THROW(bolt_area("M"), InputError);
    EXPECT_NEAR(bolt_ra(ojson::object(), "M20"), 47.12, 5e-3);
    EXPECT_NEAR(bolt_ra(ojson{{"bolt", "F8T"}, {"bolt_double", true}}, "M20", true), 100.53, 5e-3);
    // The last argument brings in the factor 1.5: 165 · 380.133 / 1000 = 62.72 kN becomes 94.08
    // kN.
    EXPECT_NEAR(bolt_ra(ojson{{"bolt", "F11T"}}, "M22", true), 165 * 380.133 / 1000 * 1.5, 1e-3);
    EXPECT_NEAR(bolt_ra(ojson{{"bolt", "中ボルト"}}, "M16"), 235 / (1.5 * std::sqrt(3.0)) * 201.062 / 1000, 1e-4);
}

TEST(Bolts, DefaultJoints) {
    struct Case {
        const char* family;
        std::vector<double> dims;
        StdJoint want;
    };
    // Here hn is the depth plus 10, so depth 240 reaches the step at 250. The count is also held
    // to what fits the web, ⌊(H − 2·tf − 2·r − 80)/60⌋ + 1, but not below 2. In the last row hn
    // 650 asks for 7, the fit is ⌊(640 − 560 − 80)/60⌋ + 1 = 1, and the result is 2.
    const Case cases[] = {
        {"H-細幅", {100, 50, 5, 7, 8}, {2, "M16"}},    // fit 0, at least 2
        {"H-細幅", {250, 125, 6, 9, 8}, {3, "M20"}},   // hn 260, fit 3
        {"H-細幅", {198, 99, 4.5, 7, 8}, {2, "M16"}},  // preset over the depth rule
        {"H-中幅", {800, 300, 14, 26, 18}, {2, "M20"}},
        {"溝形鋼", {150, 75, 6.5, 10}, {2, "M16"}},    // channels: r = 0
        // Depth steps at hn = 250, 350, 450, 550, 650 exactly; the size steps at hn = 200.
        {"H-特殊", {239, 100, 6, 1}, {2, "M20"}},
        {"H-特殊", {240, 100, 6, 1}, {3, "M20"}},
        {"H-特殊", {339, 100, 6, 1}, {3, "M20"}},
        {"H-特殊", {340, 100, 6, 1}, {4, "M20"}},
        {"H-特殊", {440, 100, 6, 1}, {5, "M20"}},
        {"H-特殊", {540, 100, 6, 1}, {6, "M20"}},
        {"H-特殊", {639, 100, 6, 1}, {6, "M20"}},
        {"H-特殊", {640, 100, 6, 1}, {7, "M20"}},
        {"H-特殊", {189, 100, 6, 1}, {2, "M16"}},
        {"H-特殊", {190, 100, 6, 1}, {2, "M20"}},
        {"H-特殊", {640, 100, 6, 280}, {2, "M20"}},  // a web too short for more bolts
    };
    for (const auto& c : cases) EXPECT_EQ(std_default(c.family, c.dims), c.want) << c.dims[0];
}

TEST_F(StdFixture, WithoutAFileTheDefaultsServe) {
    EXPECT_EQ(std_joint_path(), QDir(settings.appdata()).filePath("TORVI/std_joint.json"));
    const StdTable& t = std_table();
    EXPECT_EQ(t.size(), 23u + 23u + 31u + 16u);
    EXPECT_EQ(t.at("H-248x124x5x8"), (StdJoint{3, "M20"}));
    const auto rows = std_rows("H-細幅");
    ASSERT_EQ(rows.size(), 23u);
    EXPECT_EQ(std::get<0>(rows[0]), "H-100x50x5x7");
    EXPECT_EQ(std::get<1>(rows[0]), 2);
    EXPECT_EQ(std::get<2>(rows[0]), "M16");
    // A family without a catalogue table gives no rows rather than an error.
    EXPECT_TRUE(std_rows("BH").empty());
}

TEST_F(StdFixture, ReadingRulesSkipBadEntriesAndKeepTheRest) {
    write_text(std_joint_path(), R"({
 "H-250x125x6x9": [5, "M22"],
 "H-999x1x1x1": [4, "M20"],
 "H-300x150x6.5x9": [4, "M30"],
 "H-350x175x7x11": [-3, "M20"],
 "H-396x199x7x11": "bad",
 "H-400x200x8x13": [6],
 "H-446x199x8x12": ["4", "M20"],
 "H-450x200x9x14": [2.7, "M24"],
 "[-150x75x6.5x10": [0, "M12"],
 "H-500x200x10x16": [true, "M20"],
 "H-100x100x6x8": [3, "M16"]
})");
    const StdTable& t = std_table();
    // Rules by entry: an unknown label is dropped; an unknown size, a wrong shape or a count that
    // is not a number leaves the default for that label.
    EXPECT_EQ(t.at("H-250x125x6x9"), (StdJoint{5, "M22"}));
    EXPECT_FALSE(t.count("H-999x1x1x1"));
    EXPECT_EQ(t.at("H-300x150x6.5x9"), std_default("H-細幅", {300, 150, 6.5, 9, 13}));
    // A negative count is raised to 0 and the entry is still taken, so this is not the default
    // joint. Zero itself is a valid count.
    EXPECT_EQ(t.at("H-350x175x7x11"), (StdJoint{0, "M20"}));
    EXPECT_EQ(t.at("H-396x199x7x11"), (StdJoint{4, "M20"}));  // preset kept
    EXPECT_EQ(t.at("H-400x200x8x13"), std_default("H-細幅", {400, 200, 8, 13, 13}));
    EXPECT_EQ(t.at("H-446x199x8x12"), (StdJoint{4, "M22"}));
    // Fractions are cut, not rounded: 2.7 gives 2.
    EXPECT_EQ(t.at("H-450x200x9x14"), (StdJoint{2, "M24"}));
    EXPECT_EQ(t.at("[-150x75x6.5x10"), (StdJoint{0, "M12"}));
    EXPECT_EQ(t.at("H-500x200x10x16"), (StdJoint{4, "M22"}));
    // Entries after the malformed ones still apply (a stop there would lose them at the next save).
    EXPECT_EQ(t.at("H-100x100x6x8"), (StdJoint{3, "M16"}));
    // Read once: a later change of the file is not seen by this process.
    write_text(std_joint_path(), R"({"H-250x125x6x9": [2, "M16"]})");
    EXPECT_EQ(std_table().at("H-250x125x6x9"), (StdJoint{5, "M22"}));
}

TEST_F(StdFixture, DamagedFilesGiveTheDefaults) {
    const StdTable defaults = std_defaults();
    // The first text breaks off after a complete entry. That entry differs from the default 3-M20,
    // so the comparison would fail if part of a damaged file were applied.
    for (const QByteArray& text : {QByteArray("{\"H-250x125x6x9\": [5, \"M22\"],"), QByteArray("[1, 2]"),
                                  QByteArray("\xff\xfe"), QByteArray("")}) {
        write_text(std_joint_path(), text);
        // Reads the file directly, because std_table() would keep its first result and the later
        // texts would go untested.
        EXPECT_EQ(read_std_file(std_joint_path()), defaults) << text.toStdString();
    }
}

TEST_F(StdFixture, SavingWritesTheWholeTableAndReplacesTheCache) {
    // A copy, so the edit below reaches the cache only through save_std_table.
    StdTable t = std_table();
    t["H-250x125x6x9"] = {4, "M22"};
    ASSERT_TRUE(save_std_table(t));
    EXPECT_EQ(std_table().at("H-250x125x6x9"), (StdJoint{4, "M22"}));
    const ojson file = read_json_file(std_joint_path());
    EXPECT_EQ(file.size(), 93u);
    // Text order would put H-100x100x6x8 first, so this key shows that the order of insertion
    // survives.
    EXPECT_EQ(file.begin().key(), "H-100x50x5x7");  // catalogue order
    EXPECT_EQ(file["H-250x125x6x9"], ojson::array({4, "M22"}));
    // Needed besides the comparison above, because JSON numbers compare by value and 4.0 would
    // pass there too.
    EXPECT_TRUE(file["H-250x125x6x9"][0].is_number_integer());
    // Without this the next line would compare t with the cache and not with what was written.
    forget_std_table();
    EXPECT_EQ(std_table(), t);

    // A settings folder that cannot be made: false, but the process keeps the new table.
    test::ScopedEnv bad("APPDATA", QDir(settings.appdata()).filePath("TORVI/std_joint.json"));
    // APPDATA now names the std_joint.json saved above, an ordinary file, so no folder can be
    // created beneath it.
    t["H-250x125x6x9"] = {6, "M24"};
    EXPECT_FALSE(save_std_table(t));
    EXPECT_EQ(std_table().at("H-250x125x6x9"), (StdJoint{6, "M24"}));
}

TEST_F(StdFixture, StandardBoltOfASpan) {
    write_text(std_joint_path(), R"({"H-250x125x6x9": [0, "M16"]})");
    const ojson on{{"bolt_std", true}}, off{{"bolt_std", false}};
    // A joint comes back only if the flag is true and the label is in the table. This label is
    // absent from the file, so its default serves.
    EXPECT_EQ(*std_bolt(on, "H-細幅", "H-248x124x5x8"), (StdJoint{3, "M20"}));
    // A count of 0 is still a joint, distinct from the empty result of the cases below.
    EXPECT_EQ(*std_bolt(on, "H-細幅", "H-250x125x6x9"), (StdJoint{0, "M16"}));
    EXPECT_EQ(*std_bolt(on, "溝形鋼", "[-150x75x6.5x10"), (StdJoint{2, "M16"}));
    EXPECT_FALSE(std_bolt(off, "H-細幅", "H-248x124x5x8"));
    EXPECT_FALSE(std_bolt(ojson::object(), "H-細幅", "H-248x124x5x8"));
    EXPECT_FALSE(std_bolt(on, "BH", "BH-400x200x9x12"));
    EXPECT_FALSE(std_bolt(on, "角形鋼管", "□-300x200x9"));
    // A label outside the catalogue gives nothing, even in a known family; the depth rule is not
    // used in its place.
    EXPECT_FALSE(std_bolt(on, "H-細幅", "H-251x125x6x9"));
}
