#pragma once
// The joint tool window (tool key rcjoint, data file .rcj): the form-tool frame with a body of
// its own: a header row, the input notebook (柱入力, 梁入力, 直接入力) on the left and the result
// notebook with the plan (平面配置) on the right, the rules that grey out the inputs the shown
// case does not use, and a larger common conditions window.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include "common/form_app.h"
#include "tools/rcjoint/joint_calc.h"
#include "tools/rcjoint/joint_case.h"

class QCheckBox;
class QGridLayout;

namespace torvi::screen {
class PanelWindow;
}

namespace torvi::rcjoint {

// The canvas of the plan: it paints a list of drawing operations that tests can read.
class PlanCanvas : public QWidget {
    Q_OBJECT
public:
    enum class Font { Normal, Bold, Small };
    struct Op {
        enum Kind { Line, Rect, Text } kind = Line;
        std::vector<QPointF> pts;  // Line: a polyline; Rect: two corners; Text: the anchor point
        QString color = "#000";
        double width = 1;
        bool dash = false;
        QString text;    // Text: lines separated by "\n", centred on each other
        QString anchor;  // Text: nw, n, ne, w, center, e, sw, s, se
        Font font = Font::Normal;
    };
    explicit PlanCanvas(QWidget* parent = nullptr);
    std::vector<Op> ops;
    std::function<void()> on_resize;
    // The rectangle a text operation covers on the canvas.
    QRectF text_rect(const Op& op) const;
    QFont font_of(Font f) const;
    QFont bold, small;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
};

class JointApp : public FormApp {
    Q_OBJECT
public:
    explicit JointApp(QWidget* parent = nullptr);

    // Key lists of the enabled-state rules.
    static const std::vector<QString> ALWAYS_KEYS, SEC_KEYS, OV_KEYS, G_KEYS;

    ojson new_case(const QString& title) override;
    std::vector<ojson> sample_cases() override;
    ojson calculate(const ojson& c) override;
    form::Summary summary(const ojson& c, const ojson& r) override;
    std::vector<form::Table> result_tables(const ojson& c, const ojson& r) override;
    using FormApp::steps;
    std::vector<form::Step> steps(const ojson& c, const ojson& r) override;
    QString build_report() override;
    ojson upgrade_case(const ojson& c) override;
    void on_input_changed(const QString& key) override;
    void on_case_loaded() override;
    void _ensure_tabs(const QStringList& names) override;

    // The list values of the shown case written into it and shown in its inputs.
    void _sync_lists();
    // The enabled states, the mark choices, the computed dt labels and the plan.
    void _refresh_view();
    void _set_state(QWidget* w, bool on);
    std::optional<std::set<char>> _uses(const QString& key) const;
    std::map<char, bool> _active_uses() const;
    void _set_skip(const QString& key);
    void _set_lists(const ojson* cols, const ojson* beams);
    void edit_rebar_table();
    // 柱リスト (kind "col") and 梁リスト (any other kind): the list editor on the shown case's list,
    // whose result goes into every case.
    void edit_list(const QString& kind);
    // SS7読込: the result CSV files read into the lists, then, when the user agrees, one case
    // per joint merged into the case list.
    void import_ss7();
    void _show_common();
    void _draw_plan();
    static double _num(const ojson* v, double def = 0.0);
    static const ojson* _beam_result(const ojson& result, char side);

    // The Part's input notebook `nb` (nb and rnb of the frame are the result notebook).
    QTabWidget* input_nb = nullptr;
    struct CalcLbl {
        QLabel* label;
        QString kind;  // "beam" or "gua"
        char side;     // beam: L, R, U, D; gua: the direction
        QString sign;  // gua: pos or neg
        QString key;
    };
    std::vector<CalcLbl> _calc_lbls;
    std::map<std::pair<char, QString>, QLabel*> _dt_lbls;
    std::map<char, std::vector<QWidget*>> _beam_w;
    std::map<char, QLabel*> _beam_none;
    std::map<QString, std::vector<QWidget*>> _col_w;
    QComboBox* _col_name = nullptr;
    QWidget* _plan_tab = nullptr;
    PlanCanvas* _plan_cv = nullptr;
    std::map<QString, QCheckBox*> _skip_v;
    QPointer<screen::PanelWindow> _judge_win;
    // The row styling of the result trees: SS7 comparison rows grey and never NG, banded like
    // the row above them; the bands alternate over the main rows; fixed column widths. The NG
    // rows are those of the table given, else those the rows' tags name.
    void _style_trees();
    void _style_table(QTreeWidget* tree, const form::Table& t) override;
    void _style_tree(QTreeWidget* tree, const std::vector<int>* ng_rows);
    static constexpr int COL_FIRST_PX = 290, COL_REST_PX = 92;
    static constexpr const char* SS7_FG = "#666";
    static constexpr const char* ODD_BG = "#f4f6fa";
    // How many times the plan was drawn (tests see a redraw before the recalculation).
    int plan_draws = 0;

protected:
    void _setup_fonts() override;
    void _add_own_menus(QMenuBar* bar) override;
    void _build_body() override;
    void _recalc_body() override;
    void _show_input_error(const QString& message) override;
    void _after_theme() override;

private:
    void _build_col_tab();
    void _build_beam_tab();
    void _build_override_tab();
    void _build_plan_tab();
    void _build_common(QWidget* holder);
    QLabel* _lbl(QGridLayout* g, const QString& text, int row, int col);
    QWidget* _ent(QGridLayout* g, const QString& key, int row, int col, const QString& kind = "num", int width = 7,
                  const QStringList& values = {}, int colspan = 1);
    QLabel* _unit(QGridLayout* g, const QString& text, int row, int col, int colspan = 1);
    void _set_calc_labels();
    void _set_combo_items(QComboBox* cb, const QStringList& items, const QString& shown);
    // The typed result whose record is r: the one of the last calculation when it matches, so
    // the hooks after a recalculation never calculate again.
    const CalcResult& _typed(const ojson& c, const ojson& r);
    std::optional<std::pair<ojson, CalcResult>> _last;
};

}  // namespace torvi::rcjoint

torvi::ToolWindow* torvi_create_rcjoint_app();
