#pragma once
// The crane tool window: the tool frame with a title row (表題 and the status line) above one
// notebook of five tabs. Only 基本入力 edits the case; the shown case is calculated only while a
// result tab is open, and results are reused from a small cache keyed by the case's content and
// the judgement limit. The result tabs' views and the report are filled in through hooks.
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/crane/crane_calc.h"
#include "tools/frame/tool_frame.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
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

class CraneApp : public ToolFrame {
    Q_OBJECT
public:
    CraneApp();

    // What the result tabs do with a calculation. Each hook may be empty.
    struct ResultHooks {
        // After a successful calculation: reaction lines, check table, process view, simulation
        // controls, jump controls and every chart.
        std::function<void(CraneApp&)> fill;
        // Without a result (blank case, input error): empty check table, charts redrawn empty.
        std::function<void(CraneApp&)> clear;
        // Stops and resets the moving-load simulation when it plays.
        std::function<void(CraneApp&)> stop_if_playing;
    };
    ResultHooks views;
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

    CraneResultPtr crane_result;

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

private:
    QWidget* build_form(QWidget* parent);
    QWidget* build_left(QWidget* parent);
    QWidget* build_right(QWidget* parent);
    void build_judge_win();
    void on_tab_changed(int index);
    void stop_if_playing();
    void no_result();
    QString sec_label_of_case() const;
    bool on_input_tab() const;

    bool _stale = true;
    std::deque<std::pair<std::string, CraneResultPtr>> cache_;
};

}  // namespace torvi::crane

torvi::ToolWindow* torvi_create_crane_app();
