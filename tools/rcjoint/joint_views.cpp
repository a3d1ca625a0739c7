/*
 * Turns a result into a one-line summary and two tables, and supplies the text helpers that the
 * step lines use too. A table is described as a list of RowSpec entries, each with a function that
 * fetches a cell for a direction and loading sign; build_table runs them over the columns in COLS.
 * Where the case holds an "ss7" record, a comparison row follows each row that has a counterpart.
 * Rows to be highlighted are kept as indexes in ng_rows, so rows may be appended afterwards, as
 * the hoop rows are, but not inserted in between.
 */
#include "tools/rcjoint/joint_views.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/numbers.h"

namespace torvi::rcjoint {

namespace {

const std::string DASH = "\u2212";

// The pointer leads into `r` and is valid as long as `r` is; null means that the direction has no
// result. Any letter other than X selects Y.
const DirResult* dir_of(const CalcResult& r, char d) {
    const auto& o = d == 'X' ? r.X : r.Y;
    return o ? &*o : nullptr;
}

const DirResult* first_dir(const CalcResult& r) { return r.X ? &*r.X : (r.Y ? &*r.Y : nullptr); }

// An empty optional becomes an empty cell, which _v later prints as a dash.
Cell num(const opt& x) { return x ? Cell(*x) : Cell(); }

// The value of an SS7 record member as a cell; nothing when missing or null.
Cell ss7_cell(const ojson* rec, const char* key, bool reverse = false) {
    // Accepts null, so the result of `child` can be passed on without a test.
    if (!rec || !rec->is_object()) return {};
    auto it = rec->find(key);
    if (it == rec->end() || it->is_null()) return {};
    if (it->is_number()) {
        const double x = it->get<double>();
        // The sign reversed; adding 0 turns −0 into 0.
        return reverse ? Cell(-x + 0.0) : Cell(x);
    }
    if (it->is_string()) return Cell(it->get<std::string>());
    return {};  // a flag, list or record is no value SS7 gives: shown blank
}

// Lookups can be chained, because a missing step gives null and null is accepted as input. A
// member that is present but JSON null is returned as a pointer; the object test stops the chain
// at the next step.
const ojson* child(const ojson* j, const char* key) {
    if (!j || !j->is_object()) return nullptr;
    auto it = j->find(key);
    return it == j->end() ? nullptr : &*it;
}

// A missing SS7 value stays blank, whereas _v prints a dash for a missing value of our own.
// Numbers go through fmt_g and do not take the format of the row above.
std::string ss7_text(const Cell& x) {
    if (std::holds_alternative<std::monostate>(x)) return {};
    if (const auto* s = std::get_if<std::string>(&x)) return *s;
    return fmt_g(std::get<double>(x));
}

// SS7 writes L and T as full-width letters, which are different characters from the ASCII ones
// used in this table. An unknown shape passes through unchanged.
std::string ss7_shape(const std::string& s) {
    if (s == "Ｌ") return "L形";
    if (s == "Ｔ") return "T形";
    if (s == "ト") return "ト形";
    if (s == "十") return "十字形";
    return s;
}

using MainFn = std::function<Cell(const DirResult&, bool pos)>;
using Ss7Fn = std::function<Cell(const ojson* dir_rec, bool pos)>;

// The label is more than display text: build_table takes a row as a judgement when its label
// begins with 判定 or 総合, and just those rows can be marked as NG.
struct RowSpec {
    std::string label;
    MainFn main;
    std::string fmt;
    Ss7Fn ss7;  // empty without a counterpart
};

const ShortRec& srec(const DirResult& d, bool pos) { return pos ? d.short_pos : d.short_neg; }
const GuaRec& grec(const DirResult& d, bool pos) { return pos ? d.gua_pos : d.gua_neg; }

// Makes the cell function from a pointer to member, captured by value so that it outlives this
// call. sval serves optional members of the short-term record, gval plain numbers of the guarantee
// record, and dval values of the direction, which are equal under both loading signs.
MainFn sval(opt ShortRec::*m) {
    return [m](const DirResult& d, bool pos) { return num(srec(d, pos).*m); };
}
MainFn gval(double GuaRec::*m) {
    return [m](const DirResult& d, bool pos) { return Cell(grec(d, pos).*m); };
}
MainFn dval(double DirResult::*m) {
    return [m](const DirResult& d, bool) { return Cell(d.*m); };
}
// An SS7 first-stage value of the direction (`sign` off) or of the column's sign record.
Ss7Fn s7(const char* key, bool sign) {
    // The key is captured as a pointer, so it must outlive the table; the string literals passed
    // in do.
    return [key, sign](const ojson* rec, bool pos) {
        return ss7_cell(sign ? child(rec, pos ? "pos" : "neg") : rec, key);
    };
}
// An SS7 guarantee value of the column's sign; `rev` reverses negative loading, `swap` names
// the member shown in the negative column.
Ss7Fn g7(const char* key, bool rev = false, const char* swap = nullptr) {
    // Positive loading shows the value as recorded. Under negative loading `rev` changes the sign
    // and `swap` reads another member: the Mb row asks for "Mb2" there, so a recorded Mb2 of −300
    // appears as 300 in the negative column of Mb.
    return [key, rev, swap](const ojson* rec, bool pos) {
        const ojson* r = child(rec, pos ? "pos" : "neg");
        if (pos) return ss7_cell(r, key);
        return ss7_cell(r, swap ? swap : key, rev);
    };
}

// A check that should have been judged and could not be counts as a failure.
bool is_ng_cell(const std::string& s) { return s == "NG" || s == UNDECIDED; }

// A skipped stage yields one row and no comparison. Otherwise each spec gives one row, followed by
// its SS7 row if there is a counterpart. `ss7_part` names the member of the SS7 record that holds
// this stage.
form::Table build_table(const std::string& name, const std::vector<RowSpec>& specs, const ojson& c,
                        const CalcResult& r, bool skipped, const char* skip_label, const char* ss7_part) {
    form::Table t;
    t.name = QString::fromStdString(name);
    t.headings = {"項目"};
    for (const auto& col : COLS) t.headings << QString::fromUtf8(col.heading.data(), qsizetype(col.heading.size()));
    // The index is taken before the row is pushed, so it is the position the new row will have.
    auto add = [&](std::vector<std::string> cells, bool ng) {
        if (ng) t.ng_rows.push_back(int(t.rows.size()));
        std::vector<ojson> row;
        for (auto& s : cells) row.emplace_back(std::move(s));
        t.rows.push_back(std::move(row));
    };
    const ojson* ss7 = child(&c, "ss7");
    const bool has_ss7 = ss7 && ss7->is_object() && !ss7->empty();
    if (skipped) {
        std::vector<std::string> cells{skip_label};
        // A direction without a result stays blank, so that it is not read as a skipped check.
        for (const auto& col : COLS) cells.push_back(dir_of(r, col.dir) ? "検討省略" : "");
        add(cells, false);
        return t;
    }
    for (const auto& sp : specs) {
        std::vector<std::string> cells{sp.label};
        for (const auto& col : COLS) {
            const DirResult* d = dir_of(r, col.dir);
            // Blank means no such direction; a dash, from _v, means that the direction exists but
            // this value does not.
            cells.push_back(d ? _v(sp.main(*d, col.sign == '+'), sp.fmt) : std::string());
        }
        // rfind with position 0 tests for a prefix. The search for NG then starts after the label
        // cell.
        const bool judged = sp.label.rfind("判定", 0) == 0 || sp.label.rfind("総合", 0) == 0;
        add(cells, judged && std::any_of(cells.begin() + 1, cells.end(), is_ng_cell));
        // The row is added even if each of its cells turns out blank, so rows with a counterpart
        // keep the same layout. It is never marked as NG, whatever SS7 reports.
        if (has_ss7 && sp.ss7) {
            std::vector<std::string> sc{std::string(SS7_ROW)};
            const ojson* part = child(ss7, ss7_part);
            for (const auto& col : COLS) {
                // The column gives the direction as a single character, while the lookup needs a
                // terminated string.
                const char dk[2] = {col.dir, 0};
                sc.push_back(dir_of(r, col.dir) ? ss7_text(sp.ss7(child(part, dk), col.sign == '+')) : std::string());
            }
            add(sc, false);
        }
    }
    return t;
}

// Fills three rows side by side, one column at a time, and pushes them at the end. The hoops
// belong to the direction, so its columns show the same text for both loading signs.
void add_hoop_rows(form::Table& t, const CalcResult& r) {
    const char* labels[3] = {"仕口部の帯筋", "帯筋比 pw（≧0.2%）", "判定（帯筋）"};
    std::array<std::vector<std::string>, 3> rows;
    for (int i = 0; i < 3; ++i) rows[i].push_back(labels[i]);
    bool missing = false;
    for (const auto& col : COLS) {
        const DirResult* d = dir_of(r, col.dir);
        if (!d) {
            for (auto& row : rows) row.emplace_back();
        } else if (!d->hoop.pw) {
            for (auto& row : rows) row.emplace_back("未入力");
            // One direction without hoops is enough to mark the three rows, even if the other
            // direction passes. A direction without a result does not count as missing.
            missing = true;
        } else {
            const HoopRec& h = d->hoop;
            rows[0].push_back(std::to_string(h.n) + "-" + h.dia + "@" + fmt_g(h.s));
            // The stored ratio becomes a percentage: 0.00304 is shown as 0.30%.
            rows[1].push_back(fmt_fixed(*h.pw * 100.0, 2) + "%");
            rows[2].push_back(_ok(h.ok));
        }
    }
    for (int i = 0; i < 3; ++i) {
        // Hoops not entered leave the joint unchecked: all three rows are marked.
        const bool ng = missing || (i == 2 && std::find(rows[2].begin(), rows[2].end(), "NG") != rows[2].end());
        if (ng) t.ng_rows.push_back(int(t.rows.size()));
        std::vector<ojson> row;
        for (auto& s : rows[i]) row.emplace_back(std::move(s));
        t.rows.push_back(std::move(row));
    }
}

// `undecided` is tested first, because its text is highlighted as a failure. An empty verdict
// without that flag means that the check does not apply, and it is not highlighted.
std::string short_verdict(const ShortRec& s) {
    if (s.undecided) return std::string(UNDECIDED);
    return s.ok ? _ok(s.ok) : std::string("検定対象外");
}

}  // namespace

// Understands %g and %.Nf with a single digit N, so "%.2f" gives two decimals. Any other format
// falls back to fmt_g, including a two-digit precision such as "%.10f".
std::string format_number(double x, std::string_view f) {
    if (f == "%g") return fmt_g(x);
    if (f.size() == 4 && f[0] == '%' && f[1] == '.' && f[3] == 'f') return fmt_fixed(x, f[2] - '0');
    return fmt_g(x);
}

// Text ignores the format, which is why rows of text can carry "%s" although format_number does
// not know it.
std::string _v(const Cell& x, std::string_view f) {
    if (std::holds_alternative<std::monostate>(x)) return DASH;
    if (const auto* s = std::get_if<std::string>(&x)) return *s;
    return format_number(std::get<double>(x), f);
}

// Three states: an empty verdict is neither passed nor failed and prints the dash. The tables and
// the step lines both rely on these exact words, and is_ng_cell compares against "NG".
std::string _ok(const std::optional<bool>& v) {
    if (!v) return DASH;
    return *v ? "OK" : "NG";
}

std::string shape_text(const std::string& shape) { return shape == "十字" ? std::string("十字形") : shape + "形"; }

// Gives an overall verdict followed by the governing ratio of each direction. The flag returned
// with the text is all_ok itself, so it follows the calculation and not the wording chosen here.
form::Summary summary(const ojson&, const CalcResult& r) {
    std::vector<std::string> parts;
    bool any_ng = false, any_undecided = false;
    for (char d : {'X', 'Y'}) {
        const DirResult* dr = dir_of(r, d);
        const std::string head = std::string(1, d) + "：";
        if (!dr) {
            parts.push_back(head + "梁なし");
            continue;
        }
        // Just a verdict that exists and is false counts as NG; empty ones are covered by
        // `undecided` or do not matter.
        for (const auto& v : {dr->short_pos.ok, dr->short_neg.ok, dr->gua_pos.ok, dr->gua_neg.ok, dr->hoop.ok})
            if (v && !*v) any_ng = true;
        any_undecided = any_undecided || dr->undecided;
        std::vector<std::string> items;
        if (dr->skip_short) {
            items.push_back("短期 省略");
        } else {
            opt m;
            // The short-term ratio is demand over capacity, so the larger of the two loading signs
            // governs: 0.82 and 0.91 show 0.91.
            for (const auto* s : {&dr->short_pos, &dr->short_neg})
                if (s->ratio) m = m ? std::max(*m, *s->ratio) : *s->ratio;
            // A valid ξ without a ratio means no allowable shear (QAj 0), not ξ out of range.
            const bool some_valid = dr->short_pos.valid || dr->short_neg.valid;
            items.push_back("短期 " + (m ? fmt_fixed(*m, 2) : some_valid ? DASH : std::string("ξ範囲外")));
        }
        if (dr->skip_gua) {
            items.push_back("保証 省略");
        } else {
            if (dr->sel == "Vju" || dr->sel == "両方") {
                opt m;
                // Here the ratio is capacity over demand, so the smaller one governs, opposite to
                // the other two ratios.
                for (const auto* g : {&dr->gua_pos, &dr->gua_neg})
                    if (g->rg) m = m ? std::min(*m, *g->rg) : *g->rg;
                items.push_back("Vju/QDu " + (m ? fmt_fixed(*m, 2) : DASH));
            }
            if (dr->sel == "QAj" || dr->sel == "両方") {
                opt m;
                // Demand over capacity again, so the larger value is kept.
                for (const auto* g : {&dr->gua_pos, &dr->gua_neg})
                    if (g->rq) m = m ? std::max(*m, *g->rq) : *g->rq;
                items.push_back("QDjU/QAj " + (m ? fmt_fixed(*m, 3) : DASH));
            }
        }
        std::string p = head;
        for (size_t i = 0; i < items.size(); ++i) p += (i ? " " : "") + items[i];
        parts.push_back(p);
    }
    std::string text;
    // The order matters: a full skip is named before anything else, and an undecided check is
    // reported as such just when nothing has failed. Any other result without all_ok falls through
    // to the NG text, so no unforeseen state reads as passed.
    if (r.skip_short && r.skip_gua) text = "検討省略";
    else if (r.all_ok) text = "OK";
    else if (!any_ng && any_undecided) text = "未判定あり";
    else text = "NG あり";
    text += "（" + STD_SHORT(r.std_).value_or(r.std_) + "）\u3000";
    for (size_t i = 0; i < parts.size(); ++i) text += (i ? "\u3000／\u3000" : "") + parts[i];
    return {QString::fromStdString(text), r.all_ok};
}

// The limits in the row labels come from the first direction that has a result and serve both. If
// neither has one, 1.0 and 1.1 keep the labels complete.
std::vector<form::Table> result_tables(const ojson& c, const CalcResult& r) {
    const DirResult* f = first_dir(r);
    const double lim = f ? f->lim : 1.0;
    const double a_u = f ? f->a_u : 1.1;
    const MainFn shape = [](const DirResult& d, bool) { return Cell(shape_text(d.shape)); };
    // A shape given as text is translated to the wording of our row; a missing one stays empty and
    // prints blank.
    const Ss7Fn shape7 = [](const ojson* rec, bool) {
        Cell v = ss7_cell(rec, "shape");
        if (const auto* s = std::get_if<std::string>(&v)) return Cell(ss7_shape(*s));
        return v;
    };
    // The list order is the row order. SMj is a plain number and not an optional, so its row needs
    // its own function in place of sval. Empty braces at the end mean that there is no SS7
    // counterpart and so no comparison row.
    const std::vector<RowSpec> first{
        {"接合部の形状", shape, "%s", shape7},
        {"形状による係数 κA", dval(&DirResult::kA), "%g", s7("kA", false)},
        {"低減係数 φA", dval(&DirResult::phiA), "%.2f", s7("phiA", false)},
        {"柱せい D（mm）", dval(&DirResult::D), "%.0f", s7("D", false)},
        {"接合部の有効幅 bj（mm）", dval(&DirResult::bj), "%.1f", s7("bj", false)},
        {"短期許容せん断応力度 fs（N/mm2）", dval(&DirResult::fs), "%.3f", {}},
        {"短期許容せん断力 QAj（kN）", dval(&DirResult::QAj), "%.1f", s7("QAj", false)},
        {"左梁の応力中心間距離 j1（mm）", sval(&ShortRec::j1), "%.1f", s7("j1", true)},
        {"右梁の応力中心間距離 j2（mm）", sval(&ShortRec::j2), "%.1f", s7("j2", true)},
        {"架構の形状に関する係数 ξ", sval(&ShortRec::xi), "%.3f", s7("xi", true)},
        {"左梁の降伏曲げモーメント My（kNm）", sval(&ShortRec::MyL), "%.1f", s7("MyL", true)},
        {"右梁の降伏曲げモーメント My'（kNm）", sval(&ShortRec::MyR), "%.1f", s7("MyR", true)},
        {"Σ(My/j)（kN）", [](const DirResult& d, bool pos) { return Cell(srec(d, pos).SMj); }, "%.1f",
         s7("SMj", true)},
        {"柱の短期設計用せん断力 QD（kN）", sval(&ShortRec::QD), "%.0f", s7("QD", true)},
        {"設計用せん断力 (15.11)式 QDj1（kN）", sval(&ShortRec::QDj1), "%.1f", s7("QDj1", true)},
        {"設計用せん断力 (15.12)式 QDj2（kN）", sval(&ShortRec::QDj2), "%.1f", s7("QDj2", true)},
        {"接合部の設計用せん断力 QDj（kN）", sval(&ShortRec::QDj), "%.1f", s7("QDj", true)},
        {"検定比 QDj/QAj（≦" + fmt_fixed(lim, 2) + "）", sval(&ShortRec::ratio), "%.3f", s7("ratio", true)},
        {"判定", [](const DirResult& d, bool pos) { return Cell(short_verdict(srec(d, pos))); }, "%s", {}},
    };
    // The hoop rows are appended after the table is built and so appear even when the first stage
    // is skipped and consists of one row.
    form::Table t1 = build_table("一次設計", first, c, r, r.skip_short, "一次設計（短期）", "short");
    add_hoop_rows(t1, r);

    const bool useV = r.sel == "Vju" || r.sel == "両方";
    const bool useQ = r.sel == "QAj" || r.sel == "両方";
    // These rows appear whichever strength is selected; the checks that depend on the selection
    // are added below.
    std::vector<RowSpec> gua{
        {"接合部の形状", shape, "%s", {}},
        {"崩壊形", [](const DirResult& d, bool pos) { return Cell(grec(d, pos).mode + "崩壊"); }, "%s",
         [](const ojson* rec, bool pos) {
             // The suffix is added to text alone, so a missing mode stays blank and does not show
             // the bare suffix.
             Cell v = ss7_cell(child(rec, pos ? "pos" : "neg"), "mode");
             if (const auto* s = std::get_if<std::string>(&v)) return Cell(*s + "崩壊");
             return v;
         }},
        {"形状による係数 κ", dval(&DirResult::k), "%g", g7("k")},
        {"直交梁による係数 φ", dval(&DirResult::phi), "%.2f", g7("phi")},
        {"接合部の有効幅 bj（mm）", dval(&DirResult::bju), "%.1f", {}},
        {"接合部の有効せい Dj（mm）", dval(&DirResult::Dj), "%.1f", {}},
        {"せん断強度 Fj（N/mm2）", dval(&DirResult::Fj), "%.3f", {}},
        {"接合部のせん断終局強度 Vju（kN）", dval(&DirResult::Vju), "%.1f", g7("Vju")},
        {"梁の引張力 Tu（kN）", gval(&GuaRec::Tu), "%.1f", g7("Tu", true)},
        {"梁の引張力 Tu'（kN）", gval(&GuaRec::Tu2), "%.1f", g7("Tu2", true)},
        {"節点モーメント Mb（kNm）", gval(&GuaRec::Mb), "%.1f", g7("Mb", true, "Mb2")},
        {"節点モーメント Mb'（kNm）", gval(&GuaRec::Mb2), "%.1f", g7("Mb2", true, "Mb")},
        {"上柱の高さ hc（mm）", gval(&GuaRec::hc), "%.0f", g7("hc")},
        {"下柱の高さ hc'（mm）", gval(&GuaRec::hc2), "%.0f", g7("hc2")},
        {"上下柱のメカニズム時せん断力 Qcu（kN）", gval(&GuaRec::Qcu), "%.1f", g7("Qcu", true)},
        {"接合部の設計用せん断力 QDu（kN）", gval(&GuaRec::QDu), "%.1f", g7("QDu", true)},
        {"割増後 α·QDu（kN）", gval(&GuaRec::QDju), "%.1f", {}},
    };
    // With both strengths selected the two blocks follow each other, Vju first, each ending in its
    // own judgement row.
    if (useV) {
        gua.push_back({"余裕度 Vju/QDu（≧" + fmt_g(a_u) + "、切捨）",
                       [](const DirResult& d, bool pos) { return num(grec(d, pos).rg); }, "%.2f", g7("rg")});
        gua.push_back({"判定（Vju）", [](const DirResult& d, bool pos) { return Cell(_ok(grec(d, pos).okV)); }, "%s",
                       g7("jd")});
    }
    if (useQ) {
        gua.push_back({"安全性確保の許容せん断力 QAj（kN）", dval(&DirResult::QAj), "%.1f", {}});
        gua.push_back({"検定比 QDjU/QAj（≦1.0）", [](const DirResult& d, bool pos) { return num(grec(d, pos).rq); },
                       "%.3f", {}});
        gua.push_back({"判定（QAj）", [](const DirResult& d, bool pos) { return Cell(_ok(grec(d, pos).okQ)); }, "%s",
                       {}});
    }
    // Added last so that it stands below whichever checks were selected. Its label begins with 総合,
    // which lets build_table highlight it.
    gua.push_back({"総合判定", [](const DirResult& d, bool pos) { return Cell(_ok(grec(d, pos).ok)); }, "%s", {}});
    form::Table t2 = build_table("保証設計", gua, c, r, r.skip_gua, "保証設計（終局）", "gua");
    return {t1, t2};
}

}  // namespace torvi::rcjoint
