// Replays the seed corpus of tests/fuzz/stiff through the readers: .rbs files (stiffness data
// files and Varnolt projects) through the file reader and the engine, std_*.json through the
// standard table's reader. A file named good_* must read, bad_* must fail with a reason;
// std_good_* must change the table, std_bad_* must leave it at its defaults. No file may crash
// a reader, and no calculated value may come out as anything but a finite number.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <exception>
#include <string>

#include "core/input_error.h"
#include "tests/support/test_support.h"
#include "tools/stiff/stiff_case.h"
#include "tools/stiff/stiff_std.h"

using namespace torvi;
using namespace torvi::stiff;

namespace {

QDir corpus() { return QDir(test::source_dir() + "/tests/fuzz/stiff"); }

bool all_numbers_finite(const ojson& j) {
    if (j.is_number_float()) return std::isfinite(j.get<double>());
    if (j.is_structured())
        for (const auto& e : j)
            if (!all_numbers_finite(e)) return false;
    return true;
}

class StiffCorpus : public ::testing::Test {
protected:
    void SetUp() override { std_reset(); }
    void TearDown() override { std_reset(); }
    test::TempSettings settings;
};

}  // namespace

TEST_F(StiffCorpus, EveryProjectOrDataFileReadsOrFailsClearly) {
    const QStringList files = corpus().entryList({"*.rbs"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << corpus().path().toStdString();
    int good = 0, bad = 0;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const bool expect_good = name.startsWith("good_");
        ASSERT_TRUE(expect_good || name.startsWith("bad_")) << "corpus files are named good_* or bad_*";
        RbsFile f;
        try {
            f = read_rbs_file(corpus().filePath(name));
        } catch (const std::exception& e) {
            EXPECT_FALSE(expect_good) << e.what();
            EXPECT_GT(std::string(e.what()).size(), 0u);
            // The reason is shown and printed: it must be valid UTF-8 even when the file is not.
            EXPECT_NO_THROW((void)ojson(e.what()).dump());
            ++bad;
            continue;
        }
        EXPECT_TRUE(expect_good) << "read without a complaint";
        ASSERT_FALSE(f.cases.empty());
        ++good;
        for (const ojson& c : f.cases) {
            // An imported case may carry Ec 0 (no modulus from the project), which the next
            // reading of the saved file fills from the table; cases of a data file are stable.
            if (!f.imported) {
                EXPECT_EQ(upgrade_case(c).dump(), c.dump()) << "an upgraded case changes on a second upgrade";
            }
            try {
                const ojson r = to_json(calculate(c));
                EXPECT_TRUE(all_numbers_finite(r)) << r.dump();
            } catch (const InputError& e) {
                const std::string m = e.what();
                EXPECT_FALSE(m.empty());
                EXPECT_EQ(m.find("nan"), std::string::npos) << m;
            } catch (const std::exception& e) {
                ADD_FAILURE() << "not an input error: " << e.what();
            }
        }
    }
    EXPECT_GT(good, 0);
    EXPECT_GT(bad, 0);
}

TEST_F(StiffCorpus, EveryStandardTableFileGivesAValidTable) {
    const QStringList files = corpus().entryList({"std_*.json"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    const QString target = QDir(settings.appdata()).filePath("TORVI/" + STD_FILE);
    const StdTable defaults = std_defaults();
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const bool expect_good = name.startsWith("std_good_");
        ASSERT_TRUE(expect_good || name.startsWith("std_bad_"));
        ASSERT_TRUE(test::write_bytes(target, test::read_bytes(corpus().filePath(name))));
        std_reset();
        const auto t = std_table();
        ASSERT_EQ(t->rows.size(), defaults.rows.size());
        for (size_t i = 0; i < t->rows.size(); ++i) {
            EXPECT_EQ(t->rows[i].kind, defaults.rows[i].kind);
            EXPECT_EQ(t->rows[i].Fc, defaults.rows[i].Fc);
            EXPECT_TRUE(std::isfinite(t->rows[i].gamma) && t->rows[i].gamma > 0);
            EXPECT_TRUE(std::isfinite(t->rows[i].E) && t->rows[i].E > 0);
        }
        EXPECT_TRUE(t->nu >= 0 && t->nu < 0.5);
        EXPECT_GT(t->kappa, 0);
        if (expect_good) {
            EXPECT_NE(*t, defaults);
        } else {
            EXPECT_EQ(*t, defaults);
        }
        EXPECT_EQ(fc_labels().size(), 22);
    }
}
