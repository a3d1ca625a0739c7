/*
 * Formats a stiffness result for reading and builds the printable report. The factors and section
 * values are read from a Result; what is done here is display rounding, unit conversion and the
 * choice of wording. steps writes the calculation as tagged lines, while phi_vals, final_rows and
 * final_lines give the closing figures. build_report passes each case to case_block, which
 * calculates it, joins the steps with the closing tables and, on request, adds the drawing from
 * stiff_draw.
 */
#include "tools/stiff/stiff_report.h"

#include <cmath>

#include <QStringList>

#include "common/materials/conc_std.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "core/text.h"
#include "tools/stiff/stiff_draw.h"

namespace torvi::stiff {

// ---- formats ----------------------------------------------------------------------------

QString thousands(double x, int decimals) {
    // Grouping works on the rounded text, so a carry is already included: 999999.96 with one
    // decimal becomes 1000000.0 and then 1,000,000.0. The sign is taken off first so that it does
    // not count as a digit.
    const QString s = qfmt_fixed(x, decimals);
    const bool neg = s.startsWith(u'-');
    const QString body = neg ? s.mid(1) : s;
    const qsizetype dot = body.indexOf(u'.');
    const QString whole = dot < 0 ? body : body.left(dot);
    const QString frac = dot < 0 ? QString() : body.mid(dot);
    if (whole.size() > 0 && !whole[0].isDigit()) return s;  // inf or nan, as printf writes them
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A comma goes in where the number of digits left is a multiple of three: 1234567 has 6
        // left at i = 1 and 3 at i = 4, giving 1,234,567. The test i > 0 prevents a leading comma
        // in 123456.
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += u',';
        grouped += whole[i];
    }
    return (neg ? QStringLiteral("-") : QString()) + grouped + frac;
}

QString c3(double x) { return qfmt_fixed(ceil_disp(x, 3), 3); }

// Rounds up to a whole number but forgives a relative excess below 1e-9. 1234.5 gives 1235, while
// at 546750 the tolerance is about 0.00055, so a smaller excess is dropped. Zero fails the strict
// comparison and reaches ceil, which also returns zero.
double ceil_whole(double x) {
    const double lower = std::floor(x);
    // 546750.0000000002 is 546750 computed through a product and a quotient, not 546751.
    if (x - lower < 1e-9 * std::abs(x)) return lower;
    return std::ceil(x);
}

QString c0(double x) { return thousands(ceil_whole(x), 0); }

// ---- factor table and final rows -------------------------------------------------------------

const std::array<PhiHead, 9> PHI_HEADS{{{"鉄筋鉄骨", "φr"},
                                        {"腰壁垂壁", "φw"},
                                        {"床スラブ", "φs"},
                                        {"鉄筋鉄骨", "−"},
                                        {"腰壁垂壁", "φwQ"},
                                        {"床スラブ", "φsQ"},
                                        {"鉄筋鉄骨", "φrn"},
                                        {"腰壁垂壁", "φwn"},
                                        {"床スラブ", "φsn"}}};

// The order must match PHI_HEADS, because the report table pairs the two by position: three values
// for φI, three for φQ, three for φn. The 1.0 fills the bar column of φQ, which has no factor.
// phsQ appears twice because the slab factor is the same for shear and axial force.
std::array<double, 9> phi_vals(const Result& R) {
    return {R.phr, R.phw, R.phs, 1.0, R.phwQ, R.phsQ, R.phrn, R.phwN, R.phsQ};
}

namespace {

bool exact(const Result& R) { return R.opts.i_method == I_METHODS[0]; }
bool aq_first(const Result& R) { return R.opts.aq_method == AQ_METHODS[0]; }
bool aq_second(const Result& R) { return R.opts.aq_method == AQ_METHODS[1]; }
bool an_first(const Result& R) { return R.opts.an_method == AN_METHODS[0]; }

QString q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
QString g(double x) { return qfmt_g(x); }
QString f(double x, int n) { return qfmt_fixed(x, n); }
QString t(double x, int n) { return thousands(x, n); }

// 1 cm4 is 10,000 mm4 and 1 cm2 is 100 mm2, so I = 5,467,500,000 mm4 prints as 546,750 cm4.
// Rounding up comes after the conversion and so acts on the printed unit.
QString stiff_cm4(const Result& R) { return c0(R.I / 10000) + QStringLiteral(" cm4"); }
QString stiff_cm2(double mm2) { return c0(mm2 / 100) + QStringLiteral(" cm2"); }

}  // namespace

// Chooses the wording only; the values are read from R. The number subtracted removes the bare
// section where it is counted more than once: axial factors of 1.05, 1.10 and 1.75 each contain it
// as 1, so they combine to 3.90 − 2 = 1.90.
PhiFormulas phi_formulas(const Result& R) {
    PhiFormulas p;
    p.bending = exact(R) ? QStringLiteral("φI = I（精算）/Io") : QStringLiteral("φI = φr + φw + φs − 2");
    p.shear = aq_first(R)    ? QStringLiteral("φQ = φwQ + φsQ − 1")
              : aq_second(R) ? QStringLiteral("φQ = φwQ")
                             : QStringLiteral("φQ = 1");
    p.axial = an_first(R) ? QStringLiteral("φn = φrn + φwn + φsn − 2") : QStringLiteral("φn = φrn");
    return p;
}

std::array<FinalRow, 3> final_rows(const Result& R) {
    const PhiFormulas p = phi_formulas(R);
    return {{{QStringLiteral("曲げ"), p.bending, "= " + c3(R.phI), stiff_cm4(R)},
             {QStringLiteral("せん断"), p.shear, "= " + c3(R.phQ), stiff_cm2(R.As)},
             {QStringLiteral("軸"), p.axial, "= " + c3(R.phn), stiff_cm2(R.An)}}};
}

// Carries the same values as final_rows, but with symbol, formula and substituted numbers in
// separate fields for table columns. The formulas are written out again here instead of being
// taken from phi_formulas, so a change to one needs the same change in the other.
std::array<FinalLine, 3> final_lines(const Result& R) {
    FinalLine bend{QStringLiteral("曲げ"), QStringLiteral("φI"), {}, {}, "= " + c3(R.phI), stiff_cm4(R)};
    if (exact(R)) {
        bend.formula = QStringLiteral("= I（精算）/Io");
        bend.substitution = "= " + t(R.I_exact, 0) + "/" + t(R.Io, 0);
    } else {
        bend.formula = QStringLiteral("= φr + φw + φs − 2");
        bend.substitution = "= " + f(R.phr, 5) + " + " + f(R.phw, 5) + " + " + f(R.phs, 5) + QStringLiteral(" − 2");
    }
    FinalLine shear{QStringLiteral("せん断"), QStringLiteral("φQ"), {}, {}, "= " + c3(R.phQ), stiff_cm2(R.As)};
    if (aq_first(R)) {
        shear.formula = QStringLiteral("= φwQ + φsQ − 1");
        shear.substitution = "= " + f(R.phwQ, 5) + " + " + f(R.phsQ, 5) + QStringLiteral(" − 1");
    } else if (aq_second(R)) {
        shear.formula = QStringLiteral("= φwQ");
        shear.substitution = "= " + f(R.phwQ, 5);
    } else {
        shear.formula = QStringLiteral("= 1");
    }
    FinalLine axial{QStringLiteral("軸"), QStringLiteral("φn"), {}, {}, "= " + c3(R.phn), stiff_cm2(R.An)};
    if (an_first(R)) {
        axial.formula = QStringLiteral("= φrn + φwn + φsn − 2");
        axial.substitution =
            "= " + f(R.phrn, 5) + " + " + f(R.phwN, 5) + " + " + f(R.phsQ, 5) + QStringLiteral(" − 2");
    } else {
        axial.formula = QStringLiteral("= φrn");
        axial.substitution = "= " + f(R.phrn, 5);
    }
    return {bend, shear, axial};
}

// A method text that is not in the list is returned unchanged, so it stays visible instead of
// getting a wrong label.
QString short_aq(const std::string& m) {
    if (m == AQ_METHODS[0]) return QStringLiteral("床と腰壁・垂壁を考慮");
    if (m == AQ_METHODS[1]) return QStringLiteral("腰壁・垂壁を考慮");
    if (m == AQ_METHODS[2]) return QStringLiteral("部材断面のみ");
    return QString::fromStdString(m);
}

QString short_an(const std::string& m) {
    if (m == AN_METHODS[0]) return QStringLiteral("床と腰壁・垂壁を考慮");
    if (m == AN_METHODS[1]) return QStringLiteral("部材断面のみ");
    return QString::fromStdString(m);
}

// ---- calculation steps --------------------------------------------------------------------

namespace {

QString methods_text(const Result& R) {
    return QString::fromStdString(R.opts.i_method) + QStringLiteral("、せん断変形用 A：") + short_aq(R.opts.aq_method) +
           QStringLiteral("、軸変形用 A：") + short_an(R.opts.an_method);
}

QString fc_label(const Result& R) { return conc_std::label(R.beam.Fc, R.beam.light); }
QString name_of(const Result& R) { return QString::fromStdString(R.beam.name); }

}  // namespace

// H and L append to o by reference; H tags the line as a heading and L leaves the tag empty. With
// report set, the opening shrinks to name and section and the listing stops after part (3),
// because case_block prints part (4) as tables. The numbers come from R; c is passed on but not
// read.
Steps steps(const ojson& c, const Result& R, bool report) {
    Steps o;
    const StepAdder H = [&o](const QString& s) { o.push_back({s, QStringLiteral("h")}); };
    const StepAdder L = [&o](const QString& s) { o.push_back({s, QString()}); };
    const Beam& bm = R.beam;
    const Common& cm = R.common;
    if (report) {
        L(QStringLiteral("符号 ") + name_of(R));
        L(QStringLiteral("断面 ") + g(bm.b) + QStringLiteral("×") + g(bm.D) + QStringLiteral("（") + fc_label(R) +
          QStringLiteral("）"));
    } else {
        H(QStringLiteral("原断面　符号 ") + name_of(R) + QStringLiteral("、断面 ") + g(bm.b) + QStringLiteral("×") +
          g(bm.D) + QStringLiteral("（") + fc_label(R) + QStringLiteral("）"));
        L(QStringLiteral("  Ec = ") + t(R.Ec, 1) + QStringLiteral(" N/mm2（標準性能 γc = ") + g(cm.gamma) +
          QStringLiteral(" kN/m3：Ec = 3.35×10⁴·(γc/24)²·(Fc/60)^(1/3)）"));
        L(QStringLiteral("  G = Ec/{2(1+ν)} = ") + t(R.G, 1) + QStringLiteral(" N/mm2（ν = ") + g(cm.nu) +
          QStringLiteral("）、n = Es/Ec = ") + g(cm.Es) + "/" + t(R.Ec, 1) + " = " + f(R.n, 4));
        L(QStringLiteral("  Io = b·D³/12 = ") + t(R.Io, 0) + QStringLiteral(" mm4（") + t(R.Io / 10000, 1) +
          QStringLiteral(" cm4）"));
        // For b·D = 400 × 800 = 320,000 mm2 and κ = 1.2, Aso is 266,666.7 mm2. The area factors
        // further down divide by Ano, not by Aso.
        L(QStringLiteral("  Ano = b·D = ") + t(R.A0, 0) + QStringLiteral(" mm2、Aso = Ano/κ = ") + t(R.A0, 0) + "/" +
          g(cm.kappa) + " = " + t(R.Aso, 1) + QStringLiteral(" mm2"));
    }
    return _steps_rest(c, R, o, H, L, report);
}

Steps& _steps_rest(const ojson&, const Result& R, Steps& o, const StepAdder& H, const StepAdder& L, bool report) {
    const Common& cm = R.common;

    // (1) bars
    H(QString());
    H(QStringLiteral("(1) φr 主筋による増大率") + (cm.include_sI ? QStringLiteral("（鉄筋自身の sI を考慮）") : QString()));
    for (const Layer& ly : R.layers)
        L("  " + QString::fromStdString(ly.name) + QStringLiteral("：") + QString::number(ly.n) + "-D" +
          QString::number(ly.dia) + QStringLiteral("、as = ") + t(ly.as_, 1) + QStringLiteral(" mm2、dt = ") +
          f(ly.dist, 1) + QStringLiteral("、y = ") + f(ly.y, 1) + QStringLiteral("、as(y−yg)² = ") + t(ly.ay2, 0));
    if (R.layers.empty()) L(QStringLiteral("  なし"));
    L(QStringLiteral("  Σas = ") + t(R.Sa, 1) + QStringLiteral(" mm2、図心 yg = ") + f(R.ygr, 2) +
      QStringLiteral(" mm（梁下端から）、sI = ") + t(R.sI, 0) + QStringLiteral(" mm4"));
    // The factor is n − 1, not n, because Io already counts concrete where the bars lie: with n =
    // 9 a bar adds 8 times its own area.
    L(QStringLiteral("  I = Io + (n−1)(sI + Σas(y−yg)²) = ") + t(R.Ir, 0) + QStringLiteral(" mm4"));
    L(QStringLiteral("  φr = I/Io = ") + f(R.phr, 5) + QStringLiteral("、φrn（軸）= 1 + (n−1)·Σas/Ano = ") +
      f(R.phrn, 5));

    // (2) walls
    H(QString());
    H(QStringLiteral("(2) φw 腰壁・垂壁による増大率（") + q(wall_name(cm.wall_method)) + QStringLiteral("）"));
    // Sums the hanging walls, recognised by name, for the φwn line; spandrel walls leave it
    // unchanged. A wall of 150 × 320 = 48,000 mm2 over Ano = 320,000 mm2 makes φwn 1.15. The sum
    // serves the text only, as φwn itself is printed from R.
    double hanging = 0;
    for (const Wall& w : R.walls) {
        L("  " + QString::fromStdString(w.name) + QStringLiteral("：t = ") + g(w.t) + QStringLiteral("、長さ = ") +
          g(w.h) + QStringLiteral("、A = ") + t(w.A, 0) + QStringLiteral(" mm2、図心 y = ") + f(w.yc, 1) +
          QStringLiteral(" mm（梁下端から）"));
        if (w.name == "垂壁") hanging += w.A;
    }
    if (R.walls.empty()) L(QStringLiteral("  なし"));
    L(QStringLiteral("  Aw = ") + t(R.Aw, 0) + QStringLiteral(" mm2、壁を含むせい Dw = ") + f(R.Dw, 1) +
      QStringLiteral(" mm、図心 = ") + f(R.ygw, 2) + QStringLiteral(" mm、I（形状どおり）= ") + t(R.I1, 0) +
      QStringLiteral(" mm4"));
    // Methods 1 to 4 map to indices 0 to 3 of WALL_FORMULA. A number outside that range, such as 0
    // or 7, takes the formula of method 4, so the index stays within bounds.
    const int m = cm.wall_method >= 1 && cm.wall_method <= 4 ? cm.wall_method : 4;
    L(QStringLiteral("  φw = ") + q(WALL_FORMULA[size_t(m - 1)]) + " = " + f(R.phw, 5));
    L(QStringLiteral("  φwQ（せん断）= Aw/Ano = ") + f(R.phwQ, 5));
    L(QStringLiteral("  φwn（軸）= 1 + 垂壁の断面積 ") + t(hanging, 0) + QStringLiteral(" mm2/Ano = ") + f(R.phwN, 5) +
      QStringLiteral("（腰壁は考慮しない）"));

    // (3) slab
    const double h = -R.beam.drop;
    H(QString());
    H(QStringLiteral("(3) φs 床スラブによる増大率（協力幅を考慮した T 形断面）"));
    L(QStringLiteral("  ba = 左 ") + g(R.ba_l) + QStringLiteral(" ＋ 右 ") + g(R.ba_r) + " = " + g(R.ba) +
      QStringLiteral(" mm、ts = ") + g(R.ts) + QStringLiteral(" mm、") +
      (std::abs(h) <= 1e-9 ? QStringLiteral("スラブ天端＝梁天端として評価する")
                           : QStringLiteral("スラブ天端＝梁天端＋") + g(h) + QStringLiteral("mm")));
    L(QStringLiteral("  スラブ図心 y = D + h − ts/2 = ") + f(R.ys, 1) + QStringLiteral(" mm（梁下端から）"));
    L(QStringLiteral("  T 形断面の図心 yg = ") + f(R.ygs, 2) + QStringLiteral(" mm（梁下端から）、xg = ") + f(R.xgs, 1) +
      QStringLiteral(" mm（梁芯から、右を正）、Is = ") + t(R.Is, 0) + QStringLiteral(" mm4"));
    // One value serves shear and axial force: ba = 1600 and ts = 150 add 240,000 mm2 to Ano =
    // 320,000 mm2, so φsQ is 1.75.
    L(QStringLiteral("  φs = Is/Io = ") + f(R.phs, 5) + QStringLiteral("、φsQ・φsn（せん断・軸）= 1 + ba·ts/Ano = ") +
      f(R.phsQ, 5));
    if (report) return o;

    // (4) combination
    const PhiFormulas p = phi_formulas(R);
    H(QString());
    H(QStringLiteral("(4) φ 剛度増大率"));
    L(QStringLiteral("  計算方法（共通条件）　I：") + methods_text(R));
    if (exact(R))
        L(QStringLiteral("  φI = I（精算：梁・腰壁・垂壁・床・主筋の合成断面）/Io = ") + t(R.I_exact, 0) + "/" +
          t(R.Io, 0) + " = " + f(R.phI, 5) + QStringLiteral("（図心 ") + f(R.yg_exact, 1) + QStringLiteral(" mm）"));
    else
        L(QStringLiteral("  φI = φr + φw + φs − 2 = ") + f(R.phr, 5) + " + " + f(R.phw, 5) + " + " + f(R.phs, 5) +
          QStringLiteral(" − 2 = ") + f(R.phI, 5));
    if (aq_first(R))
        L(QStringLiteral("  φQ = φwQ + φsQ − 1 = ") + f(R.phwQ, 5) + " + " + f(R.phsQ, 5) + QStringLiteral(" − 1 = ") +
          f(R.phQ, 5));
    else
        L("  " + p.shear + " = " + f(R.phQ, 5));
    if (an_first(R))
        L(QStringLiteral("  φn = φrn + φwn + φsn − 2 = ") + f(R.phrn, 5) + " + " + f(R.phwN, 5) + " + " +
          f(R.phsQ, 5) + QStringLiteral(" − 2 = ") + f(R.phn, 5));
    else
        L("  " + p.axial + " = " + f(R.phn, 5));
    return o;
}

// ---- report -------------------------------------------------------------------------------

namespace {

// Inserted before the template's first "</style>", so they follow and override its own rules.
const char* const REPORT_STYLE =
    " pre{line-height:1.25}"
    " .hd{font-weight:bold;font-size:9pt;margin:10px 0 3px}"
    " table.fin{table-layout:fixed;width:174mm} table.fin td{text-align:center}"
    " table.fin th{white-space:nowrap}"
    " table.fin th{background:#fff}"
    " table.fl td{border:none;text-align:left;padding:1px 6px 1px 0;white-space:nowrap}"
    " table.fl td.r{text-align:right;padding:1px 0} table.fl td.p{padding:1px 0}"
    " h2{font-size:10pt;border:none;margin:0 0 4px}"
    " .hd2{font-size:9pt;margin:6px 0 2px} .mt{margin:0 0 3px 1em}"
    " .fig{margin:2px 0 0 1em;page-break-inside:avoid}"
    " body, pre, td, th, p, b, .hd, .hd2, h3{font-size:9pt}"
    " h2{font-size:10pt}";

QString factor_table(const Result& R) {
    QString s = QStringLiteral("<table class=fin><colgroup>");
    for (int i = 0; i < 9; ++i) s += QStringLiteral("<col>");
    s += QStringLiteral("</colgroup><tr><th colspan=3>φI</th><th colspan=3>φQ</th><th colspan=3>φn</th></tr><tr>");
    for (const PhiHead& hd : PHI_HEADS) {
        const QString sym = QString::fromUtf8(hd.symbol);
        // The minus sign as symbol marks a column without a factor; a non-breaking space replaces
        // it so that the cell keeps its second line.
        s += "<th>" + html_escape(QString::fromUtf8(hd.group)) + "<br>" +
             (sym == QStringLiteral("−") ? QStringLiteral("&nbsp;") : html_escape(QStringLiteral("（") + sym + "）")) +
             "</th>";
    }
    s += QStringLiteral("</tr><tr>");
    for (double v : phi_vals(R)) s += "<td>" + c3(v) + "</td>";
    s += QStringLiteral("</tr></table>");
    s += QStringLiteral("<p class=hd2>剛性後の割増率および断面性能値</p><table class=fl>");
    for (const FinalLine& l : final_lines(R))
        s += "<tr><td>" + html_escape(l.item) + "</td><td>" + html_escape(l.symbol) + "</td><td>" +
             html_escape(l.formula) + "</td><td>" + html_escape(l.substitution) + "</td><td>" + html_escape(l.value) +
             QStringLiteral("</td><td class=p>（</td><td class=r>") + html_escape(l.stiffness) +
             QStringLiteral("</td><td class=p>）</td></tr>");
    s += QStringLiteral("</table>");
    return s;
}

// Returns either the heading with one error line or the whole block. The parts are collected and
// joined only at the end, so a failure halfway leaves no partly printed case.
QString case_block(const ojson& c, const entry_rule::Refusal& refused) {
    const ojson* title = c.is_object() && c.contains("title") ? &c["title"] : nullptr;
    const QString head = "<h2>" + html_escape(heading_title(QString::fromStdString(title ? text_value(*title) : std::string()))) + "</h2>";
    // refused may be empty, and then nothing is checked before the calculation. When it returns a
    // reason, calculate is not run and the reason is printed instead.
    if (std::optional<QString> why = refused ? refused(c) : std::nullopt)
        return head + QStringLiteral("<p class=ng>入力エラー：") + html_escape(*why) + "</p>";
    QStringList parts;
    // Any failure of one case becomes its error line; the other cases are reported normally.
    try {
        const Result R = calculate(c);
        QStringList pre;
        for (const form::Step& st : steps(c, R, true)) {
            const QString text = html_escape(st.text);
            pre << (st.tag == QStringLiteral("h") ? "<b>" + text + "</b>" : text);
        }
        parts << head;
        parts << "<pre>" + pre.join("\n") + "</pre>";
        parts << QStringLiteral("<p class=hd>(4) 剛度増大率</p>");
        parts << QStringLiteral("<p class=mt>計算方法（共通条件）　I：") + html_escape(methods_text(R)) + "</p>";
        parts << factor_table(R);
        const ojson* fig = c.contains("out_fig") ? &c["out_fig"] : nullptr;
        if (fig && truthy(*fig)) {
            // Both calls get the same 520 × 420, since it is the space the shapes are fitted to
            // and also the viewBox. At 110 mm width a label of size 10 becomes 12.5 units, about
            // 2.6 mm on paper.
            const stiff_draw::Ops ops = stiff_draw::section_ops(R, 520, 420, 1.25);
            parts << QStringLiteral("<p class=hd>(5) 凡例図</p><div class=fig>") + stiff_draw::to_svg(ops, 520, 420, 110.0) +
                         "</div>";
        }
    } catch (const InputError& e) {
        return head + QStringLiteral("<p class=ng>入力エラー：") + html_escape(e.message()) + "</p>";
    } catch (const std::exception& e) {
        return head + QStringLiteral("<p class=ng>入力エラー：") + html_escape(QString::fromUtf8(e.what())) + "</p>";
    }
    return parts.join("\n");
}

}  // namespace

QString build_report(const std::vector<ojson>& cases, const entry_rule::Refusal& refused) {
    QString page = QString::fromUtf8(form::REPORT_HTML);
    // The title goes in first because the heading removed next is searched for with the title
    // already in it. The case text enters last, so these searches cannot match something typed
    // into a case.
    page.replace(QStringLiteral("{{TITLE}}"), html_escape(QString::fromUtf8(REPORT_TITLE)));
    const QString h1 = "<h1>" + html_escape(QString::fromUtf8(REPORT_TITLE)) + QStringLiteral(" 計算書</h1>\n");
    const qsizetype at_h1 = page.indexOf(h1);
    if (at_h1 >= 0) page.remove(at_h1, h1.size());
    const qsizetype at_style = page.indexOf(QStringLiteral("</style>"));
    if (at_style >= 0) page.insert(at_style, QString::fromUtf8(REPORT_STYLE));
    QStringList blocks;
    blocks.reserve(qsizetype(cases.size()));
    for (const ojson& c : cases) blocks << case_block(c, refused);
    const qsizetype at_body = page.indexOf(QStringLiteral("{{BODY}}"));
    // 8 is the length of the marker. Replacing by position changes this one place only, so the
    // same characters inside a case's text remain. The separator stands between cases, not after
    // the last, and an empty list gives an empty body.
    page.replace(at_body, 8, blocks.join(QStringLiteral("\n<div class=\"pg\"></div>\n")));
    return page;
}

}  // namespace torvi::stiff
