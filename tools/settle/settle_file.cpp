#include "tools/settle/settle_file.h"

#include <stdexcept>

#include "core/input_error.h"
#include "tools/settle/settle_calc.h"

namespace torvi::settle {

ojson case_from_file(const ojson& stored) {
    if (!stored.is_object()) throw InputError("検討データの形式が正しくありません");
    ojson c = new_case("沈下1");
    for (auto it = stored.begin(); it != stored.end(); ++it) c[it.key()] = it.value();
    return c;
}

std::vector<ojson> parse_snk(const ojson& data) {
    if (!data.is_object()) throw InputError("データファイルの形式が正しくありません");
    auto it = data.find("cases");
    if (it == data.end() || !it->is_array()) throw InputError("検討データがありません");
    if (it->empty()) throw InputError("検討データがありません");
    std::vector<ojson> cases;
    cases.reserve(it->size());
    for (const ojson& stored : *it) cases.push_back(case_from_file(stored));
    return cases;
}

std::vector<ojson> read_snk(const QString& path) { return parse_snk(read_json_file(path)); }

ojson snk_envelope(const std::vector<ojson>& cases) {
    ojson d = ojson::object();
    d["app"] = APP;
    d["version"] = VERSION;
    d["cases"] = ojson::array();
    for (const ojson& c : cases) d["cases"].push_back(c);
    return d;
}

}  // namespace torvi::settle
