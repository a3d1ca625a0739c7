/*
 * Checks the concrete property tables for beams and slabs: the built-in rows, the Fc notation, and
 * what survives a trip through the settings file. Tests without a fixture compare the defaults,
 * _gc, label and parse with fixed numbers. Those on the ConcStd fixture use a temporary settings
 * folder, write JSON to a table's path and read it back through table() or lookup(). A table is
 * read once and then held in memory, so a file must be in place before the first read, or the
 * cache reset after writing it.
 */
#include "common/materials/conc_std.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/input_error.h"
#include "core/numbers.h"
#include "tests/support/test_core.h"

using namespace torvi;
using namespace torvi::conc_std;

namespace {

// A temporary settings folder and fresh table caches for every test.
class ConcStd : public ::testing::Test {
protected:
    // BEAM and SLAB belong to the whole process, so rows cached by an earlier test would otherwise
    // answer in this one.
    void SetUp() override { reset_caches(); }
    void TearDown() override { reset_caches(); }

    // Returns void because the ASSERT macros leave by a plain return. The bytes go out unchanged,
    // so a test can store text that is neither JSON nor UTF-8. The destructor of f closes the file
    // before the caller reads the table.
    static void write_file(const StdTable& t, const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(settings_dir_path()));
        QFile f(t.path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QString settings_dir_path() { return QFileInfo(BEAM.path()).absolutePath(); }

    // The result refers into rows, so the vector must live as long as the reference is used. Fc is
    // compared exactly, which suits whole numbers such as 24. A missing row throws and so fails
    // the test instead of yielding a made-up row.
    static const Row& row_of(const std::vector<Row>& rows, const QString& kind, double fc) {
        for (const auto& r : rows)
            if (r.kind == kind && r.Fc == fc) return r;
        throw std::runtime_error("row not found");
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so both cache
    // resets happen while the temporary folder is in force.
    test::TempSettings settings;
};

// One expected default row. E is text so that it can be compared as printed and, through
// std::stod, as the exact double.
struct DefaultCase {
    bool light;
    double Fc, gamma;
    const char* E;  // two decimals
};

class DefaultRows : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(DefaultRows, GammaAndModulus) {
    const auto& c = GetParam();
    const auto rows = BEAM.default_rows();
    auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.light() == c.light && r.Fc == c.Fc; });
    ASSERT_NE(it, rows.end());
    EXPECT_EQ(it->gamma, c.gamma);
    EXPECT_EQ(fmt_fixed(it->E, 2), c.E);
    EXPECT_EQ(it->E, std::stod(c.E)) << "E is rounded to two decimals, not only shown so";
}

INSTANTIATE_TEST_SUITE_P(Telling, DefaultRows,
                         ::testing::Values(DefaultCase{false, 18, 24.0, "2.06"}, DefaultCase{false, 24, 24.0, "2.27"},
                                           DefaultCase{false, 36, 24.0, "2.59"}, DefaultCase{false, 39, 24.5, "2.78"},
                                           DefaultCase{false, 48, 24.5, "2.98"}, DefaultCase{false, 51, 25.0, "3.17"},
                                           DefaultCase{false, 60, 25.0, "3.35"}, DefaultCase{true, 18, 20.0, "1.41"},
                                           DefaultCase{true, 27, 20.0, "1.61"}, DefaultCase{true, 30, 21.0, "1.85"},
                                           DefaultCase{true, 36, 21.0, "1.96"}));

TEST(ConcStdTables, OrderAndDeformationFactor) {
    const auto beam = BEAM.default_rows();
    const auto slab = SLAB.default_rows();
    ASSERT_EQ(beam.size(), 22u);
    ASSERT_EQ(slab.size(), 22u);
    // Row order is part of the contract, since labels and the dialogs address rows by index: the
    // normal series comes first, then the lightweight one, each in the order of its constant.
    std::vector<std::pair<bool, double>> expected;
    for (double f : FC_NORMAL) expected.push_back({false, f});
    for (double f : FC_LIGHT) expected.push_back({true, f});
    for (size_t i = 0; i < beam.size(); ++i) {
        EXPECT_EQ(beam[i].light(), expected[i].first) << i;
        EXPECT_EQ(beam[i].Fc, expected[i].second) << i;
        EXPECT_EQ(beam[i].kdef, 8.0);
        EXPECT_EQ(slab[i].kdef, 16.0);
        // The two default tables differ in kdef alone, 8 for beams and 16 for slabs.
        EXPECT_EQ(slab[i].gamma, beam[i].gamma);
        EXPECT_EQ(slab[i].E, beam[i].E);
    }
    EXPECT_EQ(BEAM.file_name(), "std_concrete.json");
    EXPECT_EQ(SLAB.file_name(), "std_concrete_slab.json");
    EXPECT_EQ(default_rows(), beam);
}

TEST(ConcStdTables, PlainUnitWeightAtItsBoundaries) {
    struct {
        bool light;
        double Fc, gc;
    } cases[] = {{false, 36, 23.0},   {false, 36.0001, 23.5}, {false, 48, 23.5}, {false, 48.0001, 24.0},
                 {false, 60, 24.0},   {false, 18, 23.0},      {true, 27, 19.0},  {true, 27.0001, 20.0},
                 {true, 36, 20.0},    {true, 18, 19.0}};
    for (const auto& c : cases) EXPECT_EQ(_gc(c.light, c.Fc), c.gc) << c.light << " " << c.Fc;
    // The overload taking the kind as text must agree with the one taking a flag.
    EXPECT_EQ(_gc(QStringLiteral("軽量"), 30), 20.0);
    EXPECT_EQ(_gc(QStringLiteral("普通"), 30), 23.0);
}

TEST(ConcStdNotation, LabelAndParse) {
    EXPECT_EQ(label(21, false), "Fc21");
    EXPECT_EQ(label(21, true), "軽Fc21");
    EXPECT_EQ(label(22.5, false), "Fc22.5");
    // Accepted spellings: blanks around or inside the note, including the full-width space U+3000,
    // capital FC, a repeated lightweight prefix, and a bare number, which counts as normal
    // concrete.
    struct {
        const char* text;
        double Fc;
        bool light;
    } ok[] = {{"軽Fc21", 21, true}, {"  Fc 24  ", 24, false}, {"FC27", 27, false}, {"軽軽Fc18", 18, true},
              {"\u3000Fc22.5\u3000", 22.5, false}, {"30", 30, false}};
    for (const auto& c : ok) EXPECT_EQ(parse(QString::fromUtf8(c.text)), (FcNote{c.Fc, c.light})) << c.text;
    // A note without a number is refused, and so is nan, which would compare unequal to every Fc
    // in the table.
    for (const char* bad : {"", "   ", "Fc", "軽", "軽Fc", "Fcx", "Fcnan"})
        EXPECT_THROW(parse(QString::fromUtf8(bad)), InputError) << bad;
    // Whatever label writes for a table row, parse must read back to the same strength and kind.
    for (const auto& r : BEAM.default_rows()) {
        const auto back = parse(label(r.Fc, r.light()));
        EXPECT_EQ(back.Fc, r.Fc);
        EXPECT_EQ(back.light, r.light());
    }
}

TEST_F(ConcStd, LabelsFollowTheTable) {
    const QStringList l = labels();
    ASSERT_EQ(l.size(), 22);
    EXPECT_EQ(l.front(), "Fc18");
    // Index 14 is the last of the fifteen normal strengths, so the lightweight labels start at 15.
    EXPECT_EQ(l[14], "Fc60");
    EXPECT_EQ(l[15], "軽Fc18");
    EXPECT_EQ(l.back(), "軽Fc36");
}

TEST_F(ConcStd, LookupByKindAndFc) {
    EXPECT_FALSE(lookup(22, false));
    EXPECT_FALSE(lookup(39, true)) << "lightweight stops at Fc36";
    auto r = lookup(24, true);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, "軽量");
    EXPECT_EQ(r->Fc, 24);
    EXPECT_EQ(r->gamma, 20.0);
    // Fc matches within a small tolerance: a difference of 0.9e-9 is accepted on either side, 2e-9
    // is not.
    EXPECT_TRUE(lookup(24 + 0.9e-9, false));
    EXPECT_TRUE(lookup(24 - 0.9e-9, false));
    EXPECT_FALSE(lookup(24 + 2e-9, false));
    EXPECT_FALSE(SLAB.lookup(22, false));
    EXPECT_EQ(SLAB.lookup(24, false)->kdef, 16.0);
}

TEST_F(ConcStd, SavedRowChangesThatRowAlone) {
    // A file may hold a single row. It is laid over the defaults, so the other 21 rows keep their
    // built-in values.
    write_file(BEAM, R"([{"kind": "普通", "Fc": 24.0, "gamma": 23.5, "E": 2.2, "kdef": 10}])");
    const auto rows = BEAM.table();
    const auto defaults = BEAM.default_rows();
    ASSERT_EQ(rows.size(), 22u);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind == "普通" && rows[i].Fc == 24) {
            EXPECT_EQ(rows[i], (Row{"普通", 24, 23.5, 2.2, 10}));
        } else {
            EXPECT_EQ(rows[i], defaults[i]) << i;
        }
    }
    EXPECT_EQ(SLAB.table(), SLAB.default_rows()) << "the slab table has a file of its own";
}

TEST_F(ConcStd, FcWrittenAsTextStillMatches) {
    write_file(BEAM, R"([{"kind": "普通", "Fc": "24", "gamma": "23.5", "E": 2.2, "kdef": 10}])");
    ASSERT_TRUE(lookup(24, false));
    EXPECT_EQ(lookup(24, false)->gamma, 23.5);
}

// The Fc22 row neither adds a row nor stops the reading: the third row, which comes after it,
// still takes effect and wins over the first.
TEST_F(ConcStd, LaterSavedRowReplacesEarlierAndOutsideSeriesIsIgnored) {
    write_file(BEAM, R"([{"kind": "普通", "Fc": 24, "gamma": 1, "E": 1, "kdef": 1},
                         {"kind": "普通", "Fc": 22, "gamma": 9, "E": 9, "kdef": 9},
                         {"kind": "普通", "Fc": 24, "gamma": 2, "E": 3, "kdef": 4}])");
    const auto rows = BEAM.table();
    ASSERT_EQ(rows.size(), 22u);
    EXPECT_EQ(row_of(rows, "普通", 24), (Row{"普通", 24, 2, 3, 4}));
    EXPECT_FALSE(lookup(22, false));
}

// The first unreadable saved row and all rows after it fall back on their defaults; the rows
// before it keep their saved values. Zero or negative values count as unreadable: they would
// otherwise reach every RC check.
class PartialFile : public ConcStd, public ::testing::WithParamInterface<const char*> {};

TEST_P(PartialFile, UnreadableRowEndsTheReading) {
    // The parameter takes the place of the E entry in the second saved row; the row is otherwise
    // good.
    const QByteArray bad = GetParam();
    write_file(BEAM, R"([{"kind": "普通", "Fc": 18, "gamma": 30, "E": 3, "kdef": 5},
                         {"kind": "普通", "Fc": 21, "gamma": 30, )" + bad + R"(, "kdef": 5},
                         {"kind": "普通", "Fc": 24, "gamma": 30, "E": 3, "kdef": 5},
                         {"kind": "軽量", "Fc": 18, "gamma": 30, "E": 3, "kdef": 5}])");
    const auto rows = BEAM.table();
    const auto defaults = BEAM.default_rows();
    ASSERT_EQ(rows.size(), 22u);
    EXPECT_EQ(rows[0], (Row{"普通", 18, 30, 3, 5})) << "rows before the unreadable one keep their values";
    // The check runs over the lightweight rows too, because the last saved row is valid yet stands
    // after the unreadable one.
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i], defaults[i]) << i;
}

// Besides zero and negatives, these cover text that is no finite number, JSON types that are not
// numbers, and a row with no E key at all.
INSTANTIATE_TEST_SUITE_P(BadValues, PartialFile,
                         ::testing::Values(R"("E": 0)", R"("E": -2.1)", R"("E": 0.0)", R"("E": "x")", R"("E": null)",
                                           R"("E": "nan")", R"("E": "inf")", R"("E": true)", R"("E": [2])",
                                           R"("Ex": 2)"));

// Harsher than PartialFile: a later entry that lacks its kind or Fc, or is no object, also
// discards the good Fc24 row before it.
TEST_F(ConcStd, DamagedFilesLeaveAllDefaults) {
    const char* files[] = {
        "not json",
        "",
        R"({"kind": "普通", "Fc": 24, "gamma": 30, "E": 3, "kdef": 5})",
        R"([{"kind": "普通", "Fc": 24, "gamma": 30, "E": 3, "kdef": 5}, {"Fc": 27, "gamma": 1, "E": 1, "kdef": 1}])",
        R"([{"kind": "普通", "Fc": 24, "gamma": 30, "E": 3, "kdef": 5}, {"kind": "普通", "gamma": 1, "E": 1, "kdef": 1}])",
        R"([{"kind": "普通", "Fc": 24, "gamma": 30, "E": 3, "kdef": 5}, 7])",
        R"([{"kind": "普通", "Fc": "abc", "gamma": 30, "E": 3, "kdef": 5}])",
        "\xff\xfe[",
    };
    for (const char* f : files) {
        // Without this the rows cached in the previous round would be compared and the new file
        // would go unread.
        reset_caches();
        write_file(BEAM, f);
        EXPECT_EQ(BEAM.table(), BEAM.default_rows()) << f;
    }
}

TEST_F(ConcStd, ReadOnceThenCached) {
    EXPECT_EQ(BEAM.table(), BEAM.default_rows()) << "no file yet";
    write_file(BEAM, R"([{"kind": "普通", "Fc": 24, "gamma": 30, "E": 3, "kdef": 5}])");
    EXPECT_EQ(BEAM.table(), BEAM.default_rows()) << "a file written by another process is not seen";
    BEAM.reset_cache();
    EXPECT_EQ(row_of(BEAM.table(), "普通", 24).gamma, 30);
}

TEST_F(ConcStd, SaveWritesTheWholeTable) {
    auto rows = SLAB.default_rows();
    rows[3].E = 2.5;
    rows[20].gamma = 22.25;
    ASSERT_TRUE(SLAB.save(rows));
    // The saved rows are in force at once, with no cache reset in between.
    EXPECT_EQ(SLAB.table(), rows);
    EXPECT_TRUE(QFileInfo(SLAB.path()).absolutePath().startsWith(settings.appdata()));

    const ojson saved = read_json_file(SLAB.path());
    ASSERT_TRUE(saved.is_array());
    ASSERT_EQ(saved.size(), 22u);
    const ojson& first = saved[0];
    std::vector<std::string> keys;
    for (auto it = first.begin(); it != first.end(); ++it) keys.push_back(it.key());
    // The keys are compared as an ordered list, so their order in the file is fixed as well.
    EXPECT_EQ(keys, (std::vector<std::string>{"kind", "Fc", "gamma", "E", "kdef"}));
    QFile f(SLAB.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("\"kind\": \"普通\""))) << "non-ASCII kept as it is";
    EXPECT_TRUE(text.contains(QStringLiteral("\n  \"Fc\": 18.0,"))) << "indent 1, Fc a decimal number";

    // Dropping the cache forces the next call to read the disk, which shows that the file alone
    // carries the edits.
    reset_caches();
    EXPECT_EQ(SLAB.table(), rows) << "read back from the file";
    EXPECT_EQ(BEAM.table(), BEAM.default_rows());
}

TEST_F(ConcStd, FailedWriteKeepsTheValuesForThisProcess) {
    // The settings folder cannot be made: a file stands where its parent folder should be.
    QFile blocker(settings.appdata() + "/TORVI");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto rows = BEAM.default_rows();
    rows[0].kdef = 12;
    // A false return reports the failed write, yet the edited rows still replace the cached ones.
    EXPECT_FALSE(save(rows));
    EXPECT_EQ(table(), rows);
}

}  // namespace
