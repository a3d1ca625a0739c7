// The stiffness tool in torvi-calc: reads a .rbs file (a stiffness data file or a Varnolt
// project, through the reader the window uses) and prints, per case, the stiffness result
// record, or {"error": message}.
#include <exception>

#include "core/data_file.h"
#include "tests/calc/calc_tools.h"
#include "tools/stiff/stiff_case.h"

namespace torvi::calc {

int run_stiff(const QString& path, const Options&, std::ostream& out) {
    stiff::RbsFile f;
    try {
        f = stiff::read_rbs_file(path);
    } catch (const std::exception& e) {
        out << dump_json(ojson{{"error", std::string("ファイルを開けませんでした。\n") + e.what()}}, -1) << "\n";
        return 1;
    }
    for (const auto& c : f.cases) {
        ojson rec;
        try {
            rec = stiff::to_json(stiff::calculate(c));
        } catch (const std::exception& e) {
            rec = ojson{{"error", e.what()}};
        }
        out << dump_json(rec, -1) << "\n";
    }
    return 0;
}

}  // namespace torvi::calc
