#pragma once
// The crane tool window: the tool frame with a title row (表題 and the status line) above one
// notebook of five tabs. Only 基本入力 edits the case; the shown case is calculated only while a
// result tab is open, and results are reused from a small cache keyed by the case's content and
// the judgement limit. Every calculation refills the result tabs (crane_views.cpp: check table,
// reactions, steps, jump controls) and redraws the charts and the moving-load simulation
// (crane_charts.cpp), whose canvases record what they draw (crane_canvas.h).
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tools/crane/crane_calc.h"
#include "tools/crane/crane_canvas.h"
#include "tools/crane/crane_report.h"
#include "tools/frame/tool_frame.h"

class QButtonGroup;
class QComboBox;
class QBoxLayout;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTextEdit;
class QTimer;
class QTreeWidget;

namespace torvi::screen {
class PanelWindow;
}

namespace torvi::crane {

inline const char* const APP_NAME = "クレーン走行荷重の応力計算";
inline const char* const FG_NG = "#d00000";
inline const char* const FG_OK = "#0a7a2a";
inline const char* const FG_WAIT = "#888888";
inline const std::array<const char*, 5> H_STEELS{"SS400", "SN400B", "SM400A", "SN490B", "SM490A"};
inline const char* const MSG_CHECK_INPUT = "入力値を確認してください";
inline const char* const MSG_WAITING = "（計算待ち：応力計算・変位計算・断面算定・計算過程のタブを開くと計算）";
// Entries in the calculation cache.
inline constexpr size_t CACHE_SIZE = 20;
// The moving-load simulation: the time between two ticks and the ticks of one pass.
inline constexpr int TICK_MS = 60;
inline constexpr int TICKS_PER_PASS = 200;
// Axis titles of the charts: strong, weak.
inline const std::array<const char*, 2> AX_TITLE{"強軸（鉛直 P）", "弱軸（水平 Pw）"};
inline const char* const DIR_FORWARD = "正方向";
inline const char* const DIR_REVERSED = "逆方向";

// The plot box of a chart with its value range (rounded to whole steps) and the mapping of
// girder coordinates and values to canvas pixels.
struct ChartFrame {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, xmax = 1, vmin = 0, vmax = 1;
    bool invert = true;
    double fx(double X) const { return x0 + (x1 - x0) * X / xmax; }
    double fy(double v) const {
        const double t = (v - vmin) / (vmax - vmin);
        return invert ? y0 + (y1 - y0) * t : y1 - (y1 - y0) * t;
    }
};
// A legend entry: kind ("dash", "tri", "sup", or a box for any other), colour, text.
struct LegendItem {
    QString kind, color, text;
};
// What a chart draws from: the result, the record of its axis and the canvas's drawing size.
struct ChartStart {
    const CraneResult& R;
    const AxisRecord& ax;
    double W, H;
};
// The deflection limit of a case as the window shows it: 1000 when missing, zero or unreadable.
double window_defl_limit(const ojson& c);

class CraneApp : public ToolFrame {
    Q_OBJECT
public:
    CraneApp();

    // The report document of all cases; empty: every case gets an error block.
    static std::function<QString(CraneApp&)> report_hook;
    // The engine the window calls (tests count the calls through it).
    std::function<CraneResultPtr(const ojson&)> engine = [](const ojson& c) { return calculate(c); };

    // ---- recalculation ----
    void request_calc(int delay_ms = 500);
    CraneResultPtr calc_cached(const ojson& c);
    // The case key of the cache: sorted-key JSON text and the judgement limit.
    static std::string cache_key(const ojson& c);
    bool stale() const { return _stale; }
    QString build_report() override;

    // ---- input form ----
    void _apply(const QString& key);
    void _on_count();
    void _show_rows();
    void _refresh_pw();
    void _on_family();
    void _fill_sizes(bool keep_label = true);
    void _selfwt_label();
    void _train_label();
    QString group_text() const;
    void set_status(const QString& text, const char* color);
    QString status_text() const;
    QString status_color() const;

    // ---- section window ----
    void _build_section_win();
    void _load_sections();
    void _sec_type_changed();
    void _sec_add();
    void _sec_del();
    void _sections_changed();

    // ---- result views: 断面算定, 計算過程, jump controls ----
    void _show_check(const CraneResult& R);
    void _clear_check();
    void _show_reactions(const CraneResult& R);
    void _show_process(const CraneResult& R);
    void _fill_process();
    void _build_jump(const CraneResult* R);
    void _on_jump_list(int index);
    void jump(const PosTag& tag);

    // ---- charts ----
    static double _nice_step(double span, int n = 5);
    ChartFrame _chart(ChartCanvas* cv, double x0, double y0, double x1, double y1, double xmax, double vmin,
                      double vmax, const QString& ylabel, bool invert = true);
    void _env_lines(ChartCanvas* cv, const AxisRecord& ax, const ChartFrame& f, double SectionResult::*key,
                    const QString& color, std::vector<double> dash, double width = 1.5);
    void _supports(ChartCanvas* cv, const AxisRecord& ax, const ChartFrame& f, bool strong,
                   const std::vector<double>* reactions = nullptr);
    void _gov_mark(ChartCanvas* cv, const ChartFrame& f, double W, double xg, double vlow, const QString& text);
    void _defl_mark(ChartCanvas* cv, const ChartFrame& f, double W, double vlow);
    // Clears the canvas; with a result, sizes it (at least min_w x min_h), draws the title and
    // returns what the chart draws from; without one, finishes the empty canvas. None for a
    // canvas not built.
    std::optional<ChartStart> _chart_start(ChartCanvas* cv, int axis, int min_w, int min_h, const QString& title);
    void _draw_all();
    void _draw_env();
    void _draw_env_one(int axis, char kind);
    void _draw_defl(int axis);

    // ---- moving-load simulation ----
    void _sim_controls(QWidget* parent, QBoxLayout* into);
    void _draw_sims();
    void _draw_sim(int axis);
    void _draw_dsim(int axis);
    void _legend(ChartCanvas* cv, double x, double y, const std::vector<LegendItem>& items);
    void toggle_play();
    void stop_reset();
    void _tick();
    void _stop_if_playing();
    bool playing() const { return _playing; }
    // The train number of the simulation charts of an axis record.
    int sim_train(const AxisRecord& ax) const;
    void set_position(double pos);

    CraneResultPtr crane_result;

    // 断面算定
    QLabel* lbl_member = nullptr;
    QLabel* lbl_props = nullptr;
    QFrame* check_frame = nullptr;
    QGridLayout* check_grid = nullptr;
    // The cells of the check table by row, column, spans, heading and bold font.
    using CheckCellKey = std::tuple<int, int, int, int, bool, bool>;
    std::map<CheckCellKey, QLabel*> check_cells_;
    QLabel* lbl_react_strong = nullptr;
    QLabel* lbl_react_weak = nullptr;
    // 計算過程
    QWidget* span_bar = nullptr;
    std::vector<QPushButton*> span_buttons;
    int sel_span = 0;
    QTextEdit* txt_process = nullptr;
    // Jump controls
    QHBoxLayout* jump_row = nullptr;
    QPushButton* btn_jump = nullptr;
    QComboBox* cb_jump = nullptr;
    std::vector<std::pair<std::string, PosTag>> jump_entries;
    // The governing position the 検定位置 button jumps to.
    PosTag jump_main;
    // Chart tabs: sub-notebooks of 応力計算 and 変位計算; canvases by axis (0 strong, 1 weak).
    QTabWidget* nb_stress = nullptr;
    QTabWidget* nb_defl = nullptr;
    ChartCanvas* cv_sim[2] = {nullptr, nullptr};
    ChartCanvas* cv_env[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};  // [axis][M, Q]
    ChartCanvas* cv_dsim[2] = {nullptr, nullptr};
    ChartCanvas* cv_defl[2] = {nullptr, nullptr};
    // Simulation state and its two control sets.
    QString sim_dir = QString::fromUtf8(DIR_FORWARD);
    double sim_pos = 0.0;
    double sim_end = 10.0;
    struct SimControls {
        QPushButton* play;
        QPushButton* stop;
        QComboBox* dir;
        QSlider* scale;
        QLabel* pos_label;
    };
    std::vector<SimControls> sim_sets;
    QTimer* _play = nullptr;
    int tick_ms = TICK_MS;
    int ticks_per_pass = TICKS_PER_PASS;

    QLineEdit* ent_title = nullptr;
    QLabel* lbl_status = nullptr;
    QTabWidget* nb = nullptr;
    std::vector<QWidget*> result_pages;  // 応力計算, 変位計算, 断面算定, 計算過程
    QComboBox* cb_group = nullptr;
    QSpinBox* sp_spans = nullptr;
    QSpinBox* sp_wheels = nullptr;
    QLabel* lbl_selfwt = nullptr;
    QLabel* lbl_train = nullptr;
    struct AxisRow {
        QLabel* label;
        QLineEdit* ent;
    };
    struct SpanRow {
        QLineEdit *L, *lb, *n;
    };
    struct WheelRow {
        QLabel* no;
        QLineEdit *P, *Pw, *a;
    };
    std::vector<AxisRow> axis_rows;
    std::vector<SpanRow> span_rows;
    std::vector<WheelRow> wheel_rows;

    screen::PanelWindow* judge_win = nullptr;
    screen::PanelWindow* sec_win = nullptr;
    QTreeWidget* sec_lists[2] = {nullptr, nullptr};  // H, I
    QRadioButton* sec_type_btn[2] = {nullptr, nullptr};
    QLabel* sec_dim_label[6] = {};
    QLineEdit* sec_dim[6] = {};

protected:
    void _setup_fonts() override;
    std::vector<ojson> _initial_cases() override;
    ojson _added_case() override;
    std::vector<ojson> _new_file_cases() override;
    std::vector<ojson> _read_cases(const ojson& data) override;
    void _reset_file_values() override;
    void _read_file_values(const ojson& data) override;
    void _write_file_values(ojson& data) override;
    void _add_own_menus(QMenuBar* bar) override;
    void _on_case_switch() override;

    void _build_body() override;
    void _changed(const QString& key) override;
    void _load_case_body() override;
    void _fill_inputs() override;
    void _recalc_body() override;
    void _show_input_error(const QString& message) override;
    // A case keeps numbers only: the text of an entry that does not read goes to its record, and
    // the status line says "入力値を確認してください" with no result.
    bool _records_unread() const override;
    void _show_unread(const QString& message) override;

private:
    void _register_entries();
    QWidget* build_form(QWidget* parent);
    QWidget* build_left(QWidget* parent);
    QWidget* build_right(QWidget* parent);
    void build_judge_win();
    void on_tab_changed(int index);
    void no_result();
    void fill_views();
    void build_views();
    QWidget* build_check_tab(QWidget* parent);
    QWidget* build_process_tab(QWidget* parent);
    QWidget* build_stress_tab(QWidget* parent);
    QWidget* build_defl_tab(QWidget* parent);
    ChartCanvas* canvas(QWidget* parent, std::function<void()> redraw);
    void after_draw(ChartCanvas* cv);
    void wheel_marks(ChartCanvas* cv, const AxisRecord& ax, const ChartFrame& f, int t);
    void jump_tabs();
    QString sec_label_of_case() const;
    bool on_input_tab() const;

    bool _stale = true;
    bool _playing = false;
    bool jumping_ = false;
    std::deque<std::pair<std::string, CraneResultPtr>> cache_;
};

}  // namespace torvi::crane

torvi::ToolWindow* torvi_create_crane_app();
