// Seed corpus replay: every .rcj file of the corpus goes through the reader and every case it
// holds through the engine. Each file gives either a clear reader message or, per case, a
// result or a clear input error, as its entry in expect.json says; nothing crashes and no
// result carries a number that is not finite. The good files are then swept leaf by leaf with
// hostile values, which must give the same two outcomes.
#include <gtest/gtest.h>

#include <QDir>

#include <cmath>
#include <functional>

#include "core/input_error.h"
#include "tests/fuzz/harness.h"
#include "tests/support/corpus_files.h"
#include "tools/rcjoint/joint_calc.h"
#include "tools/rcjoint/joint_file.h"

using namespace torvi;
using namespace torvi::rcjoint;

namespace {

const QString kCorpus = QStringLiteral(TORVI_RCJ_CORPUS);

using fuzz::all_finite;

// Runs one case; returns the input error's message, or "" for a result (checked finite).
std::string run_case(const ojson& c, bool* ok = nullptr, bool* undecided = nullptr) {
    try {
        const CalcResult r = calculate(c, 1.0);
        const ojson j = to_json(r);
        EXPECT_TRUE(all_finite(j)) << c.dump().substr(0, 200);
        if (ok) *ok = r.all_ok;
        if (undecided) *undecided = (r.X && r.X->undecided) || (r.Y && r.Y->undecided);
        return "";
    } catch (const InputError& e) {
        EXPECT_FALSE(std::string(e.what()).empty());
        return e.what();
    }
}

TEST(RcjointCorpus, EveryFileAsExpected) {
    const auto [expect, files] = test::read_corpus(kCorpus, "*.rcj");
    ASSERT_GE(files.size(), 10);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(expect.contains(name.toStdString())) << "every corpus file states its outcome";
        const ojson& e = expect[name.toStdString()];
        JointFile f;
        try {
            f = read_joint_file(kCorpus + "/" + name);
        } catch (const std::runtime_error& err) {
            ASSERT_TRUE(e.contains("reader")) << err.what();
            EXPECT_FALSE(std::string(err.what()).empty());
            EXPECT_NE(std::string(err.what()).find(e["reader"].get<std::string>()), std::string::npos) << err.what();
            continue;
        }
        ASSERT_FALSE(e.contains("reader")) << "read without complaint";
        ASSERT_EQ(f.cases.size(), e["cases"].size());
        for (size_t i = 0; i < f.cases.size(); ++i) {
            const ojson& want = e["cases"][i];
            bool ok = false, undecided = false;
            const std::string err = run_case(f.cases[i], &ok, &undecided);
            if (want.contains("error")) {
                EXPECT_NE(err, "") << i;
                EXPECT_NE(err.find(want["error"].get<std::string>()), std::string::npos) << err;
                continue;
            }
            EXPECT_EQ(err, "") << i;
            if (!want["ok"].is_null()) {
                EXPECT_EQ(ok, want["ok"].get<bool>()) << i;
            }
            if (want.contains("undecided")) {
                EXPECT_EQ(undecided, want["undecided"].get<bool>()) << i;
            }
        }
    }
}

// Every scalar leaf of a case, addressed by its JSON pointer.
void leaves(const ojson& j, const std::string& at, std::vector<std::string>& out) {
    if (j.is_object()) {
        for (const auto& [k, v] : j.items()) leaves(v, at + "/" + k, out);
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) leaves(j[i], at + "/" + std::to_string(i), out);
    } else {
        out.push_back(at);
    }
}

TEST(RcjointCorpus, HostileLeavesGiveAResultOrAClearMessage) {
    const ojson hostile[] = {"", "x", "-1", -1, 0, 0.0, 1e308, -1e308, nullptr, true, ojson::array(), ojson::object()};
    int results = 0, errors = 0;
    for (const char* name : {"good_samples.rcj", "good_lists.rcj", "good_inclined.rcj"}) {
        const JointFile f = read_joint_file(kCorpus + "/" + name);
        for (const ojson& c : f.cases) {
            std::vector<std::string> ptrs;
            leaves(c, "", ptrs);
            for (const auto& p : ptrs)
                for (const ojson& h : hostile) {
                    ojson m = c;
                    m[ojson::json_pointer(p)] = h;
                    SCOPED_TRACE(std::string(name) + " " + p + " = " + h.dump());
                    // Any other exception escapes here and fails the test.
                    (run_case(m).empty() ? results : errors) += 1;
                }
        }
    }
    EXPECT_GT(results, 0);
    EXPECT_GT(errors, 0);
}

}  // namespace
