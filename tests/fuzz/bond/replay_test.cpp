// Every .rcf file of this folder goes through the window's reader, the engine, the views and the
// report. expect.json says per file what must come out: "unreadable" (the reader refuses it with
// a message), or per case "ok" (a result with finite numbers) or text the case's message contains.
// A file without an expectation fails, so a new seed says what it should do.
#include <cmath>

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "common/conditions/judge.h"
#include "core/input_error.h"
#include "tests/fuzz/bond/report_hooks.h"
#include "tests/fuzz/harness.h"
#include "tests/support/corpus_files.h"
#include "tests/support/test_support.h"
#include "tools/bond/bond_file.h"
#include "tools/bond/bond_views.h"

using namespace torvi;

namespace {

QString corpus() { return QDir(test::source_dir()).filePath("tests/fuzz/bond"); }

using fuzz::all_finite;

}  // namespace

TEST(BondFuzzReplay, EverySeedGivesAResultOrAClearMessage) {
    const auto [expect, files] = test::read_corpus(corpus(), "*.rcf");
    ASSERT_GE(files.size(), 20);
    for (auto it = expect.begin(); it != expect.end(); ++it)
        EXPECT_TRUE(files.contains(QString::fromStdString(it.key()))) << "no seed " << it.key();
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        judge::reset();
        const std::string key = name.toStdString();
        ASSERT_TRUE(expect.contains(key)) << "no expectation for " << key;
        const ojson& want = expect[key];
        bond::RcfData d;
        try {
            d = bond::read_rcf(QDir(corpus()).filePath(name));
        } catch (const std::exception& e) {
            EXPECT_EQ(want, "unreadable") << e.what();
            EXPECT_GT(std::strlen(e.what()), 0u);
            continue;
        }
        ASSERT_TRUE(want.is_array()) << "read although expected unreadable";
        judge::from_data(d.data);
        ASSERT_EQ(d.cases.size(), want.size());
        const QString report = form::build_report("RC梁 付着の検討", d.cases, bond::report_hooks());
        for (size_t i = 0; i < d.cases.size(); ++i) {
            const std::string w = want[i].get<std::string>();
            try {
                const bond::Result R = bond::calculate(d.cases[i]);
                EXPECT_EQ(w, "ok") << "case " << i << " calculated";
                const ojson j = bond::to_json(R);
                EXPECT_TRUE(all_finite(j)) << "case " << i;
                bool every = true;
                for (const auto& rows : {j["r1"], j["r2"], j["r3"]})
                    for (const auto& row : rows)
                        for (const auto& e : row["ends"])
                            if (!e.is_null()) every = every && e["ok"].get<bool>();
                EXPECT_EQ(R.all_ok, every) << "case " << i;
                EXPECT_FALSE(bond::summary(R).first.isEmpty());
            } catch (const InputError& e) {
                EXPECT_NE(std::string(e.what()).find(w), std::string::npos) << "case " << i << ": " << e.what();
                EXPECT_TRUE(report.contains("入力エラー：" + html_escape(e.message())));
            }
        }
    }
    judge::reset();
}
