/*
 * Turns JSON data into a list of crane cases and wraps such a list for writing. Reading checks the
 * outer shape and the number of cases first, then takes the cases one by one: limits, upgrade,
 * limits again. The first failure throws an InputError and no partial list is returned. Writing
 * goes through an envelope that adds the app and version marks.
 */
#include "tools/crane/crane_file.h"

#include "core/input_error.h"
#include "tools/crane/crane_case.h"

namespace torvi::crane_file {

namespace {

// "検討データ「CG1」" for a titled case, else its place in the list ("3番目の検討データ").
QString case_name(const ojson& c, int no) {
    if (c.is_object())
        if (auto it = c.find("title"); it != c.end() && it->is_string() && !it->get<std::string>().empty())
            return QStringLiteral("検討データ「%1」").arg(QString::fromStdString(it->get<std::string>()));
    return QStringLiteral("%1番目の検討データ").arg(no);
}

// A missing key or a value that is not an array counts as 0, so only a real array can exceed a
// limit.
size_t count(const ojson& c, const char* key) {
    auto it = c.find(key);
    return it != c.end() && it->is_array() ? it->size() : 0;
}

}  // namespace

CrnData read_crn(const QString& path) { return parse_crn(read_json_file(path)); }

void check_crn_list(const ojson& data) {
    if (!data.is_object()) throw InputError("データファイルの形式が正しくありません");
    auto cases = data.find("cases");
    if (cases == data.end() || !cases->is_array() || cases->empty()) throw InputError("検討データがありません");
    if (cases->size() > MAX_CASES) throw InputError(cases_limit_message());
}

ojson read_crn_case(const ojson& stored, size_t no) {
    const QString name = case_name(stored, int(no));
    // The name is built before this test because the message needs it; a non-object is named by
    // its place in the list.
    if (!stored.is_object()) throw InputError(QStringLiteral("%1の形式が正しくありません").arg(name));
    // The counts first: the upgrade rebuilds every span and wheel it is given.
    auto too_many = [&](const ojson& c) {
        if (count(c, "spans") > size_t(MAX_SPANS))
            throw InputError(QStringLiteral("%1のスパン数が %2 を超えています").arg(name).arg(MAX_SPANS));
        if (count(c, "wheels") > size_t(MAX_WHEELS))
            throw InputError(QStringLiteral("%1の車輪数が %2 を超えています").arg(name).arg(MAX_WHEELS));
    };
    too_many(stored);
    ojson c;
    try {
        c = crane::upgrade_case(stored);
    } catch (const InputError& e) {
        throw InputError(QStringLiteral("%1：%2").arg(name, e.message()));
    }
    // Counted again because the upgraded case is a new object, and a list absent from the stored
    // form counted as 0 above.
    too_many(c);
    return c;
}

CrnData parse_crn(const ojson& data) {
    check_crn_list(data);
    CrnData out;
    size_t no = 0;
    // Numbers start at 1: an untitled first case is reported as 1番目.
    for (const ojson& stored : data["cases"]) out.cases.push_back(read_crn_case(stored, ++no));
    auto jl = data.find("judge_limit");
    // An absent limit becomes JSON null, which keeps it distinct from a stored number.
    out.judge_limit = jl != data.end() ? *jl : ojson(nullptr);
    return out;
}

ojson crn_envelope(const std::vector<ojson>& cases, double judge_limit) {
    ojson d = ojson::object();
    d["app"] = APP;
    d["version"] = VERSION;
    d["cases"] = ojson(cases);
    d["judge_limit"] = judge_limit;
    return d;
}

void write_crn(const QString& path, const std::vector<ojson>& cases, double judge_limit) {
    write_json_file(path, crn_envelope(cases, judge_limit), 1);
}

}  // namespace torvi::crane_file
