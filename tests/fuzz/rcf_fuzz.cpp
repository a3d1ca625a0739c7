// The bond data file (.rcf): the window's reader, then, with the file's judgement limit, every
// case through the engine, the judgement line, the four result tables and the steps, and the
// report the form-tool window writes (one heading per case, a failing case as its error line).
// A case gives finite figures whose overall verdict agrees with every bar end's, or an input
// error with a message.
#include "common/conditions/judge.h"
#include "common/form_model.h"
#include "core/input_error.h"
#include "tests/fuzz/bond/report_hooks.h"
#include "tests/fuzz/harness.h"
#include "tools/bond/bond_file.h"
#include "tools/bond/bond_views.h"

using namespace torvi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto read = fuzz::accepted([&] { return bond::read_rcf(fuzz::scratch_file("case.rcf", data, size)); });
    if (!read) return 0;
    const bond::RcfData& d = *read;
    FUZZ_CHECK(!d.cases.empty());
    judge::reset();
    judge::from_data(d.data);
    size_t failed = 0;
    for (const ojson& c : d.cases) {
        try {
            const bond::Result R = bond::calculate(c);
            const ojson j = bond::to_json(R);
            FUZZ_CHECK(fuzz::all_finite(j));
            bool every = true;
            for (const auto& rows : {j["r1"], j["r2"], j["r3"]})
                for (const auto& row : rows)
                    for (const auto& e : row["ends"])
                        if (!e.is_null()) every = every && e["ok"].get<bool>();
            FUZZ_CHECK(R.all_ok == every);
            const form::Summary s = bond::summary(R);
            FUZZ_CHECK(!s.first.isEmpty() && s.second == R.all_ok);
            (void)bond::result_tables(R);
            (void)bond::steps(R);
        } catch (const InputError& e) {
            fuzz::expect_clear(e);
            ++failed;
        }
    }
    const QString report = form::build_report(QStringLiteral("RC梁 付着の検討"), d.cases, bond::report_hooks());
    FUZZ_CHECK(size_t(report.count(QStringLiteral("<h2>"))) == d.cases.size());
    FUZZ_CHECK(size_t(report.count(QStringLiteral("</h2><p class=\"ng\">入力エラー："))) == failed);
    judge::reset();
    return 0;
}
