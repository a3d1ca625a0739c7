/*
 * Turns stored slab cases into one printable HTML page. Each record is first offered to an
 * optional refusal test, then read, calculated and written as a block with its conditions, a table
 * by position and the verdict. A record that is refused or fails becomes an error block in the
 * same place, so the page keeps the order of the cases. The finished blocks are joined and put
 * into the page template at its marker. Nothing is kept between calls, and calculation results are
 * only formatted here, not changed.
 */
#include "tools/slab/slab_report.h"

#include <algorithm>
#include <exception>

#include <QStringList>

#include "common/comment_text.h"
#include "common/materials/conc_std.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "core/text.h"

namespace torvi::slab {

// The marker {{BODY}} has to match the text that build_report replaces. The column widths fill the
// table exactly, 16% + 4 × 21% = 100%, and the fixed layout keeps the columns of successive cases
// in line.
const QString REPORT_HTML = QStringLiteral(
    "<!DOCTYPE html>\n"
    "<html lang=\"ja\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<title>スラブの設計 計算書</title>\n"
    "<style>\n"
    "body { font-family: \"MS Mincho\", \"ＭＳ 明朝\", \"Yu Mincho\", serif; font-size: 10.5pt; margin: 20mm 15mm; }\n"
    ".blk { page-break-inside: avoid; break-inside: avoid; margin-bottom: 6mm; }\n"
    "h3 { font-size: 10.5pt; font-weight: normal; margin: 0 0 2px; }\n"
    "table { border-collapse: collapse; width: 100%; table-layout: fixed; }\n"
    "col.c0 { width: 16%; }\n"
    "col.cp { width: 21%; }\n"
    "td { border: 1px solid #000; padding: 1px 10px; vertical-align: top; line-height: 1.2; }\n"
    ".cond td { padding-top: 0; padding-bottom: 0; }\n"
    ".cond:first-child td { padding-top: 2px; }\n"
    "td.n { text-align: right; }\n"
    ".hd td { text-align: center; }\n"
    ".ng { color: #c00; font-weight: bold; }\n"
    ".cond td { border-top: none; border-bottom: none; }\n"
    ".cond:first-child td { border-top: 1px solid #000; }\n"
    "@media print { body { margin: 10mm; } }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "{{BODY}}\n"
    "</body>\n"
    "</html>\n");

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
QString q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
QString esc(const std::string& s) { return html_escape(q(s)); }
QString f(double x, int decimals) { return qfmt_fixed(x, decimals); }

// One line across all five columns, the label and four positions. The text goes in as HTML, so
// callers escape whatever comes from the case.
QString cond_row(const QString& text) { return QStringLiteral("<tr class=\"cond\"><td colspan=\"5\">") + text + QStringLiteral("</td></tr>"); }

}  // namespace

// Lists the bar sizes in use, grouped by steel grade. If D10 and D13 share grade A and D16 has
// grade B, the result is "D10・D13 A，D16 B".
QString used_grades(const SlabInput& c) {
    std::vector<std::string> sizes;
    auto add = [&](const std::string& bar) {
        for (const auto& s : bar_parts(bar))
            if (std::find(sizes.begin(), sizes.end(), s) == sizes.end()) sizes.push_back(s);
    };
    for (const auto pos : POSITIONS) {
        if (auto it = c.bars.find(std::string(pos)); it != c.bars.end()) add(it->second.bar);
        if (auto it = c.bars2.find(std::string(pos)); it != c.bars2.end() && it->second.bar != NONE) add(it->second.bar);
    }
    auto size_no = [](const std::string& s) {
        // The number after the first character is the sort key, so D10 gives 10. Limiting the
        // start to the length keeps substr from throwing on an empty text, and a size without a
        // number counts as 0.
        const auto n = parse_int(QString::fromStdString(s.substr(std::min<size_t>(1, s.size()))));
        return n.value_or(0);
    };
    // Sorting by number comes before grouping, so the sizes ascend within each grade and the
    // grades follow their smallest bar.
    std::stable_sort(sizes.begin(), sizes.end(), [&](const std::string& a, const std::string& b) { return size_no(a) < size_no(b); });
    std::vector<std::pair<std::string, QStringList>> groups;
    for (const auto& s : sizes) {
        const std::string g = grade_of(c, s);
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& p) { return p.first == g; });
        if (it == groups.end()) groups.push_back({g, {q(s)}});
        else it->second << q(s);
    }
    QStringList out;
    for (const auto& [g, ss] : groups) out << ss.join(QStringLiteral("・")) + QLatin1Char(' ') + q(g);
    return out.join(QStringLiteral("，"));
}

// Writes one case as a self-contained block. R has to be the result calculated from this same
// case, since the lines mix input values with results.
QString report_block(const SlabInput& case_in, const SlabResult& R) {
    // The input is const, so the properties are resolved in a copy and the caller's case stays as
    // it was.
    SlabInput c = case_in;
    resolve_props(c);
    const QString nb = QStringLiteral("&nbsp;");
    QStringList h;
    h << QStringLiteral("<div class=\"blk\">");
    QString head = esc(heading_title(c.title));
    if (!c.mark.empty()) head += QStringLiteral("　【符号：") + esc(c.mark) + QStringLiteral("】");
    h << QStringLiteral("<h3>") + head + QStringLiteral("</h3>");
    h << QStringLiteral("<table>");
    h << QStringLiteral("<colgroup><col class=\"c0\"><col class=\"cp\"><col class=\"cp\"><col class=\"cp\"><col class=\"cp\"></colgroup>");

    // Condition lines.
    // The spans the calculation used, as λ, t/lx and δ/lx below are of them.
    QString l1 = QStringLiteral("lx = %1m,%2 ly = %3m,%2 t = %4mm,%2 dt 上端 %5mm・下端 %6mm")
                     .arg(f(R.lx, 2), nb, f(R.ly, 2), qfmt_g(c.t), qfmt_g(c.dt_top), qfmt_g(c.dt_bot));
    const PosResult& end_x = R.pos[0];
    const PosResult& mid_x = R.pos[1];
    // The second layer's depth is printed only when that position has one and its bars lie on the
    // face named in the text.
    if (end_x.dt2 && end_x.side == "上端") l1 += QStringLiteral("（上2段 ") + f(*end_x.dt2, 0) + QStringLiteral("mm）");
    if (mid_x.dt2 && mid_x.side == "下端") l1 += QStringLiteral("（下2段 ") + f(*mid_x.dt2, 0) + QStringLiteral("mm）");
    h << cond_row(l1);
    QString l2 = QStringLiteral("w = ") + qfmt_g(c.w) + QStringLiteral("kN/m2");
    if (c.support == "片持ち版") l2 += QStringLiteral(",%1 p = %2kN/m").arg(nb, qfmt_g(c.p));
    if (R.code == 1 || R.code == 2) l2 += QStringLiteral("%1 &rarr;%1 ly/lx = %2").arg(nb, f(R.lam, 2));
    h << cond_row(l2);
    if (R.turned)
        h << cond_row(QStringLiteral("<span class=\"ng\">") + html_escape(q(LY_LT_LX)) + QStringLiteral("<br>") +
                      esc(turned_note(R.lx, R.ly)) + QStringLiteral("</span>"));
    h << cond_row(QStringLiteral("支持条件：") + esc(c.support) + QStringLiteral("，使用材料：") +
                  html_escape(conc_std::label(c.Fc, c.light)) + QStringLiteral("，") + html_escape(used_grades(c)));
    h << cond_row(QStringLiteral("荷重の種別：") + esc(c.load_type) + QStringLiteral("，応力の割増率：") + f(c.stress_factor, 2) +
                  QStringLiteral("，変形増大係数：") + qfmt_g(c.deform_factor));

    // Moments, bars and ratios by position.
    QString row = QStringLiteral("<tr class=\"hd\"><td></td>");
    for (const auto pos : POSITIONS) row += QStringLiteral("<td>") + q(pos) + QStringLiteral("</td>");
    h << row + QStringLiteral("</tr>");
    row = QStringLiteral("<tr><td>M&nbsp; kN·m<br>at&nbsp; mm2<br>Q&nbsp;&nbsp; kN</td>");
    for (size_t i = 0; i < R.pos.size(); ++i) {
        const PosResult& P = R.pos[i];
        QString shear;
        // Shear is given for the first position, and for the third if it is positive. The other
        // cells get an empty third line, so all keep the three lines of the label cell.
        if (i == 0) shear = f(R.Qx, 1);
        else if (i == 2 && R.Qy > 0) shear = f(R.Qy, 1);
        row += QStringLiteral("<td class=\"n\">%1<br>%2<br>%3</td>").arg(f(P.M, 1), f(P.at, 0), shear);
    }
    h << row + QStringLiteral("</tr>");
    // Each position has its bars on one face, so its label goes into the row of that face and the
    // other row gets a blank that keeps the cell in place.
    for (const char* face : {"上端", "下端"}) {
        const bool bottom = std::string(face) == "下端";
        const QString border = bottom ? QStringLiteral(" style=\"border-top:1px solid #000\"") : QString();
        row = QStringLiteral("<tr><td%1>%2筋</td>").arg(border, QString::fromUtf8(face));
        for (const PosResult& P : R.pos) {
            QString text = QStringLiteral("&nbsp;");
            if (P.side == face) {
                // Two lines are used only if a second layer exists and a spacing was found;
                // otherwise the single label is printed.
                if (P.dt2 && P.spacing > 0) text = QStringLiteral("1段：") + esc(P.lab1) + QStringLiteral("<br>2段：") + esc(P.lab2);
                else text = esc(P.label);
            }
            row += QStringLiteral("<td%1>%2</td>").arg(border, text);
        }
        h << row + QStringLiteral("</tr>");
    }
    row = QStringLiteral("<tr><td>検定比</td>");
    // With no bar area there is no meaningful ratio, so a dash is shown. The colour depends on ok
    // alone, and such a dash can therefore still appear in red.
    for (const PosResult& P : R.pos)
        row += QStringLiteral("<td class=\"%1\">%2</td>").arg(P.ok ? QStringLiteral("n") : QStringLiteral("n ng"),
                                                          P.as_ == 0 ? QStringLiteral("—") : f(P.ratio, 2));
    h << row + QStringLiteral("</tr>");

    // The other checks.
    QString l5 = QStringLiteral("必要スラブ厚：") + f(R.t_req, 0) + QStringLiteral("mm");
    if (!R.t_ok) l5 += QStringLiteral("（NG）");
    l5 += QStringLiteral(",%1 t/lx = %2,%1 τmax = %3N/mm2 ").arg(nb, q(R.tl_str), f(R.tau, 2));
    l5 += R.tau <= R.fs ? QStringLiteral("&lt;") : QStringLiteral("&gt;");
    l5 += QLatin1Char(' ');
    if (R.alpha_s != 1) l5 += QStringLiteral("α·fs = ");
    l5 += f(R.fs, 2);
    h << cond_row(l5);
    QString l6 = QStringLiteral("最大変位量：") + f(R.delta, 2) + QStringLiteral("mm（ ") + q(R.delta_ratio) + QStringLiteral(" ）");
    // A deflection beyond the limit is marked NG only if t/lx does not allow the check to be
    // omitted; in that case the line says so.
    if (!R.delta_ok) l6 += R.tl_omit ? QStringLiteral("&gt; 1/250（t/lx により省略可）") : QStringLiteral("&gt; 1/250（NG）");
    l6 += QStringLiteral(",%1 鉄筋比 pt：短辺 %2%，長辺 %3%").arg(nb, f(R.pt_x * 100, 2), f(R.pt_y * 100, 2));
    h << cond_row(l6);
    QString verdict = QStringLiteral("総合判定：");
    if (R.all_ok) {
        verdict += QStringLiteral("OK");
    } else {
        // The verdict names each failed check by its label, so the reader sees the reason without
        // searching the table.
        QStringList failing;
        for (const auto& [label, ok] : R.checks)
            if (!ok) failing << q(label);
        verdict += QStringLiteral("<span class=\"ng\">NG</span>　") + html_escape(failing.join(QStringLiteral("、")));
    }
    h << QStringLiteral("<tr><td colspan=\"5\">") + verdict + QStringLiteral("</td></tr>");
    h << QStringLiteral("</table>");
    const QString comment = comment_html(q(c.comment), c.comment_print);
    // The comment stands below the table but inside the block, so a page break is kept from
    // separating it from its case.
    if (!comment.isEmpty()) h << comment;
    h << QStringLiteral("</div>");
    return h.join(QLatin1Char('\n'));
}

QString report_error_block(const QString& title, const QString& message) {
    // Kept in a block of its own, so that the heading never stands apart from its message.
    return QStringLiteral("<div class=\"blk\">\n<h3>%1</h3>\n<p>入力エラー：%2</p>\n</div>").arg(html_escape(heading_title(title)), html_escape(message));
}

QString build_report(const std::vector<ojson>& records, const entry_rule::Refusal& refused) {
    QStringList blocks;
    blocks.reserve(qsizetype(records.size()));
    for (const ojson& d : records) {
        // The title is taken from the raw record before anything can fail, because the error
        // blocks need it even when from_dict throws.
        const QString title = d.is_object() && d.contains("title") && d["title"].is_string() ? q(d["title"].get<std::string>()) : QString();
        // An empty refused function means that no test is made. A refused record is not calculated
        // at all, and its reason is printed instead.
        if (std::optional<QString> why = refused ? refused(d) : std::nullopt) {
            blocks << report_error_block(title, *why);
            continue;
        }
        // One case that fails gives its error block; the others are written all the same.
        try {
            const SlabInput c = SlabInput::from_dict(d);
            // InputError is caught ahead of the general exception, so its own message() is printed
            // and not the text of what().
            blocks << report_block(c, calculate(c));
        } catch (const InputError& e) {
            blocks << report_error_block(title, e.message());
        } catch (const std::exception& e) {
            blocks << report_error_block(title, QString::fromUtf8(e.what()));
        } catch (...) {
            blocks << report_error_block(title, QStringLiteral("計算できませんでした"));
        }
    }
    QString page = REPORT_HTML;
    // The replacement does not search the inserted text again, so a case that happens to contain
    // the marker is printed as typed.
    page.replace(QStringLiteral("{{BODY}}"), blocks.join(QLatin1Char('\n')));
    return page;
}

QString build_report(const std::vector<SlabInput>& cases) {
    std::vector<ojson> records;
    records.reserve(cases.size());
    // Cases go through their stored form, so both overloads share one path for reading,
    // calculating and reporting errors.
    for (const SlabInput& c : cases) records.push_back(c.to_dict());
    return build_report(records);
}

}  // namespace torvi::slab
