/*
 * Translates between a case as JSON, the flat map of texts shown in the form, and the texts and
 * series that present a result. A case reaches the form through form_texts and an edit returns
 * through apply_form; both build their keys from the same small tables, so an input has one name
 * in both directions. A result goes through result_texts for labels and tables and through
 * chart_series for the chart. The functions work on plain values and touch no widget.
 */
#include "tools/settle/settle_view.h"

#include <algorithm>
#include <optional>

#include "core/numbers.h"
#include "core/text.h"
#include "tools/settle/settle_file.h"

namespace torvi::settle {

const QString LAYER_NOTE = QStringLiteral("※地層k=1は基礎下端。下端深度が空欄の行は計算対象外。");
const QString FACTOR_NOTE =
    QStringLiteral("年代係数 Yg：沖積層 1.0／洪積層 1.3\n土質係数 St：粘性土 1.0／砂質土 1.1／砂礫土 1.1／礫質土 1.4");

namespace {

const char* const FOUNDATION_KEYS[] = {"B", "L", "A", "N", "Df"};
// Prefixes and fields are paired by index: the input "s3" belongs to the member "soil" of layer
// row 3, counted from zero. Case matters, as "N" is a foundation input and "n0" a layer input.
const char* const LAYER_PREFIX[] = {"z", "n", "s", "y", "t"};
const char* const LAYER_FIELD[] = {"z", "N", "soil", "Yg", "St"};
// The index of a prefix is also the position of its value within a soil row, which is stored as an
// array and not as an object.
const char* const SOIL_PREFIX[] = {"sn", "sg", "sv"};

QString key(const char* prefix, int row) { return QString::fromLatin1(prefix) + QString::number(row); }

// A missing member and a parent that is not an object both give null. The pointer refers into the
// given JSON and is valid only while that is neither changed nor destroyed.
const ojson* find(const ojson& obj, const char* k) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(k);
    return it == obj.end() ? nullptr : &*it;
}

// A key absent from the form counts as an empty input, and surrounding blanks are removed.
QString text_of(const FormTexts& f, const QString& k) {
    auto it = f.find(k);
    return it == f.end() ? QString() : trim_blanks(it->second);
}

std::string utf8(const QString& s) { return s.toStdString(); }

QString fx(double x, int n) { return qfmt_fixed(x, n); }
// Three ways of showing nothing: this one leaves the text blank, the next prints a dash for an
// absent value, and the last prints a dash for an exact zero.
QString fx(const std::optional<double>& x, int n) { return x ? qfmt_fixed(*x, n) : QString(); }
QString fx_or_dash(const std::optional<double>& x, int n) { return x ? qfmt_fixed(*x, n) : QStringLiteral("-"); }
QString fx_or_dash_zero(double x, int n) { return x == 0 ? QStringLiteral("-") : qfmt_fixed(x, n); }

}  // namespace

// Rows are listed one after another, z0, n0, s0, y0, t0 and then z1. With ten layer and twenty
// soil rows this makes 1 + 5 + 50 + 60 = 116 keys.
QStringList input_keys() {
    QStringList keys{QStringLiteral("title")};
    for (const char* k : FOUNDATION_KEYS) keys << QString::fromLatin1(k);
    for (int r = 0; r < MAX_LAYER; ++r)
        for (const char* p : LAYER_PREFIX) keys << key(p, r);
    for (int r = 0; r < MAX_SOIL; ++r)
        for (const char* p : SOIL_PREFIX) keys << key(p, r);
    return keys;
}

// With decimal set, a whole number keeps one decimal place: 1 becomes "1.0" instead of "1". Stored
// strings are returned unchanged, and null or a missing value gives an empty text.
QString entry_text(const ojson* value, bool decimal) {
    if (!value || value->is_null()) return {};
    if (value->is_string()) return QString::fromStdString(value->get<std::string>());
    // Integers are written from their JSON form, so large ones do not lose digits by passing
    // through a double.
    if (value->is_number_integer()) {
        const QString s = QString::fromStdString(value->dump());
        return decimal ? s + QStringLiteral(".0") : s;
    }
    if (value->is_number()) {
        // The shortest text that reads back as the stored double, so that an edit of another
        // field never rewrites this one with a rounded value.
        std::string s = float_text(value->get<double>());
        // Turns "2.0" into "2"; the length check makes sure that something remains in front of the
        // cut.
        if (!decimal && s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
        return QString::fromStdString(s);
    }
    return QString::fromStdString(value->dump(-1, ' ', false, ojson::error_handler_t::replace));
}

// Each input key gets an entry, empty where the case has no value, so showing a shorter case also
// blanks the rows of a longer one. Rows beyond the form's limits are not taken over.
FormTexts form_texts(const ojson& c) {
    FormTexts f;
    f[QStringLiteral("title")] = entry_text(find(c, "title"));
    for (const char* k : FOUNDATION_KEYS) f[QString::fromLatin1(k)] = entry_text(find(c, k));
    const ojson* layers = find(c, "layers");
    for (int r = 0; r < MAX_LAYER; ++r) {
        const ojson* row = layers && layers->is_array() && size_t(r) < layers->size() ? &(*layers)[size_t(r)] : nullptr;
        for (int j = 0; j < 5; ++j) {
            const bool decimal = j >= 3;  // Yg and St
            f[key(LAYER_PREFIX[j], r)] = row ? entry_text(find(*row, LAYER_FIELD[j]), decimal) : QString();
        }
    }
    const ojson* soils = find(c, "soils");
    for (int r = 0; r < MAX_SOIL; ++r) {
        const ojson* row = soils && soils->is_array() && size_t(r) < soils->size() ? &(*soils)[size_t(r)] : nullptr;
        for (int j = 0; j < 3; ++j) {
            const ojson* cell = row && row->is_array() && size_t(j) < row->size() ? &(*row)[size_t(j)] : nullptr;
            f[key(SOIL_PREFIX[j], r)] = entry_text(cell);
        }
    }
    return f;
}

// Replaces the title, the foundation values and both tables, and leaves other members of the case
// alone. Values are stored as the typed strings, so a number 2.5 becomes "2.5". Skipped rows close
// up: layers typed in form rows 0 and 2 are stored as 0 and 1.
void apply_form(ojson& c, const FormTexts& f) {
    const QString title = text_of(f, QStringLiteral("title"));
    c["title"] = title.isEmpty() ? std::string("無題") : utf8(title);
    for (const char* k : FOUNDATION_KEYS) c[k] = utf8(text_of(f, QString::fromLatin1(k)));
    ojson layers = ojson::array();
    for (int r = 0; r < MAX_LAYER; ++r) {
        // Depth and N value decide whether a row counts; a soil kind, Yg or St alone does not keep
        // it.
        const QString z = text_of(f, key("z", r)), n = text_of(f, key("n", r));
        // A row with only a depth or only an N value stays, so nothing typed is dropped.
        if (z.isEmpty() && n.isEmpty()) continue;
        ojson row = ojson::object();
        for (int j = 0; j < 5; ++j) row[LAYER_FIELD[j]] = utf8(text_of(f, key(LAYER_PREFIX[j], r)));
        layers.push_back(std::move(row));
    }
    c["layers"] = std::move(layers);
    ojson soils = ojson::array();
    for (int r = 0; r < MAX_SOIL; ++r) {
        // A soil row exists only by its name. Without one its other values are dropped; with one,
        // blank values are stored as "0".
        const QString name = text_of(f, key("sn", r));
        if (name.isEmpty()) continue;
        QString g = text_of(f, key("sg", r)), v = text_of(f, key("sv", r));
        if (g.isEmpty()) g = QStringLiteral("0");
        if (v.isEmpty()) v = QStringLiteral("0");
        soils.push_back(ojson::array({utf8(name), utf8(g), utf8(v)}));
    }
    c["soils"] = std::move(soils);
}

// Names come in table order with duplicates kept, trimmed in the same way as apply_form stores
// them.
QStringList soil_names(const ojson& c) {
    QStringList names;
    const ojson* soils = find(c, "soils");
    if (!soils || !soils->is_array()) return names;
    for (const ojson& row : *soils) {
        if (!row.is_array() || row.empty()) continue;
        const QString name = trim_blanks(entry_text(&row[0]));
        if (!name.isEmpty()) names << name;
    }
    return names;
}

// Only the soil table is replaced; the layers keep their soil names, whether or not the default
// table lists them.
void reset_soil_table(ojson& c) { c["soils"] = new_case()["soils"]; }

ResultTexts result_texts(const SettleResult& r) {
    ResultTexts t;
    const Cond& c = r.cond;
    t.q_line = QStringLiteral("荷重度 q = ΣN / A = %1 kN/m2").arg(fx(c.q_kN_m2, 1));
    // The comma and space between the items is also where show_result splits the line, so keep it
    // between items and out of them.
    t.cond_line = QStringLiteral("(1) B = %1 m, L = %2 m, B' = %3 m, L' = %4 m, L'/B' = %5, A = %6 m2, ΣN = %7 kN, "
                                 "q = %8 kN/m2, 基礎下 GL-%9 m")
                      .arg(fx(c.B_m, 2), fx(c.L_m, 2), fx(c.Bp_m, 2), fx(c.Lp_m, 2), fx(c.n, 3), fx(c.A_m2, 2),
                           fx(c.N_kN, 0), fx(c.q_kN_m2, 1), fx(c.Df_m, 2));
    t.converged = r.converged;
    t.conv_line = r.converged
                      ? QStringLiteral("収束回数 %1 回（最大差分 %2 mm < 0.0001 mm）").arg(r.n_iter).arg(fx(r.maxdiff, 6))
                      : QStringLiteral("未収束：最大回数 %1 回に到達（最大差分 %2 mm）").arg(MAX_ITER).arg(fx(r.maxdiff, 6));
    const Totals& s = r.result;
    // Index 0 is the corner, 1 the centre and 2 the average, for d and kv alike.
    t.d[0] = fx(s.dc_mm, 2);
    t.d[1] = fx(s.dm_mm, 2);
    t.d[2] = fx(s.avg_mm, 2);
    t.kv[0] = fx(s.kv_c_kN_m3, 0);
    t.kv[1] = fx(s.kv_m_kN_m3, 0);
    t.kv[2] = fx(s.kv_avg_kN_m3, 0);

    for (const LayerResult& l : r.layers) {
        t.es_rows.push_back({QString::number(l.k), fx(l.z_m, 2), fx(l.H_m, 2), fx(l.N, 2), QString::fromStdString(l.soil),
                             fx(l.Yg, 1), fx(l.St, 1), fx(l.Vs_m_s, 1), fx(l.nu, 2), fx(l.gam_kN_m3, 1),
                             fx(l.Es1_kN_m2, 0)});
        t.is_rows.push_back({QString::number(l.k), fx(l.z_m, 2), fx(l.zb_m, 2), fx(l.nu, 2), fx(l.d, 3), fx(l.F1, 5),
                             fx(l.F2, 5), fx(l.Is, 5), fx_or_dash_zero(l.Is1, 5)});
    }
    const int last = r.iters.empty() ? -1 : r.iters.back().it;
    for (const Pass& p : r.iters) {
        // The final pass takes precedence over the banding: of passes 0 to 5, 1 and 3 are banded,
        // 0, 2 and 4 plain, and 5 is last. The rows of one pass share its style.
        const RowStyle style = p.it == last ? RowStyle::last : (p.it % 2 == 1 ? RowStyle::band : RowStyle::plain);
        for (size_t i = 0; i < p.rows.size() && i < r.layers.size(); ++i) {
            const PassRow& row = p.rows[i];
            QString pass;
            // The pass number stands in the first layer's row only, which makes the start of each
            // pass visible.
            if (i == 0) pass = p.it == 0 ? QStringLiteral("初回") : QString::number(p.it);
            t.his_rows.push_back({{pass, QString::number(r.layers[i].k), fx_or_dash(row.ev, 6), fx_or_dash(row.ratio, 3),
                                   fx(row.Es_kN_m2, 0), fx(row.SE_mm, 4), fx_or_dash_zero(row.SE1_mm, 4),
                                   fx(row.dc_mm, 4), fx(row.dm_mm, 4), fx_or_dash(row.diff_mm, 6)},
                                  style});
        }
    }
    return t;
}

// Each point is the sum over the layers of one pass, so both series have one entry per pass.
ChartSeries chart_series(const SettleResult& r) {
    ChartSeries s;
    double top = 0;
    for (const Pass& p : r.iters) {
        double dc = 0, dm = 0;
        for (const PassRow& row : p.rows) {
            dc += row.dc_mm;
            dm += row.dm_mm;
        }
        s.sum_dc.push_back(dc);
        s.sum_dm.push_back(dm);
        top = std::max({top, dc, dm});
        s.last_pass = p.it;
    }
    // Leaves 10 % of room above the highest sum, so 20 gives 22. Without passes, or with sums that
    // never exceed zero, the scale is 1.0 and not a range of zero height.
    s.vmax = top == 0 ? 1.0 : 1.1 * top;
    return s;
}

}  // namespace torvi::settle
