#include "tools/bond/bond_file.h"

#include <exception>

#include "common/conditions/judge.h"
#include "common/form_model.h"
#include "tools/bond/bond_calc.h"

namespace torvi::bond {

RcfData read_rcf(const QString& path) {
    RcfData d;
    d.data = read_json_file(path);
    d.cases = form::read_cases(d.data, [](const ojson& c) { return upgrade_case(c); });
    return d;
}

std::vector<ojson> calculate_file(const QString& path) {
    RcfData d = read_rcf(path);
    judge::from_data(d.data);
    std::vector<ojson> out;
    out.reserve(d.cases.size());
    for (const ojson& c : d.cases) {
        try {
            out.push_back(to_json(calculate(c)));
        } catch (const std::exception& e) {
            out.push_back(ojson{{"error", e.what()}});
        }
    }
    return out;
}

}  // namespace torvi::bond
