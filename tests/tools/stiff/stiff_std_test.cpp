// The stiffness standard table: default rows, the reading rules of its file, the per-process
// cache, saving into the settings folder (and failing to), and resolving a case's properties.
#include "tools/stiff/stiff_std.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/data_file.h"
#include "tests/support/test_core.h"
#include "tools/stiff/stiff_calc.h"
#include "tools/stiff/stiff_case.h"

using namespace torvi;
using namespace torvi::stiff;

namespace {

// Clears the cached table before and after each test, since the cache outlives a single test and
// would carry one test's values into the next. As a member, `settings` is constructed before SetUp
// and destroyed after TearDown, so both resets run while the temporary settings exist.
class StiffStdTest : public ::testing::Test {
protected:
    void SetUp() override { std_reset(); }
    void TearDown() override { std_reset(); }
    // Changes only the file, not the cache: once a test has called std_table(), it needs
    // std_reset() before a newly written text counts. The ASSERT leaves only this helper, so a
    // failed write is recorded but the calling test runs on.
    void write_table(const QByteArray& text) {
        ASSERT_TRUE(test::write_bytes(QDir(settings.appdata()).filePath("TORVI/std_concrete_stiff.json"), text));
    }
    test::TempSettings settings;
};

// Anything not of kind 軽量 counts as normal concrete. Exact comparison of Fc works because the
// strengths are small whole numbers. The result refers into `t`, so the table must outlive its
// use.
const StdRow& row(const StdTable& t, bool light, double Fc) {
    for (const auto& r : t.rows)
        if ((r.kind == QStringLiteral("軽量")) == light && r.Fc == Fc) return r;
    // Static, so that the returned reference stays valid; the caller reads zeros or defaults and
    // the test fails through ADD_FAILURE instead of crashing.
    static const StdRow none;
    ADD_FAILURE() << "no row " << Fc;
    return none;
}

}  // namespace

// Needs no fixture, as the defaults are taken directly and not through the cache. The positions
// checked here are relied on elsewhere: normal rows fill 0 to 14 (Fc18 to Fc60) and lightweight
// rows 15 to 21 (Fc18 to Fc36).
TEST(StiffStdDefaults, RowsGammaAndSixDigitModulus) {
    const StdTable t = std_defaults();
    ASSERT_EQ(t.rows.size(), 22u);
    EXPECT_EQ(t.rows.front().kind, QStringLiteral("普通"));
    EXPECT_EQ(t.rows.front().Fc, 18.0);
    EXPECT_EQ(t.rows[14].Fc, 60.0);
    EXPECT_EQ(t.rows[15].kind, QStringLiteral("軽量"));
    EXPECT_EQ(t.rows.back().Fc, 36.0);
    // γc of plain concrete (no +1.0) and E = 3.35·(γc/24)²·(Fc/60)^(1/3) to six digits.
    struct Want {
        bool light;
        double Fc, gamma, E;
    };
    // The strengths sit on both sides of each change of γc: 36/39 and 48/51 for normal, 27/30 for
    // lightweight. For normal Fc36, 3.35·(23/24)²·(36/60)^(1/3) = 3.35·0.918403·0.843433 =
    // 2.59495; at Fc60 with γc 24 both ratios are 1, which leaves 3.35.
    const Want want[] = {{false, 18, 23.0, 2.05961}, {false, 21, 23.0, 2.16821}, {false, 36, 23.0, 2.59495},
                         {false, 39, 23.5, 2.78225}, {false, 48, 23.5, 2.98164}, {false, 51, 24.0, 3.17335},
                         {false, 60, 24.0, 3.35},    {true, 21, 19.0, 1.47963},  {true, 27, 19.0, 1.60892},
                         {true, 30, 20.0, 1.84646},  {true, 36, 20.0, 1.96215}};
    for (const auto& w : want) {
        const StdRow& r = row(t, w.light, w.Fc);
        EXPECT_EQ(r.gamma, w.gamma) << w.Fc;
        EXPECT_EQ(r.E, w.E) << w.Fc;  // the six-digit value exactly
    }
    EXPECT_EQ(t.nu, 0.2);
    EXPECT_EQ(t.kappa, 1.2);
    EXPECT_FALSE(t.include_sI);
}

// Labels follow the row order of the table, and the prefix 軽 is what tells the two Fc18 entries
// apart.
TEST_F(StiffStdTest, LabelsOfTheMaterialList) {
    const QStringList l = fc_labels();
    ASSERT_EQ(l.size(), 22);
    EXPECT_EQ(l.front(), QStringLiteral("Fc18"));
    EXPECT_EQ(l[14], QStringLiteral("Fc60"));
    EXPECT_EQ(l[15], QStringLiteral("軽Fc18"));
    EXPECT_EQ(l.back(), QStringLiteral("軽Fc36"));
}

// ---- reading rules ------------------------------------------------------------------------

struct ReadCase {
    const char* name;
    const char* file;
    // In units of 10⁴ N/mm²: a table value of 2.5 becomes Ec 25000 in a case.
    double E21, E30, E33;  // normal Fc 21, 30, 33 after reading
    double nu, kappa;
    bool sI;
};

// GoogleTest finds this by overload and prints the case's name in place of its raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class StiffStdRead : public ::testing::TestWithParam<ReadCase> {};

// Faults have two grades. A broken structure (rows not a list, a row without kind, an Fc that is
// no number) discards the whole file, even good rows before it. A bad gamma or E only stops the
// reading there, so earlier rows stay. Rows of an unknown kind or strength are skipped and reading
// goes on.
TEST_P(StiffStdRead, FollowsTheStoppingRule) {
    const ReadCase& p = GetParam();
    const StdTable t = std_read(ojson::parse(p.file));
    // A file can change the values of the standard rows but adds or drops none, whatever its
    // faults.
    ASSERT_EQ(t.rows.size(), 22u);
    EXPECT_EQ(row(t, false, 21).E, p.E21);
    EXPECT_EQ(row(t, false, 30).E, p.E30);
    EXPECT_EQ(row(t, false, 33).E, p.E33);
    EXPECT_EQ(t.nu, p.nu);
    EXPECT_EQ(t.kappa, p.kappa);
    EXPECT_EQ(t.include_sI, p.sI);
}

// Defaults: E21 2.16821, E30 2.44194, E33 2.52076.
const ReadCase kReads[] = {
    {"not an object", R"([1,2])", 2.16821, 2.44194, 2.52076, 0.2, 1.2, false},
    {"only Fc30's E changed", R"({"rows":[{"kind":"普通","Fc":30,"gamma":23.0,"E":2.5}]})", 2.16821, 2.5, 2.52076, 0.2,
     1.2, false},
    {"everything read", R"({"rows":[{"kind":"普通","Fc":21,"gamma":23.0,"E":2.1},{"kind":"普通","Fc":33.0,"gamma":23,"E":"2.6"}],
       "nu":0.25,"kappa":1.1,"include_sI":true})",
     2.1, 2.44194, 2.6, 0.25, 1.1, true},
    {"Fc 65 row ignored", R"({"rows":[{"kind":"普通","Fc":65,"gamma":24,"E":3.5},{"kind":"普通","Fc":30,"gamma":23,"E":2.5}],"nu":0.1})",
     2.16821, 2.5, 2.52076, 0.1, 1.2, false},
    {"unknown kind ignored", R"({"rows":[{"kind":"重量","Fc":30,"gamma":26,"E":3.0}],"kappa":1.5})", 2.16821, 2.44194,
     2.52076, 0.2, 1.5, false},
    {"a row without kind spoils all", R"({"rows":[{"kind":"普通","Fc":21,"gamma":23,"E":2.1},{"Fc":30,"gamma":23,"E":2.5}],"nu":0.3})",
     2.16821, 2.44194, 2.52076, 0.2, 1.2, false},
    {"an Fc not a number spoils all", R"({"rows":[{"kind":"普通","Fc":21,"gamma":23,"E":2.1},{"kind":"普通","Fc":"x","gamma":23,"E":2.5}]})",
     2.16821, 2.44194, 2.52076, 0.2, 1.2, false},
    {"rows not a list", R"({"rows":{"kind":"普通"},"nu":0.3})", 2.16821, 2.44194, 2.52076, 0.2, 1.2, false},
    // Rows before the faulty one keep their file values; it and those after keep the defaults,
    // and so do ν, κ and sI.
    {"E missing stops", R"({"rows":[{"kind":"普通","Fc":21,"gamma":23,"E":2.1},{"kind":"普通","Fc":30,"gamma":23},
       {"kind":"普通","Fc":33,"gamma":23,"E":2.6}],"nu":0.3,"include_sI":true})",
     2.1, 2.44194, 2.52076, 0.2, 1.2, false},
    {"gamma 0 stops", R"({"rows":[{"kind":"普通","Fc":21,"gamma":23,"E":2.1},{"kind":"普通","Fc":30,"gamma":0,"E":2.5}],"nu":0.3})",
     2.1, 2.44194, 2.52076, 0.2, 1.2, false},
    {"E negative stops", R"({"rows":[{"kind":"普通","Fc":21,"gamma":23,"E":2.1},{"kind":"普通","Fc":30,"gamma":23,"E":-2.5}]})",
     2.1, 2.44194, 2.52076, 0.2, 1.2, false},
    {"E a text that is no number stops", R"({"rows":[{"kind":"普通","Fc":30,"gamma":23,"E":"abc"},{"kind":"普通","Fc":33,"gamma":23,"E":2.6}]})",
     2.16821, 2.44194, 2.52076, 0.2, 1.2, false},
    {"nu 0.5 refused", R"({"rows":[{"kind":"普通","Fc":30,"gamma":23,"E":2.5}],"nu":0.5,"kappa":1.1,"include_sI":true})",
     2.16821, 2.5, 2.52076, 0.2, 1.2, false},
    {"nu negative refused", R"({"nu":-0.1,"kappa":1.1})", 2.16821, 2.44194, 2.52076, 0.2, 1.2, false},
    {"nu 0 accepted", R"({"nu":0,"kappa":"1.3"})", 2.16821, 2.44194, 2.52076, 0.0, 1.3, false},
    {"kappa 0 refused", R"({"nu":0.3,"kappa":0,"include_sI":true})", 2.16821, 2.44194, 2.52076, 0.2, 1.2, false},
    {"kappa a text that is no number", R"({"nu":0.3,"kappa":"κ"})", 2.16821, 2.44194, 2.52076, 0.2, 1.2, false},
    {"later duplicate wins", R"({"rows":[{"kind":"普通","Fc":30,"gamma":23,"E":2.5},{"kind":"普通","Fc":30.0,"gamma":23,"E":2.7}]})",
     2.16821, 2.7, 2.52076, 0.2, 1.2, false},
};
// ν and κ are accepted only as a pair: with κ 0, a valid ν of 0.3 is dropped too, and include_sI
// with it, while rows already read stay. ν may be 0 but not negative or 0.5. Numbers given as
// text, such as "1.3", are converted.
INSTANTIATE_TEST_SUITE_P(Cases, StiffStdRead, ::testing::ValuesIn(kReads));

// ---- the table of the process -------------------------------------------------------------------

TEST_F(StiffStdTest, ReadOnceFromTheSettingsFolder) {
    write_table(R"({"rows":[{"kind":"普通","Fc":30,"gamma":23.0,"E":2.5}],"nu":0.25})");
    const auto t = std_table();
    EXPECT_EQ(row(*t, false, 30).E, 2.5);
    EXPECT_EQ(t->nu, 0.25);
    // A later change of the file is not seen until the cache is forgotten.
    write_table(R"({"nu":0.3})");
    // Comparing addresses shows that the same table object is handed out, not an equal one read
    // again.
    EXPECT_EQ(std_table().get(), t.get());
    std_reset();
    EXPECT_EQ(std_table()->nu, 0.3);
    // The second file has no rows, so Fc30 returns to its default: a new reading starts from the
    // defaults, not from the table read before.
    EXPECT_EQ(row(*std_table(), false, 30).E, 2.44194);
    write_table("{ not json");
    std_reset();
    EXPECT_EQ(*std_table(), std_defaults());
}

TEST_F(StiffStdTest, Fc30ModulusReachesCases) {
    write_table(R"({"rows":[{"kind":"普通","Fc":30,"gamma":23.0,"E":2.5}]})");
    ojson c = new_case("A");
    c["fc"] = "Fc30";
    // Looks up the row by the label in `fc` and scales its E: 2.5·10⁴ = 25000.
    resolve_props(c);
    EXPECT_EQ(c["Ec"], 25000.0);
    // A stored case with Ec 0 takes it on reading too; other rows keep their defaults.
    const ojson up = upgrade_case(ojson::parse(R"({"fc":"Fc30","Ec":0})"));
    EXPECT_EQ(up["Ec"], 25000.0);
    // 2.26689 is the default for normal Fc24: 3.35·(23/24)²·(24/60)^(1/3).
    EXPECT_DOUBLE_EQ(new_case("B")["Ec"].get<double>(), 2.26689 * 10000);
}

TEST_F(StiffStdTest, SaveWritesTheFileAndReplacesTheTable) {
    StdTable t = std_defaults();
    t.rows[4].E = 2.5;  // normal Fc30
    t.nu = 0.1;
    t.include_sI = true;
    ASSERT_TRUE(std_save(t));
    // No reset in between: saving itself replaces the cached table.
    EXPECT_EQ(*std_table(), t);
    const QString path = QDir(settings.appdata()).filePath("TORVI/std_concrete_stiff.json");
    EXPECT_EQ(std_path(), path);
    const ojson saved = read_json_file(path);
    EXPECT_EQ(saved["rows"].size(), 22u);
    EXPECT_EQ(saved["rows"][4], ojson::parse(R"({"kind":"普通","Fc":30.0,"gamma":23.0,"E":2.5})"));
    EXPECT_EQ(saved["include_sI"], true);
    // Written with indent 1 and the Japanese kept.
    const QByteArray bytes = test::read_bytes(path);
    EXPECT_TRUE(bytes.contains("\n \"rows\": [\n  {\n   \"kind\": \"普通\""));
    // Forces a reading from disk, so the equality below also shows that the numbers survive being
    // written and parsed.
    std_reset();
    EXPECT_EQ(*std_table(), t);
}

TEST_F(StiffStdTest, FailedSaveKeepsTheNewTableForTheProcess) {
    // The settings folder cannot be made: a plain file stands where it belongs.
    ASSERT_TRUE(test::write_bytes(QDir(settings.appdata()).filePath("TORVI"), "x"));
    StdTable t = std_defaults();
    t.kappa = 1.5;
    // The result tells only whether the file was written; the table in memory is replaced either
    // way.
    EXPECT_FALSE(std_save(t));
    EXPECT_EQ(std_table()->kappa, 1.5);
    ojson c = new_case("A");
    EXPECT_EQ(c["kappa"], 1.5);
    EXPECT_EQ(test::read_bytes(QDir(settings.appdata()).filePath("TORVI")), QByteArray("x"));
}

TEST_F(StiffStdTest, FailedWriteLeavesWhatWasThere) {
    write_table(R"({"nu":0.3})");
    const QString path = QDir(settings.appdata()).filePath("TORVI/std_concrete_stiff.json");
    // A folder standing at the file's path cannot be replaced by the written file.
    ASSERT_TRUE(QFile::remove(path));
    // Unlike a blocked settings folder, here the parent folder exists and only the file's own path
    // is taken.
    ASSERT_TRUE(QDir().mkpath(path));
    StdTable t = std_defaults();
    t.nu = 0.1;
    EXPECT_FALSE(std_save(t));
    EXPECT_EQ(std_table()->nu, 0.1);
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(StiffStdTest, Fc65CaseKeepsItsModulusButTakesTheCommonValues) {
    // The Fc65 row is skipped without ending the reading, so the common values after it still
    // count.
    write_table(R"({"rows":[{"kind":"普通","Fc":65,"gamma":24,"E":3.5}],"nu":0.25,"kappa":1.1,"include_sI":true})");
    EXPECT_EQ(fc_labels().back(), QStringLiteral("軽Fc36"));
    ojson c = ojson::parse(R"({"fc":"Fc65","gamma":24.5,"Ec":31000.0,"nu":0.2,"kappa":1.2,"include_sI":false})");
    resolve_props(c);
    EXPECT_EQ(c["gamma"], 24.5);
    EXPECT_EQ(c["Ec"], 31000.0);
    EXPECT_EQ(c["nu"], 0.25);
    EXPECT_EQ(c["kappa"], 1.1);
    EXPECT_EQ(c["include_sI"], true);
    // Lightweight concrete takes its own kind's row.
    ojson l = ojson::parse(R"({"fc":"軽Fc21"})");
    resolve_props(l);
    EXPECT_EQ(l["gamma"], 19.0);
    EXPECT_DOUBLE_EQ(l["Ec"].get<double>(), 14796.3);
    // A label that does not read leaves the case unchanged.
    ojson bad = ojson::parse(R"({"fc":"普通","Ec":1.0,"nu":0.3})");
    // ν is 0.3 here against the table's 0.25, so the comparison would show even the common values
    // being applied.
    const ojson before = bad;
    resolve_props(bad);
    EXPECT_EQ(bad, before);
    // The Fc65 case calculates with its own modulus: n = 205000/31000.
    ojson full = new_case("A");
    full.update(ojson::parse(R"({"b":400.0,"D":600.0,"fc":"Fc65","Ec":31000.0})"));
    resolve_props(full);
    // About 6.613; any table modulus written over the case's 31000 would change it.
    EXPECT_DOUBLE_EQ(calculate(full).n, 205000.0 / 31000.0);
}
