/*
 * Writes the calculation report as HTML text, from a list of stored cases to the finished page.
 * `build_report` runs `report_block` on each case, which makes the numeric copy, calculates and
 * passes both to `report_case`; that function collects the sections in a string list and joins
 * them. Small helpers wrap text in cells and rows, and the class names they are given must match
 * the style rules in REPORT_HTML. The accelerations in the result set the columns of several
 * tables, so headings, body rows and total rows all loop over the same list and must stay equal in
 * width.
 */
#include "tools/liq/liq_report.h"

#include <QStringList>

#include "common/case_window.h"
#include "common/comment_tab.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "core/text.h"
#include "tools/liq/liq_charts.h"
#include "tools/liq/liq_plot.h"

namespace torvi::liq {

namespace {

// General form for values shown as entered or as plain numbers; `f` below gives a fixed number of
// decimals for calculated columns.
QString g6(double x) { return qfmt_g(x); }
QString f(double x, int n) { return qfmt_fixed(x, n); }
// The cell helpers insert their text as markup, because headings carry line break tags. Text from
// the case or the result therefore has to pass through `esc` before it reaches them.
QString esc(const QString& s) { return html_escape(s); }
QString esc(const std::string& s) { return html_escape(QString::fromStdString(s)); }

// The cells are many: each is put together in one buffer, without arg().
QString td(const QString& text, const QString& cls = {}, int colspan = 1) {
    QString t;
    // The fixed parts with both attributes take 29 characters, so 32 leaves room for a three-digit
    // colspan without growing the buffer.
    t.reserve(text.size() + cls.size() + 32);
    t += QLatin1String("<td");
    if (!cls.isEmpty()) t += QLatin1String(" class=\"") + cls + u'"';
    if (colspan > 1) t += QLatin1String(" colspan=\"") + QString::number(colspan) + u'"';
    t += u'>';
    t += text;
    t += QLatin1String("</td>");
    return t;
}

QString th(const QString& text, int colspan = 1, int rowspan = 1) {
    QString t = QStringLiteral("<th");
    if (colspan > 1) t += QStringLiteral(" colspan=\"%1\"").arg(colspan);
    if (rowspan > 1) t += QStringLiteral(" rowspan=\"%1\"").arg(rowspan);
    // The text is joined on after the arg() calls, so the percent sign in a heading such as the
    // one for Fc cannot be read as a place marker.
    return t + u'>' + text + QStringLiteral("</th>");
}

QString tr(const QString& cells, const QString& cls = {}) {
    return (cls.isEmpty() ? QStringLiteral("<tr>") : QStringLiteral("<tr class=\"%1\">").arg(cls)) + cells +
           QStringLiteral("</tr>");
}

QString note(const QString& text) { return QStringLiteral("<p class=\"note\">") + text + QStringLiteral("</p>"); }

// Builds the two fixed legends that explain the rank words in the judgement table. Nothing here
// depends on the case. The words are matched to the class headings by position alone: six for Dcy
// and four for PL.
QString rank_tables() {
    QString s = QStringLiteral("<table style=\"margin-top:3px\">") +
                tr(th(QStringLiteral("Dcy (cm)")) + th(QStringLiteral("0")) + th(QStringLiteral("5以下")) +
                   th(QStringLiteral("5を超え10以下")) + th(QStringLiteral("10を超え20以下")) +
                   th(QStringLiteral("20を超え40以下")) + th(QStringLiteral("40を超える")));
    QString row = td(QStringLiteral("液状化の程度"), QStringLiteral("c"));
    for (const char* t : {"なし", "軽微", "小", "中", "大", "甚大"}) row += td(QString::fromUtf8(t), QStringLiteral("c"));
    s += tr(row) + QStringLiteral("</table>\n<table>") +
         tr(th(QStringLiteral("PL")) + th(QStringLiteral("0")) + th(QStringLiteral("5以下")) +
            th(QStringLiteral("5を超え15以下")) + th(QStringLiteral("15を超える")));
    // The row variable is started afresh here; the first table has already taken its contents.
    row = td(QStringLiteral("液状化の危険度"), QStringLiteral("c"));
    for (const char* t : {"かなり低い", "低い", "高い", "極めて高い"}) row += td(QString::fromUtf8(t), QStringLiteral("c"));
    return s + tr(row) + QStringLiteral("</table>");
}

// Gives a row the class that tints it: a level of 150 becomes "l150", which the style sheet
// colours. Without a level the class is empty and the row stays plain. A level other than 150, 200
// or 300 gets a class with no colour rule.
QString level_class(const LayerResult& r) {
    auto a = liq_level(r);
    return a ? QStringLiteral("l") + g6(*a) : QString();
}

}  // namespace

const QString& TARGET_NOTE() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QString s = QStringLiteral(
        "判定の対象：Fc（細粒分含有率）を入力した層のうち、Fc が 35% 未満、地下水位より深い（飽和している）、"
        "地表面から 20m までの層（洪積層・沖積層の砂質地盤で、N 値が概ね 15 以下の層を想定）");
    return s;
}

const QString& REPORT_HTML() {
    // The page frame with its styles. {{BODY}} has to remain in the text, since the case blocks
    // take its place. The tint and "ex" classes apply to the cells of a row, and "figs f3" scales
    // its charts to 60 mm wide with automatic height so that three stand side by side.
    static const QString s = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\"><title>液状化判定 計算書</title>\n"
        "<style>\n"
        "body{font-family:\"MS Mincho\",\"ＭＳ 明朝\",\"Yu Mincho\",serif;font-size:9.5pt;margin:12mm}\n"
        "h2{font-size:12pt;font-weight:normal;margin:0 0 4px}\n"
        "h3{font-size:10.5pt;font-weight:normal;margin:10px 0 4px}\n"
        ".pg{page-break-before:always}\n"
        "table{border-collapse:collapse;margin-bottom:4px}\n"
        "td,th{border:1px solid #999;padding:1px 4px;font-weight:normal}\n"
        "th{background:#f2f2f2}\n"
        "td{text-align:right}\n"
        "td.c{text-align:center}\n"
        "td.l{text-align:left}\n"
        ".note{color:#555;font-size:8.5pt}\n"
        ".ng{color:#c00}\n"
        ".ex td{color:#888}\n"
        ".l150 td{background:#f8ddd7}\n"
        ".l200 td{background:#fbe6cf}\n"
        ".l300 td{background:#faf1d2}\n"
        ".figs{display:flex;gap:5mm;align-items:flex-start;flex-wrap:wrap}\n"
        ".figs svg{border:1px solid #ccc}\n"
        ".figs.f2{gap:3mm;flex-wrap:nowrap}\n"
        ".figs.f3{gap:2mm;flex-wrap:nowrap}\n"
        ".figs.f3 svg{width:60mm;height:auto}\n"
        ".formula td{border:none;text-align:left;padding:0 6px 0 0}\n"
        "</style>\n</head>\n<body>\n{{BODY}}\n</body>\n</html>\n");
    return s;
}

QString report_case(const ojson& c, const LiqResult& R) {
    // P gathers the sections in reading order and is joined only at the end. The function expects
    // c to be the numeric copy that R was calculated from, because the profile chart reads both.
    QStringList P;
    QStringList accs_g;
    for (double a : R.accels) accs_g << g6(a);
    const QString acc_join = accs_g.join(u'・');
    const bool split = get_bool(c, "split_gwl", false);
    // With no target layer there is nothing to judge, and the summary table shows the no-rank mark
    // instead of numbers.
    const bool judged = !R.targets.empty();
    const QString dash = QString::fromUtf8(NO_RANK);

    P << QStringLiteral("<h2>液状化判定　%1</h2>").arg(esc(get_string(c, "title")));
    P << note(QStringLiteral("FL法・Dcy法・PL法による液状化判定（土質データの各深度、水平加速度 %1 gal）、"
                             "液状化による水平地盤反力係数の低減率 β")
                  .arg(acc_join));

    // (1) conditions
    P << QStringLiteral("<h3>(1) 計算条件</h3>");
    // These rows print values already held in the result, such as rn; only the wording for the
    // effective stress is chosen here, from the case's `split_gwl` setting.
    P << QStringLiteral("<table class=\"formula\">") +
             tr(td(QStringLiteral("マグニチュード")) + td(QStringLiteral("M ＝ ") + g6(R.M)) +
                td(QStringLiteral("rn ＝ 0.1×(M − 1) ＝ ") + f(R.rn, 3))) +
             tr(td(QStringLiteral("地下水位")) + td(QStringLiteral("GL−%1 m").arg(g6(R.gwl))) +
                td(split ? QStringLiteral("有効土被り圧は地下水位の位置で層を分けて計算")
                         : QStringLiteral("有効土被り圧：下端が地下水位より深い層は γ' ＝ γ − 9.8"))) +
             tr(td(QStringLiteral("水平加速度")) +
                td(QStringLiteral("αmax ＝ %1 gal（地表面における設計用水平加速度）").arg(acc_join), {}, 2)) +
             QStringLiteral("</table>");
    P << note(TARGET_NOTE());

    // (2) judgement
    P << QStringLiteral("<h3>(2) 判定結果</h3>");
    QString t2 = QStringLiteral("<table>") +
                 tr(th(QStringLiteral("水平加速度")) + th(QStringLiteral("FL ≦ 1 の層")) + th(QStringLiteral("最小 FL（深度）")) +
                    th(QStringLiteral("Dcy (cm)")) + th(QStringLiteral("液状化の程度")) + th(QStringLiteral("PL")) +
                    th(QStringLiteral("液状化の危険度")));
    for (double a : R.accels) {
        // Summaries are looked up by the acceleration value itself, so each entry of `accels` must
        // be a key; `at` throws otherwise.
        const AccSummary& s = R.summ.at(a);
        QString row = td(g6(a) + QStringLiteral(" gal"), QStringLiteral("c"));
        // Both branches must add six cells after the acceleration to fill the seven headed
        // columns.
        if (!judged) {
            // Nothing was judged: no count, sum or rank reads as safe.
            row += td(dash, QStringLiteral("c")) + td(dash) + td(dash) + td(dash, QStringLiteral("c")) + td(dash) +
                   td(dash, QStringLiteral("c"));
        } else {
            row += td(QStringLiteral("%1 層（%2 m）").arg(s.n_liq).arg(f(s.H_liq, 2)), QStringLiteral("c"));
            // The minimum and its depth are optional values; `value_or` prints 0 for an empty one
            // where a direct access would be invalid.
            row += td(f(s.FLmin.value_or(0), 3) + QStringLiteral("（%1m）").arg(g6(s.zmin.value_or(0))));
            row += td(f(s.Dcy, 2)) + td(esc(s.dcy_text), QStringLiteral("c")) + td(f(s.PL, 2)) +
                   td(esc(s.pl_text), QStringLiteral("c"));
        }
        t2 += tr(row);
    }
    P << t2 + QStringLiteral("</table>");
    P << rank_tables();

    // (3) soil data and FL
    P << QStringLiteral("<h3>(3) 土質データと FL</h3>");
    QString t3 = QStringLiteral("<table>");
    // Nine fixed columns, then one FL column per acceleration. The first seven are filled for
    // every layer, the rest only for layers that are judged.
    QString head = th(QStringLiteral("深度z<br>(m)")) + th(QStringLiteral("H<br>(m)")) + th(QStringLiteral("N")) +
                   th(QStringLiteral("γ<br>(kN/m3)")) + th(QStringLiteral("Fc<br>(%)")) +
                   th(QStringLiteral("σz<br>(kN/m2)")) + th(QStringLiteral("σ'z<br>(kN/m2)")) + th(QStringLiteral("Na")) +
                   th(QStringLiteral("τL/σ'z"));
    for (double a : R.accels) head += th(QStringLiteral("FL<br>%1gal").arg(g6(a)));
    t3 += tr(head);
    for (const LayerResult& r : R.rows) {
        // Fc is optional: a layer without it gets an empty cell, which keeps it apart from a
        // content of 0.
        QString row = td(g6(r.z)) + td(f(r.h, 2)) + td(g6(r.N)) + td(g6(r.g)) + td(r.Fc ? g6(*r.Fc) : QString()) +
                      td(f(r.sz, 2)) + td(f(r.szp, 2));
        if (!r.target) {
            // The reason replaces Na, the resistance ratio and all FL cells in one wide cell. With
            // three accelerations it spans 2 + 3 = 5 columns, and 7 + 5 matches the 12 headings.
            row += td(QStringLiteral("対象外（%1）").arg(esc(r.why)), QStringLiteral("c"), 2 + int(R.accels.size()));
            t3 += tr(row, QStringLiteral("ex"));
            // Skips the lookups below, so a layer outside the judgement needs no entries per
            // acceleration.
            continue;
        }
        row += td(f(r.Na, 2)) + td(f(r.tl, 3));
        for (double a : R.accels) row += td(f(r.acc.at(a).FL, 3));
        t3 += tr(row, level_class(r));
    }
    t3 += QStringLiteral("</table>");
    // The soil table and the profile chart share one flex box that does not wrap, so the chart
    // stays beside the rows it illustrates.
    P << QStringLiteral("<div class=\"figs f2\">") + t3 + plot::to_svg(spec_profile(c, &R), 215, 360) +
             QStringLiteral("</div>");
    P << note(QStringLiteral("色付きの行・N 値の分布の塗り：その加速度で初めて FL ≦ 1 となる層（濃：150gal、中：200gal、淡：300gal）。"
                             "H：層厚（上の深度との差）"));

    // (4) Dcy and PL per acceleration
    P << QStringLiteral("<h3 class=\"pg\">(4) 水平加速度ごとの Dcy・PL</h3>");
    QString t4 = QStringLiteral("<table>");
    // The heading has two rows: the first three cells reach down through both, and each
    // acceleration spans the four sub-headings collected in h2. Three accelerations make 3 + 12 =
    // 15 columns.
    QString h1 = th(QStringLiteral("深度z<br>(m)"), 1, 2) + th(QStringLiteral("H<br>(m)"), 1, 2) + th(QStringLiteral("W(z)"), 1, 2);
    QString h2;
    for (double a : R.accels) {
        h1 += th(g6(a) + QStringLiteral(" gal"), 4);
        h2 += th(QStringLiteral("τd/σ'z")) + th(QStringLiteral("FL")) + th(QStringLiteral("γcy<br>(%)")) +
              th(QStringLiteral("γcy×H<br>(cm)"));
    }
    t4 += tr(h1) + tr(h2);
    // `targets` holds indexes into `rows`, not depths; `at` turns an index out of range into an
    // exception.
    for (int i : R.targets) {
        const LayerResult& r = R.rows.at(size_t(i));
        QString row = td(g6(r.z)) + td(f(r.h, 2)) + td(f(r.W, 2));
        for (double a : R.accels) {
            const AccResult& x = r.acc.at(a);
            // FL = 1.0 exactly counts as liquefying, here and in the other comparisons. The strain
            // text is escaped because it can begin with "<", which would otherwise open a tag.
            row += td(f(x.td, 3)) + td(f(x.FL, 3), x.FL <= 1.0 ? QStringLiteral("ng") : QString()) + td(esc(gcy_text(x))) +
                   td(x.FL <= 1.0 ? f(x.dcy, 2) : dash);
        }
        t4 += tr(row);
    }
    // The label cells span depth, thickness and W(z). Per acceleration the Dcy row then adds 3 + 1
    // columns and the PL row 4, in step with the heading.
    QString sum = td(QStringLiteral("合計"), QStringLiteral("c"), 3);
    QString pl = td(QStringLiteral("PL ＝ Σ(1−FL)W(z)H"), QStringLiteral("c"), 3);
    for (double a : R.accels) {
        // Totals come from the summary and are not added up from the rounded cells, so they can
        // differ from a hand sum in the last digit.
        sum += td(QStringLiteral("Dcy ＝ Σγcy×H"), QStringLiteral("c"), 3) + td(f(R.summ.at(a).Dcy, 2));
        pl += td(f(R.summ.at(a).PL, 2), QStringLiteral("c"), 4);
    }
    t4 += tr(sum) + tr(pl) + QStringLiteral("</table>");
    P << t4;
    P << note(QStringLiteral("γcy：Na と τd/σ'z から繰返しせん断ひずみの図を読み取った値（曲線の間は対数で補間）。"
                             "「&lt;0.5」：0.5% 未満、「≧8」：8% 以上（8% とする）。Dcy は FL ≦ 1 の層の合計"));

    // (5) formulas
    P << QStringLiteral("<h3>(5) 式</h3>");
    // The formulas are fixed text, not derived from the calculation, so a changed formula there
    // needs the same change here. As printed, a layer of 1 m at z = 5 with FL = 0.8 has W = 7.5
    // and adds 0.2 × 7.5 × 1 = 1.5 to PL.
    P << QStringLiteral("<table class=\"formula\">") +
             tr(td(QStringLiteral("rd ＝ 1 − 0.015z")) + td(QStringLiteral("N1 ＝ N×√(100/σ'z)")) +
                td(QStringLiteral("Na ＝ N1 ＋ ΔNf（Fc に応じた補正 N 値増分）"))) +
             tr(td(QStringLiteral("τd/σ'z ＝ rn×(αmax/g)×(σz/σ'z)×rd、τL/σ'z ＝ 0.45×0.57×{16√Na/100 ＋ "
                                  "(16√Na/(94 − 19 log 5))^14}、FL ＝ (τL/σ'z)/(τd/σ'z)"),
                   {}, 3)) +
             tr(td(QStringLiteral("Dcy ＝ Σ γcy×H（FL ≦ 1 の層）、PL ＝ Σ (1 − FL)×W(z)×H、W(z) ＝ 10 − 0.5z"), {}, 3)) +
             QStringLiteral("</table>");
    // These charts are given only the result, unlike the profile, which also needs the case.
    P << QStringLiteral("<div class=\"figs f3\">") + plot::to_svg(spec_resist(&R), 300, 260) +
             plot::to_svg(spec_gcy(&R), 300, 260) + plot::to_svg(spec_dnf(&R), 300, 260) + QStringLiteral("</div>");

    // (6) beta
    P << QStringLiteral("<h3 class=\"pg\">(6) 液状化による水平地盤反力係数の低減率 β</h3>");
    QString tc = QStringLiteral("<table>") + tr(th(QStringLiteral("深さ")) + th(QStringLiteral("a")) + th(QStringLiteral("b")) +
                                               th(QStringLiteral("c")) + th(QStringLiteral("d")));
    // The first element fixes the pair type for the list. The left strings are keys of BETA_COEF
    // and must match it exactly; the right ones are only the printed depth ranges.
    for (auto [key, label] : {std::pair{"0-10", "0 ≦ z < 10m"}, {"10-20", "10 ≦ z < 20m"}}) {
        const BetaCoef& co = BETA_COEF.at(key);
        tc += tr(td(QString::fromUtf8(label), QStringLiteral("c")) + td(g6(co.a)) + td(g6(co.b)) + td(g6(co.c)) +
                 td(g6(co.d)));
    }
    P << tc + QStringLiteral("</table>");
    P << note(QStringLiteral("β ＝ a/(b − Na)^c − d（0 ≦ β ≦ 1、Na ≧ b は β ＝ 1）、E0 ＝ 700×N×β（kN/m2）。"
                             "孔内水平載荷試験（LLT）の E0 と比較し、小さい方を採用する。"));
    QString tb = QStringLiteral("<table>") +
                 tr(th(QStringLiteral("深度z<br>(m)")) + th(QStringLiteral("Na")) + th(QStringLiteral("β")) +
                    th(QStringLiteral("N")) + th(QStringLiteral("E0<br>(kN/m2)")) + th(QStringLiteral("FL ≦ 1 の<br>加速度")));
    for (int i : R.targets) {
        const LayerResult& r = R.rows.at(size_t(i));
        // Collects the accelerations at which this layer has FL of 1 or less. With FL of 1.2, 0.9
        // and 0.6 at 150, 200 and 300 gal the cell lists 200 and 300; with none it shows the dash.
        QStringList liq;
        for (const auto& [a, x] : r.acc)
            if (x.FL <= 1.0) liq << g6(a);
        tb += tr(td(g6(r.z)) + td(f(r.Na, 2)) + td(f(r.beta, 3)) + td(g6(r.N)) + td(f(r.E0, 1)) +
                 td(liq.isEmpty() ? dash : liq.join(u'・') + QStringLiteral(" gal"), QStringLiteral("c")));
    }
    tb += QStringLiteral("</table>");
    P << QStringLiteral("<div class=\"figs\">") + tb + plot::to_svg(spec_beta(&R), 330, 260) + QStringLiteral("</div>");

    // The heading is written only when there are warnings, so a case without them has no empty
    // section.
    if (!R.warn.empty()) {
        P << QStringLiteral("<h3>注意</h3>");
        for (const auto& w : R.warn) P << QStringLiteral("<div class=\"ng\">※") + esc(w) + QStringLiteral("</div>");
    }
    // The comment is printed unless the case switches it off. An empty result is not added, which
    // would leave a blank line in the block.
    const QString cm = comment_html(QString::fromStdString(get_string(c, "comment")), get_bool(c, "comment_print", true));
    if (!cm.isEmpty()) P << cm;
    return P.join(u'\n');
}

QString report_block(const ojson& c) {
    // The same numeric copy feeds the calculation and the report, so the printed inputs are the
    // ones calculated with. Exceptions are left to the caller.
    const ojson n = numeric_case(c);
    const LiqResult R = calculate(n);
    return report_case(n, R);
}

QString build_report(const std::vector<ojson>& cases) {
    QStringList blocks;
    for (const ojson& c : cases) {
        // One case that fails gives its error block; the others are written all the same.
        try {
            blocks << report_block(c);
        } catch (const std::exception& e) {
            // The title is read from the stored case, because the numeric copy may be the very
            // step that failed.
            blocks << case_error_block(QString::fromStdString(get_string(c, "title")), QString::fromUtf8(e.what()));
        }
    }
    // The break stands between blocks, so none precedes the first case. Sections (4) and (6) bring
    // their own page breaks within a case.
    return fill_body(REPORT_HTML(), blocks, QStringLiteral("\n<div class=\"pg\"></div>\n"));
}

}  // namespace torvi::liq
