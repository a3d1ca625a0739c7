#pragma once
// The convergence chart of the settlement window: the sums over the layers of the corner and
// centre settlements of every pass, painted with QPainter and laid out afresh at every size.
#include <optional>

#include <QWidget>

#include "tools/settle/settle_view.h"

class QPainter;

namespace torvi::settle {

class SettleChart : public QWidget {
    Q_OBJECT
public:
    explicit SettleChart(QWidget* parent = nullptr);

    // The passes to plot; none clears the chart.
    void set_series(std::optional<ChartSeries> series);
    const std::optional<ChartSeries>& series() const { return series_; }

    // Paints the chart into a canvas of `size` (the plot keeps at least 400 × 300 px).
    static void draw(QPainter& p, const QSize& size, const std::optional<ChartSeries>& series, const QFont& base);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::optional<ChartSeries> series_;
};

}  // namespace torvi::settle
