// The steel beam window: class settings, the start-up case, the menu bar, the common conditions
// window and the recalculation up to the info line.
#include "tools/sbeam/sbeam_app.h"

#include <cmath>
#include <set>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "common/fb_row.h"
#include "common/guard.h"
#include "common/judge_row.h"
#include "common/prompter.h"
#include "common/screen.h"
#include "common/theme.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "tools/beam/beam_case.h"
#include "tools/sbeam/sbeam_calc.h"

namespace torvi::sbeam_app {

using screen::px;

QString trunc0(std::optional<double> x) {
    // A missing value gives an empty text, and so do NaN and infinity, whose conversion to an
    // integer would be undefined.
    if (!x || !std::isfinite(*x)) return {};
    // The tolerance goes on before the cut: 234.9999999999 gives "235", while 234.99 still gives
    // "234".
    return QString::number((long long)std::trunc(*x + 1e-9));
}

// Starts from the RC beam window's settings and replaces some of them, so a setting not assigned
// here follows any change made there.
CaseWindow::Settings sbeam_settings() {
    CaseWindow::Settings s = beam_app::beam_settings();
    s.APP_NAME = APP_NAME;
    s.FILE_EXT = FILE_EXT;
    s.FILE_TYPES = FILE_TYPES;
    s.APP_KEY = QStringLiteral("SBeam");
    s.FILE_VERSION = 2;
    s.WA_TITLE = QStringLiteral("鉄骨小梁・間柱の設計");
    s.CASE_CHARS = 18;
    return s;
}

// The assignments run after the base constructor and so replace what it set. Virtual calls made
// inside that constructor would not reach this class, which is why the building is left to init.
SBeamApp::SBeamApp(QWidget* parent) : BeamApp(parent) {
    settings = sbeam_settings();
    USE_REBAR_TABLE = false;
    WEAK_LOADS = true;
}

SBeamApp::~SBeamApp() = default;

// Start-up shows one worked sample under the sample title, whereas _new_file_cases gives a blank
// case.
std::vector<ojson> SBeamApp::_initial_cases() {
    ojson c = sbeam::sample_case_weak();
    c["title"] = screen::SAMPLE_TITLE.toStdString();
    return {c};
}

// ---- menu bar --------------------------------------------------------------------------

void SBeamApp::_add_own_menus(QMenuBar* mb) {
    // Puts the action straight on the menu bar, so a click runs f at once instead of opening a
    // drop-down. f is captured by value because the connection outlives this function.
    auto top = [this, mb](const QString& text, std::function<void()> f) {
        QAction* a = mb->addAction(text);
        connect(a, &QAction::triggered, this, [this, f] { guarded(this, APP_TITLE, f); });
    };
    // The pointer is read at the click, not when the menu is made, so the menu may exist before
    // its windows. A window not built or already destroyed is null here and the click does
    // nothing.
    auto show = [](QPointer<screen::PanelWindow>& w) {
        if (w) w->show_panel();
    };
    top(QStringLiteral("共通条件"), [this, show] { show(_common_win); });
    top(QStringLiteral("整合確認(&K)"), [this, show] { show(_mark_win); });
    top(QStringLiteral("標準仕口"), [this, show] { show(_std_win); });
    top(QStringLiteral("仕口調整(&J)"), [this, show] { show(_joint_win); });
    top(QStringLiteral("荷重表"), [this, show] { show(_floor_win); });
}

// ---- common conditions window ----------------------------------------------------------

void SBeamApp::_build_common_tab() {
    _common_win = screen::panel_window(this, QStringLiteral("共通条件 - ") + APP_NAME,
                                       [this] { guarded(this, APP_TITLE, [&] { _load_common(); }); },
                                       QStringLiteral("560x400"));
    QFrame* hold = _common_win->holder();
    auto* v = new QVBoxLayout();
    // A widget takes only one layout, so an existing one receives v as a nested layout. The cast
    // requires that existing layout to be a QBoxLayout.
    if (hold->layout()) static_cast<QBoxLayout*>(hold->layout())->addLayout(v);
    else hold->setLayout(v);
    v->setContentsMargins(px(12), px(10), px(12), px(10));
    auto* cap = new QLabel(QStringLiteral("共通条件（すべての検討データに適用）"), hold);
    cap->setFont(font_bold_);
    v->addWidget(cap);
    auto* grid = new QGridLayout();
    grid->addWidget(new QLabel(QStringLiteral("強軸・弱軸の組合せ"), hold), 0, 0);
    cb_weak_comb = new QComboBox(hold);
    for (const char* w : sbeam::WEAK_COMB) cb_weak_comb->addItem(QString::fromUtf8(w));
    cb_weak_comb->setObjectName(QStringLiteral("weak_comb"));
    // activated comes only from a choice by the user, so setCurrentIndex in _load_common does not
    // trigger a write to the cases.
    connect(cb_weak_comb, &QComboBox::activated, this, [this] { _apply_common(); });
    grid->addWidget(cb_weak_comb, 0, 1, 1, 2, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("たわみ  δ/L ≦ 1/"), hold), 1, 0);
    e_defl = new QLineEdit(hold);
    e_defl->setObjectName(QStringLiteral("defl_limit"));
    e_defl->setAlignment(Qt::AlignRight);
    e_defl->setFixedWidth(e_defl->fontMetrics().averageCharWidth() * 7 + 12);
    // textEdited fires on each keystroke but not on setText, so half-typed limits also reach
    // _apply_common and must pass its check.
    connect(e_defl, &QLineEdit::textEdited, this, [this] { _apply_common(); });
    grid->addWidget(e_defl, 1, 1);
    auto* rem = new QLabel(QStringLiteral("（片持ちは1/2）"), hold);
    rem->setStyleSheet(QStringLiteral("color:#666;"));
    grid->addWidget(rem, 1, 2);
    grid->setColumnStretch(3, 1);
    v->addLayout(grid);
    v->addWidget(judge::build_row(hold, *this, [this] { recalc(); }));
    v->addWidget(fb_c::build_row(hold, *this, [this] { recalc(); }));
    lbl_common_note = new QLabel(hold);
    lbl_common_note->setWordWrap(true);
    lbl_common_note->setStyleSheet(QStringLiteral("color:%1;").arg(beam_app::FG_NOTICE));
    v->addWidget(lbl_common_note);
    v->addStretch(1);
}

namespace {

// Reduces a stored value to text so that cases can be compared whatever JSON type they hold.
// Missing and null both become empty. The contains test must come first, because reading an absent
// key of a const object is undefined.
QString common_text(const ojson& c, const std::string& key) {
    if (!c.contains(key)) return {};
    const ojson& v = c[key];
    if (v.is_null()) return {};
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_number()) return beam_app::g(v.get<double>());
    return QString::fromStdString(v.dump());
}

}  // namespace

// Collects the distinct texts of each common key over the cases. A case without the key counts as
// an empty text, so it differs from one that stores the value shown as default.
void SBeamApp::_show_common_notice() {
    bool differ = false;
    for (const QString& k : COMMON_KEYS) {
        std::set<QString> seen;
        for (const ojson& c : cases) seen.insert(common_text(c, k.toStdString()));
        if (seen.size() > 1) differ = true;
    }
    lbl_common_note->setText(
        differ ? QStringLiteral("※ 検討データにより異なる値があります（表示はこのデータの値。変更すると全データに適用）")
               : QString());
}

void SBeamApp::_load_common() {
    if (!cb_weak_comb) return;
    // While _loading is set, _apply_common returns at once, so filling the fields cannot write
    // back into the cases.
    LoadingGuard guard(_loading);
    const ojson& c = case_();
    QString wc = common_text(c, "weak_comb");
    if (wc.isEmpty()) wc = QString::fromUtf8(sbeam::WEAK_COMB[0]);
    const int i = cb_weak_comb->findText(wc);
    // An unknown stored text shows the first entry but stays in the case until the next accepted
    // edit, which writes the displayed entry to the cases.
    cb_weak_comb->setCurrentIndex(i >= 0 ? i : 0);
    QString dl = DEFL_DEFAULT_TEXT;
    if (c.contains("defl_limit") && c["defl_limit"].is_number()) {
        const double d = c["defl_limit"].get<double>();
        // A stored 0 leaves the default 300 on display; the case itself is not altered here.
        if (d != 0) dl = beam_app::g(d);
    } else if (c.contains("defl_limit") && c["defl_limit"].is_string() && !c["defl_limit"].get<std::string>().empty()) {
        // A text stored by another program is shown as it is; the calculation names it.
        dl = QString::fromStdString(c["defl_limit"].get<std::string>());
    }
    e_defl->setText(dl);
    _show_common_notice();
}

void SBeamApp::_apply_common() {
    if (_loading) return;
    guarded(this, APP_TITLE, [&] {
        const QString t = e_defl->text().trimmed();
        // An empty entry counts as 300. "250" gives 250, while "0" and "abc" are refused below.
        std::optional<double> d = 300.0;
        if (!t.isEmpty()) d = parse_number(t);
        // A limit that is not a positive number is not taken: no case changes, nothing is marked
        // changed; the entry is marked and no result of the stored limit is shown beside it.
        if (!d || !std::isfinite(*d) || *d <= 0) {
            _show_entries_unread();
            return;
        }
        QString wc = cb_weak_comb->currentText().trimmed();
        if (wc.isEmpty()) wc = QString::fromUtf8(sbeam::WEAK_COMB[0]);
        const ojson wc_value = wc.toStdString();
        bool changed = false;
        // Both fields are written whichever was edited, so cases that differed in the other one
        // also take the value on display.
        for (ojson& c : cases) {
            if (!c.contains("weak_comb") || c["weak_comb"] != wc_value) {
                c["weak_comb"] = wc_value;
                changed = true;
            }
            // The type is tested before the value is read, since get<double> throws on a string. A
            // limit stored as text is thereby replaced by the number.
            if (!c.contains("defl_limit") || !c["defl_limit"].is_number() || c["defl_limit"].get<double>() != *d) {
                c["defl_limit"] = *d;
                changed = true;
            }
        }
        _show_common_notice();
        if (changed) {
            dirty_ = true;
            _update_title();
        }
        // The same values again after a limit that was not taken bring the result back.
        if (changed || !_has_result()) _schedule_recalc();
    });
}

// ---- recalculation ---------------------------------------------------------------------

void SBeamApp::_recalc_body() {
    // Cleared before calculating, so an exception from calc_multi leaves no result of the earlier
    // input behind.
    sresult.reset();
    calc.reset();
    // The engine normalises a cantilever and the axis names first; the case shows the same.
    ojson& c = case_();
    sbeam::fix_cantilever(c);
    sbeam::sync_axes(c);
    sbeam::SteelResult res = sbeam::calc_multi(c);
    ojson& spans = c["spans"];
    // Stores each span's calculated self-weight in the case itself, matched by position; the
    // self-weight field below reads it from there.
    for (size_t i = 0; i < spans.size() && i < res.props.size(); ++i) spans[i]["w_auto"] = res.props[i].w;
    ojson rec = ojson::object();
    ojson chks = ojson::array();
    for (const auto& s : res.spans) chks.push_back(sbeam::to_json(s.chk));
    rec["spans"] = std::move(chks);
    rec["all_ok"] = res.all_ok;
    result = std::move(rec);
    int ng = 0;
    for (const auto& s : res.spans)
        if (!s.chk.ok) ++ng;
    // res is moved from here, so the JSON summary and the NG count have to be taken before this
    // line.
    sresult = std::move(res);
    if (sresult->all_ok) {
        lbl_info->setText(QStringLiteral("すべて OK"));
        theme::set_style_sheet(lbl_info, QStringLiteral("color:%1;").arg(FG_LINK));
    } else {
        lbl_info->setText(QStringLiteral("NG %1件（クリックで一覧）").arg(ng));
        theme::set_style_sheet(lbl_info, QStringLiteral("color:%1;").arg(FG_NG));
    }
    _refresh_markwarn();
    if (cur >= 0 && cur < int(spans.size())) {
        const ojson& s = spans[size_t(cur)];
        // Only a span with automatic self-weight has its field refreshed; otherwise the user's
        // entry is left alone.
        if (beam::flag_or(s, "self_auto", true) && s.contains("w_auto") && s["w_auto"].is_number()) {
            LoadingGuard guard(_loading);
            e_self_w->setText(qfmt_fixed(s["w_auto"].get<double>(), 3));
        }
    }
    _fill_results();
    _refresh_span_views();
    _draw_moment();
    // The zero timer runs refresh_marks from the event loop after this recalculation has returned.
    // Having this as context drops the call if the window is destroyed first.
    QTimer::singleShot(0, this, [this] { guarded(this, APP_TITLE, [&] { refresh_marks(); }); });
}

// Runs the same refreshes as a successful calculation but with the results emptied, so lists and
// diagrams are redrawn without them. The empty sresult also lets _apply_common schedule a
// recalculation when unchanged values are entered again.
void SBeamApp::_show_input_error(const QString& message) {
    sresult.reset();
    calc.reset();
    result = ojson();
    lbl_info->setText(QStringLiteral("入力エラー：") + message);
    theme::set_style_sheet(lbl_info, QStringLiteral("color:%1;").arg(FG_NG));
    _refresh_markwarn();
    _fill_results();
    _refresh_span_views();
    _draw_moment();
    // The mark list follows a failed calculation too: after a deletion or reordering its rows
    // must name the new case positions.
    QTimer::singleShot(0, this, [this] { guarded(this, APP_TITLE, [&] { refresh_marks(); }); });
}

void SBeamApp::show_info() {
    if (!sresult) return;
    QStringList info;
    for (const std::string& l : sresult->info) info << QString::fromStdString(l);
    prompter().info(this, APP_TITLE, _info_text(info));
}

// ---- data file: the start of a new case (the file commands complete these) ------------------

ojson SBeamApp::_added_case() {
    ojson c = sbeam::blank_case();
    // Copies the common conditions of the shown case, so adding a case does not itself make the
    // values differ. A key absent there keeps what the blank case has.
    for (const QString& k : COMMON_KEYS) {
        const std::string key = k.toStdString();
        if (case_().contains(key)) c[key] = case_()[key];
    }
    return c;
}

std::vector<ojson> SBeamApp::_new_file_cases() { return {sbeam::blank_case()}; }

// ---- results, diagrams, process and marks: sbeam_results.cpp ---------------------------------

void SBeamApp::_build_process_tab() {}

}  // namespace torvi::sbeam_app

// Created without a parent, so no Qt object owns the window and the caller must take ownership.
torvi::ToolWindow* torvi_create_sbeam_app() { return new torvi::sbeam_app::SBeamApp(); }
