#pragma once
// The five liquefaction charts as chart specs, built from a case and its result (or without a
// result, after an input error: then only the fixed curves). The window draws them on its
// canvases and the report writes them as SVG, from the same specs. No widgets.
#include <map>

#include <QString>

#include "core/data_file.h"
#include "tools/liq/liq_calc.h"
#include "tools/liq/liq_plot.h"

namespace torvi::liq {

// Colours of the tool's screen, charts and report.
inline const QString FG_NG = QStringLiteral("#C2462E");   // liquefied, NG values, dNf points
inline const QString FG_OK = QStringLiteral("#23476B");   // OK values, tL/s'z points, table headers
inline const QString INK = QStringLiteral("#2B2A28");     // ordinary text and the N-value line
inline const QString GRAY = QStringLiteral("#8A8578");    // notes, layers not judged
inline const QString LINE = QStringLiteral("#CFC8B8");    // grid lines of the result tables
inline const QString SUB_BG = QStringLiteral("#F1ECE1");  // sub-header cells of the result tables
extern const std::map<double, QString> ACC_COLOR;         // marks and texts of each acceleration
extern const std::map<double, QString> ACC_FILL;          // fills of layers liquefied at each acceleration

// "150gal"
QString acc_label(double a);
// The selected accelerations of the result, or 150 and 200 without one.
std::vector<double> accs(const LiqResult* R);
// "≧8", "<0.5" or the strain with two decimals.
QString gcy_text(const AccResult& x);

// c: the case with numeric layers (M and gwl may still be texts). R: the result, or nullptr.
plot::ChartSpec spec_profile(const ojson& c, const LiqResult* R);
plot::ChartSpec spec_resist(const LiqResult* R);
plot::ChartSpec spec_gcy(const LiqResult* R);
plot::ChartSpec spec_dnf(const LiqResult* R);
plot::ChartSpec spec_beta(const LiqResult* R);

}  // namespace torvi::liq
