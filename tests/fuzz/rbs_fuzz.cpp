// The stiffness .rbs file, a stiffness data file or a Varnolt project imported as new data: the
// window's reader, and what the window saves of it opening again as the same cases; then every
// case through the engine, the factor table, the final rows, the steps of window and report, the
// section drawing, and the report (one heading per case, a failing case as its error line). A
// case gives finite figures, or an input error with a message.
#include <variant>

#include "core/input_error.h"
#include "tests/fuzz/harness.h"
#include "tools/stiff/stiff_case.h"
#include "tools/stiff/stiff_draw.h"
#include "tools/stiff/stiff_report.h"

using namespace torvi;
using namespace torvi::stiff;

namespace {

// What the window writes of the cases it holds.
std::vector<ojson> saved_and_read(const std::vector<ojson>& cases) {
    const ojson d{{"app", APP_KEY}, {"version", 1}, {"cases", cases}, {"judge_limit", 1.0}};
    return fuzz::read_back([&] { return read_rbs(parse_json_bytes(QByteArray::fromStdString(dump_json(d, 1)))).cases; });
}

bool finite_op(const stiff_draw::Op& op) {
    return std::visit(
        [](const auto& o) {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, stiff_draw::RectOp> || std::is_same_v<T, stiff_draw::LineOp>)
                return std::isfinite(o.x0) && std::isfinite(o.y0) && std::isfinite(o.x1) && std::isfinite(o.y1);
            else if constexpr (std::is_same_v<T, stiff_draw::CircleOp>)
                return std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.r);
            else
                return std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.size);
        },
        op);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto read = fuzz::accepted([&] { return read_rbs_file(fuzz::scratch_file("case.rbs", data, size)); });
    if (!read) return 0;
    const RbsFile& f = *read;
    FUZZ_CHECK(!f.cases.empty());
    // An imported case may carry Ec 0, which the next reading fills from the table: from the
    // first save on, a case reads back as it was written.
    const std::vector<ojson> once = saved_and_read(f.cases);
    if (!f.imported) FUZZ_CHECK(once == f.cases);
    FUZZ_CHECK(saved_and_read(once) == once);

    size_t failed = 0;
    for (const ojson& c : f.cases) {
        try {
            const Result R = calculate(c);
            FUZZ_CHECK(fuzz::all_finite(to_json(R)));
            for (double v : phi_vals(R)) FUZZ_CHECK(std::isfinite(v));
            (void)phi_formulas(R);
            (void)final_rows(R);
            (void)final_lines(R);
            FUZZ_CHECK(!steps(c, R, false).empty());
            FUZZ_CHECK(!steps(c, R, true).empty());
            for (const stiff_draw::Op& op : stiff_draw::section_ops(R)) FUZZ_CHECK(finite_op(op));
        } catch (const InputError& e) {
            fuzz::expect_clear(e);
            ++failed;
        }
    }
    const QString report = build_report(f.cases);
    FUZZ_CHECK(size_t(report.count(QStringLiteral("<h2>"))) == f.cases.size());
    FUZZ_CHECK(size_t(report.count(QStringLiteral("</h2><p class=ng>入力エラー："))) == failed);
    return 0;
}
