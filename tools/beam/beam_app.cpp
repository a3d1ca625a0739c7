// The RC beam window: construction, menus, toolbar, title row, the case list, the data file
// and the menu commands for bars, arrangement and properties.
#include "tools/beam/beam_app.h"

#include <cmath>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QWindow>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "common/comment_tab.h"
#include "common/conditions/judge.h"
#include "common/data_sort_dialog.h"
#include "common/guard.h"
#include "common/judge_row.h"
#include "common/materials/conc_std.h"
#include "common/prompter.h"
#include "common/rebar_table_dialog.h"
#include "common/screen.h"
#include "common/std_props_dialog.h"
#include "common/theme.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "tools/beam/auto_rebar_dialog.h"
#include "tools/beam/beam_calc.h"
#include "tools/beam/beam_report.h"
#include "common/print_settings.h"
#include "common/report_output.h"
#include "tools/beam/beam_file.h"
#include "tools/beam/load_dialog.h"

namespace torvi::beam_app {

// ---- formats -----------------------------------------------------------------------

QString f0(std::optional<double> x) {
    if (!x) return {};
    if (std::fabs(*x) < 0.5) return QStringLiteral("0");
    return qfmt_fixed(*x, 0);
}
QString f1(std::optional<double> x) { return x ? qfmt_fixed(*x, 1) : QString(); }
QString f2(std::optional<double> x) { return x ? qfmt_fixed(*x, 2) : QString(); }
QString ratio_str(std::optional<double> x) {
    if (!x || !finite(*x) || *x <= 0) return QStringLiteral("—");
    const double inv = 1.0 / *x;
    if (!finite(inv)) return QStringLiteral("—");
    return "1/" + QString::number(round_half_even(inv));
}
QString g(double x) { return qfmt_g(x); }

// ---- small widgets -------------------------------------------------------------------

Link::Link(QWidget* parent, const QString& text, std::function<void()> command)
    : QLabel(text, parent), command_(std::move(command)) {
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("color:%1;").arg(FG_LINK));
}
void Link::click() {
    if (command_) command_();
}
void Link::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        // Errors are titled with the tool name of the window the link belongs to.
        QString title = APP_NAME;
        for (QWidget* p = this; p; p = p->parentWidget())
            if (auto* tw = dynamic_cast<ToolWindow*>(p)) {
                title = tw->app_name();
                break;
            }
        guarded(this, title, [&] { click(); });
    }
    QLabel::mouseReleaseEvent(e);
}
Link* link(QWidget* parent, const QString& text, std::function<void()> command) {
    return new Link(parent, text, std::move(command));
}

SlotSpin::SlotSpin(QWidget* parent, int from, int to, int increment, int width) : QSpinBox(parent) {
    setRange(from, to);
    setSingleStep(increment);
    setAlignment(Qt::AlignRight);
    setMinimumWidth(fontMetrics().averageCharWidth() * (width + 4));
}

// ---- construction ----------------------------------------------------------------------

BeamApp::BeamApp(QWidget* parent) : QMainWindow(parent) {
    load_editor = [](QWidget* parent, const LoadEditRequest& r) -> std::optional<ojson> {
        beam::LoadDialog dlg(parent, r.load ? &*r.load : nullptr, r.L, r.cant, r.fixed, r.weak, false, true, QString(),
                             r.floor_loads);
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

void BeamApp::init(const QString& path) {
    _setup_fonts();
    resize(1180, 760);
    setMinimumSize(1080, 700);
    cases = _initial_cases();
    rebar_table = beam::default_rebar_table();
    auto_rebar = beam::AUTO_REBAR_DEFAULT;
    idx_ = 0;
    cur = 0;
    path_.clear();
    dirty_ = false;
    _loading = true;
    result = nullptr;
    _after = new QTimer(this);
    _after->setSingleShot(true);
    connect(_after, &QTimer::timeout, this, [this] { guarded(this, APP_TITLE, [&] { recalc(); }); });

    central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    setCentralWidget(central);

    _build_menu();
    _build_toolbar();
    _build_title_row();

    nb = new QTabWidget(central);
    auto* nb_holder = new QWidget(central);
    auto* nbl = new QVBoxLayout(nb_holder);
    nbl->setContentsMargins(8, 2, 8, 8);
    nbl->addWidget(nb);
    outer->addWidget(nb_holder, 1);

    _build_basic_tab();
    _build_load_tab();
    _build_result_tab();
    _build_process_tab();
    _build_mark_tab();
    comment_tab = new CommentTab(
        nb, [this](const QString& t, bool p) { guarded(this, APP_TITLE, [&] { _on_comment(t, p); }); },
        QStringLiteral("計算過程"));
    connect(nb, &QTabWidget::currentChanged, this, [this](int) {
        guarded(this, APP_TITLE, [&] {
            _refresh_span_views();
            refresh_marks();
        });
    });
    _bind_shortcuts();

    _loading = false;
    load_case();
    if (!path.isEmpty()) open_file(path);
    _update_title();
    theme::install(this, WA_TITLE);
    screen::compact_toolbar(this, cb_case_);
    screen::fit_window(this, 1080, 700);
}

void BeamApp::_setup_fonts() {
    const QString fam = screen::ui_family();
    QFont base = QApplication::font();
    if (!fam.isEmpty()) base.setFamily(fam);
    base.setPointSizeF(10);
    QApplication::setFont(base);
    font_bold_ = base;
    font_bold_.setBold(true);
    font_small_ = base;
    font_small_.setPointSizeF(9);
    screen::compact_fonts(this, &font_bold_, &font_small_);
}

void BeamApp::_bind_shortcuts() {
    auto bind = [this](const QKeySequence& k, std::function<void()> f) {
        auto* s = new QShortcut(k, this);
        s->setContext(Qt::ApplicationShortcut);
        connect(s, &QShortcut::activated, this, [this, f] {
            // A modal dialog of the window (a load editor, a settings dialog) is waiting for its
            // own answer: opening or saving under it would mix the two.
            if (QApplication::activeModalWidget()) return;
            guarded(this, APP_TITLE, f);
        });
    };
    bind(QKeySequence(QStringLiteral("Ctrl+S")), [this] { save(); });
    bind(QKeySequence(QStringLiteral("Ctrl+O")), [this] { open_file(); });
    bind(QKeySequence(Qt::Key_F5), [this] { recalc(); });
    // The keys serve this window and the windows it owns (panels, dialogs). With another tool
    // window active they stand aside: two enabled bindings of one key would both stay silent.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
        QWidget* active = QApplication::activeWindow();
        bool mine = active == nullptr;
        for (QWidget* p = active; p && !mine; p = p->parentWidget()) mine = p == this;
        for (QShortcut* s : findChildren<QShortcut*>(Qt::FindDirectChildrenOnly)) s->setEnabled(mine);
    });
}

void BeamApp::_build_menu() {
    QMenuBar* mb = menuBar();
    auto act = [this](QMenu* m, const QString& text, std::function<void()> f, const QString& keys = {}) {
        QAction* a = m->addAction(text);
        if (!keys.isEmpty()) a->setShortcut(QKeySequence(keys));
        // The keys are bound for the whole process; the menu only shows them.
        a->setShortcutContext(Qt::WidgetShortcut);
        connect(a, &QAction::triggered, this, [this, f] { guarded(this, APP_TITLE, f); });
        return a;
    };
    auto top = [this, mb](const QString& text, std::function<void()> f) {
        QAction* a = mb->addAction(text);
        connect(a, &QAction::triggered, this, [this, f] { guarded(this, APP_TITLE, f); });
        return a;
    };
    QMenu* fm = mb->addMenu(QStringLiteral("ファイル(&F)"));
    act(fm, QStringLiteral("新規作成"), [this] { new_file(); });
    act(fm, QStringLiteral("開く..."), [this] { open_file(); }, QStringLiteral("Ctrl+O"));
    act(fm, QStringLiteral("上書き保存"), [this] { save(); }, QStringLiteral("Ctrl+S"));
    act(fm, QStringLiteral("名前を付けて保存..."), [this] { save_as(); });
    fm->addSeparator();
    act(fm, QStringLiteral("出力設定..."), [this] { print_settings(); });
    act(fm, QStringLiteral("計算書の表示（印刷）"), [this] { show_report(); });
    act(fm, QStringLiteral("計算書をHTMLで保存..."), [this] { save_report(); });
    fm->addSeparator();
    act(fm, QStringLiteral("終了"), [this] { on_exit(); });
    top(QStringLiteral("プレビュー"), [this] { preview_report(); });
    data_sort::add_menu(*this, mb);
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

void BeamApp::_build_toolbar() {
    toolbar = new QFrame(central);
    toolbar->setObjectName(QStringLiteral("toolbar"));
    auto* h = new QHBoxLayout(toolbar);
    h->setContentsMargins(6, 4, 6, 4);
    auto button = [this, h](const QString& text, std::function<void()> f) {
        auto* b = new QPushButton(text, toolbar);
        b->setProperty("toolbutton", true);
        connect(b, &QPushButton::clicked, this, [this, f] { guarded(this, APP_TITLE, f); });
        h->addWidget(b);
        return b;
    };
    button(QStringLiteral("開く"), [this] { open_file(); });
    button(QStringLiteral("保存"), [this] { save(); });
    button(QStringLiteral("出力"), [this] { show_report(); });
    auto* sep = new QFrame(toolbar);
    sep->setFrameShape(QFrame::VLine);
    h->addWidget(sep);
    h->addWidget(new QLabel(QStringLiteral("このデータ"), toolbar));
    cb_case_ = new QComboBox(toolbar);
    cb_case_->setMinimumContentsLength(24);
    cb_case_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(cb_case_, &QComboBox::activated, this, [this](int i) { guarded(this, APP_TITLE, [&] { goto_case(i); }); });
    h->addWidget(cb_case_);
    lbl_count = new QLabel(QStringLiteral("1 / 1"), toolbar);
    lbl_count->setAlignment(Qt::AlignCenter);
    lbl_count->setMinimumWidth(lbl_count->fontMetrics().averageCharWidth() * 8);
    h->addWidget(lbl_count);
    auto* prev = button(QStringLiteral("◀"), [this] { goto_case(idx_ - 1); });
    auto* next = button(QStringLiteral("▶"), [this] { goto_case(idx_ + 1); });
    for (auto* b : {prev, next}) b->setMaximumWidth(b->fontMetrics().averageCharWidth() * 3 + 16);
    button(screen::NEW_DATA_TEXT, [this] { add_case(); });
    button(QStringLiteral("複製"), [this] { dup_case(); });
    button(QStringLiteral("削除"), [this] { del_case(); });
    h->addStretch(1);
    static_cast<QVBoxLayout*>(central->layout())->addWidget(toolbar);
}

void BeamApp::_build_title_row() {
    auto* row = new QWidget(central);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(8, 2, 8, 2);
    h->addWidget(new QLabel(QStringLiteral("表題"), row));
    v_title = new QLineEdit(row);
    v_title->setMinimumWidth(v_title->fontMetrics().averageCharWidth() * 34);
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
    return c.contains("spans") && c["spans"].is_array() ? int(c["spans"].size()) : 0;
}

QString BeamApp::case_title(int i) const {
    if (i < 0 || i >= int(cases.size())) return {};
    return QString::fromStdString(beam::text_or(cases[size_t(i)], "title", ""));
}

void BeamApp::reorder_cases(const std::vector<int>& order) {
    std::vector<ojson> next;
    for (int i : order)
        if (i >= 0 && i < int(cases.size())) next.push_back(cases[size_t(i)]);
    cases.swap(next);
}

void BeamApp::_refresh_case_list() {
    if (!cb_case_) return;
    QSignalBlocker block(cb_case_);
    cb_case_->clear();
    for (int i = 0; i < int(cases.size()); ++i) cb_case_->addItem(QStringLiteral("%1. %2").arg(i + 1).arg(case_title(i)));
    cb_case_->setCurrentIndex(idx_);
    lbl_count->setText(QStringLiteral("%1 / %2").arg(idx_ + 1).arg(cases.size()));
    _refresh_comment_btn();
}

void BeamApp::goto_case(int i) {
    if (i < 0 || i >= int(cases.size()) || i == idx_) {
        _refresh_case_list();
        return;
    }
    idx_ = i;
    cur = 0;
    load_case();
}

void BeamApp::add_case() {
    cases.push_back(beam::blank_case());
    idx_ = int(cases.size()) - 1;
    cur = 0;
    dirty_ = true;
    _update_title();
    load_case();
}

void BeamApp::dup_case() {
    QStringList titles;
    for (int i = 0; i < int(cases.size()); ++i) titles << case_title(i);
    auto k = screen::choose_case(this, titles, idx_);
    if (!k || *k < 0 || *k >= int(cases.size())) return;
    ojson copy = cases[size_t(*k)];
    copy["title"] = (case_title(*k) + QStringLiteral("(複製)")).toStdString();
    cases.push_back(copy);
    idx_ = int(cases.size()) - 1;
    dirty_ = true;
    _update_title();
    load_case();
}

void BeamApp::del_case() {
    QStringList titles;
    for (int i = 0; i < int(cases.size()); ++i) titles << case_title(i);
    auto k = screen::choose_delete(this, titles, idx_, APP_TITLE);
    if (!k || *k < 0 || *k >= int(cases.size())) return;
    cases.erase(cases.begin() + *k);
    idx_ = screen::index_after_delete(idx_, *k, int(cases.size()));
    cur = 0;
    dirty_ = true;
    _update_title();
    load_case();
}

void BeamApp::_update_title() { setWindowTitle(window_title(dirty_, path_, APP_NAME)); }

bool BeamApp::_confirm_discard() {
    if (!dirty_) return true;
    switch (prompter().ask_yes_no_cancel(this, APP_TITLE, QStringLiteral("変更を保存しますか？"))) {
        case Prompter::Answer::Cancel: return false;
        case Prompter::Answer::No: return true;
        case Prompter::Answer::Yes: return save();
    }
    return false;
}

void BeamApp::new_file() {
    if (!_confirm_discard()) return;
    cases = {beam::blank_case()};
    idx_ = 0;
    cur = 0;
    path_.clear();
    rebar_table = beam::default_rebar_table();
    auto_rebar = beam::AUTO_REBAR_DEFAULT;
    judge::reset();
    floor_loads = ojson::array();
    refresh_floor();
    load_case();
    dirty_ = false;
    _update_title();
}

bool BeamApp::save() {
    if (!path_.isEmpty()) return _write(path_);
    return save_as();
}

bool BeamApp::save_as() {
    const QString p = prompter().save_file(this, QStringLiteral("名前を付けて保存"),
                                           path_.isEmpty() ? QStringLiteral("無題") + FILE_EXT : path_, FILE_TYPES);
    if (p.isEmpty()) return false;
    QString target = p;
    if (QFileInfo(target).suffix().isEmpty()) target += FILE_EXT;
    return _write(target);
}

bool BeamApp::_write(const QString& target) {
    _sync_rebar();
    const ojson data = beam_file::rcb_envelope(cases, rebar_table, floor_loads, auto_rebar, judge::LIMIT);
    try {
        write_json_file(target, data, 1);
    } catch (const std::exception& e) {
        prompter().error(this, APP_TITLE, QStringLiteral("保存できませんでした。\n") + QString::fromUtf8(e.what()));
        return false;
    }
    path_ = target;
    dirty_ = false;
    _update_title();
    return true;
}

void BeamApp::open_file(const QString& given) {
    QString p = given;
    if (p.isEmpty()) {
        if (!_confirm_discard()) return;
        p = prompter().open_file(this, QStringLiteral("開く"), QString(), FILE_TYPES);
        if (p.isEmpty()) return;
    }
    beam_file::RcbData d;
    try {
        d = beam_file::read_rcb(p);
    } catch (const std::exception& e) {
        prompter().error(this, APP_TITLE, QStringLiteral("ファイルを開けませんでした。\n") + QString::fromUtf8(e.what()));
        return;
    }
    cases = std::move(d.cases);
    idx_ = 0;
    cur = 0;
    path_ = p;
    ojson lim = ojson::object();
    if (!d.judge_limit.is_null()) lim["judge_limit"] = d.judge_limit;
    judge::from_data(lim);
    rebar_table = d.rebar_table;
    auto_rebar = d.auto_rebar;
    floor_loads = d.floor_loads;
    _sync_ltab();
    refresh_floor();
    if (d.old) {
        const QStringList lines = beam_file::old_grade_lines(cases, rebar_table);
        if (!lines.isEmpty()) info(beam_file::old_grade_notice(lines));
    }
    load_case();
    dirty_ = false;
    _update_title();
}

void BeamApp::closeEvent(QCloseEvent* e) {
    // The close box asks here: a close() issued from inside this handler would be ignored, so
    // the answer decides the event itself.
    bool ok = closing_ok_;
    if (!ok) guarded(this, APP_TITLE, [&] { ok = _confirm_discard(); });
    if (ok) {
        closing_ok_ = true;
        e->accept();
    } else {
        e->ignore();
    }
}

void BeamApp::on_exit() {
    if (!_confirm_discard()) return;
    closing_ok_ = true;
    close();
}

// ---- comment tab ---------------------------------------------------------------------

void BeamApp::_on_comment(const QString& text, bool printout) {
    if (!store_comment(case_(), text, printout)) return;
    dirty_ = true;
    _update_title();
}

void BeamApp::_refresh_comment_btn() {
    if (!comment_tab) return;
    const ojson& c = case_();
    comment_tab->load(QString::fromStdString(beam::text_or(c, "comment", "")), beam::flag_or(c, "comment_print", true));
}

// ---- bars, arrangement and properties -------------------------------------------------

void BeamApp::_sync_rebar() {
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
    if (dlg.setting && *dlg.setting != auto_rebar) {
        auto_rebar = *dlg.setting;
        dirty_ = true;
        _update_title();
    }
    if (dlg.setting) refresh = true;
    if (refresh) load_case();
}

std::pair<ojson, std::map<int, ojson>> BeamApp::run_auto_rebar(const ojson& setting, bool all_cases) {
    auto_rebar = setting;
    _sync_rebar();
    std::map<int, ojson> undo;
    std::vector<std::pair<int, int>> targets;
    for (int ci = 0; ci < int(cases.size()); ++ci) {
        if (!all_cases && ci != idx_) continue;
        undo[ci] = cases[size_t(ci)]["spans"];
        const int n = int(beam::spans_of(cases[size_t(ci)]).size());
        for (int s = 0; s < n; ++s) targets.emplace_back(ci, s);
    }
    ojson res = beam::to_json(beam::auto_rebar(cases, targets, setting));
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
    if (next == rebar_table) return;
    rebar_table = next;
    dirty_ = true;
    _update_title();
    load_case();
}

void BeamApp::edit_std_props() {
    auto rows = StdPropsDialog::ask(this, conc_std::BEAM);
    if (!rows) return;
    if (!conc_std::BEAM.save(*rows))
        prompter().warning(this, QStringLiteral("標準性能"),
                           QStringLiteral("標準性能を保存できませんでした（このPCの設定フォルダ）。"));
    if (v_fc) {
        const QString shown = v_fc->currentText();
        QSignalBlocker block(v_fc);
        v_fc->clear();
        v_fc->addItems(conc_std::BEAM.labels());
        v_fc->setCurrentText(shown);
    }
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
    return build_report_html(cases);
}
void BeamApp::print_settings() { print_settings::dialog(this); }
void BeamApp::preview_report() { report_output::preview(this, build_report(), QStringLiteral("beam_")); }
void BeamApp::show_report() { report_output::output(this, build_report(), QStringLiteral("beam_")); }
void BeamApp::save_report() { report_output::save_report_html(this, build_report(), QStringLiteral("計算書をHTMLで保存")); }

}  // namespace torvi::beam_app

torvi::ToolWindow* torvi_create_beam_app() { return new torvi::beam_app::BeamApp(); }
