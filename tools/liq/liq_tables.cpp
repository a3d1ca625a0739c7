/*
 * Turns a liquefaction result into flat lists of positioned cells and formats the computed texts
 * of one soil row. The table builders share a few helpers that preset spans, colours and
 * alignment, then append cells with absolute row and column numbers, so a changed header height
 * means changing the start row of the data as well. Both layer tables branch on whether a layer
 * was judged: if not, a single wide cell with the reason replaces its figures. Verdict colours
 * come from the unrounded numbers, not from the displayed texts. Nothing is kept between calls.
 */
#include "tools/liq/liq_tables.h"

#include <QStringList>

#include "core/numbers.h"
#include "tools/liq/liq_charts.h"

namespace torvi::liq {

namespace {

using F = Cell::Font;

QString g6(double x) { return qfmt_g(x); }
QString f(double x, int n) { return qfmt_fixed(x, n); }

Cell cell(int row, int col, const QString& text) {
    Cell c;
    c.row = row;
    c.col = col;
    c.text = text;
    return c;
}

Cell header(int row, int col, const QString& text, int colspan = 1, int rowspan = 1) {
    Cell c = cell(row, col, text);
    c.colspan = colspan;
    c.rowspan = rowspan;
    c.bg = FG_OK;
    c.fg = QStringLiteral("white");
    c.anchor = QStringLiteral("center");
    return c;
}

Cell sub(int row, int col, const QString& text) {
    Cell c = cell(row, col, text);
    c.bg = SUB_BG;
    c.anchor = QStringLiteral("center");
    return c;
}

// The lookup needs an exact match of the double; an acceleration without an entry gets INK rather
// than an exception.
QString color_of(const std::map<double, QString>& m, double a) {
    auto it = m.find(a);
    return it != m.end() ? it->second : INK;
}

QString why(const LayerResult& r) { return QStringLiteral("判定の対象外（%1）").arg(QString::fromStdString(r.why)); }

}  // namespace

std::vector<Cell> judge_cells(const LiqResult& R) {
    std::vector<Cell> out;
    // Five fixed columns are followed by an FL and γcy pair per acceleration, so pair i starts at
    // column 5 + 2i. With three accelerations ncol is 11 and the last pair sits in columns 9 and
    // 10. The spacer and the reason cells take their spans from ncol.
    const int ncol = 5 + 2 * int(R.accels.size());
    Cell h = header(0, 0, QStringLiteral("判　定"), 5);
    h.font = F::Bold;
    h.anchor = QStringLiteral("w");
    h.padx = 8;
    out.push_back(h);
    for (size_t i = 0; i < R.accels.size(); ++i) {
        Cell a = header(0, 5 + 2 * int(i), g6(R.accels[i]) + QStringLiteral(" gal"), 2);
        a.font = F::Bold;
        out.push_back(a);
    }
    const QStringList names = {QStringLiteral("FL ≦ 1 の層"), QStringLiteral("最小の FL（深度）"),
                               QStringLiteral("Dcy（液状化の程度）"), QStringLiteral("PL（液状化の危険度）")};
    // Without a judged layer the four summary items show the NO_RANK text in gray, because a zero
    // count or a zero PL would otherwise be coloured FG_OK.
    const bool judged = !R.targets.empty();
    for (int item = 0; item < 4; ++item) {
        Cell n = cell(1 + item, 0, names[item]);
        n.colspan = 5;
        n.bg = SUB_BG;
        n.anchor = QStringLiteral("w");
        n.padx = 8;
        out.push_back(n);
        for (size_t i = 0; i < R.accels.size(); ++i) {
            // Looked up before the judged test, so summ needs an entry for each value in accels
            // even when no layer was judged; at() throws on a missing one.
            const AccSummary& s = R.summ.at(R.accels[i]);
            Cell v = cell(1 + item, 5 + 2 * int(i), QString());
            v.colspan = 2;
            v.anchor = QStringLiteral("center");
            bool ng = false;
            if (!judged) {
                // Nothing was judged: no cell may read as safe.
                v.text = QString::fromUtf8(NO_RANK);
                v.fg = GRAY;
                out.push_back(v);
                continue;
            }
            switch (item) {
            case 0:
                v.text = s.n_liq > 0 ? QStringLiteral("%1 層（%2 m）").arg(s.n_liq).arg(f(s.H_liq, 2))
                                     : QStringLiteral("なし");
                ng = s.n_liq > 0;
                break;
            case 1: {
                const double fl = s.FLmin.value_or(0);
                v.text = QStringLiteral("%1（%2 m）").arg(f(fl, 3), g6(s.zmin.value_or(0)));
                // Coloured by the layer count, not by the minimum shown, so this item and the
                // first one agree.
                ng = s.n_liq > 0;
                break;
            }
            case 2:
                v.text = f(s.Dcy, 2) + QStringLiteral(" cm　") + QString::fromStdString(s.dcy_text);
                // The limit is strict and applies to the unrounded value: 5 stays FG_OK, while
                // 5.004 is printed as 5.00 and still gets FG_NG.
                ng = s.Dcy > 5;
                break;
            default: {
                QString rank = QString::fromStdString(s.pl_text);
                // Keeps the part of the rank before the full-width parenthesis; a text without one
                // is used whole.
                if (int p = rank.indexOf(u'（'); p >= 0) rank = rank.left(p);
                v.text = f(s.PL, 2) + QStringLiteral("　") + rank;
                ng = s.PL > 5;
                break;
            }
            }
            v.fg = ng ? FG_NG : FG_OK;
            out.push_back(v);
        }
    }
    // Row 5 is free because the title takes row 0 and the four summary items rows 1 to 4.
    Cell spacer = cell(5, 0, QString());
    spacer.colspan = ncol;
    spacer.height = 8;
    out.push_back(spacer);

    const QStringList heads = {QStringLiteral("深度 z\n(m)"), QStringLiteral("N 値"), QStringLiteral("Fc\n(%)"),
                               QStringLiteral("Na"), QStringLiteral("τL/σ'z")};
    // These headings span rows 6 and 7, since the acceleration columns need a second heading line
    // for FL and γcy.
    for (int c = 0; c < 5; ++c) out.push_back(header(6, c, heads[c], 1, 2));
    for (size_t i = 0; i < R.accels.size(); ++i) {
        Cell a = header(6, 5 + 2 * int(i), g6(R.accels[i]) + QStringLiteral(" gal"), 2);
        a.font = F::Bold;
        out.push_back(a);
        out.push_back(sub(7, 5 + 2 * int(i), QStringLiteral("FL")));
        out.push_back(sub(7, 6 + 2 * int(i), QStringLiteral("γcy (%)")));
    }
    // The first row below the two heading lines; both branches of the loop must advance it, or
    // layers would overlap.
    int row = 8;
    for (const LayerResult& r : R.rows) {
        const QString fg = r.target ? INK : GRAY;
        for (auto [c, text] : {std::pair{0, g6(r.z)}, {1, g6(r.N)}, {2, r.Fc ? g6(*r.Fc) : QStringLiteral("－")}}) {
            Cell d = cell(row, c, text);
            d.fg = fg;
            out.push_back(d);
        }
        if (!r.target) {
            Cell w = cell(row, 3, why(r));
            // Covers the columns from 3 to the end: with two accelerations ncol is 9, so the span
            // is 6. The acceleration results of such a layer are not read.
            w.colspan = ncol - 3;
            w.fg = GRAY;
            w.anchor = QStringLiteral("w");
            out.push_back(w);
            ++row;
            continue;
        }
        out.push_back(cell(row, 3, f(r.Na, 2)));
        out.push_back(cell(row, 4, f(r.tl, 3)));
        for (size_t i = 0; i < R.accels.size(); ++i) {
            const AccResult& x = r.acc.at(R.accels[i]);
            Cell fl = cell(row, 5 + 2 * int(i), f(x.FL, 3));
            Cell g = cell(row, 6 + 2 * int(i), gcy_text(x));
            // The limit is inclusive, so a layer at exactly 1.0 counts as liquefying. An FL of
            // 1.0004 prints as 1.000 but takes the other branch.
            if (x.FL <= 1.0) {
                fl.bg = g.bg = color_of(ACC_FILL, R.accels[i]);
                fl.fg = FG_NG;
                fl.font = F::Bold;
                g.fg = INK;
            } else {
                fl.fg = INK;
                // Parentheses and gray set off the strain of a layer that does not liquefy at this
                // acceleration.
                g.text = u'(' + g.text + u')';
                g.fg = GRAY;
            }
            out.push_back(fl);
            out.push_back(g);
        }
        ++row;
    }
    return out;
}

// Builds one heading row and then one row per layer from row 1. The columns are fixed at six,
// since the accelerations are gathered into the last one instead of getting columns of their own.
std::vector<Cell> beta_cells(const LiqResult& R) {
    std::vector<Cell> out;
    const QStringList heads = {QStringLiteral("深度 z\n(m)"), QStringLiteral("Na"),           QStringLiteral("β"),
                               QStringLiteral("N 値"),        QStringLiteral("E0\n(kN/m2)"), QStringLiteral("FL ≦ 1 の\n加速度")};
    for (int c = 0; c < heads.size(); ++c) {
        Cell h = header(0, c, heads[c]);
        h.padx = 6;
        out.push_back(h);
    }
    int row = 1;
    for (const LayerResult& r : R.rows) {
        Cell z = cell(row, 0, g6(r.z));
        if (!r.target) {
            z.fg = GRAY;
            out.push_back(z);
            Cell w = cell(row, 1, why(r));
            // Fills columns 1 to 5, the rest of the six-column row after the depth.
            w.colspan = 5;
            w.fg = GRAY;
            w.anchor = QStringLiteral("w");
            out.push_back(w);
            ++row;
            continue;
        }
        out.push_back(z);
        out.push_back(cell(row, 1, f(r.Na, 2)));
        Cell b = cell(row, 2, f(r.beta, 3));
        // Highlights real reductions; a β of exactly 1 keeps the plain style.
        if (r.beta < 1.0) {
            b.fg = FG_NG;
            b.font = F::Bold;
        }
        out.push_back(b);
        out.push_back(cell(row, 3, g6(r.N)));
        out.push_back(cell(row, 4, f(r.E0, 1)));
        // Collects the accelerations at which the layer liquefies and writes the unit once. With
        // FL 1.2 at 150, 0.9 at 200 and 0.7 at 350 the cell reads "200・350 gal"; with none it is a
        // gray dash.
        QStringList liq;
        for (const auto& [a, x] : r.acc)
            if (x.FL <= 1.0) liq << g6(a);
        Cell l = cell(row, 5, liq.isEmpty() ? QStringLiteral("－") : liq.join(u'・') + QStringLiteral(" gal"));
        l.anchor = QStringLiteral("center");
        l.fg = liq.isEmpty() ? GRAY : FG_NG;
        out.push_back(l);
        ++row;
    }
    return out;
}

std::vector<Cell> coef_cells() {
    std::vector<Cell> out;
    Cell t = header(0, 0, QStringLiteral("係数（深さ別）"), 5);
    t.font = F::Bold;
    t.anchor = QStringLiteral("w");
    t.padx = 8;
    out.push_back(t);
    const QStringList heads = {QStringLiteral("深さ"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                               QStringLiteral("d")};
    for (int c = 0; c < heads.size(); ++c) {
        Cell h = sub(1, c, heads[c]);
        h.padx = 8;
        out.push_back(h);
    }
    int row = 2;
    // The first text of each pair is the key into BETA_COEF and must match it exactly, as at()
    // throws otherwise; the second is just the label shown.
    for (auto [key, label] : {std::pair{"0-10", "0 ≦ z < 10m"}, {"10-20", "10 ≦ z < 20m"}}) {
        const BetaCoef& co = BETA_COEF.at(key);
        Cell d = cell(row, 0, QString::fromUtf8(label));
        d.anchor = QStringLiteral("center");
        d.padx = 8;
        out.push_back(d);
        int c = 1;
        // The order of this list has to follow the headings a to d, because the column is simply
        // counted up.
        for (double x : {co.a, co.b, co.c, co.d}) {
            Cell v = cell(row, c++, g6(x));
            v.padx = 8;
            out.push_back(v);
        }
        ++row;
    }
    return out;
}

// The stresses are filled in for layers outside the judgement too. The last column takes the first
// case that applies: the reason for exclusion, then the acceleration from liq_level, such as
// "200gal〜" for 200, and otherwise FL＞1.
SoilColumns soil_columns(const LayerResult& r) {
    SoilColumns s;
    s.gp = f(r.gp, 2);
    s.sz = f(r.sz, 2);
    s.szp = f(r.szp, 2);
    if (!r.target) {
        s.fl = QString::fromStdString(r.why);
        s.fl_color = GRAY;
    } else if (auto a = liq_level(r)) {
        s.fl = g6(*a) + QStringLiteral("gal〜");
        s.fl_color = color_of(ACC_COLOR, *a);
    } else {
        s.fl = QStringLiteral("FL＞1");
        s.fl_color = FG_OK;
    }
    return s;
}

}  // namespace torvi::liq
