// The liquefaction tool in torvi-calc: reads the .liq envelope, brings each case up to date,
// makes the numeric copy that the report judges and prints M, gwl, rn, accels, warn, summ and
// rows (with their acc) per case, or {"error": message}.
#include <exception>

#include "core/data_file.h"
#include "tests/calc/calc_tools.h"
#include "tools/liq/liq_calc.h"
#include "tools/liq/liq_file.h"

namespace torvi::calc {

int run_liq(const QString& path, const Options&, std::ostream& out) {
    std::vector<ojson> cases;
    try {
        cases = liq::read_cases(path);
    } catch (const std::exception& e) {
        out << dump_json(ojson{{"error", std::string("ファイルを開けませんでした。\n") + e.what()}}, -1) << "\n";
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
