// The liquefaction data file (.liq): the window's reader, the grid's row limit, and a write-back
// that opens again as the same stored values; then every case's numeric copy through the engine,
// the process text, the judgement and β tables, the grid's computed columns and the five charts,
// and the report (one heading per case, a failing case as its error line). A case gives finite
// figures with FL≦1 marking exactly the liquefied layers, or an input error with a message.
#include "core/input_error.h"
#include "tests/fuzz/harness.h"
#include "tools/liq/liq_charts.h"
#include "tools/liq/liq_file.h"
#include "tools/liq/liq_form.h"
#include "tools/liq/liq_plot.h"
#include "tools/liq/liq_report.h"
#include "tools/liq/liq_tables.h"

using namespace torvi;
using namespace torvi::liq;

namespace {

void check_result(const ojson& n, const LiqResult& R) {
    for (const auto& [a, s] : R.summ) {
        FUZZ_CHECK(std::isfinite(a) && std::isfinite(s.Dcy) && std::isfinite(s.PL) && std::isfinite(s.H_liq));
        FUZZ_CHECK(!s.dcy_text.empty());
        int liquefied = 0;
        for (int t : R.targets) {
            FUZZ_CHECK(t >= 0 && size_t(t) < R.rows.size());
            auto it = R.rows[size_t(t)].acc.find(a);
            if (it != R.rows[size_t(t)].acc.end() && it->second.liq) ++liquefied;
        }
        FUZZ_CHECK(s.n_liq == liquefied);
    }
    for (const LayerResult& r : R.rows) {
        FUZZ_CHECK(std::isfinite(r.z) && std::isfinite(r.sz) && std::isfinite(r.szp));
        for (const auto& [a, x] : r.acc) {
            FUZZ_CHECK(std::isfinite(x.td) && !std::isnan(x.FL));
            FUZZ_CHECK(x.liq == (x.FL <= 1));
            FUZZ_CHECK(std::isfinite(x.gcy) && std::isfinite(x.dcy) && std::isfinite(x.pl));
        }
        (void)soil_columns(r);
    }
    FUZZ_CHECK(!process_lines(n, R).isEmpty());
    (void)judge_cells(R);
    (void)beta_cells(R);
    for (const plot::ChartSpec& spec :
         {spec_profile(n, &R), spec_resist(&R), spec_gcy(&R), spec_dnf(&R), spec_beta(&R)}) {
        FUZZ_CHECK(!plot::to_svg(spec).isEmpty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto read = fuzz::accepted([&] { return read_cases(fuzz::scratch_file("case.liq", data, size)); });
    if (!read) return 0;
    const std::vector<ojson>& cases = *read;
    FUZZ_CHECK(!cases.empty());
    // The window opens a case only when its grid can hold the layers.
    for (const ojson& c : cases) {
        try {
            (void)convert_stored(c);
        } catch (const InputError& e) {
            fuzz::expect_clear(e);
            return 0;
        }
    }
    const QString again = fuzz::scratch().filePath("again.liq");
    write_cases(again, cases);
    const std::vector<ojson> back = fuzz::read_back([&] { return read_cases(again); });
    FUZZ_CHECK(back.size() == cases.size());
    for (size_t i = 0; i < cases.size(); ++i) FUZZ_CHECK(file_case(back[i]) == file_case(cases[i]));

    size_t failed = 0;
    for (const ojson& c : cases) {
        try {
            const ojson n = numeric_case(c);
            check_result(n, calculate(n));
        } catch (const InputError& e) {
            fuzz::expect_clear(e);
            ++failed;
        }
    }
    const QString report = build_report(cases);
    FUZZ_CHECK(size_t(report.count(QStringLiteral("<h2>"))) == cases.size());
    FUZZ_CHECK(size_t(report.count(QStringLiteral("</h2><p>入力エラー："))) == failed);
    return 0;
}
