/*
 * Turns a calculated settlement case into the HTML of its report, as a list of fragments gathered
 * in reading order. Small helpers wrap texts into cells, table rows and equation lines; they
 * insert what they are given as markup, so text from the case is escaped before it reaches them.
 * The numbers come from the result and are rounded only as they are printed, which means a printed
 * formula redone by hand can differ from its printed result in the last digits. Pass rows and
 * layers are matched by position, so both must keep the same order.
 */
#include "tools/settle/settle_report.h"

#include <algorithm>
#include <optional>

#include <QStringList>

#include "core/numbers.h"
#include "core/text.h"

namespace torvi::settle {

// The class names are shared with the code below: td is right-aligned by default, c and l give
// centred and left cells, key colours highlighted rows, pg starts a page and ly keeps a block
// together. A class renamed here must be renamed there too.
const QString REPORT_HTML = QStringLiteral(
    "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"UTF-8\">\n<title>沈下量算定 計算書</title>\n<style>\n"
    "body{font-family:\"MS Mincho\",\"ＭＳ 明朝\",\"Yu Mincho\",serif;font-size:10pt;margin:15mm;}\n"
    "h2{font-size:12pt;font-weight:normal;margin:0 0 4px;}\n"
    "h3{font-size:10.5pt;font-weight:normal;margin:14px 0 4px;}\n"
    ".pg{page-break-before:always;}\n"
    "table{border-collapse:collapse;margin-bottom:4px;}\n"
    "td,th{border:1px solid #999;padding:1px 6px;font-weight:normal;}\n"
    "th{background:#f2f2f2;}\n"
    "td{text-align:right;}\n"
    "td.c{text-align:center;}\n"
    "td.l{text-align:left;}\n"
    ".note{color:#666;font-size:9pt;}\n"
    "tr.key td{background:#fff5cc;}\n"
    "table.ex td{border:none;border-bottom:1px solid #ddd;padding:1px 4px;white-space:nowrap;}\n"
    "table.ex td.eq{text-align:center;width:14px;}\n"
    ".lh{background:#f2f2f2;padding:2px 4px;margin-top:8px;}\n"
    ".ly{page-break-inside:avoid;}\n"
    "table.his{page-break-inside:auto;break-inside:auto;}\n"
    "</style>\n</head>\n<body>\n{{BODY}}\n</body>\n</html>\n");

namespace {

QString fx(double x, int n) { return qfmt_fixed(x, n); }
QString esc(const std::string& s) { return html_escape(QString::fromStdString(s)); }

// A missing or null title gives an empty text, and a value that is not a string is shown as its
// JSON text, so a title of 12 reads "12". Bytes that are not valid UTF-8 are replaced, since dump
// would otherwise throw. The result is not yet escaped.
QString title_of(const ojson& c) {
    auto it = c.find("title");
    if (it == c.end() || it->is_null()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump(-1, ' ', false, ojson::error_handler_t::replace));
}

// Both texts go into one arg call, which fills the markers in a single pass: a "%1" inside the
// cell text is left as it is.
QString td(const QString& text, const QString& cls = {}) {
    return cls.isEmpty() ? QStringLiteral("<td>%1</td>").arg(text) : QStringLiteral("<td class=\"%1\">%2</td>").arg(cls, text);
}

// Headings are markup, not plain text: they carry their own <br> tags.
QString head_row(const QStringList& heads) {
    QString s = QStringLiteral("<tr>");
    for (const QString& h : heads) s += QStringLiteral("<th>") + h + QStringLiteral("</th>");
    return s + QStringLiteral("</tr>");
}

// The cells must already be complete td elements; the history table relies on this to pass in a
// cell with a rowspan.
QString row(const QStringList& cells, const QString& tr_class = {}) {
    QString s = tr_class.isEmpty() ? QStringLiteral("<tr>") : QStringLiteral("<tr class=\"%1\">").arg(tr_class);
    for (const QString& c : cells) s += c;
    return s + QStringLiteral("</tr>");
}

// One equation row of a worked example: symbol ＝ formula ＝ numbers ＝ result unit.
QString eq_row(const QString& symbol, const QString& formula, const QString& numbers, const QString& result,
               const QString& unit) {
    // The same "＝" cell stands in three places, which makes eight cells with the five texts.
    const QString eq = td(QStringLiteral("＝"), QStringLiteral("eq"));
    return row({td(symbol, "l"), eq, td(formula, "l"), eq, td(numbers, "l"), eq, td(result), td(unit, "l")});
}

// The colspan of 8 equals the number of cells in eq_row; change both together, or the line no
// longer spans the example table.
QString pass_line(const QString& text) { return QStringLiteral("<tr><td class=\"l\" colspan=\"8\">%1</td></tr>").arg(text); }

QString pass_name(int p) { return p == 0 ? QStringLiteral("初回") : QStringLiteral("%1回目").arg(p); }

// An absent value prints as "-", which keeps "not calculated" apart from a calculated zero.
QString opt_cell(const std::optional<double>& v, int n) { return v ? fx(*v, n) : QStringLiteral("-"); }

}  // namespace

QString report_case(const ojson& c, const SettleResult& r) {
    QStringList h;
    const Cond& cd = r.cond;
    h << QStringLiteral("<h2>沈下量算定（算定条件）　%1</h2>").arg(html_escape(title_of(c)));
    h << QStringLiteral("<p class=\"note\">建築基礎構造設計指針（2019）　剛性低下を考慮した即時沈下量（繰返し収束計算）</p>");

    h << QStringLiteral("<h3>(1) 設計条件</h3>");
    h << QStringLiteral("<table>");
    h << head_row({"短辺B<br>(m)", "長辺L<br>(m)", "B'=B/2<br>(m)", "L'=L/2<br>(m)", "L'/B'", "面積A<br>(m2)",
                   "ΣN<br>(kN)", "荷重度q<br>(kN/m2)", "基礎下<br>GL-(m)"});
    h << row({td(fx(cd.B_m, 2)), td(fx(cd.L_m, 2)), td(fx(cd.Bp_m, 2)), td(fx(cd.Lp_m, 2)), td(fx(cd.n, 3)),
              td(fx(cd.A_m2, 2)), td(fx(cd.N_kN, 0)), td(fx(cd.q_kN_m2, 1)), td(fx(cd.Df_m, 2))});
    h << QStringLiteral("</table>");

    h << QStringLiteral("<h3>(2) 地盤の初期変形係数 Es1</h3>");
    h << QStringLiteral("<table>");
    h << head_row({"地層<br>k", "深度<br>GL-(m)", "層厚<br>H(m)", "平均<br>N値", "土質分類", "年代<br>Yg", "土質<br>St",
                   "Vs<br>(m/s)", "νs", "γ<br>(kN/m3)", "Es1<br>(kN/m2)"});
    for (const LayerResult& l : r.layers)
        h << row({td(QString::number(l.k), "c"), td(fx(l.z_m, 2)), td(fx(l.H_m, 2)), td(fx(l.N, 2)), td(esc(l.soil), "c"),
                  td(fx(l.Yg, 1)), td(fx(l.St, 1)), td(fx(l.Vs_m_s, 1)), td(fx(l.nu, 2)), td(fx(l.gam_kN_m3, 1)),
                  td(fx(l.Es1_kN_m2, 0))});
    h << QStringLiteral("</table>");
    h << QStringLiteral("<p class=\"note\">※Vs = 69・N^0.17・z^0.2・Yg・St（2.7.4式）、Es1 = 2(1+νs)・γ/g・Vs²（5.3.12式）</p>");

    h << QStringLiteral("<h3>(3) 沈下係数 Is</h3>");
    h << QStringLiteral("<table>");
    h << head_row({"地層<br>k", "深度<br>GL-(m)", "z<br>(m)", "νs", "d<br>(z/B')", "F1", "F2", "Is<br>(k層)",
                   "Is<br>(k-1層)"});
    // Is(k-1) shows a dash only when it is exactly 0; a tiny value such as 0.000001 still prints
    // as 0.00000.
    for (const LayerResult& l : r.layers)
        h << row({td(QString::number(l.k), "c"), td(fx(l.z_m, 2)), td(fx(l.zb_m, 2)), td(fx(l.nu, 2)), td(fx(l.d, 3)),
                  td(fx(l.F1, 5)), td(fx(l.F2, 5)), td(fx(l.Is, 5)), td(l.Is1 == 0 ? QStringLiteral("-") : fx(l.Is1, 5))});
    h << QStringLiteral("</table>");
    h << QStringLiteral("<p class=\"note\">※z：基礎下端からの深さ　F1・F2・Is：5.3.4～5.3.6式</p>");

    // The worked example of the first passes.
    const int m = std::min(r.n_iter, 2);
    h << QStringLiteral("<div class=\"pg\"></div>");
    // m is n_iter capped at two: a case with n_iter 15 is headed 初回～2回目, one with n_iter 1 is
    // headed 初回～1回目.
    h << QStringLiteral("<h3>計算例（初回～%1回目）</h3>").arg(m);
    h << QStringLiteral("<h3>(1) 共通値</h3>");
    h << QStringLiteral("<table class=\"ex\">");
    h << eq_row("q", "ΣN / A", fx(cd.N_kN, 0) + " / " + fx(cd.A_m2, 2), fx(cd.q_kN_m2, 1), "kN/m2");
    h << eq_row("B'", "B / 2", fx(cd.B_m, 2) + " / 2", fx(cd.Bp_m, 2), "m");
    h << QStringLiteral("</table>");
    h << QStringLiteral("<h3>(2) 各層の計算</h3>");
    // The example runs layer by layer with the passes inside, the reverse of the history below, so
    // that each layer's chain of equations can be followed in one block.
    for (size_t i = 0; i < r.layers.size(); ++i) {
        const LayerResult& l = r.layers[i];
        // A layer's bar and its passes stay on one page.
        h << QStringLiteral("<div class=\"ly\">");
        h << QStringLiteral("<div class=\"lh\">■ 地層 k=%1　H = %2 m　Es1 = %3 kN/m2　Is(k) = %4　Is(k-1) = %5</div>")
                 .arg(QString::number(l.k), fx(l.H_m, 3), fx(l.Es1_kN_m2, 0), fx(l.Is, 5), fx(l.Is1, 5));
        h << QStringLiteral("<table class=\"ex\">");
        // The initial pass comes on top of the m counted ones, so up to three blocks appear per
        // layer. The second condition ends the loop when fewer passes are stored.
        for (int p = 0; p <= m && size_t(p) < r.iters.size(); ++p) {
            const PassRow& pr = r.iters[size_t(p)].rows[i];
            if (p == 0) {
                h << pass_line(QStringLiteral("[初回]　Es = Es1（剛性低下なし）"));
                h << eq_row("Es", "Es1", fx(l.Es1_kN_m2, 0), fx(pr.Es_kN_m2, 0), "kN/m2");
            } else {
                // The strain of a pass comes from the settlements of the pass before it, so this
                // pass's equations need the previous row of the same layer.
                const PassRow& prev = r.iters[size_t(p - 1)].rows[i];
                h << pass_line(QStringLiteral("[%1回目]　%2の沈下量から剛性低下を考慮").arg(p).arg(pass_name(p - 1)));
                // Absent values fall back to no strain and a ratio of 1, that is, an unreduced
                // modulus.
                const double ev = pr.ev.value_or(0), ratio = pr.ratio.value_or(1);
                // H is multiplied by 1000 because the settlements are in mm. With δc = 2, δm = 8
                // and H = 2 m, εv = (4×2 + 8) / 5 / 2000 = 0.0016.
                h << eq_row("εv", "(4・δc + δm) / 5 / H",
                            QStringLiteral("(4×%1 + %2) / 5 / (%3×1000)").arg(fx(prev.dc_mm, 4), fx(prev.dm_mm, 4), fx(l.H_m, 3)),
                            fx(ev, 6), "");
                // An εv of 0.0016 gives a ratio of about 0.181. Below an εv of about 0.000036 the
                // power term exceeds 1, and the cap keeps Es from rising above Es1.
                h << eq_row("Esk/Es1", "0.01・εv^(-0.45) ≦ 1.0", QStringLiteral("MIN(0.01×%1^(-0.45), 1.0)").arg(fx(ev, 6)),
                            fx(ratio, 3), "");
                h << eq_row("Es", "Esk/Es1・Es1", fx(ratio, 3) + "×" + fx(l.Es1_kN_m2, 0), fx(pr.Es_kN_m2, 0), "kN/m2");
            }
            // Both SE lines share this beginning, which ends in "×" to take the factor of its own
            // line. The final ×1000 turns metres into mm: q = 100, B' = 5, Es = 20000 and Is = 0.4
            // give 0.01 m, printed as 10 mm.
            const QString base = fx(cd.q_kN_m2, 1) + "×" + fx(cd.Bp_m, 2) + " / " + fx(pr.Es_kN_m2, 0) + "×";
            h << eq_row("SE k層", "q・B' / Es・Is(k)", base + fx(l.Is, 5) + "×1000", fx(pr.SE_mm, 4), "mm");
            h << eq_row("SE (k-1)層", "q・B' / Es・Is(k-1)", base + fx(l.Is1, 5) + "×1000", fx(pr.SE1_mm, 4), "mm");
            h << eq_row("δc", "SE k層 - SE (k-1)層", fx(pr.SE_mm, 4) + " - " + fx(pr.SE1_mm, 4), fx(pr.dc_mm, 4), "mm");
            h << eq_row("δm", "4・δc", "4×" + fx(pr.dc_mm, 4), fx(pr.dm_mm, 4), "mm");
            // The initial pass has no predecessor, so it gets no difference line.
            if (p >= 1) {
                const PassRow& prev = r.iters[size_t(p - 1)].rows[i];
                h << eq_row("差分", QStringLiteral("δc(%1回目) - δc(%2)").arg(p).arg(pass_name(p - 1)),
                            fx(pr.dc_mm, 4) + " - " + fx(prev.dc_mm, 4), fx(pr.diff_mm.value_or(0), 6), "mm");
            }
        }
        h << QStringLiteral("</table>");
        h << QStringLiteral("</div>");
    }
    h << QStringLiteral("<p>以降、差分量 0.0001 mm 未満となるまで収束計算を行う。</p>");

    // The whole history.
    h << QStringLiteral("<div class=\"pg\"></div>");
    h << QStringLiteral("<h3>収束計算履歴</h3>");
    h << QStringLiteral("<p class=\"note\">5.3.9式　剛性低下を考慮した繰返し計算（差分 &lt; 0.0001 mm で収束）</p>");
    // The history runs to hundreds of rows: it may break across pages (even where tables are kept
    // whole), its heads repeated on every page.
    h << QStringLiteral("<table class=\"his\">");
    h << QStringLiteral("<thead>") + head_row({"回数", "地層<br>k", "εv", "Esk/Es1", "Es<br>(kN/m2)", "SE k層<br>(mm)", "SE (k-1)層<br>(mm)",
                   "隅角部<br>(mm)", "中央部<br>(mm)", "差分<br>(mm)"}) +
             QStringLiteral("</thead>");
    // The number of the final pass selects the rows to highlight; -1 stands for a result without
    // passes.
    const int last = r.iters.empty() ? -1 : r.iters.back().it;
    const int nl = int(r.layers.size());
    for (const Pass& p : r.iters) {
        for (int i = 0; i < int(p.rows.size()) && i < nl; ++i) {
            const PassRow& pr = p.rows[size_t(i)];
            QStringList cells;
            if (i == 0) {
                const QString pass = p.it == 0 ? QStringLiteral("初回") : QString::number(p.it);
                // Only the first row of a pass carries the pass cell, which spans the rows of all
                // layers: with three layers the second and third rows have nine cells instead of
                // ten. The span fits only if a pass holds one row per layer.
                cells << (nl > 1 ? QStringLiteral("<td class=\"c\" rowspan=\"%1\">%2</td>").arg(nl).arg(pass) : td(pass, "c"));
            }
            cells << td(QString::number(r.layers[size_t(i)].k), "c") << td(opt_cell(pr.ev, 6)) << td(opt_cell(pr.ratio, 3))
                  << td(fx(pr.Es_kN_m2, 0)) << td(fx(pr.SE_mm, 4))
                  << td(pr.SE1_mm == 0 ? QStringLiteral("-") : fx(pr.SE1_mm, 4)) << td(fx(pr.dc_mm, 4))
                  << td(fx(pr.dm_mm, 4)) << td(opt_cell(pr.diff_mm, 6));
            h << row(cells, p.it == last ? QStringLiteral("key") : QString());
        }
    }
    h << QStringLiteral("</table>");
    h << QStringLiteral("<p class=\"note\">※εv = (4・隅角部 + 中央部) / 5 / H、Esk/Es1 = 0.01・εv^(-0.45) ≦ 1.0</p>");

    const Totals& t = r.result;
    // A missing spring constant leaves its cell blank, unlike the dash used in the history.
    auto kv = [](const std::optional<double>& v) { return v ? fx(*v, 0) : QString(); };
    h << QStringLiteral("<h3>即時沈下量（収束値）</h3>");
    h << QStringLiteral("<table>");
    h << head_row({"", "隅角部", "中央部", "平均"});
    h << row({td("即時沈下 δ (mm)", "l"), td(fx(t.dc_mm, 2)), td(fx(t.dm_mm, 2)), td(fx(t.avg_mm, 2))}, "key");
    h << row({td("地盤ばね kv (kN/m3)", "l"), td(kv(t.kv_c_kN_m3)), td(kv(t.kv_m_kN_m3)), td(kv(t.kv_avg_kN_m3))}, "key");
    h << QStringLiteral("</table>");
    // Both outcomes print the largest difference. The chained arg calls fill the lowest remaining
    // marker first, so their order must follow the numbering in the text.
    if (r.converged)
        h << QStringLiteral("<p class=\"note\">※収束回数 %1 回（最大差分 %2 mm &lt; 0.0001 mm）</p>").arg(r.n_iter).arg(fx(r.maxdiff, 6));
    else
        h << QStringLiteral("<p class=\"note\" style=\"color:#c00\">※未収束：最大回数 %1 回に到達（最大差分 %2 mm）</p>")
                 .arg(MAX_ITER)
                 .arg(fx(r.maxdiff, 6));
    // The block has no html or body tags of its own; it belongs in the place of {{BODY}} in the
    // template.
    return h.join(QStringLiteral("\n"));
}

// A caller that already holds the result should use the other overload, which does not repeat the
// iteration.
QString report_case(const ojson& c) { return report_case(c, calculate(c)); }

}  // namespace torvi::settle
