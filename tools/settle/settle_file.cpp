/*
 * Turns a settlement data file into complete cases, and cases into the object to be written.
 * read_snk loads the JSON, parse_snk checks the envelope and sends each entry through
 * case_from_file, which fills gaps from the default case; snk_envelope builds the object for the
 * way out.
 */
#include "tools/settle/settle_file.h"

#include <stdexcept>

#include "core/input_error.h"
#include "tools/settle/settle_calc.h"

namespace torvi::settle {

ojson case_from_file(const ojson& stored) {
    if (!stored.is_object()) throw InputError("検討データの形式が正しくありません");
    ojson c = new_case("沈下1");
    // Only top-level keys are laid over: a stored `layers` list replaces the default list whole,
    // not row by row.
    for (auto it = stored.begin(); it != stored.end(); ++it) c[it.key()] = it.value();
    auto rows = [&](const char* key) -> size_t {
        const ojson& v = c[key];
        return v.is_array() ? v.size() : 0;
    };
    auto refuse = [&](const std::string& what, size_t n, int most) {
        // The title can be of any JSON type here, so one that is not a string is dumped as text
        // for the message.
        const ojson& t = c["title"];
        const std::string title = t.is_string() ? t.get<std::string>() : t.dump(-1, ' ', false, ojson::error_handler_t::replace);
        throw InputError("検討データ「" + title + "」の" + what + "は " + std::to_string(n) + " 行あります（最大 " +
                         std::to_string(most) + " 行まで）");
    };
    if (rows("layers") > size_t(MAX_LAYER)) refuse("地層", rows("layers"), MAX_LAYER);
    if (rows("soils") > size_t(MAX_SOIL)) refuse("土質定数表", rows("soils"), MAX_SOIL);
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
    // Made an array first, so that no cases gives an empty list and not null; parse_snk refuses a
    // file with either.
    d["cases"] = ojson::array();
    for (const ojson& c : cases) d["cases"].push_back(c);
    return d;
}

}  // namespace torvi::settle
