#pragma once
// The liquefaction tool window: the tool frame with a title row and one notebook of eight tabs,
// the soil grid and the calculation conditions as inputs, the judgement, the process text, the
// charts and beta as results. Every accepted edit copies the whole form into the shown case as
// typed texts; the recalculation judges a numeric copy of it.
#include <optional>

#include "tools/frame/tool_frame.h"
#include "tools/liq/liq_calc.h"
#include "tools/liq/liq_form.h"

class QLabel;
class QLineEdit;
class QTabWidget;

namespace torvi::liq {

class LiqResults;
class SoilGrid;

class LiqApp : public ToolFrame {
    Q_OBJECT
public:
    LiqApp();

    // Copies the whole form into the shown case.
    void _apply();
    // The numeric copy of the shown case (InputError naming the grid No. of a bad layer).
    ojson _case_num() const;
    // Shows the lines of a text on one line, joined by " ／ ".
    void _err(const QString& text);
    // Redraws the five charts from the last result (none after an input error).
    void _draw_charts();

    // The result of the last successful recalculation of the shown case.
    std::optional<LiqResult> liq_result;

    QLineEdit* ent_title = nullptr;
    QLabel* lbl_err = nullptr;
    QTabWidget* nb = nullptr;
    SoilGrid* grid = nullptr;
    LiqResults* res = nullptr;

protected:
    void _setup_fonts() override;
    std::vector<ojson> _initial_cases() override;
    ojson _added_case() override;
    std::vector<ojson> _new_file_cases() override;
    ojson _convert_stored(const ojson& stored) override;
    ojson _case_to_file(const ojson& c) override;
    QString _report_page() override;
    QString _report_case(const ojson& c) override;

    void _build_body() override;
    void _fill_inputs() override;
    bool _take_edit(const QString& key) override;
    // A layer of a case that does not convert, in the words of the window (its grid No.).
    std::optional<QString> unread_error(const ojson& c) const override;
    void _recalc_body() override;
    void _show_input_error(const QString& message) override;

private:
    QWidget* build_conditions(QWidget* parent);
    // The four entries of grid row k among the numeric entries of the window.
    void _register_row(int k);
    void draw_charts_now();
    void row_inserted();
};

}  // namespace torvi::liq

torvi::ToolWindow* torvi_create_liq_app();
