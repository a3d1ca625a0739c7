/*
 * Turns calculated steel beam cases into one HTML report. build_report_html obtains a result for
 * each case, from the caller's function or by calculating it, and report_case joins the sections:
 * conditions, member table, load terms, stress figures, member check, bolts and deflection. The
 * section builders return HTML strings and keep no shared state. The figures and check tables take
 * their positions from sbeam::governing, so marks, values and rows refer to the same places. The
 * list of printed spans limits the checks and marks, while the member table, load terms and
 * diagrams cover every span.
 */
#include "tools/sbeam/sbeam_report.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <QStringList>

#include "common/comment_text.h"
#include "common/conditions/judge.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "core/text.h"
#include "tools/beam/beam_case.h"
#include "tools/beam/beam_format.h"
#include "tools/beam/beam_report.h"
#include "tools/sbeam/bolts.h"
#include "tools/sbeam/sbeam_case.h"
#include "tools/sbeam/steel_axis.h"
#include "tools/sbeam/steel_process.h"

namespace torvi::sbeam_report {

using sbeam::CheckPos;
using sbeam::SpanCheck;
using sbeam::SteelResult;
using sbeam::SteelSpanResult;

// build_report_html appends these rules to the shared page style. The class names are a contract
// with the markup below: k for bordered tables, n and c for right-aligned and centred cells, lt
// and lrow for the load layouts, half for side-by-side figures, mv for the red check marks.
const QString REPORT_CSS = QStringLiteral(
    "h4{font-size:10pt;font-weight:normal;margin:8px 0 2px;}\n"
    "table.k{width:100%;table-layout:fixed;margin-bottom:6px;page-break-inside:avoid;}\n"
    "table.k td{border:1px solid #000;padding:2px 4px;text-align:left;vertical-align:middle;word-break:break-all;}\n"
    "table.k tr.h td{text-align:center;word-break:keep-all;white-space:nowrap;font-size:9pt;padding:2px 1px;}\n"
    "table.k td.n{text-align:right;white-space:nowrap;}\n"
    "table.k td.c{text-align:center;}\n"
    "table.eq{border-collapse:collapse;}\n"
    "table.eq td{border:none;padding:0 1px;white-space:nowrap;word-break:normal;}\n"
    "table.eq td.q{padding:0 3px;text-align:center;}\n"
    ".note{font-size:9pt;}\n"
    ".ttl{margin:4px 0 0;}\n"
    ".half{display:inline-block;vertical-align:top;width:49%;}\n"
    "table.lt{width:100%;border-collapse:collapse;table-layout:fixed;}\n"
    "table.lt td{vertical-align:top;padding:0 0 4px 0;}\n"
    "table.lt .ld{display:inline-block;vertical-align:top;margin:0 10px 0 0;max-width:145px;}\n"
    ".lt .sn, .lrow .sn{margin:2px 0 2px 0;}\n"
    ".mv{color:#c00;}\n"
    ".nw{white-space:nowrap;}\n"
    ".lrows{margin:2px 0 4px 12px;}\n"
    ".lrow{display:inline-block;vertical-align:top;margin:0 24px 8px 0;page-break-inside:avoid;}\n"
    ".lrow .sn{margin-bottom:2px;}\n"
    ".lrow .ld{margin:0 10px 0 0;max-width:145px;}\n"
    "h3{margin:10px 0 3px !important;}\n"
    "p{margin:4px 0;}\n");

namespace {

// Text typed by the user, such as titles, marks and load descriptions, has to pass through esc
// before it is joined to markup. The _td helpers insert their text unchanged because many cells
// contain tags.
QString esc(const std::string& s) { return html_escape(QString::fromStdString(s)); }
QString esc(const QString& s) { return html_escape(s); }
QString fx(double v, int d) { return beam::svg_fixed(v, d); }
QString g(double v) { return beam_app::g(v); }

// Ratio terms: empty below 0.0005.
QString t3(double v) { return std::fabs(v) < 0.0005 ? QString() : fx(v, 3); }
// Check ratios: two decimals, empty below 0.005.
QString r2(double v) { return std::fabs(v) < 0.005 ? QString() : fx(v, 2); }
// Bolt forces and deflections: |v| with one decimal, empty below 0.05.
QString z1(double v) { return std::fabs(v) < 0.05 ? QString() : fx(std::fabs(v), 1); }
// Allowable stresses as on screen: whole numbers, truncated after adding 1e-9.
QString allow(double v) { return QString::number(static_cast<long long>(std::floor(v + 1e-9))); }

const QString BR = QStringLiteral("<br>");
const QString NBSP = QStringLiteral("&nbsp;");

QString span_name(const ojson& c, size_t i) { return esc(sbeam::steel_span_name(c, i)); }

// Tells whether an axis has any end moment, mid-span moment or end shear at all. A missing Mc
// counts as zero, and the tolerance keeps rounding noise from opening a load or stress section for
// a purely axial member.
bool bends(const beam::SpanResult& r) {
    const double e = 1e-12;
    return std::fabs(r.ML) > e || std::fabs(r.MR) > e || std::fabs(r.Mc.value_or(0.0)) > e || std::fabs(r.QL) > e ||
           std::fabs(r.QR) > e;
}

std::string member_of(const ojson& c) { return get_string(c, "member", sbeam::MEMBER_BEAM); }

// The figure of one load: "{k}番目の荷重（片側）", the description line, the shape, the parameters.
QString load_box(const ojson& l, int k, bool desc_line, double L, char fixed) {
    const std::string shape = get_string(l, "shape");
    // Missing or malformed parameters become an empty object, so the figure and the parameter text
    // below receive an object in every case.
    const ojson prm = l.contains("prm") && l["prm"].is_object() ? l["prm"] : ojson::object();
    QString b = QStringLiteral("<div class=\"ld\">%1番目の荷重%2")
                    .arg(k)
                    .arg(beam::flag_or(l, "both", false) ? QStringLiteral("（両側）") : QStringLiteral("（片側）"));
    if (desc_line) {
        // With desc_line set, a load without a description still gets a blank line, which keeps
        // the shapes of neighbouring boxes at the same height.
        const std::string d = get_string(l, "desc");
        b += BR + (d.empty() ? NBSP : esc(d));
    }
    return b + BR + beam::shape_svg(shape, prm, L, 130, 40, fixed) + BR + _prm_text(shape, prm) + QStringLiteral("</div>");
}

// Decides whether the boxes of a span reserve a description line. One described load is enough,
// and a null list, as own_loads gives for a following span, counts as none.
bool any_desc(const ojson* loads) {
    if (!loads || !loads->is_array()) return false;
    for (const ojson& l : *loads)
        if (!get_string(l, "desc").empty()) return true;
    return false;
}

// The loads of span i of an axis model, or the note that it takes the previous span's.
QString load_boxes(const ojson& model, size_t i, bool desc_line) {
    // effective_loads also returns the span that the loads come from. If that is another span, a
    // short note replaces the figures, so shared loads are drawn once, at their owner.
    const auto [loads, src] = beam::effective_loads(model, int(i));
    if (src != int(i)) return QStringLiteral("<br><span class=\"note\">（前スパンと同じ荷重）</span>");
    QString out;
    if (!loads || !loads->is_array()) return out;
    const double L = beam::number_or(model.at("spans").at(i), "L", 0.0, "L");
    const char fixed = beam::cant_side(model, int(i)).value_or('L');
    int k = 0;
    for (const ojson& l : *loads) out += load_box(l, ++k, desc_line, L, fixed);
    return out;
}

bool takes_previous(const ojson& model, size_t i) { return beam::effective_loads(model, int(i)).second != int(i); }

// Returns null for a span that takes over its loads, so descriptions of the previous span do not
// reserve a line in a cell that shows just the note.
const ojson* own_loads(const ojson& model, size_t i) {
    const auto [loads, src] = beam::effective_loads(model, int(i));
    return src == int(i) ? loads : nullptr;
}

// Unlike own_loads, this also counts loads taken over from an earlier span.
bool has_loads(const ojson& model, size_t i) {
    const ojson* l = beam::effective_loads(model, int(i)).first;
    return l && l->is_array() && !l->empty();
}

QString span_cell(const ojson& c, const ojson& model, size_t i, const QString& sub, bool desc_line) {
    QString h = QStringLiteral("<div class=\"sn\">%1<span class=\"note\">%2</span></div>").arg(esc(beam::span_label(c, int(i))), sub);
    return h + load_boxes(model, i, desc_line);
}

// Row i reads both r.spans[i] and spans[i], so the result and the case must list the spans in the
// same order. report_case passes the case the result was calculated from, if the result carries
// it.
QString member_table(const ojson& c, const SteelResult& r) {
    const ojson& spans = c.at("spans");
    QString h = QStringLiteral("<table class=\"k\"><colgroup><col style=\"width:8%\"><col style=\"width:11%\"><col style=\"width:19%\">");
    for (int k = 0; k < 8; ++k) h += QStringLiteral("<col style=\"width:7.75%\">");
    h += QStringLiteral("</colgroup><tr class=\"h\">");
    for (const char* t : {"スパン", "符号", "部材", "L<br>(m)", "lb<br>(m)", "A<br>(cm2)", "Ix<br>(cm4)", "Iy<br>(cm4)",
                          "Zx<br>(cm3)", "Zy<br>(cm3)", "iy<br>(cm)"})
        h += _td(QString::fromUtf8(t));
    h += QStringLiteral("</tr>");
    // Collects the scallop radii that reduced a section, sorted and without repeats. Spans with
    // 35, 25 and 35 give one footnote reading r=25・35mm.
    std::set<double> radii;
    for (size_t i = 0; i < r.spans.size(); ++i) {
        const SpanCheck& k = r.spans[i].chk;
        const sbeam::SectionProps& p = k.props;
        const ojson& s = spans[i];
        QString member = QStringLiteral("<span class=\"nw\">%1</span>").arg(esc(k.label));
        if (_bolt_checked(k))
            member += QStringLiteral("<wbr><span class=\"nw\">（%1-%2%3）</span>")
                          .arg(k.nb)
                          .arg(esc(k.bsize), get_bool(c, "bolt_double", false) ? QStringLiteral(" 二面剪断") : QString());
        if (k.auto_) member += QStringLiteral("<wbr><span class=\"nw\">（自動設定）</span>");
        // The star and the footnote appear only if the scallop lowered Zx_e below the full
        // modulus. A scallop that changes nothing leaves the row plain.
        const bool reduced = k.scallop && k.Zx_e < p.Zx;
        if (reduced && k.scallop_r) radii.insert(*k.scallop_r);
        // Section values are held in millimetre units and divided down to the header's centimetre
        // units: A = 4678 mm2 prints as 46.78 cm2. lb goes from mm to m, with a dash for zero,
        // while L is already in metres. Zx is the reduced value used in the check, not the full
        // one.
        h += QStringLiteral("<tr>") + _td(span_name(c, i), "c") + _td(esc(get_string(s, "mark")), "c nw") + _td(member) +
             _td(fx(r.spans[i].strong.L, 2), "n") + _td(k.lb == 0 ? QStringLiteral("—") : fx(k.lb / 1000, 2), "n") +
             _td(_pv(p.A / 100, 2), "n") + _td(_pv(p.Ix / 1e4, 0), "n") + _td(_pv(p.Iy / 1e4, 1), "n") +
             _td(_pv(k.Zx_e / 1000, 1) + (reduced ? QStringLiteral("*") : QString()), "n") + _td(_pv(p.Zy / 1000, 1), "n") +
             _td(_pv(p.iy / 10, 2), "n") + QStringLiteral("</tr>");
    }
    h += QStringLiteral("</table>");
    if (!radii.empty()) {
        QStringList rs;
        for (double v : radii) rs << g(v);
        h += QStringLiteral("<p class=\"note\">* スカラップ（r=%1mm、上下）によるウェブ欠損を控除</p>").arg(rs.join(QStringLiteral("・")));
    }
    return h;
}

// Chooses one of three layouts from the bending flags: weak axis alone, both axes side by side, or
// strong axis alone. Each uses a model of the case for one axis, built by _rc_case, so span_cell
// works the same for both.
QString load_terms(const ojson& c, const SteelResult& r, bool strong_bends, bool weak_bends) {
    const size_t n = r.spans.size();
    const std::string member = member_of(c);
    const bool wind = member == sbeam::MEMBER_WIND, stud = member == sbeam::MEMBER_STUD;
    const ojson strong = sbeam::_rc_case(c, r.props, false);
    // The weak model stays null if the result has no weak axis, which is why the layouts below
    // test is_object before they use it.
    const ojson weak = r.spans.empty() || !r.spans[0].weak ? ojson() : sbeam::_rc_case(c, r.props, true);
    const QString no_self = QStringLiteral("（梁自重は含まない）");
    QString h = QStringLiteral("<h3>荷重項の計算</h3>");
    const QString mapp = _mapp_text(c);
    if (!mapp.isEmpty()) h += QStringLiteral("<p>") + mapp + QStringLiteral("</p>");
    if (!strong_bends && weak.is_object()) {
        // The remark that self-weight is not included goes with the axis that does not carry it:
        // the weak axis for a beam, the strong axis for a wind beam. A stud gets none, as its
        // self-weight is not a load.
        h += QStringLiteral("<div class=\"ttl\">■ 弱軸%1</div><div class=\"lrows\">").arg(stud || wind ? QString() : no_self);
        for (size_t i = 0; i < n; ++i)
            h += QStringLiteral("<div class=\"lrow\">") + span_cell(c, weak, i, _self_txt_w(c, r.spans[i], i), any_desc(own_loads(weak, i))) +
                 QStringLiteral("</div>");
        return h + QStringLiteral("</div>");
    }
    if (weak_bends && weak.is_object()) {
        h += QStringLiteral("<table class=\"lt\"><tr><td>■ 強軸%1</td><td>■ 弱軸%2</td></tr>")
                 .arg(wind ? no_self : QString(), stud || wind ? QString() : no_self);
        for (size_t i = 0; i < n; ++i) {
            // One description line for both cells when either axis describes a load of the span.
            const bool desc = any_desc(own_loads(strong, i)) || any_desc(own_loads(weak, i));
            const QString ssub = stud ? QString() : wind ? NBSP : _self_txt(c, r.spans[i]);
            QString wcell;
            // A wind beam always fills the weak cell, because its self-weight acts there. For
            // other members the cell stays empty unless the span has weak loads or refers to the
            // previous span.
            if (wind || has_loads(weak, i) || takes_previous(weak, i)) {
                QString wsub = wind ? _self_txt_w(c, r.spans[i], i) : stud ? QString() : NBSP;
                // _self_txt_w already adds the number of intermediate supports for a wind beam, so
                // it is appended here only for the others and never twice.
                if (!wind) {
                    const int ns = sbeam::n_sup(c, i);
                    if (ns > 0) wsub += QStringLiteral("，中間支点 n=%1").arg(ns);
                }
                wcell = span_cell(c, weak, i, wsub, desc);
            }
            h += QStringLiteral("<tr><td>") + span_cell(c, strong, i, ssub, desc) + QStringLiteral("</td><td>") + wcell +
                 QStringLiteral("</td></tr>");
        }
        return h + QStringLiteral("</table>");
    }
    h += QStringLiteral("<div class=\"ttl\">■ 強軸</div><div class=\"lrows\">");
    for (size_t i = 0; i < n; ++i)
        h += QStringLiteral("<div class=\"lrow\">") +
             span_cell(c, strong, i, stud || wind ? QString() : _self_txt(c, r.spans[i]), any_desc(own_loads(strong, i))) +
             QStringLiteral("</div>");
    return h + QStringLiteral("</div>");
}

QString figure(const ojson& c, const SteelResult& r, const std::vector<size_t>& printed, bool weak_axis, double width,
               int per_row) {
    // Every span goes into the diagram, since the moments run on across supports; printed limits
    // only the marks and the values in the heading. With weak_axis set, each span must hold a weak
    // result, because it is dereferenced.
    std::vector<beam::SpanResult> res;
    beam::MomentStyle st;
    st.per_row = per_row;
    st.fmt = "%.1f";
    st.center = true;
    for (const auto& sr : r.spans) {
        const sbeam::AxisSpan& a = weak_axis ? *sr.weak : sr.strong;
        // The vector keeps the SpanResult part, without the intermediate supports, so these travel
        // in st.sub_sup. One entry is added per span, even an empty one, to keep both lists
        // aligned by index.
        res.push_back(a);
        std::vector<beam::SubSupport> subs;
        for (const auto& [f, R] : a.sub_sup) subs.push_back({f, R});
        st.sub_sup.push_back(std::move(subs));
    }
    const QString title = weak_axis ? QStringLiteral("■ 弱軸（My, kN.m　弱軸の剛性 E·Iy で解析）") : QStringLiteral("■ 強軸（Mx, kN.m）");
    return QStringLiteral("<div class=\"ttl\">%1</div><div class=\"note mv\">%2</div>")
               .arg(title, _report_values(c, r, printed, weak_axis ? 'w' : 's')) +
           beam::moment_svg(c, res, width, 100, _report_marks(c, r, printed), st, 14);
}

QString stresses(const ojson& c, const SteelResult& r, const std::vector<size_t>& printed, bool strong_bends) {
    const bool weak = !r.spans.empty() && r.spans[0].weak.has_value();
    QString h = QStringLiteral("<h3>応力と変位の計算</h3><div class=\"note\"><span class=\"mv\">▼ 検定位置　M：曲げ　Q：せん断　B：端部ボルト</span>"
                               "　図中の数値：支点・スパン中央の M　R：支点反力（kN）</div>");
    // Two axes with one or two spans fit next to each other at width 330, all spans in one row.
    // Otherwise the diagrams are stacked at width 620 with three spans per row, so five spans take
    // two rows.
    if (weak && strong_bends && r.spans.size() <= 2) {
        const int n = int(r.spans.size());
        return h + QStringLiteral("<div class=\"half\">") + figure(c, r, printed, false, 330, n) +
               QStringLiteral("</div><div class=\"half\">") + figure(c, r, printed, true, 330, n) + QStringLiteral("</div>");
    }
    if (strong_bends) h += figure(c, r, printed, false, 620, 3);
    // The weak diagram depends on the result having a weak axis, not on bending about it.
    if (weak) h += figure(c, r, printed, true, 620, 3);
    return h;
}

// One row of the member check: design stress, the four allowable stresses, the four terms, the
// ratio and the verdict.
struct CheckRow {
    QString stress;
    // Cells left empty mean that the row's check does not use that allowable stress.
    QString fc, fb, ft, fs;
    // Shares of the ratio from axial force, strong-axis bending and weak-axis bending, already
    // formatted and blank when negligible.
    QString ta, tbx, tby;
    double ratio = 0;
};

// Builds at most two rows for a span: one for bending with axial force, chosen by the sign of N
// (positive is compression), and one for shear. A span with no governing position yields no rows
// and is then absent from the table.
std::vector<CheckRow> check_rows(const SpanCheck& k) {
    std::vector<CheckRow> rows;
    const sbeam::Governing gv = sbeam::governing(k);
    auto moment_cell = [&](int q) {
        const CheckPos& p = k.pos[size_t(q)];
        // Without any moment at the position, the cell shows N alone instead of a zero moment.
        if (std::fabs(p.Mx) + std::fabs(p.My) < 1e-9) return _axial_label(k.N);
        return _item_pos(k, q) + BR + _axial_label(k.N);
    };
    if (k.N == 0.0) {
        if (gv.M) {
            const CheckPos& p = k.pos[size_t(*gv.M)];
            CheckRow row;
            row.stress = _item_pos(k, *gv.M);
            row.tbx = t3(p.tM.first);
            row.tby = t3(p.tM.second);
            // An allowable stress is printed only beside a term that is itself printed. A
            // weak-axis term of 0.0003 is blank, and then ft stays blank too.
            if (!row.tbx.isEmpty()) row.fb = allow(k.fb);
            if (!row.tby.isEmpty()) row.ft = allow(k.ft);
            row.ratio = p.rM;
            rows.push_back(row);
        }
    } else if (k.N > 0) {
        if (gv.MN) {
            const CheckPos& p = k.pos[size_t(*gv.MN)];
            CheckRow row;
            row.stress = moment_cell(*gv.MN);
            // Only the c1 form with three terms can be split into the axial, strong and weak
            // columns. Any other combination shows ft and the ratio without terms.
            if (p.tMN && p.tMN->name == "c1" && p.tMN->terms.size() == 3) {
                row.ta = t3(p.tMN->terms[0]);
                row.tbx = t3(p.tMN->terms[1]);
                row.tby = t3(p.tMN->terms[2]);
                if (!row.ta.isEmpty() && k.fc) row.fc = allow(*k.fc);
                if (!row.tbx.isEmpty()) row.fb = allow(k.fb);
                if (!row.tby.isEmpty()) row.ft = allow(k.ft);
            } else {
                row.ft = allow(k.ft);
            }
            row.ratio = p.rMN.value_or(0.0);
            rows.push_back(row);
        }
    } else if (gv.M || gv.MN) {
        int q = gv.MN ? *gv.MN : *gv.M;
        // For tension, the bending check alone may be worse than the combined one, so the position
        // with the larger ratio is taken. With rM = 0.62 at one position and rMN = 0.55 at
        // another, the first wins; within 1e-9 the combined position is kept.
        if (gv.M && (!gv.MN || k.pos[size_t(*gv.M)].rM > k.pos[size_t(*gv.MN)].rMN.value_or(0.0) + 1e-9)) q = *gv.M;
        const CheckPos& p = k.pos[size_t(q)];
        CheckRow row;
        row.stress = moment_cell(q);
        // N is in kN and A in mm2, hence the factor 1000. N = -100, A = 2000 and ft = 200 give 50
        // / 200 = 0.250. A zero area or zero ft gives a blank cell instead of a division by zero.
        row.ta = t3(k.props.A > 0 && k.ft > 0 ? std::fabs(k.N) * 1000 / k.props.A / k.ft : 0.0);
        row.tbx = t3(p.tM.first);
        row.tby = t3(p.tM.second);
        if (!row.tbx.isEmpty()) row.fb = allow(k.fb);
        // ft is printed without looking at the weak-axis term, because the axial tension is
        // compared with it as well.
        row.ft = allow(k.ft);
        row.ratio = std::max(p.rM, p.rMN.value_or(0.0));
        rows.push_back(row);
    }
    if (gv.Q) {
        const CheckPos& p = k.pos[size_t(*gv.Q)];
        // A governing shear position with practically no shear gets no row.
        if (p.Q && std::fabs(*p.Q) > 1e-9) {
            CheckRow row;
            row.stress = QStringLiteral("<span class=\"nw\">Q＝%1kN</span>").arg(fx(std::fabs(*p.Q), 1));
            row.fs = allow(k.fs);
            row.ratio = p.r_web;
            rows.push_back(row);
        }
    }
    return rows;
}

// Twelve equal columns are shared by the check, bolt and deflection tables so that their edges
// line up. Each row's cells and colspans have to add up to 12.
QString grid_cols() {
    QString h = QStringLiteral("<colgroup>");
    for (int k = 0; k < 12; ++k) h += QStringLiteral("<col style=\"width:8.333%\">");
    return h + QStringLiteral("</colgroup>");
}

// Like _td, with a rowspan as well. Spans of 1 write no attribute.
QString td_rows(const QString& text, int rows, const QString& cls = {}, int span = 1) {
    QString a;
    if (!cls.isEmpty()) a += QStringLiteral(" class=\"%1\"").arg(cls);
    if (rows > 1) a += QStringLiteral(" rowspan=\"%1\"").arg(rows);
    if (span > 1) a += QStringLiteral(" colspan=\"%1\"").arg(span);
    return QStringLiteral("<td%1>%2</td>").arg(a, text);
}

QString member_check(const ojson& c, const SteelResult& r, const std::vector<size_t>& printed) {
    const std::string member = member_of(c);
    // The overall verdict comes from the whole result, so a failing span that is not printed still
    // makes it NG.
    QString h = QStringLiteral("<h3>断面検定　　＜総合判定：%1＞</h3>").arg(_judge(r.all_ok));
    QStringList notes;
    if (get_bool(c, "ltb", true)) {
        bool any = false, old_form = false;
        for (size_t i : printed)
            if (const auto& d = r.spans[i].chk.fbinfo) {
                any = true;
                old_form = old_form || d->old_rule;
            }
        // The old rule is named only if the case asks for it and at least one printed span was
        // really calculated with it; otherwise the note says 新規準. With no lateral buckling data in
        // the printed spans there is no note.
        if (any) notes << (get_bool(c, "old_rule", false) && old_form ? QStringLiteral("旧規準") : QStringLiteral("新規準"));
    }
    if (member == sbeam::MEMBER_STUD) {
        std::vector<std::pair<size_t, double>> lams;
        // Slenderness is reported for printed spans only. The span name is put in front when more
        // than one value is listed.
        for (const auto& e : sbeam::lam_checks(c, r))
            if (std::find(printed.begin(), printed.end(), e.first) != printed.end()) lams.push_back(e);
        QStringList parts;
        for (const auto& [i, lam] : lams) {
            const QString pre = lams.size() > 1 ? span_name(c, i) + QStringLiteral("：") : QString();
            // A slenderness equal to the limit passes. The 250 in both texts is typed in, so it
            // has to be changed together with LAM_LIMIT.
            if (lam > sbeam::LAM_LIMIT)
                parts << pre + QStringLiteral("<span class=\"ng\">λ＝%1＞250</span>").arg(fx(lam, 0));
            else
                parts << pre + QStringLiteral("λ＝%1≦250").arg(fx(lam, 0));
        }
        if (!parts.isEmpty()) notes << parts.join(QStringLiteral("，"));
    }
    const QString word = member == sbeam::MEMBER_STUD ? QStringLiteral("柱") : member == sbeam::MEMBER_WIND ? QStringLiteral("耐風梁") : QStringLiteral("梁");
    h += QStringLiteral("<h4>■ %1%2</h4>").arg(word, notes.isEmpty() ? QString() : QStringLiteral("（") + notes.join(QStringLiteral("，")) + QStringLiteral("）"));

    // The heading of the axial column follows the signs of N in the printed spans: tension alone,
    // both kinds, or compression, which is also used when there is no axial force.
    bool comp = false, tens = false;
    for (size_t i : printed) {
        comp = comp || r.spans[i].chk.N > 0;
        tens = tens || r.spans[i].chk.N < 0;
    }
    const QString axial = tens && !comp ? QStringLiteral("σt/ft") : tens && comp ? QStringLiteral("σc/fc<br>σt/ft") : QStringLiteral("σc/fc");
    // The first header row takes 1 + 2 + 4 + 4 + 1 = 12 columns. The eight cells of the second row
    // fill the middle eight, since the outer cells reach down over both rows.
    h += QStringLiteral("<table class=\"k\">") + grid_cols() + QStringLiteral("<tr class=\"h\">") + td_rows(QStringLiteral("スパン"), 2) +
         td_rows(QStringLiteral("設計応力"), 2, {}, 2) + _td(QStringLiteral("許容応力度 (N/mm2)"), {}, 4) + _td(QStringLiteral("検定比"), {}, 4) +
         td_rows(QStringLiteral("判定"), 2) + QStringLiteral("</tr><tr class=\"h\">");
    for (const QString& t : {QStringLiteral("fc"), QStringLiteral("fb"), QStringLiteral("ft"), QStringLiteral("fs"), axial,
                             QStringLiteral("σbx/fb"), QStringLiteral("σby/ft"), QStringLiteral("検定比")})
        h += _td(t);
    h += QStringLiteral("</tr>");
    bool any_cant = false;
    for (size_t i : printed) {
        const SpanCheck& k = r.spans[i].chk;
        any_cant = any_cant || k.cant;
        const std::vector<CheckRow> rows = check_rows(k);
        for (size_t j = 0; j < rows.size(); ++j) {
            const CheckRow& w = rows[j];
            h += QStringLiteral("<tr>");
            // The span name is written once and stretches over all rows of the span, so later rows
            // must not add a cell for it.
            if (j == 0) h += td_rows(span_name(c, i), int(rows.size()), "c");
            // The verdict uses the unrounded ratio, while r2 prints two decimals. ratio_ok is told
            // about cantilevers because they have the stricter limit given in the note under the
            // table.
            h += _td(w.stress, {}, 2) + _td(w.fc, "n") + _td(w.fb, "n") + _td(w.ft, "n") + _td(w.fs, "n") + _td(w.ta, "n") +
                 _td(w.tbx, "n") + _td(w.tby, "n") + _td(r2(w.ratio), "n") + _td(_judge(sbeam::ratio_ok(w.ratio, k.cant)), "c") +
                 QStringLiteral("</tr>");
        }
    }
    h += QStringLiteral("</table>");
    if (any_cant) h += QStringLiteral("<p class=\"note\">※ 片持ちは検定比 0.75 未満を OK とする</p>");
    return h;
}

QString bolt_table(const ojson& c, const SteelResult& r, const std::vector<size_t>& printed) {
    QString rows;
    for (size_t i : printed) {
        const SpanCheck& k = r.spans[i].chk;
        const auto gb = sbeam::governing(k).B;
        // Spans without a governing bolt position are left out. If that leaves no rows, the
        // function returns an empty string and report_case drops the section.
        if (!gb) continue;
        const CheckPos& p = k.pos[size_t(*gb)];
        const double rb = p.r_bolt.value_or(0.0);
        // Forces are printed without sign and left blank below 0.05 kN. The resultant is shared
        // equally by the bolts: Qb = 90 with nb = 3 gives 30.0 kN per bolt, and nb = 0 leaves the
        // cell blank.
        rows += QStringLiteral("<tr>") + _td(span_name(c, i), "c") + _td(esc(sbeam::_pos_name(c, i, *gb)), "c", 2) +
                _td(z1(p.Q.value_or(0.0)), "n") + _td(z1(p.Qw), "n") + _td(z1(k.N), "n") + _td(fx(p.Qb, 1), "n") +
                _td(QString::number(k.nb), "n") + _td(k.nb > 0 ? fx(p.Qb / k.nb, 1) : QString(), "n") + _td(fx(k.Ra, 1), "n") +
                _td(fx(rb, 2), "n") + _td(_judge(judge::ok(p.r_bolt)), "c") + QStringLiteral("</tr>");
    }
    if (rows.isEmpty()) return {};
    QString h = QStringLiteral("<h4>■ 端部ボルト　<span class=\"note\">R＝√(Qx²＋Qy²＋N²)</span></h4><table class=\"k\">") + grid_cols() +
                QStringLiteral("<tr class=\"h\">") + _td(QStringLiteral("スパン")) + _td(QStringLiteral("検定位置"), {}, 2);
    for (const char* t : {"Qx<br>(kN)", "Qy<br>(kN)", "N<br>(kN)", "R<br>(kN)", "n<br>(本)", "R/n<br>(kN/本)", "Ra<br>(kN/本)", "検定比", "判定"})
        h += _td(QString::fromUtf8(t));
    return h + QStringLiteral("</tr>") + rows + QStringLiteral("</table>");
}

QString deflection_table(const ojson& c, const SteelResult& r, const std::vector<size_t>& printed) {
    bool any = false;
    // A deflection under 0.05 mm would print as 0.0, so the table is dropped when all printed
    // spans stay below that. As soon as one reaches it, every printed span is listed.
    for (size_t i : printed) any = any || r.spans[i].chk.delta >= 0.05;
    if (!any) return {};
    QString h = QStringLiteral("<h4>■ 変位　<span class=\"note\">δ＝√(δx²＋δy²)</span></h4><table class=\"k\">") + grid_cols() +
                QStringLiteral("<tr class=\"h\">") + _td(QStringLiteral("スパン")) + _td(QStringLiteral("検定位置"), {}, 2) +
                _td(QStringLiteral("制限値"), {}, 3);
    for (const char* t : {"L<br>(mm)", "δx<br>(mm)", "δy<br>(mm)", "δ<br>(mm)", "δ/L", "判定"}) h += _td(QString::fromUtf8(t));
    h += QStringLiteral("</tr>");
    for (size_t i : printed) {
        const SpanCheck& k = r.spans[i].chk;
        // L is converted from metres to millimetres. The verdict compares the ratio itself with
        // the limit, not the printed text: 10 mm on 6000 mm is 1/600, which meets 1/300.
        h += QStringLiteral("<tr>") + _td(span_name(c, i), "c") + _td(k.cant ? QStringLiteral("先端") : QStringLiteral("中央"), "c", 2) +
             _td(QStringLiteral("δ/L≦1/%1").arg(g(k.dlim)), "c", 3) + _td(fx(r.spans[i].strong.L * 1000, 0), "n") +
             _td(z1(k.dx), "n") + _td(z1(k.dy), "n") + _td(fx(k.delta, 1), "n") + _td(beam_app::ratio_str(k.dL), "n") +
             _td(_judge(k.dL <= 1.0 / k.dlim), "c") + QStringLiteral("</tr>");
    }
    return h + QStringLiteral("</table>");
}

}  // namespace

QString _td(const QString& text, const QString& cls, int span) {
    QString a;
    if (!cls.isEmpty()) a += QStringLiteral(" class=\"%1\"").arg(cls);
    if (span > 1) a += QStringLiteral(" colspan=\"%1\"").arg(span);
    return QStringLiteral("<td%1>%2</td>").arg(a, text);
}

// Large values lose their decimals to fit the narrow columns: 12345.6 is printed without a
// decimal, 9999.4 keeps it. The bound is 9999.5 because such a value would round to five digits.
QString _pv(double v, int d) { return fx(v, std::fabs(v) >= 9999.5 ? 0 : d); }

QString _judge(bool ok) { return ok ? QStringLiteral("OK") : QStringLiteral("<span class=\"ng\">NG</span>"); }

// One position with a bolt ratio is enough. This decides whether the member table names the bolts
// and whether the conditions mention them.
bool _bolt_checked(const SpanCheck& k) {
    for (const CheckPos& p : k.pos)
        if (p.r_bolt) return true;
    return false;
}

QString _axial_label(double N) { return QStringLiteral("<span class=\"nw\">N＝%1kN</span>").arg(fx(N, 1)); }

QString _prm_text(const std::string& shape, const ojson& prm) { return beam_app::prm_text(shape, prm); }

QString _item_pos(const SpanCheck& k, int q) {
    const CheckPos& p = k.pos[size_t(q)];
    // The weak moment is named only if it would print as at least 0.1 kNm. Otherwise one moment is
    // shown, p.M if it is set and the strong-axis Mx if not. Signs are dropped in both forms.
    if (std::fabs(p.My) >= 0.05)
        return QStringLiteral("<span class=\"nw\">Mx＝%1kNm</span><br><span class=\"nw\">My＝%2kNm</span>")
            .arg(fx(std::fabs(p.Mx), 1), fx(std::fabs(p.My), 1));
    return QStringLiteral("<span class=\"nw\">M＝%1kNm</span>").arg(fx(std::fabs(p.M.value_or(p.Mx)), 1));
}

// Describes the moments applied at the ends of the whole beam, skipping zero ends and axes. mapp_L
// = 5 with the others zero gives just the strong axis with its left end; all zero gives an empty
// string, and load_terms then writes no paragraph.
QString _mapp_text(const ojson& c) {
    QStringList axes;
    struct Axis {
        const char* word;
        const char* left;
        const char* right;
    };
    for (const Axis& a : {Axis{"強軸", "mapp_L", "mapp_R"}, Axis{"弱軸", "mapp_wL", "mapp_wR"}}) {
        QStringList e;
        const double l = beam::number_or(c, a.left, 0.0, "端部の作用モーメント");
        const double r = beam::number_or(c, a.right, 0.0, "端部の作用モーメント");
        if (l != 0) e << QStringLiteral("左端 %1kN·m").arg(g(l));
        if (r != 0) e << QStringLiteral("右端 %1kN·m").arg(g(r));
        if (!e.isEmpty()) axes << QString::fromUtf8(a.word) + QStringLiteral(" ") + e.join(QStringLiteral("・"));
    }
    if (axes.isEmpty()) return {};
    return QStringLiteral("強制曲げ：") + axes.join(QStringLiteral("，")) +
           QStringLiteral("（上端引張を正。左端は最初の支点、右端は最後の支点）");
}

QString _self_txt(const ojson&, const SteelSpanResult& r) {
    return QStringLiteral("梁自重 %1kN/m").arg(fx(r.strong.wself, 2));
}

// The text follows the span label directly in span_cell, so for a member other than a wind beam it
// may start with the comma, as in "，中間支点 n=2".
QString _self_txt_w(const ojson& c, const SteelSpanResult& r, size_t i) {
    QString t;
    if (sbeam::is_wind(c)) t = QStringLiteral("梁自重 %1kN/m").arg(fx(r.weak ? r.weak->wself : 0.0, 2));
    const int ns = sbeam::n_sup(c, i);
    if (ns > 0) t += QStringLiteral("，中間支点 n=%1").arg(ns);
    return t;
}

// Makes the marks for the governing moment, shear and bolt positions, placed as fractions of the
// span by _pos_frac. If M governs at position 2 and both Q and B at position 0, the span gets two
// marks, "M" and "Q・B", instead of labels printed over each other.
std::vector<beam::MomentMark> _report_marks(const ojson& c, const SteelResult& res, const std::vector<size_t>& indices) {
    std::vector<beam::MomentMark> out;
    for (size_t i : indices) {
        // Indices beyond the result are skipped, here and in _report_values.
        if (i >= res.spans.size()) continue;
        const SteelSpanResult& sr = res.spans[i];
        const sbeam::Governing gv = sbeam::governing(sr.chk);
        std::vector<std::pair<int, QStringList>> at;  // position and its symbols, in order of first use
        auto add = [&](std::optional<int> q, const char* sym) {
            if (!q) return;
            for (auto& [p, syms] : at)
                if (p == *q) {
                    syms << QString::fromUtf8(sym);
                    return;
                }
            at.emplace_back(*q, QStringList{QString::fromUtf8(sym)});
        };
        add(gv.M, "M");
        add(gv.Q, "Q");
        add(gv.B, "B");
        for (const auto& [q, syms] : at) out.emplace_back(int(i), sbeam::_pos_frac(c, sr, q), syms.join(QStringLiteral("・")));
    }
    return out;
}

QString _report_values(const ojson& c, const SteelResult& res, const std::vector<size_t>& indices, char axis) {
    QString t = QStringLiteral("検定位置の応力");
    for (size_t i : indices) {
        if (i >= res.spans.size()) continue;
        const SpanCheck& k = res.spans[i].chk;
        const sbeam::Governing gv = sbeam::governing(k);
        QStringList parts;
        if (gv.M) {
            const CheckPos& p = k.pos[size_t(*gv.M)];
            // The moment keeps its sign here, unlike in the check table, so it can be compared
            // with the diagram below it.
            parts << QStringLiteral("M=") + fx(axis == 'w' ? p.My : p.Mx, 1);
        }
        // The bolt position is preferred for the shear value, and the shear position is used only
        // if no bolts are checked. One Q is therefore given per span even if both positions are
        // marked.
        const std::optional<int> qpos = gv.B ? gv.B : gv.Q;
        if (qpos) {
            const CheckPos& p = k.pos[size_t(*qpos)];
            parts << QStringLiteral("Q=") + fx(axis == 'w' ? p.Qw : std::fabs(p.Q.value_or(0.0)), 1);
        }
        t += QStringLiteral("　") + span_name(c, i) + QStringLiteral("：") + parts.join(QStringLiteral(" "));
    }
    return t;
}

QString report_case(const ojson& stored, const SteelResult& r) {
    // Calculation data is read from the case the result was made with, if the result carries it,
    // so inputs and results agree. Title, comment and its print flag always come from the stored
    // case.
    const ojson& c = r.case_used.is_object() ? r.case_used : stored;
    const std::string member = member_of(c);
    QStringList parts;
    parts << QStringLiteral("<h2>%1</h2>").arg(esc(heading_title(get_string(stored, "title"))));

    // Conditions.
    QStringList cond;
    // Beam and stud have their own wording; any other kind is printed by its stored name.
    cond << QStringLiteral("部材種別：") + (member == sbeam::MEMBER_BEAM ? QStringLiteral("小梁")
                                           : member == sbeam::MEMBER_STUD ? QStringLiteral("間柱")
                                                                          : esc(member));
    // Anything other than 短期 is reported as long-term, including a missing entry.
    cond << QStringLiteral("荷重種別：") + (get_string(c, "load_type", "長期") == "短期" ? QStringLiteral("短期") : QStringLiteral("長期"));
    cond << QStringLiteral("鋼材：") + esc(get_string(c, "steel", "SS400"));
    bool bolts = false;
    for (const auto& sr : r.spans) bolts = bolts || _bolt_checked(sr.chk);
    if (bolts && !get_bool(c, "bolt_skip", false)) {
        const sbeam::BoltKind* b = sbeam::find_bolt(sbeam::bolt_name(c));
        // A bolt name that find_bolt does not know is printed as it was entered instead of being
        // dropped.
        cond << QStringLiteral("ボルト：") + esc(b ? std::string(b->full) : sbeam::bolt_name(c));
    }
    const std::string sup = sbeam::sup_text(c);
    if (!sup.empty()) cond << esc(sup);
    const double theta = beam::number_or(c, "theta", 0.0, "傾き θ");
    if (theta != 0) cond << QStringLiteral("主軸の傾斜角 θ = %1°").arg(g(theta));
    if (!get_bool(c, "ltb", true)) cond << QStringLiteral("横座屈を考慮しない");
    parts << QStringLiteral("<p>") + cond.join(QStringLiteral("，")) + QStringLiteral("</p>");

    // Members and sections: every span.
    parts << QStringLiteral("<h3>部材・断面性能</h3>") + member_table(c, r);

    std::vector<size_t> printed;
    const ojson& spans = c.at("spans");
    for (size_t i = 0; i < r.spans.size(); ++i)
        if (beam::flag_or(spans[i], "printout", true)) printed.push_back(i);

    // The flags are taken over all spans, printed or not, because the load and diagram sections
    // cover all of them. A member with axial force alone sets neither flag and goes straight from
    // the section table to the check.
    bool strong_bends = false, weak_bends = false;
    for (const auto& sr : r.spans) {
        strong_bends = strong_bends || bends(sr.strong);
        weak_bends = weak_bends || (sr.weak && bends(*sr.weak));
    }
    if (strong_bends || weak_bends) {
        parts << load_terms(c, r, strong_bends, weak_bends);
        parts << stresses(c, r, printed, strong_bends);
    }
    parts << member_check(c, r, printed);
    const QString bt = bolt_table(c, r, printed);
    if (!bt.isEmpty()) parts << bt;
    const QString dt = deflection_table(c, r, printed);
    if (!dt.isEmpty()) parts << dt;
    const QString cm = comment_html(QString::fromStdString(get_string(stored, "comment")), beam::flag_or(stored, "comment_print", true));
    if (!cm.isEmpty()) parts << cm;
    return QStringLiteral("<div class=\"case\">") + parts.join("\n") + QStringLiteral("</div>");
}

QString build_report_html(const std::vector<ojson>& cases, const ResultFn& result) {
    QStringList body;
    for (size_t i = 0; i < cases.size(); ++i) {
        const ojson& stored = cases[i];
        const QString title = esc(get_string(stored, "title"));
        // The message may contain text from the input, so it is escaped like the title.
        auto failed = [&](const QString& message) {
            body << QStringLiteral("<h2>%1</h2><p>入力エラー：%2</p>").arg(title, esc(message));
        };
        // Any failure of one case stays in that case: the rest of the report is written.
        try {
            if (result) {
                // report_case returns a finished string before anything is added to body. If the
                // calculation or a section throws, the case contributes only its error paragraph
                // and no half-written part.
                body << report_case(stored, result(i, stored));
            } else {
                const SteelResult r = sbeam::calc_multi(stored);
                body << report_case(stored, r);
            }
        } catch (const InputError& e) {
            failed(QString::fromUtf8(e.what()));
        } catch (const std::exception& e) {
            failed(QString::fromUtf8(e.what()));
        }
    }
    // Works on a copy, so the shared template stays unchanged for other reports. The replacements
    // match exact text, and one that no longer matches the template does nothing without any
    // error.
    QString page = beam_app::REPORT_HTML;
    page.replace(QStringLiteral("<title>小梁の設計 計算書</title>"), QStringLiteral("<title>Zizの設計 計算書</title>"));
    // Cases follow each other on the page instead of each starting a new one.
    page.replace(QStringLiteral(".case{page-break-after:always;}"), QStringLiteral(".case{page-break-after:auto;}"));
    // Placed at the end of the style block, these rules win over shared ones of equal specificity.
    page.replace(QStringLiteral("</style>"), REPORT_CSS + QStringLiteral("</style>"));
    return fill_body(page, body, QStringLiteral("\n"));
}

}  // namespace torvi::sbeam_report
