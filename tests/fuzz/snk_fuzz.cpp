// The settlement data file (.snk): the window's reader and a write-back that opens again as the
// same cases; every case shown in the form's entries and taken back from them; then every case
// through the engine, the key results, the three result tables and the convergence chart, and
// its report block. A case gives sound passes with finite settlements, or an input error with a
// message.
#include "core/input_error.h"
#include "tests/fuzz/harness.h"
#include "tools/settle/settle_calc.h"
#include "tools/settle/settle_file.h"
#include "tools/settle/settle_report.h"
#include "tools/settle/settle_view.h"

using namespace torvi;
using namespace torvi::settle;

namespace {

bool finite(std::initializer_list<double> v) {
    for (double x : v)
        if (!std::isfinite(x)) return false;
    return true;
}

// What a window could show from the result without meeting a number that is not one or a
// broken invariant of the passes.
void check_sound(const SettleResult& r) {
    const Cond& c = r.cond;
    for (double v : {c.B_m, c.L_m, c.Bp_m, c.Lp_m, c.n, c.A_m2, c.N_kN, c.Df_m}) FUZZ_CHECK(std::isfinite(v) && v > 0);
    FUZZ_CHECK(std::isfinite(c.q_kN_m2));
    FUZZ_CHECK(!r.layers.empty() && r.layers.size() <= size_t(MAX_LAYER));
    for (const LayerResult& l : r.layers) {
        FUZZ_CHECK(l.H_m > 0 && l.Es1_kN_m2 > 0 && l.nu >= 0 && l.nu <= 0.5);
        FUZZ_CHECK(finite({l.zc_m, l.Vs_m_s, l.Es1_kN_m2, l.d, l.F1, l.F2, l.Is, l.Is1}));
    }
    FUZZ_CHECK(r.n_iter >= 1 && r.n_iter <= MAX_ITER);
    FUZZ_CHECK(r.iters.size() == size_t(r.n_iter) + 1);
    FUZZ_CHECK(r.converged == (r.maxdiff < TOL_MM));
    if (!r.converged) FUZZ_CHECK(r.n_iter == MAX_ITER);
    for (const Pass& p : r.iters) {
        FUZZ_CHECK(p.rows.size() == r.layers.size());
        for (const PassRow& row : p.rows) {
            FUZZ_CHECK(finite({row.Es_kN_m2, row.SE_mm, row.SE1_mm, row.dc_mm, row.dm_mm}));
            if (row.ratio) FUZZ_CHECK(*row.ratio > 0 && *row.ratio <= 1.0);
        }
    }
    const Totals& t = r.result;
    for (double v : {t.dc_mm, t.dm_mm, t.avg_mm}) FUZZ_CHECK(std::isfinite(v) && v >= 0);
    FUZZ_CHECK(t.kv_c_kN_m3.has_value() == (t.dc_mm > 0));
    FUZZ_CHECK(t.kv_m_kN_m3.has_value() == (t.dm_mm > 0));
    FUZZ_CHECK(t.kv_avg_kN_m3.has_value() == (t.avg_mm > 0));
    FUZZ_CHECK(fuzz::all_finite(to_json(r, true)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto read = fuzz::accepted([&] { return parse_snk(parse_json_bytes(fuzz::bytes_of(data, size))); });
    if (!read) return 0;
    const std::vector<ojson>& cases = *read;
    FUZZ_CHECK(!cases.empty());
    const QByteArray written = QByteArray::fromStdString(dump_json(snk_envelope(cases), 1));
    FUZZ_CHECK(fuzz::read_back([&] { return parse_snk(parse_json_bytes(written)); }) == cases);
    for (const ojson& c : cases) {
        // The form shows the case and stores what it shows; shown again, it stores the same.
        ojson shown = c;
        apply_form(shown, form_texts(c));
        ojson twice = shown;
        apply_form(twice, form_texts(shown));
        FUZZ_CHECK(twice == shown);
        for (const ojson* one : {&c, static_cast<const ojson*>(&shown)}) {
            try {
                const SettleResult r = calculate(*one);
                check_sound(r);
                const ResultTexts t = result_texts(r);
                FUZZ_CHECK(t.converged == r.converged);
                FUZZ_CHECK(t.his_rows.size() >= r.iters.size());
                const ChartSeries s = chart_series(r);
                FUZZ_CHECK(s.sum_dc.size() == r.iters.size() && s.sum_dm.size() == r.iters.size());
                FUZZ_CHECK(std::isfinite(s.vmax) && s.vmax > 0);
                FUZZ_CHECK(!report_case(*one, r).isEmpty());
            } catch (const InputError& e) {
                fuzz::expect_clear(e);
            }
        }
    }
    return 0;
}
