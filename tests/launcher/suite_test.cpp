/*
 * Checks the launcher logic that needs no window: how arguments become a startup decision, which
 * tools the tables hold, how versions are ordered and how settings move to a new folder name. The
 * command-line tests pass the working folder in, so results do not depend on where they run. The
 * settings tests build folders under a temporary root, run the migration and read the files back.
 * Build overrides outlive a single call, so the test that sets them also resets them.
 */
#include "launcher/suite.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/build_cfg.h"
#include "tests/support/test_support.h"

using namespace torvi;
using torvi::suite::parse_command_line;

struct ArgCase {
    QStringList args;
    bool tool_mode;
    QString key, path, data_file;
};

TEST(CommandLine, ArgumentAndExtensionRules) {
    // Parent steps are resolved against this folder too: "../up/計算 1.liq" gives
    // /home/u/work/../up, which is expected as /home/u/up.
    const QString cwd = "/home/u/work";
    const ArgCase cases[] = {
        {{}, false, {}, {}, {}},
        {{"--tool"}, false, {}, {}, {}},  // fewer than two arguments: launcher
        {{"--tool", "beam"}, true, "beam", {}, {}},
        {{"--tool", "beam", "a.rcb", "extra"}, true, "beam", "a.rcb", {}},
        {{"--tool", "nosuch"}, true, "nosuch", {}, {}},
        {{"PLAN.RCB"}, false, {}, {}, "/home/u/work/PLAN.RCB"},  // relative made absolute
        {{"/d/x.sbm", "other.rcs"}, false, {}, {}, "/d/x.sbm"},
        {{"plan.txt", "b.rcb"}, false, {}, {}, {}},  // only the first argument is looked at
        {{"noext"}, false, {}, {}, {}},
        {{"../up/計算 1.liq"}, false, {}, {}, "/home/u/up/計算 1.liq"},
    };
    for (const auto& c : cases) {
        const auto s = parse_command_line(c.args, cwd);
        // All rows share this line, so the joined arguments tell which row failed.
        EXPECT_EQ(s.tool_mode, c.tool_mode) << c.args.join(' ').toStdString();
        EXPECT_EQ(s.key, c.key);
        EXPECT_EQ(s.path, c.path);
        EXPECT_EQ(s.data_file, c.data_file) << c.args.join(' ').toStdString();
    }
}

TEST(CommandLine, ARestartedLauncherGetsTheDataFileAbsolute) {
    // Relocation and update restart from another folder: a relative data file must still be found.
    const QString cwd = "/home/u/work";
    // Only an argument recognised as a data file is rewritten; what follows it, such as "x", keeps
    // its place.
    struct {
        QStringList args, restart;
    } const cases[] = {
        {{"plan.rcb", "x"}, {"/home/u/work/plan.rcb", "x"}},
        {{"/d/x.sbm"}, {"/d/x.sbm"}},
        {{"plan.txt", "b.rcb"}, {"plan.txt", "b.rcb"}},  // no data file: the arguments as given
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_command_line(c.args, cwd).restart_args, c.restart) << c.args.join(' ').toStdString();
}

TEST(CommandLine, HiddenToolsLeaveTheTablesButNotToolMode) {
    // One of the nine tools (5 + 2 + 2 over the tabs) is hidden, which leaves 8.
    build_cfg::override_for_tests(false, false, {"beam"});
    EXPECT_EQ(suite::TOOLS().size(), 8u);
    EXPECT_FALSE(suite::EXT_TOOL().contains(".rcb"));
    EXPECT_EQ(suite::TABS()[0].keys, (QStringList{"slab", "bond", "stiff", "rcjoint"}));
    // With its extension gone from the table, "a.rcb" is treated like any unknown file.
    EXPECT_TRUE(parse_command_line({"a.rcb"}, "/").data_file.isEmpty());
    EXPECT_TRUE(parse_command_line({"--tool", "beam"}, "/").tool_mode);
    build_cfg::reset_overrides();
    // The accessors must follow the overrides at each call; a table kept from the hidden state
    // would still lack ".rcb" here.
    EXPECT_EQ(suite::EXT_TOOL().value(".rcb"), "beam");
    EXPECT_EQ(suite::TABS()[0].keys.size(), 5);
    EXPECT_EQ(suite::TABS()[1].keys.size(), 2);
    EXPECT_EQ(suite::TABS()[2].keys.size(), 2);
}

TEST(Version, ComparisonKey) {
    using suite::compare_versions;
    // An empty version still has one part, 0, so it can be compared.
    EXPECT_EQ(suite::ver(""), (std::vector<unsigned long long>{0}));
    EXPECT_GT(compare_versions("a2601011200", "2512312359"), 0);
    // Letters are left out of the key: 2601011200 beats 2512312359 although "a" sorts before "b".
    EXPECT_GT(compare_versions("a2601011200", "b2512312359"), 0);
    EXPECT_GT(compare_versions("1.10", "1.9"), 0);
    // Missing parts are not filled with zeros: {1, 2} is a prefix of {1, 2, 0} and therefore
    // smaller.
    EXPECT_LT(compare_versions("1.2", "1.2.0"), 0);
    EXPECT_EQ(compare_versions("v1.2", "1.2"), 0);
    // The empty middle part counts as 0 and "x3" gives 3.
    EXPECT_EQ(suite::ver("1..x3"), (std::vector<unsigned long long>{1, 0, 3}));
}

TEST(MigrateSettings, CopiesOnceAndRenamesTheInnerFolder) {
    test::TempSettings s;
    EXPECT_TRUE(test::write_bytes(s.appdata() + "/Quermalt/print.json", "{}"));
    EXPECT_TRUE(test::write_bytes(s.appdata() + "/Quermalt/Quermalt/cid.txt", "1.2"));
    EXPECT_TRUE(test::write_bytes(s.home() + "/.quermalt/Quermalt/std_joint.json", "{\"a\":1}"));
    suite::migrate_settings();
    EXPECT_EQ(test::read_bytes(s.appdata() + "/TORVI/print.json"), "{}");
    EXPECT_EQ(test::read_bytes(s.appdata() + "/TORVI/TORVI/cid.txt"), "1.2");
    EXPECT_FALSE(QDir(s.appdata() + "/TORVI/Quermalt").exists());
    // The dot folder in the home directory is a second pair, migrated in the same call and with
    // the same inner rename.
    EXPECT_EQ(test::read_bytes(s.home() + "/.torvi/TORVI/std_joint.json"), "{\"a\":1}");
    EXPECT_TRUE(QDir(s.appdata() + "/Quermalt").exists());  // the old folder stays
    EXPECT_FALSE(QDir(s.appdata() + "/TORVI.migrating").exists());

    // A second run changes nothing, even when the old folder changed meanwhile.
    EXPECT_TRUE(test::write_bytes(s.appdata() + "/Quermalt/print.json", "{\"new\":1}"));
    suite::migrate_settings();
    EXPECT_EQ(test::read_bytes(s.appdata() + "/TORVI/print.json"), "{}");
}

TEST(MigrateSettings, LeavesAnExistingNewFolderAlone) {
    test::TempSettings s;
    EXPECT_TRUE(test::write_bytes(s.appdata() + "/Quermalt/print.json", "old"));
    EXPECT_TRUE(test::write_bytes(s.appdata() + "/TORVI/print.json", "mine"));
    suite::migrate_settings();
    EXPECT_EQ(test::read_bytes(s.appdata() + "/TORVI/print.json"), "mine");
}

TEST(MigrateSettings, AnInterruptedCopyIsNotTakenForAFinishedOne) {
    test::TempSettings s;
    EXPECT_TRUE(test::write_bytes(s.appdata() + "/Quermalt/print.json", "{}"));
    // A leftover of an interrupted copy has only the temporary name: the next start copies again.
    EXPECT_TRUE(test::write_bytes(s.appdata() + "/TORVI.migrating/half", "x"));
    suite::migrate_settings();
    EXPECT_EQ(test::read_bytes(s.appdata() + "/TORVI/print.json"), "{}");
    // The new folder must hold only the fresh copy, so nothing from the leftover may be merged
    // into it.
    EXPECT_FALSE(QFile::exists(s.appdata() + "/TORVI/half"));
}

TEST(MigrateSettings, WithoutAppdataOnlyTheHomePair) {
    test::TempSettings s;
    // Declared after s, so it acts on top of the temporary settings and is destroyed before them.
    test::ScopedEnv none("APPDATA", QString());
    EXPECT_TRUE(test::write_bytes(s.home() + "/.quermalt/a.json", "1"));
    suite::migrate_settings();
    EXPECT_EQ(test::read_bytes(s.home() + "/.torvi/a.json"), "1");
}
