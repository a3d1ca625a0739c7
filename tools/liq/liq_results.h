#pragma once
// The six result tabs of the liquefaction window, after the two input tabs: the judgement table
// with the N-value profile, the process text, the three reference charts and the reduction
// factor beta with its coefficient table and chart.
#include <map>

#include <QFont>
#include <QObject>
#include <QStringList>

#include "core/data_file.h"
#include "tools/liq/liq_calc.h"

class QPlainTextEdit;
class QTabWidget;

namespace torvi::plot {
class ChartCanvas;
}

namespace torvi::liq {

class CellTable;

class LiqResults : public QObject {
    Q_OBJECT
public:
    // Adds the six tabs to nb. bold and small are the window's fonts, mono the process text's.
    LiqResults(QTabWidget* nb, const QFont& bold, const QFont& small, const QFont& mono);

    // Rebuild the tables from a result; nullptr empties them and leaves them white.
    void fill_judge(const LiqResult* R);
    void fill_beta(const LiqResult* R);
    void set_text(const QStringList& lines);
    // Redraws all five charts (the hidden ones too) from the numeric copy and the result.
    void draw_charts(const ojson& c, const LiqResult* R);

    std::map<QString, plot::ChartCanvas*> cvs;  // "prof", "resist", "gcy", "dnf", "beta"
    CellTable* jd = nullptr;
    CellTable* bt = nullptr;
    CellTable* bt_coef = nullptr;
    QPlainTextEdit* txt = nullptr;

private:
    QFont bold_, small_;
};

}  // namespace torvi::liq
