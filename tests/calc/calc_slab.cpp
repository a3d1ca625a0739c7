// The slab tool in torvi-calc: reads the .rcs file with the window's reader (cases, bar table,
// judgement limit) and prints the calculation of every case, or {"error": message}.
#include <exception>

#include "common/conditions/judge.h"
#include "core/data_file.h"
#include "tests/calc/calc_read.h"
#include "tests/calc/calc_tools.h"
#include "tools/slab/slab_calc.h"
#include "tools/slab/slab_file.h"

namespace torvi::calc {

int run_slab(const QString& path, const char* app, const Options&, std::ostream& out) {
    const std::optional<ojson> data = read_whole(path, app, out);
    if (!data) return 1;
    slab_file::RcsData d;
    try {
        d = slab_file::parse_rcs(*data);
    } catch (const std::exception& e) {
        print_open_error(out, e.what());
        return 1;
    }
    ojson lim = ojson::object();
    if (!d.judge_limit.is_null()) lim["judge_limit"] = d.judge_limit;
    judge::from_data(lim);
    for (const auto& c : d.cases) {
        ojson rec = ojson::object();
        rec["title"] = c.title;
        try {
            ojson res = slab::to_json(slab::calculate(c));
            for (auto it = res.begin(); it != res.end(); ++it) rec[it.key()] = std::move(it.value());
        } catch (const std::exception& e) {
            rec = ojson{{"error", e.what()}};
        }
        out << dump_json(rec, -1) << "\n";
    }
    return 0;
}

}  // namespace torvi::calc
