/*
 * Turns one finished Result into text: a headline, a set of tables and a line-by-line account of
 * the calculation. The judgements are taken from the Result as they stand; the code here formats
 * the figures and marks failures, as row indexes in the tables and as the "ng" tag on the lines.
 * The check tables and the check lines walk the bar ends through one shared helper, so both list
 * the same ends in the same order. The formulas are fixed text, so a change in the calculation has
 * to be carried over here as well.
 */
#include "tools/bond/bond_views.h"

#include "core/numbers.h"

namespace torvi::bond {

namespace {

// A string_view need not end in a zero byte, so the length goes along, counted in bytes of UTF-8.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
QString f(double x, int decimals) { return qfmt_fixed(x, decimals); }

// A passing end gives an empty text, so the table cell stays blank; the number of decimals matters
// only for a length.
QString need_text(const Need& n, int decimals) {
    switch (n.kind) {
    case Need::Kind::Pass: return {};
    case Need::Kind::Through: return THROUGH;
    case Need::Kind::Length: return f(n.length_mm, decimals);
    }
    return {};
}

QString draw_text(const SummaryEntry& s) { return s.draw_mm ? QString::number(*s.draw_mm) : QString("-"); }

const char* verdict(bool ok) { return ok ? "OK" : "NG"; }

ojson cell(const QString& s) { return s.toStdString(); }

// Calls fn(check row, end index, end result) for every end result in layer order, left first.
template <class E, class F>
void each_end(const std::array<CheckRow<E>, 6>& rows, F fn) {
    // Ends without bars are skipped, so the count of calls varies with the case and a table row
    // number is not a layer index.
    for (const auto& row : rows)
        for (int e = 0; e < 2; ++e)
            if (row.ends[size_t(e)]) fn(row, e, *row.ends[size_t(e)]);
}

}  // namespace

// An empty value gives an empty text, while a stored 0 is still shown as a number.
QString _v(const std::optional<double>& value, int decimals) { return value ? f(*value, decimals) : QString(); }

QString _g(double value) { return qfmt_g(value); }

form::Summary summary(const Result& R) {
    if (R.all_ok) return {"すべて OK（カットオフ不要）", true};
    QStringList parts;
    // Once one check fails, all four ends are listed, including those that need no cut-off length,
    // which show "-".
    for (const SummaryEntry& s : R.summary)
        parts << QString("%1%2 %3%4").arg(s.side, s.end, draw_text(s), s.star ? "（※通し筋）" : "");
    return {"NG あり → 構造図のカットオフ長さ：" + parts.join("、"), false};
}

std::vector<form::Table> result_tables(const Result& R) {
    std::vector<form::Table> out;

    form::Table cut{"カットオフ集計", {"位置", "①損傷制御", "②安全制御", "③付着割裂", "最大 (mm)", "構造図 (mm)", "備考"}, {}, {}};
    for (int i = 0; i < 4; ++i) {
        const SummaryEntry& s = R.summary[size_t(i)];
        std::vector<ojson> row{cell(QString("%1 %2").arg(s.side, s.end))};
        for (int k = 0; k < 3; ++k) {
            // The index i splits into side and end: 2 gives side 1, end 0, the left end of the
            // bottom bars. This holds only while the summary entries run top left, top right,
            // bottom left, bottom right, as the cut array does.
            const Cut& c = R.cut[size_t(k)][size_t(i / 2)][size_t(i % 2)];
            // The mark stands before the figure, and a zero is written as a bare "0" rather than
            // "0.0".
            row.push_back(cell(QString(c.star ? THROUGH : "") + (c.val_mm != 0 ? f(c.val_mm, 1) : QString("0"))));
        }
        row.push_back(cell(f(s.max_mm, 1)));
        row.push_back(cell(draw_text(s)));
        row.push_back(cell(s.star ? "通し筋要" : ""));
        if (s.star) cut.ng_rows.push_back(i);
        cut.rows.push_back(std::move(row));
    }
    out.push_back(std::move(cut));

    form::Table t1{"①損傷制御", {"段", "端", "dt", "本数", "ld", "Le1=ldb+d1", "Le2=l'+de", "検定比①", "検定比②", "判定", "必要Ld"}, {}, {}};
    each_end(R.r1, [&](const CheckRow<End1>& row, int e, const End1& a) {
        // The row count is read before the row is added, so it is the index the new row will get:
        // with five rows present, the failing one is recorded as 5. Moving this below the push
        // would mark the wrong row.
        if (!a.ok) t1.ng_rows.push_back(int(t1.rows.size()));
        t1.rows.push_back({cell(qs(row.pos)), cell(end_name(e)), cell(_v(row.dt_mm)), a.N, cell(f(a.ld_mm, 0)),
                           cell(f(a.Le1_mm, 0)), cell(f(a.Le2_mm, 0)), cell(f(a.r1, 2)), cell(f(a.r2, 2)),
                           verdict(a.ok), cell(need_text(a.need, 1))});
    });
    out.push_back(std::move(t1));

    form::Table t2{"②安全制御",
                   {"段", "端", "dt", "本数", "Cb", "α", "K", "L", "ldb", "Le1=ldb+di", "Le2=l'+de", "検定比①", "検定比②", "判定", "必要Ld"},
                   {},
                   {}};
    each_end(R.r2, [&](const CheckRow<End2>& row, int e, const End2& m) {
        if (!m.ok) t2.ng_rows.push_back(int(t2.rows.size()));
        t2.rows.push_back({cell(qs(row.pos)), cell(end_name(e)), cell(_v(row.dt_mm)), m.N, cell(f(m.Cb_mm, 1)),
                           cell(_g(m.alpha)), cell(f(m.K, 2)), cell(f(m.L_mm, 0)), cell(f(m.ldb_mm, 0)),
                           cell(f(m.Le1_mm, 0)), cell(f(m.Le2_mm, 0)), cell(f(m.r1, 2)), cell(f(m.r2, 2)),
                           verdict(m.ok), cell(need_text(m.need, 1))});
    });
    out.push_back(std::move(t2));

    form::Table t3{"③付着割裂", {"段", "端", "dt", "本数", "α", "L", "τf", "bsi", "bci", "kst", "τbu", "判定", "必要Ld"}, {}, {}};
    each_end(R.r3, [&](const CheckRow<End3>& row, int e, const End3& t) {
        if (!t.ok) t3.ng_rows.push_back(int(t3.rows.size()));
        // tf and bci may be empty, for a bond length that ends within d and for layers beyond the
        // first; their cells then stay blank. Required lengths of this check are shown in whole
        // mm, those of the other two with one decimal.
        t3.rows.push_back({cell(qs(row.pos)), cell(end_name(e)), cell(_v(row.dt_mm)), t.N, cell(_g(t.alpha)),
                           cell(f(t.L_mm, 0)), cell(_v(t.tf_N_mm2, 2)), cell(f(t.bsi, 2)), cell(_v(t.bci, 2)),
                           cell(QString("%1(%2)").arg(f(t.kst, 3), t.ksel)), cell(f(t.tbu_N_mm2, 2)), verdict(t.ok),
                           cell(need_text(t.need, 0))});
    });
    out.push_back(std::move(t3));
    return out;
}

std::vector<form::Step> steps(const Result& R) {
    const Input& in = R.in;
    std::vector<form::Step> L;
    // Puts a blank line before each heading except the first; the blank carries the heading tag
    // too.
    auto head = [&L](const QString& t) {
        if (!L.empty()) L.push_back({"", "h"});
        L.push_back({t, "h"});
    };
    auto line = [&L](const QString& t, const char* tag = "") { L.push_back({t, tag}); };

    head("(1) 設計条件");
    line(QString("  b = %1 mm, D = %2 mm, Fc = %3 N/mm2, 主筋 %4（%5）, あばら筋 %6-%7@%8")
             .arg(_g(in.b_mm), _g(in.D_mm), _g(in.Fc_N_mm2), QString::fromStdString(in.main),
                  QString::fromStdString(in.grade), QString::number(in.st_n), QString::fromStdString(in.st),
                  _g(in.st_s_mm)));
    line(QString("  db = %1 mm, Db = %2 mm, ab = %3 mm2, aw = %4 mm2, dw = %5 mm, 段差 P = %6 mm")
             .arg(_g(R.db_mm), _g(R.Db_mm), f(R.ab_mm2, 2), _g(R.aw_mm2), _g(R.dw_mm), _g(R.P_mm)));
    // pw is a small ratio, hence five decimals: n = 2, aw = 71, b = 350 and s = 200 give
    // 142/70000, shown as 0.00203.
    line(QString("  ln = L0-Dci/2-Dcj/2 = %1-%2/2-%3/2 = %4 mm, pw = n·aw/(b·s) = %5")
             .arg(_g(in.L0_mm), _g(in.Dci_mm), _g(in.Dcj_mm), _g(R.ln_mm), f(R.pw, 5)));
    // The three cases with ln = 6000 and db = 25: the full 6000, then min(6000, 1500+375) = 1875,
    // then min(6000, 4500+500) = 5000.
    line("  ld（L）：左端≦中央≦右端 → ln、中央=0 または 左端＞中央 → min(ln, ln/4＋15db)、それ以外 → min(ln, 3ln/4＋20db)");

    head("(2) ① 損傷制御（RC規準）");
    line(QString("  σt = %1 N/mm2（規格値）").arg(_g(R.sd_N_mm2)));
    for (int s = 0; s < 2; ++s) {
        const S1Side& v = R.s1[size_t(s)];
        line(QString("  [%1] fa = %2, τ/fa = %3, d1 = D-dt1 = %4, ldb = max(300, σt·db/(3.2fa)) = %5, Le1 = ldb＋d1 = %6 mm")
                 .arg(side_name(s), f(v.fa_N_mm2, 3), f(v.tau_fa, 3), _g(v.d1_mm), f(v.ldb_mm, 1), f(v.Le1_mm, 1)));
        for (int e = 0; e < 2; ++e) {
            const EndValues& ev = R.common[size_t(s)][size_t(e)];
            if (!ev.dt_mm) continue;
            // Without a bar area there is no l'; it is printed as 0.0, and Le2 then equals de.
            const double lp = ev.lp_mm.value_or(0.0);
            line(QString("      %1: dt = %2, de = %3, ΣA = %4, Acut = %5, l' = Acut/ΣA×ln/2 = %6 mm, Le2 = l'＋de = %7")
                     .arg(end_name(e), f(*ev.dt_mm, 1), f(ev.de_mm, 1), f(ev.SA_mm2, 0), f(ev.Acut_mm2, 0), f(lp, 1),
                          f(lp + ev.de_mm, 1)));
        }
    }
    each_end(R.r1, [&](const CheckRow<End1>& row, int e, const End1& a) {
        const QString t = QString("  %1 %2（%3本）ld = %4  Le1/ld = %5, Le2/ld = %6 → ")
                              .arg(qs(row.pos), end_name(e), QString::number(a.N), f(a.ld_mm, 1), f(a.r1, 2), f(a.r2, 2));
        if (a.ok) line(t + "OK");
        else line(t + "NG  必要Ld = " + need_text(a.need, 1), "ng");
    });

    head("(3) ② 安全制御（RC規準）");
    line(QString("  σy = %1 N/mm2（規格値×1.1）, Cs = %2 mm, fb(上) = %3, fb(下) = %4 N/mm2")
             .arg(QString::number(R.sy2_N_mm2), _g(R.Cs_mm), f(R.fb_N_mm2[0], 3), f(R.fb_N_mm2[1], 3)));
    // With b = 400, Cs = 60, db = 25 and N = 4, the clear gap is (400-145-100)/3 = 51.7 mm, which
    // governs over b, 3Cs = 180 and 5db = 125.
    line("  Cb = max(0, min((b-2(Cs+db/2)-N·db)/(N-1), b, 3Cs, 5db)), W = 80·aw·n/(s·N), K = min(0.3(Cb+W)/db+0.4, 2.5)");
    line("  α：本数≦中央 → 1段目 2.0／2段目以降 1.5、本数＞中央 → 1.0／0.75、ldb = α·σy·db/(4K·fb·k)（k：2段目以降0.6）");
    each_end(R.r2, [&](const CheckRow<End2>& row, int e, const End2& m) {
        const QString t =
            QString("  %1 %2（%3本）Cb = %4, W = %5, K = %6, α = %7, L = %8, ldb = %9, ")
                .arg(qs(row.pos), end_name(e), QString::number(m.N), f(m.Cb_mm, 1), f(m.W, 2), f(m.K, 3), _g(m.alpha),
                     f(m.L_mm, 1), f(m.ldb_mm, 1)) +
            QString("Le1 = %1, Le2 = %2 → %3/%4 ").arg(f(m.Le1_mm, 1), f(m.Le2_mm, 1), f(m.r1, 2), f(m.r2, 2));
        if (m.ok) line(t + "OK");
        else line(t + "NG  必要Ld = " + need_text(m.need, 1), "ng");
    });

    head("(4) ③ 付着割裂（靭性保証型指針）");
    line(QString("  σy = %1 N/mm2（上限値）, τf = db·Δσ/(4(L-(D-dt))), τbu = ((0.085·min(bsi,bci)+0.1)√Fc＋kst)·k1·k2")
             .arg(R.sy3_N_mm2));
    line("  kst：2段目以降 ③、1段目で bci≧bsi ①、それ以外 ②。k1：上端 0.75＋Fc/400、k2：2段目以降 0.6");
    each_end(R.r3, [&](const CheckRow<End3>& row, int e, const End3& t) {
        // A bond length that does not exceed D-dt would make the divisor of τf zero or negative,
        // so there is no value; the line shows "-" where the table leaves a blank.
        const QString tf = t.tf_N_mm2 ? f(*t.tf_N_mm2, 3) : QString("-");
        const QString bci = t.bci ? f(*t.bci, 3) : QString("-");
        const QString s = QString("  %1 %2（%3本）α = %4, Δσ = %5, L = %6, τf = %7, bsi = %8, bci = %9, ")
                              .arg(qs(row.pos), end_name(e), QString::number(t.N), _g(t.alpha), _g(t.ds_N_mm2),
                                   f(t.L_mm, 1), tf, f(t.bsi, 3), bci) +
                          QString("kst = %1(%2), τbu = %3 → ").arg(f(t.kst, 3), t.ksel, f(t.tbu_N_mm2, 3));
        if (t.ok) line(s + "OK");
        else line(s + "NG  必要Ld = " + need_text(t.need, 0), "ng");
    });

    // With a unit of 50, a largest length of 1873.2 becomes 1883.2 and is drawn as 1900.
    head("(5) カットオフ長さ（構造図）＝ CEILING(max(①,②,③)＋10, 切上げ単位)");
    for (const SummaryEntry& s : R.summary) {
        const QString t = QString("  %1 %2：最大 %3 → %4").arg(s.side, s.end, f(s.max_mm, 1), draw_text(s));
        // An end whose bars must run through is tagged as a failure even though a length is
        // printed for it.
        if (s.star) line(t + "  ※主筋を通し筋とする必要あり", "ng");
        else line(t);
    }
    return L;
}

}  // namespace torvi::bond
