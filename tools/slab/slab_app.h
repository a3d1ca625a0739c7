#pragma once
// The RC slab tool window (tool key slab, data file .rcs) on the tool frame. The frame's case list
// holds each slab case in its key-value form; the form is stored in the shown case only when
// needed (form_to_case: at the recalculation, before a case or file command), and one bar
// material table serves every case.
#include <map>
#include <optional>

#include "tools/frame/tool_frame.h"
#include "tools/slab/slab_calc.h"

class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QTextEdit;

namespace torvi {
class CommentTab;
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
    void _judge_cell(QLabel* c, bool ok);
    void _set_info(const std::vector<std::pair<QString, QString>>& lines);
    void _fit_width();
    void _set_detail(const SlabResult& r);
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

private:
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
