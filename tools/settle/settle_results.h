#pragma once
// The result area of the settlement window: the key box of converged settlements and the tabs
// ①算定条件 (conditions line, initial moduli, settlement factors), ③収束履歴 (every pass) and
// 収束の推移 (the convergence chart).
#include <map>
#include <utility>

#include <QStringList>
#include <QWidget>

#include "tools/settle/settle_view.h"

class QLabel;
class QTabWidget;
class QTreeWidget;

namespace torvi::settle {

class SettleChart;

// A table with headings only and a vertical scroll bar at its right: the columns "soil", "it"
// and "k" centred, all others right-aligned; `height` rows high, or filling the height when
// `expand`.
QTreeWidget* _tree(QWidget* parent, const QStringList& columns, const QStringList& heads, const std::vector<int>& widths,
                   int height, bool expand = false);

class SettleResults : public QWidget {
    Q_OBJECT
public:
    SettleResults(const QFont& bold, const QFont& big, const QFont& small, QWidget* parent = nullptr);

    // Empties the tables, the value labels, the lines and the chart.
    void clear();
    void show_result(const ResultTexts& t, const ChartSeries& chart);
    // "入力エラー：{message}" in the convergence line; everything else empty.
    void show_error(const QString& message);

    QLabel* lbl_conv = nullptr;
    QLabel* lbl_cond = nullptr;
    // The six value labels keyed by ("d" or "kv", "c" or "m" or "avg").
    std::map<std::pair<QString, QString>, QLabel*> res;
    QTreeWidget* tv_es = nullptr;
    QTreeWidget* tv_is = nullptr;
    QTreeWidget* tv_his = nullptr;
    SettleChart* cv = nullptr;
    QTabWidget* nb = nullptr;
};

}  // namespace torvi::settle
