// The settlement tool in torvi-calc: reads the .snk envelope through the data-file conversion
// and prints, per case, the conditions, the layers, the convergence and the settlements (the
// passes too with --full), or {"error": message}.
#include <exception>

#include "core/data_file.h"
#include "tests/calc/calc_read.h"
#include "tests/calc/calc_tools.h"
#include "tools/settle/settle_calc.h"
#include "tools/settle/settle_file.h"

namespace torvi::calc {

int run_settle(const QString& path, const char* app, const Options& opt, std::ostream& out) {
    const std::optional<ojson> data = read_whole(path, app, out);
    if (!data) return 1;
    std::vector<ojson> cases;
    try {
        cases = settle::parse_snk(*data);
    } catch (const std::exception& e) {
        print_open_error(out, e.what());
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
