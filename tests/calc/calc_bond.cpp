// The bond tool in torvi-calc: the window's reader (the form-tool envelope with the bond upgrade
// and the file's judgement limit), then one result record per case, or {"error": message}.
#include <exception>

#include "core/data_file.h"
#include "tests/calc/calc_tools.h"
#include "tools/bond/bond_file.h"

namespace torvi::calc {

int run_bond(const QString& path, const Options&, std::ostream& out) {
    std::vector<ojson> recs;
    try {
        recs = bond::calculate_file(path);
    } catch (const std::exception& e) {
        out << dump_json(ojson{{"error", std::string("ファイルを開けませんでした。\n") + e.what()}}, -1) << "\n";
        return 1;
    }
    for (const ojson& r : recs) out << dump_json(r, -1) << "\n";
    return 0;
}

}  // namespace torvi::calc
