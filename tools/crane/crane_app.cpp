/*
 * Builds the crane girder window and moves a case between its JSON, the input form and the
 * calculation. Loading a case fills the form while _loading is set, so the fields' change signals
 * are ignored. An edit goes through _changed to _apply, which writes the form back into the case
 * and marks the result stale. A stale result waits while the input tab is shown and is calculated
 * when another tab opens. Tabs and report take results from one cache. The form must be built
 * before _register_entries, which walks its row lists.
 */
#include "tools/crane/crane_report.h"
#include "tools/crane/crane_app.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "common/busy_work.h"
#include "common/conditions/judge.h"
#include "common/guard.h"
#include "common/judge_row.h"
#include "common/prompter.h"
#include "common/screen.h"
#include "common/theme.h"
#include "core/input_error.h"
#include "core/numbers.h"

namespace torvi::crane {

// Empty unless someone sets it. When set, build_report hands the whole job to it and neither the
// cache nor the check for unread entries below is used.
std::function<QString(CraneApp&)> CraneApp::report_hook;

namespace {

const QString GRAY = QStringLiteral("#666666");
const QString HEAD = QStringLiteral("#444444");

QString u8(const char* s) { return QString::fromUtf8(s); }
QString u8(const std::string& s) { return QString::fromStdString(s); }

// The colour goes into the label's palette, which is also where status_color reads it back.
// Colouring the label by another route would leave status_color with the old value.
void paint(QLabel* l, const QString& color) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(color));
    l->setPalette(p);
}

QLabel* make_label(const QString& text, QWidget* parent, const QFont* font = nullptr, const QString& color = {}) {
    auto* l = new QLabel(text, parent);
    if (font) l->setFont(*font);
    if (!color.isEmpty()) paint(l, color);
    return l;
}

// Pixel width for n digits in the widget's own font, plus 10 for the frame. With a "0" 7 pixels
// wide, 6 digits give 7 * 6 + 10 = 52. The font has to be set before this is called, as the width
// is not worked out again.
int chars(const QWidget* w, int n) { return w->fontMetrics().horizontalAdvance(QLatin1Char('0')) * n + 10; }

QLineEdit* entry(QWidget* parent, int width, bool right = true) {
    auto* e = new QLineEdit(parent);
    if (right) e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(chars(e, width));
    return e;
}

// The width follows the given number of characters and not the longest item, so filling the list
// with long member labels does not widen the form.
QComboBox* choice(QWidget* parent, int width, const QStringList& values = {}) {
    auto* b = new QComboBox(parent);
    b->setEditable(false);
    b->addItems(values);
    b->setMinimumContentsLength(width);
    b->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return b;
}

// Returns a reference into c, or to one shared empty array when the key is missing or holds
// something else. Callers can loop without a check, but c must outlive the reference, so a
// temporary must not be passed.
const ojson& list_of(const ojson& c, const char* key) {
    static const ojson empty = ojson::array();
    auto it = c.find(key);
    return it != c.end() && it->is_array() ? *it : empty;
}

// Reads a yes/no value from loosely typed JSON. Missing and null give `missing`, a number is true
// unless 0, and a string, list or object is true unless empty. The string "0" is therefore true,
// while the number 0 is false.
bool flag(const ojson& c, const char* key, bool missing) {
    auto it = c.find(key);
    if (it == c.end() || it->is_null()) return missing;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0.0;
    if (it->is_string()) return !it->get<std::string>().empty();
    return !it->empty();
}

// Accepts a number or a string that parses as one, so 1.5 and "1.5" read alike. Everything else,
// such as a boolean or an unreadable string, gives `missing` without an error; only the form's own
// entries are read strictly, by read_entry.
double num(const ojson& o, const char* key, double missing) {
    if (!o.is_object()) return missing;
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return missing;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) {
        if (auto v = parse_number(it->get<std::string>())) return *v;
    }
    return missing;
}

QString g(double x) { return qfmt_g(x); }

bool is_blank(const ojson& c) { return flag(c, "blank", false); }

// The member of a case: its own, or the first span's when it has none.
const ojson* case_member(const ojson& c) {
    auto it = c.find("sec");
    if (it != c.end() && it->is_object() && !it->empty()) return &*it;
    const ojson& spans = list_of(c, "spans");
    if (!spans.empty() && spans[0].is_object()) {
        auto s = spans[0].find("sec");
        if (s != spans[0].end() && s->is_object()) return &*s;
    }
    return nullptr;
}

// A dimension that is not a number counts as 0, and a member whose label cannot be made gives an
// empty label. The exception stops here because a case from a file must still load into the form
// with an odd member.
std::string member_label(const ojson& sec) {
    try {
        const std::string type = sec.value("type", std::string("H"));
        std::vector<double> dims;
        for (const ojson& d : list_of(sec, "dims")) dims.push_back(d.is_number() ? d.get<double>() : 0.0);
        return crane::label(type, dims);
    } catch (const std::exception&) {
        return {};
    }
}

// A number entry: trimmed, read as a decimal number; empty gives `empty` when it may be empty.
double read_entry(const QLineEdit* e, std::optional<double> empty) {
    const QString t = e->text().trimmed();
    if (t.isEmpty()) {
        if (empty) return *empty;
        throw InputError(MSG_CHECK_INPUT);
    }
    auto v = parse_number(t);
    if (!v) throw InputError(MSG_CHECK_INPUT);
    return *v;
}

}  // namespace

CraneApp::CraneApp() {
    settings.APP_NAME = u8(APP_NAME);
    settings.WA_TITLE = u8(APP_NAME);
    settings.FILE_EXT = QStringLiteral(".crn");
    settings.FILE_TYPES = QStringLiteral("クレーン走行荷重データ (*.crn);;JSON (*.json);;すべて (*.*)");
    settings.APP_KEY = u8(crane_file::APP);
    settings.FILE_VERSION = crane_file::VERSION;
    settings.FILE_INDENT = 1;
    settings.REPORT_PREFIX = QStringLiteral("crane_");
    settings.GEOMETRY = QSize(1180, 720);
    settings.MIN_SIZE = QSize(1000, 640);
    settings.CASE_CHARS = 30;
    settings.RECALC_DELAY_MS = 500;
    settings.FONT_BIG_PT = 0;
}

// font_big_ takes its copy before compact_fonts gets the addresses of the other two fonts, so what
// is changed through those addresses does not reach font_big_.
void CraneApp::_setup_fonts() {
    CaseWindow::_setup_fonts();
    font_big_ = font_bold_;
    screen::compact_fonts(this, &font_bold_, &font_small_);
}

std::vector<ojson> CraneApp::_initial_cases() {
    ojson c = sample_case();
    c["title"] = screen::SAMPLE_TITLE.toStdString();
    return {c};
}

// Takes over the values named in COMMON from the case on show and marks the new one blank. The
// mark stays until _apply has read the member, grade, supports, spans and wheels, and as long as
// it is there the case is not calculated.
ojson CraneApp::_added_case() {
    ojson c = new_case("");
    const ojson& shown = case_();
    for (const char* k : COMMON)
        if (auto it = shown.find(k); it != shown.end()) c[k] = *it;
    c["blank"] = true;
    return c;
}

std::vector<ojson> CraneApp::_new_file_cases() { return {new_case("CG1")}; }

std::vector<ojson> CraneApp::_read_cases(const ojson& data) { return crane_file::parse_crn(data).cases; }

// The judge values belong to the file and not to one case. They live in the judge namespace, which
// the window shares with its common conditions panel, so they are reset, read and written apart
// from the cases.
void CraneApp::_reset_file_values() { judge::reset(); }
void CraneApp::_read_file_values(const ojson& data) { judge::from_data(data); }
void CraneApp::_write_file_values(ojson& data) { judge::to_data(data); }

void CraneApp::_on_case_switch() { _stop_if_playing(); }

// Cases calculated before come from the cache, and only the others run the engine. One case with
// an entry that does not read stops the whole report by an InputError, so no report is made from a
// value the form no longer shows.
QString CraneApp::build_report() {
    if (report_hook) return report_hook(*this);
    // The report takes each case's result from the window's cache, as the result tabs do.
    return QString::fromStdString(crane::build_report(cases, [this](size_t i, const ojson& c) {
        // The index counts from 0 and the progress display from 1: the first of 5 cases is
        // reported as 1 of 5.
        busy_step(int(i) + 1, case_count());
        if (std::optional<QString> unread = unread_error(c)) throw InputError(*unread);
        return calc_cached(c);
    }));
}

// The window pointers are looked up when the menu is chosen, not when it is built, so the menu bar
// may be made before _build_body creates the windows.
void CraneApp::_add_own_menus(QMenuBar* bar) {
    QAction* common = bar->addAction(QStringLiteral("共通条件"));
    connect(common, &QAction::triggered, this, [this] {
        if (judge_win) judge_win->show_panel();
    });
    QAction* secs = bar->addAction(QStringLiteral("部材一覧"));
    connect(secs, &QAction::triggered, this, [this] {
        if (sec_win) sec_win->show_panel();
    });
}

// ---- status line ------------------------------------------------------------------------

void CraneApp::set_status(const QString& text, const char* color) {
    lbl_status->setText(text);
    // Painted as the theme paints it at once: an edit changes the line between two refreshes.
    paint(lbl_status, theme::map_color(u8(color)));
}

QString CraneApp::status_text() const { return lbl_status->text(); }
QString CraneApp::status_color() const { return lbl_status->palette().color(QPalette::WindowText).name(); }

// ---- body -------------------------------------------------------------------------------

void CraneApp::_build_body() {
    auto* title_row = new QWidget(central);
    auto* row = new QHBoxLayout(title_row);
    row->setContentsMargins(6, 4, 6, 0);
    row->addWidget(new QLabel(QStringLiteral("表題"), title_row));
    ent_title = _var(QStringLiteral("title"), entry(title_row, 40, false));
    row->addWidget(ent_title);
    row->addSpacing(12);
    lbl_status = new QLabel(title_row);
    lbl_status->setObjectName(QStringLiteral("lbl_status"));
    // Messages can hold text taken from the input, and plain format keeps characters such as "<"
    // from being read as markup. The minimum width of 1 lets a long message be cut off instead of
    // widening the window.
    lbl_status->setTextFormat(Qt::PlainText);
    lbl_status->setMinimumWidth(1);
    row->addWidget(lbl_status, 1);
    static_cast<QVBoxLayout*>(central->layout())->addWidget(title_row);

    auto* holder = new QWidget(central);
    auto* col = new QVBoxLayout(holder);
    col->setContentsMargins(6, 4, 6, 6);
    nb = new QTabWidget(holder);
    col->addWidget(nb);
    // The form keeps its rows at their size and scrolls in a window smaller than it.
    nb->addTab(screen::scrolling(build_form(nb)), QStringLiteral("基本入力"));
    build_views();
    // Connected after the tabs are in place, because a QTabWidget emits currentChanged when it
    // receives its first tab. Connected earlier, on_tab_changed would run on a window that is only
    // half built.
    connect(nb, &QTabWidget::currentChanged, this,
            [this](int i) { guarded(this, app_name(), [this, i] { on_tab_changed(i); }); });
    static_cast<QVBoxLayout*>(central->layout())->addWidget(holder, 1);

    build_judge_win();
    _build_section_win();
    // Last, because it walks span_rows and wheel_rows and looks up fields in v, and all of these
    // are filled while the form is built.
    _register_entries();
}

void CraneApp::_register_entries() {
    // Rows beyond the counts, and the fields of a blank case, are not read.
    auto rows_in_use = [this](const char* list, size_t k) {
        return [this, list, k] { return !is_blank(case_()) && k < list_of(case_(), list).size(); };
    };
    for (size_t k = 0; k < span_rows.size(); ++k) {
        const QString span = QStringLiteral("スパン%1 ").arg(k + 1);
        number_entry(span_rows[k].L, span + QStringLiteral("L"), entry_rule::REQUIRED).in_use = rows_in_use("spans", k);
        number_entry(span_rows[k].lb, span + QStringLiteral("lb")).in_use = rows_in_use("spans", k);
        number_entry(span_rows[k].n, span + QStringLiteral("n"), entry_rule::WHOLE).in_use = rows_in_use("spans", k);
    }
    for (size_t k = 0; k < wheel_rows.size(); ++k) {
        const QString wheel = QStringLiteral("車輪%1 ").arg(k + 1);
        number_entry(wheel_rows[k].P, wheel + QStringLiteral("P")).in_use = rows_in_use("wheels", k);
        number_entry(wheel_rows[k].Pw, wheel + QStringLiteral("Pw")).in_use = rows_in_use("wheels", k);
        // The first wheel has no wheel before it. Its distance is fixed at 0 and its entry is
        // disabled, so there is nothing to check.
        if (k > 0) number_entry(wheel_rows[k].a, wheel + QStringLiteral("間隔 a")).in_use = rows_in_use("wheels", k);
    }
    const std::pair<const char*, const char*> conditions[] = {{"E", "ヤング係数 E"},
                                                              {"step_mm", "走行計算の刻み"},
                                                              {"ndiv", "検討断面の分割数"},
                                                              {"w_dead", "固定荷重（梁自重を除く）"},
                                                              {"defl_limit", "たわみの制限"}};
    for (const auto& [key, label] : conditions)
        number_entry(v[u8(key)].widget, u8(label), entry_rule::REQUIRED).in_use = [this] { return !is_blank(case_()); };
}

bool CraneApp::_records_unread() const { return true; }

// The message passed in is not used: the line shows the same general text as _changed gives for an
// entry that does not read. The old result is cleared first so that it does not stand beside the
// changed input.
void CraneApp::_show_unread(const QString&) {
    no_result();
    set_status(u8(MSG_CHECK_INPUT), FG_NG);
}

void CraneApp::build_judge_win() {
    judge_win = screen::panel_window(this, QStringLiteral("共通条件 - ") + app_name(), {}, QStringLiteral("520x200"));
    judge_win->setObjectName(QStringLiteral("crane_judge_win"));
    auto* col = new QVBoxLayout(judge_win->holder());
    const int pad = screen::px(10);
    col->setContentsMargins(pad, pad, pad, pad);
    col->setSpacing(8);
    col->addWidget(make_label(QStringLiteral("共通条件（すべての検討データに適用）"), judge_win->holder(), &font_bold_));
    // A changed limit needs no clearing of the cache, since cache_key includes judge::LIMIT.
    // recalc then finds or makes the result for the new limit, and going back to an earlier limit
    // can reuse its entry.
    col->addWidget(judge::build_row(judge_win->holder(), *this, [this] {
        guarded(this, app_name(), [this] { recalc(); });
    }));
    col->addStretch(1);
    judge_win->hide();
}

QWidget* CraneApp::build_form(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* row = new QHBoxLayout(page);
    const int pad = screen::px(10);
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(0);
    row->addWidget(build_left(page), 0, Qt::AlignTop);
    row->addSpacing(12);
    auto* sep = new QFrame(page);
    sep->setFrameShape(QFrame::VLine);
    row->addWidget(sep);
    row->addSpacing(12);
    row->addWidget(build_right(page), 0, Qt::AlignTop);
    row->addStretch(1);
    return page;
}

QWidget* CraneApp::build_left(QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(make_label(QStringLiteral("梁・支持条件"), w, &font_bold_));

    const QStringList supports = {QStringLiteral("ピン"), QStringLiteral("固定")};
    auto* sup = new QHBoxLayout;
    sup->addWidget(new QLabel(QStringLiteral("支持条件  左端"), w));
    sup->addWidget(_var(QStringLiteral("fix_L"), choice(w, 5, supports)));
    sup->addSpacing(8);
    sup->addWidget(new QLabel(QStringLiteral("右端"), w));
    sup->addWidget(_var(QStringLiteral("fix_R"), choice(w, 5, supports)));
    sup->addStretch(1);
    col->addLayout(sup);
    col->addWidget(make_label(QStringLiteral("中間支点はピン（連続）。弱軸はすべての支点をピン"), w, nullptr, GRAY));

    auto* gl = new QGridLayout;
    gl->setHorizontalSpacing(8);
    gl->addWidget(new QLabel(QStringLiteral("符号"), w), 0, 0);
    gl->addWidget(_var(QStringLiteral("mark"), entry(w, 12, false)), 0, 1, Qt::AlignLeft);
    gl->addWidget(new QLabel(QStringLiteral("部材種別"), w), 1, 0);
    // The group is not registered as an input, because it is not stored in the case: _fill_inputs
    // derives it from the member. `activated` comes only from the user, so setting the group in
    // code does not start _on_family.
    cb_group = choice(w, 12);
    cb_group->setObjectName(QStringLiteral("cb_group"));
    connect(cb_group, &QComboBox::activated, this, [this] { guarded(this, app_name(), [this] { _on_family(); }); });
    auto* grp = new QHBoxLayout;
    grp->addWidget(cb_group);
    grp->addWidget(make_label(QStringLiteral("（全スパン共通）"), w, nullptr, GRAY));
    grp->addStretch(1);
    gl->addLayout(grp, 1, 1);
    gl->addWidget(new QLabel(QStringLiteral("断面"), w), 2, 0);
    auto* sec = _var(QStringLiteral("sec"), choice(w, 22));
    sec->setMaxVisibleItems(24);
    // Only a choice of the user takes a member, also one that shows the label already shown:
    // the frame's handler of every text change makes way for the choice.
    disconnect(sec, &QComboBox::currentTextChanged, this, nullptr);
    connect(sec, &QComboBox::activated, this, [this] { _changed(QStringLiteral("sec")); });
    gl->addWidget(sec, 2, 1, Qt::AlignLeft);
    gl->addWidget(new QLabel(QStringLiteral("材質"), w), 3, 0);
    QStringList steels;
    for (const char* s : H_STEELS) steels << u8(s);
    auto* st = new QHBoxLayout;
    st->addWidget(_var(QStringLiteral("steel"), choice(w, 12, steels)));
    st->addWidget(make_label(QStringLiteral("（断面算定：長期）"), w, nullptr, GRAY));
    st->addStretch(1);
    gl->addLayout(st, 3, 1);
    gl->addWidget(new QLabel(QStringLiteral("スパン数"), w), 4, 0);
    sp_spans = new QSpinBox(w);
    sp_spans->setObjectName(QStringLiteral("sp_spans"));
    sp_spans->setRange(1, crane_file::MAX_SPANS);
    sp_spans->setAlignment(Qt::AlignRight);
    // Without keyboard tracking the value arrives when typing is finished. Otherwise the first
    // digit of a two-digit count would be taken as the count, and _on_count would delete the spans
    // beyond it.
    sp_spans->setKeyboardTracking(false);
    sp_spans->setFixedWidth(chars(sp_spans, 4) + 16);
    gl->addWidget(sp_spans, 4, 1, Qt::AlignLeft);
    col->addLayout(gl);

    // Axis k sits on grid rows 1 + 2k and 2 + 2k, span k on rows 2 + 2k and 3 + 2k: each span's
    // entries lie between the axes at its two ends.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(1);
    int c = 0;
    for (const char* h : {"", "軸名称", "L (m)", "lb (m)", "n"}) grid->addWidget(make_label(u8(h), w, nullptr, HEAD), 0, c++);
    // One more axis than spans, as each span lies between two. Axis 1 takes grid rows 1 and 2, the
    // first span rows 2 and 3, and axis 2 rows 3 and 4. The row lists are filled in index order,
    // and the rest of the code relies on entry k belonging to span, axis or wheel k of the case.
    for (int k = 0; k <= crane_file::MAX_SPANS; ++k) {
        AxisRow a{new QLabel(QStringLiteral("軸%1").arg(k + 1), w), _var(QStringLiteral("ax%1").arg(k), entry(w, 7, false))};
        grid->addWidget(a.label, 1 + 2 * k, 0, 2, 1);
        grid->addWidget(a.ent, 1 + 2 * k, 1, 2, 1);
        axis_rows.push_back(a);
    }
    for (int k = 0; k < crane_file::MAX_SPANS; ++k) {
        SpanRow s{_var(QStringLiteral("L%1").arg(k), entry(w, 6)), _var(QStringLiteral("lb%1").arg(k), entry(w, 6)),
                  _var(QStringLiteral("n%1").arg(k), entry(w, 3))};
        grid->addWidget(s.L, 2 + 2 * k, 2, 2, 1);
        grid->addWidget(s.lb, 2 + 2 * k, 3, 2, 1);
        grid->addWidget(s.n, 2 + 2 * k, 4, 2, 1);
        span_rows.push_back(s);
    }
    // The grid keeps its columns narrow; the notes below set the column's width.
    grid->setColumnStretch(5, 1);
    col->addLayout(grid);
    col->addWidget(make_label(QStringLiteral("lb：強軸の横座屈長さ（空欄は弱軸の支点間 L/(n＋1)）\n"
                                        "n：弱軸の支点の数（スパンを n＋1 等分した位置。耐風梁と同じ）\n"
                                        "部材：メニュー「部材一覧」の断面（登録にない断面は部材一覧で追加）、全スパン共通"),
                         w, &font_small_, GRAY));
    // Connected only after the range is set. setRange(1, ...) lifts the box from its initial 0 to
    // 1 and emits valueChanged, and _on_count also reads sp_wheels, which build_right creates
    // later.
    connect(sp_spans, &QSpinBox::valueChanged, this, [this] { guarded(this, app_name(), [this] { _on_count(); }); });
    return w;
}

QWidget* CraneApp::build_right(QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(make_label(QStringLiteral("計算条件"), w, &font_bold_));
    auto* gl = new QGridLayout;
    gl->setHorizontalSpacing(8);
    int r = 0;
    auto num_row = [&](const char* key, const char* text, const char* unit) {
        gl->addWidget(new QLabel(u8(text), w), r, 0);
        gl->addWidget(_var(u8(key), entry(w, 9)), r, 1);
        gl->addWidget(make_label(u8(unit), w, nullptr, GRAY), r, 2);
        ++r;
    };
    num_row("E", "ヤング係数 E", "N/mm2");
    num_row("step_mm", "走行計算の刻み", "mm");
    num_row("ndiv", "検討断面の分割数", "（1スパン当たり）");
    auto* sw = new QHBoxLayout;
    sw->addWidget(_var(QStringLiteral("self_wt"), new QCheckBox(QStringLiteral("梁自重を自動計算する"), w)));
    lbl_selfwt = make_label(QString(), w, nullptr, GRAY);
    lbl_selfwt->setObjectName(QStringLiteral("lbl_selfwt"));
    sw->addWidget(lbl_selfwt);
    sw->addStretch(1);
    gl->addLayout(sw, r++, 0, 1, 3);
    num_row("w_dead", "固定荷重（梁自重を除く）", "kN/m（全スパン、強軸）");
    num_row("defl_limit", "たわみの制限  δ/L ≦ 1/", "（強軸）");
    gl->addWidget(new QLabel(QStringLiteral("許容曲げ"), w), r, 0);
    auto* lt = new QHBoxLayout;
    lt->addWidget(_var(QStringLiteral("ltb"), new QCheckBox(QStringLiteral("横座屈を考慮"), w)));
    lt->addWidget(_var(QStringLiteral("old_rule"), new QCheckBox(QStringLiteral("旧規準で計算"), w)));
    lt->addStretch(1);
    gl->addLayout(lt, r++, 1, 1, 2);
    col->addLayout(gl);

    col->addSpacing(12);
    col->addWidget(make_label(QStringLiteral("弱軸方向の計算方法"), w, &font_bold_));
    auto* full = new QRadioButton(u8("全断面"), w);
    auto* flange = new QRadioButton(QStringLiteral("フランジのみ（フランジ厚×梁幅の長方形断面）"), w);
    full->setObjectName(QStringLiteral("weak_full"));
    flange->setObjectName(QStringLiteral("weak_flange"));
    auto* weak = new QButtonGroup(w);
    weak->addButton(full);
    weak->addButton(flange);
    col->addWidget(full);
    col->addWidget(flange);
    // The radio pair is one input: "full" or "flange".
    Var var;
    var.widget = flange;
    var.get = [full, flange] {
        return flange->isChecked() ? QStringLiteral("flange") : full->isChecked() ? QStringLiteral("full") : QString();
    };
    // Text other than "flange", the empty string included, selects the full section. The pair
    // cannot be emptied this way, and _fill_inputs therefore leaves it out when it clears the
    // fields of a blank case.
    var.set = [full, flange](const QString& t) {
        if (t == QLatin1String("flange")) flange->setChecked(true);
        else full->setChecked(true);
    };
    v[QStringLiteral("weak_opt")] = var;
    // The two buttons exclude each other, so a switch between them toggles this one in either
    // direction. A second connection on the other button would apply the same edit twice.
    connect(flange, &QRadioButton::toggled, this, [this] { _changed(QStringLiteral("weak_opt")); });

    col->addSpacing(12);
    col->addWidget(make_label(QStringLiteral("車輪（クレーン）"), w, &font_bold_));
    col->addWidget(_var(QStringLiteral("both_dir"), new QCheckBox(QStringLiteral("逆方向の走行も検討する（車輪列が非対称の場合）"), w)));
    col->addWidget(_var(QStringLiteral("pw_auto"), new QCheckBox(QStringLiteral("弱軸 Pw は強軸 P の 10% を採用（Pw の入力は不要）"), w)));
    col->addWidget(make_label(QStringLiteral("間隔 a は前の車輪からの距離（2台目のクレーンは車輪を続けて入力）\n"
                                        "P：強軸（鉛直）、Pw：弱軸（水平）の荷重。衝撃・横荷重を考慮した値を入力"),
                         w, &font_small_, GRAY));
    auto* cnt = new QHBoxLayout;
    cnt->addWidget(new QLabel(QStringLiteral("車輪数"), w));
    sp_wheels = new QSpinBox(w);
    sp_wheels->setObjectName(QStringLiteral("sp_wheels"));
    sp_wheels->setRange(1, crane_file::MAX_WHEELS);
    sp_wheels->setAlignment(Qt::AlignRight);
    sp_wheels->setKeyboardTracking(false);
    sp_wheels->setFixedWidth(chars(sp_wheels, 4) + 16);
    cnt->addWidget(sp_wheels);
    cnt->addStretch(1);
    col->addLayout(cnt);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(1);
    int c = 0;
    for (const char* h : {"No", "P 強軸 (kN)", "Pw 弱軸 (kN)", "間隔 a (m)"}) grid->addWidget(make_label(u8(h), w, nullptr, HEAD), 0, c++);
    for (int k = 0; k < crane_file::MAX_WHEELS; ++k) {
        WheelRow wr{new QLabel(QString::number(k + 1), w), _var(QStringLiteral("P%1").arg(k), entry(w, 9)),
                    _var(QStringLiteral("Pw%1").arg(k), entry(w, 9)), _var(QStringLiteral("a%1").arg(k), entry(w, 9))};
        wr.no->setAlignment(Qt::AlignCenter);
        grid->addWidget(wr.no, 1 + k, 0);
        grid->addWidget(wr.P, 1 + k, 1);
        grid->addWidget(wr.Pw, 1 + k, 2);
        grid->addWidget(wr.a, 1 + k, 3);
        wheel_rows.push_back(wr);
    }
    grid->setColumnStretch(4, 1);
    col->addLayout(grid);
    lbl_train = make_label(QString(), w, nullptr, GRAY);
    lbl_train->setObjectName(QStringLiteral("lbl_train"));
    col->addWidget(lbl_train);
    connect(sp_wheels, &QSpinBox::valueChanged, this, [this] { guarded(this, app_name(), [this] { _on_count(); }); });
    return w;
}

// ---- recalculation ----------------------------------------------------------------------

bool CraneApp::on_input_tab() const { return !nb || nb->currentIndex() <= 0; }

// On the input tab nothing is calculated: the result is marked stale and the line says that it
// waits. On the other tabs the timer is started again by each request, so a quick run of edits
// ends in one calculation.
void CraneApp::request_calc(int delay_ms) {
    _stale = true;
    if (_after) _after->stop();
    if (on_input_tab()) {
        set_status(u8(MSG_WAITING), FG_WAIT);
        return;
    }
    _after->start(delay_ms);
}

// Index 0 is the input form, which needs no result. The stale mark makes sure that opening a
// result tab calculates only after a change, and not on each switch between tabs.
void CraneApp::on_tab_changed(int index) {
    if (!jumping_) _stop_if_playing();
    if (_stale && index > 0) recalc();
}

// The key is the full text of the case with the common limit after it. The limit is needed because
// it is not part of the case, and it is written with 17 digits so that two different doubles give
// different keys. Invalid UTF-8 is replaced instead of throwing, so an odd title does not stop a
// calculation.
std::string CraneApp::cache_key(const ojson& c) {
    // Sorted keys: two cases with the same content in another key order share one entry.
    const nlohmann::json sorted = nlohmann::json::parse(c.dump(-1, ' ', false, ojson::error_handler_t::replace));
    return sorted.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n" + fmt_g(judge::LIMIT, 17);
}

// A hit does not move its entry, so the one stored longest ago is dropped first, even if it was
// used a moment before. When the engine throws, nothing is stored and the next call with the same
// case runs it again. The title is part of the case, so a new title also means a new entry.
CraneResultPtr CraneApp::calc_cached(const ojson& c) {
    const std::string key = cache_key(c);
    for (const auto& [k, r] : cache_)
        if (k == key) return r;
    CraneResultPtr r = engine(c);
    if (cache_.size() >= CACHE_SIZE) cache_.pop_front();
    cache_.emplace_back(key, r);
    return r;
}

// Both result members are emptied before drawing, so that the drawing code finds no result and
// clears its views instead of painting the old one.
void CraneApp::no_result() {
    crane_result.reset();
    result = ojson();
    _clear_check();
    _draw_all();
}

void CraneApp::_recalc_body() {
    // Cleared before the calculation, so a case that fails is not calculated again by merely
    // changing tabs. The next edit sets the mark again.
    _stale = false;
    if (is_blank(case_())) {
        no_result();
        set_status(u8(MSG_CHECK_INPUT), FG_NG);
        return;
    }
    CraneResultPtr R;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Takes the wait cursor off when the block ends, also when the engine throws. Qt stacks
        // override cursors, so each one set has to be restored exactly once or the cursor stays as
        // it is.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        R = calc_cached(case_());
    }
    crane_result = R;
    // An empty object tells "there is a result" from the null that no_result leaves. The values
    // themselves are in crane_result.
    result = ojson::object();
    if (R->all_ok) set_status(QStringLiteral("総合判定 OK"), FG_OK);
    else set_status(QStringLiteral("総合判定 NG"), FG_NG);
    fill_views();
}

void CraneApp::_show_input_error(const QString& message) {
    no_result();
    set_status(QStringLiteral("入力エラー：") + message, FG_NG);
}

// ---- input form: case into the form ----------------------------------------------------

QString CraneApp::sec_label_of_case() const {
    const ojson* m = case_member(case_());
    return m ? u8(member_label(*m)) : QString();
}

QString CraneApp::group_text() const { return cb_group->currentText(); }

// The order matters. Filling runs with _loading set, so that no field writes a half-filled form
// back into the case. The rows are shown or hidden even when filling throws. Unread entry texts
// are restored after the fill, which would overwrite them, and they are checked after
// request_calc, which writes its own text to the status line.
void CraneApp::_load_case_body() {
    _stop_if_playing();
    sync_axes(case_());
    try {
        LoadingGuard loading(_loading);
        _fill_inputs();
    } catch (...) {
        _show_rows();
        throw;
    }
    _show_rows();
    _restore_unread();
    _selfwt_label();
    _refresh_case_list();
    _train_label();
    request_calc(10);
    _show_entries_unread();
}

void CraneApp::_fill_inputs() {
    const ojson& c = case_();
    show_var(QStringLiteral("title"), u8(get_string(c, "title")));
    show_var(QStringLiteral("fix_L"), flag(c, "fix_L", false) ? QStringLiteral("固定") : QStringLiteral("ピン"));
    show_var(QStringLiteral("fix_R"), flag(c, "fix_R", false) ? QStringLiteral("固定") : QStringLiteral("ピン"));
    show_var(QStringLiteral("mark"), u8(get_string(c, "mark")));
    const std::string steel = get_string(c, "steel");
    show_var(QStringLiteral("steel"), steel.empty() ? QStringLiteral("SS400") : u8(steel));

    const ojson& axes = list_of(c, "axes");
    for (size_t k = 0; k < axis_rows.size(); ++k) {
        QString t;
        if (k < axes.size()) t = axes[k].is_string() ? u8(axes[k].get<std::string>()) : (axes[k].is_null() ? QString() : u8(axes[k].dump()));
        show_var(QStringLiteral("ax%1").arg(k), t);
    }
    // Rows beyond the case's spans and wheels repeat the last one, so that raising a count
    // brings a copy; an empty list shows a new span with the case's member, or the default wheel.
    const ojson& spans = list_of(c, "spans");
    const ojson* member = case_member(c);
    // Copied and not referenced, so it can stand in for each missing row. A case with 2 spans
    // shows its second span again in row 3 and below, hidden until the count is raised.
    const ojson spare_span = spans.empty() ? new_span(6.0, member ? *member : DEFAULT_SEC) : spans.back();
    for (size_t k = 0; k < span_rows.size(); ++k) {
        const ojson& s = k < spans.size() ? spans[k] : spare_span;
        show_var(QStringLiteral("L%1").arg(k), g(num(s, "L", 0.0)));
        const double lb = num(s, "lb", 0.0);
        // A stored 0 is shown as an empty field, and _apply reads an empty field as 0, so the
        // value survives loading and editing unchanged.
        show_var(QStringLiteral("lb%1").arg(k), lb == 0.0 ? QString() : g(lb));
        show_var(QStringLiteral("n%1").arg(k), QString::number(trunc_to_int(num(s, "n", 0.0))));
    }
    const ojson& wheels = list_of(c, "wheels");
    ojson spare_wheel = wheels.empty() ? new_case()["wheels"].back() : wheels.back();
    spare_wheel["a"] = 3.0;
    for (size_t k = 0; k < wheel_rows.size(); ++k) {
        const ojson& w = k < wheels.size() ? wheels[k] : spare_wheel;
        show_var(QStringLiteral("P%1").arg(k), g(num(w, "P", 0.0)));
        show_var(QStringLiteral("Pw%1").arg(k), g(pw_value(c, w)));
        show_var(QStringLiteral("a%1").arg(k), k == 0 ? QStringLiteral("0") : g(num(w, "a", 0.0)));
    }
    // Setting the counts emits valueChanged, but _on_count returns at once while _loading is set.
    // The case's lists therefore keep their length even when one is empty and the box shows 1.
    sp_spans->setValue(std::max<int>(1, int(spans.size())));
    sp_wheels->setValue(std::max<int>(1, int(wheels.size())));

    // Keys missing from the case show a default here. The values from E to old_rule are stored by
    // the next edit that _apply accepts, so the shown defaults then become part of the case.
    show_var(QStringLiteral("E"), g(num(c, "E", 205000.0)));
    // The case holds the step in metres and the form shows millimetres: 0.01 becomes 10. Rounding
    // to 6 decimals removes the small error the multiplication can leave, which would otherwise
    // show up as stray digits.
    show_var(QStringLiteral("step_mm"), g(round_half_even(num(c, "step", 0.01) * 1000.0, 6)));
    show_var(QStringLiteral("ndiv"), QString::number(trunc_to_int(num(c, "ndiv", 100.0))));
    show_var(QStringLiteral("self_wt"), flag(c, "self_wt", true) ? QStringLiteral("1") : QStringLiteral("0"));
    show_var(QStringLiteral("w_dead"), g(num(c, "w_dead", 1.5)));
    show_var(QStringLiteral("defl_limit"), g(num(c, "defl_limit", 1000.0)));
    show_var(QStringLiteral("ltb"), flag(c, "ltb", true) ? QStringLiteral("1") : QStringLiteral("0"));
    show_var(QStringLiteral("old_rule"), flag(c, "old_rule", false) ? QStringLiteral("1") : QStringLiteral("0"));
    show_var(QStringLiteral("weak_opt"), flag(c, "weak_flange", false) ? QStringLiteral("flange") : QStringLiteral("full"));
    show_var(QStringLiteral("both_dir"), flag(c, "both_dir", true) ? QStringLiteral("1") : QStringLiteral("0"));
    show_var(QStringLiteral("pw_auto"), flag(c, "pw_auto", true) ? QStringLiteral("1") : QStringLiteral("0"));

    // The member: its label, the group of its catalogue entry (H-細幅 or I形鋼 without one).
    const QString lab = sec_label_of_case();
    QString group;
    if (member) {
        if (auto e = crane::find(lab.toStdString())) group = u8(e->group);
        else group = member->value("type", std::string()) == "I" ? u8(GROUP_I) : u8(H_GROUPS[0].name);
    }
    cb_group->clear();
    for (const std::string& gname : sec_groups()) cb_group->addItem(u8(gname));
    cb_group->setCurrentIndex(cb_group->findText(group));
    // The size list depends on the group chosen just above, and filling it clears the selection.
    // The member's label therefore has to be shown after it.
    _fill_sizes(false);
    show_var(QStringLiteral("sec"), lab);

    if (is_blank(c)) {
        // A blank case keeps its check boxes and the general conditions, which have usable
        // defaults. The rest is emptied so that the user has to choose it; the empty member, grade
        // and supports are what makes _apply refuse the case at its first step.
        for (auto& [key, var] : v) {
            if (key == QLatin1String("weak_opt") || key == QLatin1String("E") || key == QLatin1String("step_mm") ||
                key == QLatin1String("ndiv") || key == QLatin1String("w_dead") || key == QLatin1String("defl_limit"))
                continue;
            if (qobject_cast<QCheckBox*>(var.widget)) continue;
            var.set(QString());
        }
        cb_group->setCurrentIndex(-1);
        auto* sec = qobject_cast<QComboBox*>(v[QStringLiteral("sec")].widget);
        sec->clear();
    }
}

// ---- input form: the form into the case -------------------------------------------------

void CraneApp::_changed(const QString& key) {
    if (_loading) return;
    guarded(this, app_name(), [&] {
        // _apply writes in steps and can stop half way, so a copy from before is the only way to
        // tell whether a rejected edit still changed the case.
        const ojson before = case_();
        try {
            _apply(key);
        } catch (const std::exception& e) {
            // Only errors of the input are handled here. Other exceptions go on to `guarded`, so
            // that a fault in the program is not shown as a wrong entry.
            if (!input_error_message(e)) throw;
            set_status(u8(MSG_CHECK_INPUT), FG_NG);
            // An entry that does not read: no result of the value it no longer shows.
            _show_entries_unread();
            // What the steps before the rejected entry wrote is a change to save, though it
            // is not calculated until the form reads again.
            if (case_() != before) {
                dirty_ = true;
                _update_title();
            }
            return;
        }
        dirty_ = true;
        _update_title();
        request_calc(500);
    });
}

// Writes the whole form into the case, whichever field was edited; `key` matters only for the
// member. An entry that does not read throws and leaves the earlier steps written, which _changed
// allows for. The step order thus decides how much of a rejected edit is kept.
void CraneApp::_apply(const QString& key) {
    ojson& c = case_();
    const bool blank = is_blank(c);
    // 1. A blank case needs its member, grade and supports before anything is written.
    if (blank) {
        for (const char* k : {"sec", "steel", "fix_L", "fix_R"})
            if (var_text(u8(k)).isEmpty()) throw InputError(MSG_CHECK_INPUT);
    }
    // 2.
    const QString title = var_text(QStringLiteral("title"));
    c["title"] = title.isEmpty() ? std::string("無題") : title.toStdString();
    c["mark"] = var_text(QStringLiteral("mark")).toStdString();
    const QString steel = var_text(QStringLiteral("steel"));
    c["steel"] = steel.isEmpty() ? std::string("SS400") : steel.toStdString();
    // 3. The member is taken from the catalogue only when the user chose it: a stored member that
    // shares its label with an entry but has other radii, or older spans with members of their
    // own, stay as they are otherwise.
    if (key == QLatin1String("sec") || blank) {
        if (auto e = crane::find(var_text(QStringLiteral("sec")).toStdString())) {
            c["sec"] = e->member().to_json();
            sync_sec(c);
        }
    }
    // 4.
    if (!c.contains("spans") || !c["spans"].is_array()) c["spans"] = ojson::array();
    ojson& spans = c["spans"];
    for (size_t k = 0; k < spans.size() && k < span_rows.size(); ++k) {
        ojson& s = spans[k];
        if (!s.is_object()) s = ojson::object();
        // L has no default, so an empty entry is an error. An empty lb or n is stored as 0, and a
        // negative n is raised to 0.
        s["L"] = read_entry(span_rows[k].L, std::nullopt);
        s["lb"] = read_entry(span_rows[k].lb, 0.0);
        s["n"] = std::max<long long>(0, trunc_to_int(read_entry(span_rows[k].n, 0.0)));
    }
    // 5.
    ojson axes = ojson::array();
    // n spans have n + 1 axes, hence `<=`: with 2 spans the names of axes 1 to 3 are stored. The
    // names are free text and cannot fail.
    for (size_t k = 0; k <= spans.size() && k < axis_rows.size(); ++k) axes.push_back(axis_rows[k].ent->text().toStdString());
    c["axes"] = std::move(axes);
    // 6.
    const bool pw_auto = var_text(QStringLiteral("pw_auto")) == QLatin1String("1");
    if (pw_auto != flag(c, "pw_auto", true)) {
        c["pw_auto"] = pw_auto;
        // Only enables or disables the Pw entries, once the present event is finished. It reads
        // the case when it runs, not when it is queued.
        QTimer::singleShot(0, this, [this] { _show_rows(); });
    }
    // 7.
    if (!c.contains("wheels") || !c["wheels"].is_array()) c["wheels"] = ojson::array();
    ojson& wheels = c["wheels"];
    for (size_t k = 0; k < wheels.size() && k < wheel_rows.size(); ++k) {
        const double P = read_entry(wheel_rows[k].P, 0.0);
        const double Pw = read_entry(wheel_rows[k].Pw, 0.0);
        const double a = k == 0 ? 0.0 : read_entry(wheel_rows[k].a, 0.0);
        // Replaces the whole wheel with these three values, unlike the spans, whose other members
        // are kept. The first wheel gets a distance of 0 whatever its entry shows.
        wheels[k] = ojson{{"P", P}, {"Pw", Pw}, {"a", a}};
    }
    QTimer::singleShot(0, this, [this] { _refresh_pw(); });
    // 8.
    c.erase("blank");
    // 9.
    c["fix_L"] = var_text(QStringLiteral("fix_L")) == QStringLiteral("固定");
    c["fix_R"] = var_text(QStringLiteral("fix_R")) == QStringLiteral("固定");
    c["both_dir"] = var_text(QStringLiteral("both_dir")) == QLatin1String("1");
    const bool full = var_text(QStringLiteral("weak_opt")) == QLatin1String("full");
    // The two keys are kept as opposites. _fill_inputs reads only "weak_flange", so writing one
    // without the other would let the form and the case differ.
    c["weak_full"] = full;
    c["weak_flange"] = !full;
    // 10.
    auto field = [this](const char* k) { return read_entry(qobject_cast<QLineEdit*>(v[u8(k)].widget), std::nullopt); };
    const double E = field("E");
    const double step_mm = field("step_mm");
    const double ndiv = field("ndiv");
    const double w_dead = field("w_dead");
    const double defl = field("defl_limit");
    // All five are read and tested before the first is stored, so a rejected value leaves none of
    // them half updated. The negated form also refuses NaN, for which each comparison is false. As
    // ndiv is tested before its fraction is cut, at least 1 is stored.
    if (!(E > 0 && step_mm > 0 && ndiv >= 1 && w_dead >= 0 && defl > 0)) throw InputError(MSG_CHECK_INPUT);
    c["E"] = E;
    // Back to metres, the reverse of _fill_inputs: 10 mm is stored as 0.01.
    c["step"] = step_mm / 1000.0;
    c["ndiv"] = trunc_to_int(ndiv);
    c["w_dead"] = w_dead;
    c["defl_limit"] = defl;
    c["self_wt"] = var_text(QStringLiteral("self_wt")) == QLatin1String("1");
    c["ltb"] = var_text(QStringLiteral("ltb")) == QLatin1String("1");
    c["old_rule"] = var_text(QStringLiteral("old_rule")) == QLatin1String("1");
    // 11.
    _selfwt_label();
    _refresh_case_list();
    _train_label();
}

// ---- counts, rows, automatic Pw -------------------------------------------------------------

void CraneApp::_on_count() {
    if (_loading) return;
    const int ns = std::clamp(sp_spans->value(), 1, crane_file::MAX_SPANS);
    const int nw = std::clamp(sp_wheels->value(), 1, crane_file::MAX_WHEELS);
    ojson& c = case_();
    if (!c.contains("spans") || !c["spans"].is_array()) c["spans"] = ojson::array();
    // Both lists are created before references to them are taken. Adding a key to an object that
    // keeps its key order can move its other members, which would leave an earlier reference
    // pointing nowhere.
    if (!c.contains("wheels") || !c["wheels"].is_array()) c["wheels"] = ojson::array();
    ojson& spans = c["spans"];
    ojson& wheels = c["wheels"];
    // An empty list grows from what its rows showed: a new span with the case's member, the
    // default wheel.
    const ojson* member = case_member(c);
    // Copied before the list grows, because `member` can point into the first span and adding or
    // removing spans may move it.
    const ojson first_span = new_span(6.0, member ? *member : DEFAULT_SEC);
    while (int(spans.size()) < ns) spans.push_back(spans.empty() ? first_span : ojson(spans.back()));
    while (int(spans.size()) > ns) spans.erase(spans.size() - 1);
    while (int(wheels.size()) < nw) {
        ojson w = wheels.empty() ? new_case()["wheels"].back() : ojson(wheels.back());
        // A copied wheel would repeat the distance of the last one, and a first wheel has 0, which
        // would put two wheels in one place. The 3.0 is the value that the spare rows of
        // _fill_inputs show.
        w["a"] = 3.0;
        wheels.push_back(std::move(w));
    }
    while (int(wheels.size()) > nw) wheels.erase(wheels.size() - 1);
    sync_axes(c);
    if (!is_blank(c)) {
        // The names are put into the form before _changed runs, because _apply reads them back
        // from there. _loading keeps each setText from starting an edit of its own while the rows
        // are still being updated.
        LoadingGuard loading(_loading);
        const ojson& axes = list_of(c, "axes");
        for (size_t k = 0; k < axes.size() && k < axis_rows.size(); ++k)
            axis_rows[k].ent->setText(axes[k].is_string() ? u8(axes[k].get<std::string>()) : QString());
    }
    _show_rows();
    _changed(QStringLiteral("count"));
}

// Takes the counts from the case and not from the spin boxes, so the case must be updated first.
// With 2 spans, axis rows 1 to 3 and span rows 1 and 2 are visible. Rows are only hidden and keep
// their text.
void CraneApp::_show_rows() {
    const ojson& c = case_();
    const size_t ns = list_of(c, "spans").size();
    const size_t nw = list_of(c, "wheels").size();
    for (size_t k = 0; k < axis_rows.size(); ++k) {
        axis_rows[k].label->setVisible(k <= ns);
        axis_rows[k].ent->setVisible(k <= ns);
    }
    for (size_t k = 0; k < span_rows.size(); ++k)
        for (QLineEdit* e : {span_rows[k].L, span_rows[k].lb, span_rows[k].n}) e->setVisible(k < ns);
    const bool pw_auto = flag(c, "pw_auto", true);
    for (size_t k = 0; k < wheel_rows.size(); ++k) {
        const WheelRow& w = wheel_rows[k];
        w.no->setVisible(k < nw);
        for (QLineEdit* e : {w.P, w.Pw, w.a}) e->setVisible(k < nw);
        w.Pw->setEnabled(!pw_auto);
        w.a->setEnabled(k != 0);
    }
}

// Rewrites only the texts, not the case: P = 120 shows Pw = 12. _loading keeps setText from
// starting another edit, which would queue this function again without end.
void CraneApp::_refresh_pw() {
    const ojson& c = case_();
    if (!flag(c, "pw_auto", true) || is_blank(c)) return;
    const ojson& wheels = list_of(c, "wheels");
    LoadingGuard loading(_loading);
    for (size_t k = 0; k < wheels.size() && k < wheel_rows.size(); ++k)
        wheel_rows[k].Pw->setText(g(0.1 * num(wheels[k], "P", 0.0)));
}

// ---- member choice ----------------------------------------------------------------------

void CraneApp::_fill_sizes(bool keep_label) {
    auto* sec = qobject_cast<QComboBox*>(v[QStringLiteral("sec")].widget);
    const QString lab = sec->currentText();
    const std::string group = cb_group->currentText().toStdString();
    LoadingGuard loading(_loading);
    sec->clear();
    for (const CatalogEntry& e : catalog())
        if (e.group == group) sec->addItem(u8(e.label));
    sec->setCurrentIndex(-1);
    if (keep_label) show_var(QStringLiteral("sec"), lab);
}

// A member that is also in the new group stays chosen and nothing is edited. Otherwise the one in
// the middle is taken: of 7 members, index 3. A group without members leaves the choice empty and
// the case as it was.
void CraneApp::_on_family() {
    auto* sec = qobject_cast<QComboBox*>(v[QStringLiteral("sec")].widget);
    const QString lab = sec->currentText();
    _fill_sizes(false);
    const int i = sec->findText(lab);
    if (sec->count() == 0) return;
    if (i >= 0) {
        show_var(QStringLiteral("sec"), lab);
        return;
    }
    // Choosing a group chooses its middle member; that is an edit.
    {
        LoadingGuard loading(_loading);
        sec->setCurrentIndex(sec->count() / 2);
    }
    _changed(QStringLiteral("sec"));
}

// ---- information labels -----------------------------------------------------------------

void CraneApp::_selfwt_label() {
    const ojson& c = case_();
    const ojson& spans = list_of(c, "spans");
    const ojson* sec = nullptr;
    if (!spans.empty() && spans[0].is_object() && spans[0].contains("sec") && spans[0]["sec"].is_object()) sec = &spans[0]["sec"];
    else sec = case_member(c);
    QString text;
    if (sec && !is_blank(c)) {
        try {
            // The area is in mm2, and 1e-6 turns it into m2: 10000 mm2 is 0.01 m2. Times the unit
            // weight this gives the load per metre of girder.
            const double w = props(*sec).A * 1e-6 * STEEL_GAMMA;
            text = QStringLiteral("＝ %1 kN/m").arg(qfmt_fixed(w, 2));
            if (!flag(c, "self_wt", true)) text += QStringLiteral("（加算しない）");
        } catch (const std::exception&) {
            text.clear();
        }
    }
    lbl_selfwt->setText(text);
}

// Sums over the case's wheels, so it shows what was last stored and not an entry that did not
// read. The first distance is left out: four wheels with a = 0, 3, 3, 3 give a length of 9 m. Pw
// comes from pw_value, as in the wheel rows.
void CraneApp::_train_label() {
    const ojson& c = case_();
    if (is_blank(c)) {
        lbl_train->clear();
        return;
    }
    double l = 0, p = 0, pw = 0;
    const ojson& wheels = list_of(c, "wheels");
    for (size_t k = 0; k < wheels.size(); ++k) {
        if (k > 0) l += num(wheels[k], "a", 0.0);
        p += num(wheels[k], "P", 0.0);
        pw += pw_value(c, wheels[k]);
    }
    lbl_train->setText(QStringLiteral("車輪列の長さ %1 m、総荷重 P %2 kN・Pw %3 kN")
                           .arg(qfmt_fixed(l, 2), qfmt_fixed(p, 1), qfmt_fixed(pw, 1)));
}

}  // namespace torvi::crane

// The caller receives a new window as the common ToolWindow type and does not need to know the
// crane class.
torvi::ToolWindow* torvi_create_crane_app() { return new torvi::crane::CraneApp(); }
