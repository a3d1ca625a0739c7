/*
 * Holds the process-wide mode and works out C and pλb for a span. The key overload of set_mode,
 * from_data and reset all end in set_mode(Mode), which stores the mode and then calls the hook.
 * factor picks a rule from the mode and the flags; in automatic mode it finds the segment with the
 * largest moment and hands its end moments to c_from_moments. The result carries only numbers and
 * a Rule, which Factor::text puts into words later.
 */
#include "common/conditions/fb_c.h"

#include <algorithm>
#include <cmath>

#include "core/numbers.h"

namespace torvi::fb_c {

const std::array<ModeInfo, 3> MODES = {{
    {Mode::one, "one", "一律：C＝1.00（安全側の評価）"},
    {Mode::simple, "simple", "単純梁：C＝1.00／片持梁：C＝1.75"},
    {Mode::auto_, "auto", "自動計算（横座屈区間の端部の曲げモーメント M1・M2 から算定）"},
}};

namespace {
Mode mode_value = DEFAULT;
SyncHook sync_hook = nullptr;

const ModeInfo& info(Mode m) {
    for (const auto& i : MODES)
        if (i.mode == m) return i;
    // A value outside the enum gets the `simple` row, so key and label have a row to return.
    return MODES[1];
}
}  // namespace

const Mode& MODE = mode_value;

std::string_view key(Mode m) { return info(m).key; }
QString label(Mode m) { return QString::fromUtf8(info(m).label); }

std::optional<Mode> mode_of(std::string_view k) {
    for (const auto& i : MODES)
        if (i.key == k) return i.mode;
    return std::nullopt;
}

void set_mode(Mode m) {
    // The round trip through the key turns a value without a row into `simple`. The hook runs
    // after the store so that it can read the new MODE.
    mode_value = mode_of(key(m)).value_or(DEFAULT);
    if (sync_hook) sync_hook();
}

void set_mode(std::string_view k) { set_mode(mode_of(k).value_or(DEFAULT)); }

void from_data(const ojson* data) {
    if (data && data->is_object()) {
        const auto it = data->find("fb_c_mode");
        if (it != data->end() && it->is_string()) {
            set_mode(std::string_view(it->get_ref<const std::string&>()));
            return;
        }
    }
    set_mode(DEFAULT);
}

void from_data(const ojson& data) { from_data(&data); }

ojson& to_data(ojson& data) {
    data["fb_c_mode"] = std::string(key(mode_value));
    return data;
}

void reset() { set_mode(DEFAULT); }

void set_sync_hook(SyncHook hook) { sync_hook = hook; }

Moments c_from_moments(double ma, double mb, double inner_max) {
    // M1 is the end moment of larger absolute value, Ma on a tie.
    const double m1 = std::fabs(mb) > std::fabs(ma) ? mb : ma;
    const double m2 = std::fabs(mb) > std::fabs(ma) ? ma : mb;
    Moments out;
    // The negated comparison also catches a NaN in m1. The small margin keeps an inner moment that
    // equals the end moment except for rounding from counting as larger.
    if (!(std::fabs(m1) >= 1e-12) || inner_max > std::fabs(m1) * 1.000001 + 1e-9) return out;
    // End moments of opposite sign give a positive r. Ends 100 and -50 give r = 0.5, so C = 2.35
    // is capped at 2.3 and pλb is 0.75; ends 100 and 50 give r = -0.5, C = 1.30 and pλb = 0.45.
    double r = std::clamp(-m2 / m1, -1.0, 1.0);
    if (std::fabs(r) < 1e-9) r = 0.0;
    out.C = std::min(1.75 + 1.05 * r + 0.3 * r * r, 2.3);
    out.plb = 0.6 + 0.3 * r;
    out.r = r;
    return out;
}

Factor factor(bool cant, bool brace, std::span<const double> curve, std::optional<double> L,
              std::optional<double> lb, std::optional<Mode> mode_arg) {
    const Mode mode = mode_arg.value_or(mode_value);
    if (mode == Mode::one) return {1.00, 0.3, Rule::one, 0.0};
    // Fewer than three points leave no inner point to compare with the ends, so the fixed values
    // apply in automatic mode too.
    if (mode == Mode::simple || curve.size() < 3) {
        if (cant) return {1.75, 0.6, Rule::cantilever, 0.0};
        if (brace) return {1.75, 0.6, Rule::brace, 0.0};
        return {1.00, 0.3, Rule::simple, 0.0};
    }
    const size_t n = curve.size() - 1;  // intervals
    // A cantilever keeps these bounds: its whole curve is one segment.
    size_t a = 0, b = n;
    if (!cant) {
        // Equal segments of the lateral-buckling length; halves round to the even count.
        double s = 1.0;
        if (L && lb && *L != 0.0 && *lb != 0.0 && 0.0 < *lb && *lb < *L)
            s = std::max(1.0, std::min(std::nearbyint(*L / *lb), 1e9));
        size_t k = 0;
        double peak = -1.0;
        for (size_t i = 0; i <= n; ++i) {
            const double m = std::fabs(curve[i]);
            // The strict comparison keeps the first of equal peaks.
            if (m > peak) {
                peak = m;
                k = i;
            }
        }
        const double nd = static_cast<double>(n);
        // g is the segment that holds the peak. With 12 intervals, 3 segments and the peak at
        // point 5, g is 1 and the segment runs from point 4 to 8. A peak at point 12 would give 3,
        // so g is held at 2.
        const double g = std::min(std::floor(static_cast<double>(k) * s / nd), s - 1.0);
        a = static_cast<size_t>(std::clamp(std::nearbyint(g * nd / s), 0.0, nd));
        b = static_cast<size_t>(std::clamp(std::nearbyint((g + 1.0) * nd / s), 0.0, nd));
    }
    double inner = 0.0;
    for (size_t i = a + 1; i < b; ++i) inner = std::max(inner, std::fabs(curve[i]));
    const Moments m = c_from_moments(curve[a], curve[b], inner);
    // Without r, m still holds its defaults, 1.00 and 0.3.
    if (!m.r) return {m.C, m.plb, Rule::auto_inner, 0.0};
    return {m.C, m.plb, Rule::auto_ratio, *m.r};
}

namespace {
// r with its sign and two decimals; a value that shows as zero carries no sign, so that a
// rounded -0.004 or a -0.0 from -M2/M1 does not read "-0.00".
QString signed2(double r) {
    QString t = qfmt_fixed(r, 2);
    if (t == QLatin1String("0.00") || t == QLatin1String("-0.00")) return QStringLiteral("0.00");
    return r > 0 ? QLatin1Char('+') + t : t;
}
}  // namespace

QString Factor::text() const {
    switch (rule) {
    case Rule::one: return QStringLiteral("一律 C＝1.00");
    case Rule::cantilever: return QStringLiteral("片持梁 C＝1.75");
    case Rule::brace: return QStringLiteral("検定位置に座屈止め C＝1.75");
    case Rule::simple: return QStringLiteral("単純梁 C＝1.00");
    case Rule::auto_inner: return QStringLiteral("自動計算：区間内に端部より大きな曲げ C＝1.00");
    case Rule::auto_ratio:
        return QStringLiteral("自動計算：M2/M1＝%1、C＝%2").arg(signed2(r), qfmt_fixed(C, 2));
    }
    return {};
}

}  // namespace torvi::fb_c
