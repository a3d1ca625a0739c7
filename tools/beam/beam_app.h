#pragma once
// The RC small-beam tool window (tool key beam, data file .rcb) and the frame that the steel
// beam window derives from. Construction is two-phase: the factory constructs the object, then
// init(path) builds the window through the virtual hooks below, so a derived window's versions
// of the hooks are the ones called.
#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QSpinBox>
#include <QString>
#include <QStringList>

#include "common/case_window.h"
#include "common/screen.h"
#include "core/data_file.h"
#include "tools/beam/beam_case.h"
#include "tools/beam/beam_design.h"
#include "tools/beam/beam_file.h"
#include "tools/beam/beam_format.h"
#include "tools/beam/beam_rules.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QGridLayout;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QTextEdit;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QWidget;

// The window test, which reaches the RC boxes that the steel window does not see.
class BeamAppTest;

namespace torvi {
class CommentTab;
namespace screen {
class PanelWindow;
}
}  // namespace torvi

namespace torvi::beam_app {

inline const QString APP_NAME = QStringLiteral("小梁の設計");
inline const QString FILE_EXT = QStringLiteral(".rcb");
// File dialog filters, in this order.
inline const QString FILE_TYPES = QStringLiteral("VAroデータ (*.rcb);;JSON (*.json);;すべて (*.*)");
inline constexpr char BG[] = "#dcdcdc";
inline constexpr char FG_NG[] = "#d00000";
inline constexpr char FG_LINK[] = "#1a4fb4";
inline constexpr char FG_OK[] = "#0a7a2a";
inline constexpr char FG_NOTICE[] = "#c05000";
using beam_rules::MAX_SPANS;
inline constexpr int MAX_LOADS = 10;
// Quiet time between the last accepted edit and the recalculation.
inline constexpr int RECALC_DELAY_MS = 300;

// A label in FG_LINK with a hand cursor that runs `command` on a left click.
class Link : public QLabel {
    Q_OBJECT
public:
    Link(QWidget* parent, const QString& text, std::function<void()> command);
    void set_command(std::function<void()> command) { command_ = std::move(command); }
    // Runs the command as a click does.
    void click();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::function<void()> command_;
};
Link* link(QWidget* parent, const QString& text, std::function<void()> command);

// An entry `chars` characters wide, right-aligned unless `right` is false.
QLineEdit* entry(QWidget* parent, int chars, bool right = true);
// A read-only choice of `items` at least `chars` characters wide.
QComboBox* choice(QWidget* parent, const QStringList& items, int chars);
QStringList qlist(const std::vector<std::string>& v);
// The widgets side by side on one row, reparented to it, with the rest of the row left empty.
QWidget* widget_row(QWidget* parent, std::initializer_list<QWidget*> ws);
// Shows a stored value in a read-only choice; a value not in its list is added (old files).
void show_choice(QComboBox* c, const QString& v);

// A right-aligned spin box `width` characters wide.
class SlotSpin : public QSpinBox {
    Q_OBJECT
public:
    SlotSpin(QWidget* parent, int from, int to, int increment = 1, int width = 3);
};

// The window rules without widgets (beam_rules.h), named here as the window uses them.
using beam_rules::filled_axes;
using beam_rules::MARK_ITEMS;
using beam_rules::mark_report;
using beam_rules::mark_signature;
using beam_rules::MarkGroup;
using beam_rules::MarkReport;
using beam_rules::MarkRow;
using beam_rules::mirror;
using beam_rules::next_axis;
using beam_rules::resize_spans;
using beam_rules::Signature;
using beam_rules::sync_ltab;

// What the load-shape editor is asked for.
struct LoadEditRequest {
    std::optional<ojson> load;  // none for an empty slot
    double L = 1.0;
    bool cant = false;
    char fixed = 'L';
    bool weak = false;
    bool default_both = false;  // a new load starts loaded on both sides
    bool annotate = true;       // the shape tiles carry their hints
    QString cant_word;          // the cantilever's name in the hints (empty: the editor's own)
    ojson floor_loads;
};

// Thrown by an apply step for the entry whose text does not read; the change rule shows it as an
// input error and recalculates nothing.
struct StopApply {
    const QWidget* at = nullptr;
};
// Runs the load-shape editor modally; none when cancelled.
using LoadEditor = std::function<std::optional<ojson>(QWidget* parent, const LoadEditRequest& req)>;

// One load slot of a load pane: its frame, title, figure, parameter, description and warning
// lines, and the edit and delete links.
struct LoadSlot {
    QFrame* frame = nullptr;
    QWidget* canvas = nullptr;
    QLabel* title = nullptr;
    QLabel* prm = nullptr;
    QLabel* desc = nullptr;
    QLabel* warn = nullptr;
    Link* edit = nullptr;
    Link* del = nullptr;
};

// ---- the window ----------------------------------------------------------------------

// The shell settings of the RC beam window.
CaseWindow::Settings beam_settings();


class BeamApp : public CaseWindow {
    Q_OBJECT
public:
    // Class settings; a derived window sets its own in its constructor.
    Settings settings = beam_settings();
    // The tool name and the title band's heading, as the derived window sets them.
    QString& APP_TITLE = settings.APP_NAME;
    QString& WA_TITLE = settings.WA_TITLE;
    bool USE_REBAR_TABLE = true;
    bool WEAK_LOADS = false;
    QStringList PROP_KEYS{"gamma", "E", "kdef"};

    explicit BeamApp(QWidget* parent = nullptr);
    ~BeamApp() override;

    const CaseWindow::Settings& window_settings() const override { return settings; }

    // ToolWindow
    bool has_cur() const override { return true; }
    void set_cur(int i) override { cur = i; }

    int nspans() const;

    // ---- construction hooks ----
    void _setup_fonts() override;
    virtual void _build_title_row();
    virtual void _build_basic_tab();
    virtual void _build_load_tab();
    virtual void _build_result_tab();
    virtual void _build_process_tab();
    virtual void _build_mark_tab();
    void _build_floor_tab();

    // ---- refresh operations: each runs its body, then recolours ----
    void _refresh_span_views();
    void refresh_marks();
    void load_span();
    void _draw_moment();
    void _show_section();

    // ---- operations a derived window may replace ----
    virtual void show_info();
    QString build_report() override;
    virtual std::vector<std::pair<QString, QString>> _extra_notices();
    virtual void _apply_basic();
    virtual void _load_axes();
    virtual void _refresh_span_tree();
    virtual void _apply_axes();
    virtual void _apply_span();
    virtual void _resize_spans(int n);
    virtual void _show_rc_process();
    virtual void _on_mark_dclick(QTreeWidgetItem* item);
    virtual void _apply_fc();
    virtual void _apply_span_data();
    virtual void _resolve_props(ojson& c);
    virtual void _sync_props_ui();
    virtual void _sync_rebar();
    virtual void edit_load(int k);
    virtual void del_load(int k);

    // ---- operations used unchanged ----
    QWidget* _bvar(const QString& key, const QString& kind, QWidget* widget);
    QFrame* _span_buttons(QWidget* parent);
    // A notebook page headed by the span buttons; _span_tab adds a rule and returns the body row.
    QWidget* _span_page(const QString& name);
    std::pair<QWidget*, QHBoxLayout*> _span_tab(const QString& name);
    void _rebuild_span_buttons();
    void refresh_floor(std::optional<int> sel = std::nullopt);
    void _floor_pick();
    void edit_floor(const QString& mode);
    void _sync_ltab(const std::optional<std::pair<std::string, std::string>>& rename = std::nullopt);
    // Runs an apply step; see the change rule in beam_app_inputs.cpp.
    void _changed(const std::function<void()>& apply, bool calc = true);
    void _apply_title();
    void select_span(int i);
    void _on_res_select();
    QStringList _missing_marks();
    void _refresh_markwarn();
    QString _info_text(const QStringList& info);
    // The load warnings of the shown case's own loads, "X1-X2 荷重形1：…" one per warning.
    QStringList _load_notes() const;
    void print_settings();
    void _on_comment(const QString& text, bool printout);
    void _refresh_comment_btn();
    std::pair<ojson, std::map<int, ojson>> run_auto_rebar(const ojson& setting, bool all_cases);
    void undo_auto_rebar(const std::map<int, ojson>& undo);
    void _on_nspan();
    // Recalculates at once, dropping a pending recalculation.
    void _recalc_now();
    // A result of the shown case is on screen (the kept operations ask before reading one).
    virtual bool _has_result() const { return calc.has_value(); }

    // The load-shape editor (tests install their own).
    LoadEditor load_editor;

    // ---- state ----
    int cur = 0;
    std::optional<beam::BeamCalcResult> calc;  // the same, typed (for the moment diagram)
    ojson rebar_table;
    ojson auto_rebar;
    ojson floor_loads;

    // ---- widgets ----
    QLineEdit* v_title = nullptr;
    Link* lbl_info = nullptr;
    QLabel* lbl_markwarn = nullptr;
    QTabWidget* nb = nullptr;
    CommentTab* comment_tab = nullptr;

    // Basic tab.
    struct Var {
        QString kind;  // "bool" or "str"
        QWidget* widget = nullptr;
        QString text() const;
        bool checked() const;
        void set_text(const QString& t) const;
        void set_checked(bool b) const;
    };
    std::vector<std::pair<QString, Var>> bv;  // in creation order
    const Var* bvar(const QString& key) const;
    QSpinBox* sp_nspan = nullptr;
    QComboBox* v_fc = nullptr;
    std::vector<QLineEdit*> axis_entries;                  // 17
    std::vector<std::array<QLineEdit*, 4>> span_entries;  // 16 x (L, B, D, phi)
    std::vector<QWidget*> axis_row_widgets;               // label per axis row
    std::vector<std::vector<QWidget*>> span_row_widgets;

    // Span selector, shared by three tabs.
    int v_cur = 0;
    std::vector<QFrame*> span_btn_frames;
    std::vector<QButtonGroup*> span_btn_groups;

    // Result tab.
    QTreeWidget* tv_res = nullptr;
    QWidget* moment_canvas = nullptr;
    // The click areas of the moment canvas as last drawn, (x1, y1, x2, y2, span): the canvas
    // keeps its own list and selects the span through its callback.
    std::vector<std::array<double, 5>> _span_hits;

    // Process tab.
    QTextEdit* txt_proc = nullptr;

    // Panels.
    QPointer<screen::PanelWindow> _floor_win;
    QPointer<screen::PanelWindow> _mark_win;
    QTreeWidget* tv_floor = nullptr;
    QLineEdit* v_floor_code = nullptr;
    QLineEdit* v_floor_w = nullptr;
    QTreeWidget* tv_mark = nullptr;
    QCheckBox* cb_mark_all = nullptr;
    QLabel* lbl_mark_sum = nullptr;

protected:
    void info(const QString& text);

    // The white framed grid of a load pane's slots with the measures its slots share: the
    // parameter font and width and the slot size, at least as wide as the widest title and the
    // two links.
    struct SlotGrid {
        QFont prm_font;
        int prm_w = 0;
        screen::SlotSize sz;
        QFrame* frame = nullptr;
        QGridLayout* grid = nullptr;
    };
    SlotGrid _slot_grid(QWidget* parent, const QString& widest_title);
    // A slot of the grid, not yet placed: the title in bold, the links, the figure (a double
    // click edits) beside the parameter box, the description and the warning lines; warn_inset
    // is what the warning line leaves of the slot's width.
    LoadSlot _make_slot(const SlotGrid& g, const QMargins& margins, int warn_inset, const QString& title,
                        const std::function<void()>& edit, const std::function<void()>& del);
    // A heading row: the title in bold and the note in grey beside it, added to the column.
    void _heading_row(QWidget* parent, QVBoxLayout* column, const QString& title, const QString& note);
    // Axis row k of the span grid: its label and name entry, two grid rows high.
    std::pair<QLabel*, QLineEdit*> _axis_row(QWidget* parent, QGridLayout* grid, int k);
    // The mark consistency panel: its window, the heading row with the all-cases box and the
    // summary, and the empty list (its columns are the window's own); returns the panel's column.
    QVBoxLayout* _mark_panel(const QString& heading);
    // Below the list's columns: its tags, sorting and double click, and the note under it.
    void _finish_mark_panel(QVBoxLayout* v, const QString& note_text);
    // The cases the mark list covers: all of them, or the shown one.
    std::vector<int> _mark_targets() const;
    // Fills the mark list with the groups, the first `centred` columns centred, and the summary
    // beside the heading: how many members disagree, or that none do.
    void _fill_mark_list(const std::vector<screen::ListGroup>& groups, int centred, int nbad);
    // Shows span si of case ci on tab `tab` and brings the window forward.
    void _go_to_span(int ci, int si, int tab);
    // Shows a load in a slot, or the empty slot when ld is null; `locked` greys both links (the
    // span takes the previous span's loads), an empty slot greys its delete link. With
    // `axis_in_title` the figure leaves out its own axis word.
    void _show_slot(LoadSlot& sl, const ojson* ld, const ojson& span, double L, char fixed, bool locked,
                    bool axis_in_title = false);

    std::vector<ojson> _initial_cases() override;
    void _add_own_menus(QMenuBar* bar) override;
    void _build_body() override;
    void _after_theme() override;
    void _refresh_case_list() override;
    void _load_case_body() override;
    void _recalc_body() override;
    void _show_input_error(const QString& message) override;
    ojson _added_case() override;
    std::vector<ojson> _new_file_cases() override;
    void _on_case_switch() override;
    std::vector<ojson> _read_cases(const ojson& data) override;
    void _reset_file_values() override;
    void _read_file_values(const ojson& data) override;
    ojson _file_data() override;

    // The bodies of the refresh operations.
    virtual void _refresh_span_views_body();
    virtual void _refresh_marks_body();
    virtual void _load_span_body();
    virtual void _draw_moment_body();
    virtual void _show_section_body();
    // The label of an entry as the input error names it ("固定度 左端", "X1-X2 L").
    virtual QString _entry_label(const QWidget* e) const;
    // The numeric entries of the window (at the end of the construction of the body).
    virtual void _register_entries();
    // A case keeps numbers only: the text of an entry that does not read goes to its record
    // (names "bv:{key}", "span{k}.{item}" and "s{k}.{item}" for span k), and the summary is the
    // window's own "{label} を確認してください".
    bool _records_unread() const override;
    QString _unread_message(const QString& label, const QString& text) const override;
    bool _record_entry_alive(const QString& name) const override;

private:
    // The RC inputs and result boxes, which the steel window replaces with its own.
    void edit_auto_rebar();
    void edit_rebar_table();
    void edit_std_props();
    void _update_dt();
    std::optional<QString> _prev_bt;
    // The standard property entries (gamma, E, kdef) of the basic tab.
    std::map<QString, QLineEdit*> prop_entries;

    // Load tab (sv).
    QLabel* lbl_state = nullptr;
    QRadioButton* rb_new = nullptr;
    QRadioButton* rb_same = nullptr;
    QLineEdit* e_self_w = nullptr;
    QCheckBox* cb_self_auto = nullptr;
    QLineEdit* e_add_top = nullptr;
    QLineEdit* e_add_bot = nullptr;
    QLabel* lbl_loadterm = nullptr;
    std::vector<LoadSlot> load_slots;

    // Result tab: bars, stirrups, mark and the section box.
    QComboBox* cb_main_dia = nullptr;
    QComboBox* cb_st_dia = nullptr;
    QLabel* lbl_main_def = nullptr;
    QLabel* lbl_st_def = nullptr;
    // (side 0 top / 1 bot, position 0..2, layer 0..2)
    std::map<std::tuple<int, int, int>, QLineEdit*> bar_vars;
    std::map<std::pair<int, int>, QLabel*> dt_lbls;
    SlotSpin* sp_st_n = nullptr;
    SlotSpin* sp_st_s = nullptr;
    QLineEdit* e_mark = nullptr;
    QCheckBox* cb_printout = nullptr;
    QFrame* sec_pane = nullptr;
    std::array<QLabel*, 3> sec_heads{};
    std::map<std::pair<int, int>, QLabel*> sec_cells;  // (row 1..9, column 0..2)

    void _write_bvar(const QString& key, const ojson& value);
    // While an entry does not read: the input error line, and no results.
    void _show_unread_entry(const QWidget* e);
    QGridLayout* basic_right_ = nullptr;
    // The file being opened, between reading its cases and taking its values.
    std::optional<beam_file::RcbData> opened_;
    friend class ::BeamAppTest;
};

}  // namespace torvi::beam_app

// The window of tool key beam, not yet initialised (the launcher calls init(path)).
torvi::ToolWindow* torvi_create_beam_app();
