// The engine fixtures of the corpora whose replays state no outcome per case: every file named
// in the folder's expect.json goes through torvi-calc, and each case must give what the table
// says: "ok" (a result, passing where the tool judges), "NG" (a result that fails) or a part of
// its input error; a file "unreadable" is refused. Each fixture is a sample case changed in one
// value that no structure has, which the engine once took for a result.
#include <gtest/gtest.h>

#include <QDir>

#include "core/data_file.h"
#include "tests/support/calc_run.h"
#include "tests/support/test_support.h"

using namespace torvi;

namespace {

struct Corpus {
    const char* key;     // torvi-calc's tool key
    const char* folder;  // below the source folder
};

const Corpus CORPORA[] = {
    {"crane", "tests/fuzz/crane/crn"}, {"settle", "tests/fuzz/settle"}, {"stiff", "tests/fuzz/stiff"},
    {"beam", "tests/fuzz/beam"},       {"sbeam", "tests/fuzz/sbeam"},
};

void PrintTo(const Corpus& c, std::ostream* os) { *os << c.key; }

// The verdict of a case's record where the tool gives one.
std::optional<bool> verdict(const ojson& rec) {
    if (rec.contains("all_ok") && rec["all_ok"].is_boolean()) return rec["all_ok"].get<bool>();
    return std::nullopt;
}

struct EngineFixtures : ::testing::TestWithParam<Corpus> {
    test::TempSettings settings;
};

TEST_P(EngineFixtures, EveryCaseAsExpected) {
    const QDir dir(test::source_dir() + "/" + GetParam().folder);
    const ojson expect = read_json_file(dir.filePath("expect.json"));
    ASSERT_FALSE(expect.empty());
    for (auto it = expect.begin(); it != expect.end(); ++it) {
        SCOPED_TRACE(it.key());
        const ojson& want = it.value();
        const test::CalcRun r =
            test::run_torvi_calc(QStringLiteral(TORVI_CALC_EXE),
                                 {GetParam().key, dir.filePath(QString::fromStdString(it.key()))});
        if (want == "unreadable") {
            EXPECT_EQ(r.code, 1);
            ASSERT_EQ(r.lines.size(), 1u);
            EXPECT_FALSE(r.lines[0].value("error", std::string()).empty());
            continue;
        }
        ASSERT_EQ(r.code, 0);
        ASSERT_EQ(r.lines.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            const std::string w = want[i].get<std::string>();
            const ojson& rec = r.lines[i];
            const std::string error = rec.contains("error") && rec["error"].is_string() ? rec["error"].get<std::string>() : "";
            if (w == "ok" || w == "NG") {
                EXPECT_EQ(error, "") << "case " << i;
                if (const auto ok = verdict(rec)) {
                    EXPECT_EQ(*ok, w == "ok") << "case " << i;
                }
            } else {
                EXPECT_NE(error.find(w), std::string::npos) << "case " << i << ": " << (error.empty() ? rec.dump().substr(0, 200) : error);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, EngineFixtures, ::testing::ValuesIn(CORPORA),
                         [](const auto& info) { return std::string(info.param.key); });

}  // namespace
