/*
 * Turns steel beam cases and their calculation results into what the window shows, without
 * touching any widget: text rows, section values, notices, moment diagrams and the mark
 * comparison. Most functions first swap the case given for the normalised one stored in the
 * result, so that names and spans agree with the numbers. Problems in the input are answered with
 * an empty value or a dash rather than an exception where the functions can do so. The diagram is
 * built in steps, geometry first, then the marks placed on it, then their texts moved apart. Only
 * fix_auto_sizes writes to a case.
 */
#include "tools/sbeam/sbeam_view.h"

#include <algorithm>
#include <cmath>

#include "core/numbers.h"
#include "core/text.h"
#include "tools/beam/beam_format.h"
#include "tools/sbeam/bolts.h"
#include "tools/sbeam/sbeam_case.h"
#include "tools/sbeam/steel_process.h"
#include "tools/sbeam/steel_tables.h"

namespace torvi::sbeam_view {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
QString fx(double v, int d) { return qfmt_fixed(v, d); }

// The case the result was calculated from (cantilever type and axes normalised), when the result
// carries it for the same spans; else the case given.
const ojson& calc_case(const ojson& c, const SteelResult& res) {
    // The reference returned points into the result or into the case given, so both have to
    // outlive its use. An equal number of spans is the whole test: a result for three spans is not
    // used for a case that now has four.
    const ojson& u = res.case_used;
    if (u.is_object() && u.contains("spans") && u["spans"].is_array() && u["spans"].size() == res.spans.size())
        return u;
    return c;
}

// Null stands for a missing case, list or span and for an entry that is not an object, so callers
// can test one pointer instead of each level. The pointer leads into the case passed in.
const ojson* span_at(const ojson& c, size_t i) {
    if (!c.is_object() || !c.contains("spans") || !c["spans"].is_array() || i >= c["spans"].size()) return nullptr;
    const ojson& s = c["spans"][i];
    return s.is_object() ? &s : nullptr;
}

}  // namespace

// ---- results list and section box ----

std::vector<ResultRow> result_rows(const ojson& c_in, const SteelResult& res) {
    // One row per span of the result, in its order. The values follow the seven column headings of
    // the results list: span, mark, member, base material, bolts, deflection ratio and verdict.
    const ojson& c = calc_case(c_in, res);
    std::vector<ResultRow> rows;
    for (size_t i = 0; i < res.spans.size(); ++i) {
        const SpanCheck& k = res.spans[i].chk;
        // The base material column shows the worst ratio of all: bending, bending with axial
        // force, and the web at the check positions that have a Q. Ratios of 0.62, 0.71 and 0.40
        // show as 0.71.
        double base = std::max(k.rM, k.rMN.value_or(0.0));
        // Stays empty unless some position has a bolt ratio, which keeps "not checked" (a dash)
        // apart from a true ratio of 0.00.
        std::optional<double> bolt;
        for (const auto& p : k.pos) {
            if (p.Q) base = std::max(base, p.r_web);
            if (p.r_bolt) bolt = std::max(bolt.value_or(0.0), *p.r_bolt);
        }
        const ojson* sp = span_at(c, i);
        ResultRow r;
        r.id = QString::number(i);
        r.values = {q(sbeam::steel_span_name(c, i)),
                    sp ? q(get_string(*sp, "mark", "")) : QString(),
                    q(k.label) + (k.auto_ ? QStringLiteral("*") : QString()),
                    fx(base, 2),
                    bolt ? fx(*bolt, 2) : QStringLiteral("—"),
                    beam_app::ratio_str(k.dL),
                    k.ok ? QStringLiteral("OK") : QStringLiteral("NG")};
        r.odd = i % 2 == 1;
        r.ng = !k.ok;
        rows.push_back(std::move(r));
    }
    return rows;
}

// Four significant digits below 1000 and whole numbers from there on: 123.46 gives 123.5 and
// 24567.8 gives 24568. Large values thus keep all their integer digits and never turn to an
// exponent.
QString sig4(double v) {
    if (std::fabs(v) < 1000) {
        // Four significant digits may round up to 1000: %g then still writes it without exponent.
        return qfmt_g(v, 4);
    }
    return fx(v, 0);
}

// Cuts the decimals off instead of rounding, so 156.7 shows as 156. An absent or non-finite value
// gives an empty text.
QString trunc0(std::optional<double> v) {
    if (!v || !finite(*v)) return QString();
    // The small addition catches floating-point results that fall a hair short of a whole number:
    // 156.9999999999 shows as 157, not 156.
    return QString::number(trunc_to_int(*v + 1e-9));
}

// The keys in display order, three to a row. The empty one holds a free place; section_box fills
// the other twelve.
const std::array<const char*, 13> SECTION_KEYS = {"A", "Ix", "Iy", "Aw", "Zx", "Zy", "lam",
                                                  "iy", "", "ft", "fb", "fc", "fs"};

// Gathers the displayed section values of one checked span. The divisors turn mm-based properties
// into the cm units of the captions: 2667 mm2 becomes 26.67 cm2, with 1e4 for cm4, 1000 for cm3
// and 10 for cm.
SectionBox section_box(const SpanCheck& k) {
    SectionBox b;
    const auto& p = k.props;
    b.values["A"] = sig4(p.A / 100);
    b.values["Ix"] = sig4(p.Ix / 1e4);
    b.values["Iy"] = sig4(p.Iy / 1e4);
    // Aw here and Zx below are taken from the check, not from the catalogue properties, so they
    // are the values after the web deduction that the note at the end mentions.
    b.values["Aw"] = sig4(k.Aw / 100);
    b.values["Zx"] = sig4(k.Zx_e / 1000);
    b.values["Zy"] = sig4(p.Zy / 1000);
    b.values["lam"] = fx(k.lam, 0);
    b.values["iy"] = sig4(p.iy / 10);
    b.values["ft"] = trunc0(k.ft);
    b.values["fb"] = trunc0(k.fb);
    b.values["fc"] = trunc0(k.fc);
    b.values["fs"] = trunc0(k.fs);
    if (k.dIs != 0) b.note = QStringLiteral("Zx・Aw：スカラップによるウェブ欠損を控除");
    return b;
}

InfoLine info_line(const SteelResult& res) {
    int ng = 0;
    for (const auto& s : res.spans)
        if (!s.chk.ok) ++ng;
    if (ng == 0) return {QStringLiteral("すべて OK"), QStringLiteral("#1a4fb4")};
    return {QStringLiteral("NG %1件（クリックで一覧）").arg(ng), QStringLiteral("#d00000")};
}

InfoLine error_line(const QString& message) {
    return {QStringLiteral("入力エラー：") + message, QStringLiteral("#d00000")};
}

std::optional<std::pair<QString, QString>> slenderness_notice(const ojson& c_in, const SteelResult& res) {
    // Lists the columns over the slenderness limit and returns a short and a long text, or nothing
    // if none is over it. A value exactly on the limit is not listed.
    const ojson& c = calc_case(c_in, res);
    QStringList names;
    for (const auto& [i, lam] : sbeam::lam_checks(c, res))
        if (lam > sbeam::LAM_LIMIT) names << q(sbeam::steel_span_name(c, i)) + QStringLiteral(" λ＝") + fx(lam, 0);
    if (names.isEmpty()) return std::nullopt;
    const QString n = names.join(QStringLiteral("、"));
    return std::pair{QStringLiteral("細長比 λ＞250（%1）").arg(n), QStringLiteral("柱の細長比が 250 を超えています：%1").arg(n)};
}

// ---- all sizes ----

std::optional<std::vector<SizeRow>> all_size_rows(const ojson& c_in, const SteelResult& res, size_t i) {
    // Checks every catalogue size of the span's family under the forces already calculated. No
    // result comes back for a span that is missing in the case or the result, or for a family
    // without a table.
    const ojson& c = calc_case(c_in, res);
    const ojson* sp = span_at(c, i);
    if (!sp || i >= res.spans.size() || i >= res.props.size()) return std::nullopt;
    const std::string family = get_string(*sp, "family", "H-細幅");
    if (!sbeam::has_table(family)) return std::nullopt;
    const sbeam::SteelSpanResult& sr = res.spans[i];
    const sbeam::SectionProps& used = res.props[i];
    std::vector<SizeRow> rows;
    for (const sbeam::SectionProps& p : sbeam::catalogue_props(family)) {
        // The span's stresses stay; only its deflection follows the stiffness of the candidate.
        sbeam::AxisSpan rs = sr.strong;
        // Elastic deflection is inversely proportional to the second moment of area. A candidate
        // with twice the Ix of the section used turns 6 mm into 3 mm; the weak axis follows Iy in
        // the same way.
        rs.delta_e *= used.Ix / p.Ix;
        std::optional<sbeam::AxisSpan> rw;
        if (sr.weak) {
            rw = *sr.weak;
            rw->delta_e *= used.Iy / p.Iy;
        }
        // The weak-axis pointer is null when the span has no weak-axis result, so the candidate is
        // checked with the same set of axes as the span itself.
        const SpanCheck k = sbeam::check_span(c, i, p, rs, rw ? &*rw : nullptr);
        SizeRow r;
        r.label = q(p.label);
        r.values = {r.label,        fx(p.w, 3), fx(k.rM, 2), k.rMN ? fx(*k.rMN, 2) : QString(),
                    fx(k.rQ, 2), beam_app::ratio_str(k.dL), k.ok ? QStringLiteral("OK") : QStringLiteral("NG")};
        r.ng = !k.ok;
        rows.push_back(std::move(r));
    }
    return rows;
}

QString all_sizes_title(const ojson& c, size_t i) {
    const ojson* sp = span_at(c, i);
    return QStringLiteral("全形鋼の計算結果（%1  %2）")
        .arg(q(sbeam::steel_span_name(c, i)), sp ? q(get_string(*sp, "family", "H-細幅")) : QString());
}

// Writes the automatically chosen sizes into the caller's own case and returns how many spans were
// set. Spans without a chosen size keep their entry, and the loop stops at the shorter of the two
// lists if their lengths differ.
int fix_auto_sizes(ojson& c, const SteelResult& res) {
    int n = 0;
    if (!c.is_object() || !c.contains("spans") || !c["spans"].is_array()) return 0;
    ojson& spans = c["spans"];
    for (size_t i = 0; i < res.chosen.size() && i < spans.size(); ++i) {
        if (!res.chosen[i] || !spans[i].is_object()) continue;
        spans[i]["size"] = *res.chosen[i];
        ++n;
    }
    return n;
}

QString fix_auto_message(int n) {
    return n > 0 ? QStringLiteral("%1 スパンの断面を確定しました。").arg(n) : QStringLiteral("自動設定のスパンはありません。");
}

// ---- moment diagrams ----

const QString NO_WEAK_TEXT = QStringLiteral("弱軸側の荷重はありません（荷重形の編集で弱軸方向に入力）");

// Weak-axis results for the diagram: an empty list if no span has any, otherwise exactly one entry
// per span, so that the indices stay in step with the case.
std::vector<sbeam::AxisSpan> weak_spans(const SteelResult& res) {
    bool any = false;
    for (const auto& s : res.spans) any = any || s.weak.has_value();
    std::vector<sbeam::AxisSpan> out;
    if (!any) return out;
    for (const auto& s : res.spans) {
        if (s.weak) {
            out.push_back(*s.weak);
            continue;
        }
        // A span without weak-axis forces borrows the strong-axis result for its layout, such as
        // the number of curve points, and has the forces set to zero. It is then drawn as a flat
        // line between its neighbours.
        sbeam::AxisSpan z = s.strong;
        std::fill(z.curve.begin(), z.curve.end(), 0.0);
        z.ML = z.MR = z.QL = z.QR = 0;
        z.Mc = z.M0 = z.M0max = 0.0;
        z.sub_sup.clear();
        out.push_back(std::move(z));
    }
    return out;
}

namespace {

// Moves one drawing item down by dy. Fills and curves carry a list of points and the remaining
// kinds a single y; the branches are chosen at compile time because the types do not share these
// members.
void shift(beam::MomentItem& it, double dy) {
    using namespace beam::moment_item;
    std::visit(
        [dy](auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Span>) {
                // The span boxes stay: the band above the diagram belongs to them.
            } else if constexpr (std::is_same_v<T, Fill> || std::is_same_v<T, Curve>) {
                for (QPointF& p : v.pts) p.ry() += dy;
            } else {
                v.y += dy;
            }
        },
        it);
}

}  // namespace

// Sets the texts of the marks one after the other, each next to its mark at the top of the row,
// and drops a text one line at a time until it overlaps none placed before it. Earlier marks
// therefore keep the higher places.
void place_mark_texts(std::vector<PlacedMark>& marks, const DiagramMetrics& m) {
    std::vector<const PlacedMark*> placed;
    for (PlacedMark& mk : marks) {
        // Without a measuring function a character counts as 7 units wide.
        mk.text_width = m.text_w ? m.text_w(mk.text) : 7.0 * mk.text.size();
        // With a mark at x = 100, an offset of 7 and a text 40 wide, the text starts at 107, or at
        // 53 when it has to stand on the left.
        mk.text_x = mk.right ? mk.x - m.text_dx - mk.text_width : mk.x + m.text_dx;
        mk.text_y = mk.row_top + m.text_dy;
        const double l = mk.text_x - 2, r = mk.text_x + mk.text_width + 2;
        // After each move the search starts again from the first placed text, because the new line
        // may collide with one already passed. It ends since every move goes further down, which
        // needs a positive line height.
        for (bool moved = true; moved;) {
            moved = false;
            for (const PlacedMark* o : placed) {
                // Exact comparison works here: texts of one row start from the same height and
                // move by the same step, so texts on the same line have equal values.
                if (o->text_y != mk.text_y) continue;
                const double ol = o->text_x - 2, orr = o->text_x + o->text_width + 2;
                if (l < orr && ol < r) {
                    mk.text_y += m.line_h;
                    moved = true;
                    break;
                }
            }
        }
        placed.push_back(&mk);
    }
}

// Builds the figure of one axis: geometry from the beam module, moved down to leave a band for the
// check marks, then click areas, marks and total height. Any axis other than 'w' is drawn as the
// strong one.
Diagram build_diagram(const ojson& c_in, const SteelResult& res, char axis, double W, const DiagramMetrics& m) {
    const ojson& c = calc_case(c_in, res);
    Diagram d;
    d.width = std::max(300.0, W);
    std::vector<sbeam::AxisSpan> spans;
    if (axis == 'w') {
        spans = weak_spans(res);
        if (spans.empty()) {
            // With no weak-axis load at all, the figure consists of a message in the height of a
            // single row.
            d.message = NO_WEAK_TEXT;
            d.height = m.row_h + m.top;
            return d;
        }
    } else {
        for (const auto& s : res.spans) spans.push_back(s.strong);
    }
    beam::MomentStyle st;
    st.center = true;
    st.fmt = "%.1f";
    bool subs = false;
    for (const auto& s : spans) {
        std::vector<beam::SubSupport> ss;
        for (const auto& [f, R] : s.sub_sup) ss.push_back({f, R});
        subs = subs || !ss.empty();
        st.sub_sup.push_back(std::move(ss));
    }
    // If no span has intermediate supports the whole list is dropped; otherwise it must hold one
    // entry per span, empty ones included, to match the span index.
    if (!subs) st.sub_sup.clear();
    const std::vector<beam::SpanResult> sr(spans.begin(), spans.end());
    d.items = beam::moment_geometry(c, sr, d.width, m.row_h, st);
    int rows = 1;
    std::map<int, std::pair<double, double>> box;   // span: left, right
    std::map<int, std::pair<double, double>> rowy;  // span: row top, base line (moved)
    for (auto& it : d.items) {
        shift(it, m.top);
        if (const auto* s = std::get_if<beam::moment_item::Span>(&it)) {
            // The box itself is not shifted, so its lower edge is extended by the band height. A
            // click on the moved diagram or on the marks above it then still finds the span.
            d.hits.push_back({s->x1, s->y1, s->x2, s->y2 + m.top, double(s->span)});
            box[s->span] = {s->x1, s->x2};
            rowy[s->span].first = s->row * m.row_h;
            rows = std::max(rows, s->row + 1);
        }
    }
    // The base line of each span: the Base items follow their span's box in drawing order.
    int last_span = -1;
    for (const auto& it : d.items) {
        // The first loop has already moved the items, so the height taken here is the base line as
        // drawn.
        if (const auto* s = std::get_if<beam::moment_item::Span>(&it)) last_span = s->span;
        else if (const auto* b = std::get_if<beam::moment_item::Base>(&it); b && last_span >= 0)
            rowy[last_span].second = b->y;
    }
    std::vector<size_t> all;
    for (size_t i = 0; i < res.spans.size(); ++i) all.push_back(i);
    for (const sbeam::GovMark& g : sbeam::gov_marks(c, res, all, axis == 'w' ? 'w' : 's')) {
        const int s = int(g.span);
        // A mark for a span that has no box in the geometry has no place to go and is left out.
        if (!box.count(s)) continue;
        PlacedMark mk;
        mk.span = s;
        // The fraction runs from the left end of the span: 0.25 in a box from 100 to 500 puts the
        // mark at 200.
        mk.x = box[s].first + (box[s].second - box[s].first) * g.frac;
        mk.row_top = rowy[s].first;
        mk.base_y = rowy[s].second;
        mk.text = q(g.text);
        // Close to the right end the text is put on the left of the mark, so that it does not run
        // out of the span or the figure.
        mk.right = g.frac > 0.98;
        d.marks.push_back(std::move(mk));
    }
    place_mark_texts(d.marks, m);
    d.height = (m.row_h + m.top) * rows;
    return d;
}

// ---- mark consistency ----

MarkItems _s_signature(const ojson& c, size_t i, const std::string& label) {
    // Section and end bolts of a span as compared between beams of the same mark. A dash for the
    // bolts means that they take no part in the comparison; it is returned for skipped bolt
    // checks, for cantilevers and for a bolt count of zero.
    MarkItems it;
    it.section = q(label);
    it.bolts = QStringLiteral("—");
    const ojson* sp = span_at(c, i);
    if (!sp) return it;
    if (get_bool(c, "bolt_skip", false) || sbeam::is_cant_type(c) || sbeam::span_is_cantilever(c, i)) return it;
    double n = 0;
    std::string size;
    // A standard joint for the section takes precedence; the span's own bolt entries count only
    // when there is none. Four M20 bolts read "4-M20" either way.
    if (auto sj = sbeam::std_bolt(c, get_string(*sp, "family", "H-細幅"), label)) {
        n = sj->n;
        size = sj->size;
    } else {
        n = get_number(*sp, "bolt_n", 0.0);
        size = get_string(*sp, "bolt_size", "M20");
    }
    if (!finite(n) || n == 0) return it;
    it.bolts = q(sbeam::fmt_num(n)) + "-" + q(size);
    return it;
}

// Reads an id of the form "case:span", so "3:1" gives case 3, span 1. "3", "a:1" and "-1:0" give
// nothing. Whether the case and the span still exist is for the caller to test.
std::optional<std::pair<int, int>> mark_target(const QString& id) {
    const QStringList parts = id.split(':');
    if (parts.size() != 2) return std::nullopt;
    bool ok1 = false, ok2 = false;
    const int ci = parts[0].toInt(&ok1), si = parts[1].toInt(&ok2);
    if (!ok1 || !ok2 || ci < 0 || si < 0) return std::nullopt;
    return std::pair{ci, si};
}

std::optional<SteelResult> calc_or_none(const ojson& c, const CalcFn& calc) {
    try {
        const ojson copy = c;
        return calc ? calc(copy) : sbeam::calc_multi(copy);
    } catch (...) {
        // Whatever the failure, the caller lists the case with its entries.
        return std::nullopt;
    }
}

// Collects the spans of the target cases by mark, orders the groups and then flags the spans that
// differ from the usual section or bolts of their group. A case that cannot be calculated still
// takes part with its entered values.
MarkList mark_list(const std::vector<ojson>& cases, const std::vector<int>& targets, const ResultFn& results) {
    struct Member {
        int ci, si;
        QString title, name;
        MarkItems items;
    };
    std::vector<std::pair<QString, std::vector<Member>>> groups;
    std::vector<Member> unmarked;
    for (int ci : targets) {
        if (ci < 0 || ci >= int(cases.size())) continue;
        const ojson& c = cases[size_t(ci)];
        // Declared outside the branch because r may point into it for the rest of this round.
        std::optional<SteelResult> own;
        const SteelResult* r = nullptr;
        if (results) {
            r = results(ci);
        } else {
            own = calc_or_none(c);
            r = own ? &*own : nullptr;
        }
        const ojson& cc = r ? calc_case(c, *r) : c;
        const size_t n = r ? r->spans.size()
                           : (c.is_object() && c.contains("spans") && c["spans"].is_array() ? c["spans"].size() : 0);
        const QString title = c.is_object() ? q(get_string(c, "title", "")) : QString();
        for (size_t si = 0; si < n; ++si) {
            const ojson* sp = span_at(cc, si);
            // The result's label is the section really checked, automatic choices included;
            // without a result the entered size has to do.
            std::string label = r ? r->spans[si].chk.label : (sp ? get_string(*sp, "size", "") : std::string());
            Member m{ci, int(si), title, QString(), {}};
            // A failing name or signature costs only this span its details: it is listed as "2-3"
            // for index 1, with its section and no bolts.
            try {
                m.name = q(sbeam::steel_span_name(cc, si));
                m.items = _s_signature(cc, si, label);
            } catch (...) {
                m.name = QString::number(si + 1) + "-" + QString::number(si + 2);
                m.items = {q(label), QStringLiteral("—")};
            }
            // Blanks around a mark are dropped so that they do not split a group.
            const QString mark = sp ? trim_blanks(q(get_string(*sp, "mark", ""))) : QString();
            if (mark.isEmpty()) {
                unmarked.push_back(std::move(m));
                continue;
            }
            auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& e) { return e.first == mark; });
            if (g == groups.end()) groups.push_back({mark, {}}), g = groups.end() - 1;
            g->second.push_back(std::move(m));
        }
    }
    // The sort is stable, so marks with equal keys stay in the order they were met. Spans without
    // a mark are added afterwards and thus come last.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return natural_key(a.first) < natural_key(b.first); });
    if (!unmarked.empty()) groups.push_back({QString(), std::move(unmarked)});

    MarkList out;
    for (const auto& group : groups) {
        // Named references rather than a structured binding: the lambda below captures them.
        const QString& mark = group.first;
        const auto& members = group.second;
        const bool named = !mark.isEmpty();
        // The reference of an item: the value most spans hold, the first met on equal counts.
        auto reference = [&](bool bolts) -> std::optional<QString> {
            std::vector<std::pair<QString, int>> counts;
            for (const Member& m : members) {
                const QString v = bolts ? m.items.bolts : m.items.section;
                // Spans without judged bolts do not vote, otherwise a majority of dashes would
                // turn the real bolts into the deviation.
                if (bolts && v == QStringLiteral("—")) continue;
                auto e = std::find_if(counts.begin(), counts.end(), [&](const auto& x) { return x.first == v; });
                if (e == counts.end()) counts.push_back({v, 1});
                else ++e->second;
            }
            if (counts.empty()) return std::nullopt;
            auto best = counts.begin();
            for (auto e = counts.begin(); e != counts.end(); ++e)
                if (e->second > best->second) best = e;
            return best->first;
        };
        // Section and bolts have separate references. With sections A, B and B the reference is B
        // and the span with A is flagged; with one A and one B the first met wins and the other is
        // flagged.
        const auto ref_sec = reference(false), ref_bolt = reference(true);
        MarkGroup g;
        g.mark = mark;
        for (const Member& m : members) {
            QStringList diff;
            // Spans without a mark share a group only for display and are never compared with each
            // other.
            if (named && ref_sec && m.items.section != *ref_sec) diff << QStringLiteral("断面");
            if (named && ref_bolt && m.items.bolts != *ref_bolt && m.items.bolts != QStringLiteral("—"))
                diff << QStringLiteral("端部ボルト");
            MarkRow row;
            row.id = QStringLiteral("%1:%2").arg(m.ci).arg(m.si);
            row.values = {QString(), m.title, m.name, m.items.section, m.items.bolts, diff.join(QStringLiteral("、"))};
            row.ng = !diff.isEmpty();
            if (row.ng) ++out.nbad;
            g.ng = g.ng || row.ng;
            g.rows.push_back(std::move(row));
        }
        // A group of one has nothing to agree with, so its state stays empty, as it does for the
        // group without a mark.
        const QString state = g.ng                          ? QStringLiteral("不一致あり")
                              : named && members.size() > 1 ? QStringLiteral("一致")
                                                            : QString();
        g.values = {named ? mark : QStringLiteral("（符号なし）"), QStringLiteral("%1本").arg(members.size()), QString(),
                    QString(), QString(), state};
        out.groups.push_back(std::move(g));
    }
    return out;
}

}  // namespace torvi::sbeam_view
