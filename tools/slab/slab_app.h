#pragma once
// The RC slab tool window (tool key slab, data file .rcs) on the tool frame. The frame's case list
// holds each slab case in its key-value form; the form is stored in the shown case only when
// needed (form_to_case: at the recalculation, before a case or file command), and one bar
// material table serves every case.
#include <map>
#include <optional>
#include <vector>

#include <QPointer>

#include "tools/frame/tool_frame.h"
#include "tools/slab/slab_calc.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QTextEdit;

namespace torvi {
class CommentTab;
namespace screen {
class PanelWindow;
}
}

namespace torvi::slab {

class SlabApp : public ToolFrame {
    Q_OBJECT
public:
    inline static const QString APP_NAME = QStringLiteral("スラブの設計");
    inline static const QString AUTO_LABEL = QStringLiteral("自動設定");
    inline static const QString BG_RESULT = QStringLiteral("#dcdcdc");
    inline static const QString FG_NG = QStringLiteral("#d00000");
    inline static const QString FG_LINK = QStringLiteral("#1a4fb4");

    SlabApp();
    ~SlabApp() override;

    // Stores the form in the shown case. Every field that reads is stored; a field that does not
    // read keeps its stored value, and the input error raised at the end names the first of them.
    void form_to_case() override;
    // Stores the form (an input error: its box, nothing written), copies the table into every case
    // and writes the file.
    bool _write(const QString& path) override;
    // Fills the form from the shown case and recalculates.
    void load_case_to_form() { load_case(); }
    // Puts a copy of the window's bar material table into every case.
    void _sync_rebar();
    // 鉄筋材料: the bar material dialog on the window's table; a changed table marks the data
    // changed and reloads the form (which copies it into every case).
    void edit_rebar_table();
    // 標準性能: the slab concrete table's dialog; the rows are saved for this PC (a failure to
    // write warns, the rows still hold for this process) and every automatic case takes them.
    void edit_std_props();
    // The sizes of every bar the case names grouped by grade ("D10・D13 SD295").
    static QString _used_grades(const SlabInput& c);
    // The grey-out rules of the bar table, then the derived second-layer distances.
    void _bar_states();
    void _show_dt2();
    void _prop_states();
    // The E entry's text: E in short general form when above 0, else the older derived value.
    static QString _e_text(const SlabInput& c);
    // The lines of the notice on the grades of older files, and the box showing them.
    void _notice_old_grades(const std::vector<SlabInput>& cs);

    // The shown case, typed.
    SlabInput shown() const { return SlabInput::from_dict(case_()); }
    const std::optional<SlabResult>& last_result() const { return calc_; }

    ojson rebar_table;
    QFont font_link;  // the default family at 10 pt, underlined, for the link labels
    QTabWidget* nb = nullptr;
    CommentTab* comment_tab = nullptr;
    QLabel* lbl_grade = nullptr;
    QPlainTextEdit* txt_steps = nullptr;
    // The result panel: the bending grid's cells by (row name, position), the second grid's
    // value, rule and verdict cells by item name, the overall verdict and the message area.
    std::map<std::pair<QString, QString>, QLabel*> cell;
    std::map<QString, QLabel*> val, rule, verdict;
    QLabel* lbl_judge = nullptr;
    QTextEdit* txt_info = nullptr;

    void _build_result_panel(QWidget* parent);
    void _show_results(const SlabResult& r);
    void _clear_results();
    // The value cells and the verdict emptied, the texts left.
    void _clear_cells();
    void _judge_cell(QLabel* c, bool ok);
    void _set_info(const std::vector<std::pair<QString, QString>>& lines);
    void _fit_width();
    void _set_detail(const SlabResult& r);
    // ---- the ratio list, the bar prediction and the two panels ----
    // One case of the calculation of all cases: its index, the case read, its result (none when
    // it does not calculate).
    struct CalcRow {
        int index = 0;
        SlabInput c;
        std::optional<SlabResult> r;
    };
    // One change of a bulk edit: case index, position, new first and second layer (none: kept).
    struct BarChange {
        int index = 0;
        std::string pos;
        std::optional<BarValue> b1, b2;
    };
    // One changed place and its values before the change.
    struct UndoPlace {
        int index = 0;
        std::string pos;
        BarValue b1, b2;
    };
    // 検定比一覧: every case calculated, one row each, built once.
    void show_ratio_list();
    // 配筋の予測: the automatic spacings of the shown case fixed as numbers in the form.
    void predict_bars();
    // The recalculation, then (once the window is idle) both panels refreshed, a failed
    // recalculation too.
    void recalc() override;
    void reorder_cases(const std::vector<int>& order) override;
    void new_file() override;
    void open_file(const QString& path = {}) override;
    QString build_report() override;
    // Stores the form (errors ignored), copies the bar table into every case and calculates each.
    std::vector<CalcRow> _calc_all();
    static QString _pos_text(const SlabInput& c, const SlabResult* r, std::string_view pos);
    static std::optional<double> _max_ratio(const SlabResult* r);
    QTreeWidget* _tree(QWidget* parent, const QStringList& heads, const std::vector<int>& widths, int height = 12,
                       const std::vector<int>& left = {});
    void refresh_marks();
    void refresh_adjust();
    void _goto_from(QTreeWidgetItem* item);
    void apply_adjust(const QString& mode);
    int _set_bars(const std::vector<BarChange>& changes);
    void undo_adjust();

    QPushButton* lnk_ratio = nullptr;
    QPushButton* lnk_predict = nullptr;
    QPointer<QWidget> ratio_win;  // the last ratio list opened
    screen::PanelWindow* _mark_win = nullptr;
    screen::PanelWindow* _adj_win = nullptr;
    QTreeWidget* tv_mark = nullptr;
    QTreeWidget* tv_adj = nullptr;
    QLabel* lbl_mark_count = nullptr;
    QLabel* lbl_adj_status = nullptr;
    QRadioButton* rb_by_mark = nullptr;
    QRadioButton* rb_by_t = nullptr;
    std::map<std::string, QCheckBox*> adj_pos;
    QCheckBox* adj_l1 = nullptr;
    QCheckBox* adj_l2 = nullptr;
    QComboBox* adj_bar1 = nullptr;
    QComboBox* adj_sp1 = nullptr;
    QComboBox* adj_bar2 = nullptr;
    QComboBox* adj_sp2 = nullptr;
    QPushButton* btn_adj_grp = nullptr;
    QPushButton* btn_adj_all = nullptr;
    QPushButton* btn_adj_undo = nullptr;
    // The groups of the last adjustment refresh: key and cases.
    std::vector<std::pair<QString, std::vector<CalcRow>>> _adj_rows;
    std::optional<std::vector<UndoPlace>> _adj_undo;
    // How many times the panels' lists were refilled (tests count the idle refreshes with it).
    int panel_refreshes = 0;

    std::map<QString, QSpinBox*> spins;  // count boxes by key (n_pos, n2_pos)
    std::map<QString, QCheckBox*> bv;    // use_count, use_multi, dt2_top_manual, dt2_bot_manual

protected:
    std::vector<ojson> _initial_cases() override;
    ojson _added_case() override;
    std::vector<ojson> _new_file_cases() override;
    std::vector<ojson> _read_cases(const ojson& data) override;
    void _reset_file_values() override;
    void _read_file_values(const ojson& data) override;
    void _setup_fonts() override;
    void _after_theme() override;
    void _add_own_menus(QMenuBar* bar) override;
    void _build_input_area(QWidget* parent) override;
    void _build_result_area(QWidget* parent) override;
    void _changed(const QString& key) override;
    void _fill_inputs() override;
    void _recalc_body() override;
    void _show_input_error(const QString& message) override;
    void _on_case_switch() override;
    // A case keeps numbers only: the text of an entry that does not read is noted in its record,
    // which every store of the form keeps; the summary is the form's "{label} の値が不正です：{text}".
    bool _records_unread() const override;
    QString _unread_message(const QString& label, const QString& text) const override;

private:
    // The case record of a typed case, keeping the record of its entries that do not read.
    static void _store(ojson& record, const SlabInput& c);
    void _register_entries();
    // p only for a cantilever slab, Ly not for the three one-way supports.
    void _support_states();
    void _build_panels();
    void _build_mark_panel();
    void _build_adjust_panel();
    void _refresh_marks_body();
    void _refresh_adjust_body();
    void _adj_info(const QString& text);
    void _adj_status(const QString& text, const QString& colour);
    void _schedule_panels();
    void _align_pgrids();
    QPushButton* link(QWidget* parent, const QString& text);
    bool panels_pending_ = false;
    bool replacing_list_ = false;  // a new file or an opened one replaces the case list
    size_t known_count_ = 0;       // the number of cases when the list was last shown
    // The value lines' symbol labels and entries, and the bar table's column cells, for _align_pgrids.
    std::vector<std::pair<QLabel*, QWidget*>> pgrid_entries_[2];
    QWidget* bar_cols_[2] = {nullptr, nullptr};
    void add_spin(const QString& key, QSpinBox* box);
    void add_radio(const QString& key, QButtonGroup* group);
    std::optional<SlabResult> calc_;
    // What the file being opened holds beside its cases (taken by _read_file_values).
    std::optional<ojson> opened_table_;
    bool opened_had_table_ = false;
};

}  // namespace torvi::slab

// The window of tool key slab, not yet initialised (the launcher calls init(path)).
torvi::ToolWindow* torvi_create_slab_app();
