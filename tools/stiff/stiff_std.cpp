/*
 * Keeps one table of concrete properties for the process and copies its values into stiffness
 * cases. std_table builds it on first use by laying the settings file over computed defaults;
 * fc_labels and resolve_props get it through that call. std_save swaps in a new table before it
 * writes the file, and std_reset drops the pointer. That cached pointer is shared, so each access
 * to it takes the mutex.
 */
#include "tools/stiff/stiff_std.h"

#include <cmath>
#include <exception>
#include <mutex>
#include <optional>

#include "common/materials/conc_std.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "core/settings_dir.h"
#include "tools/stiff/stiff_calc.h"

namespace torvi::stiff {

namespace {

std::mutex mu;
// The table behind the pointer is const and gets replaced whole, so a holder reads it without the
// lock and keeps its own table after a save or reset.
std::shared_ptr<const StdTable> cache;

// A stored value read as a real: JSON numbers and number texts.
std::optional<double> real_of(const ojson& v) {
    if (v.is_number()) {
        const double x = v.get<double>();
        return finite(x) ? std::optional<double>(x) : std::nullopt;
    }
    if (v.is_string()) return parse_number(v.get_ref<const std::string&>());
    // Null, booleans, arrays and objects give no number, just like a text that does not parse.
    return std::nullopt;
}

std::optional<double> positive(const ojson& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end()) return std::nullopt;
    auto v = real_of(*it);
    if (!v || !(*v > 0)) return std::nullopt;
    return v;
}

}  // namespace

QString std_path() { return settings_file(STD_FILE); }

StdRow std_default_row(const QString& kind, double Fc) {
    const double gc = conc_std::_gc(kind, Fc);
    // For gc 23 and Fc 24: 3.35 · 0.918403 · 0.736806 = 2.26689; gc 24 with Fc 60 gives 3.35
    // itself.
    const double e = 3.35 * std::pow(gc / 24.0, 2) * std::pow(Fc / 60.0, 1.0 / 3.0);
    // Six significant digits, as the table shows and stores them.
    return {kind, Fc, gc, *parse_number(fmt_g(e, 6))};
}

std::vector<StdRow> std_default_rows() {
    std::vector<StdRow> rows;
    for (const QString& kind : conc_std::KINDS)
        for (double fc : conc_std::is_light(kind) ? conc_std::FC_LIGHT : conc_std::FC_NORMAL)
            rows.push_back(std_default_row(kind, fc));
    return rows;
}

StdTable std_defaults() {
    StdTable t;
    t.rows = std_default_rows();
    t.nu = NU;
    t.kappa = KAPPA;
    t.include_sI = false;
    return t;
}

// The default rows fix which rows exist and their order: file rows only overwrite γc and E, a row
// unknown to the defaults is ignored, and a default row absent from the file stays.
StdTable std_read(const ojson& saved) {
    StdTable t = std_defaults();
    if (!saved.is_object()) return t;

    // The file's rows by (kind, Fc); a row without a kind or a readable Fc spoils them all.
    struct Keyed {
        std::string kind;
        double Fc;
        // Points into saved, so the index must not outlive it.
        const ojson* row;
    };
    std::vector<Keyed> index;
    if (auto it = saved.find("rows"); it != saved.end()) {
        if (!it->is_array()) return t;
        for (const auto& r : *it) {
            if (!r.is_object()) return t;
            auto k = r.find("kind");
            auto f = r.find("Fc");
            if (k == r.end() || f == r.end()) return t;
            auto fc = real_of(*f);
            if (!fc) return t;
            // A kind that is not a string is keyed by its JSON text; it matches no default row,
            // but the reading goes on.
            const std::string kind = k->is_string() ? k->get<std::string>() : k->dump();
            bool replaced = false;
            for (auto& e : index)
                if (e.kind == kind && e.Fc == *fc) {
                    e.row = &r;  // a later row of the same kind and Fc wins
                    replaced = true;
                }
            if (!replaced) index.push_back({kind, *fc, &r});
        }
    }
    for (auto& d : t.rows) {
        const std::string kind = d.kind.toStdString();
        const Keyed* hit = nullptr;
        for (const auto& e : index)
            if (e.kind == kind && e.Fc == d.Fc) hit = &e;
        if (!hit) continue;
        auto g = positive(*hit->row, "gamma");
        auto e = positive(*hit->row, "E");
        // γc and E are taken as a pair, so a row never mixes a file value with a default.
        if (!g || !e) return t;  // rows before keep their file values; ν, κ and sI their defaults
        d.gamma = *g;
        d.E = *e;
    }
    // Held back until both have passed: ν 0.3 beside κ 0 leaves ν at its default too.
    double nu = NU, kappa = KAPPA;
    if (auto it = saved.find("nu"); it != saved.end()) {
        auto v = real_of(*it);
        if (!v || !(*v >= 0 && *v < 0.5)) return t;
        nu = *v;
    }
    if (auto it = saved.find("kappa"); it != saved.end()) {
        auto v = real_of(*it);
        if (!v || !(*v > 0)) return t;
        kappa = *v;
    }
    t.nu = nu;
    t.kappa = kappa;
    if (auto it = saved.find("include_sI"); it != saved.end()) t.include_sI = truthy(*it);
    return t;
}

// The keys must stay those std_read looks up.
ojson to_json(const StdTable& t) {
    ojson rows = ojson::array();
    for (const auto& r : t.rows)
        rows.push_back(ojson{{"kind", r.kind.toStdString()}, {"Fc", r.Fc}, {"gamma", r.gamma}, {"E", r.E}});
    return ojson{{"rows", std::move(rows)}, {"nu", t.nu}, {"kappa", t.kappa}, {"include_sI", t.include_sI}};
}

std::shared_ptr<const StdTable> std_table() {
    // Held through the file read, so simultaneous first calls read once and share one table.
    std::lock_guard lock(mu);
    if (!cache) {
        ojson saved;
        try {
            saved = read_json_file(std_path());
        } catch (const std::exception&) {
            saved = nullptr;  // missing or damaged: the defaults stand
        }
        cache = std::make_shared<const StdTable>(std_read(saved));
    }
    return cache;
}

bool std_save(const StdTable& t) {
    {
        std::lock_guard lock(mu);
        cache = std::make_shared<const StdTable>(t);
    }
    if (!ensure_settings_dir()) return false;
    try {
        write_json_file(std_path(), to_json(t), 1);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void std_reset() {
    std::lock_guard lock(mu);
    cache.reset();
}

QStringList fc_labels() {
    QStringList out;
    for (const auto& r : std_table()->rows) out << conc_std::label(r.Fc, conc_std::is_light(r.kind));
    return out;
}

void resolve_props(ojson& c) {
    QString text = QStringLiteral("Fc24");
    if (auto it = c.find("fc"); it != c.end()) {
        if (it->is_string()) text = QString::fromStdString(it->get<std::string>());
        else if (it->is_number()) text = QString::fromStdString(fmt_g(it->get<double>(), 17));
        else return;
    }
    conc_std::FcNote fc;
    try {
        fc = conc_std::parse(text);
    } catch (const InputError&) {
        return;
    }
    // Holding t takes the row and ν, κ, sI from one table, even if a save comes between.
    const auto t = std_table();
    for (const auto& r : t->rows)
        if (conc_std::is_light(r.kind) == fc.light && std::abs(r.Fc - fc.Fc) < 1e-9) {
            c["gamma"] = r.gamma;
            // From 10⁴ N/mm² to N/mm²: 2.26689 becomes 22668.9.
            c["Ec"] = r.E * 10000.0;
            break;
        }
    c["nu"] = t->nu;
    c["kappa"] = t->kappa;
    c["include_sI"] = t->include_sI;
}

}  // namespace torvi::stiff
