#pragma once
// The form-tool frame: the window of the tools whose input is one scrolling form of labelled
// fields bound to case keys (bond, stiffness, joint). A tool derives from FormApp, sets its
// settings in its constructor and overrides the hooks; the factory then calls init(path).
#include <map>
#include <vector>

#include <QFont>
#include <QPointer>
#include <QSize>
#include <QStringList>

#include "common/form_model.h"
#include "common/case_window.h"

class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTabWidget;
class QTextEdit;
class QTimer;
class QTreeWidget;

namespace torvi {

class FormApp : public CaseWindow {
    Q_OBJECT
public:
    // Class settings; a tool sets them in its constructor.
    struct Settings : CaseWindow::Settings {
        int LEFT_WIDTH = 520;  // width of the scrolling input column
        Settings() {
            APP_NAME = "検討";
            FILE_EXT = ".dat";
            APP_KEY = "Form";
            GEOMETRY = QSize(1300, 800);
            MIN_SIZE = QSize(1100, 680);
            CASE_CHARS = 30;
            RECALC_DELAY_MS = FormApp::RECALC_DELAY_MS;
            RECALC_KEEPS_PENDING = true;
        }
    };

    // One registered input: its kind, its widget and how to read and write it.
    struct Var {
        form::Kind kind;
        QWidget* widget;
        std::function<QString()> text;        // the current content (check: "1"/"0")
        std::function<void(const ojson&)> show;  // fills the widget from a stored value
    };

    static constexpr int RECALC_DELAY_MS = 350;
    static constexpr const char* FG_NG = "#d00000";
    static constexpr const char* FG_OK = "#0a6a2a";

    explicit FormApp(QWidget* parent = nullptr);
    ~FormApp() override;

    const CaseWindow::Settings& window_settings() const override { return settings; }

    // Hooks
    virtual ojson new_case(const QString& title) = 0;
    virtual std::vector<ojson> sample_cases();
    virtual void build_inputs(QWidget* parent);
    virtual ojson calculate(const ojson& c) = 0;
    virtual form::Summary summary(const ojson& c, const ojson& r);
    virtual std::vector<form::Table> result_tables(const ojson& c, const ojson& r);
    virtual std::vector<form::Step> steps(const ojson& c, const ojson& r);
    // The steps for the window (report false) or for the report (report true); the default
    // gives the same lines to both.
    virtual std::vector<form::Step> steps(const ojson& c, const ojson& r, bool report);
    virtual ojson upgrade_case(const ojson& c);
    virtual void on_input_changed(const QString& key);
    virtual void on_case_loaded();

    // Steps a tool may extend or replace.
    // (_build_menu and _build_toolbar are the shell's, CaseWindow.)
    void _setup_fonts() override;
    void _build_body() override;
    virtual void section(const QString& text);
    virtual void _ensure_tabs(const QStringList& names);
    QString build_report() override;

    // Form builders (for build_inputs).
    void note(const QString& text);
    QWidget* field(const QString& label, const QString& key, const QString& kind = "num", const QString& unit = {},
                   const QStringList& values = {}, int width = 8, const QString& text = {});
    QFrame* grid_field(const QStringList& row_labels, const QStringList& col_labels, const QString& keyfmt,
                       const QString& kind = "iopt", int width = 6);
    // Every change of the input's content, typed or made by the tool, is an edit (_on_var); a
    // tool that writes inputs or refills a combo box's list itself sets _loading around it.
    QWidget* field_raw(QWidget* parent, const QString& key, const QString& kind = "num", const QStringList& values = {},
                       int width = 8, const QString& text = {});

    // Every change of an input's content comes here. A numeric entry whose text does not read
    // stores the text as typed: the case holds what the entry shows, and no result is made of it.
    void _on_var(const QString& key);
    // The label that names an input in the summary of an entry that does not read (the field's
    // label; by default the label beside its widget).
    void set_entry_label(const QString& key, const QString& label);
    QString entry_label(const QString& key) const;
    // The first numeric input of a case whose stored value is a text that does not read.
    std::optional<QString> unread_error(const ojson& c) const override;

    ojson& current() { return case_(); }

    Settings settings;
    std::map<QString, Var> vars;
    std::vector<QString> var_order;  // registration order
    QWidget* inner = nullptr;
    QGridLayout* inner_grid = nullptr;
    int _row = 0;
    QLabel* lbl_sum = nullptr;
    // The right notebook of the frame's body. A tool whose body has an input notebook of its own
    // keeps that one here and its results in rnb.
    QTabWidget* nb = nullptr;
    // The result notebook (the frame's body makes it the same as nb); recalc keeps its tabs.
    QTabWidget* rnb = nullptr;
    std::map<QString, QWidget*> tabs;
    QTextEdit* txt_steps = nullptr;
    QScrollArea* form_scroll = nullptr;
    QFont font_mono_;

protected:
    // The wheel over a combo box of the form scrolls the form instead of changing the value.
    bool eventFilter(QObject* obj, QEvent* e) override;

    std::vector<ojson> _initial_cases() override;
    void _add_own_menus(QMenuBar* bar) override;
    // The command of the menu entry 共通条件; empty (the default) gives the frame's window of the
    // judgement limit. A tool without a use for the limit puts its own dialog there.
    virtual std::function<void()> _common_command();
    void _load_case_body() override;
    void _recalc_body() override;
    // "入力エラー：" and the message in the summary line, and no table or step of another value.
    void _show_input_error(const QString& message) override;
    ojson _added_case() override;
    std::vector<ojson> _new_file_cases() override;
    ojson _convert_stored(const ojson& stored) override;
    void _reset_file_values() override;
    void _read_file_values(const ojson& data) override;
    void _write_file_values(ojson& data) override;

    // The look of a result table's rows once their texts are written (alignment, colours in the
    // theme's colours, row tags, column widths): the frame centres every cell, bands the odd rows
    // and shows the NG rows in red.
    virtual void _style_table(QTreeWidget* tree, const form::Table& t);

private:
    void fill_table(QTreeWidget* tree, const form::Table& t);
    std::map<QString, QString> entry_labels_;
    QTabWidget* result_notebook() const { return rnb ? rnb : nb; }
};

}  // namespace torvi
