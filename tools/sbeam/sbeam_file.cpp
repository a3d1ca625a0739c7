/*
 * Turns the JSON of a data file into checked, upgraded cases with their load table and settings,
 * and builds the JSON object to be saved. parse_sbm refuses wrong or oversized input first, then
 * upgrades each case, reads the load table and ties the loads to it, and last picks up the
 * optional settings. Everything is gathered in a local SbmData, so an exception leaves the caller
 * with no partial result.
 */
#include "tools/sbeam/sbeam_file.h"

#include <cmath>

#include "core/input_error.h"
#include "core/numbers.h"
#include "tools/beam/beam_case.h"
#include "tools/beam/beam_rules.h"
#include "tools/sbeam/sbeam_case.h"

namespace torvi::sbeam_file {

SbmData read_sbm(const QString& path) { return parse_sbm(read_json_file(path)); }

namespace {

// What a stored value counts as when tested for truth (a limit of 0, "" or null means none).
bool counts_as_false(const ojson& v) {
    if (v.is_null()) return true;
    if (v.is_boolean()) return !v.get<bool>();
    if (v.is_number()) return v.get<double>() == 0.0;
    if (v.is_string()) return v.get<std::string>().empty();
    return v.empty();
}

// The limit a stored value gives, by the rule of judge::from_data but without setting it.
std::optional<double> stored_limit(const ojson& data) {
    const auto it = data.find("judge_limit");
    // Missing, null, 0, false and "" all mean the default of 1.0, whereas a negative or unreadable
    // value gives no limit. So "0.95" gives 0.95, 0 gives 1.0 and -1 gives none.
    if (it == data.end() || counts_as_false(*it)) return 1.0;
    std::optional<double> v;
    if (it->is_boolean()) v = 1.0;
    else if (it->is_number()) v = it->get<double>();
    else if (it->is_string()) v = parse_number(it->get<std::string>());
    if (v && finite(*v) && *v > 0.0) return v;
    return std::nullopt;
}

ojson read_load_table(const ojson& data) {
    ojson out = ojson::array();
    if (!data.contains("floor_loads") || !data["floor_loads"].is_array()) return out;
    int rowno = 0;
    for (const ojson& e : data["floor_loads"]) {
        // Skipped entries are counted too, so the number in a message is the entry's position in
        // the file.
        ++rowno;
        if (!e.is_object()) continue;
        std::string code;
        if (e.contains("code") && e["code"].is_string()) code = e["code"].get<std::string>();
        else if (e.contains("code") && !e["code"].is_null()) code = e["code"].dump();
        // A w that is not a number (true, a word) is refused with the row it stands in.
        const std::string what =
            "荷重表 " + std::to_string(rowno) + "行目" + (code.empty() ? "" : "（" + code + "）") + "の荷重 w";
        if (e.contains("w") && e["w"].is_boolean()) throw InputError(what + " を確認してください");
        ojson row = ojson::object();
        row["code"] = code;
        row["w"] = beam::number_or(e, "w", 0.0, what.c_str());
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace

SbmData parse_sbm(const ojson& data) {
    if (!data.is_object()) throw InputError("データファイルの形式が正しくありません");
    refuse_other_tool(data, QString::fromLatin1(APP));
    if (!data.contains("cases") || !data["cases"].is_array()) throw InputError("検討データがありません");
    // Sizes are checked before any case is upgraded, so an oversized file is refused without that
    // work.
    if (data["cases"].size() > MAX_CASES)
        throw InputError(QStringLiteral("検討データが多すぎます（%1 件まで）").arg(MAX_CASES));
    if (data.contains("floor_loads") && data["floor_loads"].is_array() && data["floor_loads"].size() > MAX_TABLE_ROWS)
        throw InputError(QStringLiteral("floor_loads の行が多すぎます（%1 行まで）").arg(MAX_TABLE_ROWS));
    SbmData out;
    int no = 0;
    for (const ojson& stored : data["cases"]) {
        ++no;
        if (!stored.is_object()) throw InputError(QStringLiteral("%1番目の検討データの形式が正しくありません").arg(no));
        ojson c = sbeam::upgrade_case(stored);
        // Counted after the upgrade, because an older case has no spans array until upgrade_case
        // builds one.
        const size_t n = c.contains("spans") && c["spans"].is_array() ? c["spans"].size() : 0;
        // The window's span rows hold five spans: a sixth could not be edited and would be lost.
        if (n > size_t(MAX_SPANS))
            throw InputError(QStringLiteral("検討データ「%1」のスパン数が %2 を超えています")
                                 .arg(QString::fromStdString(get_string(c, "title")))
                                 .arg(MAX_SPANS));
        out.cases.push_back(std::move(c));
    }
    if (out.cases.empty()) throw InputError("検討データがありません");
    out.floor_loads = read_load_table(data);
    // Needs both the cases and the table complete, as it gives the loads tied to a code their
    // current w.
    beam_rules::sync_ltab(out.cases, out.floor_loads, std::nullopt);
    out.judge_limit = stored_limit(data);
    out.fb_mode = fb_c::DEFAULT;
    if (data.contains("fb_c_mode") && data["fb_c_mode"].is_string())
        out.fb_mode = fb_c::mode_of(data["fb_c_mode"].get<std::string>()).value_or(fb_c::DEFAULT);
    if (data.contains("std_joint") && data["std_joint"].is_object())
        out.std_joint = sbeam::std_table_from_json(data["std_joint"]);
    return out;
}

ojson sbm_envelope(const std::vector<ojson>& cases, const ojson& floor_loads, const sbeam::StdTable& std_joint,
                   double judge_limit, fb_c::Mode fb_mode) {
    ojson d = ojson::object();
    d["app"] = APP;
    d["version"] = VERSION;
    d["cases"] = ojson(cases);
    // Anything but an array is written as an empty table, which read_load_table reads back as no
    // rows.
    d["floor_loads"] = floor_loads.is_array() ? floor_loads : ojson::array();
    d["std_joint"] = sbeam::std_table_json(std_joint);
    d["judge_limit"] = judge_limit;
    d["fb_c_mode"] = std::string(fb_c::key(fb_mode));
    return d;
}

}  // namespace torvi::sbeam_file
