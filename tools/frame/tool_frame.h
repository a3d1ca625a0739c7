#pragma once
// The tool frame: the window of the crane, slab, settlement and liquefaction tools. It is the
// case-window shell with the frame's fonts, its body (an input area on the left, a result area
// to its right) and the inputs made by _var, whose change handler keeps the frame's contract:
// nothing while loading, else the edit taken, the data marked changed, the title refreshed and
// one recalculation scheduled after the tool's quiet time.
//
// A tool window derives from ToolFrame, sets `settings` in its constructor and supplies the case
// hooks of CaseWindow (_initial_cases, _added_case, _new_file_cases, _convert_stored,
// _recalc_body, _show_input_error, _report_case, _fill_inputs) and its two areas, or a body of
// its own in place of the frame's.
#include <functional>
#include <map>

#include "common/case_window.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace torvi {

class ToolFrame : public CaseWindow {
    Q_OBJECT
public:
    struct Settings : CaseWindow::Settings {
        // Size of font_big in points (bold); 0: the window has no big font of its own.
        double FONT_BIG_PT = 13;
    };

    // One input: its widget and how its text is read and written.
    struct Var {
        QWidget* widget = nullptr;
        std::function<QString()> get;              // a check box reads "1" or "0"
        std::function<void(const QString&)> set;   // a check box takes "1" (or "true") as on
    };

    explicit ToolFrame(QWidget* parent = nullptr);
    ~ToolFrame() override;

    const CaseWindow::Settings& window_settings() const override { return settings; }

    // Registers an entry, check box or combo box as the input `key` and returns it. Every change
    // of its content, typed or written by the tool, calls _changed(key).
    template <class W>
    W* _var(const QString& key, W* widget) {
        register_var(key, widget);
        return widget;
    }
    QString var_text(const QString& key) const;
    // Writes an input under the loading flag: filling the form is never an edit.
    void show_var(const QString& key, const QString& text);

    Settings settings;
    std::map<QString, Var> v;
    QWidget* body = nullptr;  // the frame's body (null when the tool builds its own)
    QFont font_mono_;

protected:
    void _setup_fonts() override;
    // The frame's body: 8 px margins left, right and bottom, none at the top; the input area on
    // the left and the result area filling the rest.
    void _build_body() override;
    virtual void _build_input_area(QWidget* parent);
    virtual void _build_result_area(QWidget* parent);

    // The change handler of every input.
    virtual void _changed(const QString& key);
    // Takes an edit into the shown case; false when the input does not read (the edit is then
    // not accepted: nothing is marked or scheduled). A tool that stores at the recalculation, or
    // in form_to_case, keeps the default, which accepts every edit.
    virtual bool _take_edit(const QString& key);

    // load_case: _fill_inputs under the loading flag, then the case list and the recalculation.
    void _load_case_body() override;
    virtual void _fill_inputs() = 0;

private:
    void register_var(const QString& key, QWidget* widget);
};

}  // namespace torvi
