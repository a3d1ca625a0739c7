/*
 * Reads a beam data file into an RcbData and builds the JSON envelope that is written back.
 * Reading goes from the JSON root through shape and size checks, then case by case through
 * beam::case_from_file, and last through the tables and settings, which get defaults where the
 * file has none. Key order is carried over from the input so that saving keeps the layout of the
 * file. A separate helper lists where the grades stored in cases differ from those of the rebar
 * table.
 */
#include "tools/beam/beam_file.h"

#include "common/materials/rebar.h"
#include "core/input_error.h"
#include "tools/beam/beam_calc.h"

namespace torvi::beam_file {

RcbData read_rcb(const QString& path) { return parse_rcb(read_json_file(path)); }

namespace {
// The keys of `stored` first, in their stored order, then the keys the reading added, so that a
// file written by this program reads back and writes again byte for byte.
ojson in_stored_order(const ojson& c, const ojson& stored) {
    // With stored keys b, a, x and c holding a, b, d the result is b, a, d: x is dropped because c
    // lacks it, and the values always come from c.
    ojson out = ojson::object();
    for (auto it = stored.begin(); it != stored.end(); ++it)
        if (c.contains(it.key())) out[it.key()] = c[it.key()];
    for (auto it = c.begin(); it != c.end(); ++it)
        if (!out.contains(it.key())) out[it.key()] = it.value();
    return out;
}
}  // namespace

// Throws InputError at the first fault, so a caller never gets a partly filled result. `data` is
// const, and operator[] on a const object must not be given a missing key, hence the contains()
// test before each access.
RcbData parse_rcb(const ojson& data) {
    if (!data.is_object()) throw InputError("データファイルの形式が正しくありません");
    if (!data.contains("cases") || !data["cases"].is_array()) throw InputError("検討データがありません");
    if (data["cases"].size() > MAX_CASES)
        throw InputError(QStringLiteral("検討データが多すぎます（%1 件まで）").arg(MAX_CASES));
    // Only arrays are measured here; a table of another type passes and is treated further down as
    // having no rows.
    for (const char* key : {"rebar_table", "floor_loads"})
        if (data.contains(key) && data[key].is_array() && data[key].size() > MAX_TABLE_ROWS)
            throw InputError(QStringLiteral("%1 の行が多すぎます（%2 行まで）").arg(key).arg(MAX_TABLE_ROWS));
    RcbData out;
    // Counted from 1 for the message, since an entry that is not an object has no title to name it
    // by.
    int no = 0;
    for (const ojson& stored : data["cases"]) {
        ++no;
        if (!stored.is_object()) throw InputError(QStringLiteral("%1番目の検討データの形式が正しくありません").arg(no));
        ojson c = in_stored_order(beam::case_from_file(stored), stored);
        // The call above orders only the top level of the case, so each span object is reordered
        // on its own. Spans are paired by index, and the loop stops at the shorter of the two
        // lists.
        if (stored.contains("spans") && stored["spans"].is_array() && c["spans"].is_array())
            for (size_t i = 0; i < c["spans"].size() && i < stored["spans"].size(); ++i)
                if (stored["spans"][i].is_object()) c["spans"][i] = in_stored_order(c["spans"][i], stored["spans"][i]);
        const ojson& spans = beam::spans_of(c);
        const QString title = QString::fromStdString(beam::text_or(c, "title", ""));
        if (spans.empty()) throw InputError(QStringLiteral("検討データ「%1」にスパンがありません").arg(title));
        if (int(spans.size()) > MAX_SPANS)
            throw InputError(QStringLiteral("検討データ「%1」のスパン数が %2 を超えています").arg(title).arg(MAX_SPANS));
        if (c.contains("axes") && c["axes"].is_array() && int(c["axes"].size()) > MAX_AXES)
            throw InputError(QStringLiteral("検討データ「%1」の軸名称が %2 を超えています").arg(title).arg(MAX_AXES));
        for (const ojson& s : spans)
            if (s.contains("loads") && s["loads"].is_array() && int(s["loads"].size()) > MAX_LOADS)
                throw InputError(
                    QStringLiteral("検討データ「%1」に荷重形が %2 を超える梁があります").arg(title).arg(MAX_LOADS));
        // Moved only after the last check, because title and spans are read from c until then.
        out.cases.push_back(std::move(c));
    }
    // Reached with an empty "cases" array, for which the loop above never ran.
    if (out.cases.empty()) throw InputError("検討データがありません");
    const ojson stored_table = data.contains("rebar_table") ? data["rebar_table"] : ojson(nullptr);
    // Set when the file has no usable table: the key is missing, is not an array, or is an empty
    // array.
    out.old = !stored_table.is_array() || stored_table.empty();
    out.rebar_table = rebar_table::to_json(rebar_table::normalize(
        stored_table, beam::rc_dias(), [](const std::string& dia) { return beam::layer_pitch(dia); }));
    // Starts from the defaults and lays the stored keys over them, so a file holding only some
    // settings keeps the default for the rest. Keys unknown to the defaults are kept too.
    out.auto_rebar = beam::AUTO_REBAR_DEFAULT;
    if (data.contains("auto_rebar") && data["auto_rebar"].is_object())
        for (auto it = data["auto_rebar"].begin(); it != data["auto_rebar"].end(); ++it) out.auto_rebar[it.key()] = it.value();
    out.floor_loads = ojson::array();
    if (data.contains("floor_loads") && data["floor_loads"].is_array()) {
        int rowno = 0;
        for (const ojson& e : data["floor_loads"]) {
            // Counted before entries that are not objects are skipped, so the number in an error
            // message is the row's place in the file.
            ++rowno;
            if (!e.is_object()) continue;
            ojson row = ojson::object();
            std::string code;
            if (e.contains("code") && e["code"].is_string()) code = e["code"].get<std::string>();
            else if (e.contains("code") && !e["code"].is_null()) code = e["code"].dump();
            row["code"] = code;
            // A w that is not a number (true, a word) is refused with the row it stands in.
            const std::string what = "荷重表 " + std::to_string(rowno) + "行目" + (code.empty() ? "" : "（" + code + "）") + "の荷重 w";
            if (e.contains("w") && e["w"].is_boolean()) throw InputError(what + " を確認してください");
            row["w"] = beam::number_or(e, "w", 0.0, what.c_str());
            out.floor_loads.push_back(row);
        }
    }
    // Passed on as stored, whatever its type; null tells the caller that the file has none.
    out.judge_limit = data.contains("judge_limit") ? data["judge_limit"] : ojson(nullptr);
    return out;
}

// The keys are set in the order they are to appear in the file. judge_limit must be a number here,
// so a null from parse_rcb has to be resolved before the call. An empty case list is written
// without complaint, but parse_rcb refuses it on reading.
ojson rcb_envelope(const std::vector<ojson>& cases, const ojson& rebar_table, const ojson& floor_loads,
                   const ojson& auto_rebar, double judge_limit) {
    ojson d = ojson::object();
    d["app"] = "ZIDoru";
    d["version"] = 1;
    d["rebar_table"] = rebar_table;
    d["cases"] = ojson(cases);
    d["floor_loads"] = floor_loads;
    d["auto_rebar"] = auto_rebar;
    d["judge_limit"] = judge_limit;
    return d;
}

// The grades are stored once per case while the bars are looked up per span, so every span is
// compared with the table. Cases without a text grade under a key give no line for it.
QStringList old_grade_lines(const std::vector<ojson>& cases, const ojson& table) {
    QStringList lines;
    for (const ojson& c : cases) {
        const QString title = QString::fromStdString(beam::text_or(c, "title", ""));
        const int n = int(beam::spans_of(c).size());
        for (int s = 0; s < n; ++s) {
            struct Kind {
                const char* name;
                std::string bar;
                const char* key;
            };
            for (const Kind& k : {Kind{"主筋", beam::main_bar(c, s), "main_grade"}, Kind{"ST.", beam::st_bar(c, s), "st_grade"}}) {
                if (!c.contains(k.key) || !c[k.key].is_string()) continue;
                const std::string old = c[k.key].get<std::string>();
                const auto e = rebar_table::lookup(table, k.bar);
                // A bar for which the table gives no grade has nothing to compare with and is
                // passed over, like one whose grade agrees.
                if (!e.grade || *e.grade == old) continue;
                // All five texts go into one arg() call, which replaces the places in a single
                // pass, so a percent sign with a digit in a title is left alone.
                const QString line = QStringLiteral("%1：%2 %3 %4 → %5")
                                         .arg(title, QString::fromUtf8(k.name), QString::fromStdString(k.bar),
                                              QString::fromStdString(old), QString::fromStdString(*e.grade));
                // Spans of a case that share a bar yield the same text, which is listed once, at
                // its first place.
                if (!lines.contains(line)) lines << line;
            }
        }
    }
    return lines;
}

}  // namespace torvi::beam_file
