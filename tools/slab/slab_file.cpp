/*
 * Converts the JSON of a slab file to typed cases and back. Reading checks the outer shape and the
 * size caps first, then converts the cases one by one and gives them all one normalised bar table.
 * The result is built in a local value, so an exception on the way leaves the caller with nothing
 * half read. Writing builds the whole envelope before the file is written.
 */
#include "tools/slab/slab_file.h"

#include "common/materials/rebar.h"
#include "core/input_error.h"

namespace torvi::slab_file {

RcsData read_rcs(const QString& path) { return parse_rcs(read_json_file(path)); }

RcsData parse_rcs(const ojson& data) {
    if (!data.is_object()) throw InputError("データファイルの形式が正しくありません");
    if (!data.contains("cases") || !data["cases"].is_array()) throw InputError("検討データがありません");
    if (data["cases"].size() > MAX_CASES)
        throw InputError(QStringLiteral("検討データが多すぎます（%1 件まで）").arg(MAX_CASES));
    // A missing table becomes null. A value that is not an array skips the row cap and leaves
    // had_table false.
    const ojson stored_table = data.contains("rebar_table") ? data["rebar_table"] : ojson();
    if (stored_table.is_array() && stored_table.size() > MAX_TABLE_ROWS)
        throw InputError(QStringLiteral("rebar_table の行が多すぎます（%1 行まで）").arg(MAX_TABLE_ROWS));
    RcsData out;
    int no = 0;
    for (const ojson& stored : data["cases"]) {
        ++no;
        if (!stored.is_object()) throw InputError(QStringLiteral("%1番目の検討データの形式が正しくありません").arg(no));
        out.cases.push_back(slab::SlabInput::from_dict(stored));
    }
    if (out.cases.empty()) throw InputError("検討データがありません");
    // Judged on the stored value, not on the normalised table, so it tells what the file itself
    // held.
    out.had_table = stored_table.is_array() && !stored_table.empty();
    out.rebar_table = rebar_table::to_json(rebar_table::normalize(stored_table, slab::slab_dias(), slab::rebar_od));
    // Overwrites whatever table from_dict took from a case, so the cases and the envelope agree.
    for (auto& c : out.cases) c.rebar_table = out.rebar_table;
    out.judge_limit = data.contains("judge_limit") ? data["judge_limit"] : ojson();
    return out;
}

QStringList old_grade_lines(const std::vector<slab::SlabInput>& cases, const ojson& table) {
    QStringList lines;
    for (const auto& c : cases) {
        for (const auto pos : slab::POSITIONS) {
            std::vector<std::string> bars;
            if (auto it = c.bars.find(std::string(pos)); it != c.bars.end()) bars.push_back(it->second.bar);
            if (auto it = c.bars2.find(std::string(pos)); it != c.bars2.end() && it->second.bar != slab::NONE)
                bars.push_back(it->second.bar);
            for (const auto& bar : bars)
                for (const auto& size : slab::bar_parts(bar)) {
                    const auto e = rebar_table::lookup(table, size);
                    // A size to which the table gives no grade falls back to the case's grade and
                    // so yields no line.
                    const std::string now = e.grade ? *e.grade : c.grade;
                    if (now == c.grade) continue;
                    const QString line = QStringLiteral("%1：%2 %3 → %4")
                                             .arg(QString::fromStdString(c.title), QString::fromStdString(size),
                                                  QString::fromStdString(c.grade), QString::fromStdString(now));
                    // The title is part of the line, so the same change in two cases gives two
                    // lines if their titles differ and one if they are equal.
                    if (!lines.contains(line)) lines << line;
                }
        }
    }
    return lines;
}

ojson rcs_envelope(const std::vector<slab::SlabInput>& cases, const ojson& rebar_table, double judge_limit) {
    ojson d = ojson::object();
    d["app"] = "ZIVuvi";
    d["version"] = 1;
    d["rebar_table"] = rebar_table;
    ojson list = ojson::array();
    for (const auto& c : cases) {
        ojson rec = c.to_dict();
        // Replaces any table to_dict wrote, so each record carries the envelope's.
        rec["rebar_table"] = rebar_table;
        list.push_back(std::move(rec));
    }
    d["cases"] = std::move(list);
    d["judge_limit"] = judge_limit;
    return d;
}

void write_rcs(const QString& path, const std::vector<slab::SlabInput>& cases, const ojson& rebar_table,
               double judge_limit) {
    write_json_file(path, rcs_envelope(cases, rebar_table, judge_limit), INDENT);
}

}  // namespace torvi::slab_file
