// The RC beam window: construction, menus, toolbar, title row, the case list, the data file
// and the menu commands for bars, arrangement and properties.
#include "tools/beam/beam_app.h"

#include <cmath>

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/comment_tab.h"
#include "common/conditions/judge.h"
#include "common/guard.h"
#include "common/judge_row.h"
#include "common/materials/conc_std.h"
#include "common/prompter.h"
#include "common/materials/rebar.h"
#include "common/rebar_table_dialog.h"
#include "common/screen.h"
#include "common/std_props_dialog.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "tools/beam/auto_rebar_dialog.h"
#include "tools/beam/beam_calc.h"
#include "tools/beam/beam_report.h"
#include "common/print_settings.h"
#include "tools/beam/beam_file.h"
#include "tools/beam/load_dialog.h"

namespace torvi::beam_app {

// ---- small widgets -------------------------------------------------------------------

Link::Link(QWidget* parent, const QString& text, std::function<void()> command)
    : QLabel(text, parent), command_(std::move(command)) {
    // Plain text keeps a label that happens to contain markup characters literal; QLabel would
    // otherwise guess the format and might render it as rich text.
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("color:%1;").arg(FG_LINK));
}
// Runs the command without a guard of its own, so an exception reaches the caller;
// mouseReleaseEvent supplies the guard for real clicks. An empty command does nothing.
void Link::click() {
    if (command_) command_();
}
// The command runs on release, and only with the left button and the pointer still inside the
// label, so dragging off the link before letting go cancels the click.
void Link::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        // Errors are titled with the tool name of the window the link belongs to.
        QString title = APP_NAME;
        // The walk starts at the link itself and stops at the nearest ToolWindow; with none above
        // it, the title stays APP_NAME.
        for (QWidget* p = this; p; p = p->parentWidget())
            if (auto* tw = dynamic_cast<ToolWindow*>(p)) {
                title = tw->app_name();
                break;
            }
        guarded(this, title, [&] { click(); });
    }
    QLabel::mouseReleaseEvent(e);
}
// The parent owns the new link and deletes it with itself, so callers keep the returned pointer
// without freeing it.
Link* link(QWidget* parent, const QString& text, std::function<void()> command) {
    return new Link(parent, text, std::move(command));
}

SlotSpin::SlotSpin(QWidget* parent, int from, int to, int increment, int width) : QSpinBox(parent) {
    setRange(from, to);
    setSingleStep(increment);
    setAlignment(Qt::AlignRight);
    // Width is counted in characters of the current font plus four spare ones: a width of 3
    // reserves 7 average character widths. It is a minimum, so a layout may still stretch the box.
    setMinimumWidth(fontMetrics().averageCharWidth() * (width + 4));
}

// ---- construction ----------------------------------------------------------------------

CaseWindow::Settings beam_settings() {
    CaseWindow::Settings s;
    s.APP_NAME = APP_NAME;
    s.FILE_EXT = FILE_EXT;
    s.FILE_TYPES = FILE_TYPES;
    s.APP_KEY = QStringLiteral("ZIDoru");
    s.REPORT_PREFIX = QStringLiteral("beam_");
    s.WA_TITLE = QStringLiteral("VAroの設計");
    s.GEOMETRY = QSize(1180, 760);
    s.MIN_SIZE = QSize(1080, 700);
    s.CASE_CHARS = 24;
    s.RECALC_DELAY_MS = RECALC_DELAY_MS;
    return s;
}

BeamApp::BeamApp(QWidget* parent) : CaseWindow(parent) {
    rebar_table = beam::default_rebar_table();
    auto_rebar = beam::AUTO_REBAR_DEFAULT;
    // Load editing goes through this replaceable function instead of a direct dialog call. A
    // request without a load hands the dialog a null pointer, and the caller gets whatever the
    // dialog holds as its result once it closes.
    load_editor = [](QWidget* parent, const LoadEditRequest& r) -> std::optional<ojson> {
        beam::LoadDialog dlg(parent, r.load ? &*r.load : nullptr, r.L, r.cant, r.fixed, r.weak, r.default_both, r.annotate,
                             r.cant_word, r.floor_loads);
        dlg.exec();
        return dlg.result();
    };
}

BeamApp::~BeamApp() = default;

std::vector<ojson> BeamApp::_initial_cases() {
    ojson c = beam::sample_case();
    c["title"] = screen::SAMPLE_TITLE.toStdString();
    return {c};
}

// Builds the window from top to bottom: the title row keeps its natural height and the tab holder,
// added with stretch 1, takes the rest. The cast relies on central already having a QVBoxLayout.
void BeamApp::_build_body() {
    _build_title_row();

    nb = new QTabWidget(central);
    auto* nb_holder = new QWidget(central);
    auto* nbl = new QVBoxLayout(nb_holder);
    nbl->setContentsMargins(8, 2, 8, 8);
    nbl->addWidget(nb);
    static_cast<QVBoxLayout*>(central->layout())->addWidget(nb_holder, 1);

    _build_basic_tab();
    _build_load_tab();
    _build_result_tab();
    _build_process_tab();
    _build_mark_tab();
    comment_tab = new CommentTab(
        nb, [this](const QString& t, bool p) { guarded(this, APP_TITLE, [&] { _on_comment(t, p); }); },
        QStringLiteral("計算過程"));
    // Connected only after the tabs are built: QTabWidget emits currentChanged when its first tab
    // is inserted, and the refreshes would then run before the widgets of the later tabs exist.
    connect(nb, &QTabWidget::currentChanged, this, [this](int) {
        guarded(this, APP_TITLE, [&] {
            _refresh_span_views();
            refresh_marks();
        });
    });
    _register_entries();
}

void BeamApp::_after_theme() {
    screen::compact_toolbar(this, cb_case_);
    screen::fit_window(this, 1080, 700);
}

void BeamApp::_setup_fonts() {
    CaseWindow::_setup_fonts();
    screen::compact_fonts(this, &font_bold_, &font_small_);
}

void BeamApp::_add_own_menus(QMenuBar* mb) {
    // Puts a command straight on the menu bar instead of in a drop-down. Each handler runs guarded
    // under APP_TITLE, so the commands below need no error handling of their own.
    auto top = [this, mb](const QString& text, std::function<void()> f) {
        QAction* a = mb->addAction(text);
        connect(a, &QAction::triggered, this, [this, f] { guarded(this, APP_TITLE, f); });
        return a;
    };
    if (USE_REBAR_TABLE) {
        top(QStringLiteral("自動配筋"), [this] { edit_auto_rebar(); });
        judge::add_menu(*this, mb, [this] { recalc(); });
    }
    top(QStringLiteral("整合確認(&K)"), [this] {
        if (_mark_win) _mark_win->show_panel();
    });
    top(QStringLiteral("鉄筋材料"), [this] { edit_rebar_table(); });
    if (USE_REBAR_TABLE) top(QStringLiteral("標準性能"), [this] { edit_std_props(); });
    top(QStringLiteral("荷重表"), [this] {
        if (_floor_win) _floor_win->show_panel();
    });
}

void BeamApp::_build_title_row() {
    auto* row = new QWidget(central);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(8, 2, 8, 2);
    h->addWidget(new QLabel(QStringLiteral("表題"), row));
    v_title = new QLineEdit(row);
    v_title->setMinimumWidth(v_title->fontMetrics().averageCharWidth() * 34);
    // textEdited fires for typing only, not for setText, so showing another case's title does not
    // count as a change by the user.
    connect(v_title, &QLineEdit::textEdited, this, [this] { _changed([this] { _apply_title(); }); });
    h->addWidget(v_title);
    auto* hi = new QLabel(QStringLiteral("情報"), row);
    hi->setFont(font_bold_);
    h->addSpacing(12);
    h->addWidget(hi);
    lbl_info = link(row, QString(), [this] { show_info(); });
    h->addWidget(lbl_info);
    lbl_markwarn = link(row, QString(), [this] { show_info(); });
    lbl_markwarn->setStyleSheet(QStringLiteral("color:%1;").arg(FG_NOTICE));
    h->addWidget(lbl_markwarn);
    h->addStretch(1);
    static_cast<QVBoxLayout*>(central->layout())->addWidget(row);
}

void BeamApp::info(const QString& text) { prompter().info(this, APP_TITLE, text); }

// ---- case list -----------------------------------------------------------------------

int BeamApp::nspans() const {
    const ojson& c = case_();
    // A case whose spans are missing or not an array counts as having no spans, so callers can
    // loop up to this number without checking the case first.
    return c.contains("spans") && c["spans"].is_array() ? int(c["spans"].size()) : 0;
}

void BeamApp::_refresh_case_list() {
    CaseWindow::_refresh_case_list();
    _refresh_comment_btn();
}

// Every case command shows the other case from its first span.
void BeamApp::_on_case_switch() { cur = 0; }

ojson BeamApp::_added_case() { return beam::blank_case(); }

std::vector<ojson> BeamApp::_new_file_cases() { return {beam::blank_case()}; }

// Puts back the values that belong to the file rather than to one case. The judgement limit is
// held in the judge namespace, outside this window, so it needs its own reset.
void BeamApp::_reset_file_values() {
    rebar_table = beam::default_rebar_table();
    auto_rebar = beam::AUTO_REBAR_DEFAULT;
    judge::reset();
    floor_loads = ojson::array();
    refresh_floor();
}

// The file is parsed once, here. The cases are moved out and returned, and the rest waits in
// opened_ for _read_file_values. If parsing throws, opened_ and the window's values are still
// untouched.
std::vector<ojson> BeamApp::_read_cases(const ojson& data) {
    beam_file::RcbData d = beam_file::parse_rcb(data);
    std::vector<ojson> read = std::move(d.cases);
    opened_ = std::move(d);
    return read;
}

void BeamApp::_read_file_values(const ojson&) {
    // Applies what _read_cases left behind, so that must run first; without it nothing changes.
    // Taking the data out and resetting opened_ makes sure one file's values are applied only
    // once.
    if (!opened_) return;
    beam_file::RcbData d = std::move(*opened_);
    opened_.reset();
    // A file without a limit gives judge::from_data an empty object, not a key holding null.
    ojson lim = ojson::object();
    if (!d.judge_limit.is_null()) lim["judge_limit"] = d.judge_limit;
    judge::from_data(lim);
    rebar_table = d.rebar_table;
    auto_rebar = d.auto_rebar;
    floor_loads = d.floor_loads;
    _sync_ltab();
    refresh_floor();
    if (d.old) {
        // The notice is worked out from the window's cases and the table just read, because
        // d.cases was already emptied by the move in _read_cases.
        const QStringList lines = beam_file::old_grade_lines(cases, rebar_table);
        if (!lines.isEmpty()) info(rebar_table::old_grade_notice(lines));
    }
}

ojson BeamApp::_file_data() {
    _sync_rebar();
    return beam_file::rcb_envelope(cases, rebar_table, floor_loads, auto_rebar, judge::LIMIT);
}

// ---- comment tab ---------------------------------------------------------------------

void BeamApp::_on_comment(const QString& text, bool printout) {
    if (!store_comment(case_(), text, printout)) return;
    dirty_ = true;
    _update_title();
}

void BeamApp::_refresh_comment_btn() {
    // The case list can be refreshed before the comment tab has been built; there is nothing to
    // fill then.
    if (!comment_tab) return;
    const ojson& c = case_();
    comment_tab->load(QString::fromStdString(beam::text_or(c, "comment", "")), beam::flag_or(c, "comment_print", true));
}

// ---- bars, arrangement and properties -------------------------------------------------

void BeamApp::_sync_rebar() {
    // The window holds one bar table and one arrangement setting, but the cases carry copies. This
    // overwrites the copies in every case, so call it before saving, arranging or reporting;
    // otherwise those would work from older values.
    if (!USE_REBAR_TABLE) return;
    for (ojson& c : cases) {
        c["rebar_table"] = rebar_table;
        c["auto_rebar"] = auto_rebar;
    }
}

void BeamApp::edit_auto_rebar() {
    AutoRebarDialog dlg(this, auto_rebar,
                        {[this](const ojson& s, bool all) { return run_auto_rebar(s, all); },
                         [this](const AutoRebarDialog::Undo& u) { undo_auto_rebar(u); }});
    dlg.exec();
    bool refresh = dlg.changed;
    // run_auto_rebar already stores the setting it ran with, so this catches only a setting that
    // differs from the last one stored. The views are reloaded once, after the dialog closes.
    if (dlg.setting && *dlg.setting != auto_rebar) {
        auto_rebar = *dlg.setting;
        dirty_ = true;
        _update_title();
    }
    if (dlg.setting) refresh = true;
    if (refresh) load_case();
}

std::pair<ojson, std::map<int, ojson>> BeamApp::run_auto_rebar(const ojson& setting, bool all_cases) {
    // A failed arrangement leaves the setting as it was, so nothing changes without a change mark.
    const ojson before = auto_rebar;
    auto_rebar = setting;
    // The setting has to reach the copies inside the cases before the arrangement reads them.
    _sync_rebar();
    std::map<int, ojson> undo;
    std::vector<std::pair<int, int>> targets;
    for (int ci = 0; ci < int(cases.size()); ++ci) {
        if (!all_cases && ci != idx_) continue;
        // Spans are saved per case before they are altered. With cases of 3 and 2 spans, idx_ 1
        // and all_cases false, undo holds key 1 only and targets becomes (1,0), (1,1).
        undo[ci] = cases[size_t(ci)]["spans"];
        const int n = int(beam::spans_of(cases[size_t(ci)]).size());
        for (int s = 0; s < n; ++s) targets.emplace_back(ci, s);
    }
    ojson res;
    try {
        res = beam::to_json(beam::auto_rebar(cases, targets, setting));
    } catch (...) {
        auto_rebar = before;
        // Restoring the member alone is not enough: the cases received the new setting above, so
        // the old one is copied over it before the error travels on.
        _sync_rebar();
        throw;
    }
    dirty_ = true;
    _update_title();
    return {res, undo};
}

void BeamApp::undo_auto_rebar(const std::map<int, ojson>& undo) {
    for (const auto& [ci, spans] : undo)
        if (ci >= 0 && ci < int(cases.size())) cases[size_t(ci)]["spans"] = spans;
    dirty_ = true;
    _update_title();
}

void BeamApp::edit_rebar_table() {
    RebarTableDialog dlg(this, rebar_table, beam::rc_dias(), rebar_table::layer_pitch,
                         QStringLiteral("鉄筋間隔：多段筋の段差（1段目の芯→2段目の芯→3段目の芯）。初期値は付着と同じ（Rebar_P）"));
    dlg.exec();
    if (!dlg.result()) return;
    ojson next = rebar_table::to_json(*dlg.result());
    // Confirming the dialog without altering the table leaves the file unmarked and skips the
    // reload.
    if (next == rebar_table) return;
    rebar_table = next;
    dirty_ = true;
    _update_title();
    load_case();
}

void BeamApp::edit_std_props() {
    auto rows = StdPropsDialog::ask(this, conc_std::BEAM);
    if (!rows) return;
    // A failed save only warns; the list, the cases and the results below are refreshed either
    // way.
    if (!conc_std::BEAM.save(*rows))
        prompter().warning(this, QStringLiteral("標準性能"),
                           QStringLiteral("標準性能を保存できませんでした（このPCの設定フォルダ）。"));
    if (v_fc) {
        const QString shown = v_fc->currentText();
        // Clearing and refilling the list moves its current entry, which would otherwise look like
        // the user choosing another concrete. Signals stay blocked until the shown text has been
        // put back.
        QSignalBlocker block(v_fc);
        v_fc->clear();
        v_fc->addItems(conc_std::BEAM.labels());
        v_fc->setCurrentText(shown);
    }
    // Every case is resolved again, not just the one on screen, since each takes its properties
    // from the concrete table.
    for (ojson& c : cases) _resolve_props(c);
    dirty_ = true;
    _update_title();
    _sync_props_ui();
    recalc();
}

// ---- report ---------------------------------------------------------------------------

QString BeamApp::build_report() {
    _sync_rebar();
    // Every case is reported with the properties its concrete gives (as the window shows them
    // when the case is loaded), not with values left from before a table change.
    for (ojson& c : cases) _resolve_props(c);
    // unread_error is passed as a callback so the report can ask about each case separately while
    // it is being built.
    return build_report_html(cases, [this](const ojson& c) { return unread_error(c); });
}
void BeamApp::print_settings() { print_settings::dialog(this); }

}  // namespace torvi::beam_app

// The window is created without a parent, so whoever calls this takes ownership of it.
torvi::ToolWindow* torvi_create_beam_app() { return new torvi::beam_app::BeamApp(); }
