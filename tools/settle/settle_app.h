#pragma once
// The settlement tool window (tool key settle, data file .snk) on the tool frame: foundation,
// layers and the editable soil-constant table on the left; the converged settlements, the
// conditions, the history of the passes and the convergence chart on the right. Every accepted
// edit copies the whole form into the shown case at once; the recalculation follows 400 ms after
// the last edit.
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "tools/frame/tool_frame.h"
#include "tools/settle/settle_calc.h"

class QComboBox;
class QLabel;
class QTreeWidget;

namespace torvi::settle {

class SettleChart;
class SettleInputs;
class SettleResults;

class SettleApp : public ToolFrame {
    Q_OBJECT
public:
    SettleApp();
    ~SettleApp() override;

    // Every layer's soil chooser lists an empty entry and the case's soil names.
    void _refresh_soil_list();
    // Copies the whole form into the shown case, then follows the soil choosers and the selector.
    void _apply();
    // 初期値に戻す: the shown case's soil table becomes the default table again.
    void reset_soils();
    void _draw_chart();
    // The input area (title, 設計条件, 土質定数表) and the result area (key box and three tabs).
    void _build_inputs(QWidget* parent);
    void _build_results(QWidget* parent);

    // The last successful result of the shown case, typed; none after an input error.
    const std::optional<SettleResult>& last_result() const { return calc_; }

    SettleInputs* inputs = nullptr;
    SettleResults* results = nullptr;
    // The widgets under their names in the window.
    QLabel* lbl_q = nullptr;
    QLabel* lbl_conv = nullptr;
    QLabel* lbl_cond = nullptr;
    QTreeWidget* tv_es = nullptr;
    QTreeWidget* tv_is = nullptr;
    QTreeWidget* tv_his = nullptr;
    SettleChart* cv = nullptr;
    std::vector<QComboBox*> cb_soil;
    // The six value labels keyed by ("d" or "kv", "c" or "m" or "avg").
    std::map<std::pair<QString, QString>, QLabel*> res;

protected:
    std::vector<ojson> _initial_cases() override;
    ojson _added_case() override;
    std::vector<ojson> _new_file_cases() override;
    ojson _convert_stored(const ojson& stored) override;
    void _build_input_area(QWidget* parent) override;
    void _build_result_area(QWidget* parent) override;
    bool _take_edit(const QString& key) override;
    void _fill_inputs() override;
    void _recalc_body() override;
    void _show_input_error(const QString& message) override;
    QString _report_page() override;
    QString _report_case(const ojson& c) override;

private:
    // The numeric entries with the names the engine gives their values.
    void _register_entries();
    std::optional<SettleResult> calc_;
};

}  // namespace torvi::settle

// The window of tool key settle, not yet initialised (the launcher calls init(path)).
torvi::ToolWindow* torvi_create_settle_app();
