// Seed corpus replay: every file of tests/fuzz/ss7 goes through the import's reading and list
// making and, when they succeed, through the case making; each file gives the outcome its entry
// in expect.json states (a number of cases, or the reader's message), never a crash and never a
// silent success of a malformed file.
#include <gtest/gtest.h>

#include <QDir>

#include <cmath>

#include "core/input_error.h"
#include "tests/fuzz/harness.h"
#include "tests/support/corpus_files.h"
#include "tools/rcjoint/joint_case.h"
#include "tools/rcjoint/ss7_import.h"

using namespace torvi;
using namespace torvi::rcjoint;

namespace {

const QString kCorpus = QStringLiteral(TORVI_SS7_CORPUS);

using fuzz::all_finite;

TEST(Ss7Corpus, EveryFileAsExpected) {
    const auto [expect, files] = test::read_corpus(kCorpus, "*.csv");
    ASSERT_GE(files.size(), 10);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(expect.contains(name.toStdString())) << "every corpus file states its outcome";
        const ojson& e = expect[name.toStdString()];
        try {
            const Ss7Read r = read_ss7({kCorpus + "/" + name});
            ojson shown = new_case("SS7");
            const ListsStep ls = lists_step(r, shown);
            const CasesStep cs = cases_step(r, ls, {shown}, shown, true, joints(r.P).size());
            ASSERT_TRUE(e.contains("cases")) << "read although malformed";
            EXPECT_EQ(cs.fresh.size(), e["cases"].get<size_t>());
            EXPECT_EQ(r.P.missing, e.value("missing", std::vector<std::string>{}));
            for (size_t i : cs.fresh) EXPECT_TRUE(all_finite(cs.merged[i])) << cs.merged[i]["title"];
        } catch (const InputError& err) {
            ASSERT_TRUE(e.contains("error")) << err.what();
            EXPECT_EQ(std::string(err.what()), e["error"].get<std::string>());
        }
    }
}

}  // namespace
