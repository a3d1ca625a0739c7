/*
 * The main window of the joint check: it builds the input and result tabs, keeps the inputs in
 * step with the current case, draws the plan and runs the SS7 import. An edit arrives in
 * on_input_changed, which copies shared conditions to the other cases, refills values taken from
 * the column and beam lists, and then updates the enabled states or just the plan. A loaded case
 * goes through the same list and view steps. A calculation keeps its typed result next to the JSON
 * form, so that the summary, tables and steps can use it again. Lists, rebar table and skip flags
 * are written to all cases at once.
 */
#include "tools/rcjoint/rcjoint_app.h"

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
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/busy_work.h"
#include "common/conditions/judge.h"
#include "common/guard.h"
#include "common/prompter.h"
#include "common/judge_row.h"
#include "common/rebar_table_dialog.h"
#include "common/screen.h"
#include "common/theme.h"
#include "core/input_error.h"
#include "common/tree_rows.h"
#include "core/numbers.h"
#include "tools/rcjoint/joint_calc.h"
#include "tools/rcjoint/joint_report.h"
#include "tools/rcjoint/joint_steps.h"
#include "tools/rcjoint/joint_read.h"
#include "tools/rcjoint/joint_views.h"
#include "tools/rcjoint/list_dialog.h"
#include "tools/rcjoint/ss7_import.h"

namespace torvi::rcjoint {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

QStringList qlist(const std::vector<std::string>& v) {
    QStringList out;
    for (const auto& s : v) out << qs(s);
    return out;
}

QLabel* grey(QWidget* parent, const QString& text, const char* colour = "#666") {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(QString("color:%1").arg(colour));
    return l;
}

// Missing values, null, objects and arrays count as false. A string is true when it is not empty,
// so the text "0" is true while the number 0 is false.
bool truthy(const ojson* v) {
    if (!v) return false;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0;
    if (v->is_string()) return !v->get<std::string>().empty();
    return false;
}

// Follows a dotted key through nested objects: "X.pos.QD" goes to X, then pos, then QD. It gives
// null as soon as a part is missing or its parent is not an object. The pointer leads into c, so
// it must not be kept across a change of that case.
const ojson* at(const ojson& c, const QString& key) {
    const ojson* p = &c;
    for (const QString& part : key.split('.')) {
        if (!p->is_object()) return nullptr;
        auto it = p->find(part.toStdString());
        if (it == p->end()) return nullptr;
        p = &*it;
    }
    return p;
}

bool flag(const ojson& c, const QString& key) { return truthy(at(c, key)); }

// The text an entry would show for a value. Null, booleans and containers give an empty text.
QString text_of(const ojson* v) {
    if (!v || v->is_null()) return {};
    if (v->is_string()) return qs(v->get<std::string>());
    if (v->is_number()) return qfmt_g(v->get<double>());
    return {};
}

// The marks of a column or beam list, in the list's order.
QStringList marks(const ojson& c, const char* list) {
    QStringList out;
    const ojson* l = at(c, list);
    if (l && l->is_object())
        for (const auto& [k, v] : l->items()) out << qs(k);
    return out;
}

// True for keys such as "L.bb". "X.pos.QD" fails on the first letter and "Dx" on the missing dot.
// The size test comes first because key[1] is read afterwards.
bool is_side_key(const QString& key) {
    return key.size() > 1 && QString("UDLR").contains(key[0]) && key[1] == '.';
}

const char* SIDE_TITLE(char s) {
    switch (s) {
        case 'L': return "左側の梁";
        case 'R': return "右側の梁";
        case 'U': return "上側の梁";
        default: return "下側の梁";
    }
}

}  // namespace

// ---- the plan canvas ------------------------------------------------------------------------

PlanCanvas::PlanCanvas(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setObjectName("plan_canvas");
}

QFont PlanCanvas::font_of(Font f) const {
    switch (f) {
        case Font::Bold: return bold;
        case Font::Small: return small;
        default: return QApplication::font();
    }
}

QRectF PlanCanvas::text_rect(const Op& op) const {
    const QFontMetricsF fm(font_of(op.font));
    const QStringList lines = op.text.split('\n');
    double w = 0;
    for (const QString& l : lines) w = std::max(w, fm.horizontalAdvance(l));
    // A text may have several lines: its box is as wide as the widest line and as high as the line
    // count times the line spacing. paintEvent steps by the same spacing, so the lines fill this
    // box exactly.
    const double h = fm.lineSpacing() * lines.size();
    QPointF p = op.pts.empty() ? QPointF() : op.pts[0];
    double x = p.x() - w / 2, y = p.y() - h / 2;
    if (op.anchor.contains('w')) x = p.x();
    if (op.anchor.contains('e')) x = p.x() - w;
    if (op.anchor.startsWith('n')) y = p.y();
    if (op.anchor.startsWith('s')) y = p.y() - h;
    return {x, y, w, h};
}

void PlanCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), theme::map_color(QColor("white")));
    p.setRenderHint(QPainter::Antialiasing);
    // Operations are painted in list order, so a later one covers an earlier one. Colours pass
    // through the theme here and not when the list is made, so the list holds the plain light
    // colours.
    for (const Op& op : ops) {
        const QColor col = theme::map_color(QColor(op.color));
        if (op.kind == Op::Text) {
            p.setPen(col);
            p.setFont(font_of(op.font));
            const QRectF r = text_rect(op);
            const double ls = QFontMetricsF(font_of(op.font)).lineSpacing();
            const QStringList lines = op.text.split('\n');
            // Each line gets its own strip of the text box and is centred across it, so lines of
            // different length share one middle.
            for (int i = 0; i < lines.size(); ++i)
                p.drawText(QRectF(r.x(), r.y() + i * ls, r.width(), ls), Qt::AlignHCenter | Qt::AlignVCenter, lines[i]);
            continue;
        }
        QPen pen(col, op.width);
        // Qt measures dash lengths in pen widths. Dividing by the width keeps dashes and gaps at 2
        // px whatever the line width is.
        if (op.dash) pen.setDashPattern({2.0 / op.width, 2.0 / op.width});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        if (op.kind == Op::Rect && op.pts.size() == 2) p.drawRect(QRectF(op.pts[0], op.pts[1]).normalized());
        else if (op.pts.size() > 1) p.drawPolyline(op.pts.data(), int(op.pts.size()));
    }
}

void PlanCanvas::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The plan's scale depends on the canvas size, so a resize needs a new list of operations and
    // not just a repaint.
    if (on_resize) on_resize();
}

// ---- the window -----------------------------------------------------------------------------

const std::vector<QString> JointApp::ALWAYS_KEYS{"title",      "skip_short",   "skip_gua", "hdia",       "hs",
                                                 "hsa",        "up_none",      "dn_none",  "std",        "method",
                                                 "alpha_s",    "alpha_u",      "dj_coef",  "use_ov",     "slab_none",
                                                 "slab_none_s", "sec_direct", "sec_direct_b", "col_name", "is_example"};
// The part after the side letter and dot of the beam keys that come from the beam list. While
// direct beam input is off, _sync_lists shows these again from the case and _refresh_view greys
// them.
const std::vector<QString> JointApp::SEC_KEYS{"bb", "Db", "dia", "nt1", "nt2", "nt3", "nb1", "nb2", "nb3", "dt_top", "dt_bot"};
// Keys outside the direct input tab that still count as direct input: they are enabled only while
// use_ov is set.
const std::vector<QString> JointApp::OV_KEYS{"phiAX", "phiAY", "DbcX", "DbcY"};
// Keys that only the guarantee design uses; _uses gives them the code g.
const std::vector<QString> JointApp::G_KEYS{"modeX", "modeY", "modeXn", "modeYn", "DbcX", "DbcY"};

JointApp::JointApp(QWidget* parent) : FormApp(parent) {
    settings.APP_NAME = "VIdizezadi";
    settings.WA_TITLE = "柱梁接合部の検討";
    settings.FILE_EXT = ".rcj";
    settings.APP_KEY = "RCJoint";
    settings.REPORT_PREFIX = QStringLiteral("rcjoint_");
    settings.GEOMETRY = QSize(1180, 720);
    settings.MIN_SIZE = QSize(600, 400);
}

ojson JointApp::new_case(const QString& title) {
    // The index is checked against the list before case_() is asked for. With no case shown, the
    // new case is made without a model.
    const bool shown = !cases.empty() && idx_ >= 0 && idx_ < int(cases.size());
    return rcjoint::new_case(title.toStdString(), shown ? &case_() : nullptr);
}

std::vector<ojson> JointApp::sample_cases() {
    std::vector<ojson> out = rcjoint::sample_cases();
    // Marks the first sample by a prefix on its title. The test for an empty list guards the
    // access to element 0.
    if (!out.empty())
        out[0]["title"] = (screen::SAMPLE_TITLE + " ").toStdString() + out[0]["title"].get<std::string>();
    return out;
}

// The frame works with JSON, but the summary, tables and steps need the typed result. Both are
// kept as a pair in _last so that _typed can find the typed one from the JSON. The JSON is made
// first because the typed result is moved away afterwards.
ojson JointApp::calculate(const ojson& c) {
    CalcResult t = rcjoint::calculate(c, judge::LIMIT);
    ojson j = to_json(t);
    _last.emplace(j, std::move(t));
    return j;
}

// Compares the given JSON by value with the one kept in _last. If they differ, for example after
// another case was calculated, the case is calculated again and _last replaced. The returned
// reference is valid until the next call of calculate.
const CalcResult& JointApp::_typed(const ojson& c, const ojson& r) {
    if (!_last || _last->first != r) calculate(c);
    return _last->second;
}

form::Summary JointApp::summary(const ojson& c, const ojson& r) { return rcjoint::summary(c, _typed(c, r)); }

std::vector<form::Table> JointApp::result_tables(const ojson& c, const ojson& r) {
    return rcjoint::result_tables(c, _typed(c, r));
}

std::vector<form::Step> JointApp::steps(const ojson& c, const ojson& r) { return rcjoint::steps(c, _typed(c, r)); }

QString JointApp::build_report() {
    const double limit = judge::LIMIT;
    int done = 0;
    const int total = case_count();
    return QString::fromStdString(rcjoint::build_report(
        settings.APP_NAME.toStdString(), cases,
        [this, limit, &done, total](const ojson& c) {
            busy_step(++done, total);
            if (std::optional<QString> unread = unread_error(c)) throw InputError(*unread);
            return rcjoint::calculate(c, limit);
        },
        limit));
}

ojson JointApp::upgrade_case(const ojson& c) { return rcjoint::upgrade_case(c); }

void JointApp::_setup_fonts() {
    // The base class sets the fonts up first; the compact sizes are then applied on top of them.
    // The fonts must be ready before the tabs are built, since labels and the plan canvas take
    // copies.
    FormApp::_setup_fonts();
    screen::compact_fonts(this, &font_bold_, &font_small_, {&font_big_});
    font_mono_.setPixelSize(screen::font_px(this, screen::FONT_SIZE));
}

void JointApp::_add_own_menus(QMenuBar* bar) {
    FormApp::_add_own_menus(bar);
    // The frame's small common conditions window goes, with its command; this one is larger.
    if (QWidget* old = judge::judge_win(*this)) delete old;
    // The panel is filled once, here. The callback _show_common is handed over so that the skip
    // boxes, which are not ordinary case entries, can be brought up to date.
    _judge_win = screen::panel_window(this, "共通条件 - " + settings.APP_NAME, [this] { _show_common(); }, "600x560");
    _judge_win->setObjectName("_judge_win");
    _build_common(_judge_win->holder());
    QAction* a = bar->addAction("共通条件");
    connect(a, &QAction::triggered, this, [this] {
        guarded(this, settings.APP_NAME, [this] { _judge_win->show_panel(); });
    });
    QAction* r = bar->addAction("鉄筋材料");
    connect(r, &QAction::triggered, this, [this] { guarded(this, settings.APP_NAME, [this] { edit_rebar_table(); }); });
    QAction* s = bar->addAction("SS7読込");
    connect(s, &QAction::triggered, this, [this] { guarded(this, settings.APP_NAME, [this] { import_ss7(); }); });
    for (const auto& [label, kind] : {std::pair{"柱リスト", "col"}, std::pair{"梁リスト", "beam"}}) {
        QAction* l = bar->addAction(label);
        // The kind is copied into a QString that the handler owns, as the handler runs long after
        // this loop has ended.
        const QString k = kind;
        connect(l, &QAction::triggered, this, [this, k] { guarded(this, settings.APP_NAME, [this, k] { edit_list(k); }); });
    }
}

// Fills the panel of shared conditions. The entries made with field_raw are ordinary case entries,
// and on_input_changed spreads them to the other cases. The skip boxes and the choice of standard
// are wired by hand below.
void JointApp::_build_common(QWidget* holder) {
    auto* col = new QVBoxLayout(holder);
    col->setContentsMargins(10, 10, 10, 10);
    col->setSpacing(0);
    auto* head = new QLabel("共通条件（すべての検討データに適用）", holder);
    head->setFont(font_bold_);
    col->addWidget(head);
    col->addSpacing(6);
    col->addWidget(judge::build_row(holder, *this, [this] { recalc(); }));
    col->addSpacing(8);

    auto* skip = new QGroupBox("検討省略", holder);
    auto* sl = new QHBoxLayout(skip);
    for (auto [key, text] : {std::pair{"skip_short", "一次設計（短期）"}, std::pair{"skip_gua", "保証設計（終局）"}}) {
        auto* cb = new QCheckBox(text, skip);
        cb->setObjectName(QString("skip:") + key);
        const QString k = key;
        // The signal is clicked and not toggled, so it comes from the user and not from setChecked
        // in _show_common.
        connect(cb, &QCheckBox::clicked, this, [this, k] { guarded(this, settings.APP_NAME, [&] { _set_skip(k); }); });
        _skip_v[k] = cb;
        sl->addWidget(cb);
    }
    sl->addStretch(1);
    col->addWidget(skip);
    col->addSpacing(8);

    auto* cond = new QGroupBox("適用規準・算定条件", holder);
    auto* g = new QGridLayout(cond);
    _lbl(g, "適用規準", 0, 0);
    auto* radios = new QFrame(cond);
    auto* rl = new QVBoxLayout(radios);
    rl->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(radios);
    std::vector<std::pair<QString, QRadioButton*>> buttons;
    for (const auto& s : STD_TEXTS) {
        const QString value = QString::fromUtf8(s.key.data(), qsizetype(s.key.size()));
        // The steps and the report name both editions in full; the button says what it does.
        const QString caption = value == QStringLiteral("両方") ? QStringLiteral("両方の検討を行う")
                                                              : QString::fromUtf8(s.text.data(), qsizetype(s.text.size()));
        auto* rb = new QRadioButton(caption, radios);
        rb->setObjectName("std:" + value);
        group->addButton(rb);
        rl->addWidget(rb);
        buttons.push_back({value, rb});
        // A change of choice makes two buttons toggle, one off and one on. Acting on the one
        // turned on reports the edit once.
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on) _on_var("std");
        });
    }
    // A group of radio buttons has no single widget with a text, so its entry is described by
    // hand: text gives the value of the checked button, or nothing when none is checked, and show
    // checks the button of a value.
    Var v{form::Kind::Str, radios, {}, {}};
    v.text = [buttons] {
        for (const auto& [value, rb] : buttons)
            if (rb->isChecked()) return value;
        return QString();
    };
    v.show = [buttons, group](const ojson& x) {
        const QString t = form::entry_text(x);
        // An exclusive group does not let its checked button be unchecked. Lifting the rule for a
        // moment allows a value that matches no button to leave them all off.
        group->setExclusive(false);
        for (const auto& [value, rb] : buttons) rb->setChecked(value == t);
        group->setExclusive(true);
    };
    radios->setObjectName("var:std");
    // The key enters the order list once, even if the panel is built again, so _refresh_view does
    // not visit it twice.
    if (!vars.count("std")) var_order.push_back("std");
    vars["std"] = v;
    g->addWidget(radios, 0, 1, 1, 2);
    struct Row {
        const char *key, *label, *kind;
        QStringList values;
        const char* note;
    };
    const std::vector<Row> rows{
        {"method", "短期の設計用せん断力", "combo", qlist(METHODS), "小さい方＝(15.11)(15.12)式の小さい方"},
        {"ustr", "保証設計に用いる強度", "combo", qlist(USTRS), "基準解説書2025年のみ。自動＝Vju と QAj の両方"},
        {"alpha_s", "短期の割増率 α", "num", {}, "RC規準2024 (15.11)(15.12)式に割増率はない（1.0）"},
        {"alpha_u", "保証設計の応力割増率 α", "num", {}, "1.1以上（図6.4-16）"},
        {"dj_coef", "ト・L形の Dj 係数", "num", {}, "Dj＝係数×D（0.66以上）"}};
    for (size_t i = 0; i < rows.size(); ++i) {
        // Row 0 of the grid holds the radio buttons, so the entries begin at row 1.
        const int r = int(i) + 1;
        _lbl(g, rows[i].label, r, 0);
        _ent(g, rows[i].key, r, 1, rows[i].kind, rows[i].values.isEmpty() ? 8 : 9, rows[i].values);
        _unit(g, rows[i].note, r, 2);
    }
    g->setColumnStretch(3, 1);
    col->addWidget(cond);
    col->addSpacing(8);

    auto* slab = new QGroupBox("スラブ筋（梁側面から 1m の範囲）", holder);
    auto* sv = new QVBoxLayout(slab);
    auto* l1 = new QHBoxLayout;
    l1->addWidget(field_raw(slab, "sdia", "combo", qlist(SLAB_BARS), 7));
    l1->addWidget(new QLabel(" @", slab));
    l1->addWidget(field_raw(slab, "spit", "num", {}, 5));
    l1->addWidget(new QLabel("   位置 dts", slab));
    l1->addWidget(field_raw(slab, "dts", "num", {}, 5));
    l1->addWidget(grey(slab, "mm（梁上面から）"));
    l1->addSpacing(12);
    l1->addWidget(field_raw(slab, "slab_none", "check", {}, 0, "考慮しない"));
    l1->addStretch(1);
    sv->addLayout(l1);
    auto* l2 = new QHBoxLayout;
    l2->addWidget(field_raw(slab, "slab_none_s", "check", {}, 0, "一次設計（短期）の梁の My には考慮しない"));
    l2->addWidget(grey(slab, "（保証設計の Tu・Mb には考慮。SS7読込で自動判定）"));
    l2->addStretch(1);
    sv->addLayout(l2);
    sv->addWidget(grey(slab, "D10D13 などは交互配筋（断面積は2径の平均）"));
    col->addWidget(slab);
    // On screen these two entries have just a short sign beside them, so they are given a full
    // name of their own.
    set_entry_label("spit", "スラブ筋 間隔 @");
    set_entry_label("dts", "スラブ筋 位置 dts");
    col->addStretch(1);
}

void JointApp::_show_common() {
    for (auto& [key, cb] : _skip_v) {
        // The boxes follow the shown case. Signals are blocked so that showing a state is not
        // taken for a change of it.
        QSignalBlocker block(cb);
        cb->setChecked(flag(case_(), key));
    }
}

// Writes the flag to all cases, not just the shown one, and then loads the shown case again
// because the flag decides which inputs are enabled.
void JointApp::_set_skip(const QString& key) {
    const bool on = _skip_v.at(key)->isChecked();
    for (ojson& c : cases) c[key.toStdString()] = on;
    dirty_ = true;
    _update_title();
    load_case();
}

// Gives each case its own copy of the lists. A null pointer leaves that list as it is, so one list
// can be replaced without the other.
void JointApp::_set_lists(const ojson* cols, const ojson* beams) {
    for (ojson& c : cases) {
        if (cols) c["col_list"] = *cols;
        if (beams) c["beam_list"] = *beams;
    }
}

void JointApp::edit_rebar_table() {
    const rebar_table::Table now = rebar_tbl(case_());
    RebarTableDialog dlg(this, now, BARS, default_pitch,
                         "鉄筋間隔：多段筋の段差（1段目の芯→2段目の芯→3段目の芯）。初期値は VAro・付着と同じ（Rebar_P）。"
                         "SS7 は あき（1.5d）＋最外径",
                         RebarTableDialog::default_grades(), "鉄筋材料");
    dlg.exec();
    // A cancelled dialog and an unchanged table both end here, before the file is marked as
    // changed.
    if (!dlg.result() || *dlg.result() == now) return;
    const ojson next = rebar_table::to_json(*dlg.result());
    for (ojson& c : cases) c["rebar_table"] = next;
    dirty_ = true;
    _update_title();
    load_case();
}

void JointApp::edit_list(const QString& kind) {
    const char* key = kind == "col" ? "col_list" : "beam_list";
    const ojson empty = ojson::object();
    const ojson* now = member(case_(), key);
    // A missing or null list is treated as an empty object, so the dialog and the comparison below
    // get a real value.
    if (!now || now->is_null()) now = &empty;
    const std::optional<ojson> next = rcjoint::edit_list(this, kind, now);
    // The comparison must come before _set_lists, because now may point into the shown case, which
    // that call overwrites.
    if (!next || *next == *now) return;
    if (kind == "col") _set_lists(&*next, nullptr);
    else _set_lists(nullptr, &*next);
    dirty_ = true;
    _update_title();
    load_case();
}

// Works in two stages. The first reads the CSV files and replaces the column and beam lists of all
// cases; the second, if the user agrees and joints were found, makes cases for the joints.
// Stopping or failing in the second stage keeps the lists of the first, so each way out after
// _set_lists calls load_case to show them.
void JointApp::import_ss7() {
    Prompter& p = prompter();
    const QString app = settings.APP_NAME;
    if (!p.ask_ok_cancel(this, app, QString::fromUtf8(SS7_ITEMS_MSG))) return;
    const QStringList paths = p.open_files(this, "SS7 の結果CSV", QString(), "CSV (*.csv);;すべて (*.*)");
    if (paths.isEmpty()) return;
    // Reading and list making succeed together before anything of the window changes.
    std::optional<Ss7Read> read;
    QString failure;
    {
        // The block ends the busy state before a message box opens. The error text is therefore
        // carried out of it and shown afterwards.
        BusyWork work(this, QStringLiteral("SS7 の CSV を読み込んでいます…"));
        try {
            read = read_ss7(paths);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    if (!read) {
        p.error(this, app, "SS7 の CSV を読込めませんでした。\n" + failure);
        return;
    }
    // Made before _set_lists, so an exception here leaves the cases unchanged and goes to the
    // guarded menu handler.
    const ListsStep ls = lists_step(*read, case_());
    _set_lists(&ls.cols, &ls.beams);
    dirty_ = true;
    _update_title();
    const QString msg = QString::fromStdString(ls.msg);
    // Without joints there is nothing to offer: the message about the lists is shown and the
    // import ends as a success.
    const size_t n = joints(read->P).size();
    if (n == 0) {
        p.info(this, app, msg);
        load_case();
        return;
    }
    if (!p.ask_yes_no(this, app, msg + QString("\n\n全検討箇所（%1 箇所）のデータを作成しますか？").arg(n))) {
        load_case();
        return;
    }
    // A failure of the case making leaves the cases as they were; the lists stay imported.
    CasesStep cs;
    failure.clear();
    {
        BusyWork work(this, QStringLiteral("検討データを作成しています…"));
        try {
            // The cases passed in already hold the new lists. The result is built in cs, apart
            // from the window's own cases, so a throw changes nothing.
            cs = cases_step(*read, ls, cases, case_(), !path().isEmpty(), n);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (failure.isEmpty() && !cs.fresh.empty()) {
            cases = std::move(cs.merged);
            // The index refers to the merged list, so it is set after that list has been moved in
            // and before the case list and inputs are refreshed.
            set_idx(cs.shown);
            dirty_ = true;
            _update_title();
            _refresh_case_list();
        }
        // This runs after a failure as well, since the lists of the first stage have to reach the
        // inputs.
        load_case();
    }
    if (!failure.isEmpty()) {
        p.error(this, app, "SS7 のデータを作成できませんでした（柱リスト・梁リストは読込み済み）。\n" + failure);
        return;
    }
    p.info(this, app, QString::fromStdString(cs.msg));
}

// ---- body -----------------------------------------------------------------------------------

QLabel* JointApp::_lbl(QGridLayout* g, const QString& text, int row, int col) {
    auto* l = new QLabel(text, g->parentWidget());
    l->setTextFormat(Qt::PlainText);
    l->setContentsMargins(0, 1, 4, 1);
    g->addWidget(l, row, col, Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

// Places an entry made by field_raw in the grid and returns it, so the caller can also add it to
// the groups that are greyed together.
QWidget* JointApp::_ent(QGridLayout* g, const QString& key, int row, int col, const QString& kind, int width,
                        const QStringList& values, int colspan) {
    QWidget* w = field_raw(g->parentWidget(), key, kind, values, width);
    if (auto* cb = qobject_cast<QComboBox*>(w); cb && kind == "ecombo") {
        // Once the rules make the mark box a read-only choice, a choice is still an edit.
        connect(cb, &QComboBox::currentTextChanged, this, [this, cb, key] {
            if (!cb->isEditable()) _on_var(key);
        });
    }
    w->setContentsMargins(2, 1, 2, 1);
    g->addWidget(w, row, col, 1, colspan, Qt::AlignLeft | Qt::AlignVCenter);
    return w;
}

QLabel* JointApp::_unit(QGridLayout* g, const QString& text, int row, int col, int colspan) {
    QLabel* l = grey(g->parentWidget(), text);
    l->setContentsMargins(2, 0, 6, 0);
    g->addWidget(l, row, col, 1, colspan, Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

// Builds the header line, the input tabs on the left and the result tabs on the right. The result
// pages themselves are not made here but in _ensure_tabs, whose names depend on the result.
void JointApp::_build_body() {
    auto* headw = new QWidget(central);
    auto* head = new QHBoxLayout(headw);
    head->setContentsMargins(8, 2, 8, 2);
    head->addWidget(new QLabel("表題", headw));
    head->addSpacing(6);
    head->addWidget(field_raw(headw, "title", "str", {}, 34));
    head->addSpacing(4);
    head->addWidget(field_raw(headw, "is_example", "check", {}, 0, "計算例とする"));
    head->addSpacing(18);
    auto* jl = new QLabel("判定", headw);
    jl->setFont(font_bold_);
    head->addWidget(jl);
    head->addSpacing(4);
    lbl_sum = new QLabel(headw);
    lbl_sum->setObjectName("lbl_sum");
    lbl_sum->setFont(font_big_);
    // Messages carry the user's marks and titles: never read as markup.
    lbl_sum->setTextFormat(Qt::PlainText);
    lbl_sum->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    head->addWidget(lbl_sum, 1);
    // The cast holds only while the central widget has a vertical box layout.
    auto* col = static_cast<QVBoxLayout*>(central->layout());
    col->addWidget(headw);

    auto* body = new QWidget(central);
    auto* bl = new QHBoxLayout(body);
    bl->setContentsMargins(8, 2, 8, 8);
    bl->setSpacing(0);
    input_nb = new QTabWidget(body);
    input_nb->setObjectName("input_nb");
    bl->addWidget(input_nb, 0);
    auto* right = new QFrame(body);
    // The same 700 px enter the window width in _after_theme; the two numbers must be changed
    // together.
    right->setFixedWidth(700);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(6, 0, 0, 0);
    rnb = new QTabWidget(right);
    rnb->setObjectName("rnb");
    nb = rnb;
    rl->addWidget(rnb);
    bl->addWidget(right, 1);
    col->addWidget(body, 1);

    // The tab builders append to these containers. They are emptied first so that a second build
    // leaves no pointers to widgets of the first.
    tabs.clear();
    txt_steps = nullptr;
    _calc_lbls.clear();
    _dt_lbls.clear();
    for (char s : {'L', 'R', 'U', 'D'}) _beam_w[s].clear();
    _beam_none.clear();
    _col_w = {{"hu", {}}, {"hl", {}}};
    _build_col_tab();
    _build_beam_tab();
    _build_override_tab();
    _build_plan_tab();
}

// Builds the inputs of the column, the joint hoops and the column shear. Keys ending in X and Y,
// or beginning with "X." and "Y.", belong to one loading direction and are greyed by _refresh_view
// when that direction has no shape.
void JointApp::_build_col_tab() {
    auto* page = new QWidget(input_nb);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->addWidget(field_raw(page, "sec_direct", "check", {}, 0, "断面入力を直接行う"));
    top->addSpacing(screen::px(12));
    top->addWidget(grey(page, "なし：柱リストの符号から柱サイズ・コンクリートを参照（灰色）"));
    top->addStretch(1);
    v->addLayout(top);

    auto* fr = new QGroupBox("柱・接合部", page);
    auto* fv = new QVBoxLayout(fr);
    fv->setContentsMargins(6, 6, 6, 6);
    fv->setSpacing(0);
    auto* gw = new QWidget(fr);
    auto* g = new QGridLayout(gw);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(0);
    _lbl(g, "符号（直下柱）", 0, 0);
    // The box is kept because _refresh_view refills it with the marks of the column list.
    _col_name = qobject_cast<QComboBox*>(_ent(g, "col_name", 0, 1, "ecombo", 8));
    _unit(g, "柱リストから断面を参照（直下柱が無い場合は直上柱）", 0, 2, 2);
    _lbl(g, "コンクリート（直下柱）", 1, 0);
    _ent(g, "fc", 1, 1, "combo", 8, qlist(FC_LABELS));
    _unit(g, "N/mm2（軽量は fs を 0.9 倍）", 1, 2, 2);
    _lbl(g, "柱サイズ X×Y", 2, 0);
    auto* size = new QWidget(gw);
    auto* sh = new QHBoxLayout(size);
    sh->setContentsMargins(2, 1, 2, 1);
    sh->setSpacing(2);
    sh->addWidget(field_raw(size, "Dx", "num", {}, 6));
    sh->addWidget(new QLabel("×", size));
    sh->addWidget(field_raw(size, "Dy", "num", {}, 6));
    g->addWidget(size, 2, 1, Qt::AlignLeft);
    _unit(g, "mm（X方向の寸法 Dx × Y方向の寸法 Dy）", 2, 2, 2);
    _lbl(g, "上柱の高さ hc", 3, 0);
    _col_w["hu"].push_back(_ent(g, "hu", 3, 1, "num", 7));
    _unit(g, "mm", 3, 2);
    // The check box is left out of _col_w. If it were greyed along with the height, the user could
    // not take the setting back.
    g->addWidget(field_raw(gw, "up_none", "check", {}, 0, "配置なし"), 3, 3, Qt::AlignLeft);
    _lbl(g, "下柱の高さ hc'", 4, 0);
    _col_w["hl"].push_back(_ent(g, "hl", 4, 1, "num", 7));
    _unit(g, "mm", 4, 2);
    g->addWidget(field_raw(gw, "dn_none", "check", {}, 0, "配置なし"), 4, 3, Qt::AlignLeft);
    g->setColumnStretch(4, 1);
    fv->addWidget(gw);
    fv->addSpacing(6);

    auto* tw = new QWidget(fr);
    auto* t = new QGridLayout(tw);
    t->setContentsMargins(0, 0, 0, 0);
    t->setSpacing(0);
    auto* first = new QLabel(tw);
    // An empty cell that gives the label column a minimum width of 16 average characters.
    first->setMinimumWidth(first->fontMetrics().averageCharWidth() * 16);
    t->addWidget(first, 0, 0);
    auto* hx = grey(tw, "X方向", "#444");
    auto* hy = grey(tw, "Y方向", "#444");
    t->addWidget(hx, 0, 1, 1, 2, Qt::AlignCenter);
    t->addWidget(hy, 0, 3, 1, 2, Qt::AlignCenter);
    // The four columns are X positive, X negative, Y positive and Y negative; the keys of the row
    // below follow the same order.
    for (int i = 0; i < 4; ++i) t->addWidget(grey(tw, i % 2 ? "負加力" : "正加力", "#888"), 1, 1 + i, Qt::AlignCenter);
    _lbl(t, "保証設計の崩壊形", 2, 0);
    int c = 1;
    for (const char* k : {"modeX", "modeXn", "modeY", "modeYn"}) _ent(t, k, 2, c++, "combo", 4, qlist(MODES));
    struct Pair {
        const char *label, *x, *y, *note;
    };
    const Pair pairs[] = {{"投影定着長さ ldh", "ldhX", "ldhY", "mm（ト・L形）"},
                          {"低減係数 φA ※", "phiAX", "phiAY", "空欄＝1.0（ト・L形は ldh/0.75D）"},
                          {"柱崩壊時の梁せい Db ※", "DbcX", "DbcY", "mm（空欄＝梁せいの平均）"}};
    int r = 3;
    for (const Pair& p : pairs) {
        _lbl(t, p.label, r, 0);
        // These values do not depend on the sign of the load, so each entry spans the two sign
        // columns of its direction: 1 and 2 for X, 3 and 4 for Y.
        _ent(t, p.x, r, 1, "opt", 6, {}, 2);
        _ent(t, p.y, r, 3, "opt", 6, {}, 2);
        // The entry's name is the row label without its footnote sign, followed by the direction:
        // "低減係数 φA ※" becomes "低減係数 φA X方向".
        set_entry_label(p.x, QString(p.label).remove(" ※") + " X方向");
        set_entry_label(p.y, QString(p.label).remove(" ※") + " Y方向");
        _unit(t, p.note, r, 5);
        ++r;
    }
    t->setColumnStretch(6, 1);
    fv->addWidget(tw);
    fv->addWidget(grey(fr, "※ 応力を直接入力する場合のみ。柱崩壊の Tu・Mb は直接入力タブ（柱の引張力・節点モーメント）"));
    v->addWidget(fr);
    v->addSpacing(8);

    auto* pair = new QHBoxLayout;
    pair->setSpacing(0);
    auto* hoop = new QGroupBox("仕口部の帯筋", page);
    auto* hv = new QVBoxLayout(hoop);
    hv->setContentsMargins(6, 6, 6, 6);
    auto* h1 = new QHBoxLayout;
    h1->addWidget(new QLabel("本数 X", hoop));
    h1->addWidget(field_raw(hoop, "hnx", "int", {}, 3));
    h1->addWidget(new QLabel("Y", hoop));
    h1->addWidget(field_raw(hoop, "hny", "int", {}, 3));
    h1->addWidget(field_raw(hoop, "hdia", "combo", qlist(HOOP_BARS), 5));
    h1->addStretch(1);
    hv->addLayout(h1);
    auto* h2 = new QHBoxLayout;
    h2->addWidget(new QLabel("@", hoop));
    h2->addWidget(field_raw(hoop, "hs", "num", {}, 5));
    h2->addWidget(new QLabel("mm", hoop));
    h2->addStretch(1);
    hv->addLayout(h2);
    auto* h3 = new QHBoxLayout;
    h3->addWidget(new QLabel("上下柱の帯筋 @", hoop));
    h3->addWidget(field_raw(hoop, "hsa", "num", {}, 5));
    h3->addWidget(new QLabel("mm", hoop));
    h3->addStretch(1);
    hv->addLayout(h3);
    set_entry_label("Dx", "柱サイズ X");
    set_entry_label("Dy", "柱サイズ Y");
    set_entry_label("hnx", "仕口部の帯筋 本数 X");
    set_entry_label("hny", "仕口部の帯筋 本数 Y");
    set_entry_label("hs", "仕口部の帯筋 間隔 @");
    set_entry_label("hsa", "上下柱の帯筋 @");
    hv->addWidget(grey(hoop, "本数：検討方向に平行な脚数\n間隔：150 以下・上下柱の帯筋間隔の 1.5 倍以下"));
    pair->addWidget(hoop);
    pair->addSpacing(8);
    auto* qd = new QGroupBox("柱の短期設計用せん断力 QD", page);
    auto* qv = new QVBoxLayout(qd);
    qv->setContentsMargins(6, 6, 6, 6);
    auto* qw = new QWidget(qd);
    auto* q = new QGridLayout(qw);
    q->setContentsMargins(0, 0, 0, 0);
    q->setSpacing(0);
    q->addWidget(grey(qw, "正加力", "#444"), 0, 1, Qt::AlignCenter);
    q->addWidget(grey(qw, "負加力", "#444"), 0, 2, Qt::AlignCenter);
    int qr = 1;
    for (const char* d : {"X", "Y"}) {
        _lbl(q, QString(d) + "方向", qr, 0);
        // The dotted key places the value in nested objects of the case: direction, then sign,
        // then QD.
        _ent(q, QString(d) + ".pos.QD", qr, 1, "opt", 7);
        _ent(q, QString(d) + ".neg.QD", qr, 2, "opt", 7);
        set_entry_label(QString(d) + ".pos.QD", QString("QD %1方向 正加力").arg(d));
        set_entry_label(QString(d) + ".neg.QD", QString("QD %1方向 負加力").arg(d));
        _unit(q, "kN", qr, 3);
        ++qr;
    }
    qv->addWidget(qw);
    qv->addWidget(grey(qd, "空欄＝(15.12)式を用いない\n（(15.11)式のみ）"));
    pair->addWidget(qd);
    pair->addStretch(1);
    v->addLayout(pair);
    v->addSpacing(6);
    v->addWidget(grey(page, "・形状・直交梁 φ（両側 1.0、それ以外 0.85）は梁・柱の配置なしから自動判定"));
    v->addStretch(1);
    input_nb->addTab(screen::scrolling(page), "柱入力");
}

void JointApp::_build_beam_tab() {
    auto* page = new QWidget(input_nb);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->addWidget(field_raw(page, "sec_direct_b", "check", {}, 0, "断面入力を直接行う"));
    top->addSpacing(screen::px(12));
    top->addWidget(grey(page, "なし：梁リストの符号から断面・配筋を参照（灰色）"));
    top->addStretch(1);
    v->addLayout(top);
    v->addSpacing(4);

    auto* gw = new QWidget(page);
    auto* g = new QGridLayout(gw);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(0);
    const char order[4] = {'L', 'R', 'U', 'D'};
    // Column 0 holds the labels. The sides begin at columns 2, 5, 8 and 11, and the columns 1, 4,
    // 7 and 10 before them are gaps of 10 px.
    auto base = [](int i) { return 2 + 3 * i; };  // first of the side's two columns
    for (int i = 0; i < 4; ++i) g->setColumnMinimumWidth(base(i) - 1, 10);
    for (int d = 0; d < 2; ++d) {
        auto* h = new QLabel(d ? "Y加力" : "X加力", gw);
        h->setFont(font_bold_);
        h->setStyleSheet("color:#1a4fb4");
        // A direction heading covers two sides and the gap between them, five columns in all: 2 to
        // 6 for X and 8 to 12 for Y.
        g->addWidget(h, 0, base(2 * d), 1, 5, Qt::AlignCenter);
        auto* rule = new QFrame(gw);
        rule->setFrameShape(QFrame::HLine);
        g->addWidget(rule, 1, base(2 * d), 1, 5);
    }
    const QStringList labels{"符号", "cosθ（傾き）", "傾きの側", "スパン ℓb (mm)", "内法長さ L (mm)", "柱面まで f (mm)",
                             "梁幅 bb (mm)", "梁せい Db (mm)", "b1 (mm)", "主筋"};
    const int row0 = 4;
    for (int r = 0; r < labels.size(); ++r) _lbl(g, labels[r], row0 + r, 0);
    // The ten labels take rows 4 to 13, so the small headings for count and dt stand in row 14 and
    // the bar rows begin at 15. The slab row follows the last bar row.
    const int sub = row0 + int(labels.size());
    for (size_t i = 0; i < POS6.size(); ++i) _lbl(g, qs(POS6[i].second), sub + 1 + int(i), 0);
    const int slab_row = sub + 1 + int(POS6.size());
    _lbl(g, "スラブ", slab_row, 0);
    for (int i = 0; i < 4; ++i) {
        const char s = order[i];
        const int c0 = base(i);
        const QString p = QString(s) + ".";
        auto* title = new QLabel(SIDE_TITLE(s), gw);
        title->setFont(font_bold_);
        g->addWidget(title, 2, c0, 1, 2, Qt::AlignLeft);
        // Like the boxes for the column heights, this one stays out of the greyed group, so a side
        // that was switched off can be switched on again.
        g->addWidget(field_raw(gw, p + "none", "check", {}, 0, "配置なし"), 3, c0, 1, 2, Qt::AlignLeft);
        auto& w = _beam_w[s];
        // The offered sides of tilt lie across the beam: up or down for a beam along X, left or
        // right for one along Y. The empty first item stands for no tilt side.
        const QStringList skew = s == 'L' || s == 'R' ? QStringList{"", "上側", "下側"} : QStringList{"", "左側", "右側"};
        w.push_back(_ent(g, p + "name", row0, c0, "ecombo", 7, {}, 2));
        w.push_back(_ent(g, p + "cos", row0 + 1, c0, "opt", 6, {}, 2));
        w.push_back(_ent(g, p + "skew_side", row0 + 2, c0, "combo", 5, skew, 2));
        const char* nums[] = {"span", "Lf", "face", "bb", "Db", "b1"};
        const char* kinds[] = {"num", "opt", "opt", "num", "num", "num"};
        for (int k = 0; k < 6; ++k) {
            w.push_back(_ent(g, p + nums[k], row0 + 3 + k, c0, kinds[k], 6, {}, 2));
            // The entry names reuse the row labels: the six keys match the labels from index 3 on,
            // so "span" takes labels[3] and "b1" labels[8]. A change to the order of one list must
            // be made in the other.
            set_entry_label(p + nums[k], QString(SIDE_TITLE(s)) + " " + labels[3 + k]);
        }
        set_entry_label(p + "cos", QString(SIDE_TITLE(s)) + " " + labels[1]);
        w.push_back(_ent(g, p + "dia", row0 + 9, c0, "combo", 5, qlist(MAIN_BARS), 2));
        QLabel* hn = grey(gw, "本数", "#444");
        QLabel* hd = grey(gw, "dt", "#444");
        g->addWidget(hn, sub, c0, Qt::AlignCenter);
        g->addWidget(hd, sub, c0 + 1, Qt::AlignCenter);
        // Headings and computed labels are in the group as well, so a whole side goes grey
        // together.
        w.push_back(hn);
        w.push_back(hd);
        for (size_t k = 0; k < POS6.size(); ++k) {
            const QString layer = qs(POS6[k].first);
            const int r = sub + 1 + int(k);
            w.push_back(_ent(g, p + layer, r, c0, "iopt", 3));
            set_entry_label(p + layer, QString(SIDE_TITLE(s)) + " " + qs(POS6[k].second) + " 本数");
            // Only the first top and bottom layer have a dt that is typed in. The other layers get
            // a label, stored under side and layer, which _refresh_view fills from the first
            // layer's dt and the bar pitch.
            if (layer == "nt1" || layer == "nb1") {
                w.push_back(_ent(g, p + (layer == "nt1" ? "dt_top" : "dt_bot"), r, c0 + 1, "num", 5));
                set_entry_label(p + (layer == "nt1" ? "dt_top" : "dt_bot"), QString(SIDE_TITLE(s)) + " " + qs(POS6[k].second) + " dt");
            } else {
                QLabel* l = grey(gw, "", "#888");
                l->setObjectName(QString("dt:%1.%2").arg(s).arg(layer));
                l->setMinimumWidth(l->fontMetrics().averageCharWidth() * 6);
                l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                g->addWidget(l, r, c0 + 1);
                _dt_lbls[{s, layer}] = l;
                w.push_back(l);
            }
        }
        w.push_back(_ent(g, p + "slab", slab_row, c0, "combo", 5, qlist(SLAB_SIDES), 2));
        QLabel* st = grey(gw, "", "#a33");
        st->setObjectName(QString("none:%1").arg(s));
        g->addWidget(st, slab_row + 1, c0, 1, 2, Qt::AlignLeft);
        _beam_none[s] = st;
    }
    g->setColumnStretch(base(3) + 2, 1);
    v->addWidget(gw);
    v->addSpacing(10);
    v->addWidget(grey(page,
                      "・符号：梁リストから断面・配筋を参照（左側・下側の梁は右端、右側・上側の梁は左端）\n"
                      "・ℓb：節点間（部材長）。内法長さ L：フェイス間（空欄＝ℓb−D）。f：接合部側の柱面まで（空欄＝D/2）\n"
                      "  節点モーメント Mb＝Mu＋Qb·f、Qb＝(Mu＋他端の Mu)/L（SS7 と同じ）\n"
                      "・b1：X方向の梁は上側、Y方向の梁は左側の柱面から梁側面まで。b2＝柱幅−梁幅−b1。bb・b1・b2 は左右の梁の平均\n"
                      "・cosθ：傾いた梁（空欄＝傾きなし）。検討方向は ×cosθ、他方向は ×sinθ を「傾きの側」に加える\n"
                      "・本数の空欄＝0本。2・3段目の dt は鉄筋材料の段差から自動。スラブ筋はメニュー「共通条件」"));
    v->addStretch(1);
    input_nb->addTab(screen::scrolling(page), "梁入力");
}

void JointApp::_build_override_tab() {
    auto* page = new QWidget(input_nb);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->addWidget(field_raw(page, "use_ov", "check", {}, 0, "応力を直接入力する"));
    top->addSpacing(screen::px(12));
    top->addWidget(grey(page, "空欄＝計算値を使用。入力すると計算値の代わりに使います（なし：このタブは使用しない）"));
    top->addStretch(1);
    v->addLayout(top);
    v->addSpacing(4);

    struct Row {
        const char *label, *key, *unit, *shown;
    };
    // Builds one table of direct inputs. Each heading takes two columns, the entry at 1 + 2i and
    // the calculated value beside it at 2 + 2i; with four headings the unit stands in column 9 and
    // column 10 takes the spare width. keyof turns a column index and a row key into the key of
    // the case.
    auto frame = [&](const QString& title, const QStringList& heads, const std::vector<Row>& rows,
                     const std::function<QString(int, const char*)>& keyof, const QString& kind) {
        auto* fr = new QGroupBox(title, page);
        auto* fg = new QGridLayout(fr);
        fg->setContentsMargins(6, 6, 6, 6);
        fg->setSpacing(0);
        for (int i = 0; i < heads.size(); ++i) {
            fg->addWidget(grey(fr, heads[i], "#444"), 0, 1 + 2 * i, Qt::AlignCenter);
            fg->addWidget(grey(fr, "計算値", "#888"), 0, 2 + 2 * i, Qt::AlignCenter);
        }
        for (size_t r = 0; r < rows.size(); ++r) {
            const int gr = int(r) + 1;
            _lbl(fg, rows[r].label, gr, 0);
            for (int i = 0; i < heads.size(); ++i) {
                _ent(fg, keyof(i, rows[r].key), gr, 1 + 2 * i, "opt", 6);
                QLabel* l = grey(fr, "", "#888");
                l->setMinimumWidth(l->fontMetrics().averageCharWidth() * 7);
                l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                l->setContentsMargins(4, 0, 0, 0);
                l->setObjectName("calc:" + keyof(i, rows[r].key));
                fg->addWidget(l, gr, 2 + 2 * i);
                // The input key and the result key may differ, as with Tu and Tu_c. A row without
                // a result key gets a label of kind "none", which _set_calc_labels leaves empty.
                if (rows[r].shown) {
                    if (kind == "beam")
                        _calc_lbls.push_back({l, kind, "LRUD"[i], {}, rows[r].shown});
                    else
                        _calc_lbls.push_back({l, kind, i < 2 ? 'X' : 'Y', i % 2 ? "neg" : "pos", rows[r].shown});
                } else {
                    _calc_lbls.push_back({l, "none", ' ', {}, {}});
                }
            }
            _unit(fg, rows[r].unit, gr, 1 + 2 * int(heads.size()));
        }
        fg->setColumnStretch(2 + 2 * int(heads.size()), 1);
        return fr;
    };
    const std::vector<Row> beam_rows{{"b2（他側）", "b2", "mm", "b2"},        {"スラブ筋 as", "as", "mm2", "as"},
                                     {"j（上端引張）", "jt", "mm", "jt"},      {"j（下端引張）", "jb", "mm", "jb"},
                                     {"My（上端引張）", "Myt", "kNm", "Myt"}, {"My（下端引張）", "Myb", "kNm", "Myb"},
                                     {"Tu（上端引張）", "Tut", "kN", "Tut"},  {"Tu（下端引張）", "Tub", "kN", "Tub"}};
    v->addWidget(frame("梁（接合部側の梁端）", {"左側", "右側", "上側", "下側"}, beam_rows,
                       [](int i, const char* k) { return QString("%1.ov.%2").arg(QChar("LRUD"[i])).arg(k); }, "beam"));
    v->addSpacing(10);
    const std::vector<Row> gua_rows{{"Tu", "Tu", "kN", "Tu_c"},
                                    {"Tu'", "Tu2", "kN", "Tu2_c"},
                                    {"梁端せん断力 Qb", "Qb", "kN", nullptr},
                                    {"梁端せん断力 Qb'", "Qb2", "kN", nullptr},
                                    {"節点モーメント Mb", "Mb", "kNm", "Mb_c"},
                                    {"節点モーメント Mb'", "Mb2", "kNm", "Mb2_c"},
                                    {"hc", "hc", "mm", "hc"},
                                    {"hc'", "hc2", "mm", "hc2"}};
    v->addWidget(frame("保証設計（図6.4-16）", {"X 正", "X 負", "Y 正", "Y 負"}, gua_rows,
                       [](int i, const char* k) {
                           return QString("%1.%2.%3").arg(i < 2 ? "X" : "Y").arg(i % 2 ? "neg" : "pos").arg(k);
                       },
                       "gua"));
    v->addWidget(grey(page,
                      "Tu＝左梁上端（正）／右梁上端（負）、Tu'＝右梁下端（正）／左梁下端（負）\n"
                      "柱崩壊：Tu・Mb は柱の値、hc・hc' は左右の梁の長さ。φA・柱崩壊時の Db は柱入力タブ\n"
                      "Mb：計算値は Mu＋Qb·f、Qb＝(Mu＋他端の Mu)/L（SS7 と同じ。断面の直接入力は Mu·ℓb/L）"));
    v->addStretch(1);
    input_nb->addTab(screen::scrolling(page), "直接入力");
}

void JointApp::_build_plan_tab() {
    _plan_tab = new QWidget(rnb);
    auto* l = new QVBoxLayout(_plan_tab);
    l->setContentsMargins(4, 4, 4, 4);
    _plan_cv = new PlanCanvas(_plan_tab);
    // The canvas holds copies of the fonts, so this tab has to be built after _setup_fonts has
    // run.
    _plan_cv->bold = font_bold_;
    _plan_cv->small = font_small_;
    _plan_cv->on_resize = [this] { guarded(this, settings.APP_NAME, [this] { _draw_plan(); }); };
    l->addWidget(_plan_cv);
    rnb->addTab(_plan_tab, "平面配置");
}

// Makes the result tabs match the table names of the current result, plus the calculation steps.
// When the names are unchanged the pages stay, and with them the chosen tab. The plan tab is left
// out of the comparison and is not rebuilt.
void JointApp::_ensure_tabs(const QStringList& names) {
    QStringList wanted = names;
    wanted << "計算過程";
    QStringList now;
    for (int i = 0; i < rnb->count(); ++i)
        if (rnb->widget(i) != _plan_tab) now << rnb->tabText(i);
    if (now == wanted) return;
    // Counts down because removing a tab moves the later ones forward. removeTab does not delete
    // the page, so that is asked for separately.
    for (int i = rnb->count() - 1; i >= 0; --i) {
        QWidget* w = rnb->widget(i);
        if (w == _plan_tab) continue;
        rnb->removeTab(i);
        w->deleteLater();
    }
    // The map and the steps pointer refer to widgets inside the removed pages and must not outlive
    // them.
    tabs.clear();
    txt_steps = nullptr;
    for (const QString& name : wanted) {
        auto* frame = new QWidget(rnb);
        auto* lay = new QVBoxLayout(frame);
        lay->setContentsMargins(4, 4, 4, 4);
        if (name == "計算過程") {
            txt_steps = new QTextEdit(frame);
            txt_steps->setFont(font_mono_);
            txt_steps->setLineWrapMode(QTextEdit::WidgetWidth);
            // Breaks inside a word are allowed, as there is no horizontal scroll bar to reach the
            // end of a long formula.
            txt_steps->setWordWrapMode(QTextOption::WrapAnywhere);
            txt_steps->setFrameShape(QFrame::NoFrame);
            txt_steps->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            txt_steps->setReadOnly(true);
            lay->addWidget(txt_steps);
            tabs[name] = txt_steps;
        } else {
            auto* tree = new QTreeWidget(frame);
            tree->setRootIsDecorated(false);
            tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            tree->header()->setStretchLastSection(false);
            // The user cannot drag the column widths.
            tree->header()->setSectionResizeMode(QHeaderView::Fixed);
            lay->addWidget(tree);
            tabs[name] = tree;
        }
        rnb->addTab(frame, name);
    }
    // The new pages were added behind the plan tab, so it is moved back to the last place.
    rnb->tabBar()->moveTab(rnb->indexOf(_plan_tab), rnb->count() - 1);
}

void JointApp::_after_theme() {
    screen::fit_window(this);
    // Brings the layout up to date first, so that the size hints below reflect the fonts just
    // applied.
    if (layout()) layout()->activate();
    // The width is what the input tabs ask for, plus the 700 px of the result side and 30 px more.
    // The window is then fixed to this size.
    const QSize want(input_nb->sizeHint().width() + 700 + 30, sizeHint().height());
    setFixedSize(want);
}

// ---- case loading and edits -----------------------------------------------------------------

void JointApp::on_case_loaded() {
    // The lists are applied first because the view below shows values computed from the section
    // data that they supply.
    _sync_lists();
    _refresh_view();
}

// Called after an entry has changed the shown case. The steps build on each other: spread a shared
// value, refill from the lists, then refresh. The last step is the full view only for keys that
// change states, choices or dt labels; other keys just redraw the plan.
void JointApp::on_input_changed(const QString& key) {
    static const QStringList common{"std", "method", "ustr", "alpha_s", "alpha_u", "dj_coef", "sdia",
                                    "spit", "dts", "slab_none", "slab_none_s", "sec_direct", "sec_direct_b"};
    if (common.contains(key)) {
        const std::string k = key.toStdString();
        // A shared key that the shown case lacks is spread as null, so the other cases lose their
        // old value too.
        const ojson value = case_().contains(k) ? case_()[k] : ojson(nullptr);
        for (size_t i = 0; i < cases.size(); ++i)
            if (int(i) != idx_) cases[i][k] = value;
    }
    if (key == "col_name" || key == "sec_direct" || key == "sec_direct_b" || key.endsWith(".name")) _sync_lists();
    static const QStringList view{"up_none", "dn_none", "std", "use_ov", "slab_none", "sec_direct", "sec_direct_b",
                                  "col_name"};
    // _refresh_view draws the plan itself, so the plan is drawn once on either path.
    if (key.endsWith(".dia") || key.endsWith("dt_top") || key.endsWith("dt_bot") || key.endsWith(".none") ||
        key.endsWith(".name") || view.contains(key))
        _refresh_view();
    else
        _draw_plan();
}

// Fills the section values that are not entered directly from the lists, then shows them again in
// their inputs. With both direct switches on the case is left alone. With one of them on, just the
// inputs of the other part are shown again.
void JointApp::_sync_lists() {
    ojson& c = case_();
    const bool direct = flag(c, "sec_direct"), direct_b = flag(c, "sec_direct_b");
    if (direct && direct_b) return;
    apply_lists(c);
    for (char s : SIDES) {
        auto it = c.find(std::string(1, s));
        // Removes the member far from the sides after the lists have been applied, so the case
        // does not keep it.
        if (it != c.end() && it->is_object()) it->erase("far");
    }
    QStringList keys;
    if (!direct) keys << "Dx" << "Dy" << "fc";
    if (!direct_b)
        for (char s : {'L', 'R', 'U', 'D'})
            for (const QString& k : SEC_KEYS) keys << QString(s) + "." + k;
    // Showing a value changes the input's text. The guard marks this as loading, so it does not
    // count as an edit by the user.
    LoadingGuard loading(_loading);
    for (const QString& key : keys) {
        auto it = vars.find(key);
        if (it == vars.end()) continue;
        const ojson* v = at(c, key);
        // A value the case lacks is shown blank, which clears what a previous mark had left in the
        // input.
        it->second.show(v ? *v : ojson(""));
    }
}

// Tells which parts of the check need a key: s for the short-term design, g for the guarantee
// design, q for values the short-term design or certain standards need, h for the hoops. An empty
// optional means the general rules do not apply. The first match wins, so the order matters:
// "X.pos.QD" must meet the test for ".QD" before the one for "X.", which would give g.
std::optional<std::set<char>> JointApp::_uses(const QString& key) const {
    if (std::find(ALWAYS_KEYS.begin(), ALWAYS_KEYS.end(), key) != ALWAYS_KEYS.end() || key.endsWith(".none"))
        return std::nullopt;
    if (key == "hnx" || key == "hny") return std::set<char>{'h'};
    if (key.endsWith(".QD") || key.endsWith(".ov.jt") || key.endsWith(".ov.jb")) return std::set<char>{'s'};
    if (key == "ldhX" || key == "ldhY" || key == "phiAX" || key == "phiAY") return std::set<char>{'q'};
    if (std::find(G_KEYS.begin(), G_KEYS.end(), key) != G_KEYS.end() || key.endsWith(".ov.Tut") ||
        key.endsWith(".ov.Tub") || key.endsWith(".Lf") || key.endsWith(".face") || key.startsWith("X.") ||
        key.startsWith("Y."))
        return std::set<char>{'g'};
    // A key with no special rule serves both designs and is greyed only when both are skipped.
    return std::set<char>{'s', 'g'};
}

std::map<char, bool> JointApp::_active_uses() const {
    const ojson& c = case_();
    const bool s = !flag(c, "skip_short"), g = !flag(c, "skip_gua");
    const QString st = text_of(at(c, "std"));
    // q is active with the short-term design, or with the guarantee design when the standard is
    // 新規準 or 両方. With the short-term design skipped and another standard chosen, the ldh and φA
    // inputs are therefore greyed. h does not depend on the skip flags.
    return {{'s', s}, {'g', g}, {'q', s || ((st == "新規準" || st == "両方") && g)}, {'h', true}};
}

// Enables or greys combo boxes, line edits, check boxes and labels; other widgets and null are
// passed over. The first time an editable combo box is enabled it also becomes a pure choice.
void JointApp::_set_state(QWidget* w, bool on) {
    if (!w) return;
    if (auto* cb = qobject_cast<QComboBox*>(w)) {
        cb->setEnabled(on);
        if (on && cb->isEditable()) {
            // The choice keeps the mark shown, also one the list lacks.
            const QString shown = cb->currentText();
            cb->setEditable(false);
            if (!shown.isEmpty() && cb->findText(shown) < 0) cb->addItem(shown);
            cb->setCurrentIndex(cb->findText(shown));
        }
    } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QLabel*>(w)) {
        w->setEnabled(on);
    }
}

// Gives a box the marks of a list. A shown mark that the list does not have is added at the end,
// so an old or misspelt mark stays visible instead of turning blank. The items are replaced only
// when they differ, which spares an open box needless changes.
void JointApp::_set_combo_items(QComboBox* cb, const QStringList& items, const QString& shown) {
    QStringList all = items;
    if (!shown.isEmpty() && !all.contains(shown)) all << shown;
    QStringList now;
    for (int i = 0; i < cb->count(); ++i) now << cb->itemText(i);
    if (now != all) {
        cb->clear();
        cb->addItems(all);
    }
    if (cb->isEditable()) cb->setEditText(shown);
    else cb->setCurrentIndex(cb->findText(shown));
}

void JointApp::_refresh_view() {
    // Only the states, choices and computed labels change here, never the case: not an edit.
    LoadingGuard loading(_loading);
    const ojson& c = case_();
    std::map<char, bool> dir_on;
    // A direction counts as present when shape_of finds a shape for it; the inputs of the other
    // direction stay usable.
    for (char d : {'X', 'Y'}) dir_on[d] = shape_of(c, d).shape.has_value();
    _draw_plan();

    // Widgets greyed for an absent beam or column are remembered, as the general pass over
    // var_order would otherwise enable some of them again.
    std::set<QWidget*> off;
    for (char s : {'L', 'R', 'U', 'D'}) {
        const bool present = !flag(c, QString(s) + ".none");
        for (QWidget* w : _beam_w[s]) {
            _set_state(w, present);
            if (!present) off.insert(w);
        }
        // The empty text keeps the note's place in the grid, so the tab does not change its
        // height.
        _beam_none[s]->setText(present ? "" : "（使用しない）");
    }
    for (auto [key, none] : {std::pair{"hu", "up_none"}, std::pair{"hl", "dn_none"}}) {
        const bool on = !flag(c, none);
        for (QWidget* w : _col_w[key]) {
            _set_state(w, on);
            if (!on) off.insert(w);
        }
    }
    const auto active = _active_uses();
    const bool use_ov = flag(c, "use_ov"), slab_none = flag(c, "slab_none");
    const bool direct = flag(c, "sec_direct"), direct_b = flag(c, "sec_direct_b");
    static const QStringList x_keys{"modeX", "modeXn", "ldhX", "phiAX", "DbcX"};
    static const QStringList y_keys{"modeY", "modeYn", "ldhY", "phiAY", "DbcY"};
    for (const QString& key : var_order) {
        QWidget* w = vars[key].widget;
        if (off.count(w)) continue;
        const auto uses = _uses(key);
        if (!uses) continue;
        // An input starts enabled if one of the designs that use it is active. Each rule after
        // that can only switch it off, so their order does not matter.
        bool on = false;
        for (char u : *uses) on = on || active.at(u);
        const bool xy = key.startsWith("X.") || key.startsWith("Y.");
        if (xy && !dir_on[key[0].toLatin1()]) on = false;
        if ((x_keys.contains(key) && !dir_on['X']) || (y_keys.contains(key) && !dir_on['Y'])) on = false;
        // Direct input covers the ".ov." keys, those of OV_KEYS and the keys of a direction and
        // sign, with one exception: QD is ordinary input and stays enabled without use_ov.
        const bool ov_key = key.contains(".ov.") ||
                            std::find(OV_KEYS.begin(), OV_KEYS.end(), key) != OV_KEYS.end() ||
                            (xy && !key.endsWith(".QD"));
        if (!use_ov && ov_key) on = false;
        if (slab_none && (key == "sdia" || key == "spit" || key == "dts" || key.endsWith(".slab") ||
                          key.endsWith(".ov.as")))
            on = false;
        if ((key == "hnx" && !dir_on['X']) || (key == "hny" && !dir_on['Y'])) on = false;
        if (is_side_key(key) && flag(c, QString(key[0]) + ".none")) on = false;
        if (!direct && (key == "Dx" || key == "Dy" || key == "fc")) on = false;
        // mid(2) cuts off the side letter and the dot, so "R.nt2" is looked up as "nt2".
        if (!direct_b && is_side_key(key) &&
            std::find(SEC_KEYS.begin(), SEC_KEYS.end(), key.mid(2)) != SEC_KEYS.end())
            on = false;
        _set_state(w, on);
    }

    // The choices are filled after the states have been set, when enabled mark boxes have already
    // become pure choices. Disabled ones may still be editable, and _set_combo_items handles both.
    if (_col_name) _set_combo_items(_col_name, marks(c, "col_list"), text_of(at(c, "col_name")));
    for (char s : {'L', 'R', 'U', 'D'}) {
        auto it = vars.find(QString(s) + ".name");
        if (it == vars.end()) continue;
        if (auto* cb = qobject_cast<QComboBox*>(it->second.widget))
            _set_combo_items(cb, marks(c, "beam_list"), text_of(at(c, QString(s) + ".name")));
    }

    rebar_table::Table tbl;
    try {
        tbl = rebar_tbl(c);
    } catch (const std::exception&) {
        // A rebar table that does not read leaves the dt labels blank here instead of stopping the
        // refresh halfway.
        tbl.clear();
    }
    for (auto& [k, label] : _dt_lbls) {
        const char s = k.first;
        const QString& layer = k.second;
        const QString sp = QString(s) + ".";
        const ojson* base = at(c, sp + (layer.startsWith("nt") ? "dt_top" : "dt_bot"));
        // The typed dt may be stored as a number or as text, so both forms are accepted. A text
        // that does not read leaves b empty and the label blank.
        std::optional<double> b;
        if (base && base->is_number()) b = base->get<double>();
        else if (base && base->is_string()) b = parse_number(base->get<std::string>());
        const auto e = rebar_table::lookup(tbl, text_of(at(c, sp + "dia")).toStdString());
        const int n = layer.right(1).toInt();
        // The layer number is the last character of the name, and each further layer adds one
        // pitch. With a first dt of 70 and a pitch of 50, nt2 shows 70 + 50 = 120 and nt3 shows 70
        // + 2 × 50 = 170.
        if (b && std::isfinite(*b) && e.pitch) label->setText(qfmt_g(*b + (n - 1) * *e.pitch));
        else label->setText("");
    }
}

// ---- recalculation --------------------------------------------------------------------------

void JointApp::_recalc_body() {
    // The tables take the joint's look as they are filled (_style_table).
    FormApp::_recalc_body();
    // The base call comes first because the labels are read from the result it leaves behind.
    _set_calc_labels();
}

void JointApp::_show_input_error(const QString& message) {
    FormApp::_show_input_error(message);
    // No new tables are filled on an input error, so the existing rows are styled again from the
    // tags they carry.
    _style_trees();
    _set_calc_labels();
}

void JointApp::_style_trees() {
    for (auto& [name, w] : tabs)
        if (auto* tree = qobject_cast<QTreeWidget*>(w)) _style_tree(tree, nullptr);
}

void JointApp::_style_table(QTreeWidget* tree, const form::Table& t) { _style_tree(tree, &t.ng_rows); }

// Sets the tags, colours, alignment and column widths of a result table. With ng_rows the failing
// rows come from the new table; with null they are taken from the "ng" tag an earlier call left on
// the row. This lets the same function restyle rows without their source.
void JointApp::_style_tree(QTreeWidget* tree, const std::vector<int>* ng_rows) {
    const QString ss7_label = QString::fromUtf8(SS7_ROW.data(), qsizetype(SS7_ROW.size()));
    const QBrush band{QColor(ODD_BG)}, grey{QColor(SS7_FG)}, red{QColor(FG_NG)};
    const int ncol = tree->columnCount();
    // k counts the main rows only: an SS7 row takes the band of the row above it.
    int k = -1;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        QStringList kept;
        const bool ss7 = item->text(0) == ss7_label;
        if (ss7) kept << "ss7";
        else {
            ++k;
            // ng_rows counts all rows of the table, SS7 rows included, so i is looked up here and
            // not k.
            const bool ng = ng_rows ? std::find(ng_rows->begin(), ng_rows->end(), i) != ng_rows->end()
                                    : item->data(0, Qt::UserRole).toString().split(' ', Qt::SkipEmptyParts).contains("ng");
            if (ng) kept << "ng";
        }
        QStringList row_tags;
        // For the rows main, SS7, main, k runs 0, 0, 1: the first two share the plain background
        // and the third gets the band.
        if (k % 2 != 0) row_tags << "odd";
        row_tags << kept;
        // Written back to the item so that a later call without ng_rows can still tell the failing
        // rows.
        item->setData(0, Qt::UserRole, row_tags.join(' '));
        row_brush(item, Qt::BackgroundRole, row_tags.contains("odd") ? &band : nullptr);
        row_brush(item, Qt::ForegroundRole, ss7 ? &grey : kept.contains("ng") ? &red : nullptr);
        for (int col = 0; col < ncol; ++col)
            item->setTextAlignment(col, col == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    }
    QHeaderView* head = tree->header();
    head->setStretchLastSection(false);
    head->setMinimumSectionSize(COL_REST_PX);
    head->setSectionResizeMode(QHeaderView::Fixed);
    for (int col = 0; col < ncol; ++col) {
        tree->setColumnWidth(col, col == 0 ? COL_FIRST_PX : COL_REST_PX);
        tree->headerItem()->setTextAlignment(col, col == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    }
}

// Finds the result of a beam side. The result names the beams of a direction L and R, also for Y,
// where the lower beam is L and the upper one R. Side U is therefore read from dirs, Y, beams.R. A
// direction without a result is passed over and the side gives null.
const ojson* JointApp::_beam_result(const ojson& result, char side) {
    if (!result.is_object()) return nullptr;
    const ojson* dirs = at(result, "dirs");
    if (!dirs) return nullptr;
    for (char d : {'X', 'Y'}) {
        const ojson* r = at(*dirs, QString(d));
        if (!r || !r->is_object()) continue;
        const char left = d == 'X' ? 'L' : 'D', right = d == 'X' ? 'R' : 'U';
        if (side == left) return at(*r, "beams.L");
        if (side == right) return at(*r, "beams.R");
    }
    return nullptr;
}

// Fills the grey calculated values beside the direct inputs. It clears as well: a value that is
// missing or not a number gives an empty label, so no figure of an earlier result remains.
void JointApp::_set_calc_labels() {
    for (const CalcLbl& l : _calc_lbls) {
        const ojson* v = nullptr;
        if (l.kind == "beam") {
            if (const ojson* b = _beam_result(result, l.side))
                v = at(*b, l.key == "b2" || l.key == "as" ? l.key : "calc." + l.key);
        } else if (l.kind == "gua" && result.is_object()) {
            v = at(result, QString("dirs.%1.gua.%2.%3").arg(l.side).arg(l.sign).arg(l.key));
        }
        l.label->setText(v && v->is_number() ? QString::asprintf("%.1f", v->get<double>()) : QString());
    }
}

// ---- plan -----------------------------------------------------------------------------------

double JointApp::_num(const ojson* v, double def) {
    if (!v) return def;
    if (v->is_number()) {
        const double d = v->get<double>();
        return std::isfinite(d) ? d : def;
    }
    if (v->is_string()) {
        auto d = parse_number(v->get<std::string>());
        return d && std::isfinite(*d) ? *d : def;
    }
    return def;
}

// Rebuilds the drawing list from the shown case. Geometry is worked out in millimetres with the
// origin at the column's centre and y upwards, then turned into pixels by P. Notes, the axis
// symbol and the ticks of dimensions are placed in pixels directly, so they keep their size at any
// scale.
void JointApp::_draw_plan() {
    if (!_plan_cv || cases.empty()) return;
    ++plan_draws;
    using Op = PlanCanvas::Op;
    using F = PlanCanvas::Font;
    std::vector<Op>& ops = _plan_cv->ops;
    // Emptied before the checks below, so a way out through finish shows an empty plan and not the
    // previous one.
    ops.clear();
    const double W = _plan_cv->width(), H = _plan_cv->height();
    auto finish = [this] {
        refresh([this] { _plan_cv->update(); });
    };
    // No plan of values the entries no longer show.
    if (W < 50 || H < 50 || !unread_entries().empty()) return finish();
    const ojson& c = case_();
    double Dx = _num(at(c, "Dx")), Dy = _num(at(c, "Dy"));
    // A missing or zero size is drawn as 900, which keeps the scale and the picture usable before
    // the column has been entered.
    if (Dx == 0) Dx = 900;
    if (Dy == 0) Dy = 900;
    const double ext = 1.25 * std::max(Dx, Dy);
    // ext is the drawn length of a beam; 240 px across and 174 px down are kept free for texts and
    // dimensions. For a 900 × 900 column ext is 1125 and the picture spans 3150 mm. On a canvas of
    // 690 × 600 px the scales are 450 / 3150 = 0.143 and 426 / 3150 = 0.135, and the smaller one
    // is used.
    const double sc = std::min((W - 240) / (Dx + 2 * ext), (H - 64 - 110) / (Dy + 2 * ext));
    // A canvas smaller than the reserved margins gives no positive scale, and nothing is drawn.
    if (sc <= 0) return finish();
    const double cx = W / 2, cy = 64 + (H - 64 - 40) / 2;
    const double M = std::max(Dx, Dy), hx = Dx / 2, hy = Dy / 2;
    const QString K = "#000", G = "#555";
    // Screen y grows downwards, hence the minus sign.
    auto P = [&](QPointF m) { return QPointF(cx + m.x() * sc, cy - m.y() * sc); };
    auto line = [&](std::vector<QPointF> pts, const QString& col, double w = 1, bool dash = false) {
        Op o;
        o.kind = Op::Line;
        o.pts = std::move(pts);
        o.color = col;
        o.width = w;
        o.dash = dash;
        ops.push_back(std::move(o));
    };
    auto text = [&](QPointF at_, const QString& t, const QString& anchor, F font, const QString& col) {
        Op o;
        o.kind = Op::Text;
        o.pts = {at_};
        o.text = t;
        o.anchor = anchor;
        o.font = font;
        o.color = col;
        ops.push_back(std::move(o));
    };
    // Draws a dimension line with slanted ticks at both ends and its text beside it. p and q are
    // in millimetres, while side is a screen direction: a negative y puts the text above the line.
    // A length of zero, such as b1 = 0, is left out with its text.
    auto dim = [&](QPointF p, QPointF q, const QString& t, QPointF side) {
        if (std::abs(q.x() - p.x()) + std::abs(q.y() - p.y()) < 1e-6) return;
        const QPointF a = P(p), b = P(q);
        line({a, b}, G);
        for (QPointF e : {a, b}) line({QPointF(e.x() - 4, e.y() + 4), QPointF(e.x() + 4, e.y() - 4)}, G);
        const QPointF mid = (a + b) / 2 + QPointF(4 * side.x(), 3 * side.y());
        const QString anchor = side.y() < 0 ? "s" : side.y() > 0 ? "n" : side.x() < 0 ? "e" : "w";
        text(mid, t, anchor, F::Small, G);
    };
    auto ext_line = [&](QPointF a, QPointF b) { line({P(a), P(b)}, "#999", 1, true); };

    // Direction lines.
    const double fs = QFontMetricsF(QApplication::font()).lineSpacing();
    double y = 8;
    // The column is there if at least one of its upper and lower parts is. This decides which note
    // appears for a direction without a shape.
    const bool column = !flag(c, "up_none") || !flag(c, "dn_none");
    for (char d : {'X', 'Y'}) {
        const ShapeOf sh = shape_of(c, d);
        QString t;
        if (!sh.shape) {
            t = column ? "梁なし（検討しない）" : "柱なし";
        } else {
            t = *sh.shape == "十字" ? QString("十字形") : qs(*sh.shape) + "形";
            const DirSides ds = dir_sides(d);
            if (beam_present(c, ds.orth1) && beam_present(c, ds.orth2)) t += "・直交梁両側";
        }
        text(QPointF(10, y), QString("%1加力：%2").arg(d).arg(t), "nw", F::Normal, K);
        y += fs + 4;
    }
    text(QPointF(W - 10, 8), "単位：mm（梁の長さは省略）", "ne", F::Small, G);

    // Axis symbol.
    const QPointF o(24, H - 24);
    line({o, o + QPointF(36, 0)}, K);
    line({o + QPointF(30, -4), o + QPointF(36, 0), o + QPointF(30, 4)}, K);
    line({o, o + QPointF(0, -36)}, K);
    line({o + QPointF(-4, -30), o + QPointF(0, -36), o + QPointF(4, -30)}, K);
    text(o + QPointF(42, 0), "X", "w", F::Normal, K);
    text(o + QPointF(0, -42), "Y", "s", F::Normal, K);

    // Beams.
    for (char s : {'L', 'R', 'U', 'D'}) {
        if (!beam_present(c, s)) continue;
        const QString p = QString(s) + ".";
        // The direction in which the beam leaves the column, as a unit vector with y upwards.
        const QPointF u = s == 'L' ? QPointF(-1, 0) : s == 'R' ? QPointF(1, 0) : s == 'U' ? QPointF(0, 1) : QPointF(0, -1);
        const bool horiz = s == 'L' || s == 'R';
        const double bb = _num(at(c, p + "bb")), b1 = _num(at(c, p + "b1"));
        const double B = horiz ? Dy : Dx;
        // b2 is what remains of the column face: 900 − 400 − 250 = 250 for bb = 400 and b1 = 250.
        const double b2 = B - bb - b1;
        QPointF e1, e2;
        if (horiz) {
            // e1 and e2 are where the two edges of the beam meet the column face. b1 counts from
            // the upper face for a beam along X and from the left face for one along Y. With Dy =
            // 900, b1 = 250 and bb = 400 the edges lie at y = 200 and y = −200.
            e1 = QPointF(u.x() * hx, hy - b1);
            e2 = QPointF(u.x() * hx, hy - b1 - bb);
        } else {
            e1 = QPointF(-hx + b1, u.y() * hy);
            e2 = QPointF(-hx + b1 + bb, u.y() * hy);
        }
        const double cs = _num(at(c, p + "cos"), 1.0);
        // A blank cosine reads as 1. Values of 1 and more, or 0 and less, draw the beam straight.
        const bool tilted = cs > 0 && cs < 1;
        QPointF v = u;
        const auto side = side_code(text_of(at(c, p + "skew_side")).toStdString());
        if (tilted && side) {
            const double sn = std::sqrt(1 - cs * cs);
            const QPointF sv = *side == 'U' ? QPointF(0, 1) : *side == 'D' ? QPointF(0, -1)
                             : *side == 'L' ? QPointF(-1, 0) : QPointF(1, 0);
            // Turns the direction towards the tilt side. For a right beam with cosθ = 0.8 tilted
            // upwards, sn is 0.6 and v becomes (0.8, 0.6), still of length 1, so the drawn edges
            // keep the length ext.
            v = u * cs + sv * sn;
        }
        const QPointF f1 = e1 + v * ext, f2 = e2 + v * ext;
        line({P(e1), P(f1)}, K, 2);
        line({P(e2), P(f2)}, K, 2);
        const QPointF m = (f1 + f2) / 2, n(-v.y(), v.x());
        const double z = 0.12 * bb;
        // The zigzag at the free end shows that the beam is cut off there. Its size follows the
        // beam width.
        line({P(f1), P(m + n * z + v * z), P(m - n * z - v * z), P(f2)}, K);
        QString name = text_of(at(c, p + "name")).trimmed();
        if (name.isEmpty()) name = "梁";
        QString label = name + "\n" + qfmt_g(bb) + "×" + qfmt_g(_num(at(c, p + "Db")));
        if (tilted) label += "\ncosθ=" + qfmt_g(cs);
        // The label of a beam along X stands beyond the cut end, that of a beam along Y to the
        // right of its outer edge, so neither covers the beam.
        if (horiz) text(P(m + v * (bb / 2)), label, s == 'L' ? "e" : "w", F::Normal, K);
        else text(P(QPointF(std::max(f1.x(), f2.x()) + 0.3 * bb, m.y())), label, "w", F::Normal, K);

        // A tilted beam would run through dimensions placed outside the column, so they move
        // inside it. For a right beam with M = 900 and hx = 450 the line stands at 450 + 252 = 702
        // when straight and at 450 − 63 = 387 when tilted. sg turns the text to the matching side.
        const bool inside = v != u;
        const double g = inside ? -0.07 * M : 0.28 * M;
        const double sg = inside ? -1 : 1;
        const QStringList labels{qfmt_g(b1), qfmt_g(bb), qfmt_g(b2)};
        if (horiz) {
            const double xd = u.x() * hx + u.x() * g;
            // The four levels run from the upper face to the lower one, so the three gaps between
            // them are b1, bb and b2 in the order of labels.
            const double ys[4] = {hy, hy - b1, hy - b1 - bb, -hy};
            for (int i = 0; i < 3; ++i)
                dim(QPointF(xd, ys[i]), QPointF(xd, ys[i + 1]), labels[i], QPointF(u.x() * sg, 0));
            for (double yy : ys) ext_line(QPointF(u.x() * hx, yy), QPointF(xd + u.x() * 0.04 * M, yy));
        } else {
            const double yd = u.y() * hy + u.y() * g;
            // From the left face to the right one, again with the gaps b1, bb and b2.
            const double xs[4] = {-hx, -hx + b1, -hx + b1 + bb, hx};
            for (int i = 0; i < 3; ++i)
                dim(QPointF(xs[i], yd), QPointF(xs[i + 1], yd), labels[i], QPointF(0, -u.y() * sg));
            for (double xx : xs) ext_line(QPointF(xx, u.y() * hy), QPointF(xx, yd + u.y() * 0.04 * M));
        }
    }

    // Column.
    Op r;
    // Added after the beams, so the column's outline is painted over the beam ends.
    r.kind = Op::Rect;
    r.pts = {P(QPointF(-hx, hy)), P(QPointF(hx, -hy))};
    r.color = K;
    r.width = 2;
    ops.push_back(r);
    QString cname = text_of(at(c, "col_name")).trimmed();
    if (cname.isEmpty()) cname = "柱";
    text(P(QPointF(0, 0)), cname + "\n" + qfmt_g(Dx) + "×" + qfmt_g(Dy) + "\n" + text_of(at(c, "fc")), "center", F::Bold,
         K);

    // Column dimensions.
    const double yd = -(hy + ext + 0.18 * M);
    dim(QPointF(-hx, yd), QPointF(hx, yd), "Dx=" + qfmt_g(Dx), QPointF(0, 1));
    for (double xx : {-hx, hx}) ext_line(QPointF(xx, -hy), QPointF(xx, yd - 0.04 * M));
    const double xd = hx + ext + 0.18 * M;
    dim(QPointF(xd, -hy), QPointF(xd, hy), "Dy=" + qfmt_g(Dy), QPointF(1, 0));
    for (double yy : {-hy, hy}) ext_line(QPointF(hx, yy), QPointF(xd + 0.04 * M, yy));

    text(QPointF(W - 10, H - 8), "b1：X方向の梁は上側、Y方向の梁は左側の柱面から梁側面まで。b2＝柱幅−bb−b1", "se", F::Small,
         G);
    finish();
}

}  // namespace torvi::rcjoint

// Lies outside the namespaces so that it can be called by its plain name. The window is created
// without a parent, so no Qt parent deletes it.
torvi::ToolWindow* torvi_create_rcjoint_app() { return new torvi::rcjoint::JointApp(); }
