// The stiffness tool in torvi-calc: reads a .rbs file (a stiffness data file or a Varnolt
// project, through the reader the window uses) and prints, per case, the stiffness result
// record, or {"error": message}.
#include <exception>

#include "core/data_file.h"
#include "tests/calc/calc_read.h"
#include "tests/calc/calc_tools.h"
#include "tools/stiff/stiff_case.h"

namespace torvi::calc {

int run_stiff(const QString& path, const char* app, const Options&, std::ostream& out) {
    const std::optional<ojson> data = read_whole(path, app, out);
    if (!data) return 1;
    stiff::RbsFile f;
    try {
        f = stiff::read_rbs(*data);
    } catch (const std::exception& e) {
        print_open_error(out, e.what());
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
