#pragma once
// The stiffness tool window (tool key stiff, data file .rbs): one RC beam section per case in a
// compact form that fits without scrolling, the increase factors, the final rows, the
// calculation steps and the section drawing on the right. Three menu commands change every case
// at once: 共通条件 (the calculation options), 鉄筋材料 (the layer pitch per bar size) and 標準性能
// (the standard table of concrete properties).
#include <array>
#include <vector>
#include <memory>
#include <optional>

#include <QDialog>

#include "common/form_app.h"
#include "common/materials/rebar.h"
#include "tools/stiff/stiff_calc.h"
#include "tools/stiff/stiff_std.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;

namespace torvi {
class StdRowGrid;
}

namespace torvi::stiff_draw {
class SectionCanvas;
}

namespace torvi::stiff {

// Places a settings dialog 120 px right of and 60 px below its window's top left corner.
void place_beside(QDialog* d);

// The calculation options 共通条件: the I method, the wall replacement method and the two area
// methods. cur holds i_method, aq_method, an_method and wall (the full label); after OK the
// result holds the four chosen values.
class CommonDialog : public QDialog {
    Q_OBJECT
public:
    CommonDialog(QWidget* master, const ojson& cur);
    const std::optional<ojson>& result() const { return result_; }
    enum Group { I_METHOD, WALL, AQ_METHOD, AN_METHOD };
    // The radio button of the group showing `text`, or nullptr.
    QRadioButton* button(Group group, const QString& text) const;
    QPushButton* ok_button() const { return ok_; }
    QPushButton* cancel_button() const { return cancel_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QButtonGroup* group(QWidget* parent, QLayout* lay, const QStringList& texts, const QStringList& values,
                        const QString& current, int indent);
    static QString chosen(QButtonGroup* g);
    QButtonGroup *g_i_ = nullptr, *g_wall_ = nullptr, *g_aq_ = nullptr, *g_an_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::optional<ojson> result_;
};

// The standard table 標準性能: γc and E per concrete row, ν, κ and sI. Nothing is saved here;
// after OK the result is the new table.
class StdDialog : public QDialog {
    Q_OBJECT
public:
    explicit StdDialog(QWidget* master);
    ~StdDialog() override;
    const std::optional<StdTable>& result() const { return result_; }
    // Row i of the table (table order): column 0 γc, 1 E.
    QLineEdit* entry(int row, int column) const;
    int row_count() const;
    QLineEdit* nu_entry() const { return nu_; }
    QLineEdit* kappa_entry() const { return kappa_; }
    QCheckBox* si_check() const { return si_; }
    QPushButton* reset_button() const { return reset_; }
    QPushButton* ok_button() const { return ok_; }
    QPushButton* cancel_button() const { return cancel_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fill(const StdTable& t);
    void accept_entries();
    std::vector<StdRow> rows_;
    std::unique_ptr<StdRowGrid> grid_;
    QLineEdit* nu_ = nullptr;
    QLineEdit* kappa_ = nullptr;
    double nu_value_ = 0, kappa_value_ = 0;
    QString nu_shown_, kappa_shown_;
    QCheckBox* si_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::optional<StdTable> result_;
};

class StiffApp : public FormApp {
    Q_OBJECT
public:
    explicit StiffApp(QWidget* parent = nullptr);

    // Hooks of the frame.
    ojson new_case(const QString& title) override;
    std::vector<ojson> sample_cases() override;
    ojson upgrade_case(const ojson& c) override;
    void build_inputs(QWidget* parent) override;
    ojson calculate(const ojson& c) override;
    using FormApp::steps;
    std::vector<form::Step> steps(const ojson& c, const ojson& r, bool report) override;
    void on_input_changed(const QString& key) override;
    void on_case_loaded() override;
    QString build_report() override;

    // Menu commands.
    void edit_common();
    void edit_rebar_table();
    void edit_std();
    // The shown case's bar material table over DIAS, missing pitches at their defaults.
    rebar_table::Table _rebar_table() const;

    // The section drawing of the shown result (cleared without one).
    void _draw_section();
    void _sync_drop();
    void _sync_dt_auto();
    void _fit_height();

    // The window's bar material table: that of the last opened file's first case or the last
    // 鉄筋材料 change; none before either.
    std::optional<ojson> rebar_table;
    // The automatic dt of layers 2 and 3 per side (0 top, 1 bottom).
    std::array<std::array<QLineEdit*, 2>, 2> dt_auto{};
    QLineEdit* e_drop = nullptr;
    QLabel* lbl_err = nullptr;
    QWidget* res_top = nullptr;
    QFrame* tb_phi = nullptr;
    QWidget* tb_fin = nullptr;
    stiff_draw::SectionCanvas* cv_sec = nullptr;
    // True on a screen too low for the whole form: the form then scrolls.
    bool form_scrolls = false;

protected:
    void _setup_fonts() override;
    void _build_body() override;
    void section(const QString& text) override;
    void _after_theme() override;
    void _recalc_body() override;
    void _show_input_error(const QString& message) override;
    std::function<void()> _common_command() override;
    void _add_own_menus(QMenuBar* bar) override;
    std::vector<ojson> _read_cases(const ojson& data) override;
    QString _path_after_open(const QString& opened, const ojson& data) override;
    void _read_file_values(const ojson& data) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    // A sub-frame indented 8 px under the last section heading; rows are added to it.
    QVBoxLayout* _sub();
    QHBoxLayout* _line(QVBoxLayout* sub);
    QLabel* _text(QWidget* parent, const QString& text, bool grey = false);
    void _rebar_grid();
    QLabel* _cell(QGridLayout* g, const QString& text, int row, int col, int span = 1, const QFont* font = nullptr,
                  int chars = 0);
    // The cells of the factor table and the final rows, made at the first result.
    void _build_result_cells();
    std::vector<QLabel*> phi_val_;  // the nine factor values
    std::vector<QLabel*> fin_;      // the final rows, six labels each
    const Result& typed(const ojson& c);
    struct Last {
        ojson input;
        Result result;
    };
    std::optional<Last> last_;
    std::optional<Result> shown_;  // the result the window shows, for redrawing the section
    bool imported_ = false;
};

}  // namespace torvi::stiff

torvi::ToolWindow* torvi_create_stiff_app();
