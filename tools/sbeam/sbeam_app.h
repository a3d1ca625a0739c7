#pragma once
// The steel small-beam and stud tool window (tool key sbeam, data file .sbm). It derives from
// the RC beam window: the base init(path) builds it through the hooks replaced here, and the
// constructor only sets the class settings.
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <optional>
#include <vector>

#include <QPointer>
#include <QString>
#include <QStringList>

#include "common/case_results.h"
#include "tools/beam/beam_app.h"
#include "tools/sbeam/sbeam_canvas.h"
#include "tools/sbeam/sbeam_view.h"
#include "tools/sbeam/joint_rules.h"
#include "tools/sbeam/sbeam_file.h"
#include "tools/sbeam/steel_calc.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QDialog;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QHBoxLayout;

namespace torvi::sbeam_app {

inline const QString APP_NAME = QStringLiteral("Ziz・間柱の設計");
inline constexpr int S_MAX_SPANS = 5;
inline constexpr int S_MAX_STRONG = 6;
inline constexpr int S_MAX_WEAK = 3;
inline const QString FILE_EXT = QStringLiteral(".sbm");
inline const QString FILE_TYPES = QStringLiteral("Zizデータ (*.sbm);;JSON (*.json);;すべて (*.*)");
inline const QString DEFL_DEFAULT_TEXT = QStringLiteral("300");

using beam_app::f0;
using beam_app::f1;
using beam_app::f2;
using beam_app::FG_LINK;
using beam_app::FG_NG;
using beam_app::ratio_str;

// An allowable stress in N/mm2 as a whole number: the fraction cut off after adding 1e-9, so a
// value that rounding leaves just below a whole number shows that number; empty for none.
QString trunc0(std::optional<double> x);

// The shell settings of the steel beam window.
CaseWindow::Settings sbeam_settings();

class SBeamApp : public beam_app::BeamApp {
    Q_OBJECT
public:
    explicit SBeamApp(QWidget* parent = nullptr);
    ~SBeamApp() override;

    // ---- class settings ----
    QStringList COMMON_KEYS{"weak_comb", "defl_limit"};
    int JOINT_MIN_N = 2;

    // ---- state ----
    // The steel result of the shown case; none after an input error.
    std::optional<sbeam::SteelResult> sresult;
    // The support type of the shown case at the last load or type change.
    QString _prev_type;

    // ---- construction hooks (sbeam_inputs.cpp, sbeam_loads.cpp) ----
    void _build_basic_tab() override;
    void _build_load_tab() override;
    void _build_result_tab() override;
    void _build_process_tab() override;

    // ---- common conditions window ----
    void _build_common_tab();
    void _load_common();
    // Writes each of the two fields that reads into every case; a limit that is not a positive
    // number is not taken.
    void _apply_common();

    // ---- case, axes and span transfer ----
    void _apply_basic() override;
    void _load_axes() override;
    void _refresh_span_tree() override;
    void _apply_axes() override;
    void _apply_span() override;
    void _resize_spans(int n) override;
    void _sync_type_ui();
    void _on_type_changed();
    void _number_axes(ojson& c);
    void _refresh_lb_state();
    void _apply_L();
    void _on_nspan_s();
    void _apply_mark();
    // The entries that hold a value the window cannot take (letters, a negative n, a deflection
    // limit of 0 or less), in creation order; the first is named on the info line.
    const QWidget* _first_unread() const;
    void _register_entries() override;

    // ---- member and end-bolt box ----
    void _build_member_inputs(QWidget* parent, QVBoxLayout* column);
    void _load_member();
    void _on_member(const QString& key);
    void _member_family_ui(const QString& family);
    void _refresh_bolt_ui();

    // ---- load pane and slots ----
    std::vector<int> _slot_index(const ojson& loads, bool weak) const;
    void edit_slot(bool weak, int k);
    void del_slot(bool weak, int k, const QString& title = QStringLiteral("荷重形"));
    // Span i takes the previous span's loads: possible (both cantilevers or neither) and chosen.
    bool _follows_previous(int i) const;

    // ---- recalculation ----
    bool _has_result() const override { return sresult.has_value(); }
    void show_info() override;

    // ---- results, diagrams, process and marks (the results window fills these) ----
    // The first form in sbeam_app.cpp: the 計算過程 tab with an empty text, the joint windows and
    // the load table window; the other bodies are empty.
    void _build_mark_tab() override;
    // The rest of the 計算結果 tab beside the member box: section box, results list, diagrams.
    void _build_result_views(QWidget* tab, QVBoxLayout* left, QHBoxLayout* body);
    // The results list of all spans from sresult (step 7 of the recalculation).
    void _fill_results();
    // The section values of the shown span (the box below the member inputs).
    void _show_section_values();
    void _show_process();
    void _show_rc_process() override {}

    // ---- standard joints and joint adjustment (the joint windows fill these) ----
    // Empty in sbeam_app.cpp until the joint windows are built.
    void _build_std_tab();
    void _build_joint_tab();

    // ---- widgets ----
    // Common conditions window.
    QPointer<screen::PanelWindow> _common_win;
    QComboBox* cb_weak_comb = nullptr;
    QLineEdit* e_defl = nullptr;
    QLabel* lbl_common_note = nullptr;
    // Basic tab: member and load-term buttons drive their hidden variables.
    std::vector<QRadioButton*> _member_rbs;
    std::vector<QRadioButton*> _load_type_rbs;
    QComboBox* cb_type = nullptr;
    QComboBox* cb_cant = nullptr;
    std::array<QComboBox*, 2> cb_sup{};
    QLabel* lbl_n_head = nullptr;
    QLabel* lbl_n_note = nullptr;
    std::vector<QLineEdit*> v_axes;            // 6
    std::vector<QWidget*> v_axis_labels;       // 6
    std::vector<std::array<QLineEdit*, 3>> v_span_rows;  // 5 x (L, lb, n)
    // Load pane (sv).
    QRadioButton* rb_mode_new = nullptr;
    QRadioButton* rb_mode_same = nullptr;
    QLineEdit* e_self_w = nullptr;
    QCheckBox* cb_self_auto = nullptr;
    QLabel* lbl_self_note = nullptr;
    QLineEdit* e_N = nullptr;
    QLabel* lbl_slot_note = nullptr;
    using Slot = beam_app::LoadSlot;
    std::vector<Slot> slots_s, slots_w;
    // Result tab: mark, print flag and the member box (mv).
    QLineEdit* sv_mark = nullptr;
    QCheckBox* sv_print = nullptr;
    QComboBox* mv_family = nullptr;
    QComboBox* mv_size = nullptr;
    std::array<QLabel*, 4> mv_dim_caps{};
    std::array<QLineEdit*, 4> mv_dims{};
    QCheckBox* mv_brace = nullptr;
    QCheckBox* mv_scallop = nullptr;
    QLineEdit* mv_scallop_r = nullptr;
    QSpinBox* mv_bolt_n = nullptr;
    QComboBox* mv_bolt_size = nullptr;
    QComboBox* cb_steel = nullptr;
    QComboBox* cb_bolt = nullptr;
    QCheckBox* cb_bolt_std = nullptr;
    QCheckBox* cb_bolt_double = nullptr;
    QCheckBox* cb_bolt_skip = nullptr;
    QWidget* _result_frame = nullptr;  // the 計算結果 tab
    // Secondary windows of the other parts.
    QPointer<screen::PanelWindow> _std_win;
    QPointer<screen::PanelWindow> _joint_win;

    // ---- results, moment diagrams, process text and mark check (sbeam_results.cpp) ----
    void _draw_on(SteelMomentCanvas* canvas, char axis);
    void _on_moment_click(const QPointF& pos, char axis);
    std::vector<std::pair<QString, QString>> _extra_notices() override;
    void show_all_sizes();
    void predict_all();
    void predict_one();
    // Adopts a size of the all-sizes list for span i and shows the case again.
    void _adopt_size(int i, const QString& label);
    sbeam_view::MarkItems _s_signature(const ojson& c, int i, const QString& label) const;
    void _on_mark_dclick(QTreeWidgetItem* item) override;
    // The result of case ci for the lists of one refresh_marks pass (calculated on a copy once
    // per pass; outside a pass, calculated afresh); nullptr when its calculation fails.
    const sbeam::SteelResult* _case_result(int ci);
    // Moment canvases by axis 's' and 'w'; cv_m is the strong-axis one.
    std::map<char, SteelMomentCanvas*> cv_ms;
    SteelMomentCanvas* cv_m = nullptr;
    QTabWidget* nb_moment = nullptr;
    // Section box values by key (sbeam_view::SECTION_KEYS) and its note line.
    std::map<QString, QLabel*> rs;
    QLabel* lbl_zx_note = nullptr;
    beam_app::Link* lnk_all_sizes = nullptr;
    beam_app::Link* lnk_predict_all = nullptr;
    QCheckBox* v_proc_all = nullptr;
    QPointer<QDialog> _sizes_win;
    QTreeWidget* tv_sizes = nullptr;

    // The joint adjustment and standard joint lists, refreshed first by refresh_marks; they may
    // take each case's result from _case_result (sbeam_joints.cpp).
    void refresh_std();
    void refresh_joints();

protected:
    void _refresh_marks_body() override;
    void _draw_moment_body() override;

private:
    void _build_process_page();
    bool _marks_pass = false;
    std::map<int, std::optional<sbeam::SteelResult>> _calc_cache;

public:

protected:
    std::vector<ojson> _initial_cases() override;
    void _add_own_menus(QMenuBar* bar) override;
    void _load_case_body() override;
    void _recalc_body() override;
    void _show_input_error(const QString& message) override;
    void _refresh_span_views_body() override;
    void _load_span_body() override;
    void _show_section_body() override;
    QString _entry_label(const QWidget* e) const override;
    // ---- data file (the file commands fill these) ----
    ojson _added_case() override;
    std::vector<ojson> _new_file_cases() override;

    // ---- data file and report on sbeam_file and sbeam_report (sbeam_files.cpp) ----
public:
    QString build_report() override;

protected:
    // The steel results of the last report, by case content (build_report).
    CaseResults<sbeam::SteelResult> report_results_;
    std::vector<ojson> _read_cases(const ojson& data) override;
    void _reset_file_values() override;
    void _read_file_values(const ojson& data) override;
    ojson _file_data() override;
    // What the file being opened gives, from the reading of its cases to the taking of its values.
    std::optional<sbeam_file::SbmData> opened_sbm_;

private:
    QWidget* load_holder_ = nullptr;  // the right half of 基本条件, where the load pane goes
    QComboBox* v_member_ = nullptr;     // hidden variables behind the member and load-term buttons
    QComboBox* v_load_type_ = nullptr;
    void _show_common_notice();
    void _sync_member_rbs();

    // ---- standard joint and joint adjustment windows (sbeam_joints.cpp) ----
public:
    // Drops the undo record of the joint window when the case list or a span list changed
    // since its batch edit and closes the all-sizes list, then shows the case.
    void load_case() override;
    std::set<std::string> _std_used();
    void _std_pick();
    void apply_std();
    void reset_std(bool all_rows);
    void import_std();
    void _std_save(const sbeam::StdTable& table, const QString& message);
    double _joint_Ra(const ojson& c, const std::string& size) const;
    QString _bolt_kind(const ojson& c) const;
    // Rebuilds the joint groups (_joint_rows) of the target cases.
    void _joint_data();
    void _fill_joint_members();
    // The positions of a batch edit ("mem", "sec" or "all"); none after the message of an empty
    // selection.
    std::optional<std::vector<std::pair<int, int>>> _joint_targets(const QString& mode);
    int _set_joints(const std::vector<sbeam_joints::JointChange>& changes);
    void apply_joint(const QString& mode);
    void auto_joint(bool all_sections);
    void undo_joint();
    void _on_joint_dclick(QTreeWidgetItem* item);
    // The results of the target cases for the lists (through _case_result).
    std::vector<sbeam_joints::CaseCalc> _case_calcs(const std::vector<int>& targets);

    QComboBox* cb_std_family = nullptr;
    QTreeWidget* tv_std = nullptr;
    QSpinBox* sp_std_n = nullptr;
    QComboBox* cb_std_size = nullptr;
    QLabel* lbl_std_sum = nullptr;
    QCheckBox* cb_joint_all = nullptr;
    QLabel* lbl_joint_sum = nullptr;
    QTreeWidget* tv_joint_sec = nullptr;
    QTreeWidget* tv_joint_mem = nullptr;
    QCheckBox* cb_joint_use_n = nullptr;
    QSpinBox* sp_joint_n = nullptr;
    QCheckBox* cb_joint_use_size = nullptr;
    QComboBox* cb_joint_size = nullptr;
    sbeam_joints::JointGroups _joint_rows;
    std::optional<sbeam_joints::UndoRecord> _joint_undo;

private:
    // The case list the undo record was made on (a reordered or newly read list is another).
    const ojson* _undo_cases = nullptr;
    // A command's status message is kept through the refresh of its own recalculation.
    // (the id of the command's hold, 0 when none).
    int _std_keep_status = 0;
    int _joint_keep_status = 0;
    int _hold_seq = 0;
    void _hold_status(int& hold);
    void _joint_message(const QString& text);
    void _drop_stale_undo();
};

}  // namespace torvi::sbeam_app

// The window of tool key sbeam, not yet initialised (the launcher calls init(path)).
torvi::ToolWindow* torvi_create_sbeam_app();
