/*
 * Bar labels, bar sizes, layer positions and a simple load figure for the beam window, read
 * straight from the case JSON. Layer positions build on one another: layer_dt takes its bar from
 * main_bar, which looks at the span before the case, and its pitch from layer_pitch, which looks
 * at the case's bar table before the built-in values. calculate runs the analysis and turns the
 * span results into JSON records. The functions keep no state between calls.
 */
#include "tools/beam/beam_seams.h"

#include <QPainter>
#include <QPen>

#include "common/materials/rebar.h"
#include "core/input_error.h"
#include "tools/beam/beam_calc.h"

namespace torvi::beam_app::seam {

namespace {
// A missing, non-string or blank name gives the joint's number counted from 1, so joint 0 becomes
// "1".
QString axis_at(const ojson& c, int j) {
    if (c.contains("axes") && c["axes"].is_array() && j < int(c["axes"].size()) && c["axes"][size_t(j)].is_string()) {
        const QString a = QString::fromStdString(c["axes"][size_t(j)].get<std::string>()).trimmed();
        if (!a.isEmpty()) return a;
    }
    return QString::number(j + 1);
}
}  // namespace

QString span_name(const ojson& c, int i) { return axis_at(c, i) + "-" + axis_at(c, i + 1); }

QString bar_label(const ojson& counts, const std::string& bar) {
    std::vector<int> n = beam::lay3(counts);
    if (n[0] + n[1] + n[2] <= 0) return QStringLiteral("—");
    // Trailing empty layers are dropped but a gap is kept: {5, 0, 2} gives "5/0/2", {5, 2, 0}
    // gives "5/2".
    int last = 2;
    while (last > 0 && n[size_t(last)] == 0) --last;
    QStringList parts;
    for (int k = 0; k <= last; ++k) parts << QString::number(n[size_t(k)]);
    return parts.join("/") + "-" + QString::fromStdString(bar);
}

static std::string span_bar(const ojson& c, int s, const char* key, const char* fallback) {
    std::string v;
    const ojson& sp = beam::spans_of(c);
    // An index outside the spans leaves v empty, so the lookup goes on to the case's size and then
    // to the fallback.
    if (s >= 0 && s < int(sp.size())) v = beam::text_or(sp[size_t(s)], key, beam::DEFAULT);
    if (v.empty() || v == beam::DEFAULT) v = beam::text_or(c, key, fallback);
    return v;
}
std::string main_bar(const ojson& c, int s) { return span_bar(c, s, "main_dia", "D25"); }
std::string st_bar(const ojson& c, int s) { return span_bar(c, s, "st_dia", "D13"); }

double layer_pitch(const std::string& bar, const ojson* c) {
    if (c && c->contains("rebar_table")) {
        auto e = rebar_table::lookup((*c)["rebar_table"], bar);
        // A zero pitch in the table counts as not entered and falls through to the built-in value.
        if (e.pitch && *e.pitch != 0) return *e.pitch;
    }
    return rebar::known(bar) ? rebar::rebar_p(bar) : 0.0;
}

double layer_dt(const ojson& c, int s, bool top, int k) {
    const double dt1 = beam::number_or(c, top ? "dt_top" : "dt_bot", 100.0, top ? "dt 上端" : "dt 下端");
    // k counts from 1: dt1 = 70 and a pitch of 60 put layer 3 at 70 + 2 × 60 = 190.
    return dt1 + (k - 1) * layer_pitch(main_bar(c, s), &c);
}

std::vector<std::string> rc_dias() {
    return {"D10", "D13", "D16", "D19", "D22", "D25", "D29", "D32", "D35", "D38", "D41"};
}

ojson default_rebar_table() {
    return rebar_table::to_json(rebar_table::normalize(ojson(), rc_dias(), rebar_table::layer_pitch));
}

ojson auto_rebar_default() {
    ojson rows = ojson::array();
    for (auto [b, m] : std::vector<std::pair<int, int>>{
             {250, 2}, {300, 3}, {400, 4}, {500, 5}, {600, 6}, {700, 7}, {800, 8}, {900, 9}, {1000, 10}})
        rows.push_back(ojson::array({b, m}));
    ojson s = ojson::object();
    s["rows"] = rows;
    s["kinds"] = 2;
    s["prefix"] = "FB";
    s["prefix_cant"] = "FCB";
    s["start"] = 1;
    s["target"] = "this";
    return s;
}

ojson calculate(const ojson& c) {
    ojson work = c;
    // The analysis takes the copy, so nothing it may write reaches the caller's case.
    std::vector<beam::SpanResult> rs = beam::rc_analyze(work);
    ojson out = ojson::object();
    ojson spans = ojson::array();
    bool all_ok = true;
    ojson info = ojson::array();
    for (size_t i = 0; i < rs.size(); ++i) {
        ojson r = beam::to_json(rs[i]);
        r["sec"] = nullptr;
        // Either condition is enough: a dL of 0.005 passes only when DL is above 0.1.
        const bool d_ok = rs[i].dL <= 0.004 || rs[i].DL > 0.1;
        r["d_ok"] = d_ok;
        spans.push_back(r);
    }
    out["spans"] = spans;
    out["all_ok"] = all_ok;
    out["info"] = info;
    return out;
}

ojson auto_rebar(std::vector<ojson>&, const std::vector<std::pair<int, int>>&, const ojson&) {
    throw InputError("自動配筋はまだ使えません。");
}

void draw_shape(QPainter& p, const std::string& shape, const ojson&, double, double x0, double y0, double w,
                double h, char) {
    // y grows downwards, so the box and the text sit at y0 minus their heights. The save and
    // restore pair gives the caller its own pen and brush back.
    p.save();
    p.setPen(QPen(QColor("#444"), 1));
    p.drawLine(QPointF(x0, y0), QPointF(x0 + w, y0));
    p.setBrush(QColor("#dde8f6"));
    p.drawRect(QRectF(x0, y0 - h * 0.5, w, h * 0.5));
    p.drawText(QRectF(x0, y0 - h, w, h * 0.5), Qt::AlignCenter, QString::fromStdString(shape));
    p.restore();
}

}  // namespace torvi::beam_app::seam
