/*
 * Turns a case and its LiqResult into ChartSpec values (axes, ticks, curves, points, bands,
 * legends) and draws nothing itself. The spec functions set up axes and curves first and add the
 * calculated layers only when R is not null, so a chart still has its frame after an input error.
 * In the four charts other than the depth profile, points come from R->targets, whose entries
 * index R->rows, so both must come from the same result. Colours per acceleration are looked up in
 * the two maps below, which keeps marks, fills and legend entries in step.
 */
#include "tools/liq/liq_charts.h"

#include <algorithm>

#include "core/numbers.h"
#include "core/text.h"

namespace torvi::liq {

using plot::ChartSpec;
using plot::LegendItem;
using plot::Point;
using plot::Series;

// The keys are compared exactly with the accelerations of a result, which works because whole
// numbers such as 150 are exact as doubles. A new selectable acceleration needs an entry here and
// in ACC_FILL, or it is drawn in INK.
const std::map<double, QString> ACC_COLOR = {
    {150.0, QStringLiteral("#C2462E")}, {200.0, QStringLiteral("#D9822B")}, {300.0, QStringLiteral("#B8962E")}};
const std::map<double, QString> ACC_FILL = {
    {150.0, QStringLiteral("#EBA99C")}, {200.0, QStringLiteral("#F4C99B")}, {300.0, QStringLiteral("#F3E2A2")}};

namespace {

// Both ends are included. The step count is rounded, not truncated: 0.7 / 0.1 comes out just below
// 7 in doubles, and truncation would lose the tick at 0.7. Multiplying by k keeps rounding errors
// from adding up. The step must not be zero.
std::vector<double> ticks(double lo, double hi, double step) {
    std::vector<double> t;
    const int n = static_cast<int>(std::lround((hi - lo) / step));
    for (int k = 0; k <= n; ++k) t.push_back(lo + step * k);
    return t;
}

QString color_of(const std::map<double, QString>& m, double a) {
    auto it = m.find(a);
    return it != m.end() ? it->second : INK;
}

Point mark(double x, double y, double r, const QString& color, const QString& shape) {
    Point p;
    p.x = x;
    p.y = y;
    p.r = r;
    p.color = color;
    p.shape = shape;
    return p;
}

LegendItem legend_dot(const QString& label, const QString& color, const QString& shape) {
    LegendItem it;
    it.label = label;
    it.color = color;
    it.dot = true;
    it.shape = shape;
    return it;
}

// Accepts a JSON number or a text that parse_number reads. A missing key, a number that is not
// finite and any other JSON type give none, so callers can skip the value without handling errors.
std::optional<double> read_number(const ojson& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end()) return std::nullopt;
    if (it->is_number()) {
        const double v = it->get<double>();
        return finite(v) ? std::optional<double>(v) : std::nullopt;
    }
    if (it->is_string()) return parse_number(it->get<std::string>());
    return std::nullopt;
}

}  // namespace

QString acc_label(double a) { return qfmt_g(a) + QStringLiteral("gal"); }

std::vector<double> accs(const LiqResult* R) { return R ? R->accels : DEF_ACCELS; }

// The flag takes precedence over gcy, so the number is formatted only when the strain lies within
// the readable range; 1.234 without a flag gives "1.23".
QString gcy_text(const AccResult& x) {
    if (x.gflag == "ge8") return QStringLiteral("≧8");
    if (x.gflag == "lt05") return QStringLiteral("<0.5");
    return qfmt_fixed(x.gcy, 2);
}

// The N-value line and the water level are read from the case, so they appear even without a
// result; the coloured bands and the legend need R.
ChartSpec spec_profile(const ojson& c, const LiqResult* R) {
    ChartSpec s;
    s.title = QStringLiteral("N 値の分布");
    s.xlabel = QStringLiteral("N 値");
    s.ylabel = QStringLiteral("深度 GL−(m)");
    s.xlim = {0, 50};
    s.ylim = {0, Z_MAX};
    s.invert_y = true;
    s.xticks = ticks(0, 50, 10);
    s.yticks = ticks(0, Z_MAX, 2);
    Series n;
    n.color = INK;
    n.width = 1.5;
    n.marker = true;
    if (auto it = c.find("layers"); it != c.end() && it->is_array())
        for (const auto& l : *it) {
            if (!l.is_object()) continue;
            const auto z = read_number(l, "z"), N = read_number(l, "N");
            // A layer whose depth or N does not read is left out and the line joins its
            // neighbours. N above 50 is held at the right edge, so 63 is plotted at 50. The 1e-9
            // keeps a depth that equals Z_MAX apart from rounding.
            if (z && N && *z <= Z_MAX + 1e-9) n.pts.emplace_back(std::min(*N, 50.0), *z);
        }
    s.series.push_back(std::move(n));
    // A blank water level counts as 0; one that does not read as a number draws no line.
    std::optional<double> gwl;
    auto g = c.find("gwl");
    if (g == c.end() || g->is_null() || (g->is_string() && trim_blanks(QString::fromStdString(g->get<std::string>())).isEmpty()))
        gwl = 0.0;
    else
        gwl = read_number(c, "gwl");
    if (gwl) {
        plot::HLine h;
        h.y = *gwl;
        h.color = QStringLiteral("#3A78B5");
        h.dash = true;
        h.label = QStringLiteral("地下水位");
        s.hlines.push_back(h);
    }
    if (R) {
        for (const LayerResult& r : R->rows) {
            // liq_level yields at most one acceleration per layer, so a layer gets a single band
            // in that fill; a layer without one stays white.
            const auto a = liq_level(r);
            if (!a) continue;
            plot::Band b;
            // The layer extends upwards from r.z by its thickness: z = 5 and h = 2 give a band
            // from 3 to 5. The lower end is cut at the bottom of the chart.
            b.y0 = r.z - r.h;
            b.y1 = std::min(r.z, Z_MAX);
            b.color = color_of(ACC_FILL, *a);
            s.bands.push_back(b);
        }
        for (double a : R->accels) {
            LegendItem it;
            it.label = QStringLiteral("FL≦1（%1）").arg(acc_label(a));
            it.color = color_of(ACC_FILL, a);
            it.box = true;
            s.legend.push_back(it);
        }
        s.legend_at = QStringLiteral("br");
    }
    return s;
}

ChartSpec spec_resist(const LiqResult* R) {
    ChartSpec s;
    s.title = QStringLiteral("液状化抵抗比（ひずみ γ）");
    s.xlabel = QStringLiteral("補正 N 値 Na");
    s.ylabel = QStringLiteral("τL/σ'z ・ τd/σ'z");
    s.xlim = {0, 50};
    s.ylim = {0, 0.7};
    s.xticks = ticks(0, 50, 10);
    s.yticks = ticks(0, 0.7, 0.1);
    s.legend_at = QStringLiteral("br");
    struct CurveStyle {
        double gamma;
        const char* color;
        double label_y;
        const char* label;
        const char* anchor;
    };
    static const CurveStyle styles[] = {
        {2.0, "#8E8676", 0.5, " γ=2% ", "w"},
        {5.0, "#23476B", 0.6, " γ=5% ", "w"},
        {10.0, "#B08A3E", 0.5, "γ=10% ", "e"},
    };
    for (const CurveStyle& st : styles) {
        Series c;
        // Up to and including the first point above the chart's top, which the renderer drops.
        for (int k = 0; k <= 400; ++k) {
            // 401 samples over 0 to 50 lie 0.125 apart, so k = 80 gives Na = 10.
            const double Na = 50.0 * k / 400;
            const double t = resist_ratio(Na, st.gamma);
            c.pts.emplace_back(Na, t);
            if (t > 0.7) break;
        }
        c.color = QString::fromLatin1(st.color);
        // The curve whose strain equals GAMMA_R is solid and thicker, the others dashed. The
        // comparison is exact, so GAMMA_R must be one of the gammas in the table for any curve to
        // stand out.
        const bool main = st.gamma == GAMMA_R;
        c.width = main ? 2 : 1.2;
        c.dash = !main;
        c.label = QString::fromUtf8(st.label);
        c.label_anchor = QString::fromLatin1(st.anchor);
        // The label goes to the first sample that reaches label_y, without interpolation. A curve
        // that never gets that high keeps the x of its last point.
        double at = c.pts.back().x();
        for (const QPointF& p : c.pts)
            if (p.y() >= st.label_y) {
                at = p.x();
                break;
            }
        c.label_at = QPointF(at, st.label_y);
        s.series.push_back(std::move(c));
    }
    if (R)
        for (int i : R->targets) {
            // One circle for the resistance and one square per acceleration share the same Na, so
            // they stand in a vertical line. A stress ratio above the axis is held at the top
            // edge: 0.83 is plotted at 0.7.
            const LayerResult& r = R->rows[static_cast<size_t>(i)];
            s.points.push_back(mark(r.Na, r.tl, 3.5, FG_OK, QStringLiteral("o")));
            for (const auto& [a, x] : r.acc)
                s.points.push_back(mark(r.Na, std::min(x.td, 0.7), 2.8, color_of(ACC_COLOR, a), QStringLiteral("s")));
        }
    s.legend.push_back(legend_dot(QStringLiteral("τL/σ'z（各層）"), FG_OK, QStringLiteral("o")));
    for (double a : accs(R))
        s.legend.push_back(legend_dot(QStringLiteral("τd/σ'z（%1）").arg(acc_label(a)), color_of(ACC_COLOR, a), QStringLiteral("s")));
    return s;
}

ChartSpec spec_gcy(const LiqResult* R) {
    ChartSpec s;
    s.title = QStringLiteral("繰返しせん断ひずみ γcy");
    s.xlabel = QStringLiteral("補正 N 値 Na");
    s.ylabel = QStringLiteral("応力比 τd/σ'z");
    s.xlim = {0, 40};
    s.ylim = {0, 0.6};
    s.xticks = ticks(0, 40, 10);
    s.yticks = ticks(0, 0.6, 0.1);
    s.legend_at = QStringLiteral("br");
    for (double g : GCY_LEVELS) {
        Series c;
        // The table holds stress ratio first and Na second; the two are swapped here because Na is
        // the horizontal axis. A level in GCY_LEVELS without a curve in GCY_CURVES makes at()
        // throw.
        for (const auto& [td, na] : GCY_CURVES.at(g)) c.pts.emplace_back(na, td);
        c.width = 1.6;
        // Strains of 2% and more are dashed and grey, smaller ones solid and blue.
        const bool large = g >= 2.0;
        c.dash = large;
        c.color = large ? QStringLiteral("#5E5A52") : QStringLiteral("#23476B");
        c.label = qfmt_g(g) + u'%';
        // The label takes the x of the curve's last point but a fixed height of 0.5, so a curve
        // must have at least one point.
        c.label_at = QPointF(c.pts.back().x(), 0.5);
        c.label_anchor = QStringLiteral("s");
        s.series.push_back(std::move(c));
    }
    if (R)
        for (int i : R->targets) {
            const LayerResult& r = R->rows[static_cast<size_t>(i)];
            // Stress ratios are held at 0.6, the top of this chart, not at the 0.7 of spec_resist;
            // a change of ylim needs the same change here.
            for (const auto& [a, x] : r.acc)
                s.points.push_back(mark(r.Na, std::min(x.td, 0.6), 2.8, color_of(ACC_COLOR, a), QStringLiteral("s")));
        }
    for (double a : accs(R))
        s.legend.push_back(legend_dot(QStringLiteral("各層（%1）").arg(acc_label(a)), color_of(ACC_COLOR, a), QStringLiteral("s")));
    return s;
}

ChartSpec spec_dnf(const LiqResult* R) {
    ChartSpec s;
    s.title = QStringLiteral("細粒分含有率と補正 N 値増分");
    s.xlabel = QStringLiteral("細粒分含有率 Fc (%)");
    s.ylabel = QStringLiteral("補正 N 値増分 ΔNf");
    s.xlim = {0, 50};
    s.ylim = {0, 12};
    s.xticks = ticks(0, 50, 10);
    s.yticks = ticks(0, 12, 2);
    Series c;
    // The origin is added by hand, so the line starts at zero increment for zero fines before the
    // points of DNF_PTS follow.
    c.pts.emplace_back(0, 0);
    for (const auto& [fc, dnf] : DNF_PTS) c.pts.emplace_back(fc, dnf);
    c.color = INK;
    c.width = 1.8;
    s.series.push_back(std::move(c));
    if (R)
        for (int i : R->targets) {
            const LayerResult& r = R->rows[static_cast<size_t>(i)];
            // A layer with a blank Fc is plotted at 0%, the same value process_lines prints for
            // it.
            s.points.push_back(mark(r.Fc.value_or(0), r.dNf, 3.5, FG_NG, QStringLiteral("o")));
        }
    return s;
}

ChartSpec spec_beta(const LiqResult* R) {
    ChartSpec s;
    s.title = QStringLiteral("水平地盤反力係数の低減率 β");
    s.xlabel = QStringLiteral("補正 N 値 Na");
    s.ylabel = QStringLiteral("β");
    s.xlim = {0, 30};
    s.ylim = {0, 1};
    s.xticks = ticks(0, 30, 10);
    s.yticks = ticks(0, 1, 0.25);
    struct CurveStyle {
        const char* key;
        const char* color;
        const char* label;
        QPointF at;
        const char* anchor;
    };
    // The keys are passed to beta_curve and are the depth ranges that r.beta_key is tested against
    // below. The label positions are fixed chart coordinates and have to be moved by hand if the
    // curves change.
    static const CurveStyle styles[] = {
        {"0-10", "#23476B", "0≦z<10m", {21.5, 0.25}, "w"},
        {"10-20", "#B08A3E", "10≦z<20m", {9, 0.55}, "e"},
    };
    for (const CurveStyle& st : styles) {
        Series c;
        for (const auto& [na, b] : beta_curve(st.key)) c.pts.emplace_back(na, b);
        c.color = QString::fromLatin1(st.color);
        c.width = 1.8;
        c.label = QString::fromUtf8(st.label);
        c.label_at = st.at;
        c.label_anchor = QString::fromLatin1(st.anchor);
        s.series.push_back(std::move(c));
    }
    if (R)
        for (int i : R->targets) {
            const LayerResult& r = R->rows[static_cast<size_t>(i)];
            // The point takes the colour of the curve for its depth range; any key other than
            // "0-10" gets the colour of the 10 to 20 m curve.
            s.points.push_back(mark(r.Na, r.beta, 3.5,
                                    r.beta_key == "0-10" ? QStringLiteral("#23476B") : QStringLiteral("#B08A3E"),
                                    QStringLiteral("o")));
        }
    return s;
}

}  // namespace torvi::liq
