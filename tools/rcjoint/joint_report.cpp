/*
 * Builds the printable calculation report as one HTML page. build_report calculates each case,
 * keeps either the result or an error message, and then writes the example pages followed by the
 * list of all cases. Each example takes its text from summary and steps, the same views that are
 * tried out beforehand. The list first works out which column groups any case needs, and the
 * column widths, headings and cells all follow that one choice. Each row must therefore fill the
 * same number of columns, whether its stage was calculated, skipped or failed.
 */
#include "tools/rcjoint/joint_report.h"

#include <cmath>
#include <exception>

#include "core/numbers.h"
#include "core/text.h"
#include "tools/rcjoint/joint_steps.h"

namespace torvi::rcjoint {

// The table itself may break across pages, but a tbody of class jt may not, so the rows of one
// joint stay together. The header group repeats on each page. The fixed layout takes its widths
// from the col elements written by report_list.
const char* const REPORT_CSS =
    "body{font-family:\"MS Mincho\",\"ＭＳ 明朝\",\"Yu Mincho\",serif;font-size:9.5pt;margin:0;line-height:1.3;color:#000}\n"
    "*{color:#000 !important;background:none !important}\n"
    "h2{font-size:12.5pt;font-weight:normal;margin:0 0 1.5mm;border-bottom:1px solid #000}\n"
    ".sum{margin:0 0 2mm}\n"
    "p{margin:.4mm 0}\n"
    "table{border-collapse:collapse}\n"
    "td,th{border:1px solid #000;padding:0 2px;text-align:center;font-weight:normal;white-space:nowrap}\n"
    ".b{font-weight:bold}\n"
    ".note{font-size:8pt;margin:0 0 1.5mm}\n"
    ".ex{page-break-after:always;break-after:page}\n"
    ".st div{font-family:\"MS Gothic\",\"ＭＳ ゴシック\",monospace;font-size:8.6pt;line-height:1.4;white-space:pre-wrap}\n"
    ".st div.h{font-weight:bold;margin-top:1.2mm}\n"
    ".cmt{margin-top:5mm;font-size:10pt}\n"
    ".land{page:land}\n"
    "table.lst{width:100%;table-layout:fixed}\n"
    "table.lst th{font-size:7.8pt;line-height:1.15;padding:1px 1px}\n"
    "table.lst td{font-size:8pt;height:4.3mm;padding:0 1px;overflow:hidden}\n"
    "table.lst td.l{text-align:left;padding-left:3px;white-space:normal}\n"
    "table.lst thead{display:table-header-group}\n"
    "table.lst, table.lst tbody{page-break-inside:auto !important;break-inside:auto !important}\n"
    "table.lst tbody.jt{page-break-inside:avoid !important;break-inside:avoid !important}\n"
    "table.lst tr.top td{border-top:1.5px solid #000}\n";

namespace {

// Shown in place of a number that does not exist.
const std::string DASH = "\u2212";

std::string esc(const std::string& s) { return html_escape(s); }

// A title that is neither text nor null is shown as its JSON form, so the number 12 gives "12".
std::string title_of(const ojson& c) {
    auto it = c.find("title");
    if (it == c.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// Only a real boolean true counts; the number 1 or the text "true" does not make an example.
bool is_example(const ojson& c) {
    auto it = c.find("is_example");
    return it != c.end() && it->is_boolean() && it->get<bool>();
}

// Undecided wins over any stored verdict. Without a verdict the cell stays empty.
std::string verdict_cell(const std::optional<bool>& ok, bool undecided = false) {
    if (undecided) return "<span class=\"b\">" + std::string(UNDECIDED) + "</span>";
    if (!ok) return {};
    return *ok ? std::string("OK") : std::string("<span class=\"b\">NG</span>");
}

// The attributes follow the tag name directly and so must begin with a space. The content is
// inserted as markup, so plain text has to be escaped by the caller.
std::string td(const std::string& s, const std::string& attrs = {}) { return "<td" + attrs + ">" + s + "</td>"; }

struct Groups {
    bool first = false, gua = false, v2020 = false, v2025 = false, hoop = false;
};

// A group is switched on as soon as one calculated case needs it, because all joints share one
// table. A case that skipped the stage then fills the group with a spanning cell. Cases without a
// result have no say.
Groups groups_of(const std::vector<ReportItem>& items) {
    Groups g;
    for (const auto& it : items) {
        if (!it.result) continue;
        const CalcResult& r = *it.result;
        g.hoop = true;  // the hoops are judged whatever the stages skip
        if (!r.skip_short) g.first = true;
        if (!r.skip_gua) {
            g.gua = true;
            if (r.sel == "Vju" || r.sel == "両方") g.v2020 = true;
            if (r.sel == "QAj" || r.sel == "両方") g.v2025 = true;
        }
    }
    g.v2020 = g.v2020 && g.gua;
    g.v2025 = g.v2025 && g.gua;
    return g;
}

std::string fixed_or_dash(const opt& x, int dec) { return x ? fmt_fixed(*x, dec) : DASH; }

}  // namespace

// An empty text becomes the dash; everything else is formatted by _v.
std::string _rv(const Cell& value, std::string_view f) {
    if (const auto* s = std::get_if<std::string>(&value)) return s->empty() ? DASH : *s;
    return _v(value, f);
}

std::string report_example(const ojson& c, const CalcResult& r, int no, bool last) {
    std::vector<std::string> parts;
    parts.push_back("<div class=\"ex\">");
    parts.push_back("<h2>計算例" + std::to_string(no) + "\u3000" + esc(heading_title(title_of(c))) + "</h2>");
    std::string sum = esc(summary(c, r).first.toStdString());
    // The line breaks are put in after escaping, since escaping would turn the tags into visible
    // text. The step of 4 moves past the inserted "<br>".
    for (size_t p = 0; (p = sum.find('\n', p)) != std::string::npos;) sum.replace(p, 1, "<br>"), p += 4;
    parts.push_back("<p class=\"sum\">判定：" + sum + "</p>");
    std::string st = "<div class=\"st\">";
    for (const auto& s : steps(c, r)) {
        // The tag "ng" maps to the bold class b of the style sheet; tags other than "h" and "ng"
        // get an empty class.
        const std::string cls = s.tag == "h" ? "h" : s.tag == "ng" ? "b" : "";
        // An empty step line holds a non-breaking space, since an empty div would collapse and the
        // blank line would vanish.
        const std::string text = s.text.isEmpty() ? std::string("&nbsp;") : esc(s.text.toStdString());
        st += "\n<div class=\"" + cls + "\">" + text + "</div>";
    }
    st += "\n</div>";
    parts.push_back(st);
    // The sentence announces the results on the following pages, so it belongs only to the last
    // example, right before the list.
    if (last) parts.push_back("<p class=\"cmt\">上記内容に準拠し、次頁以降に検討結果を添付する。</p>");
    parts.push_back("</div>");
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "\n" : "") + parts[i];
    return out;
}

std::string report_list(const std::vector<ReportItem>& items, double limit) {
    const Groups gr = groups_of(items);
    // This value stays only if no case has a result. Otherwise the first calculated case supplies
    // the factor for the note, from X if it has that direction and else from Y.
    double a_u = 1.1;
    for (const auto& it : items)
        if (it.result) {
            const auto& r = *it.result;
            a_u = r.X ? r.X->a_u : r.Y->a_u;
            break;
        }
    std::vector<std::string> parts;
    parts.push_back("<div class=\"land\">");
    parts.push_back("<h2>検討結果</h2>");
    std::vector<std::string> notes;
    if (gr.first) notes.push_back(esc("一次設計（短期）：RC規準 15条\u3000QDj/QAj ≦ " + fmt_fixed(limit, 2)));
    if (gr.v2020)
        notes.push_back(esc("保証設計：技術基準解説書2020年版 図6.4-16\u3000Vju/QDu ≧ α＝" + fmt_g(a_u) + "（小数点以下2桁切捨）"));
    if (gr.v2025)
        notes.push_back(esc("保証設計：技術基準解説書2025年版・質疑 No.23\u3000QAj ≧ QDjU＝α·QDu（QAj：RC規準2024 15条）"));
    if (gr.hoop)
        notes.push_back(esc("仕口部の帯筋：RC規準 15条3項(4)\u3000pw ≧ 0.2%、間隔 ≦ 150 かつ 上下柱の帯筋間隔の1.5倍以下"));
    std::string note = "<p class=\"note\">";
    for (size_t i = 0; i < notes.size(); ++i) note += (i ? "<br>" : "") + notes[i];
    // This line is written whichever groups are on. It explains the absolute values that the rows
    // below print through fabs.
    note += "<br>負加力の値は絶対値。崩壊形が柱の場合、Tu・Tu'・Mb・Mb' は柱の値</p>";
    parts.push_back(note);

    struct Column {
        const char* head;
        int w;
    };
    const std::vector<Column> base{{"検討箇所", 26}, {"方向", 8}, {"形状", 11}, {"κ", 8}, {"φ", 9}, {"加力", 8}};
    const std::vector<Column> c1{{"QAj<br>kN", 14}, {"QDj<br>kN", 14}, {"QDj/<br>QAj", 12}, {"判定", 10}};
    const std::vector<Column> cg{{"崩壊形", 11},     {"Tu<br>kN", 13},  {"Tu'<br>kN", 13}, {"Mb<br>kNm", 13},
                                 {"Mb'<br>kNm", 13}, {"Qcu<br>kN", 13}, {"QDu<br>kN", 13}};
    const std::vector<Column> c20{{"Vju<br>kN", 13}, {"Vju/<br>QDu", 12}, {"判定", 10}};
    const std::vector<Column> c25{{"QAj<br>kN", 13}, {"QDjU<br>kN", 13}, {"QDjU/<br>QAj", 12}, {"判定", 10}};
    const std::vector<Column> ch{{"pw<br>%", 10}, {"判定", 10}};
    struct Group {
        const char* head;
        const std::vector<Column>* cols;
        bool on;
    };
    // The order here fixes the order of widths and headings, and the row code below must append
    // its cells in the same order. The entries point to the local column lists and do not copy
    // them.
    const std::vector<Group> groups{{"一次設計（短期）", &c1, gr.first},
                                    {"保証設計（終局）：設計用せん断力", &cg, gr.gua},
                                    {"基準解説書2020年", &c20, gr.v2020},
                                    {"基準解説書2025年", &c25, gr.v2025},
                                    {"仕口部の帯筋", &ch, gr.hoop}};
    std::string t = "<table class=\"lst\">\n<colgroup>";
    // Counts the columns really written, for the span of an error row. With all groups on it is 6
    // + 4 + 7 + 3 + 4 + 2 = 26.
    int ncols = 0;
    auto add_cols = [&](const std::vector<Column>& cs) {
        for (const auto& c : cs) t += "<col style=\"width:" + std::to_string(c.w) + "mm\">", ++ncols;
    };
    add_cols(base);
    for (const auto& g : groups)
        if (g.on) add_cols(*g.cols);
    t += "</colgroup>\n<thead><tr>";
    // The base headings reach over both header rows, so the second row holds headings for the
    // group columns only.
    for (const auto& c : base) t += std::string("<th rowspan=\"2\">") + c.head + "</th>";
    for (const auto& g : groups)
        if (g.on) t += "<th colspan=\"" + std::to_string(g.cols->size()) + "\">" + g.head + "</th>";
    t += "</tr>\n<tr>";
    for (const auto& g : groups)
        if (g.on)
            for (const auto& c : *g.cols) t += std::string("<th>") + c.head + "</th>";
    t += "</tr></thead>";
    // The number of cells a skipped ultimate stage has to cover: 7 alone, 10 or 11 with one
    // edition, 14 with both.
    const int gua_span = int(cg.size()) + (gr.v2020 ? int(c20.size()) : 0) + (gr.v2025 ? int(c25.size()) : 0);

    for (const auto& it : items) {
        const std::string title = esc(heading_title(title_of(*it.c)));
        t += "\n<tbody class=\"jt\">";
        // A failed case gets a single row: its title, then the message across all remaining
        // columns.
        if (!it.result) {
            t += "<tr class=\"top\">" + td(title, " class=\"l\"") +
                 td("入力エラー：" + esc(it.message.value_or(std::string())),
                    " class=\"l\" colspan=\"" + std::to_string(ncols - 1) + "\"") +
                 "</tr></tbody>";
            continue;
        }
        const CalcResult& r = *it.result;
        // Each direction takes two rows, one per sign, so the title cell spans 2 or 4 rows.
        int nrows = 0;
        for (const auto* d : {&r.X, &r.Y})
            if (*d) nrows += 2;
        bool first_row = true;
        for (const auto* dp : {&r.X, &r.Y}) {
            if (!*dp) continue;
            const DirResult& d = **dp;
            // The positive row comes first and opens the cells that span both rows. The negative
            // row must leave them out, or its later cells would shift to the right.
            for (bool pos : {true, false}) {
                std::string row = first_row ? "<tr class=\"top\">" : "<tr>";
                if (first_row) row += td(title, " class=\"l\" rowspan=\"" + std::to_string(nrows) + "\"");
                first_row = false;
                if (pos) {
                    const std::string rs = " rowspan=\"2\"";
                    row += td(std::string(1, d.dir), rs) + td(shape_text(d.shape), rs) + td(fmt_fixed(d.k, 1), rs) +
                           td(fmt_fixed(d.phi, 2), rs);
                }
                row += td(pos ? "正" : "負");
                const ShortRec& s = pos ? d.short_pos : d.short_neg;
                const GuaRec& g = pos ? d.gua_pos : d.gua_neg;
                if (gr.first) {
                    if (r.skip_short) {
                        row += td("検討省略", " colspan=\"" + std::to_string(c1.size()) + "\"");
                    } else {
                        // Undecided is asked first, then the verdict; a record with neither is
                        // shown as not applicable.
                        const std::string v = s.undecided ? verdict_cell(std::nullopt, true)
                                              : s.ok      ? verdict_cell(s.ok)
                                                          : std::string("対象外");
                        row += td(fmt_fixed(d.QAj, 0)) + td(fixed_or_dash(s.QDj, 0)) + td(fixed_or_dash(s.ratio, 2)) + td(v);
                    }
                }
                if (gr.gua) {
                    if (r.skip_gua) {
                        row += td("検討省略", " colspan=\"" + std::to_string(gua_span) + "\"");
                    } else {
                        row += td(esc(g.mode));
                        for (double x : {g.Tu, g.Tu2, g.Mb, g.Mb2, g.Qcu, g.QDu}) row += td(fmt_fixed(std::fabs(x), 0));
                        if (gr.v2020) {
                            // Vju is printed in any case, but the ratio and the verdict stay blank
                            // without okV. With a verdict and no ratio, the ratio shows the dash.
                            row += td(fmt_fixed(d.Vju, 0)) + td(g.okV ? fixed_or_dash(g.rg, 2) : std::string()) +
                                   td(verdict_cell(g.okV));
                        }
                        if (gr.v2025) {
                            // Without this verdict four blank cells are still written, so that the
                            // hoop cells after them stay in their columns.
                            if (g.okQ)
                                row += td(fmt_fixed(d.QAj, 0)) + td(fmt_fixed(g.QDju, 0)) + td(fixed_or_dash(g.rq, 3)) +
                                       td(verdict_cell(g.okQ));
                            else
                                row += td("") + td("") + td("") + td("");
                        }
                    }
                }
                // The hoops hold for both signs: their cells span the direction's two rows.
                if (gr.hoop && pos) {
                    const HoopRec& h = d.hoop;
                    const std::string rs = " rowspan=\"2\"";
                    // The fraction is turned into percent here: 0.0025 prints as 0.25. A missing
                    // ratio is reported as not entered.
                    row += td(h.pw ? fmt_fixed(*h.pw * 100.0, 2) : std::string("未入力"), rs) +
                           td(verdict_cell(h.ok, h.undecided), rs);
                }
                t += row + "</tr>";
            }
        }
        t += "</tbody>";
    }
    t += "\n</table>";
    parts.push_back(t);
    parts.push_back("</div>");
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "\n" : "") + parts[i];
    return out;
}

std::string build_report(const std::string& app_name, const std::vector<ojson>& cases, const Calculate& calculate,
                         double limit) {
    std::vector<ReportItem> items;
    items.reserve(cases.size());
    for (const ojson& c : cases) {
        ReportItem it;
        // Only a pointer to the case is kept, so cases must stay unchanged until the page is
        // finished.
        it.c = &c;
        try {
            // Each case is caught on its own, so one that fails becomes an error row and the
            // others are still calculated.
            it.result = calculate(c);
        } catch (const std::exception& e) {
            it.message = e.what();
        } catch (...) {
            it.message = "計算できませんでした";
        }
        items.push_back(std::move(it));
    }
    // The views of an example are built once before numbering, so that a case whose views fail
    // becomes an error row of the list and the closing sentence lands on the last example shown.
    std::vector<size_t> examples;
    for (size_t i = 0; i < items.size(); ++i) {
        ReportItem& it = items[i];
        if (!it.result || !is_example(*it.c)) continue;
        try {
            // The returned views are dropped; the calls matter only for whether they throw. The
            // index is stored after both succeed, so a failing case never gets a number.
            summary(*it.c, *it.result);
            steps(*it.c, *it.result);
            examples.push_back(i);
        } catch (const std::exception& e) {
            // Clearing the result is what makes report_list treat the case as an error. It also
            // takes the case out of the choice of column groups.
            it.result.reset();
            it.message = e.what();
        }
    }
    std::vector<std::string> blocks;
    for (size_t k = 0; k < examples.size(); ++k) {
        const ReportItem& it = items[examples[k]];
        // Numbers follow the surviving examples, not the case positions: if cases 0, 2 and 3 are
        // examples and 2 fails, cases 0 and 3 become examples 1 and 2.
        blocks.push_back(report_example(*it.c, *it.result, int(k) + 1, k + 1 == examples.size()));
    }
    // The list is written even when there are no examples, and it must come last because the
    // closing sentence refers to it.
    blocks.push_back(report_list(items, limit));
    std::string body;
    for (size_t i = 0; i < blocks.size(); ++i) body += (i ? "\n" : "") + blocks[i];
    // Only the application name is escaped here; the body is finished markup whose texts were
    // escaped as they were inserted.
    return "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + esc(app_name) +
           " 計算書</title>\n<style>\n" + REPORT_CSS + "</style>\n</head>\n<body>\n" + body + "\n</body>\n</html>\n";
}

}  // namespace torvi::rcjoint
