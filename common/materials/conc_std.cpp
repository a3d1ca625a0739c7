/*
 * Computes default concrete properties and overlays them with values saved as JSON. The first use
 * of a table reads its file, passes the result with fresh defaults through read_rows and caches
 * the outcome; label lists and lookups then work on copies of that cache. Saving replaces the
 * cache before the file, so readers see new values whatever happens on disk. The two tables differ
 * in file name and deformation factor, and each has its own mutex and cache.
 */
#include "common/materials/conc_std.h"

#include <cmath>
#include <exception>

#include "core/input_error.h"
#include "core/numbers.h"
#include "core/settings_dir.h"
#include "core/text.h"

namespace torvi::conc_std {

const std::vector<QString> KINDS = {KIND_NORMAL, KIND_LIGHT};
const std::vector<double> FC_NORMAL = {18, 21, 24, 27, 30, 33, 36, 39, 42, 45, 48, 51, 54, 57, 60};
const std::vector<double> FC_LIGHT = {18, 21, 24, 27, 30, 33, 36};

// Construction only stores the name and the factor; no file is touched until table() is first
// called.
const StdTable BEAM(QStringLiteral("std_concrete.json"), KDEF);
const StdTable SLAB(QStringLiteral("std_concrete_slab.json"), KDEF_SLAB);

namespace {

constexpr double FC_TOL = 1e-9;

// A saved value as a number: JSON numbers and number texts ("24"); booleans and anything
// else are no number.
std::optional<double> as_number(const ojson& v) {
    if (v.is_number()) {
        const double x = v.get<double>();
        return finite(x) ? std::optional<double>(x) : std::nullopt;
    }
    if (v.is_string()) return parse_number(v.get<std::string>());
    return std::nullopt;
}

// γ, E or kdef of a saved row: a finite number greater than 0, or nothing. A zero or negative
// modulus would otherwise reach every check that uses the table.
std::optional<double> positive_value(const ojson& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end()) return std::nullopt;
    auto v = as_number(*it);
    // Written as a negated comparison so that NaN would be refused too.
    if (!v || !(*v > 0)) return std::nullopt;
    return v;
}

}  // namespace

ojson to_json(const Row& r) {
    ojson j = ojson::object();
    // read_rows looks these key names up again, so a rename here must be made there as well.
    j["kind"] = r.kind.toStdString();
    j["Fc"] = r.Fc;
    j["gamma"] = r.gamma;
    j["E"] = r.E;
    j["kdef"] = r.kdef;
    return j;
}

double _gc(const QString& kind, double Fc) {
    // The upper bounds are inclusive: lightweight Fc 27 gives 19, Fc 30 gives 20. A kind other
    // than 軽量 is treated as normal concrete.
    if (is_light(kind)) return Fc <= 27 ? 19.0 : 20.0;
    if (Fc <= 36) return 23.0;
    if (Fc <= 48) return 23.5;
    return 24.0;
}

QString label(double Fc, bool light) {
    return (light ? QStringLiteral("軽") : QString()) + QStringLiteral("Fc") + QString::fromStdString(fmt_g(Fc));
}

FcNote parse(const QString& text) {
    QString s = trim_blanks(text);
    const QChar kei(u'軽');
    FcNote n;
    n.light = s.startsWith(kei);
    int i = 0;
    while (i < s.size() && s[i] == kei) ++i;
    // All leading 軽 are dropped, then the Fc or FC mark wherever it stands: "軽Fc21" leaves "21"
    // with light set.
    s = s.mid(i);
    s.remove(QStringLiteral("Fc"));
    s.remove(QStringLiteral("FC"));
    auto v = parse_number(trim_blanks(s));
    if (!v) throw InputError(QStringLiteral("コンクリートの Fc を読み取れません：") + trim_blanks(text));
    n.Fc = *v;
    return n;
}

// Works in two passes. The first indexes the saved entries, and one malformed entry there rejects
// the whole file; the second copies values onto the default rows, so the row set and its order
// come from the defaults and saved strengths outside the series are ignored.
std::vector<Row> read_rows(const ojson& saved, std::vector<Row> rows) {
    if (!saved.is_array()) return rows;
    struct Saved {
        QString kind;
        double Fc;
        const ojson* row;
    };
    // The index points into `saved`, which must stay unchanged during the call.
    std::vector<Saved> index;
    for (const auto& r : saved) {
        if (!r.is_object()) return rows;
        auto k = r.find("kind");
        auto f = r.find("Fc");
        if (k == r.end() || f == r.end() || !k->is_string()) return rows;
        auto fc = as_number(*f);
        if (!fc) return rows;
        const QString kind = QString::fromStdString(k->get<std::string>());
        bool replaced = false;
        for (auto& s : index)
            if (s.kind == kind && s.Fc == *fc) {
                s.row = &r;  // a later row of the same kind and Fc wins
                replaced = true;
            }
        if (!replaced) index.push_back({kind, *fc, &r});
    }
    for (auto& d : rows) {
        const Saved* hit = nullptr;
        for (const auto& s : index)
            if (s.kind == d.kind && std::abs(s.Fc - d.Fc) <= FC_TOL) hit = &s;
        // A row absent from the file keeps its defaults without stopping the rows after it.
        if (!hit) continue;
        auto g = positive_value(*hit->row, "gamma");
        auto e = positive_value(*hit->row, "E");
        auto k = positive_value(*hit->row, "kdef");
        // All three values are checked before any is assigned, so a row never mixes saved and
        // default numbers.
        if (!g || !e || !k) break;  // this row and all after it keep their defaults
        d.gamma = *g;
        d.E = *e;
        d.kdef = *k;
    }
    return rows;
}

StdTable::StdTable(QString file_name, double kdef) : file_name_(std::move(file_name)), kdef_(kdef) {}

std::vector<Row> StdTable::default_rows() const {
    std::vector<Row> rows;
    for (const QString& kind : KINDS) {
        for (double fc : is_light(kind) ? FC_LIGHT : FC_NORMAL) {
            const double gc = _gc(kind, fc);
            const double e = 3.35 * std::pow(gc / 24.0, 2) * std::pow(fc / 60.0, 1.0 / 3.0);
            // For normal Fc 24, gc is 23, so gamma is 24 and E is 3.35 × (23/24)² × 0.4^(1/3) ≈
            // 2.267, stored as 2.27.
            rows.push_back({kind, fc, gc + 1.0, round_half_even(e, 2), kdef_});
        }
    }
    return rows;
}

QString StdTable::path() const { return settings_file(file_name_); }

std::vector<Row> StdTable::table() const {
    // Held through the file read, so simultaneous first callers load the table once.
    std::lock_guard lock(mu_);
    if (!cache_) {
        ojson saved;
        try {
            saved = read_json_file(path());
        } catch (const std::exception&) {
            saved = nullptr;  // missing or damaged: the defaults stand
        }
        cache_ = read_rows(saved, default_rows());
    }
    return *cache_;
}

bool StdTable::save(const std::vector<Row>& rows) const {
    {
        // The lock covers only the cache update; readers need not wait for the disk.
        std::lock_guard lock(mu_);
        cache_ = rows;
    }
    if (!ensure_settings_dir()) return false;
    ojson arr = ojson::array();
    for (const auto& r : rows) arr.push_back(to_json(r));
    try {
        write_json_file(path(), arr, 1);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

QStringList StdTable::labels() const {
    QStringList out;
    for (const auto& r : table()) out << label(r.Fc, r.light());
    return out;
}

std::optional<Row> StdTable::lookup(double Fc, bool light) const {
    for (const auto& r : table())
        if (r.light() == light && std::abs(r.Fc - Fc) <= FC_TOL) return r;
    return std::nullopt;
}

void StdTable::reset_cache() const {
    std::lock_guard lock(mu_);
    cache_.reset();
}

void reset_caches() {
    BEAM.reset_cache();
    SLAB.reset_cache();
}

}  // namespace torvi::conc_std
