#pragma once
// The shell shared by every case-list tool window: the case list and its commands, the window
// title, the question before unsaved changes are dropped, the data file (open, save, save as),
// the report commands, the menu bar, the toolbar and the keyboard shortcuts.
//
// A window derives from CaseWindow (directly, or through ToolFrame, FormApp or BeamApp), sets its
// settings record in its constructor and overrides the protected hooks. The factory constructs
// the window, then calls init(path), so the hooks that run are the tool's own.
//
// The refresh operations recalc() and load_case() run the tool's _recalc_body() /
// _load_case_body() and then recolour the window, and recalc() turns an input error, a missing or
// wrong-typed key or an overflow into the tool's input-error display. A tool puts its own code in
// the bodies; an override of recalc() or load_case() only adds around the base's. A window's own
// drawing operations recolour the same way through refresh().
#include <deque>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <QFont>
#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include "common/tool_window.h"
#include "core/data_file.h"
#include "core/entry_rule.h"

class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;

namespace torvi {

// The message of a failure that a recalculation shows as an input error (an input error of the
// engine, a missing or wrong-typed key, a division or range error, an overflow), or none for any
// other kind of failure, which is passed on.
std::optional<QString> input_error_message(const std::exception& e);

// The report block of a case whose calculation or writer failed, title and message escaped.
QString case_error_block(const QString& title, const QString& message);

class CaseWindow : public QMainWindow, public ToolWindow {
    Q_OBJECT
public:
    // The values that tell one tool window from another.
    struct Settings {
        QString APP_NAME;        // tool name: window title, message boxes, report title
        QString FILE_EXT;        // data-file extension, with its point
        QString FILE_TYPES;      // dialog filters; empty: "{APP_NAME}データ (*{FILE_EXT});;JSON (*.json);;すべて (*.*)"
        QString APP_KEY;         // `app` of the data file
        int FILE_VERSION = 1;    // `version` of the data file
        int FILE_INDENT = 1;     // indent of the written JSON
        QString REPORT_PREFIX;   // prefix of the report's temporary folders; empty: APP_KEY in lower case + "_"
        QString WA_TITLE;        // heading of the theme's title band; empty: APP_NAME
        QSize GEOMETRY{1280, 780};
        QSize MIN_SIZE{1150, 700};
        int CASE_CHARS = 28;         // width of the case selector in characters
        int RECALC_DELAY_MS = 400;   // quiet time between the last edit and the recalculation
        // A recalculation started otherwise (F5, a case shown) only forgets a pending one, which
        // still runs; off: it cancels it.
        bool RECALC_KEEPS_PENDING = false;
    };

    explicit CaseWindow(QWidget* parent = nullptr);
    ~CaseWindow() override;

    // The settings record of the window (the derived window holds it as `settings`).
    virtual const Settings& window_settings() const = 0;

    // ToolWindow
    void init(const QString& path) override;
    QMainWindow* main_window() override { return this; }
    QString app_name() const override { return window_settings().APP_NAME; }
    int case_count() const override { return int(cases.size()); }
    QString case_title(int i) const override;
    QStringList case_titles() const;
    void reorder_cases(const std::vector<int>& order) override;
    int idx() const override { return idx_; }
    void set_idx(int i) override { idx_ = i; }
    bool dirty() const override { return dirty_; }
    void set_dirty(bool d) override { dirty_ = d; }
    QString path() const override { return path_; }
    QComboBox* cb_case() const override { return cb_case_; }
    std::optional<QFont> font_bold() const override { return font_bold_; }
    void update_title() override { _update_title(); }
    // Shows the shown case: the tool's _load_case_body, then recolours.
    void load_case() override;
    // Recalculates the shown case now: drops the pending recalculation, runs _recalc_body; an
    // input error empties `result` and goes to _show_input_error. Then recolours.
    void recalc() override;

    // The shown case.
    ojson& case_() { return cases[size_t(idx_)]; }
    const ojson& case_() const { return cases[size_t(idx_)]; }

    // Case commands.
    virtual void _refresh_case_list();
    void goto_case(int i);
    virtual void add_case();
    void dup_case();
    void del_case();

    // Title and data file.
    virtual void _update_title();
    bool _confirm_discard();
    QString _filetypes() const;
    virtual void new_file();
    virtual void open_file(const QString& path = {});
    bool save();
    virtual bool save_as();
    virtual bool _write(const QString& path);
    void on_exit();

    // Report.
    virtual QString build_report();
    void show_report();
    void preview_report();
    void save_report();

    // Restarts the quiet time before a recalculation (an accepted edit).
    void _schedule_recalc();

    // ---- entries whose text does not read ----
    // One numeric entry of the form (a line edit, an editable combo box or a spin box): whether
    // its text reads, the label shown beside it, its name in the record of a case (windows that
    // keep one, _records_unread; the widget's object name unless given) and whether it is in use
    // (not hidden, unless given). While its text does not read, the entry is marked, no result
    // is shown and the report prints the case's error. An empty name keeps the entry out of the
    // record (a value common to every case, which a bad text leaves as it was).
    struct NumberEntry {
        QPointer<QWidget> widget;
        std::function<QString()> label;
        std::function<bool(const QString&)> reads;
        std::function<QString()> name;
        std::function<bool()> in_use;
        // The summary when the window words it otherwise than _unread_message (unless empty).
        std::function<QString(const QString& text)> message;
    };
    NumberEntry& number_entry(QWidget* w, std::function<QString()> label, entry_rule::Kind kind = entry_rule::NUMBER);
    NumberEntry& number_entry(QWidget* w, const QString& label, entry_rule::Kind kind = entry_rule::NUMBER);
    // The in-use entries of the form whose text does not read, in the order they were registered.
    std::vector<const NumberEntry*> unread_entries() const;
    // The error of a case whose entries do not all read (its first one), or none; the report
    // prints it in place of the case's result.
    virtual std::optional<QString> unread_error(const ojson& c) const;
    // The text of an entry widget, and the label shown beside it in its layout.
    static QString entry_text(const QWidget* w);
    static QString label_beside(const QWidget* w);

    std::vector<ojson> cases;
    ojson result;  // the last successful result of the shown case; null after an input error
    // True while the inputs are filled from a case: change handlers ignore writes meanwhile.
    bool _loading = true;
    // The pending recalculation; with RECALC_KEEPS_PENDING it is null when none is pending.
    QTimer* _after = nullptr;
    // How many times recalc() has run (tests count recalculations with it).
    int recalc_count = 0;

    QWidget* central = nullptr;  // column of toolbar and body
    QFrame* toolbar = nullptr;
    QComboBox* cb_case_ = nullptr;
    QLabel* lbl_count = nullptr;
    QFont font_bold_, font_big_, font_small_;

protected:
    // ---- hooks of the construction ----
    // The window's fonts (the default: the frame's family list at 10 pt).
    virtual void _setup_fonts();
    // The first case list of a new window.
    virtual std::vector<ojson> _initial_cases() = 0;
    // Menu bar: ファイル(F), プレビュー, データ管理(S), then _add_own_menus.
    virtual void _build_menu();
    virtual void _add_own_menus(QMenuBar* bar);
    // Toolbar: 開く 保存 出力 | このデータ [cases] n / m ◀ ▶ 新規 複製 削除.
    virtual void _build_toolbar();
    // Everything below the toolbar, added to central's column.
    virtual void _build_body() = 0;
    // Steps after the theme is installed (fitting the window, narrowing the selector...).
    virtual void _after_theme();

    // ---- hooks of the refresh operations ----
    // Fills the inputs from the shown case under a LoadingGuard, refreshes the case list and
    // recalculates.
    virtual void _load_case_body() = 0;
    // Calculates the shown case and shows the result; throws for bad input.
    virtual void _recalc_body() = 0;
    // Shows "入力エラー：" + message in the tool's place for it.
    virtual void _show_input_error(const QString& message) = 0;
    // Runs a drawing or refresh body, then recolours the window once the theme is installed.
    // A refresh run inside another (recalc refreshing its views) leaves the recolouring to the
    // outermost one, so that one recalculation recolours the window once.
    template <class F>
    decltype(auto) refresh(F&& body) {
        return refresh_in(Recolor::Window, std::forward<F>(body));
    }
    // The same for a refresh that changes only the window's panels and dialogs (their lists):
    // those are recoloured, the main window is not walked.
    template <class F>
    decltype(auto) refresh_panels(F&& body) {
        return refresh_in(Recolor::Panels, std::forward<F>(body));
    }
    enum class Recolor { Window, Panels };
    void recolor_after_refresh(Recolor what = Recolor::Window);

    // ---- hooks of the case commands ----
    // The case 新規 appends (case_count() + 1 is its number).
    virtual ojson _added_case() = 0;
    // The case list of 新規作成.
    virtual std::vector<ojson> _new_file_cases() = 0;
    // Called when another case is about to be shown by a case or file command.
    virtual void _on_case_switch();
    // Stores pending edits of the form in the shown case before a command leaves it; failures
    // of storing are not reported and the command goes on.
    void _store_before_leave();

    // ---- hooks of the data file ----
    // The new case list from the object read from a file; throws with the reason. The default
    // takes the list under `cases`, each record through _convert_stored; an empty list fails with
    // "検討データがありません". Nothing of the window changes here.
    virtual std::vector<ojson> _read_cases(const ojson& data);
    virtual ojson _convert_stored(const ojson& stored);
    // The window's path after a file was opened and its cases taken: the opened file by default;
    // empty for a file this tool only imports, so that saving asks for a name of its own.
    virtual QString _path_after_open(const QString& opened, const ojson& data);
    // The per-process values kept in the file: reset by 新規作成, read after the cases of an
    // opened file were taken, written after `cases`.
    virtual void _reset_file_values();
    virtual void _read_file_values(const ojson& data);
    virtual void _write_file_values(ojson& data);
    // A case as it is written to the file (the case in memory stays as it is).
    virtual ojson _case_to_file(const ojson& c);
    // The whole object written: app, version, cases, then _write_file_values.
    virtual ojson _file_data();
    // The reason the data file could not be written with `with` in place of the cases (a limit
    // that every reader holds), or empty. An import asks before it adds cases, so that nothing
    // is taken that could not be saved and opened again; `with` is left as it was.
    QString _file_refusal(std::vector<ojson>& with);
    // Whether the list has room for one more case; says why not when it is full.
    bool _room_for_case();

    // ---- hooks of the report ----
    // The page template with {{TITLE}} and {{BODY}}.
    virtual QString _report_page();
    // One case's block (calculating it afresh); throws for a case that cannot be calculated.
    virtual QString _report_case(const ojson& c);
    virtual QString _report_separator();

    void closeEvent(QCloseEvent* e) override;

    // ---- hooks of the entries whose text does not read ----
    // True for a window whose cases hold numbers only: the typed text of an entry that does not
    // read is kept in the case's record (entry_rule::RECORD_KEY) instead of its value.
    virtual bool _records_unread() const;
    // The summary of an entry that does not read ("{label} を数値で入力してください").
    virtual QString _unread_message(const QString& label, const QString& text) const;
    // Shows that summary with no result (the default: as an input error).
    virtual void _show_unread(const QString& message);
    // Whether a name of the shown case's record still names an entry of the case (a span that
    // was removed does not).
    virtual bool _record_entry_alive(const QString& name) const;
    // Writes the typed texts the shown case's record holds into their entries (not an edit); a
    // window that keeps records calls it once its form is filled from the case.
    void _restore_unread();
    // Marks every entry, brings the shown case's record up to date and gives the summary of the
    // first entry that does not read.
    std::optional<QString> _entry_error();
    // For a window whose edit stops at an entry that does not read: marks it and shows its
    // summary with no result at once; false when every entry reads.
    bool _show_entries_unread();

    int idx_ = 0;
    bool dirty_ = false;
    QString path_;

private:
    // Counts the refresh bodies running; left once, at the body's end or when it throws.
    struct RefreshDepth {
        int& depth;
        bool left = false;
        explicit RefreshDepth(int& d) : depth(d) { ++depth; }
        ~RefreshDepth() { leave(); }
        void leave() {
            if (!left) --depth;
            left = true;
        }
        RefreshDepth(const RefreshDepth&) = delete;
        RefreshDepth& operator=(const RefreshDepth&) = delete;
    };
    int refresh_depth_ = 0;
    bool window_recolor_asked_ = false;
    template <class F>
    decltype(auto) refresh_in(Recolor what, F&& body) {
        RefreshDepth depth(refresh_depth_);
        if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
            std::forward<F>(body)();
            depth.leave();
            recolor_after_refresh(what);
        } else {
            auto r = std::forward<F>(body)();
            depth.leave();
            recolor_after_refresh(what);
            return r;
        }
    }
    void _bind_shortcuts();
    void _forget_pending();
    // Shows the first case of a new list and leaves the window clean.
    void _show_clean();
    QPushButton* tool_button(QWidget* bar, const QString& text, std::function<void()> f);
    QString report_prefix() const;
    void _entry_changed(const QWidget* w);
    // Marks the entry while its text does not read and, with `record`, notes or forgets its text in
    // the case's record of unread entries (`changed` set when the case changed); true when unread.
    bool _mark_entry(const NumberEntry& e, bool record, bool& changed);
    std::deque<NumberEntry> number_entries_;
    // The report, built under the wait cursor and the status text (with a progress over the
    // cases where the writer reports them, busy_step).
    QString _report_with_progress();
    bool closing_ok_ = false;
    bool themed_ = false;
};

// Sets a loading flag for its lifetime and restores it, also when the filling fails.
struct LoadingGuard {
    bool& flag;
    bool saved;
    explicit LoadingGuard(bool& f) : flag(f), saved(f) { flag = true; }
    ~LoadingGuard() { flag = saved; }
    LoadingGuard(const LoadingGuard&) = delete;
    LoadingGuard& operator=(const LoadingGuard&) = delete;
};

}  // namespace torvi
