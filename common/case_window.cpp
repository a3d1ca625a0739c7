/*
 * Runs a main window that edits a list of JSON cases, recalculates the shown one and writes them
 * to data files and HTML reports. Commands from menus, buttons and keys store the form into
 * cases[idx_] first, then change the list or idx_, and load_case() fills the form again. Edits
 * reach recalc() directly or through a delayed timer; it either fills result or empties it and
 * shows a message. Entries whose text does not read as a number are marked in the form and, where
 * _records_unread() allows it, noted in the case. init() must run before the other methods, since
 * it makes the case list, the widgets and the timer.
 */
#include "common/case_window.h"

#include <stdexcept>
#include <utility>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "common/busy_work.h"
#include "common/data_sort_dialog.h"
#include "common/entry_mark.h"
#include "common/form_model.h"
#include "common/guard.h"
#include "common/print_settings.h"
#include "common/prompter.h"
#include "common/report_output.h"
#include "common/screen.h"
#include "common/still_tabs.h"
#include "common/theme.h"
#include "core/input_error.h"
#include "core/text.h"

namespace torvi {

// Sorts exceptions into those caused by the entered data, which give a text to show, and the rest,
// which give nullopt. recalc() relies on the difference: it shows the first kind in the form and
// rethrows the second. A plain std::runtime_error or std::bad_alloc is of the second kind, so a
// new exception type meant for the user must be an InputError or be listed here.
std::optional<QString> input_error_message(const std::exception& e) {
    if (auto* ie = dynamic_cast<const InputError*>(&e)) return ie->message();
    // A missing key, a wrong type, an index outside a list, a number too large for its type.
    if (dynamic_cast<const ojson::exception*>(&e) || dynamic_cast<const std::out_of_range*>(&e) ||
        dynamic_cast<const std::invalid_argument*>(&e) || dynamic_cast<const std::domain_error*>(&e) ||
        dynamic_cast<const std::range_error*>(&e) || dynamic_cast<const std::overflow_error*>(&e) ||
        dynamic_cast<const std::underflow_error*>(&e))
        return QString::fromUtf8(e.what());
    return std::nullopt;
}

// Title and message both come from entered data, so they are escaped; otherwise a title holding
// "<" would be read as markup and break the report page.
QString case_error_block(const QString& title, const QString& message) {
    return QStringLiteral("<h2>%1</h2><p>入力エラー：%2</p>").arg(html_escape(heading_title(title)), html_escape(message));
}

CaseWindow::CaseWindow(QWidget* parent) : QMainWindow(parent) {}

CaseWindow::~CaseWindow() = default;

// The order of the steps matters. _loading is set while the widgets are built, so that texts set
// on entries are not recorded in a case. The cases exist before the form is built, and load_case()
// runs only once the whole form is there. A file given by path is opened last, over the initial
// cases, so if it cannot be read the window still has those to show.
void CaseWindow::init(const QString& path) {
    const Settings& s = window_settings();
    // The style goes on before the first widget is made: each widget is then polished once, in
    // its final style, instead of again when the finished window is dressed.
    theme::apply(nullptr);
    _setup_fonts();
    resize(s.GEOMETRY);
    setMinimumSize(s.MIN_SIZE);
    cases = _initial_cases();
    idx_ = 0;
    path_.clear();
    dirty_ = false;
    _loading = true;
    result = ojson();
    // One timer serves the whole life of the window in this mode. In the other mode
    // _schedule_recalc() makes a timer for each request, and none is needed here.
    if (!s.RECALC_KEEPS_PENDING) {
        _after = new QTimer(this);
        _after->setSingleShot(true);
        _after->setInterval(s.RECALC_DELAY_MS);
        connect(_after, &QTimer::timeout, this, [this] { guarded(this, app_name(), [this] { recalc(); }); });
    }

    central = new QWidget(this);
    auto* col = new QVBoxLayout(central);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    setCentralWidget(central);

    _build_menu();
    _build_toolbar();
    _build_body();
    keep_tabs_still(this);
    _bind_shortcuts();

    _loading = false;
    load_case();
    if (!path.isEmpty()) open_file(path);
    _update_title();
    theme::install(this, s.WA_TITLE.isEmpty() ? s.APP_NAME : s.WA_TITLE);
    // Until this is set, recolor_after_refresh() does nothing, so the refreshes made while the
    // window is being built do not colour widgets that the theme has yet to dress.
    themed_ = true;
    _after_theme();
    // Shown, the window is held within the available area of the screen it is placed on
    // (screen::fit_to_area); on a screen large enough it keeps the sizes set here.
    screen::install_dialog_placement();
}

void CaseWindow::_after_theme() {}

// Sets the font of the whole application, not just of this window, so windows opened later take it
// too. The bold, big and small fonts are derived from the same base at 10, 13 and 9 points; an
// empty family name leaves the application's present family.
void CaseWindow::_setup_fonts() {
    const QString fam = screen::ui_family();
    QFont base = QApplication::font();
    if (!fam.isEmpty()) base.setFamily(fam);
    base.setPointSizeF(10);
    QApplication::setFont(base);
    setFont(base);
    font_bold_ = base;
    font_bold_.setBold(true);
    font_big_ = font_bold_;
    font_big_.setPointSizeF(13);
    font_small_ = base;
    font_small_.setPointSizeF(9);
}

void CaseWindow::_bind_shortcuts() {
    auto bind = [this](const QKeySequence& k, std::function<void()> f) {
        auto* sc = new QShortcut(k, this);
        sc->setContext(Qt::ApplicationShortcut);
        connect(sc, &QShortcut::activated, this, [this, f] {
            // Under a modal dialog the dialog waits for its own answer: opening or saving
            // underneath would mix the two.
            if (QApplication::activeModalWidget()) return;
            guarded(this, app_name(), f);
        });
    };
    bind(QKeySequence(QStringLiteral("Ctrl+S")), [this] { save(); });
    bind(QKeySequence(QStringLiteral("Ctrl+O")), [this] { open_file(); });
    bind(QKeySequence(Qt::Key_F5), [this] { recalc(); });
    // The keys serve this window and the windows it owns (panels, dialogs). With another tool
    // window active they stand aside: two enabled bindings of one key would both stay silent.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
        // The walk goes from the active window up through its parents. A panel owned by this
        // window reaches it and keeps the keys on; another tool's window ends at null and turns
        // them off. With no active window at all the keys stay enabled.
        QWidget* active = QApplication::activeWindow();
        bool mine = active == nullptr;
        for (QWidget* p = active; p && !mine; p = p->parentWidget()) mine = p == this;
        for (QShortcut* sc : findChildren<QShortcut*>(Qt::FindDirectChildrenOnly)) sc->setEnabled(mine);
    });
}

void CaseWindow::_build_menu() {
    QMenuBar* bar = menuBar();
    auto act = [this](QMenu* m, const QString& text, std::function<void()> f, const QString& keys = {}) {
        QAction* a = m->addAction(text);
        if (!keys.isEmpty()) a->setShortcut(QKeySequence(keys));
        // The keys are bound for the whole process (_bind_shortcuts); the menu only shows them.
        a->setShortcutContext(Qt::WidgetShortcut);
        connect(a, &QAction::triggered, this, [this, f] { guarded(this, app_name(), f); });
    };
    QMenu* file = bar->addMenu(QStringLiteral("ファイル(&F)"));
    act(file, QStringLiteral("新規作成"), [this] { new_file(); });
    act(file, QStringLiteral("開く..."), [this] { open_file(); }, QStringLiteral("Ctrl+O"));
    act(file, QStringLiteral("上書き保存"), [this] { save(); }, QStringLiteral("Ctrl+S"));
    act(file, QStringLiteral("名前を付けて保存..."), [this] { save_as(); });
    file->addSeparator();
    act(file, QStringLiteral("出力設定..."), [this] { print_settings::dialog(this); });
    act(file, QStringLiteral("計算書の表示（印刷）"), [this] { show_report(); });
    act(file, QStringLiteral("計算書をHTMLで保存..."), [this] { save_report(); });
    file->addSeparator();
    act(file, QStringLiteral("終了"), [this] { on_exit(); });
    QAction* pv = bar->addAction(QStringLiteral("プレビュー"));
    connect(pv, &QAction::triggered, this, [this] { guarded(this, app_name(), [this] { preview_report(); }); });
    data_sort::add_menu(*this, bar);
    _add_own_menus(bar);
}

void CaseWindow::_add_own_menus(QMenuBar*) {}

QPushButton* CaseWindow::tool_button(QWidget* bar, const QString& text, std::function<void()> f) {
    auto* b = new QPushButton(text, bar);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, f] { guarded(this, app_name(), f); });
    bar->layout()->addWidget(b);
    return b;
}

void CaseWindow::_build_toolbar() {
    toolbar = new QFrame(central);
    toolbar->setObjectName(QStringLiteral("toolbar"));
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(2);
    tool_button(toolbar, QStringLiteral("開く"), [this] { open_file(); });
    tool_button(toolbar, QStringLiteral("保存"), [this] { save(); });
    tool_button(toolbar, QStringLiteral("出力"), [this] { show_report(); });
    row->addSpacing(8);
    auto* sep = new QFrame(toolbar);
    sep->setFrameShape(QFrame::VLine);
    row->addWidget(sep);
    row->addSpacing(8);
    row->addWidget(new QLabel(QStringLiteral("このデータ"), toolbar));
    cb_case_ = new QComboBox(toolbar);
    cb_case_->setEditable(false);
    cb_case_->setMinimumContentsLength(window_settings().CASE_CHARS);
    cb_case_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // activated is sent only when the user picks an entry, not when the code sets the index, so
    // _refresh_case_list() does not lead back into goto_case().
    connect(cb_case_, &QComboBox::activated, this,
            [this](int i) { guarded(this, app_name(), [this, i] { goto_case(i); }); });
    row->addWidget(cb_case_);
    lbl_count = new QLabel(QStringLiteral("1 / 1"), toolbar);
    lbl_count->setAlignment(Qt::AlignCenter);
    // Room for about eight characters, so the count can grow without moving the buttons beside it:
    // at an average width of 7 pixels this gives 7 * 8 + 8 = 64 pixels.
    lbl_count->setMinimumWidth(lbl_count->fontMetrics().averageCharWidth() * 8 + 8);
    row->addWidget(lbl_count);
    // The arrows do not check for the ends of the list. On the first case ◀ asks for index -1,
    // which goto_case() turns into a mere refresh of the case list.
    for (auto* b : {tool_button(toolbar, QStringLiteral("◀"), [this] { goto_case(idx_ - 1); }),
                    tool_button(toolbar, QStringLiteral("▶"), [this] { goto_case(idx_ + 1); })})
        b->setFixedWidth(b->fontMetrics().averageCharWidth() * 3 + 16);
    tool_button(toolbar, screen::NEW_DATA_TEXT, [this] { add_case(); });
    tool_button(toolbar, QStringLiteral("複製"), [this] { dup_case(); });
    tool_button(toolbar, QStringLiteral("削除"), [this] { del_case(); });
    row->addStretch(1);
    // The cast holds because init() gives central a QVBoxLayout before it calls this method;
    // another kind of layout there would make it undefined behaviour.
    static_cast<QVBoxLayout*>(central->layout())->addWidget(toolbar);
}

// With two nested refreshes, the inner one asking for the whole window and the outer one not, the
// inner call only sets the flag and returns while refresh_depth_ is above 0. The outer call then
// finds the flag, clears it and recolours the window once. Without such a request only the
// separate windows among the direct children, such as panels, are recoloured.
void CaseWindow::recolor_after_refresh(Recolor what) {
    // A refresh run inside another leaves its recolouring to the outermost: the whole window
    // when any of them changed it.
    if (what == Recolor::Window) window_recolor_asked_ = true;
    if (refresh_depth_ > 0) return;
    const bool whole = std::exchange(window_recolor_asked_, false);
    if (!themed_) return;
    if (whole) {
        theme::recolor_window(this);
        return;
    }
    for (QObject* o : children())
        if (o->isWidgetType())
            if (auto* panel = static_cast<QWidget*>(o); panel->isWindow()) theme::recolor(panel);
}

// ---- refresh operations -----------------------------------------------------------------

void CaseWindow::load_case() {
    refresh([this] {
        // An index outside the list falls back to the first case, so _load_case_body() does not
        // start from a stale index after the list has become shorter.
        if (idx_ < 0 || idx_ >= case_count()) idx_ = 0;
        _load_case_body();
    });
}

// When pending recalculations are kept, only the pointer is dropped: the timer goes on running and
// still calls recalc() when it ends. F5 pressed during the delay then calculates at once and again
// at the timeout. In the other mode the timer is stopped, and the direct recalculation replaces
// the pending one.
void CaseWindow::_forget_pending() {
    if (window_settings().RECALC_KEEPS_PENDING) _after = nullptr;
    else if (_after) _after->stop();
}

// Ends in one of three ways: the body fills result, a message is shown with result emptied, or an
// unexpected exception leaves through refresh() to the caller. Emptying result keeps values of
// earlier input from standing beside an error message. recalc_count rises on every call, including
// those that stop at an unread entry.
void CaseWindow::recalc() {
    ++recalc_count;
    _forget_pending();
    refresh([this] {
        // An entry that does not read is never calculated with the value it no longer shows.
        if (std::optional<QString> unread = _entry_error()) {
            result = ojson();
            _show_unread(*unread);
            return;
        }
        std::optional<QString> err;
        try {
            _recalc_body();
        } catch (const std::exception& e) {
            // The error is only noted here and shown after the handler has ended; what
            // input_error_message() does not recognise is thrown on unchanged.
            err = input_error_message(e);
            if (!err) throw;
        }
        if (err) {
            result = ojson();
            _show_input_error(*err);
        }
    });
}

// Each request starts the delay anew, so a run of quick edits leads to one recalculation after the
// last of them. With a delay of 300 ms and edits at 0, 100 and 200 ms, recalc() runs at about 500
// ms. Where pending ones are kept, this joins only requests with no recalc() between them, because
// _forget_pending() lets go of the earlier timer.
void CaseWindow::_schedule_recalc() {
    const Settings& s = window_settings();
    if (!s.RECALC_KEEPS_PENDING) {
        _after->start(s.RECALC_DELAY_MS);
        return;
    }
    if (_after) {
        _after->stop();
        _after->deleteLater();
    }
    auto* t = new QTimer(this);
    t->setSingleShot(true);
    connect(t, &QTimer::timeout, this, [this, t] {
        t->deleteLater();
        // The pointer is cleared only if it still means this timer; a newer request may have put
        // its own there. Left in place, it would point to a deleted timer at the next request.
        if (_after == t) _after = nullptr;
        guarded(this, app_name(), [this] { recalc(); });
    });
    _after = t;
    t->start(s.RECALC_DELAY_MS);
}

// ---- case list --------------------------------------------------------------------------

QString CaseWindow::case_title(int i) const {
    // An index outside the list, a case that is not an object and a title that is missing or not a
    // string all give an empty text, so lists and reports can ask for any case without a check.
    if (i < 0 || i >= case_count()) return {};
    const ojson& c = cases[size_t(i)];
    auto it = c.is_object() ? c.find("title") : c.end();
    return it != c.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QStringList CaseWindow::case_titles() const {
    QStringList titles;
    for (int i = 0; i < case_count(); ++i) titles << case_title(i);
    return titles;
}

// order holds the old indexes in their new sequence: {2, 0, 1} puts the third case first. Indexes
// outside the list are skipped, an index left out drops its case, and one given twice copies it.
// idx_, dirty_ and the form are left as they are, so the caller has to bring them in line.
void CaseWindow::reorder_cases(const std::vector<int>& order) {
    std::vector<ojson> next;
    next.reserve(order.size());
    for (int i : order)
        if (i >= 0 && i < case_count()) next.push_back(cases[size_t(i)]);
    cases.swap(next);
}

void CaseWindow::_refresh_case_list() {
    if (!cb_case_) return;
    // Clearing and filling the box changes its current index several times; blocked, it tells no
    // listener about these passing states. The count is shown from 1, so idx_ 2 of five cases
    // reads "3 / 5".
    QSignalBlocker block(cb_case_);
    cb_case_->clear();
    for (int i = 0; i < case_count(); ++i) cb_case_->addItem(QStringLiteral("%1. %2").arg(i + 1).arg(case_title(i)));
    cb_case_->setCurrentIndex(idx_);
    lbl_count->setText(QStringLiteral("%1 / %2").arg(idx_ + 1).arg(case_count()));
}

void CaseWindow::_store_before_leave() {
    try {
        form_to_case();
    } catch (const std::exception&) {
        // What could not be stored stays in the form; the command goes on with the stored data.
    }
}

void CaseWindow::_on_case_switch() {}

void CaseWindow::goto_case(int i) {
    // Even when nothing is switched the list is refreshed, which puts the box back on the case
    // that is really shown.
    if (i < 0 || i >= case_count() || i == idx_) {
        _refresh_case_list();
        return;
    }
    // The form is stored while idx_ still names the case it belongs to. Stored after the change,
    // the old case's entries would overwrite the new one.
    _store_before_leave();
    _on_case_switch();
    idx_ = i;
    load_case();
}

bool CaseWindow::_room_for_case() {
    if (cases.size() < MAX_CASES) return true;
    prompter().info(this, app_name(), QStringLiteral("検討データは %1 件までです。これ以上は追加できません。").arg(MAX_CASES));
    return false;
}

void CaseWindow::add_case() {
    _store_before_leave();
    if (!_room_for_case()) return;
    cases.push_back(_added_case());
    _on_case_switch();
    idx_ = case_count() - 1;
    dirty_ = true;
    _update_title();
    load_case();
}

void CaseWindow::dup_case() {
    // Stored before the choice, so that the titles offered and the copy taken below include what
    // was just typed.
    _store_before_leave();
    auto k = screen::choose_case(this, case_titles(), idx_);
    if (!k || *k < 0 || *k >= case_count()) return;
    if (!_room_for_case()) return;
    ojson copy = cases[size_t(*k)];
    copy["title"] = (case_title(*k) + QStringLiteral("(複製)")).toStdString();
    cases.push_back(std::move(copy));
    _on_case_switch();
    idx_ = case_count() - 1;
    dirty_ = true;
    _update_title();
    load_case();
}

void CaseWindow::del_case() {
    _store_before_leave();
    auto k = screen::choose_delete(this, case_titles(), idx_, app_name());
    if (!k || *k < 0 || *k >= case_count()) return;
    cases.erase(cases.begin() + *k);
    _on_case_switch();
    // The count passed is the one after the erase, so the result is an index into the shortened
    // list.
    idx_ = screen::index_after_delete(idx_, *k, case_count());
    dirty_ = true;
    _update_title();
    load_case();
}

// ---- title and data file ----------------------------------------------------------------

void CaseWindow::_update_title() { setWindowTitle(window_title(dirty_, path_, app_name())); }

// True means the caller may replace or close the data. Answering yes gives the result of save(),
// so a cancelled file dialog or a failed write also stops the command, and the unsaved changes
// stay in the window.
bool CaseWindow::_confirm_discard() {
    if (!dirty_) return true;
    switch (prompter().ask_yes_no_cancel(this, app_name(), QStringLiteral("変更を保存しますか？"))) {
    case Prompter::Answer::Cancel: return false;
    case Prompter::Answer::No: return true;
    case Prompter::Answer::Yes: return save();
    }
    return false;
}

QString CaseWindow::_filetypes() const {
    const Settings& s = window_settings();
    if (!s.FILE_TYPES.isEmpty()) return s.FILE_TYPES;
    return QStringLiteral("%1データ (*%2);;JSON (*.json);;すべて (*.*)").arg(s.APP_NAME, s.FILE_EXT);
}

void CaseWindow::new_file() {
    _store_before_leave();
    // Up to here, and while the new cases are made below, the window's list is untouched: a
    // cancelled question or an exception from _new_file_cases() leaves the old file as it was.
    // Clearing path_ afterwards makes the next save() ask for a name, so it cannot overwrite the
    // old file.
    if (!_confirm_discard()) return;
    // Made while the old list is still the window's: a tool may carry values over from it.
    std::vector<ojson> fresh = _new_file_cases();
    _on_case_switch();
    cases.swap(fresh);
    idx_ = 0;
    path_.clear();
    _reset_file_values();
    _show_clean();
}

void CaseWindow::_show_clean() {
    // The window is clean with its new cases even when showing the first one fails.
    struct Clean {
        // The destructor also runs when load_case() throws, and it runs after loading, so a dirty_
        // set while the form is being filled is taken back as well.
        CaseWindow* w;
        ~Clean() {
            w->dirty_ = false;
            w->_update_title();
        }
    } clean{this};
    load_case();
}

std::vector<ojson> CaseWindow::_read_cases(const ojson& data) {
    const auto it = data.is_object() ? data.find("cases") : data.end();
    // The total is needed before reading starts, for the progress display. Data without a "cases"
    // array gives 0, for which BusyWork opens no progress dialog; whether such data is accepted is
    // left to form::read_cases().
    const int total = it != data.end() && it->is_array() ? int(it->size()) : 0;
    int done = 0;
    return form::read_cases(data, [this, &done, total](const ojson& stored) {
        busy_step(++done, total);
        return _convert_stored(stored);
    });
}

// As written here, a case has the same form in the file and in the window, the opened path is kept
// for saving, and a file holds no values besides its cases. A tool that differs has to keep
// _convert_stored() and _case_to_file() matched, and likewise the reading and writing of file
// values.
ojson CaseWindow::_convert_stored(const ojson& stored) { return stored; }
QString CaseWindow::_path_after_open(const QString& opened, const ojson&) { return opened; }
void CaseWindow::_reset_file_values() {}
void CaseWindow::_read_file_values(const ojson&) {}
void CaseWindow::_write_file_values(ojson&) {}
ojson CaseWindow::_case_to_file(const ojson& c) { return c; }

// A path given by the caller is opened without storing the form or asking about unsaved changes;
// init() uses this when the window holds nothing but its initial cases. Data is read into locals
// first, and the window changes only when reading has succeeded, so a broken file leaves the
// present cases, path and dirty state alone.
void CaseWindow::open_file(const QString& given) {
    QString p = given;
    if (p.isEmpty()) {
        _store_before_leave();
        if (!_confirm_discard()) return;
        p = prompter().open_file(this, QStringLiteral("開く"), QString(), _filetypes());
        if (p.isEmpty()) return;
    }
    ojson data;
    std::vector<ojson> read;
    QString failure;
    {
        BusyWork work(this, QStringLiteral("データファイルを読み込んでいます…"));
        try {
            data = read_json_file(p);
            // Saving another tool's file here would write this tool's envelope over its data.
            refuse_other_tool(data, window_settings().APP_KEY);
            read = _read_cases(data);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (failure.isEmpty()) {
            _on_case_switch();
            cases.swap(read);
            idx_ = 0;
            path_ = _path_after_open(p, data);
            // File values are read before the first case is shown, because filling the form may
            // already depend on them.
            _read_file_values(data);
            _show_clean();
        }
    }
    // Told only after the scope above has closed, so the message does not appear under the wait
    // cursor or the progress dialog.
    if (!failure.isEmpty())
        prompter().error(this, app_name(), QStringLiteral("ファイルを開けませんでした。\n") + failure);
}

bool CaseWindow::save() {
    _store_before_leave();
    if (!path_.isEmpty()) return _write(path_);
    return save_as();
}

bool CaseWindow::save_as() {
    _store_before_leave();
    const Settings& s = window_settings();
    const QString proposed = path_.isEmpty() ? QStringLiteral("無題") + s.FILE_EXT : path_;
    QString p = prompter().save_file(this, QStringLiteral("名前を付けて保存"), proposed, _filetypes());
    if (p.isEmpty()) return false;
    // The extension is added only to a name without any: "data" gets FILE_EXT, while "data.json"
    // and also "data.v2" stay as typed.
    if (QFileInfo(p).suffix().isEmpty()) p += s.FILE_EXT;
    return _write(p);
}

// Builds the envelope around the cases. _write_file_values() comes last and receives the whole
// object, so it must not reuse the keys "app", "version" or "cases" unless it means to replace
// them. The progress calls have no effect when no BusyWork is under way, as can be the case for
// _file_refusal().
ojson CaseWindow::_file_data() {
    const Settings& s = window_settings();
    ojson d = ojson::object();
    d["app"] = s.APP_KEY.toStdString();
    d["version"] = s.FILE_VERSION;
    d["cases"] = ojson::array();
    for (size_t i = 0; i < cases.size(); ++i) {
        d["cases"].push_back(_case_to_file(cases[i]));
        busy_step(int(i) + 1, case_count());
    }
    _write_file_values(d);
    return d;
}

// Tries whether a changed case list could be saved, without writing anything: an empty text means
// yes, otherwise it holds the reason. The list is swapped in because _file_data() reads the
// member. The exception is caught before the second swap, so the window gets its own cases back
// after a failure too, and the caller its list.
QString CaseWindow::_file_refusal(std::vector<ojson>& with) {
    cases.swap(with);
    QString reason;
    try {
        (void)checked_file_text(_file_data(), window_settings().FILE_INDENT);
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
    }
    cases.swap(with);
    return reason;
}

bool CaseWindow::_write(const QString& p) {
    _store_before_leave();
    QString failure;
    {
        BusyWork work(this, QStringLiteral("保存しています…"));
        try {
            write_json_file(p, _file_data(), window_settings().FILE_INDENT);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    if (!failure.isEmpty()) {
        prompter().error(this, app_name(), QStringLiteral("保存できませんでした。\n") + failure);
        return false;
    }
    // Path and clean state change only after a successful write; after a failure the window stays
    // dirty and keeps its former path.
    path_ = p;
    dirty_ = false;
    _update_title();
    return true;
}

void CaseWindow::on_exit() {
    if (!_confirm_discard()) return;
    // The question has been answered here, so closeEvent(), which close() calls, must not ask it a
    // second time.
    closing_ok_ = true;
    close();
}

void CaseWindow::closeEvent(QCloseEvent* e) {
    // The close box asks here: a close() issued from inside this handler would be ignored, so
    // the answer decides the event itself.
    bool ok = closing_ok_;
    if (!ok) guarded(this, app_name(), [&] { ok = _confirm_discard(); });
    if (ok) {
        closing_ok_ = true;
        e->accept();
    } else {
        e->ignore();
    }
}

// ---- report -----------------------------------------------------------------------------

QString CaseWindow::_report_page() {
    return QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\"><title>{{TITLE}} 計算書</title>\n"
        "<style>\n"
        "body{font-family:\"MS Mincho\",\"ＭＳ 明朝\",\"Yu Mincho\",serif;font-size:10pt;margin:15mm}\n"
        "h2{font-size:12pt;margin:0 0 4px}\n"
        ".pg{page-break-before:always}\n"
        "table{border-collapse:collapse}\n"
        "td,th{border:1px solid #999;padding:1px 4px}\n"
        ".ng{color:#c00}\n"
        "</style>\n</head>\n<body>\n{{BODY}}\n</body>\n</html>\n");
}

// A tool without its own report format thus gets an error block for each case, since
// build_report() catches this exception.
QString CaseWindow::_report_case(const ojson&) { throw InputError("計算書の書式がありません"); }

QString CaseWindow::_report_separator() { return QStringLiteral("\n<div class=\"pg\"></div>\n"); }

// A case with a noted unread entry gets its message instead of a calculation, as the stored value
// is not the one the user typed. Blocks are joined with the separator, so three cases have two
// page breaks and none comes before the first.
QString CaseWindow::build_report() {
    QStringList blocks;
    for (int i = 0; i < case_count(); ++i) {
        busy_step(i + 1, case_count());
        if (std::optional<QString> unread = unread_error(cases[size_t(i)])) {
            blocks << case_error_block(case_title(i), *unread);
            continue;
        }
        // One case that fails gives its error block; the others are written all the same.
        try {
            blocks << _report_case(cases[size_t(i)]);
        } catch (const InputError& e) {
            blocks << case_error_block(case_title(i), e.message());
        } catch (const std::exception& e) {
            blocks << case_error_block(case_title(i), QString::fromUtf8(e.what()));
        } catch (...) {
            blocks << case_error_block(case_title(i), QStringLiteral("計算できませんでした"));
        }
    }
    QString page = _report_page();
    // The title is put in before the body, so a "{{TITLE}}" that happens to stand in a case's text
    // is not replaced.
    page.replace(QStringLiteral("{{TITLE}}"), html_escape(app_name()));
    page.replace(QStringLiteral("{{BODY}}"), blocks.join(_report_separator()));
    return page;
}

QString CaseWindow::report_prefix() const {
    const Settings& s = window_settings();
    // Without a prefix of its own, a tool uses its key in lower case: "ABC" gives "abc_".
    return s.REPORT_PREFIX.isEmpty() ? s.APP_KEY.toLower() + QStringLiteral("_") : s.REPORT_PREFIX;
}

// The BusyWork scope ends when this returns. The callers pass the finished page as an argument, so
// the wait cursor and progress dialog are gone before the output, preview or save step opens
// anything of its own.
QString CaseWindow::_report_with_progress() {
    BusyWork work(this, QStringLiteral("計算書を作成しています…"));
    return build_report();
}

void CaseWindow::show_report() {
    _store_before_leave();
    report_output::output(this, _report_with_progress(), report_prefix());
}

void CaseWindow::preview_report() {
    _store_before_leave();
    report_output::preview(this, _report_with_progress(), report_prefix());
}

void CaseWindow::save_report() {
    _store_before_leave();
    report_output::save_report_html(this, _report_with_progress(), app_name());
}

// ---- entries whose text does not read ------------------------------------------------------

QString CaseWindow::entry_text(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->text();
    return {};
}

namespace {

// Sets the raw text, even one that does not read as a number. A combo box that is not editable is
// left alone, and a spin box is written through its inner line edit, because its own interface
// takes values only.
void set_entry_text(QWidget* w, const QString& t) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(t);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable()) c->setEditText(t);
    } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
        if (QLineEdit* le = s->findChild<QLineEdit*>()) le->setText(t);
    }
}

QString plain_label(const QWidget* w) {
    auto* l = qobject_cast<const QLabel*>(w);
    return l ? trim_blanks(l->text()) : QString();
}

// The label in a grid row left of a column, and the nearest heading above the column.
QString grid_label(const QGridLayout* g, int at) {
    int row = 0, col = 0, rs = 0, cs = 0;
    g->getItemPosition(at, &row, &col, &rs, &cs);
    QString label;
    int entries = 0;
    for (int c = 0; c < g->columnCount(); ++c) {
        QLayoutItem* it = g->itemAtPosition(row, c);
        if (!it || !it->widget()) continue;
        if (c < col && label.isEmpty()) label = plain_label(it->widget());
        if (!qobject_cast<QLabel*>(it->widget())) ++entries;
    }
    // Beside other entries of its row: the heading above that spans the same columns.
    if (entries > 1)
        for (int r = row - 1; r >= 0; --r) {
            QLayoutItem* it = g->itemAtPosition(r, col);
            if (!it || !it->widget()) continue;
            int hr = 0, hc = 0, hrs = 0, hcs = 0;
            g->getItemPosition(g->indexOf(it->widget()), &hr, &hc, &hrs, &hcs);
            if (hc != col || hcs != cs) continue;
            if (const QString head = plain_label(it->widget()); !head.isEmpty()) {
                label += (label.isEmpty() ? QString() : QStringLiteral(" ")) + head;
                break;
            }
        }
    return label;
}

// The nearest label before the widget in a row of widgets, after the row's first label when
// that is another ("協力幅 ba 左").
QString row_label(const QLayout* lay, int at) {
    QString nearest, head;
    // Walking backwards, the first text found is the nearest label and the last one found is the
    // row's first. With a single label both are equal and it is returned once.
    for (int k = at - 1; k >= 0; --k)
        if (QLayoutItem* it = lay->itemAt(k); it && it->widget())
            if (const QString t = plain_label(it->widget()); !t.isEmpty()) {
                if (nearest.isEmpty()) nearest = t;
                head = t;
            }
    return head == nearest ? nearest : head + QStringLiteral(" ") + nearest;
}

}  // namespace

// Climbs from the entry through its holders and stops at the first layout that yields a label, so
// a unit box around the entry does not hide the form's label further out. A group box title serves
// where its layout has no label, and a general word if nothing is found up to the window.
QString CaseWindow::label_beside(const QWidget* w) {
    // The entry, then the boxes that hold it with its unit, up to a form's grid.
    for (const QWidget* cur = w; cur && cur->parentWidget() && !cur->isWindow(); cur = cur->parentWidget()) {
        const QWidget* holder = cur->parentWidget();
        QLayout* lay = holder->layout();
        if (!lay) continue;
        const int at = lay->indexOf(const_cast<QWidget*>(cur));
        if (at < 0) {
            // In a nested layout of the holder: search it.
            for (QLayout* sub : holder->findChildren<QLayout*>()) {
                const int k = sub->indexOf(const_cast<QWidget*>(cur));
                if (k < 0) continue;
                const QString t = qobject_cast<QGridLayout*>(sub) ? grid_label(static_cast<QGridLayout*>(sub), k)
                                                                  : row_label(sub, k);
                if (!t.isEmpty()) return t;
            }
            continue;
        }
        const QString t = qobject_cast<QGridLayout*>(lay) ? grid_label(static_cast<QGridLayout*>(lay), at) : row_label(lay, at);
        if (!t.isEmpty()) return t;
        if (auto* box = qobject_cast<const QGroupBox*>(holder); box && !box->title().isEmpty()) return box->title();
    }
    return QStringLiteral("入力値");
}

// Registers an entry for the unread check and returns the record, so the caller can replace the
// default functions. The defaults for name and in_use hold the bare pointer w; they may be called
// only while e.widget is not null, which the loops below test first. An entry counts as in use
// unless it is itself hidden, so one on a tab page not in front is still checked.
CaseWindow::NumberEntry& CaseWindow::number_entry(QWidget* w, std::function<QString()> label, entry_rule::Kind kind) {
    // Entries of rows that were taken away (a grid that shrank) are forgotten.
    std::erase_if(number_entries_, [](const NumberEntry& e) { return e.widget.isNull(); });
    NumberEntry e;
    e.widget = w;
    e.label = std::move(label);
    e.reads = [kind](const QString& t) { return entry_rule::reads(t, kind); };
    e.name = [w] { return w->objectName(); };
    e.in_use = [w] { return !w->isHidden(); };
    number_entries_.push_back(std::move(e));
    auto changed = [this, w] { guarded(this, app_name(), [&] { _entry_changed(w); }); };
    if (auto* le = qobject_cast<QLineEdit*>(w)) connect(le, &QLineEdit::textChanged, this, changed);
    else if (auto* cb = qobject_cast<QComboBox*>(w)) connect(cb, &QComboBox::currentTextChanged, this, changed);
    else if (auto* sb = qobject_cast<QAbstractSpinBox*>(w))
        if (QLineEdit* inner = sb->findChild<QLineEdit*>()) connect(inner, &QLineEdit::textChanged, this, changed);
    return number_entries_.back();
}

CaseWindow::NumberEntry& CaseWindow::number_entry(QWidget* w, const QString& label, entry_rule::Kind kind) {
    return number_entry(w, [label] { return label; }, kind);
}

// With false, unread texts are marked in the form but not noted in the case, and _restore_unread()
// has nothing to do.
bool CaseWindow::_records_unread() const { return false; }
bool CaseWindow::_record_entry_alive(const QString&) const { return true; }

QString CaseWindow::_unread_message(const QString& label, const QString&) const { return entry_rule::not_a_number(label); }

void CaseWindow::_show_unread(const QString& message) { _show_input_error(message); }

std::optional<QString> CaseWindow::unread_error(const ojson& c) const {
    if (std::optional<entry_rule::Unread> u = entry_rule::first(c)) return _unread_message(u->label, u->text);
    return std::nullopt;
}

std::vector<const CaseWindow::NumberEntry*> CaseWindow::unread_entries() const {
    std::vector<const NumberEntry*> out;
    for (const NumberEntry& e : number_entries_)
        if (e.widget && e.in_use() && !e.reads(entry_text(e.widget))) out.push_back(&e);
    return out;
}

// Brings the mark on the widget and, if record is set, the note in the case in line with the
// present text. An entry not in use counts as read, so its mark and note are removed. changed is
// only ever raised, which lets a caller gather the outcome of several entries in one variable.
bool CaseWindow::_mark_entry(const NumberEntry& e, bool record, bool& changed) {
    const QString text = entry_text(e.widget);
    const bool unread = e.in_use() && !e.reads(text);
    if (unread) entry_mark::set(e.widget, entry_rule::not_a_number(e.label()));
    else entry_mark::clear(e.widget);
    if (record)
        if (const QString name = e.name(); !name.isEmpty())
            changed |= unread ? entry_rule::note(case_(), name, e.label(), text) : entry_rule::forget(case_(), name);
    return unread;
}

void CaseWindow::_entry_changed(const QWidget* w) {
    for (const NumberEntry& e : number_entries_) {
        if (e.widget != w) continue;
        bool changed = false;
        // While a case is loading, the texts set by the code also arrive here; they update the
        // mark but must not be recorded, or showing a case would alter it.
        _mark_entry(e, _records_unread() && !_loading && case_count() > 0, changed);
        if (changed) {
            dirty_ = true;
            _update_title();
        }
        return;
    }
}

// Puts noted texts back into the form, so the user finds what was typed and not the value stored
// before it. The guard keeps the resulting change signals from recording anything.
void CaseWindow::_restore_unread() {
    if (!_records_unread() || case_count() == 0) return;
    LoadingGuard loading(_loading);
    for (const NumberEntry& e : number_entries_) {
        if (!e.widget) continue;
        const QString name = e.name();
        if (name.isEmpty()) continue;
        // Only a text that does not read: one that reads would show a value the case does not hold.
        if (std::optional<QString> t = entry_rule::text_of(case_(), name); t && !e.reads(*t) && entry_text(e.widget) != *t)
            set_entry_text(e.widget, *t);
    }
}

std::optional<QString> CaseWindow::_entry_error() {
    std::optional<QString> message;
    bool changed = false;
    const bool records = _records_unread() && case_count() > 0;
    for (const NumberEntry& e : number_entries_) {
        if (!e.widget) continue;
        // _mark_entry() stands first in the condition so that it runs for each live entry: all
        // unread ones get their mark, while only the first supplies the message.
        if (_mark_entry(e, records, changed) && !message) {
            const QString text = entry_text(e.widget);
            message = e.message ? e.message(text) : _unread_message(e.label(), text);
        }
    }
    if (records) {
        // Notes of entries that no longer exist are dropped before the case is asked for an unread
        // one; otherwise the message would name an entry that the user has no way to correct.
        for (const QString& name : entry_rule::entries(case_()))
            if (!_record_entry_alive(name)) changed |= entry_rule::forget(case_(), name);
        // An entry of another span of the case, which the form does not show now.
        if (!message) message = unread_error(case_());
    }
    if (changed) {
        dirty_ = true;
        _update_title();
    }
    return message;
}

// Lets a command stop at unread entries: true means the message is shown and result is empty,
// false that the command can go on. Marks and notes are brought up to date in both cases.
bool CaseWindow::_show_entries_unread() {
    std::optional<QString> message = _entry_error();
    if (!message) return false;
    refresh([&] {
        result = ojson();
        _show_unread(*message);
    });
    return true;
}

}  // namespace torvi
