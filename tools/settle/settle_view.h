#pragma once
// What the settlement window shows and takes, without widgets: the entry texts of a case, the
// case rebuilt from the entries, the soil names the layer choosers offer, the texts of the key
// results and of the three result tables, and the sums the convergence chart plots.
#include <map>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/data_file.h"
#include "tools/settle/settle_calc.h"

namespace torvi::settle {

inline constexpr const char* KEY_BG = "#fff5cc";  // key results and the last pass
inline constexpr const char* FG_NG = "#d00000";   // error text
inline constexpr const char* FG_OK = "#0a6a2a";   // converged text
inline constexpr const char* BAND_BG = "#f4f6fa"; // other odd passes of the history

// The note under the layer grid: rows with an empty depth are skipped and the filled rows after
// them are calculated, as the engine does.
extern const QString LAYER_NOTE;
extern const QString FACTOR_NOTE;

// Input keys: title; B L A N Df; z/n/s/y/t + row for the ten layer rows; sn/sg/sv + row for the
// twenty soil rows.
QStringList input_keys();
using FormTexts = std::map<QString, QString>;

// The entry text of a stored value: a number in full (the shortest text that reads back as the
// same double; with `decimal`, at least one decimal), a text as it stands, a missing or null
// value empty, anything else its JSON text, so that the engine reports it.
QString entry_text(const ojson* value, bool decimal = false);

// Every input's text for a case (rows beyond the case's lists empty).
FormTexts form_texts(const ojson& c);

// Copies the whole form into the case, every value trimmed and stored as text: an empty title is
// stored as "無題"; layer rows whose depth and N value are both empty are left out; soil rows
// with an empty name are left out, an empty γ or νs is stored as "0". Other keys stay.
void apply_form(ojson& c, const FormTexts& form);

// The names the layer choosers list after the empty entry: the case's soil rows whose name is
// not blank, in table order.
QStringList soil_names(const ojson& c);

// The soil table of a case replaced by a fresh copy of the default table.
void reset_soil_table(ojson& c);

// ---- results -----------------------------------------------------------------------------

enum class RowStyle { plain, band, last };

struct HistoryRow {
    QStringList cells;
    RowStyle style = RowStyle::plain;
};

struct ResultTexts {
    QString q_line;     // 荷重度 q = ΣN / A = … kN/m2
    QString cond_line;  // (1) B = … m, …
    QString conv_line;  // 収束回数 … or 未収束：…
    bool converged = false;
    QString d[3], kv[3];  // corner, centre, average
    std::vector<QStringList> es_rows, is_rows;
    std::vector<HistoryRow> his_rows;
};

ResultTexts result_texts(const SettleResult& r);

// The sums over the layers of every pass, and the top of the chart's value axis.
struct ChartSeries {
    std::vector<double> sum_dc, sum_dm;  // one per pass, the initial pass first
    double vmax = 1;                     // 1.1 × the largest sum, 1 when that is 0
    int last_pass = 0;
};
ChartSeries chart_series(const SettleResult& r);

}  // namespace torvi::settle
