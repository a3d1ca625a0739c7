/*
 * Turns numbers, axis and span names and load parameters into display text for the beam windows
 * and reports. An absent number becomes an empty string, while a ratio that cannot be formed
 * becomes a dash. The parameter text asks beam::shown_params which keys to show, reads the values
 * leniently through beam::params_of, and lays the items out for either the report or a load slot.
 */
#include "tools/beam/beam_format.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include <QStringList>

#include "core/numbers.h"
#include "tools/beam/beam_calc.h"

namespace torvi::beam_app {

QString f0(std::optional<double> x) {
    if (!x) return {};
    // Values within half a unit of zero print as a plain 0, so -0.3 shows no minus sign.
    if (std::fabs(*x) < 0.5) return QStringLiteral("0");
    return qfmt_fixed(*x, 0);
}
QString f1(std::optional<double> x) { return x ? qfmt_fixed(*x, 1) : QString(); }
QString f2(std::optional<double> x) { return x ? qfmt_fixed(*x, 2) : QString(); }
QString ratio_str(std::optional<double> x) {
    if (!x || !finite(*x) || *x <= 0) return QStringLiteral("—");
    const double inv = 1.0 / *x;
    // A tiny positive x can overflow the inverse to infinity, which has no whole number to print.
    if (!finite(inv)) return QStringLiteral("—");
    return "1/" + QString::number(round_half_even(inv));
}
QString g(double x) { return qfmt_g(x); }

QString axis_label(const ojson& c, int j) { return QString::fromStdString(beam::axis_name(c, j)); }

QString qspan_name(const ojson& c, int i) { return QString::fromStdString(beam::span_name(c, i)); }

namespace {

const std::map<std::string, QString>& prm_unit() {
    static const std::map<std::string, QString> u{{"A", "m"},   {"B", "m"},   {"C", "m"},   {"D", "m"},
                                                  {"P", "kN"},  {"P1", "kN"}, {"P2", "kN"}, {"P3", "kN"},
                                                  {"w", "kN/m2"}, {"n", QStringLiteral("個")}};
    return u;
}

}  // namespace

QString load_prm_text(const std::string& shape, const ojson& prm, PrmStyle style) {
    std::vector<std::string> keys;
    // shown_params throws for an unknown shape; the text then stays empty and the caller sees no
    // exception.
    try {
        keys = beam::shown_params(shape, prm);
    } catch (const std::exception&) {
        return {};
    }
    const bool report = style == PrmStyle::Report;
    const beam::LoadParams p = beam::params_of(prm, false);
    auto item = [&](const std::string& k) {
        const QString name = QString::fromStdString(k);
        if (!report) return name + " " + g(p.get(k));
        const auto it = prm_unit().find(k);
        // The count n prints without decimals, the other values with one.
        return name + ":" + qfmt_fixed(p.get(k), k == "n" ? 0 : 1) + (it != prm_unit().end() ? it->second : QString());
    };
    const QString sep = report ? QStringLiteral(", ") : QStringLiteral("  ");
    const QString br = report ? QStringLiteral("<br>") : QStringLiteral("\n");
    auto has = [&](const std::string& k) { return std::find(keys.begin(), keys.end(), k) != keys.end(); };
    QStringList lines;
    if (shape == "P1P2") {
        // A position and its force share a line. With B, P2, C and P3 all 0, shown_params hides
        // them and just the A and P1 line remains.
        for (auto [a, b] : std::vector<std::pair<std::string, std::string>>{{"A", "P1"}, {"B", "P2"}, {"C", "P3"}}) {
            QStringList pair;
            if (has(a)) pair << item(a);
            if (has(b)) pair << item(b);
            if (!pair.isEmpty()) lines << pair.join(sep);
        }
        return lines.join(br);
    }
    const int n = int(keys.size());
    if (report) {
        for (const auto& k : keys) lines << item(k);
        return lines.join(sep);
    }
    if (n <= 4) {
        for (const auto& k : keys) lines << item(k);
        return lines.join(br);
    }
    // The columns fill downwards and the left one takes the odd key: A, B, C, D, w give r = 3 and
    // the lines A D, B w, C.
    const int r = (n + 1) / 2;
    for (int j = 0; j < r; ++j) {
        QString l = item(keys[size_t(j)]);
        if (j + r < n) l += sep + item(keys[size_t(j + r)]);
        lines << l;
    }
    return lines.join(br);
}

QString prm_text(const std::string& shape, const ojson& prm) { return load_prm_text(shape, prm, PrmStyle::Report); }

QString slot_prm_text(const std::string& shape, const ojson& prm) { return load_prm_text(shape, prm, PrmStyle::Slot); }

}  // namespace torvi::beam_app
