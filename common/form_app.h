#pragma once
// The form-tool frame: the window of the tools whose input is one scrolling form of labelled
// fields bound to case keys (bond, stiffness, joint). A tool derives from FormApp, sets its
// settings in its constructor and overrides the hooks; the factory then calls init(path).
#include <map>
#include <vector>

#include <QFont>
#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QStringList>

#include "common/form_model.h"
#include "common/tool_window.h"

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

class FormApp : public QMainWindow, public ToolWindow {
    Q_OBJECT
public:
    // Class settings; a tool sets them in its constructor.
    struct Settings {
        QString APP_NAME = "検討";
        QString FILE_EXT = ".dat";
        QString APP_KEY = "Form";
        QSize GEOMETRY{1300, 800};
        int LEFT_WIDTH = 520;
        QString WA_TITLE;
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

    // ToolWindow
    void init(const QString& path) override;
    QMainWindow* main_window() override { return this; }
    QString app_name() const override { return settings.APP_NAME; }
    int case_count() const override { return int(cases.size()); }
    QString case_title(int i) const override;
    void reorder_cases(const std::vector<int>& order) override;
    int idx() const override { return idx_; }
    void set_idx(int i) override { idx_ = i; }
    bool dirty() const override { return dirty_; }
    void set_dirty(bool d) override { dirty_ = d; }
    QString path() const override { return path_; }
    QComboBox* cb_case() const override { return cb_case_; }
    std::optional<QFont> font_bold() const override { return font_bold_; }
    void load_case() override;
    void update_title() override { _update_title(); }
    void recalc() override;

    // Hooks
    virtual ojson new_case(const QString& title) = 0;
    virtual std::vector<ojson> sample_cases();
    virtual void build_inputs(QWidget* parent);
    virtual ojson calculate(const ojson& c) = 0;
    virtual form::Summary summary(const ojson& c, const ojson& r);
    virtual std::vector<form::Table> result_tables(const ojson& c, const ojson& r);
    virtual std::vector<form::Step> steps(const ojson& c, const ojson& r);
    virtual ojson upgrade_case(const ojson& c);
    virtual void on_input_changed(const QString& key);
    virtual void on_case_loaded();

    // Steps a tool may extend or replace.
    virtual void _setup_fonts();
    virtual void _build_menu();
    virtual void _build_toolbar();
    virtual void _build_body();
    virtual void section(const QString& text);
    virtual void _ensure_tabs(const QStringList& names);
    virtual void open_file(const QString& path = {});
    virtual QString build_report();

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

    // Case commands, data file and report.
    void _refresh_case_list();
    void goto_case(int i);
    void add_case();
    void dup_case();
    void del_case();
    void _update_title();
    bool _confirm_discard();
    QString _filetypes() const;
    void new_file();
    bool save();
    bool save_as();
    bool _write(const QString& path);
    void on_exit();
    void show_report();
    void preview_report();
    void save_report();

    // Every change of an input's content comes here.
    void _on_var(const QString& key);

    ojson& current() { return cases[size_t(idx_)]; }

    Settings settings;
    std::vector<ojson> cases;
    ojson result;  // null after an input error
    std::map<QString, Var> vars;
    std::vector<QString> var_order;  // registration order
    QWidget* inner = nullptr;
    QGridLayout* inner_grid = nullptr;
    int _row = 0;
    QLabel* lbl_sum = nullptr;
    QTabWidget* nb = nullptr;
    std::map<QString, QWidget*> tabs;
    QTextEdit* txt_steps = nullptr;
    QLabel* lbl_count = nullptr;
    QFrame* toolbar = nullptr;
    QScrollArea* form_scroll = nullptr;
    QFont font_big_, font_small_, font_mono_;
    bool _loading = true;
    QTimer* _after = nullptr;
    // How many times recalc() has run (tests count recalculations with it).
    int recalc_count = 0;

protected:
    void closeEvent(QCloseEvent* e) override;
    // The wheel over a combo box of the form scrolls the form instead of changing the value.
    bool eventFilter(QObject* obj, QEvent* e) override;

    // Recolours the window after a refresh once the theme is installed.
    void recolor_after_refresh();

private:
    void fill_table(QTreeWidget* tree, const form::Table& t);
    int idx_ = 0;
    bool dirty_ = false;
    QString path_;
    QComboBox* cb_case_ = nullptr;
    QFont font_bold_;
    QWidget* central_ = nullptr;
    bool closing_ok_ = false;
    bool themed_ = false;
};

}  // namespace torvi
