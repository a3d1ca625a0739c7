/*
 * Turns beam cases and their calculated results into an HTML calculation report and into styled
 * text lines that show the working of one span. build_report_html recalculates each case, lets
 * report_case write its fragment and puts the fragments into the page frame; report_case calls
 * section_table for the section checks, two spans at a time. rc_process_lines works apart from the
 * HTML, on one span result already calculated. Case data and results are matched by span index
 * throughout, so both must come from the same case. Text from the case is escaped where it enters
 * the HTML, because the cell helper inserts its text as it stands.
 */
#include "tools/beam/beam_report.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <QStringList>

#include "common/comment_text.h"
#include "common/conditions/judge.h"
#include "common/materials/conc_std.h"
#include "common/materials/rebar.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "core/text.h"
#include "tools/beam/beam_calc.h"
#include "tools/beam/beam_draw.h"
#include "tools/beam/beam_format.h"

namespace torvi::beam_app {

// The page frame. build_report_html depends on two pieces of this text: {{BODY}}, where the cases
// go, and </style>, in front of which it inserts RC_REPORT_CSS.
const QString REPORT_HTML = QStringLiteral(
    "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"UTF-8\">\n<title>小梁の設計 計算書</title>\n<style>\n"
    "body{font-family:\"MS Mincho\",\"ＭＳ 明朝\",\"Yu Mincho\",serif;font-size:10pt;margin:15mm;}\n"
    "h2{font-size:11pt;font-weight:normal;margin:0 0 4px;}\n"
    "h3{font-size:10pt;font-weight:normal;margin:14px 0 4px;}\n"
    ".case{page-break-after:always;}\n"
    "table{border-collapse:collapse;}\n"
    "table.g td{padding:1px 8px;text-align:right;white-space:nowrap;}\n"
    "table.g td:first-child{text-align:left;}\n"
    "table.s{width:100%;margin-bottom:10px;page-break-inside:avoid;}\n"
    "table.s td{border:1px solid #000;padding:1px 4px;text-align:right;white-space:nowrap;}\n"
    "table.s td.l{text-align:left;}\n"
    ".ld{display:inline-block;vertical-align:top;margin:0 30px 6px 0;}\n"
    ".grp{margin:6px 0 12px 12px;page-break-inside:avoid;}\n"
    ".note{font-size:9pt;}\n"
    ".lrows{margin:2px 0 4px 12px;}\n"
    ".lrow{display:inline-block;vertical-align:top;margin:0 24px 8px 0;page-break-inside:avoid;}\n"
    ".lrow .sn{margin:2px 0 2px 0;}\n"
    ".lrow .ld{margin:0 10px 0 0;max-width:145px;}\n"
    ".ng{color:#c00;font-weight:bold;}\n"
    "</style>\n</head>\n<body>\n{{BODY}}\n</body>\n</html>\n");

const QString RC_REPORT_CSS = QStringLiteral(
    "body{line-height:1.25;}\n"
    "h2{margin:0 0 2px;}\n"
    "h3{margin:8px 0 2px;}\n"
    "p{margin:3px 0;}\n"
    ".case{page-break-after:auto;margin-bottom:6mm;}\n"
    "table.g td{padding:0 8px;}\n"
    "table.s{margin-bottom:6px;}\n");

namespace {

QString esc(const QString& s) { return html_escape(s); }
QString esc(const std::string& s) { return html_escape(QString::fromStdString(s)); }
// The report's numbers share the SVG writers' formatter (the text of qfmt_fixed).
QString fx(double x, int n) { return beam::svg_fixed(x, n); }

double num(const ojson& o, const char* k, double d = 0) { return beam::number_or(o, k, d, k); }

// The text goes in unescaped, so that cells can hold markup such as &nbsp;, and callers pass case
// text through esc first. Both markers are filled by one arg call, so a "%1" inside the text is
// not taken for a marker.
QString td(const QString& text, const QString& cls = {}, int span = 1) {
    QString a;
    if (!cls.isEmpty()) a += QStringLiteral(" class=\"%1\"").arg(cls);
    if (span > 1) a += QStringLiteral(" colspan=\"%1\"").arg(span);
    return QStringLiteral("<td%1>%2</td>").arg(a, text);
}

}  // namespace

// Lists the bars in use with their grades, main bars first and then stirrups. A bar used in
// several spans appears once: spans with D19, D22 and D19 give two entries.
QString used_grades(const ojson& c) {
    const int n = int(beam::spans_of(c).size());
    auto part = [&](bool main) {
        std::vector<std::string> bars;
        for (int s = 0; s < n; ++s) {
            const std::string b = main ? beam::main_bar(c, s) : beam::st_bar(c, s);
            if (std::find(bars.begin(), bars.end(), b) == bars.end()) bars.push_back(b);
        }
        // Sorted by nominal size and not by name, since as text D10 would come before D6. Bars of
        // equal size keep the order in which the spans use them.
        std::stable_sort(bars.begin(), bars.end(),
                         [](const std::string& a, const std::string& b) { return beam::bar_nominal(a) < beam::bar_nominal(b); });
        QStringList out;
        for (const auto& b : bars)
            out << QString::fromStdString(b) + " " + QString::fromStdString(beam::grade_of(c, b, main ? "main" : "st"));
        return out.join(" ");
    };
    return QStringLiteral("主筋 ") + part(true) + QStringLiteral(" ST. ") + part(false);
}

// The note on added concrete thickness that goes with the self weight. It is empty when the self
// weight is entered directly, because the thickness then plays no part in it. A thickness of 0
// counts as none.
QString add_text(const ojson& s) {
    if (!beam::flag_or(s, "self_auto", true)) return {};
    const double t = num(s, "add_top"), b = num(s, "add_bot");
    // Equal values share one figure, so this case has to come before the general one: 50 and 50
    // print 50 once, while 50 and 30 print both.
    if (t && b && t == b) return QStringLiteral("（上下打増%1mm考慮）").arg(g(t));
    if (t && b) return QStringLiteral("（上打増%1mm・下打増%2mm考慮）").arg(g(t), g(b));
    if (t) return QStringLiteral("（上打増%1mm考慮）").arg(g(t));
    if (b) return QStringLiteral("（下打増%1mm考慮）").arg(g(b));
    return {};
}

// One table for the one or two spans in idx, with a label column and three position columns per
// span. The widths add up to 16 + 6 × 14 = 100 %, so tables printed below each other line up.
QString section_table(const ojson& c, const beam::BeamCalcResult& R, const std::vector<int>& idx) {
    const ojson& spans = beam::spans_of(c);
    QString h = QStringLiteral("<table class=\"s\" style=\"table-layout:fixed\"><colgroup><col style=\"width:16%\">");
    for (int k = 0; k < 6; ++k) h += QStringLiteral("<col style=\"width:14%\">");
    h += QStringLiteral("</colgroup>");
    // The number of spans short of two. A lone span leaves 1, and each row then gets three columns
    // of blank cells, so that the span keeps its half of the width.
    const int missing = 2 - int(idx.size());
    // A row with a value for each position: per_span has to return three cells per span, or the
    // columns to its right shift.
    auto row = [&](const QString& label, const std::function<QString(int i)>& per_span) {
        QString r = QStringLiteral("<tr>") + td(label, "l");
        for (int i : idx) r += per_span(i);
        for (int m = 0; m < missing; ++m) r += QStringLiteral("<td></td><td></td><td></td>");
        return r + QStringLiteral("</tr>");
    };
    // A row with one value per span: per_span has to return a single cell three columns wide.
    auto merged = [&](const QString& label, const std::function<QString(int i)>& per_span) {
        QString r = QStringLiteral("<tr>") + td(label, "l");
        for (int i : idx) r += per_span(i);
        for (int m = 0; m < missing; ++m) r += td("", "", 3);
        return r + QStringLiteral("</tr>");
    };
    // Turns a function for one position into one that writes the three cells of a span. f is
    // copied into the result because the argument may be a temporary. A span without a section
    // check gets three blank cells, which keeps the column count.
    auto per_pos = [&](const std::function<QString(const beam::PositionCheck&, int p, int i)>& f) {
        return [&, f](int i) {
            QString r;
            const auto& sec = R.spans[size_t(i)].sec;
            for (int p = 0; p < 3; ++p) r += sec ? f(sec->pos[size_t(p)], p, i) : td("");
            return r;
        };
    };
    h += merged(QStringLiteral("符号"), [&](int i) {
        return td(esc(beam::text_or(spans[size_t(i)], "mark", "")), "l", 3);
    });
    // Span i lies between axes i and i + 1, so its two ends carry those labels.
    h += row(QStringLiteral("位置"), [&](int i) {
        return td(esc(axis_label(c, i)) + QStringLiteral("端"), "l") + td(QStringLiteral("中 央"), "l") +
               td(esc(axis_label(c, i + 1)) + QStringLiteral("端"), "l");
    });
    h += merged(QStringLiteral("断面 mm"), [&](int i) {
        const ojson& s = spans[size_t(i)];
        return QStringLiteral("<td colspan=\"3\" style=\"text-align:center\">B x D = %1 x %2</td>")
            .arg(g(num(s, "B")), g(num(s, "D")));
    });
    h += row("dt mm", per_pos([](const beam::PositionCheck& q, int, int) { return td(fx(q.dt, 0)); }));
    h += row(QStringLiteral("主筋 上"), per_pos([](const beam::PositionCheck& q, int, int) { return td(esc(q.top_label)); }));
    h += row(QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;下"),
             per_pos([](const beam::PositionCheck& q, int, int) { return td(esc(q.bot_label)); }));
    // pt is stored as a fraction and printed in percent: 0.0085 becomes 0.85.
    h += row("pt %", per_pos([](const beam::PositionCheck& q, int, int) { return td(fx(q.pt * 100, 2)); }));
    // The moment is printed without its sign, followed by its ratio in brackets, as in 85(0.72).
    // The cell is blank where the position has no moment and red where the ratio fails.
    h += row(QStringLiteral("ML kN·m（検定）"), per_pos([](const beam::PositionCheck& q, int, int) {
                 if (!q.M) return td("");
                 return td(fx(std::fabs(*q.M), 0) + "(" + fx(q.ratio, 2) + ")", judge::ok(q.ratio) ? QString() : "ng");
             }));
    h += row(QStringLiteral("Mcr kN·m"), per_pos([](const beam::PositionCheck& q, int, int) { return td(f0(q.mcr)); }));
    h += row("ST.", per_pos([](const beam::PositionCheck& q, int, int) { return td(esc(q.st_label)); }));
    h += row("pw %", per_pos([](const beam::PositionCheck& q, int, int) { return td("(" + fx(q.pw * 100, 2) + ")"); }));
    // Shear, capacity and ratio are each optional, and all three are tested before two of them are
    // read. A position lacking one of them gets a blank cell.
    h += row(QStringLiteral("QL kN（検定）"), per_pos([](const beam::PositionCheck& q, int, int) {
                 if (!q.QA || !q.Q || !q.q_ratio) return td("");
                 return td(fx(std::fabs(*q.Q), 0) + "(" + fx(*q.q_ratio, 2) + ")", judge::ok(q.q_ratio) ? QString() : "ng");
             }));
    h += row(QStringLiteral("α"), per_pos([](const beam::PositionCheck& q, int, int) {
                 return td(q.QA && q.alpha ? fx(*q.alpha, 2) : QString());
             }));
    return h + QStringLiteral("</table>");
}

// Writes the fragment of one case: dimensions, conditions, load terms, stresses, then the
// judgement with the section tables, and the comment. R has to be the result of this same c,
// because the spans of both are read with the same index.
QString report_case(const ojson& c, const beam::BeamCalcResult& R) {
    const ojson& spans = beam::spans_of(c);
    const int n = int(spans.size());
    QStringList parts;
    parts << QStringLiteral("<h2>%1</h2>").arg(esc(heading_title(beam::text_or(c, "title", ""))));
    // 1. dimensions
    auto header = [&] {
        QString r = QStringLiteral("<tr><td></td>");
        for (int j = 0; j <= n; ++j) r += td(esc(axis_label(c, j)));
        return r + QStringLiteral("</tr>");
    };
    QString dim = QStringLiteral("<table class=\"g\">") + header();
    // The empty cell after the label puts the value of span i under axis i + 1, and makes the row
    // as long as the header: a label and n + 1 cells for n spans. A missing phi counts as 1 and
    // other missing values as 0.
    auto dim_row = [&](const QString& label, const char* key, bool two) {
        QString r = QStringLiteral("<tr>") + td(label) + td("");
        for (int i = 0; i < n; ++i) {
            const double v = num(spans[size_t(i)], key, std::string(key) == "phi" ? 1.0 : 0.0);
            r += td(two ? fx(v, 2) : g(v));
        }
        return r + QStringLiteral("</tr>");
    };
    dim += dim_row("L m", "L", true) + dim_row("B mm", "B", false) + dim_row("D mm", "D", false) +
           dim_row(QStringLiteral("φ"), "phi", true) + QStringLiteral("</table>");
    parts << dim;
    // 2. conditions
    bool any_cant = false;
    // The remark on fixed-end rotation concerns cantilevers, so it is added when at least one span
    // is one.
    for (int i = 0; i < n; ++i) any_cant = any_cant || beam::is_cantilever(c, i);
    // E is held in units of 10⁴ N/mm2, so the default 2.1 prints as 2.10×10⁴. The default of kdef
    // appears again in rc_process_lines, and the two have to agree.
    QString kline = QStringLiteral("変形増大係数：%1，ヤング係数：%2×10⁴ N/mm2").arg(g(num(c, "kdef", 8)), fx(num(c, "E", 2.1), 2));
    if (any_cant)
        kline += QStringLiteral("，片持梁のたわみ：固定端の回転を") +
                 (beam::flag_or(c, "cant_rot", true) ? QStringLiteral("考慮") : QStringLiteral("考慮しない（固定端は回転なし）"));
    const QString conc = conc_std::label(num(c, "Fc", 24), beam::flag_or(c, "light", false));
    parts << QStringLiteral("<p>") +
                 QStringList{QStringLiteral("応力計算方法：%1，M0の値：%2")
                                 .arg(esc(beam::text_or(c, "method", beam::METHOD_FIXED)), esc(beam::text_or(c, "m0_mode", beam::M0_MAX))),
                             QStringLiteral("固定度：左端 %1 右端 %2，作用曲げ：左端 %3 右端 %4")
                                 .arg(fx(num(c, "fix_L"), 2), fx(num(c, "fix_R"), 2), g(num(c, "mapp_L")), g(num(c, "mapp_R"))),
                             kline,
                             QStringLiteral("荷重種別：%1，使用材料：コンクリート %2 %3")
                                 .arg(esc(beam::text_or(c, "load_type", "長期")), esc(conc), esc(used_grades(c))),
                             QStringLiteral("1本目主筋位置 dt 上端 %1mm 下端 %2mm").arg(g(num(c, "dt_top", 100)), g(num(c, "dt_bot", 100)))}
                     .join("<br>") +
                 QStringLiteral("</p>");
    // 3-4. load terms
    parts << QStringLiteral("<h3>荷重項の計算</h3>");
    QString rows = QStringLiteral("<div class=\"lrows\">");
    for (int i = 0; i < n; ++i) {
        const ojson& s = spans[size_t(i)];
        // The result may hold fewer spans than the case. The index is tested first and a span
        // without a result prints a self weight of 0.
        const double wself = i < int(R.spans.size()) ? R.spans[size_t(i)].wself : 0.0;
        rows += QStringLiteral("<div class=\"lrow\"><div class=\"sn\">%1<span class=\"note\">梁自重 %2kN/m%3</span>")
                    .arg(esc(beam::span_label(c, i)), fx(wself, 2), esc(add_text(s)));
        // src is the span whose loads are used. When it is another span, the loads are already
        // printed there and a short note replaces them. That branch closes both open div elements
        // itself, as continue skips the closing tags further down.
        auto [loads, src] = beam::effective_loads(c, i);
        if (src != i) {
            rows += QStringLiteral("<br><span class=\"note\">（前スパンと同じ荷重）</span></div></div>");
            continue;
        }
        rows += QStringLiteral("</div>");
        // One description among the loads of a span is enough to give each of them a description
        // line, filled with &nbsp; where it is empty. The sketches below then stay at the same
        // height.
        bool any_desc = false;
        for (const ojson& l : *loads) any_desc = any_desc || !beam::text_or(l, "desc", "").empty();
        const double L = num(s, "L");
        // The side of the fixed end, which the sketch needs for a cantilever. Other spans pass
        // 'L'.
        const char fixed = beam::cant_side(c, i).value_or('L');
        int k = 0;
        for (const ojson& l : *loads) {
            ++k;
            const std::string shape = beam::text_or(l, "shape", "");
            const ojson prm = l.contains("prm") ? l["prm"] : ojson::object();
            QString b = QStringLiteral("<div class=\"ld\">%1番目の荷重%2").arg(k).arg(
                beam::flag_or(l, "both", false) ? QStringLiteral("（両側）") : QStringLiteral("（片側）"));
            if (any_desc) {
                const std::string d = beam::text_or(l, "desc", "");
                b += "<br>" + (d.empty() ? QStringLiteral("&nbsp;") : esc(d));
            }
            b += "<br>" + beam::shape_svg(shape, prm, L, 130, 40, fixed) + "<br>" + prm_text(shape, prm) + "</div>";
            rows += b;
        }
        rows += QStringLiteral("</div>");
    }
    parts << rows + QStringLiteral("</div>");
    // 5-8. stresses
    parts << QStringLiteral("<h3>応力と変位の計算</h3>");
    // moment_svg takes a vector of SpanResult, and a vector of RcSpanResult does not convert to
    // one by itself, so the elements are copied one by one.
    std::vector<beam::SpanResult> res(R.spans.begin(), R.spans.end());
    parts << beam::moment_svg(c, res, 620, 100);
    QString st = QStringLiteral("<table class=\"g\">") + header();
    {
        // One moment per support: the left end of the first span, then the right end of each span,
        // so three spans give four values and no empty cell is needed. At an inner support the
        // value is that of the span to its left.
        QString r = QStringLiteral("<tr>") + td(QStringLiteral("支点M kN·m"));
        if (!R.spans.empty()) r += td(fx(std::fabs(R.spans[0].ML), 0));
        for (const auto& sr : R.spans) r += td(fx(std::fabs(sr.MR), 0));
        st += r + QStringLiteral("</tr>");
    }
    auto srow = [&](const QString& label, const std::function<QString(const beam::RcSpanResult&)>& f) {
        QString r = QStringLiteral("<tr>") + td(label) + td("");
        for (const auto& sr : R.spans) r += td(f(sr));
        return r + QStringLiteral("</tr>");
    };
    // A shear of zero, as at the free end of a cantilever, or one that is not finite prints as a
    // dash. Others lose their sign.
    auto shear = [](double q) { return q == 0 || !finite(q) ? QStringLiteral("—") : f0(std::fabs(q)); };
    // The test is whether Mc exists and not whether it is zero, so a calculated 0 is still printed
    // as a number.
    st += srow(QStringLiteral("MC kN·m"), [](const beam::RcSpanResult& r) { return r.Mc ? f0(r.Mc) : QStringLiteral("—"); });
    st += srow("QL kN", [&](const beam::RcSpanResult& r) { return shear(r.QL); });
    st += srow("QR kN", [&](const beam::RcSpanResult& r) { return shear(r.QR); });
    st += srow("D/L", [](const beam::RcSpanResult& r) { return ratio_str(r.DL); });
    st += srow(QStringLiteral("δ mm"), [](const beam::RcSpanResult& r) { return f2(r.delta); });
    st += srow(QStringLiteral("δ/L"), [](const beam::RcSpanResult& r) { return ratio_str(r.dL); });
    parts << st + QStringLiteral("</table>");
    parts << QStringLiteral("<div class=\"note\">R：支点反力（kN、上向き正）</div>");
    // 9-10. judgement and section tables
    const QString judge = R.all_ok ? QStringLiteral("総合判定：OK") : QStringLiteral("総合判定：<span class=\"ng\">NG</span>");
    // Built before the branch because both layouts print it after the judgement line. The lines
    // can repeat text from the case and are escaped.
    QString info;
    if (!R.info.empty()) {
        QStringList lines;
        for (const auto& l : R.info) lines << esc(l);
        info = QStringLiteral("<p>") + lines.join("<br>") + QStringLiteral("</p>");
    }
    if (beam::flag_or(c, "do_section", true)) {
        parts << QStringLiteral("<h3>断面計算　　%1</h3>").arg(judge);
        if (!info.isEmpty()) parts << info;
        // Spans with the printout flag off are left out of the section tables. They remain in the
        // load and stress parts above, and the overall judgement still covers them.
        std::vector<int> printed;
        for (int i = 0; i < n && i < int(R.spans.size()); ++i)
            if (beam::flag_or(spans[size_t(i)], "printout", true)) printed.push_back(i);
        // Two spans share a table: five printed spans give three tables, the last with one span
        // and blank columns.
        for (size_t k = 0; k < printed.size(); k += 2) {
            std::vector<int> idx{printed[k]};
            if (k + 1 < printed.size()) idx.push_back(printed[k + 1]);
            parts << section_table(c, R, idx);
        }
    } else {
        parts << QStringLiteral("<p>%1</p>").arg(judge);
        if (!info.isEmpty()) parts << info;
    }
    // 11. comment
    const QString cm = comment_html(QString::fromStdString(beam::text_or(c, "comment", "")), beam::flag_or(c, "comment_print", true));
    if (!cm.isEmpty()) parts << cm;
    return QStringLiteral("<div class=\"case\">") + parts.join("\n") + QStringLiteral("</div>");
}

// Writes the cases in their given order. A case that is refused or fails gives its title and an
// error line in place of its fragment, so the number of headings still equals the number of cases.
QString build_report_html(const std::vector<ojson>& cases, const entry_rule::Refusal& refused) {
    QStringList body;
    for (const ojson& stored : cases) {
        const QString title = esc(heading_title(beam::text_or(stored, "title", "")));
        // refused may be an empty function, and calling one would throw, so it is tested first. A
        // refused case is not calculated at all.
        if (std::optional<QString> why = refused ? refused(stored) : std::nullopt) {
            body << QStringLiteral("<h2>%1</h2>\n<p class=\"ng\">入力エラー：%2</p>").arg(title, esc(*why));
            continue;
        }
        try {
            // The calculation works on a copy: whatever it changes stays out of the caller's list,
            // and report_case reads exactly the values that were calculated.
            ojson c = stored;
            beam::BeamCalcResult R = beam::calculate(c);
            body << report_case(c, R);
        } catch (const InputError& e) {
            body << QStringLiteral("<h2>%1</h2>\n<p class=\"ng\">入力エラー：%2</p>").arg(title, esc(e.message()));
        } catch (const std::exception& e) {
            // Any other failure of one case stays in that case: the rest of the report is written.
            body << QStringLiteral("<h2>%1</h2>\n<p class=\"ng\">入力エラー：%2</p>").arg(title, esc(QString::fromUtf8(e.what())));
        }
    }
    QString frame = REPORT_HTML;
    // The extra rules go at the end of the style block, where they override the frame's. This is
    // done before the body is filled in, so that a "</style>" within a case could not be matched.
    frame.replace(QStringLiteral("</style>"), RC_REPORT_CSS + QStringLiteral("</style>"));
    return fill_body(frame, body, QStringLiteral("\n"));
}

// Gives the working of span i as pairs of text and style, where the style is h1, h2, note, ng or
// empty. r has to be the result of span i of c. Values are taken from r and formulas are written
// out beside them, so a change to a formula in the calculation needs the same change in the text
// here.
std::vector<std::pair<QString, QString>> rc_process_lines(const ojson& c, int i, const beam::RcSpanResult& r) {
    std::vector<std::pair<QString, QString>> out;
    auto add = [&](int indent, const QString& t, const QString& style = {}) { out.emplace_back(QString(indent, ' ') + t, style); };
    const ojson& s = beam::spans_of(c)[size_t(i)];
    const bool cant = r.cant.has_value();
    const QString mark = QString::fromStdString(beam::text_or(s, "mark", "")).trimmed();
    add(0, QStringLiteral("■ ") + qspan_name(c, i) + (mark.isEmpty() ? QString() : QStringLiteral("（%1）").arg(mark)) +
               QStringLiteral("  B×D = %1×%2 mm  L = %3 m").arg(g(num(s, "B")), g(num(s, "D")), fx(r.L, 2)) +
               (cant ? QStringLiteral("  片持梁") : QString()),
        "h1");
    add(0, QStringLiteral("1) 応力（荷重項・応力計算）"), "h2");
    add(3, QStringLiteral("梁自重 w = %1 kN/m").arg(fx(r.wself, 2)) +
               (beam::flag_or(s, "self_auto", true) ? QStringLiteral("（自動計算：B·(D＋増打)·γ）") : QStringLiteral("（直接入力）")));
    if (cant) {
        // A cantilever carries its moment and shear at the fixed end, which may be on either side,
        // so the left value is used unless it is zero. With ML = 0 and MR = -40 the line shows 40.
        const double M = r.ML != 0 ? std::fabs(r.ML) : std::fabs(r.MR);
        const double Q = r.QL != 0 ? std::fabs(r.QL) : std::fabs(r.QR);
        add(3, QStringLiteral("片持梁：固定端 M = %1 kN·m  Q = %2 kN").arg(fx(M, 1), fx(Q, 1)));
    } else {
        add(3, QStringLiteral("荷重項：CL = %1  CR = %2  M0 = %3 kN·m").arg(fx(r.CL.value_or(0), 1), fx(r.CR.value_or(0), 1), fx(r.M0.value_or(0), 1)));
        add(3, QStringLiteral("端部曲げ（%1）：ML = %2  MR = %3 kN·m（上端引張を正）")
                   .arg(QString::fromStdString(beam::text_or(c, "method", beam::METHOD_FIXED)), fx(r.ML, 1), fx(r.MR, 1)));
        add(3, QStringLiteral("スパン内（%1）：MC = %2 kN·m   QL = %3  QR = %4 kN")
                   .arg(QString::fromStdString(beam::text_or(c, "m0_mode", beam::M0_MAX)), fx(r.Mc.value_or(0), 1),
                        fx(std::fabs(r.QL), 1), fx(std::fabs(r.QR), 1)));
    }
    // Without a section check nothing is left to show for strength, and the list ends here, before
    // the deflection and the judgement.
    if (!r.sec) {
        add(3, QStringLiteral("断面計算を行なわない設定です。"), "note");
        return out;
    }
    const beam::SectionCheck& sec = *r.sec;
    // Any load type other than exactly 短期 is treated as long-term, as is a missing one.
    const bool short_term = beam::text_or(c, "load_type", "長期") == "短期";
    const bool light = beam::flag_or(c, "light", false);
    add(0, QStringLiteral("2) 許容応力度（%1）").arg(QString::fromStdString(beam::text_or(c, "load_type", "長期"))), "h2");
    add(3, QStringLiteral("主筋 %1 %2：ft = %3 N/mm2   ST. %4 %5：wft = %6 N/mm2")
               .arg(QString::fromStdString(sec.grade), QString::fromStdString(sec.bar), g(sec.ft), QString::fromStdString(sec.st_grade),
                    QString::fromStdString(sec.stb), g(sec.wft)));
    // By the printed formula Fc = 24 gives min(0.80, 0.73) = 0.73 N/mm2, and 1.095 with the
    // short-term factor of 1.5. The factors are shown under the same conditions, while the figure
    // itself comes from the result.
    add(3, QStringLiteral("コンクリート %1").arg(conc_std::label(num(c, "Fc", 24), light)) + (light ? QStringLiteral("（軽量 ×0.9）") : QString()) +
               QStringLiteral("：fs = min(Fc/30, 0.49 + Fc/100)") + (short_term ? QStringLiteral(" × 1.5") : QString()) +
               QStringLiteral(" = %1 N/mm2").arg(fx(sec.fs, 3)));
    const double a = beam::bar_area(sec.bar).value_or(0);
    add(0, QStringLiteral("3) 曲げ  中央：Ma = at·ft·j、j = 7/8·d   端部：RC規準の許容曲げモーメント（圧縮鉄筋を考慮、n = %1、fc = %2 N/mm2）   d = D − dt（主筋1本 a = %3 mm2、段差 P = %4 mm）")
               .arg(g(beam::N_YOUNG), g(sec.fc), g(a), g(beam::layer_pitch(sec.bar, &c))),
        "h2");
    auto pos_name = [&](int p) {
        return p == 0 ? axis_label(c, i) + QStringLiteral("端") : p == 1 ? QStringLiteral("中央") : axis_label(c, i + 1) + QStringLiteral("端");
    };
    for (int p = 0; p < 3; ++p) {
        const beam::PositionCheck& q = sec.pos[size_t(p)];
        // Positions without a moment are skipped, so the list can hold fewer than three of them.
        if (!q.M) continue;
        const QString ng = judge::ok(q.ratio) ? QString() : QStringLiteral("ng");
        add(3, QStringLiteral("%1：M = %2 kN·m（%3引張）  引張鉄筋 %4  at = %5 mm2")
                   .arg(pos_name(p), fx(std::fabs(*q.M), 1), q.tension_top ? QStringLiteral("上端") : QStringLiteral("下端"),
                        QString::fromStdString(q.tension_top ? q.top_label : q.bot_label), fx(q.at, 0)));
        add(6, QStringLiteral("dt = %1（1段目 %2、2段目以降は ＋P の重心）  d = %3  j = %4 mm  pt = %5 %")
                   .arg(fx(q.dt, 1), g(beam::dt1_of(c, q.tension_top)), fx(q.d, 1), fx(q.j, 1), fx(q.pt * 100, 2)));
        // At the centre the capacity is the simple product at·ft·j, shown with its numbers. At the
        // ends compression bars count too, so the neutral axis and the governing condition are
        // shown instead.
        if (p == 1) {
            // The product is in N·mm and Ma in kN·m: 1000 × 200 × 400 is 80,000,000 N·mm, or 80
            // kN·m.
            add(6, QStringLiteral("Ma = %1×%2×%3 = %4 kN·m   M/Ma = %5").arg(fx(q.at, 0), g(sec.ft), fx(q.j, 1), fx(q.Ma, 1), fx(q.ratio, 3)), ng);
        } else {
            add(6, QStringLiteral("圧縮鉄筋 ac = %1 mm2（dc = %2）  中立軸 xn = %3 mm  %4で決定")
                       .arg(fx(q.ac, 0), fx(q.dc, 1), fx(q.xn.value_or(0), 1), QString::fromStdString(q.gov.value_or(""))));
            add(6, QStringLiteral("Ma = %1 kN·m   M/Ma = %2").arg(fx(q.Ma, 1), fx(q.ratio, 3)), ng);
        }
        if (q.mcr) add(6, QStringLiteral("ひび割れモーメント Mcr（参考）= %1 kN·m").arg(fx(*q.mcr, 0)), "note");
    }
    add(0, QStringLiteral("4) せん断"), "h2");
    // α is worked out only if at least one end has a shear to check. Otherwise the line below
    // states 1.0.
    const bool ends_shear = sec.pos[0].Q.has_value() || sec.pos[2].Q.has_value();
    if (beam::flag_or(c, "use_alpha", true) && ends_shear && sec.alpha_mqd) {
        const auto& m = *sec.alpha_mqd;
        // M is in kN·m and Q in kN, hence the factors to N·mm and N. M = 60, Q = 50 and d = 500
        // give 60×10⁶ / (50×10³ × 500) = 2.4, and α = 4 / 3.4 = 1.18. A shear of 0 gives 0 and
        // avoids the division.
        const double mqd = m.Q > 0 ? m.M * 1e6 / (m.Q * 1e3 * m.d) : 0.0;
        const QString where = m.pos == 0 ? QStringLiteral("左端") : m.pos == 1 ? QStringLiteral("中央") : QStringLiteral("右端");
        add(3, QStringLiteral("α = 4/(M/(Q·d) + 1)（1≦α≦2、M・Q は部材の最大値、d は最大 M の位置（%1）、両端に適用）：M/(Q·d) = %2×10⁶/(%3×10³×%4) = %5 → α = %6")
                   .arg(where, fx(m.M, 1), fx(m.Q, 1), fx(m.d, 1), fx(mqd, 3), fx(sec.alpha, 3)));
    } else {
        add(3, QStringLiteral("α = 1.0（α を考慮しない）"));
    }
    const double B = num(s, "B");
    const double ast = beam::bar_area(sec.stb).value_or(0);
    // The formula without the stirrup term applies when shear cracking is ruled out, which is
    // possible for long-term loads alone. A short-term case ignores the flag.
    const bool nocrack = !short_term && beam::flag_or(c, "no_shear_crack", true);
    // Shear is checked at the two ends, positions 0 and 2, and the centre is passed over.
    for (int p : {0, 2}) {
        const beam::PositionCheck& q = sec.pos[size_t(p)];
        if (!q.Q) continue;
        // The number of legs and the spacing in mm, with 2 and 200 shown if the case has no usable
        // pair for this end. With a bar area of 71 and B = 300 that is 2 × 71 / (300 × 200) = 0.24
        // %.
        QString legs = "2", sp = "200";
        if (s.contains("st") && s["st"].is_array() && p < int(s["st"].size()) && s["st"][size_t(p)].is_array() && s["st"][size_t(p)].size() >= 2) {
            const ojson& pr = s["st"][size_t(p)];
            legs = QString::fromStdString(pr[0].dump());
            sp = QString::fromStdString(pr[1].dump());
        }
        add(3, QStringLiteral("%1：Q = %2 kN  ST. %3  pw = %4×%5/(%6×%7) = %8 %")
                   .arg(pos_name(p), fx(std::fabs(*q.Q), 1), QString::fromStdString(q.st_label), legs, g(ast), g(B), sp, fx(q.pw * 100, 2)));
        const QString ng = judge::ok(q.q_ratio) ? QString() : QStringLiteral("ng");
        // The value of the position comes first, and that of the whole section stands in when the
        // position has none.
        const double alpha = q.alpha.value_or(sec.alpha);
        if (nocrack) {
            add(6, QStringLiteral("QA = B·j·α·fs = %1×%2×%3×%4 = %5 kN（長期：せん断ひび割れを許容しない）   Q/QA = %6")
                       .arg(g(B), fx(q.j, 1), fx(alpha, 3), fx(sec.fs, 3), fx(q.QA.value_or(0), 1), fx(q.q_ratio.value_or(0), 3)),
                ng);
        } else {
            // The formula takes pw between 0.2 % and 1.2 %. At 0.15 % it is raised to 0.2 %, where
            // the stirrup term becomes zero, and at 1.5 % it is cut to 1.2 %. The line above still
            // shows the actual pw.
            const double pw = std::clamp(q.pw, 0.002, 0.012);
            add(6, QStringLiteral("QA = B·j·{2/3·α·fs ＋ 0.5·wft·(pw − 0.002)}（pw = %1 %、0.2～1.2%） = %2 kN   Q/QA = %3")
                       .arg(fx(pw * 100, 2), fx(q.QA.value_or(0), 1), fx(q.q_ratio.value_or(0), 3)),
                ng);
        }
    }
    add(0, QStringLiteral("5) たわみ"), "h2");
    add(3, QStringLiteral("弾性たわみ δe = %1 mm × 変形増大係数 %2 = %3 mm（%4）")
               .arg(fx(r.delta_e, 2), g(num(c, "kdef", 8)), fx(r.delta, 2), cant ? QStringLiteral("先端") : QStringLiteral("中央")));
    // The line is marked ng when δ/L is above 1/250 = 0.004 and D/L is not above 1/10. A δ/L of
    // 0.005 with D/L = 0.12 is therefore not marked, as the check may be omitted for so deep a
    // beam.
    add(3, QStringLiteral("δ/L = %1（≦1/250）   D/L = %2（> 1/10 は告示の確認省略可）").arg(ratio_str(r.dL), ratio_str(r.DL)),
        r.dL <= 0.004 || r.DL > 0.1 ? QString() : QStringLiteral("ng"));
    // The final judgement is taken from the checks stored with the section and not from the ng
    // styles above. It names each check that failed, and is OK when none did.
    QStringList failed;
    for (const auto& [label, ok] : sec.checks)
        if (!ok) failed << QString::fromStdString(label);
    if (failed.isEmpty()) add(0, QStringLiteral("判定：OK"), "h2");
    else add(0, QStringLiteral("判定：NG（") + failed.join(QStringLiteral("、")) + QStringLiteral("）"), "ng");
    return out;
}

}  // namespace torvi::beam_app
