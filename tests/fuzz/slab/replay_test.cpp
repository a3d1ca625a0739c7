// Every .rcs file of this folder goes through the slab reader and the engine. expect.json says per
// file what must come out: "unreadable" (the reader refuses it with a message), or per case "ok"
// (a result with finite numbers whose overall verdict agrees with its checks) or text the case's
// message contains. A case grade the file's bar table overrides (case_bad_grade) is no error: the
// table's grade governs. Every readable file also writes, reads and writes again to the same bytes.
#include <cmath>
#include <cstring>

#include <QDir>

#include <gtest/gtest.h>

#include "common/conditions/judge.h"
#include "common/materials/rebar.h"
#include "core/input_error.h"
#include "tests/fuzz/harness.h"
#include "tests/support/corpus_files.h"
#include "tests/support/test_support.h"
#include "tools/slab/slab_file.h"

using namespace torvi;

namespace {

QString corpus() { return QDir(test::source_dir()).filePath("tests/fuzz/slab"); }

using fuzz::all_finite;

}  // namespace

TEST(SlabCorpus, EverySeedGivesAResultOrAClearMessage) {
    test::TempSettings settings;
    const auto [expect, files] = test::read_corpus(corpus(), "*.rcs");
    for (auto it = expect.begin(); it != expect.end(); ++it)
        EXPECT_TRUE(files.contains(QString::fromStdString(it.key()))) << "no seed " << it.key();
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        judge::reset();
        const std::string key = name.toStdString();
        ASSERT_TRUE(expect.contains(key)) << "no expectation for " << key;
        const ojson& want = expect[key];
        slab_file::RcsData d;
        try {
            d = slab_file::read_rcs(QDir(corpus()).filePath(name));
        } catch (const std::exception& e) {
            EXPECT_EQ(want, "unreadable") << e.what();
            EXPECT_GT(std::strlen(e.what()), 0u);
            continue;
        }
        ASSERT_TRUE(want.is_array()) << "read although expected unreadable";
        ASSERT_EQ(d.cases.size(), want.size());
        for (size_t i = 0; i < d.cases.size(); ++i) {
            const std::string w = want[i].get<std::string>();
            try {
                const slab::SlabResult R = slab::calculate(d.cases[i]);
                EXPECT_EQ(w, "ok") << "case " << i << " calculated";
                EXPECT_TRUE(all_finite(slab::to_json(R))) << "case " << i;
                bool every = true;
                for (const auto& [label, ok] : R.checks) every = every && ok;
                EXPECT_EQ(R.all_ok, every);
            } catch (const InputError& e) {
                EXPECT_NE(std::string(e.what()).find(w), std::string::npos) << "case " << i << ": " << e.what();
            }
        }
        const std::string once = dump_json(slab_file::rcs_envelope(d.cases, d.rebar_table, 1.0), slab_file::INDENT);
        const slab_file::RcsData again = slab_file::parse_rcs(ojson::parse(once));
        EXPECT_EQ(dump_json(slab_file::rcs_envelope(again.cases, again.rebar_table, 1.0), slab_file::INDENT), once);
    }
}

TEST(SlabFile, OlderFileWithoutTableNamesTheGradesThatChange) {
    test::TempSettings settings;
    const slab_file::RcsData d = slab_file::read_rcs(QDir(corpus()).filePath("good_old_no_table.rcs"));
    EXPECT_FALSE(d.had_table);
    const QStringList lines = slab_file::old_grade_lines(d.cases, d.rebar_table);
    EXPECT_EQ(lines, (QStringList{"検討1：D10 SD345 → SD295", "検討1：D13 SD345 → SD295"}));
    EXPECT_EQ(d.cases[0].dt_top, 35.0);
    // The case now calculates with the table's SD295 for D10: ft 195.
    EXPECT_EQ(slab::calculate(d.cases[0]).pos[1].ft, 195);

    const slab_file::RcsData r = slab_file::read_rcs(QDir(corpus()).filePath("good_range_table.rcs"));
    EXPECT_TRUE(r.had_table);
    EXPECT_EQ(r.rebar_table[0].dump(), R"(["D10","SD345",11.0])");

    QStringList many;
    for (int i = 0; i < 20; ++i) many << QStringLiteral("検討%1：D10 SD345 → SD295").arg(i);
    const QString notice = rebar_table::old_grade_notice(many);
    EXPECT_TRUE(notice.endsWith("検討14：D10 SD345 → SD295\n…"));
    EXPECT_FALSE(notice.contains("検討15："));
}

TEST(SlabFile, WrittenFileHoldsTheTableTwiceAndIndentTwo) {
    const ojson table = slab::default_rebar_table();
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("a.rcs");
    slab_file::write_rcs(file, {slab::sample_case(), slab::blank_slab()}, table, 0.9);
    const ojson j = read_json_file(file);
    EXPECT_EQ(j["app"], "ZIVuvi");
    EXPECT_EQ(j["cases"][1]["rebar_table"], table);
    EXPECT_EQ(j["judge_limit"], 0.9);
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"app", "version", "rebar_table", "cases", "judge_limit"}));
    EXPECT_EQ(dump_json(j, 2).substr(0, 10), "{\n  \"app\":");
}
