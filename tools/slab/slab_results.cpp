/*
 * Turns one calculated slab result into the text the window shows, without touching a widget.
 * detail_text() writes the steps line by line from the result, adds the notes that calc_notes()
 * words after the judgement limit, and joins it all into one string. info_lines() works separately
 * from the result's message lines and pairs each with a tag. The functions hold no state and
 * calculate no design value of their own, so a wrong number on screen comes from the result passed
 * in, or from its rounding here.
 */
#include "tools/slab/slab_results.h"

#include <cstdio>

#include "common/conditions/judge.h"
#include "core/numbers.h"

namespace torvi::slab {

namespace {

QString f(double x, int decimals) { return QString::fromStdString(fmt_fixed(x, decimals)); }
// Two overloads, because the texts arrive both as std::string and as string_view. A bare char
// pointer converts equally well to either, so passing one does not compile.
QString q(const std::string& s) { return QString::fromStdString(s); }
QString q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Scientific form with four decimals, for values too large to read in full: 12345678 gives
// "1.2346e+07". The longest double in this form stays far below 64 characters.
QString exp4(double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4e", x);
    return QString::fromLatin1(buf);
}

}  // namespace

QStringList calc_notes(double limit) {
    // The engine tries the offered spacings from the widest down, from 300 to 50 mm, and takes
    // the first whose ratio at/as is within the limit: above 1.00 that leaves as below at.
    const QString lim = f(limit, 2);
    // The comparison is on the rounded text, so a limit of 1.004 also counts as 1.00 and gets the
    // simpler as≧at wording; the notes then agree with the two decimals the reader would see.
    const bool plain = lim == QLatin1String("1.00");
    QStringList notes{
        QStringLiteral("■ 配筋の考え方"),
        QStringLiteral("・端部の配筋＝上端筋、中央の配筋＝下端筋（上向き荷重時は逆）。"),
        QStringLiteral("・D10D13・D13D16・D16D19 は交互配筋（2種の平均断面積）。"),
        QStringLiteral("・たわみは t/Lx（告示の目安）と δ/Lx≦1/250 のどちらかを満足すれば OK。"),
        QStringLiteral("・dt：上端・下端それぞれ 1本目（1段目・短辺方向筋）の芯までの距離。"),
        QStringLiteral("・有効せい d：短辺方向 t−dt、長辺方向 t−dt−10（内側配置）。"),
        QStringLiteral("・2段筋（多段筋の指定時）：1段目の芯から「鉄筋材料」の鉄筋間隔の位置（dt 直接入力時はその位置）に配置し、引張鉄筋の重心で d を算定。"),
        QStringLiteral("・本数（並び本数の指定時）：n-D10@s は D10@(s/n) と同じ鉄筋量（例：2-D10@200 ＝ D10@100）。"),
        QStringLiteral("・せん断：τmax ≦ α·fs（α：せん断スパン比による割増、1≦α≦2）。"),
        QStringLiteral("・at = M/(ft·j)、j = 7/8·d（RC規準(13.1)式）。"),
        QString(),
        QStringLiteral("■ 間隔「自動」"),
        QStringLiteral("・50～300mm（25mm刻み）のうち、上限以下で ") +
            (plain ? QStringLiteral("as≧at（検定比が判定条件以内）")
                   : QStringLiteral("検定比 at/as ≦ %1（判定条件）").arg(lim)) +
            QStringLiteral("を満たす最大間隔。"),
    };
    // With a limit of 1.05, at = 210 and as = 200 give a ratio of 1.05 and pass although as is
    // below at; this extra note explains that. A limit below 1.00, such as 0.90, changes the
    // wording above but needs no such warning.
    if (!plain && limit > 1.0)
        notes << QStringLiteral("・判定条件が 1.00 を超えるため、as＜at（as≧at/%1）となる間隔も選ばれます。").arg(lim);
    notes << QStringLiteral("・上限：短辺 min(200, 3t)、長辺 min(300, 4t)。")
          << QStringLiteral("・「配筋の予測」で自動間隔を数値として確定できます。") << QString()
          << QStringLiteral("■ その他の規定") << QStringLiteral("・鉄筋比：各方向の上端筋＋下端筋 ≧ 0.2%。");
    return notes;
}

QString detail_text(const SlabInput& c, const SlabResult& r) {
    const auto& k = r.coef;
    QStringList L;
    L << QStringLiteral("計算方法      : ") + q(r.method);
    L << QStringLiteral("辺長比 λ      : ") + f(r.lam, 3);
    if (r.turned) L << QStringLiteral("スパン        : lx = %1 m / ly = %2 m（Ly<Lx のため短辺 Ly を lx として計算）").arg(f(r.lx, 2), f(r.ly, 2));
    L << QStringLiteral("有効せい d    : 短辺 %1 / 長辺 %2 mm").arg(f(r.d_x, 0), f(r.d_y, 0));
    L << QStringLiteral("j = 7/8·d     : 短辺 %1 / 長辺 %2 mm").arg(f(r.j_x, 2), f(r.j_y, 2));
    L << QStringLiteral("ft            : %1 N/mm2").arg(trunc_to_int(r.ft));
    L << QStringLiteral("fs            : %1 N/mm2（α×fs = %2）").arg(f(r.fs0, 3), f(r.fs, 3));
    L << QStringLiteral("Ec            : %1 N/mm2").arg(f(r.Ec, 0));
    L << QStringLiteral("D (1mm幅)     : %1 N·mm").arg(exp4(r.D));
    L << QStringLiteral("wx (略算)     : %1 kN/m2").arg(f(r.wx, 3));
    L << QString() << QStringLiteral("係数（係数表より直線補間）");
    // The coefficients are read by position: 0 is α, 1 and 2 are βx at end and centre, 3 and 4 the
    // same for βy, 5 and 6 are γx and γy. Their order in the result must stay in step with these
    // lines.
    L << QStringLiteral("  α     = ") + f(k[0], 6);
    L << QStringLiteral("  βx端部 = %1   βx中央 = %2").arg(f(k[1], 4), f(k[2], 4));
    L << QStringLiteral("  βy端部 = %1   βy中央 = %2").arg(f(k[3], 4), f(k[4], 4));
    L << QStringLiteral("  γx    = %1   γy    = %2").arg(f(k[5], 4), f(k[6], 4));
    L << QString() << QStringLiteral("せん断 Qx = %1  Qy = %2 kN/m").arg(f(r.Qx, 3), f(r.Qy, 3));
    L << QStringLiteral("τmax = %1 N/mm2").arg(f(r.tau, 4));
    L << QStringLiteral("弾性たわみ δe = %1 mm").arg(f(r.delta_e, 4));
    L << QStringLiteral("δ = δe×%1 = %2 mm").arg(qfmt_g(c.deform_factor), f(r.delta, 3));
    L << QString() << QStringLiteral("部位      M       at     as     検定比 引張側");
    // POSITIONS supplies the row name by the same index, so it must list the places in the order
    // of r.pos.
    for (size_t i = 0; i < r.pos.size(); ++i) {
        const PosResult& p = r.pos[i];
        // Padding on the left lines the columns up in a fixed-width font: M = 5.25 becomes "
        // 5.25". A longer number is not cut but pushes the rest of its row to the right.
        L << QStringLiteral("%1 %2 %3 %4 %5  %6")
                 .arg(q(POSITIONS[i]), f(p.M, 2).rightJustified(6), f(p.at, 1).rightJustified(7),
                      f(p.as_, 1).rightJustified(7), f(p.ratio, 3).rightJustified(6), q(p.side));
    }
    L << QString();
    L << calc_notes(judge::LIMIT);
    return L.join(QLatin1Char('\n'));
}

std::vector<std::pair<QString, QString>> info_lines(const SlabResult& r) {
    std::vector<std::pair<QString, QString>> out;
    for (const auto& line : r.info) {
        const QString t = q(line);
        // The tag follows from the wording alone, so rewording a message where it is produced can
        // silently change how it is tagged here.
        const bool ng = t.startsWith(QLatin1String("NG")) || t.startsWith(QStringLiteral("※Ly<Lx")) || t.contains(QStringLiteral("エラー"));
        out.emplace_back(t, ng ? QStringLiteral("ng") : QString());
    }
    if (out.empty()) out.emplace_back(QStringLiteral("すべての検討項目を満足しています。"), QString());
    return out;
}

}  // namespace torvi::slab
