#pragma once
// The tool frame: the window of the crane, slab, settlement and liquefaction tools. It is the
// case-window shell with the frame's fonts, its body (an input area on the left, a result area
// to its right) and the inputs made by _var, whose change handler keeps the frame's contract:
// nothing while loading, else the edit taken, the data marked changed, the title refreshed and
// one recalculation scheduled after the tool's quiet time.
//
// A tool window derives from ToolFrame, sets `settings` in its constructor and supplies the
// hooks. Where each point in which the tool windows differ is given:
//   tool name, title band heading          settings.APP_NAME, settings.WA_TITLE
//   window size, minimum size              settings.GEOMETRY, settings.MIN_SIZE
//   width of the case selector             settings.CASE_CHARS (narrowed later in _after_theme)
//   font_big                               settings.FONT_BIG_PT, or _setup_fonts of its own
//   first case at start                    _initial_cases()
//   case made by 新規                      _added_case()
//   case list of 新規作成                  _new_file_cases()
//   conversion of a stored case            _convert_stored(), or _read_cases() for the whole file
//   per-process values kept in the file    _reset_file_values(), _read_file_values(), _write_file_values()
//   app, version, indent of the file       settings.APP_KEY, settings.FILE_VERSION, settings.FILE_INDENT
//   first file filter                      settings.FILE_TYPES (empty: from APP_NAME and FILE_EXT)
//   quiet time before recalculation        settings.RECALC_DELAY_MS
//   own menu-bar entries                   _add_own_menus()
//   report prefix, case separator          settings.REPORT_PREFIX, _report_separator()
//   the case writer of the report          _report_case() (a failing case gets its error block)
//   report page                            _report_page() with {{TITLE}} and {{BODY}}
// and what a window adds:
//   a body in place of the frame's         _build_body()
//   steps after the theme                  _after_theme()
//   extra keys or key order of the file    _write_file_values(), or _file_data()
//   conversion of the cases on writing     _case_to_file()
//   storing the form before leaving a case form_to_case() (called before the case commands,
//                                          data management, the file commands and the report)
//   the change handler                     _changed(), _take_edit()
//   filling the form, recalculating        _fill_inputs(), _recalc_body(), _show_input_error()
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
