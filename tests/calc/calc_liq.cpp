// The liquefaction tool in torvi-calc: reads the .liq envelope, brings each case up to date,
// makes the numeric copy that the report judges and prints M, gwl, rn, accels, warn, summ and
// rows (with their acc) per case, or {"error": message}.
#include <exception>

#include "core/data_file.h"
#include "tests/calc/calc_read.h"
#include "tests/calc/calc_tools.h"
#include "tools/liq/liq_calc.h"
#include "tools/liq/liq_file.h"

namespace torvi::calc {

int run_liq(const QString& path, const char* app, const Options&, std::ostream& out) {
    const std::optional<ojson> data = read_whole(path, app, out);
    if (!data) return 1;
    std::vector<ojson> cases;
    try {
        cases = liq::cases_of(*data);
    } catch (const std::exception& e) {
        print_open_error(out, e.what());
        return 1;
    }
    for (const auto& c : cases) {
        ojson rec;
        try {
            rec = liq::to_json(liq::calculate(liq::numeric_case(c)));
        } catch (const std::exception& e) {
            rec = ojson{{"error", e.what()}};
        }
        out << dump_json(rec, -1) << "\n";
    }
    return 0;
}

}  // namespace torvi::calc
