// The result tabs of the crane window: the notebooks and canvases of 応力計算 and 変位計算, the
// check table of 断面算定 with the reaction lines, the calculation steps of 計算過程 by span, and
// the jump controls that move the simulation to the extreme positions. Every text that comes
// from the case is shown as typed (plain-text labels, buttons and list entries).
#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <optional>

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "common/conditions/judge.h"
#include "common/guard.h"
#include "common/screen.h"
#include "common/text_lines.h"
#include "common/theme.h"
#include "core/numbers.h"
#include "tools/crane/crane_app.h"

namespace torvi::crane {

namespace {

QString u8(const std::string& s) { return QString::fromStdString(s); }
QString f(double v, int d) { return qfmt_fixed(v, d); }

const QString GREY = QStringLiteral("#666666");
const QString BLACK = QStringLiteral("#000000");
const QString NG = QString::fromLatin1(FG_NG);
const QString HEAD_BG = QStringLiteral("#eef1f5");

// Qt's automatic text format would render a typed "<b>1</b>" as bold; with PlainText fixed, the
// characters appear as entered. Labels that show text from the case are therefore made here.
QLabel* plain_label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Only the WindowText role of the label's own palette changes, so its font and background stay.
// The check table's cells get their colour from a style sheet in dress_cell instead.
void colour(QLabel* l, const QString& c) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(c));
    l->setPalette(p);
}

// Width in pixels of n zeros in the widget's current font plus 12 for the margins: with a digit 7
// px wide, n=10 gives 82. A font set on the widget afterwards is not taken into account.
int chars(const QWidget* w, int n) { return w->fontMetrics().horizontalAdvance(QLatin1Char('0')) * n + 12; }

// A cell of the check table: white, padded, filling its grid cell. A cell kept from the last
// calculation is only given its new text, alignment and colour.
void dress_cell(QLabel* l, const QString& text, const QString& fg, Qt::Alignment align, bool head) {
    l->setText(text);
    l->setAlignment(align);
    theme::set_style_sheet(l, QStringLiteral("QLabel { background: %1; color: %2; padding: %3px %4px; }")
                                  .arg(head ? HEAD_BG : QStringLiteral("#ffffff"), fg)
                                  .arg(screen::px(2))
                                  .arg(screen::px(6)));
}

// The cells have no handlers of their own running: they go at once.
void empty_grid(QGridLayout* grid) {
    // takeAt hands over the layout item, which does not own its widget, so both are deleted. The
    // loop takes index 0 each time because the rest move up, and ends when takeAt returns null.
    while (QLayoutItem* it = grid->takeAt(0)) {
        delete it->widget();
        delete it;
    }
}

// A missing key and a null both give an empty string, which callers treat as not entered. A string
// comes back without its JSON quotes; other values come back as JSON text, so the number 400 gives
// "400".
std::string case_text(const ojson& c, const char* key) {
    auto it = c.find(key);
    if (it == c.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

// The limit is the denominator of δ/L ≦ 1/n, taken from a number or from text that parses as one:
// both 500 and "500" give 500. A missing key, unreadable text, 0 or a non-finite value falls back
// to 1000, so the table never prints 1/0.
double window_defl_limit(const ojson& c) {
    auto it = c.find("defl_limit");
    double lim = 0;
    if (it != c.end() && it->is_number()) lim = it->get<double>();
    else if (it != c.end() && it->is_string())
        if (auto v = parse_number(it->get<std::string>())) lim = *v;
    return lim == 0 || !finite(lim) ? 1000.0 : lim;
}

// ---- the tabs ---------------------------------------------------------------------------

void CraneApp::build_views() {
    // The timer is single-shot: one start leads to one _tick, and playing goes on only if the
    // timer is started again. A slow redraw therefore cannot let ticks pile up.
    _play = new QTimer(this);
    _play->setSingleShot(true);
    connect(_play, &QTimer::timeout, this, [this] { guarded(this, app_name(), [this] { _tick(); }); });
    // The pages and the names below are paired by index, so a new page needs its name at the same
    // place. The order also matters to jump_tabs, which selects a tab by number.
    result_pages = {build_stress_tab(nb), build_defl_tab(nb), build_check_tab(nb), build_process_tab(nb)};
    const char* names[] = {"応力計算", "変位計算", "断面算定", "計算過程"};
    for (size_t i = 0; i < result_pages.size(); ++i) nb->addTab(result_pages[i], QString::fromUtf8(names[i]));
    _build_jump(nullptr);
}

// The redraw runs inside guarded, so an exception from a drawing routine does not travel through
// Qt's paint handling. The fonts are handed over once here, so they have to be set up before the
// tabs are built.
ChartCanvas* CraneApp::canvas(QWidget* parent, std::function<void()> redraw) {
    auto* cv = new ChartCanvas(parent, [this, redraw] {
        guarded(this, app_name(), [&] { redraw(); });
    });
    cv->set_fonts(font(), font_small_, font_bold_);
    return cv;
}

// Builds two inner tabs, the simulation first and the envelopes second. jump_tabs opens the
// simulation by index 0, so that order has to stay.
QWidget* CraneApp::build_stress_tab(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* col = new QVBoxLayout(page);
    const int pad = screen::px(4);
    col->setContentsMargins(pad, pad, pad, pad);
    nb_stress = new QTabWidget(page);
    col->addWidget(nb_stress);

    auto* sim = new QWidget(nb_stress);
    auto* scol = new QVBoxLayout(sim);
    scol->setContentsMargins(0, 0, 0, 0);
    scol->setSpacing(2);
    _sim_controls(sim, scol);
    auto* jrow = new QHBoxLayout;
    jrow->setContentsMargins(0, 0, 0, 4);
    auto* jl = plain_label(QStringLiteral("最大となる位置へ移動："), sim);
    colour(jl, GREY);
    jrow->addWidget(jl);
    // The row stays empty here. _build_jump adds the button and the list to it at the first result
    // that has spans, and the stretch after it keeps them at the left.
    jump_row = new QHBoxLayout;
    jump_row->setSpacing(8);
    jrow->addLayout(jump_row);
    jrow->addStretch(1);
    scol->addLayout(jrow);
    for (int a = 0; a < 2; ++a) {
        // The index is captured by value because the callback runs long after the loop has ended;
        // a reference would point to a dead variable.
        cv_sim[a] = canvas(sim, [this, a] { _draw_sim(a); });
        scol->addWidget(cv_sim[a], 1);
    }
    nb_stress->addTab(sim, QStringLiteral("シミュレーション"));

    auto* env = new QWidget(nb_stress);
    auto* grid = new QGridLayout(env);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    for (int a = 0; a < 2; ++a)
        for (int k = 0; k < 2; ++k) {
            // Column 0 draws 'M' and column 1 draws 'Q', while the row is the index a. The equal
            // stretches below give the four diagrams the same share of the space.
            const char kind = k == 0 ? 'M' : 'Q';
            cv_env[a][k] = canvas(env, [this, a, kind] { _draw_env_one(a, kind); });
            grid->addWidget(cv_env[a][k], a, k);
        }
    for (int i = 0; i < 2; ++i) {
        grid->setRowStretch(i, 1);
        grid->setColumnStretch(i, 1);
    }
    nb_stress->addTab(env, QStringLiteral("包絡線（M・Q図）"));
    // Connected after both tabs are added, since adding the first one already emits
    // currentChanged. A change of tab by the user stops a playing train; one made by jump_tabs is
    // let through by the jumping_ flag.
    connect(nb_stress, &QTabWidget::currentChanged, this,
            [this] { guarded(this, app_name(), [this] { if (!jumping_) _stop_if_playing(); }); });
    return page;
}

// Has the same structure as the stress tab, with simulation controls of its own. Both tabs show
// the one position and direction held in sim_pos and sim_dir, which is why fill_views and jump
// update every entry of sim_sets.
QWidget* CraneApp::build_defl_tab(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* col = new QVBoxLayout(page);
    const int pad = screen::px(4);
    col->setContentsMargins(pad, pad, pad, pad);
    nb_defl = new QTabWidget(page);
    col->addWidget(nb_defl);

    auto* sim = new QWidget(nb_defl);
    auto* scol = new QVBoxLayout(sim);
    scol->setContentsMargins(0, 0, 0, 0);
    scol->setSpacing(2);
    _sim_controls(sim, scol);
    for (int a = 0; a < 2; ++a) {
        cv_dsim[a] = canvas(sim, [this, a] { _draw_dsim(a); });
        scol->addWidget(cv_dsim[a], 1);
    }
    nb_defl->addTab(sim, QStringLiteral("シミュレーション"));

    auto* most = new QWidget(nb_defl);
    auto* mcol = new QVBoxLayout(most);
    mcol->setContentsMargins(0, 0, 0, 0);
    mcol->setSpacing(2);
    for (int a = 0; a < 2; ++a) {
        cv_defl[a] = canvas(most, [this, a] { _draw_defl(a); });
        mcol->addWidget(cv_defl[a], 1);
    }
    nb_defl->addTab(most, QStringLiteral("最大ケース"));
    connect(nb_defl, &QTabWidget::currentChanged, this,
            [this] { guarded(this, app_name(), [this] { if (!jumping_) _stop_if_playing(); }); });
    return page;
}

// Builds the labels and an empty grid only. _show_check fills the heading lines and the table,
// _show_reactions the two reaction lines, and _clear_check empties them all again.
QWidget* CraneApp::build_check_tab(QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* col = new QVBoxLayout(page);
    const int pad = screen::px(6);
    col->setContentsMargins(pad, pad, pad, pad);
    col->setSpacing(0);
    lbl_member = plain_label(QString(), page);
    lbl_member->setObjectName(QStringLiteral("lbl_member"));
    lbl_member->setFont(font_bold_);
    col->addWidget(lbl_member);
    col->addSpacing(4);
    lbl_props = plain_label(QString(), page);
    lbl_props->setObjectName(QStringLiteral("lbl_props"));
    colour(lbl_props, QStringLiteral("#444444"));
    col->addWidget(lbl_props);
    col->addSpacing(4);
    check_frame = new QFrame(page);
    check_frame->setObjectName(QStringLiteral("check_frame"));
    // The selector names the frame because QLabel is itself a QFrame: a plain QFrame rule would
    // also match the cells inside it.
    check_frame->setStyleSheet(QStringLiteral("QFrame#check_frame { background: #c8c8c8; }"));
    check_grid = new QGridLayout(check_frame);
    // One pixel right of and below every cell: the frame's grey shows as the grid lines.
    check_grid->setContentsMargins(0, 0, 1, 1);
    check_grid->setHorizontalSpacing(1);
    check_grid->setVerticalSpacing(1);
    // The stretch takes the spare width, so the table keeps its natural size at the left instead
    // of being pulled across the page.
    auto* frow = new QHBoxLayout;
    frow->addWidget(check_frame);
    frow->addStretch(1);
    col->addLayout(frow);
    col->addSpacing(4);
    auto* note = plain_label(QStringLiteral("曲げ：同じ走行位置の強軸 Mx・弱軸 My の組合せで σbx/fb ＋ σby/ft が最大となる箇所（全スパン）。"
                                            "弱軸は fb＝ft。せん断・たわみは全スパンの最大。計算の詳細は「計算過程」タブ。"),
                             page);
    note->setWordWrap(true);
    note->setMaximumWidth(1400);
    colour(note, GREY);
    col->addWidget(note);
    col->addSpacing(10);
    for (int k = 0; k < 2; ++k) {
        auto* row = new QHBoxLayout;
        row->addWidget(plain_label(k == 0 ? QStringLiteral("支点反力（強軸）kN") : QStringLiteral("支点反力（弱軸）kN"), page),
                       0, Qt::AlignTop);
        row->itemAt(0)->widget()->setFont(font_bold_);
        row->addSpacing(10);
        auto* t = plain_label(QString(), page);
        t->setObjectName(k == 0 ? QStringLiteral("lbl_react_strong") : QStringLiteral("lbl_react_weak"));
        colour(t, QStringLiteral("#333333"));
        // Only the weak-axis line may wrap. A wrapping label also needs a sensible minimum width,
        // which _show_reactions sets from the text up to the same 900 px; the two limits belong
        // together.
        if (k == 1) {
            t->setWordWrap(true);
            t->setMaximumWidth(900);
        }
        row->addWidget(t, 0, Qt::AlignTop);
        row->addStretch(1);
        col->addLayout(row);
        (k == 0 ? lbl_react_strong : lbl_react_weak) = t;
    }
    col->addStretch(1);
    scroll->setWidget(page);
    return scroll;
}

QWidget* CraneApp::build_process_tab(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* col = new QVBoxLayout(page);
    const int pad = screen::px(6);
    col->setContentsMargins(pad, pad, pad, pad);
    col->setSpacing(4);
    span_bar = new QWidget(page);
    auto* row = new QHBoxLayout(span_bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // The stretch has to stay the last item: _show_process inserts the span buttons by index in
    // front of it, which packs them to the left.
    row->addStretch(1);
    col->addWidget(span_bar);
    txt_process = new QTextEdit(page);
    txt_process->setObjectName(QStringLiteral("txt_process"));
    txt_process->setReadOnly(true);
    txt_process->setAcceptRichText(false);
    // Each calculation step stays on one line and a long one is reached by scrolling sideways;
    // wrapping would break up the formulas.
    txt_process->setLineWrapMode(QTextEdit::NoWrap);
    txt_process->setFont(font_small_);
    txt_process->setFrameShape(QFrame::NoFrame);
    txt_process->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    col->addWidget(txt_process, 1);
    return page;
}

// ---- filling after a calculation ---------------------------------------------------------

void CraneApp::fill_views() {
    // Needs a finished calculation, as crane_result is dereferenced without a test. The reactions
    // are written before the check table on purpose: for a result without spans, _show_check calls
    // _clear_check, which then wipes those lines too.
    const CraneResult& R = *crane_result;
    _show_reactions(R);
    _show_check(R);
    _show_process(R);
    // Simulation controls: the scale over the girder and the train, the directions offered.
    sim_end = R.strong.beam ? R.strong.beam->total + R.strong.Lt : 10.0;
    const bool two = R.strong.trains.size() >= 2;
    // With a single train the reversed entry is not offered. A reversed direction left from an
    // earlier case has to be reset first, or findText below would return -1 and leave the box
    // blank.
    if (!two) sim_dir = QString::fromUtf8(DIR_FORWARD);
    for (const SimControls& s : sim_sets) {
        // Changing the range, clearing and adding entries all emit signals. They are blocked so
        // that no handler acts on half-filled controls; _draw_all at the end draws the finished
        // state once.
        QSignalBlocker b1(s.scale), b2(s.dir);
        // The slider holds whole numbers, so positions are scaled by 1000: a girder of 30 m with
        // Lt of 4 m gives sim_end 34 and a range of 0 to 34000, in steps of 1 mm.
        s.scale->setRange(0, int(std::lround(sim_end * 1000)));
        s.scale->setValue(int(std::lround(sim_pos * 1000)));
        s.dir->clear();
        s.dir->addItem(QString::fromUtf8(DIR_FORWARD));
        if (two) s.dir->addItem(QString::fromUtf8(DIR_REVERSED));
        s.dir->setCurrentIndex(s.dir->findText(sim_dir));
    }
    _build_jump(&R);
    _draw_all();
}

// Strong-axis supports are listed by their axis name, weak-axis ones by their position x, each
// with its largest reaction.
void CraneApp::_show_reactions(const CraneResult& R) {
    const ojson& c = case_();
    QStringList strong, weak;
    for (size_t j = 0; j < R.strong.supports.size(); ++j) {
        const SupportResult& s = R.strong.supports[j];
        QString t = u8(axis_name(c, j)) + QStringLiteral("：") + f(s.Rmax, 1);
        // The minimum appears only when it is clearly negative. At one decimal -0.04 would print
        // as a zero and say nothing, while -3.2 adds （最小 -3.2）.
        if (s.Rmin < -0.05) t += QStringLiteral("（最小 %1）").arg(f(s.Rmin, 1));
        strong << t;
    }
    for (const SupportResult& s : R.weak.supports)
        weak << QStringLiteral("x=%1m：%2").arg(f(s.X, 2), f(s.Rmax, 1));
    lbl_react_strong->setText(strong.join(QStringLiteral("   ")));
    lbl_react_weak->setText(weak.join(QStringLiteral("   ")));
    // A wrapping label takes a narrow width of its own: it gets the text's width up to 900 px.
    lbl_react_weak->setMinimumWidth(std::min(900, lbl_react_weak->fontMetrics().horizontalAdvance(lbl_react_weak->text()) + 4));
}

// Brings the result tabs back to the state without a result. The test of check_grid lets it be
// called before the check tab exists; the other widgets cleared here are made by then if the grid
// is.
void CraneApp::_clear_check() {
    if (!check_grid) return;
    empty_grid(check_grid);
    // The labels were deleted with the grid's items, so the pointers in the map are dead. Left
    // there, the next _show_check would reuse them.
    check_cells_.clear();
    // An empty frame would still show its grey background as a stray patch.
    check_frame->hide();
    lbl_member->clear();
    lbl_props->clear();
    // Numbers of another case must not stand beside an input error: the reaction lines, the
    // steps and the jump entries go with the table.
    lbl_react_strong->clear();
    lbl_react_weak->clear();
    txt_process->clear();
    _build_jump(nullptr);
}

// Fills the heading lines, then the table: two fixed columns on the left and six columns per
// weak-axis option. governing picks the span and check for each row, body lays a row out, and put
// places or reuses each cell. A result without spans clears the tab instead.
void CraneApp::_show_check(const CraneResult& R) {
    const ojson& c = case_();
    if (R.spans.empty()) {
        _clear_check();
        return;
    }
    const MemberProps& p = R.spans[0].props;
    QString member = QStringLiteral("部材 ") + u8(p.label);
    const std::string mark = case_text(c, "mark");
    if (!mark.empty()) member += QStringLiteral("　符号 ") + u8(mark);
    const std::string steel = case_text(c, "steel");
    member += QStringLiteral("　鋼材 ") + (steel.empty() ? QStringLiteral("SS400") : u8(steel)) + QStringLiteral("（長期）");
    lbl_member->setText(member);
    const FlangeProps fl = flange_props(p);
    // The properties are held in mm and printed in cm: areas are divided by 100, section moduli by
    // 1e3 and second moments by 1e4, so an A of 9150 mm2 prints as 91.50.
    lbl_props->setText(QStringLiteral("A=%1 cm2　Ix=%2 cm4　Iy=%3 cm4　Zx=%4 cm3　Zy=%5 cm3（フランジのみ %6 cm3）　Aw=%7 cm2")
                           .arg(f(p.A / 100, 2), f(p.Ix / 1e4, 0), f(p.Iy / 1e4, 1), f(p.Zx / 1e3, 1), f(p.Zy / 1e3, 2),
                                f(fl.Zy / 1e3, 2), f(p.Aw / 100, 2)));

    // Each entry of g.bend pairs an option key with a span index and that span's check. Their
    // number sets the width of the table, and g.tau_y is read with the same index.
    const Governing g = governing(R);
    const size_t nopt = g.bend.size();
    QWidget* fr = check_frame;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignCenter;
    // The cells are kept by their place in the grid (and their kind): the same table shape
    // reuses every cell, and cells of a shape no longer shown go.
    std::map<CheckCellKey, QLabel*> kept;
    // After the swap check_cells_ is empty and put fills it again with the cells in use. What is
    // still in kept at the end belongs to no cell of the new table.
    kept.swap(check_cells_);
    struct Cell {
        QString text, fg;
        Qt::Alignment align;
        bool head = false;
        const QFont* font = nullptr;
    };
    auto cell = [](const QString& text, const QString& fg, Qt::Alignment align, bool head = false,
                   const QFont* font = nullptr) { return Cell{text, fg, align, head, font}; };
    auto put = [&](const Cell& v, int r, int col, int rs = 1, int cs = 1) {
        // Place, extent and font are given to a label only when it is made, so they are part of
        // the key; a cell that differs in one of them is a new cell. Text, colours and alignment
        // are renewed on every call by dress_cell.
        const CheckCellKey key{r, col, rs, cs, v.head, v.font != nullptr};
        QLabel* l = nullptr;
        if (auto it = kept.find(key); it != kept.end()) {
            l = it->second;
            // Taking the entry out of kept passes the label on to check_cells_; otherwise Finish
            // would delete a cell that is on show.
            kept.erase(it);
        } else {
            l = plain_label(QString(), fr);
            if (v.font) l->setFont(*v.font);
            l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            check_grid->addWidget(l, r, col, rs, cs);
        }
        dress_cell(l, v.text, v.fg, v.align, v.head);
        check_cells_[key] = l;
    };
    // Cells of another shape go at the end; a table that fails half-way is not shown.
    struct Finish {
        std::map<CheckCellKey, QLabel*>& leftover;
        QWidget* frame;
        // The count at the start is compared with the count in the destructor. A higher one means
        // that an exception from this table is unwinding the function, even if the call itself was
        // made during another unwinding.
        int failing = std::uncaught_exceptions();
        ~Finish() {
            // Deleting a label also takes it out of the grid layout, so no removeWidget is needed.
            for (auto& [key, l] : leftover) delete l;
            if (std::uncaught_exceptions() > failing) frame->hide();
        }
    } finish{kept, check_frame};
    put(cell(QStringLiteral("検討"), BLACK, centre, true), 0, 0, 2, 1);
    put(cell(QStringLiteral("許容値・制限値"), BLACK, centre, true), 0, 1, 2, 1);
    const QStringList heads = {QStringLiteral("検定位置"), QStringLiteral("応力\n(kN·m, kN)"), QStringLiteral("応力度\n(N/mm2)"),
                               QStringLiteral("変位\n(mm)"), QStringLiteral("検定比"), QStringLiteral("判定")};
    for (size_t o = 0; o < nopt; ++o) {
        // Columns 0 and 1 hold the check and its limit, and each option takes six: option 0 starts
        // at column 2, option 1 at column 8.
        const int c0 = 2 + 6 * int(o);
        auto it = OPT_NAME.find(g.bend[o].first);
        // An option key without an entry in OPT_NAME is shown as the key itself.
        const QString name = u8(it == OPT_NAME.end() ? g.bend[o].first : it->second);
        put(cell(QStringLiteral("弱軸：") + name, BLACK, centre, true, &font_bold_), 0, c0, 1, 6);
        for (int k = 0; k < 6; ++k) put(cell(heads[k], BLACK, centre, true), 1, c0 + k);
    }
    // Gives the span's name with the position on a second line. The weak-axis shear row passes no
    // position, as only its span is named.
    auto pos = [&](size_t i, std::optional<double> x) {
        QString t = u8(span_name(c, i));
        if (x) t += QStringLiteral("\nx=%1 m").arg(f(*x, 2));
        return t;
    };
    // One body row: its two left cells, then per option six cells (a reference row greys them
    // and shows "—" for the verdict), or "同左" for the options after the first.
    struct Values {
        QString where, force, stress, disp, ratio;
        bool ok;
    };
    // Rows 0 and 1 are the headings. body moves row on after each call, so the order of the calls
    // below is the order of the rows.
    int row = 2;
    auto body = [&](const QString& what, const QString& allow, bool reference, bool first_only,
                    const std::function<Values(size_t)>& values) {
        const QString lc = reference ? GREY : BLACK;
        put(cell(what, lc, left), row, 0);
        put(cell(allow, lc, left), row, 1);
        for (size_t o = 0; o < nopt; ++o) {
            const int c0 = 2 + 6 * int(o);
            // Used for checks whose values do not depend on the option: the first option shows
            // them and each further one gets a single cell across its six columns.
            if (first_only && o > 0) {
                put(cell(QStringLiteral("同左"), GREY, centre), row, c0, 1, 6);
                continue;
            }
            const Values v = values(o);
            const QString fg = reference ? GREY : v.ok ? BLACK : NG;
            put(cell(v.where, fg, left), row, c0);
            put(cell(v.force, fg, left), row, c0 + 1);
            put(cell(v.stress, fg, left), row, c0 + 2);
            put(cell(v.disp, fg, left), row, c0 + 3);
            put(cell(v.ratio, fg, centre), row, c0 + 4);
            put(cell(reference ? QStringLiteral("—") : u8(judge(v.ok)), fg, centre), row, c0 + 5);
        }
        ++row;
    };
    // The left cell quotes the allowable stresses of the span that governs overall. Each option's
    // ratio below divides by the allowables of its own span, which may be another one.
    const Allowables& am = R.spans[g.main.span].allow;
    body(QStringLiteral("曲げ\nσbx/fb＋σby/ft"),
         QStringLiteral("fb=%1（lb=%2m）\nft=%3").arg(f(am.fb, 0), f(am.lb, 2), f(am.ft, 0)), false, false, [&](size_t o) {
             // With sx=98, fb=140, sy=31.2, ft=156 and r=0.9 the ratio cell reads 0.700＋0.200 and
             // ＝0.90. The verdict comes from the unrounded r, not from the printed figures.
             const auto& [i, ck] = g.bend[o].second;
             const Allowables& a = R.spans[i].allow;
             return Values{pos(i, ck.x), QStringLiteral("Mx=%1\nMy=%2").arg(f(ck.Mx, 1), f(ck.My, 1)),
                           QStringLiteral("σbx=%1\nσby=%2").arg(f(ck.sx, 1), f(ck.sy, 1)), QString(),
                           QStringLiteral("%1＋%2\n＝%3").arg(f(ck.sx / a.fb, 3), f(ck.sy / a.ft, 3), f(ck.r, 2)),
                           judge::ok(ck.r)};
         });
    const SpanResult& st = R.spans[g.tau_x];
    body(QStringLiteral("せん断（強軸）\nτx＝Qx/Aw"), QStringLiteral("fs=%1").arg(f(st.allow.fs, 1)), false, true, [&](size_t) {
        return Values{pos(g.tau_x, st.Qmax_x), QStringLiteral("Qx=%1").arg(f(st.Qmax, 1)),
                      QStringLiteral("τx=%1").arg(f(st.tau_x, 1)), QString(), f(st.r_tau_x, 2), judge::ok(st.r_tau_x)};
    });
    body(QStringLiteral("せん断（弱軸）\nτy＝1.5Qy/Af"), QStringLiteral("fs=%1").arg(f(st.allow.fs, 1)), false, false,
         [&](size_t o) {
             const auto& [i, ck] = g.tau_y[o].second;
             return Values{pos(i, std::nullopt), QStringLiteral("Qy=%1").arg(f(R.spans[i].Qy, 1)),
                           QStringLiteral("τy=%1").arg(f(ck.tau_y, 1)), QString(), f(ck.r_tau_y, 2), judge::ok(ck.r_tau_y)};
         });
    // The limit in the left cell is read from the case by window_defl_limit, so a case without one
    // shows 1/1000. The verdict is the d_ok already stored in the result; it is not worked out
    // again here.
    const SpanResult& sc = R.spans[g.dc];
    body(QStringLiteral("たわみ\nδ＝√(δx²＋δy²)"),
         QStringLiteral("δ/L ≦ 1/%1\n（L=%2 mm）").arg(qfmt_g(window_defl_limit(c)), f(sc.L * 1000, 0)), false, true, [&](size_t) {
             return Values{pos(g.dc, sc.Dc_x), QString(), QString(),
                           QStringLiteral("δx=%1\nδy=%2\nδ=%3").arg(f(sc.Dc_dx, 2), f(sc.Dc_dy, 2), f(sc.Dc, 2)),
                           u8(ratio_str(sc.dLc)), sc.d_ok};
         });
    // The two rows from here on are for reference: they are grey and show "—", so the true passed
    // as their verdict has no effect.
    const SpanResult& sx = R.spans[g.dx];
    body(QStringLiteral("たわみ（強軸）δx"), QStringLiteral("（参考）\nL=%1 mm").arg(f(sx.L * 1000, 0)), true, true, [&](size_t) {
        return Values{pos(g.dx, sx.D_x), QString(), QString(), QStringLiteral("δx=%1").arg(f(sx.D, 2)), u8(ratio_str(sx.dL)),
                      true};
    });
    const SpanResult& sy = R.spans[g.dy];
    // The length is the span divided by n + 1: with L=6 and n=2 the cell shows 2000 mm. It is a
    // different length from the one in the strong-axis row above.
    body(QStringLiteral("たわみ（弱軸）δy"),
         QStringLiteral("（参考）\nL=%1 mm（弱軸の支点間）").arg(f(sy.L / (sy.n + 1) * 1000, 0)), true, true, [&](size_t) {
             return Values{pos(g.dy, sy.Dy_x), QString(), QString(), QStringLiteral("δy=%1").arg(f(sy.Dy, 2)),
                           u8(ratio_str(sy.dLy)), true};
         });
    // An earlier _clear_check or a failed table may have hidden the frame, so it is shown again
    // once all rows are in place.
    check_frame->show();
}

// ---- 計算過程 ------------------------------------------------------------------------------

void CraneApp::_show_process(const CraneResult& R) {
    // The span buttons are made anew only when their texts differ from those on show, so a
    // recalculation with the same spans keeps them. Both sides of the comparison have passed
    // through button_text.
    const ojson& c = case_();
    QStringList names;
    for (size_t i = 0; i < R.spans.size(); ++i) names << screen::button_text(u8(span_name(c, i)));
    QStringList shown;
    for (QPushButton* b : span_buttons) shown << b->text();
    if (names != shown) {
        // deleteLater keeps the old buttons alive until control is back in the event loop, so one
        // whose click is still being handled is not destroyed under it.
        for (QPushButton* b : span_buttons) b->deleteLater();
        span_buttons.clear();
        auto* row = static_cast<QHBoxLayout*>(span_bar->layout());
        // A button group is exclusive by default, so exactly one span stays pressed after a click.
        auto* group = new QButtonGroup(span_bar);
        for (int i = 0; i < names.size(); ++i) {
            auto* b = new QPushButton(names[i], span_bar);
            b->setCheckable(true);
            b->setAutoDefault(false);
            group->addButton(b, i);
            // Inserting by index puts the new buttons ahead of the closing stretch and of old
            // buttons still waiting to be deleted.
            row->insertWidget(i, b);
            connect(b, &QPushButton::clicked, this, [this, i] {
                guarded(this, app_name(), [this, i] {
                    sel_span = i;
                    _fill_process();
                });
            });
            span_buttons.push_back(b);
        }
    }
    // The selection outlives a recalculation; if the new case has fewer spans, it returns to the
    // first instead of pointing past the end.
    if (sel_span >= int(R.spans.size())) sel_span = 0;
    _fill_process();
}

// Writes the steps of the selected span only. It runs after a calculation and on each click of a
// span button, and does nothing while there is no result.
void CraneApp::_fill_process() {
    if (!crane_result) return;
    // setChecked does not emit clicked, so this cannot call itself again. The group ignores
    // unchecking the pressed button; it is released when the selected one is checked.
    for (size_t i = 0; i < span_buttons.size(); ++i) span_buttons[i]->setChecked(int(i) == sel_span);
    const auto lines = process_lines(case_(), *crane_result, std::vector<size_t>{size_t(sel_span)});
    QTextCharFormat plain;
    plain.setFont(font_small_);
    plain.setForeground(theme::map_color(QColor(BLACK)));
    std::vector<TextLine> text;
    text.reserve(lines.size() + 1);
    for (const auto& [line, tag] : lines) {
        QTextCharFormat fmt = plain;
        // The tag decides only weight or colour. A line with a tag not listed here keeps the plain
        // format.
        if (tag == "h1") fmt.setFontWeight(QFont::Bold);
        else if (tag == "h2") fmt.setForeground(theme::map_color(QColor(QStringLiteral("#1a4fb4"))));
        else if (tag == "note") fmt.setForeground(theme::map_color(QColor(GREY)));
        else if (tag == "ng") fmt.setForeground(theme::map_color(QColor(NG)));
        // The text is inserted as it is, never read as markup: steps that name an axis
        // "<b>1</b>" show it as typed.
        text.push_back({u8(line), fmt, {}});
    }
    // Every line ends with a line break.
    text.push_back({QString(), plain, {}});
    set_text_lines(txt_process, text);
}

// ---- jump controls ---------------------------------------------------------------------------

void CraneApp::_build_jump(const CraneResult* R) {
    // Does nothing until the stress tab has made the row. A null result, or one without spans,
    // empties and hides the controls but does not delete them.
    if (!jump_row) return;
    jump_entries.clear();
    const bool any = R && !R->spans.empty();
    if (!btn_jump) {
        if (!any) return;
        // Made once, at the first result, and kept: each recalculation changes the list only.
        QWidget* parent = jump_row->parentWidget();
        btn_jump = new QPushButton(QStringLiteral("検定位置"), parent);
        btn_jump->setObjectName(QStringLiteral("btn_jump"));
        btn_jump->setAutoDefault(false);
        btn_jump->setMinimumWidth(chars(btn_jump, 10));
        connect(btn_jump, &QPushButton::clicked, this, [this] {
            guarded(this, app_name(), [this] {
                // The button's target is not an entry of the list, so the list shows no selection.
                // Only activated is connected, and setting the index from code does not emit it.
                if (cb_jump) cb_jump->setCurrentIndex(-1);
                // A copy: the jump can recalculate and change the governing position.
                const PosTag main = jump_main;
                jump(main);
            });
        });
        jump_row->addWidget(btn_jump);
        cb_jump = new QComboBox(parent);
        cb_jump->setObjectName(QStringLiteral("cb_jump"));
        cb_jump->setEditable(false);
        cb_jump->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // activated comes only from a choice by the user, and also when the same entry is picked
        // again, so one can return to a position after moving the train away.
        connect(cb_jump, &QComboBox::activated, this, [this](int k) { guarded(this, app_name(), [this, k] { _on_jump_list(k); }); });
        jump_row->addWidget(cb_jump);
    }
    QSignalBlocker block(cb_jump);
    cb_jump->clear();
    btn_jump->setVisible(any);
    cb_jump->setVisible(any);
    if (!any) return;
    // Kept as a member so that the button's handler, connected only once, reads the position of
    // the latest result.
    jump_main = governing(*R).main.chk.pos;
    // Strong-axis positions come first, then the weak-axis ones. The list gets its entries in this
    // order, so an index in it is also an index into jump_entries.
    for (const char* axis : {"strong", "weak"})
        for (auto& e : jump_items(*R, axis)) jump_entries.push_back(e);
    int longest = 0;
    QStringList items;
    for (const auto& [text, tag] : jump_entries) {
        items << u8(text);
        longest = std::max<int>(longest, int(items.back().size()));
    }
    cb_jump->addItems(items);
    cb_jump->setCurrentIndex(-1);
    // Sized by the longest entry plus two characters, but at least 14: a longest text of 20 gives
    // 22, one of 8 gives 14.
    cb_jump->setMinimumContentsLength(std::max(14, longest + 2));
}

void CraneApp::_on_jump_list(int index) {
    // The index is -1 when nothing is selected and could also exceed a list that has become
    // shorter; both are ignored.
    if (index < 0 || size_t(index) >= jump_entries.size()) return;
    // A copy: the jump can recalculate, which fills the list again.
    const PosTag tag = jump_entries[size_t(index)].second;
    jump(tag);
}

// Sets direction, position and tab in turn, and draws only when all three agree. Train index 1
// stands for the reversed direction, any other for forward.
void CraneApp::jump(const PosTag& tag) {
    sim_dir = QString::fromUtf8(tag.train == 1 ? DIR_REVERSED : DIR_FORWARD);
    for (const SimControls& s : sim_sets) {
        // Without the block, each box would report the change while the position is still the old
        // one.
        QSignalBlocker b(s.dir);
        s.dir->setCurrentIndex(s.dir->findText(sim_dir));
    }
    set_position(tag.pos);
    jump_tabs();
    _draw_sims();
}

void CraneApp::jump_tabs() {
    // Moving to the simulation is not a change of tab that stops a playing train.
    jumping_ = true;
    // Restores the flag on leaving, even by an exception; if it stayed set, changing tabs would no
    // longer stop a playing train. setCurrentIndex emits its signal before returning, so the flag
    // covers both calls below.
    struct Reset {
        bool& b;
        ~Reset() { b = false; }
    } reset{jumping_};
    // Index 1 is the stress page as long as exactly one tab stands before the four added in
    // build_views. A tab put in front changes this number.
    nb->setCurrentIndex(1);
    nb_stress->setCurrentIndex(0);
}

}  // namespace torvi::crane
