// The settlement tool in torvi-calc: reads the .snk envelope through the data-file conversion
// and prints, per case, the conditions, the layers, the convergence and the settlements (the
// passes too with --full), or {"error": message}.
#include <exception>

#include "core/data_file.h"
#include "tests/calc/calc_tools.h"
#include "tools/settle/settle_calc.h"
#include "tools/settle/settle_file.h"

namespace torvi::calc {

int run_settle(const QString& path, const Options& opt, std::ostream& out) {
    std::vector<ojson> cases;
    try {
        cases = settle::read_snk(path);
    } catch (const std::exception& e) {
        out << dump_json(ojson{{"error", std::string("ファイルを開けませんでした。\n") + e.what()}}, -1) << "\n";
        return 1;
    }
    for (const ojson& c : cases) {
        ojson rec;
        try {
            rec = settle::to_json(settle::calculate(c), opt.full);
        } catch (const std::exception& e) {
            rec = ojson{{"error", e.what()}};
        }
        out << dump_json(rec, -1) << "\n";
    }
    return 0;
}

}  // namespace torvi::calc
