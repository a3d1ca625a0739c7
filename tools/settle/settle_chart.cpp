/*
 * Paints the convergence chart: one curve for the summed centre settlement and one for the summed
 * corner settlement, pass by pass. set_series stores the data and asks for a repaint; paintEvent
 * then hands the stored series to the static draw with the widget's size and font. draw works from
 * its arguments alone, so it can paint through any QPainter. Inside it, xs and ys turn a pass
 * index and a settlement into pixels, and the grid, labels and curves are placed with them.
 */
#include "tools/settle/settle_chart.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "core/numbers.h"

namespace torvi::settle {

namespace {

// Where a text sits relative to its point, as a canvas anchor does.
enum class Anchor { top_left, centre, right, bottom_right };

// drawText takes the baseline, so the font's ascent is added to the top edge worked out from the
// anchor. The text is measured with the painter's current font, so the font must be set before the
// call.
void text_at(QPainter& p, double x, double y, const QString& text, Anchor a) {
    const QFontMetricsF fm(p.font());
    const double w = fm.horizontalAdvance(text), h = fm.height();
    double left = x, top = y;
    switch (a) {
        case Anchor::top_left: break;
        case Anchor::centre: left = x - w / 2; top = y - h / 2; break;
        case Anchor::right: left = x - w; top = y - h / 2; break;
        case Anchor::bottom_right: left = x - w; top = y - h; break;
    }
    p.drawText(QPointF(left, top + fm.ascent()), text);
}

}  // namespace

SettleChart::SettleChart(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(false);
    setMinimumSize(200, 150);
}

void SettleChart::set_series(std::optional<ChartSeries> series) {
    series_ = std::move(series);
    update();
}

void SettleChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    draw(p, size(), series_, font());
}

void SettleChart::draw(QPainter& p, const QSize& size, const std::optional<ChartSeries>& s, const QFont& base) {
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    if (!s || s->sum_dc.empty()) return;
    p.setRenderHint(QPainter::Antialiasing, true);
    const double W = std::max(size.width(), 400), H = std::max(size.height(), 300);
    const double x0 = 70, x1 = W - 30, y0 = 40, y1 = H - 50;
    const double vmax = s->vmax;
    // The floor of 1 keeps the division in xs valid when last_pass is 0; the single pass then sits
    // on the left edge.
    const int last = std::max(s->last_pass, 1);
    auto xs = [&](size_t i) { return x0 + (x1 - x0) * double(i) / last; };
    // Pixels grow downwards, so 0 lies on y1 and vmax on y0; vmax must not be 0. At a height of
    // 300, half of vmax gives 250 - 210 / 2 = 145.
    auto ys = [&](double v) { return y1 - (y1 - y0) * v / vmax; };

    QFont bold = base;
    bold.setPointSizeF(10);
    bold.setBold(true);
    QFont small = base;
    small.setPointSizeF(9);
    small.setBold(false);
    const QColor grey("#555");

    p.setFont(bold);
    p.setPen(Qt::black);
    text_at(p, x0, 12, QStringLiteral("即時沈下量の収束の推移（各層の合計）"), Anchor::top_left);

    p.setFont(small);
    for (int k = 0; k <= 5; ++k) {
        const double v = vmax * k / 5, y = ys(v);
        p.setPen(QPen(QColor("#e6e6e6"), 1, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(x0, y), QPointF(x1, y));
        p.setPen(grey);
        text_at(p, x0 - 6, y, qfmt_fixed(v, 1), Anchor::right);
    }
    for (size_t i = 0; i < s->sum_dc.size(); ++i)
        text_at(p, xs(i), y1 + 12, i == 0 ? QStringLiteral("初") : QString::number(i), Anchor::centre);
    p.setPen(QPen(QColor("#bbb"), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(QPointF(x0, y0), QPointF(x1, y1)));
    p.setPen(Qt::black);
    text_at(p, (x0 + x1) / 2, y1 + 30, QStringLiteral("繰返し回数"), Anchor::centre);
    // The origin moves to the label's centre before the turn, so the text rotates about itself;
    // restore brings back the upright axes that the curves need.
    p.save();
    p.translate(x0 - 50, (y0 + y1) / 2);
    p.rotate(-90);
    text_at(p, 0, 0, QStringLiteral("沈下量 (mm)"), Anchor::centre);
    p.restore();

    struct Series {
        const std::vector<double>& values;
        QColor colour;
        QString name;
    };
    const Series series[] = {{s->sum_dm, QColor("#c03030"), QStringLiteral("中央部")},
                             {s->sum_dc, QColor("#1a4fb4"), QStringLiteral("隅角部")}};
    for (const Series& ser : series) {
        const size_t n = ser.values.size();
        // A line needs two points; a single pass shows as a dot with its value.
        if (n >= 2) {
            QPolygonF line;
            for (size_t i = 0; i < n; ++i) line << QPointF(xs(i), ys(ser.values[i]));
            p.setPen(QPen(ser.colour, 2, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(line);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(ser.colour);
        for (size_t i = 0; i < n; ++i) p.drawEllipse(QPointF(xs(i), ys(ser.values[i])), 3, 3);
        p.setBrush(Qt::NoBrush);
        // The dots are filled without a pen, but text is drawn with the pen, so it has to be set
        // again here.
        p.setPen(ser.colour);
        p.setFont(bold);
        const double xl = xs(n - 1), yl = ys(ser.values[n - 1]);
        text_at(p, xl - 4, yl - 8, ser.name + QStringLiteral(" ") + qfmt_fixed(ser.values[n - 1], 2), Anchor::bottom_right);
    }
}

}  // namespace torvi::settle
