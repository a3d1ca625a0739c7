/*
 * Runs the window that calculates the stiffness increase of RC beams, with its two modal dialogs
 * for common conditions and standard concrete properties. The form entries live in a JSON case;
 * _recalc_body() sends it through typed(), which keeps the last result, and passes that result to
 * the factor table, the step text and the section drawing. An input error empties the same views
 * through _show_input_error(). Menu commands that change shared settings write them into every
 * case, mark the file as changed and then recalculate or reload. _build_body() must have run
 * before a recalculation, which fills the widgets made there.
 */
#include "tools/stiff/stiff_app.h"

#include <cmath>

#include <QAbstractScrollArea>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "common/dialog_buttons.h"
#include "common/form_services.h"
#include "common/guard.h"
#include "common/prompter.h"
#include "common/rebar_table_dialog.h"
#include "common/screen.h"
#include "common/std_props_dialog.h"
#include "common/text_lines.h"
#include "common/theme.h"
#include "common/wheel_scroll.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "tools/stiff/stiff_canvas.h"
#include "tools/stiff/stiff_case.h"
#include "tools/stiff/stiff_report.h"

namespace torvi::stiff {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString u8(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

template <size_t N>
QStringList names(const std::array<std::string_view, N>& list) {
    QStringList out;
    for (std::string_view s : list) out << u8(s);
    return out;
}

// Plain text format stops QLabel from guessing at rich text, so a "<" in a label or in an error
// message appears as it was typed.
QLabel* plain(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLabel* grey(const QString& text, QWidget* parent) {
    QLabel* l = plain(text, parent);
    l->setStyleSheet(QStringLiteral("color:#666"));
    return l;
}

// The width of n average characters plus 8 pixels of room: with 6 pixels a character, n = 7 gives
// 50.
int char_width(const QWidget* w, int n) { return w->fontMetrics().averageCharWidth() * n + 8; }

QString shortest(double v) { return QString::fromStdString(fmt_g(v)); }

const QString TITLE_STD = QStringLiteral("標準性能");
const QString MSG_STD_BAD = QStringLiteral("γc・E・κ は正の数値、ν は 0 以上 0.5 未満で入力してください。");
const QString MSG_STD_SAVE = QStringLiteral("標準性能を保存できませんでした（このPCの設定フォルダ）。");
const QString PITCH_NOTE = QStringLiteral(
    "鉄筋間隔：多段筋の段差（1段目の芯→2段目の芯→3段目の芯）。初期値は VAro・付着と同じ（Rebar_P）");

// A sub-heading with a horizontal rule filling the rest of its line.
void sub_heading(QWidget* parent, QVBoxLayout* lay, const QString& text) {
    lay->addSpacing(6);
    auto* row = new QHBoxLayout;
    row->addWidget(plain(text, parent));
    auto* rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    row->addWidget(rule, 1);
    lay->addLayout(row);
    lay->addSpacing(2);
}

}  // namespace

// The move waits for the next pass of the event loop, after the show event that asks for it has
// been handled. The dialog is the timer's context, so the call is dropped if the dialog is
// destroyed first. A dialog without a parent stays where it is; an owner at (200, 100) puts it at
// (320, 160) before the screen limits are applied.
void place_beside(QDialog* d) {
    if (QWidget* owner = d->parentWidget() ? d->parentWidget()->window() : nullptr)
        QTimer::singleShot(0, d, [d, owner] { screen::move_within_area(d, owner->frameGeometry().topLeft() + QPoint(120, 60)); });
}

// ---- 共通条件 ------------------------------------------------------------------------------

CommonDialog::CommonDialog(QWidget* master, const ojson& cur) : QDialog(master) {
    setWindowTitle(QStringLiteral("共通条件"));
    setModal(true);
    // A missing key or a value that is not text reads as an empty string. group() then finds no
    // matching button and checks its first one.
    auto text_of = [&cur](const char* key) {
        auto it = cur.find(key);
        return it != cur.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    };
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(0);
    outer->setSizeConstraint(QLayout::SetFixedSize);  // not resizable

    auto* g1 = new QGroupBox(QStringLiteral("1. 柱・梁 I の計算方法"), this);
    auto* l1 = new QVBoxLayout(g1);
    g_i_ = group(g1, l1, names(I_METHODS), names(I_METHODS), text_of("i_method"), 4);
    sub_heading(g1, l1, QStringLiteral("腰壁・垂壁（袖壁）による I の計算方法（略算法）"));
    // The button shows the short name but carries the label as its value. The label is what is
    // stored under "wall" in the cases and what edit_common() passes in, so both sides must keep
    // using wall_label().
    QStringList wall_names, wall_labels;
    for (int m = 1; m <= 4; ++m) {
        wall_names << u8(wall_name(m));
        wall_labels << u8(wall_label(m));
    }
    g_wall_ = group(g1, l1, wall_names, wall_labels, text_of("wall"), 14);
    outer->addWidget(g1);
    outer->addSpacing(8);

    auto* g2 = new QGroupBox(QStringLiteral("2. 柱・梁 A の計算方法"), this);
    auto* l2 = new QVBoxLayout(g2);
    sub_heading(g2, l2, QStringLiteral("せん断変形用 A の計算方法"));
    g_aq_ = group(g2, l2, names(AQ_METHODS), names(AQ_METHODS), text_of("aq_method"), 14);
    sub_heading(g2, l2, QStringLiteral("軸変形用 A の計算方法"));
    g_an_ = group(g2, l2, names(AN_METHODS), names(AN_METHODS), text_of("an_method"), 14);
    outer->addWidget(g2);
    outer->addSpacing(8);

    outer->addWidget(grey(QStringLiteral("※ 全データに一律に適用します。精算法：梁・腰壁・垂壁・床・主筋を1つの断面として I を算定\n"
                                         "※ 軸変形用 A の腰壁・垂壁は、垂壁のみ考慮（腰壁は考慮しない。SS7 の結果と同じ取り方）"),
                          this));
    outer->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    outer->addLayout(buttons);
    // The result is filled in before accept(), and Cancel leaves it empty. A caller can therefore
    // tell the two apart by testing result() after exec().
    connect(ok_, &QPushButton::clicked, this, [this] {
        result_ = ojson{{"i_method", chosen(g_i_).toStdString()},
                        {"aq_method", chosen(g_aq_).toStdString()},
                        {"an_method", chosen(g_an_).toStdString()},
                        {"wall", chosen(g_wall_).toStdString()}};
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Two sets of choices share one group box, and radio buttons with the same parent would otherwise
// switch each other off; a QButtonGroup per set keeps them apart. When `current` is not among the
// values, the first button is checked, so a set starts with a choice even for a case holding an
// unknown text. The layout passed in must be a box layout, since it is cast without a check.
QButtonGroup* CommonDialog::group(QWidget* parent, QLayout* lay, const QStringList& texts, const QStringList& values,
                                  const QString& current, int indent) {
    auto* g = new QButtonGroup(parent);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        auto* rb = new QRadioButton(texts[i], parent);
        rb->setProperty("value", values[i]);
        rb->setChecked(values[i] == current || (i == 0 && !values.contains(current)));
        auto* row = new QHBoxLayout;
        row->setContentsMargins(indent, 0, 0, 0);
        row->addWidget(rb);
        row->addStretch(1);
        static_cast<QBoxLayout*>(lay)->addLayout(row);
        g->addButton(rb, int(i));
    }
    return g;
}

// Reads the value attached to the checked button, not its caption, as the two differ for the wall
// methods. With no button checked it gives an empty string.
QString CommonDialog::chosen(QButtonGroup* g) {
    QAbstractButton* b = g->checkedButton();
    return b ? b->property("value").toString() : QString();
}

// Finds a button by its visible caption, which for the wall methods is the short name and not the
// stored label. The text must match exactly; otherwise the answer is null.
QRadioButton* CommonDialog::button(Group group, const QString& text) const {
    QButtonGroup* g = group == I_METHOD ? g_i_ : group == WALL ? g_wall_ : group == AQ_METHOD ? g_aq_ : g_an_;
    for (QAbstractButton* b : g->buttons())
        if (b->text() == text) return qobject_cast<QRadioButton*>(b);
    return nullptr;
}

void CommonDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    place_beside(this);
}

// ---- 標準性能 ------------------------------------------------------------------------------

StdDialog::StdDialog(QWidget* master) : QDialog(master) {
    setWindowTitle(TITLE_STD);
    setModal(true);
    const std::shared_ptr<const StdTable> t = std_table();
    // This copy fixes the rows and their order for the life of the dialog. Only the two values of
    // a row can be edited; kind and Fc go back out of accept_entries() unchanged.
    rows_ = t->rows;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSizeConstraint(QLayout::SetFixedSize);  // not resizable
    auto* heading = plain(QStringLiteral("コンクリートの標準性能（剛度増大率の計算で使用）"), this);
    // The bold font belongs to the tool window, so the parents are searched upwards for the
    // nearest one. Without such a window the heading keeps the dialog's own font.
    for (QWidget* w = master; w; w = w->parentWidget())
        if (auto* tw = dynamic_cast<ToolWindow*>(w)) {
            if (auto f = tw->font_bold()) heading->setFont(*f);
            break;
        }
    outer->addWidget(heading);

    std::vector<StdRowGrid::Line> lines;
    for (const StdRow& r : rows_) {
        const bool light = r.kind == QStringLiteral("軽量");
        lines.push_back({light, (light ? QStringLiteral("軽Fc") : QStringLiteral("Fc")) + shortest(r.Fc), {r.gamma, r.E}});
    }
    grid_ = std::make_unique<StdRowGrid>(
        this,
        QStringList{QStringLiteral("Fc"), QStringLiteral("単位体積重量 γc\n(kN/m3)"),
                    QStringLiteral("ヤング係数 E\n(×10⁴ N/mm2)")},
        lines, 9);
    outer->addLayout(grid_->layout());

    auto* common = new QGroupBox(QStringLiteral("共通事項"), this);
    auto* cg = new QGridLayout(common);
    // Room for eight digits plus 10 pixels: at 7 pixels a digit the field is 66 wide.
    const int w8 = QFontMetrics(font()).horizontalAdvance(QLatin1Char('0')) * 8 + 10;
    nu_ = new QLineEdit(common);
    kappa_ = new QLineEdit(common);
    for (QLineEdit* e : {nu_, kappa_}) {
        e->setFixedWidth(w8);
        e->setAlignment(Qt::AlignRight);
    }
    cg->addWidget(plain(QStringLiteral("ポアソン比 ν"), common), 0, 0);
    cg->addWidget(nu_, 0, 1);
    cg->addWidget(plain(QStringLiteral("せん断形状係数 κ"), common), 0, 2);
    cg->addWidget(kappa_, 0, 3);
    si_ = new QCheckBox(QStringLiteral("鉄筋自身の断面2次モーメント sI を考慮する"), common);
    cg->addWidget(si_, 1, 0, 1, 4);
    cg->setColumnStretch(4, 1);
    outer->addWidget(common);

    outer->addWidget(grey(QStringLiteral("※ 全データ共通です（このPCに保存）。普通・軽量の別と Fc は使用材料の選択肢になります。\n"
                                         "※ 初期値：γc＝コンクリートの単位体積重量（普通 Fc≦36 は 23、≦48 は 23.5、≦60 は 24、軽量 Fc≦27 は 19、≦36 は 20）、\n"
                                         "\u3000 E＝3.35×10⁴×(γc/24)²×(Fc/60)^(1/3)、ν＝0.2、κ＝1.2。鉄筋のヤング係数 Es＝205000 N/mm2（固定）"),
                          this));

    const DialogButtons row = reset_ok_cancel_row(this);
    reset_ = row.reset;
    ok_ = row.ok;
    cancel_ = row.cancel;
    outer->addLayout(row.row);
    fill(*t);
    // Reset only refills the entries with the defaults. Nothing leaves the dialog until OK is
    // pressed, so Cancel still undoes a reset.
    connect(reset_, &QPushButton::clicked, this, [this] { guarded(this, TITLE_STD, [this] { fill(std_defaults()); }); });
    connect(ok_, &QPushButton::clicked, this, [this] { guarded(this, TITLE_STD, [this] { accept_entries(); }); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

StdDialog::~StdDialog() = default;

int StdDialog::row_count() const { return grid_->row_count(); }
QLineEdit* StdDialog::entry(int row, int column) const { return grid_->entry(row, column); }

// Rows are matched by kind and Fc, not by position, so the table may list them in another order. A
// row of the dialog that the table lacks keeps what it already shows.
void StdDialog::fill(const StdTable& t) {
    for (size_t i = 0; i < rows_.size(); ++i)
        for (const StdRow& r : t.rows)
            if (r.kind == rows_[i].kind && r.Fc == rows_[i].Fc) {
                grid_->fill(int(i), 0, r.gamma);
                grid_->fill(int(i), 1, r.E);
            }
    // Both the exact number and the text shown for it are kept. accept_entries() compares the text
    // with the shown one and takes the exact number when the user has not touched the field, so
    // digits lost in formatting are not lost from the stored value.
    nu_value_ = t.nu;
    kappa_value_ = t.kappa;
    nu_shown_ = shortest(t.nu);
    kappa_shown_ = shortest(t.kappa);
    nu_->setText(nu_shown_);
    kappa_->setText(kappa_shown_);
    si_->setChecked(t.include_sI);
}

// Reads every entry into a fresh table and hands it over only when all of them are valid. On a bad
// entry the message appears and the dialog stays open with the user's text, because accept() is
// not reached and result_ is not set.
void StdDialog::accept_entries() {
    StdTable out;
    bool ok = true;
    for (size_t i = 0; i < rows_.size() && ok; ++i) {
        const std::optional<double> g = grid_->value(int(i), 0);
        const std::optional<double> e = grid_->value(int(i), 1);
        // Both optionals are tested before they are read. Zero and negative values are refused,
        // and the loop stops at the first bad row, leaving a partial table that is then thrown
        // away.
        ok = g && e && *g > 0 && *e > 0;
        if (ok) out.rows.push_back({rows_[i].kind, rows_[i].Fc, *g, *e});
    }
    const std::optional<double> nu = nu_->text() == nu_shown_ ? std::optional<double>(nu_value_) : parse_number(nu_->text());
    const std::optional<double> kappa =
        kappa_->text() == kappa_shown_ ? std::optional<double>(kappa_value_) : parse_number(kappa_->text());
    // Poisson's ratio may be 0 but must stay below 0.5: "0" and "0.49" pass, "0.5" is refused. An
    // entry that is not a number fails here as well, through its empty optional.
    ok = ok && nu && *nu >= 0 && *nu < 0.5 && kappa && *kappa > 0;
    if (!ok) {
        prompter().error(this, TITLE_STD, MSG_STD_BAD);
        return;
    }
    out.nu = *nu;
    out.kappa = *kappa;
    out.include_sI = si_->isChecked();
    result_ = std::move(out);
    accept();
}

void StdDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    place_beside(this);
}

// ---- window -------------------------------------------------------------------------------

StiffApp::StiffApp(QWidget* parent) : FormApp(parent) {
    settings.APP_NAME = "RC梁 剛度増大率";
    settings.WA_TITLE = "RC梁の剛度増大率";
    settings.FILE_EXT = ".rbs";
    settings.APP_KEY = QString::fromUtf8(APP_KEY);
    settings.GEOMETRY = QSize(1080, 700);
    // This minimum height holds until _fit_height() runs, which replaces it with the height the
    // form needs.
    settings.MIN_SIZE = QSize(960, 600);
    settings.LEFT_WIDTH = 480;
}

// The shown case is passed along as the source of the common conditions, or null when there is no
// case or the index is out of range; the index must be tested before case_() is called. A bar
// table known for the file is written over whatever the new case came with, so all cases keep the
// same one.
ojson StiffApp::new_case(const QString& title) {
    const ojson* common = cases.empty() || idx_ < 0 || idx_ >= case_count() ? nullptr : &case_();
    ojson c = stiff::new_case(title.toStdString(), common);
    if (rebar_table) c["rebar_table"] = *rebar_table;
    return c;
}

std::vector<ojson> StiffApp::sample_cases() { return stiff::sample_cases(); }

ojson StiffApp::upgrade_case(const ojson& c) { return stiff::upgrade_case(c); }

// Keeps one result together with the case it came from and calculates again only when the case
// differs in any value. The reference points into that store, so it is valid until the next call
// with another case or until last_ is reset. If the calculation throws, the old pair stays, still
// matching its own input.
const Result& StiffApp::typed(const ojson& c) {
    if (!last_ || last_->input != c) last_ = Last{c, stiff::calculate(c)};
    return last_->result;
}

// The stored result is dropped first because the comparison in typed() sees only the case.
// Anything outside the case that influenced the result would otherwise go unnoticed.
ojson StiffApp::calculate(const ojson& c) {
    last_.reset();
    return to_json(typed(c));
}

// Asks typed() again and does not use the JSON result passed in, since the steps need the typed
// one. Right after calculate() on the same case this costs no second calculation.
std::vector<form::Step> StiffApp::steps(const ojson& c, const ojson&, bool report) {
    return stiff::steps(c, typed(c), report);
}

QString StiffApp::build_report() {
    return stiff::build_report(cases, [this](const ojson& c) { return unread_error(c); });
}

void StiffApp::on_input_changed(const QString& key) {
    // A new concrete strength brings other material properties, so the ones held in the case are
    // resolved again at once.
    if (key == QStringLiteral("fc")) resolve_props(current());
    if (key == QStringLiteral("ts") || key == QStringLiteral("slab_flush")) _sync_drop();
}

// Loading a case can switch the flush setting, so the lock on the level difference field has to be
// brought in line with the case now shown.
void StiffApp::on_case_loaded() { _sync_drop(); }

void StiffApp::_setup_fonts() {
    FormApp::_setup_fonts();
    screen::compact_fonts(this, &font_bold_, &font_small_, {&font_big_, &font_mono_});
}

// ---- menu ---------------------------------------------------------------------------------

std::function<void()> StiffApp::_common_command() {
    return [this] { edit_common(); };
}

void StiffApp::_add_own_menus(QMenuBar* bar) {
    FormApp::_add_own_menus(bar);
    QAction* rebar = bar->addAction(QStringLiteral("鉄筋材料"));
    connect(rebar, &QAction::triggered, this, [this] { guarded(this, app_name(), [this] { edit_rebar_table(); }); });
    QAction* std_act = bar->addAction(TITLE_STD);
    connect(std_act, &QAction::triggered, this, [this] { guarded(this, app_name(), [this] { edit_std(); }); });
}

// Starts from the choices of the shown case and, after OK, writes the answer into all cases, as
// these conditions hold for the whole file. Cancel returns before anything is touched, so the file
// is not marked as changed.
void StiffApp::edit_common() {
    const ojson& c = case_();
    const Options o = options(c);
    // A case without a wall entry is shown as method 4. The number is turned back into its label
    // below, because the dialog compares labels.
    const int m = c.contains("wall") ? wall_no(c["wall"]) : 4;
    const ojson cur{{"i_method", o.i_method},
                    {"aq_method", o.aq_method},
                    {"an_method", o.an_method},
                    {"wall", std::string(wall_label(m))}};
    CommonDialog d(this, cur);
    d.exec();
    if (!d.result()) return;
    for (ojson& k : cases)
        for (const char* key : {"i_method", "aq_method", "an_method", "wall"}) k[key] = (*d.result())[key];
    dirty_ = true;
    _update_title();
    recalc();
}

rebar_table::Table StiffApp::_rebar_table() const {
    const ojson& c = case_();
    // A case without a table passes a null value on, and normalize() gets the list of sizes and a
    // function for the default pitch to work with.
    const ojson tbl = c.contains("rebar_table") ? c["rebar_table"] : ojson();
    return rebar_table::normalize(tbl, rebar_dias(), [](const std::string& d) { return default_pitch(d); });
}

void StiffApp::edit_rebar_table() {
    const rebar_table::Table cur = _rebar_table();
    RebarTableDialog d(this, cur, rebar_dias(), [](const std::string& s) { return default_pitch(s); }, PITCH_NOTE,
                       RebarTableDialog::default_grades(), QStringLiteral("鉄筋材料"), true, false);
    d.exec();
    // Pressing OK without a change leaves the file unmarked. The comparison is with the normalized
    // table, so a case that had no table of its own does not gain one just by opening the dialog
    // and confirming.
    if (!d.result() || *d.result() == cur) return;
    // Kept in the window as well as in each case, because new_case() copies it from here into
    // cases added later.
    rebar_table = rebar_table::to_json(*d.result());
    for (ojson& k : cases) k["rebar_table"] = *rebar_table;
    dirty_ = true;
    _update_title();
    load_case();
}

// The dialog edits a table shared by all data on this machine, yet the cases hold properties
// derived from it. After OK the table is saved, the strength list rebuilt and each case resolved
// again before the recalculation; leaving out the middle steps would show old choices or old
// properties.
void StiffApp::edit_std() {
    std::optional<StdTable> t;
    {
        StdDialog d(this);
        d.exec();
        t = d.result();
    }
    if (!t) return;
    // A failed save is reported but does not stop the rest: the list, the cases and the
    // recalculation are still brought up to date.
    if (!std_save(*t)) prompter().warning(this, TITLE_STD, MSG_STD_SAVE);
    if (auto* cb = findChild<QComboBox*>(QStringLiteral("var:fc"))) {
        // Clearing and refilling a combo box emits change signals. The guard marks them as the
        // program's own doing, so that they are not taken for a strength picked by the user; the
        // case's own value is then shown again from the untouched case.
        LoadingGuard loading(_loading);
        cb->clear();
        cb->addItems(fc_labels());
        vars[QStringLiteral("fc")].show(form::get(current(), QStringLiteral("fc")));
    }
    for (ojson& k : cases) resolve_props(k);
    dirty_ = true;
    _update_title();
    recalc();
}

// ---- form ---------------------------------------------------------------------------------

void StiffApp::section(const QString& text) {
    auto* l = plain(text, inner);
    l->setFont(font_bold_);
    l->setContentsMargins(0, 6, 0, 1);
    // _row is the next free row of the form grid, shared by section(), _sub(), _rebar_grid() and
    // the notes. The order of the calls in build_inputs() is therefore the order on screen.
    inner_grid->addWidget(l, _row++, 0, 1, 4, Qt::AlignLeft);
}

// The layout belongs to a widget of its own, which build_inputs() gets back through parentWidget()
// and uses as parent for the fields of that block.
QVBoxLayout* StiffApp::_sub() {
    auto* f = new QWidget(inner);
    auto* v = new QVBoxLayout(f);
    v->setContentsMargins(8, 0, 0, 0);
    v->setSpacing(1);
    inner_grid->addWidget(f, _row++, 0, 1, 4, Qt::AlignLeft);
    return v;
}

QHBoxLayout* StiffApp::_line(QVBoxLayout* sub) {
    auto* h = new QHBoxLayout;
    h->setSpacing(4);
    sub->addLayout(h);
    return h;
}

QLabel* StiffApp::_text(QWidget* parent, const QString& text, bool is_grey) {
    return is_grey ? grey(text, parent) : plain(text, parent);
}

void StiffApp::build_inputs(QWidget*) {
    // All row labels get the width of this one text plus 8 pixels, so that the entry fields start
    // at the same place in every block. A longer label needs a longer sample here.
    const int label_w = inner->fontMetrics().horizontalAdvance(QStringLiteral("スラブ厚 ts")) + 8;
    auto label = [&](QWidget* p, const QString& t) {
        QLabel* l = _text(p, t);
        l->setFixedWidth(label_w);
        return l;
    };
    // The widgets in the braces are created from left to right, and Qt's default tab order follows
    // creation. Moving a field within a row thus also moves it in the order of the Tab key. The
    // stretch at the end keeps the row packed to the left.
    auto row = [&](QVBoxLayout* sub, std::initializer_list<QWidget*> ws) {
        QHBoxLayout* h = _line(sub);
        for (QWidget* w : ws) h->addWidget(w);
        h->addStretch(1);
    };
    QWidget* p = nullptr;

    section(QStringLiteral("部材・断面"));
    QVBoxLayout* s1 = _sub();
    p = s1->parentWidget();
    row(s1, {label(p, "符号"), field_raw(p, "mark", "str", {}, 10)});
    row(s1, {label(p, "梁幅 B"), field_raw(p, "b", "num", {}, 7), _text(p, "mm", true), _text(p, "　使用材料"),
             field_raw(p, "fc", "combo", fc_labels(), 7), _text(p, "N/mm2", true)});
    row(s1, {label(p, "梁成 D"), field_raw(p, "D", "num", {}, 7), _text(p, "mm", true), _text(p, "　主筋径"),
             field_raw(p, "dia", "combo", names(DIAS), 7), _text(p, "上端・下端共通", true)});

    section(QStringLiteral("主筋配置（中央断面）"));
    _rebar_grid();

    section(QStringLiteral("スラブ"));
    QVBoxLayout* s3 = _sub();
    p = s3->parentWidget();
    row(s3, {label(p, "協力幅 ba"), _text(p, "左"), field_raw(p, "ba_l", "num", {}, 7), _text(p, "右"),
             field_raw(p, "ba_r", "num", {}, 7), _text(p, "mm（梁幅を含まない。片側なしは 0）", true)});
    row(s3, {label(p, "スラブ厚 ts"), field_raw(p, "ts", "num", {}, 7), _text(p, "mm", true)});
    // Kept as a member because _sync_drop() sets and locks this field. The cast gives null if the
    // field is not a line edit, which _sync_drop() tests for.
    e_drop = qobject_cast<QLineEdit*>(field_raw(p, "drop", "num", {}, 7));
    row(s3, {label(p, "天端の差"), e_drop, _text(p, "mm", true),
             field_raw(p, "slab_flush", "check", {}, 0, QStringLiteral("スラブ天端＝梁天端とする"))});

    section(QStringLiteral("腰壁・垂壁（梁芯に取り付く。0・空欄＝なし）"));
    QVBoxLayout* s4 = _sub();
    p = s4->parentWidget();
    auto head = [&](const QString& t) {
        QLabel* l = _text(p, t, true);
        l->setFixedWidth(char_width(inner, 7));
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    row(s4, {label(p, ""), head("厚さ"), head("長さ")});
    row(s4, {label(p, "腰壁"), field_raw(p, "koshi_t", "num", {}, 7), field_raw(p, "koshi_h", "num", {}, 7),
             _text(p, "mm（長さ：梁天端から上）", true)});
    row(s4, {label(p, "垂壁"), field_raw(p, "tare_t", "num", {}, 7), field_raw(p, "tare_h", "num", {}, 7),
             _text(p, "mm（長さ：梁下端から下）", true)});

    auto* n = grey(QStringLiteral("天端の差：スラブ天端〜梁天端。壁の置換方法・I／A の計算方法：メニュー「共通条件」\n"
                                  "γc・E・ν・κ・sI：メニュー「標準性能」"),
                   inner);
    n->setContentsMargins(0, 6, 0, 2);
    inner_grid->addWidget(n, _row++, 0, 1, 4, Qt::AlignLeft);
    inner_grid->addWidget(field_raw(inner, "out_fig", "check", {}, 0, QStringLiteral("出力に断面図を記載する")), _row++, 0,
                          1, 4, Qt::AlignLeft);
    // The names of the entries whose rows hold more than one.
    for (const auto& [key, name] : std::initializer_list<std::pair<const char*, const char*>>{
             {"ba_l", "協力幅 ba 左"}, {"ba_r", "協力幅 ba 右"}, {"koshi_t", "腰壁 厚さ"}, {"koshi_h", "腰壁 長さ"},
             {"tare_t", "垂壁 厚さ"}, {"tare_h", "垂壁 長さ"}})
        set_entry_label(QString::fromLatin1(key), QString::fromUtf8(name));
    // Builds key and name from side and layer: the second top layer has the key "top.n2" and the
    // name "上端筋 2段 本数". The keys must match those _rebar_grid() gives its fields.
    for (int layer = 1; layer <= 3; ++layer)
        for (const auto& [side, name] : {std::pair{"top", "上端筋"}, std::pair{"bot", "下端筋"}})
            set_entry_label(QStringLiteral("%1.n%2").arg(QLatin1String(side)).arg(layer),
                            QStringLiteral("%1 %2段 本数").arg(QString::fromUtf8(name)).arg(layer));
    set_entry_label(QStringLiteral("top.dt"), QStringLiteral("上端筋 1段 dt"));
    set_entry_label(QStringLiteral("bot.dt"), QStringLiteral("下端筋 1段 dt"));
}

// Lays out seven columns: 0 for the layer name, 1 and 2 for the top bars, 3 as a gap, 4 and 5 for
// the bottom bars, 6 taking the spare width. Rows 0 and 1 are headings, so layer n sits in row n +
// 1 and the note in row 5; a fourth layer would collide with it.
void StiffApp::_rebar_grid() {
    auto* f = new QWidget(inner);
    auto* g = new QGridLayout(f);
    g->setContentsMargins(8, 0, 0, 0);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(1);
    auto* top = plain(QStringLiteral("上端筋"), f);
    auto* bot = plain(QStringLiteral("下端筋"), f);
    g->addWidget(top, 0, 1, 1, 2, Qt::AlignCenter);
    g->addWidget(bot, 0, 4, 1, 2, Qt::AlignCenter);
    g->setColumnMinimumWidth(3, f->fontMetrics().averageCharWidth() * 2);
    const QString subs[] = {QStringLiteral("本数"), QStringLiteral("dt"), QStringLiteral("本数"), QStringLiteral("dt")};
    const int sub_cols[] = {1, 2, 4, 5};
    for (int i = 0; i < 4; ++i) g->addWidget(grey(subs[i], f), 1, sub_cols[i], Qt::AlignCenter);
    const char* sides[] = {"top", "bot"};
    for (int layer = 1; layer <= 3; ++layer) {
        g->addWidget(plain(QStringLiteral("%1段").arg(layer), f), layer + 1, 0);
        for (int s = 0; s < 2; ++s) {
            const QString side = QString::fromLatin1(sides[s]);
            const int col = s == 0 ? 1 : 4;
            g->addWidget(field_raw(f, side + ".n" + QString::number(layer), "iopt", {}, 5), layer + 1, col);
            // Only the first layer's dt is typed in. For layers 2 and 3 a disabled field shows the
            // value _sync_dt_auto() works out, and as it is made without field_raw() it is no
            // entry of the case. Side and layer − 2 are its indexes: the third bottom layer is
            // dt_auto[1][1], named "dt_auto:bot.3".
            if (layer == 1) {
                g->addWidget(field_raw(f, side + ".dt", "num", {}, 6), layer + 1, col + 1);
            } else {
                auto* e = new QLineEdit(f);
                e->setObjectName(QStringLiteral("dt_auto:%1.%2").arg(side).arg(layer));
                e->setEnabled(false);
                e->setAlignment(Qt::AlignRight);
                e->setFixedWidth(char_width(e, 6));
                dt_auto[size_t(s)][size_t(layer - 2)] = e;
                g->addWidget(e, layer + 1, col + 1);
            }
        }
    }
    auto* note = grey(QStringLiteral("本数：空欄＝0本。dt：梁表面～主筋芯。2・3段の dt は段差（鉄筋材料）で自動"), f);
    g->addWidget(note, 5, 0, 1, 7, Qt::AlignLeft);
    g->setColumnStretch(6, 1);
    inner_grid->addWidget(f, _row++, 0, 1, 4, Qt::AlignLeft);
}

void StiffApp::_sync_dt_auto() {
    const ojson& c = case_();
    // The pitch the engine uses: the bar material table's for the sizes it covers, else the
    // fallback of the bar itself (D10, D13 of older files); nothing for a size without a bar.
    double p = 0;
    try {
        const auto [bm, cm] = to_objects(c);
        // The top bar size serves both sides, since the form has a single size entry for top and
        // bottom.
        const int size = bm.top.dia;
        if (bar_of(size)) {
            if (cm.pitch_table)
                for (const auto& [s, v] : *cm.pitch_table)
                    if (s == size) p = v;
            if (p == 0) p = pitch_of(cm, size);
        }
    } catch (const std::exception&) {
        p = 0;  // a case that does not read shows no automatic dt; the recalculation says why
    }
    const char* sides[] = {"top", "bot"};
    for (int s = 0; s < 2; ++s) {
        const double dt = _f(form::get(c, QString::fromLatin1(sides[s]) + ".dt"));
        for (int layer = 2; layer <= 3; ++layer) {
            QLineEdit* e = dt_auto[size_t(s)][size_t(layer - 2)];
            if (!e) continue;
            // Each further layer lies one pitch deeper: with dt = 60 and a pitch of 50, layers 2
            // and 3 show 110 and 160. When dt or the pitch is zero the field is left blank,
            // because a sum of just one of them would look like a real position.
            e->setText(dt == 0 || p == 0 ? QString() : shortest(round_half_even(dt + p * (layer - 1), 1)));
        }
    }
}

// Keeps the level difference at zero while the slab is flush with the beam top, and opens the
// field only when it is not. A case without the flush entry counts as flush. With a difference of
// 50, ticking the box writes 0 into field and case; unticking it later unlocks the field but does
// not bring the 50 back.
void StiffApp::_sync_drop() {
    ojson& c = current();
    const bool flush = c.contains("slab_flush") ? truthy(c["slab_flush"]) : true;
    if (flush && _f(c.contains("drop") ? c["drop"] : ojson()) != 0) {
        // Setting the text emits a change signal, which the guard marks as coming from the
        // program. The case is therefore written directly afterwards and does not depend on that
        // signal.
        LoadingGuard loading(_loading);
        if (e_drop) e_drop->setText(QStringLiteral("0"));
        c["drop"] = 0.0;
    }
    if (e_drop) e_drop->setEnabled(!flush);
}

// ---- body ---------------------------------------------------------------------------------

void StiffApp::_build_body() {
    // The base class has to build first: the scroll area, the form widget and the notebook changed
    // below are its work.
    FormApp::_build_body();
    // The form fits without scrolling: no scrollbar, no wheel scrolling of the form.
    form_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    wheel::unmark_scroll_area(form_scroll);
    // Wheel and resize events can arrive at the viewport, the scroll area or the form inside it,
    // so eventFilter() listens to all three.
    form_scroll->viewport()->installEventFilter(this);
    form_scroll->installEventFilter(this);
    inner->installEventFilter(this);

    // Right pane: the notebook alone.
    QWidget* right = nb->parentWidget();
    auto* rcol = static_cast<QVBoxLayout*>(right->layout());
    // Takes out everything above the notebook. takeAt() hands the item over, so it has to be
    // deleted here, but deleting an item does not delete its widgets: those inside a row are
    // hidden and live on, so base class code that still refers to them keeps working. The notebook
    // must be a direct item of this column, as the loop ends there.
    while (rcol->count() && rcol->itemAt(0)->widget() != nb) {
        QLayoutItem* it = rcol->takeAt(0);
        if (QLayout* l = it->layout())
            while (QLayoutItem* sub = l->takeAt(0)) {
                if (QWidget* w = sub->widget()) w->hide();
                delete sub;
            }
        delete it;
    }
    lbl_sum->hide();

    auto* t1 = new QWidget;
    auto* v1 = new QVBoxLayout(t1);
    v1->setContentsMargins(6, 6, 6, 6);
    v1->setSpacing(0);
    lbl_err = plain(QString(), t1);
    lbl_err->setStyleSheet(QStringLiteral("color:#d00000"));
    lbl_err->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lbl_err->hide();
    v1->addWidget(lbl_err);
    // Holds the headings and both tables, so that an error can hide them and a result can show
    // them again with one call. The step text stays outside and is emptied instead.
    res_top = new QWidget(t1);
    auto* rv = new QVBoxLayout(res_top);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->setSpacing(0);
    auto bold = [&](const QString& t) {
        QLabel* l = plain(t, res_top);
        l->setFont(font_bold_);
        return l;
    };
    rv->addWidget(bold(QStringLiteral("■ 各数値の結果")));
    tb_phi = new QFrame(res_top);
    tb_phi->setObjectName(QStringLiteral("tb_phi"));
    tb_phi->setAutoFillBackground(true);
    // The black background is tied to the object name because QLabel is itself a QFrame; a rule
    // for all frames would also reach the labels in the cells. The black shows through one-pixel
    // gaps and so draws the grid lines.
    theme::set_style_sheet(tb_phi, QStringLiteral("QFrame#tb_phi{background:#000000}"));
    auto* pg = new QGridLayout(tb_phi);
    pg->setContentsMargins(1, 1, 0, 0);
    pg->setSpacing(0);
    rv->addWidget(tb_phi, 0, Qt::AlignLeft);
    rv->addSpacing(8);
    rv->addWidget(bold(QStringLiteral("■ 剛性後の割増率および断面性能値")));
    tb_fin = new QWidget(res_top);
    auto* fg = new QGridLayout(tb_fin);
    fg->setContentsMargins(8, 0, 0, 0);
    fg->setHorizontalSpacing(0);
    fg->setVerticalSpacing(1);
    rv->addWidget(tb_fin, 0, Qt::AlignLeft);
    rv->addSpacing(8);
    rv->addWidget(bold(QStringLiteral("■ 計算過程")));
    v1->addWidget(res_top);
    txt_steps = new QTextEdit(t1);
    txt_steps->setFont(font_mono_);
    // The steps are set in a fixed-width font, and wrapping would break their columns; long lines
    // scroll sideways instead.
    txt_steps->setLineWrapMode(QTextEdit::NoWrap);
    txt_steps->setFrameShape(QFrame::NoFrame);
    txt_steps->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txt_steps->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txt_steps->setReadOnly(true);
    v1->addWidget(txt_steps, 1);
    // The factor table keeps its width and scrolls in a window narrower than it.
    nb->addTab(screen::scrolling(t1), QStringLiteral("増大率算定"));
    tabs[QStringLiteral("増大率算定")] = t1;

    auto* t2 = new QWidget;
    auto* v2 = new QVBoxLayout(t2);
    v2->setContentsMargins(6, 6, 6, 6);
    cv_sec = new stiff_draw::SectionCanvas(t2);
    cv_sec->setFocusPolicy(Qt::NoFocus);
    // Lets eventFilter() redraw the section when the canvas changes size, since the drawing is
    // made for a given width and height.
    cv_sec->installEventFilter(this);
    v2->addWidget(cv_sec, 1);
    nb->addTab(t2, QStringLiteral("断面"));
    tabs[QStringLiteral("断面")] = t2;
}

void StiffApp::_after_theme() { QTimer::singleShot(0, this, [this] { _fit_height(); }); }

// Sizes the window so that the whole form is visible, or lets the form scroll where the screen is
// too low for that. It runs after the theme has been set, because the height of the form depends
// on its fonts.
void StiffApp::_fit_height() {
    // Positions and heights are not settled while the form is hidden, so the measurement is tried
    // again every 50 ms until it is visible.
    if (!form_scroll || !form_scroll->isVisible()) {
        QTimer::singleShot(50, this, [this] { _fit_height(); });
        return;
    }
    const int top = form_scroll->mapTo(this, QPoint(0, 0)).y();
    // Adds what lies above the form, the form itself, both frame edges and a margin of 12. With
    // top = 40, a form of 700 and a frame of 1 this makes 754.
    const int need = top + inner->height() + 2 * form_scroll->frameWidth() + 12;
    // A screen too low for the whole form gets a window of its height whose form scrolls.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // The title bar and borders are outside the window's own height, so they come off the screen
    // height: 1040 less 31 and 8 leaves 1001. A need of 754 then fits, while 1050 makes the form
    // scroll in a window 1001 high. Before a native window exists the margins count as zero.
    const int room = screen::available_area(this).height() - frame.top() - frame.bottom();
    form_scrolls = room > 0 && need > room;
    if (form_scrolls) {
        form_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        wheel::mark_scroll_area(form_scroll);
    }
    const int h = form_scrolls ? room : need;
    setMinimumSize(960, h);
    // The window is only made taller, so a larger size chosen by the user survives a change of
    // theme.
    if (height() < h) resize(std::max(width(), 960), h);
    screen::fit_to_area(this);
}

bool StiffApp::eventFilter(QObject* obj, QEvent* e) {
    if (form_scroll && (obj == form_scroll->viewport() || obj == form_scroll || obj == inner)) {
        // Returning true swallows the event. Without it the wheel could shift the form even though
        // its scrollbar is hidden, and the user would have no bar to move it back with.
        if (e->type() == QEvent::Wheel && !form_scrolls) return true;  // the form never scrolls
        // A hidden scrollbar still holds a position, and a resize can leave it away from zero.
        // Setting both back keeps the top left corner of the form in view. The event itself goes
        // on to its normal handling.
        if (e->type() == QEvent::Resize && !form_scrolls) {
            form_scroll->verticalScrollBar()->setValue(0);
            form_scroll->horizontalScrollBar()->setValue(0);
        }
    }
    if (obj == cv_sec && e->type() == QEvent::Resize) _draw_section();
    return FormApp::eventFilter(obj, e);
}

// ---- recalculation ------------------------------------------------------------------------

QLabel* StiffApp::_cell(QGridLayout* g, const QString& text, int row, int col, int span, const QFont* font, int chars) {
    auto* l = plain(text, tb_phi);
    l->setAutoFillBackground(true);
    l->setStyleSheet(QStringLiteral("background:#ffffff;color:#000000;padding:2px 8px"));
    l->setAlignment(Qt::AlignCenter);
    // The font must be set before the minimum width is worked out, which is measured in its
    // characters. At 6 pixels a character, chars = 7 gives 58; zero leaves the width to the text.
    if (font) l->setFont(*font);
    if (chars) l->setMinimumWidth(l->fontMetrics().averageCharWidth() * chars + 16);
    auto* holder = new QWidget(tb_phi);
    auto* h = new QHBoxLayout(holder);
    h->setContentsMargins(0, 0, 1, 1);  // the 1 px gap right and below shows the black frame
    h->addWidget(l);
    g->addWidget(holder, row, col, 1, span);
    return l;
}

// Makes the labels of both tables once; a filled phi_val_ is the sign that this has been done.
// Later recalculations only change texts, so the table does not flicker or lose its place.
void StiffApp::_build_result_cells() {
    if (!phi_val_.empty()) return;
    auto* g = static_cast<QGridLayout*>(tb_phi->layout());
    const char* groups[] = {"φI", "φQ", "φn"};
    // Each of the three group headings spans three columns, starting at 0, 3 and 6, above the nine
    // factors. PHI_HEADS must list the factors in that same order.
    for (int k = 0; k < 3; ++k) _cell(g, QString::fromUtf8(groups[k]), 0, k * 3, 3);
    for (int i = 0; i < 9; ++i) {
        const PhiHead& hd = PHI_HEADS[size_t(i)];
        const QString sym = QString::fromUtf8(hd.symbol);
        // A minus sign as symbol stands for "no symbol", and the heading is then the group name
        // alone. Otherwise the symbol follows in brackets on a second line.
        const QString head = sym == QStringLiteral("−") ? QString::fromUtf8(hd.group)
                                                        : QString::fromUtf8(hd.group) + "\n（" + sym + "）";
        _cell(g, head, 1, i, 1, &font_small_, 7);
        phi_val_.push_back(_cell(g, QString(), 2, i));
    }
    auto* fg = static_cast<QGridLayout*>(tb_fin->layout());
    for (int r = 0; r < 3; ++r) {
        // Each call appends one label, so fin_ holds six per row in reading order. _recalc_body()
        // finds them as row × 6 + column, for example fin_[10] for row 1, column 4; adding or
        // reordering a call here means changing that sum too.
        auto put = [&](int col, int after = 0, Qt::Alignment a = Qt::AlignLeft) {
            QLabel* l = plain(QString(), tb_fin);
            l->setContentsMargins(0, 0, after, 0);
            fg->addWidget(l, r, col, a | Qt::AlignVCenter);
            fin_.push_back(l);
        };
        put(0, 14);
        put(1, 14);
        put(2);
        put(3);
        put(4, 0, Qt::AlignRight);
        put(5);
    }
}

void StiffApp::_recalc_body() {
    // Comes before the calculation so that the automatic dt fields follow the entries even when
    // the calculation throws and the rest of this method is skipped.
    _sync_dt_auto();
    last_.reset();  // F5 calculates afresh
    // R refers into last_, so nothing below may reset it or ask typed() for another case while R
    // is in use. The copy in shown_ is what later redraws work from, as they happen long after
    // this call.
    const Result& R = typed(current());
    result = to_json(R);
    shown_ = R;
    lbl_err->hide();
    res_top->show();

    // The cells are made once and keep their places; a recalculation changes their texts.
    _build_result_cells();
    const std::array<double, 9> vals = phi_vals(R);
    for (int i = 0; i < 9; ++i) phi_val_[size_t(i)]->setText(c3(vals[size_t(i)]));
    const std::array<FinalRow, 3> fin = final_rows(R);
    for (int r = 0; r < 3; ++r) {
        const FinalRow& f = fin[size_t(r)];
        // The brackets are texts of their own so that the stiffness between them can be aligned to
        // the right. The six entries follow the order of the columns made in
        // _build_result_cells().
        const QString texts[] = {f.item, f.formula, f.value, QStringLiteral("（"), f.stiffness, QStringLiteral("）")};
        for (int col = 0; col < 6; ++col) fin_[size_t(r * 6 + col)]->setText(texts[col]);
    }

    const std::vector<form::Step> lines = stiff::steps(current(), R, false);
    QTextCharFormat plain_f;
    plain_f.setFont(font_mono_);
    QTextCharFormat head = plain_f;
    head.setFontWeight(QFont::Bold);
    head.setForeground(QColor("#223"));
    QTextCharFormat ng = plain_f;
    ng.setForeground(QColor(FG_NG));
    std::vector<TextLine> text;
    text.reserve(lines.size());
    // The tag decides the look: "h" is a bold heading, "ng" takes the colour for a failed check,
    // and any other tag is shown plain.
    for (const form::Step& l : lines) text.push_back({l.text, l.tag == "h" ? head : l.tag == "ng" ? ng : plain_f, {}});
    set_text_lines(txt_steps, text);
    _draw_section();
}

void StiffApp::_show_input_error(const QString& message) {
    // Cleared before the drawing is refreshed: _draw_section() tests shown_ and then empties the
    // canvas, so no section of the previous valid input stays beside the message.
    shown_.reset();
    lbl_err->setText(QStringLiteral("入力エラー：") + message);
    lbl_err->show();
    res_top->hide();
    set_text_lines(txt_steps, {});
    _draw_section();
}

void StiffApp::_draw_section() {
    refresh([this] {
        if (!cv_sec) return;
        // Without a valid result an empty list of operations is drawn, which replaces the old
        // picture instead of leaving it standing.
        if (result.is_null() || !shown_) {
            stiff_draw::draw_canvas(cv_sec, {});
            return;
        }
        // A canvas not yet laid out can report a very small size. The floor of 300 by 240 keeps
        // the scaling of the section meaningful until the resize event brings the real one.
        const int W = std::max(cv_sec->width(), 300);
        const int H = std::max(cv_sec->height(), 240);
        stiff_draw::draw_canvas(cv_sec, stiff_draw::section_ops(*shown_, W, H, 1.0));
    });
}

// ---- data file ----------------------------------------------------------------------------

std::vector<ojson> StiffApp::_read_cases(const ojson& data) {
    RbsFile f = read_rbs(data);
    // Remembered for the later steps of opening a file: _path_after_open() and _read_file_values()
    // both depend on it, so the cases have to be read before either is called.
    imported_ = f.imported;
    // The cases are a member of a local object, which the language does not move by itself on
    // return; without the move the whole list would be copied.
    return std::move(f.cases);
}

QString StiffApp::_path_after_open(const QString& opened, const ojson&) {
    // An imported project stays the other program's file: saving asks for a name of its own.
    return imported_ ? QString() : opened;
}

void StiffApp::_read_file_values(const ojson& data) {
    // An imported file has no judgement settings in this program's form, so an empty object is
    // passed in place of its data.
    form_services::judge_from_data(imported_ ? ojson::object() : data);
    // The new cases must already be in place and there must be at least one, as front() on an
    // empty list is undefined.
    const ojson& first = cases.front();
    // The first case speaks for the file, since the bar table is written to all cases alike.
    // Without one the window's copy is cleared; otherwise new_case() would carry the table of the
    // previously opened file into this one.
    if (first.contains("rebar_table")) rebar_table = first["rebar_table"];
    else rebar_table.reset();
}

}  // namespace torvi::stiff

// Gives the caller a new window without a parent, as the general tool window type. Nothing here
// keeps the pointer, so its lifetime is the caller's to manage.
torvi::ToolWindow* torvi_create_stiff_app() { return new torvi::stiff::StiffApp(); }
