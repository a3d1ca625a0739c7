// The paste of a range copied from a spreadsheet into the liquefaction soil grid: the first byte
// picks the column and the row pasted at, the rest is the clipboard text, pasted over the sample
// case's grid as the grid does it. Every line kept holds at most the columns from there to Fc,
// each a number or blank; a result within the grid's row limit gives the layers the window
// judges, and their judgement is a result or an input error naming a grid No.
#include "core/input_error.h"
#include "core/numbers.h"
#include "tests/fuzz/harness.h"
#include "tools/liq/liq_calc.h"
#include "tools/liq/liq_form.h"

using namespace torvi;
using namespace torvi::liq;

namespace {

// The grid rows of a case, as the window writes them, with the blank last row.
GridRows grid_of(const ojson& c) {
    GridRows rows;
    for (const ojson& l : c["layers"])
        rows.push_back({shown_value(l, "z"), shown_value(l, "N"), shown_value(l, "g"), shown_value(l, "Fc")});
    rows.push_back(GridRow{});
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int j = data[0] % 4;
    const int k = (data[0] / 4) % 24;
    const QString clipboard = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    static const ojson sample = new_case();
    const GridRows before = grid_of(sample);

    const PasteLines p = paste_lines(clipboard, j);
    if (p.ordinary) {
        FUZZ_CHECK(p.lines.empty());
        return 0;
    }
    for (const QStringList& line : p.lines) {
        FUZZ_CHECK(line.size() >= 1 && line.size() <= 4 - j);
        bool any = false;
        for (const QString& cell : line) {
            FUZZ_CHECK(cell.isEmpty() || parse_number(cell).has_value());
            any = any || !cell.isEmpty();
        }
        FUZZ_CHECK(any);
    }
    if (p.lines.empty()) return 0;
    const GridRows rows = apply_paste(before, std::min(k, int(before.size()) - 1), j, p.lines);
    FUZZ_CHECK(rows.size() >= before.size());
    const GridRows used = without_trailing_blanks(rows);
    if (int(used.size()) > MAX_SOIL_ROWS) {
        FUZZ_CHECK(!row_limit_message(int(used.size())).isEmpty());
        return 0;
    }
    ojson c = sample;
    c["layers"] = form_layers(used);
    const std::vector<int> nos = layer_grid_nos(used);
    FUZZ_CHECK(nos.size() == c["layers"].size());
    try {
        const LiqResult R = calculate(numeric_copy(c, nos));
        for (const LayerResult& r : R.rows)
            for (const auto& [a, x] : r.acc) FUZZ_CHECK(std::isfinite(x.td) && x.liq == (x.FL <= 1));
    } catch (const InputError& e) {
        fuzz::expect_clear(e);
        FUZZ_CHECK(!grid_message(e.message(), nos).isEmpty());
    }
    return 0;
}
