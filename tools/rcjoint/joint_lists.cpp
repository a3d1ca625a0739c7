/*
 * Converts the lists between JSON objects keyed by mark and rows of text cells. The way to rows is
 * tolerant: a missing or wrongly typed value becomes an empty text. The way back goes through
 * convert, which walks the rows and calls a parser for each named one, and it is strict: the first
 * bad cell throws a RowError and no list is returned. Both ways address the cells by position, so
 * a change in column order must be made in the heading tables, the row builders and the parsers
 * together.
 */
#include "tools/rcjoint/joint_lists.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "core/numbers.h"
#include "tools/rcjoint/joint_case.h"
#include "tools/rcjoint/joint_read.h"

namespace torvi::rcjoint {

// A text is passed through unchanged, so a value stored as text is shown as it was stored. A
// number goes through the short form, so digits past the sixth are lost once the row is read back.
std::string number_text(const ojson* v) {
    if (!v || v->is_null()) return "";
    if (v->is_number()) return fmt_g(v->get<double>());
    if (v->is_string()) return v->get<std::string>();
    return "";
}

// Works on exactly three layers: a shorter array is filled up with zeros and entries past the
// third are ignored. [3, 2, 0] gives "3/2", and [3, 0, 2] gives "3/0/2" because only zeros at the
// end are dropped.
std::string count_text(const ojson* counts) {
    if (!counts || !counts->is_array() || counts->empty()) return "";
    std::vector<std::string> parts;
    for (size_t i = 0; i < 3; ++i) {
        const ojson* v = i < counts->size() ? &(*counts)[i] : nullptr;
        const double n = v && v->is_number() ? v->get<double>() : 0.0;
        parts.push_back(fmt_g(n));
    }
    // A zero first layer empties the whole text, even if later layers hold bars.
    if (parts[0] == "0") return "";
    while (parts.size() > 1 && parts.back() == "0") parts.pop_back();
    std::string s = parts[0];
    for (size_t i = 1; i < parts.size(); ++i) s += "/" + parts[i];
    return s;
}

// With both values missing the text is just "/", which read_dt takes back as 100 and 100.
std::string dt_text(const ojson* dtt, const ojson* dtb) { return number_text(dtt) + "/" + number_text(dtb); }

// The cells follow the order of BEAM_COLS. The name is empty, and convert skips a row in that
// state until a mark is typed in.
Row default_beam_row() { return {"", "400", "700", "Fc30", "D25", "3", "3", "3", "3", "100/100", "100/100"}; }

std::vector<Row> col_rows(const ojson* lst) {
    std::vector<Row> rows;
    if (!lst || !lst->is_object()) return rows;
    for (const auto& [mark, e] : lst->items())
        rows.push_back({mark, number_text(member(e, "Dx")), number_text(member(e, "Dy")), text(member(e, "fc"))});
    return rows;
}

std::vector<Row> beam_rows(const ojson* lst) {
    std::vector<Row> rows;
    if (!lst || !lst->is_object()) return rows;
    for (const auto& [mark, e] : lst->items()) {
        // An entry without this end gives a null pointer, which member passes on, so the counts
        // come out empty and the dt text as "/".
        const ojson* L = member(e, "L");
        const ojson* R = member(e, "R");
        // The order has to match BEAM_COLS and the cell numbers used in rows_to_beams.
        rows.push_back({mark, number_text(member(e, "bb")), number_text(member(e, "Db")), text(member(e, "fc")),
                        text(member(e, "dia")), count_text(member(L, "t")), count_text(member(L, "b")),
                        count_text(member(R, "t")), count_text(member(R, "b")),
                        dt_text(member(L, "dtt"), member(L, "dtb")), dt_text(member(R, "dtt"), member(R, "dtb"))});
    }
    return rows;
}

namespace {

// A row shorter than the table reads as blank cells instead of running past its end.
std::string cell(const Row& r, size_t i) { return i < r.size() ? trimmed(r[i]) : std::string(); }

// There is always at least one piece: an empty text gives one empty piece, and "3/" gives "3" and
// an empty one.
std::vector<std::string> split_slash(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t at = s.find('/', start);
        out.push_back(trimmed(s.substr(start, at == std::string::npos ? std::string::npos : at - start)));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

// Count text back to three counts; nothing when it is not up to three whole numbers ≥ 0 joined
// by / (a fourth layer is refused rather than dropped).
std::optional<std::array<long long, 3>> read_counts(const std::string& s) {
    // The array starts at zero, so an empty text means no bars and "3/2" gives 3, 2, 0.
    std::array<long long, 3> n{};
    if (s.empty()) return n;
    const auto parts = split_slash(s);
    if (parts.size() > 3) return std::nullopt;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        long long v = 0;
        const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), v);
        // from_chars stops at the first character it cannot use, so the end must be compared as
        // well: "2.5" would otherwise pass as 2. An empty piece, as in "3//1", is refused too.
        if (p.empty() || ec != std::errc() || end != p.data() + p.size() || v < 0 || v > 1000000000LL) return std::nullopt;
        n[i] = v;
    }
    return n;
}

// A blank or absent part keeps the default of 100, so "80" gives 80 and 100, and "/60" gives 100
// and 60. A part that is not a number refuses the whole cell.
std::optional<std::pair<double, double>> read_dt(const std::string& s) {
    const auto parts = split_slash(s);
    double v[2] = {100.0, 100.0};
    for (size_t i = 0; i < 2 && i < parts.size(); ++i) {
        if (parts[i].empty()) continue;
        const auto d = parse_number(parts[i]);
        if (!d) return std::nullopt;
        v[i] = *d;
    }
    return std::pair{v[0], v[1]};
}

ojson counts_json(const std::array<long long, 3>& n) { return ojson::array({n[0], n[1], n[2]}); }

template <class Fn>
ojson convert(const std::vector<Row>& rows, Fn&& one) {
    ojson out = ojson::object();
    std::set<std::string> seen;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string nm = cell(rows[i], 0);
        // A row without a mark is dropped before any of its other cells is checked.
        if (nm.empty()) continue;
        // Skipped rows count too, so the number matches the position in the table and the dialog
        // can select the right row.
        const int row = int(i + 1);
        // The check has to come before the assignment to out[nm], which would silently replace the
        // earlier entry of the same mark.
        if (!seen.insert(nm).second) throw RowError(row, "符号「" + nm + "」が重複しています");
        const std::string at = std::to_string(row) + "行目（" + nm + "）：";
        out[nm] = one(rows[i], row, at);
    }
    return out;
}

}  // namespace

ojson rows_to_cols(const std::vector<Row>& rows) {
    return convert(rows, [](const Row& r, int row, const std::string& at) {
        const auto dx = parse_number(cell(r, 1));
        const auto dy = parse_number(cell(r, 2));
        if (!dx || !dy) throw RowError(row, at + "Dx・Dy を数値で入力してください");
        const std::string fc = cell(r, 3);
        // An empty concrete label is accepted; any other must match one of the known labels
        // exactly.
        if (!fc.empty() && std::find(FC_LABELS.begin(), FC_LABELS.end(), fc) == FC_LABELS.end())
            throw RowError(row, at + "コンクリートは Fc30・軽Fc24 などの表記にしてください");
        return ojson{{"Dx", *dx}, {"Dy", *dy}, {"fc", fc}};
    });
}

ojson rows_to_beams(const std::vector<Row>& rows) {
    return convert(rows, [](const Row& r, int row, const std::string& at) {
        const std::string bad = at + "数値・本数（3/2 の形）を確認してください";
        const auto bb = parse_number(cell(r, 1));
        const auto Db = parse_number(cell(r, 2));
        if (!bb || !Db) throw RowError(row, bad);
        const std::string dia = cell(r, 4);
        if (!table_value(AREA, dia)) throw RowError(row, at + "主筋径は D25 などの表記にしてください");
        // Reads one beam end from three cell positions: top counts, bottom counts and the dt pair.
        // One bad cell among them fails the row.
        auto end = [&](size_t t, size_t b, size_t dt) {
            const auto nt = read_counts(cell(r, t));
            const auto nb = read_counts(cell(r, b));
            const auto d = read_dt(cell(r, dt));
            if (!nt || !nb || !d) throw RowError(row, bad);
            return ojson{{"t", counts_json(*nt)}, {"b", counts_json(*nb)}, {"dtt", d->first}, {"dtb", d->second}};
        };
        // The dt cells stand behind all four count cells, so the left end uses 5, 6 and 9 and the
        // right end 7, 8 and 10.
        ojson L = end(5, 6, 9);
        ojson R = end(7, 8, 10);
        return ojson{{"bb", *bb}, {"Db", *Db}, {"fc", cell(r, 3)}, {"dia", dia}, {"L", std::move(L)}, {"R", std::move(R)}};
    });
}

}  // namespace torvi::rcjoint
