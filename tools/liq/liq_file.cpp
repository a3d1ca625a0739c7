#include "tools/liq/liq_file.h"

#include <stdexcept>

#include "core/numbers.h"
#include "tools/liq/liq_calc.h"

namespace torvi::liq {

namespace {

// A typed value as written: a number when it reads as one, else unchanged; a number that is not
// finite as its text (JSON cannot hold it), a missing value as "".
ojson written(const ojson& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return "";
    if (it->is_number()) {
        const double x = it->get<double>();
        return finite(x) ? *it : ojson(float_text(x));
    }
    if (it->is_string())
        if (auto x = parse_number(it->get<std::string>())) return *x;
    return *it;
}

}  // namespace

std::vector<ojson> cases_of(const ojson& data) {
    check_envelope_list(data);
    for (const auto& stored : data.at("cases")) check_envelope_case(stored);
    std::vector<ojson> cases;
    for (const auto& stored : data.at("cases")) cases.push_back(upgrade_case(stored));
    return cases;
}

std::vector<ojson> read_cases(const QString& path) {
    try {
        return cases_of(read_json_file(path));
    } catch (const std::exception& e) {
        // A parse error quotes the bytes it stopped at, which need not be UTF-8; the message
        // is shown and written as text, so bad bytes become U+FFFD here.
        throw std::runtime_error(QString::fromUtf8(e.what()).toStdString());
    }
}

ojson file_case(const ojson& c) {
    const ojson base = new_case();
    ojson out = ojson::object();
    auto kept = [&](const char* key) {
        auto it = c.find(key);
        return it != c.end() ? *it : base.at(key);
    };
    out["title"] = kept("title");
    out["M"] = written(c, "M");
    out["gwl"] = written(c, "gwl");
    ojson accels = ojson::array();
    for (double a : sel_accels(c)) accels.push_back(a);
    out["accels"] = std::move(accels);
    out["split_gwl"] = kept("split_gwl");
    ojson layers = ojson::array();
    if (auto it = c.find("layers"); it != c.end() && it->is_array())
        for (const auto& l : *it) {
            if (!l.is_object()) continue;
            ojson layer = ojson::object();
            for (const char* k : {"z", "N", "g", "Fc"}) layer[k] = written(l, k);
            layers.push_back(std::move(layer));
        }
    out["layers"] = std::move(layers);
    out["comment"] = kept("comment");
    out["comment_print"] = kept("comment_print");
    return out;
}

ojson file_data(const std::vector<ojson>& cases) {
    ojson d = ojson::object();
    d["app"] = APP_NAME_IN_FILE;
    d["version"] = FILE_VERSION;
    ojson list = ojson::array();
    for (const auto& c : cases) list.push_back(file_case(c));
    d["cases"] = std::move(list);
    return d;
}

void write_cases(const QString& path, const std::vector<ojson>& cases) { write_json_file(path, file_data(cases), 1); }

}  // namespace torvi::liq
