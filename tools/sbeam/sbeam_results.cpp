// The steel beam window's result views: the 計算結果 tab (section box, links, results list and
// the two moment canvases), the 計算過程 tab, the all-sizes list, the fixing of the automatic
// sizes, the slenderness notice and the mark consistency window. What they show comes from
// sbeam_view; this file puts it on the screen.
#include <algorithm>
#include <cmath>
#include <optional>

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/prompter.h"
#include "common/screen.h"
#include "common/text_lines.h"
#include "common/tree_rows.h"
#include "common/theme.h"
#include "tools/beam/beam_canvas.h"
#include "tools/sbeam/sbeam_app.h"
#include "tools/sbeam/sbeam_canvas.h"
#include "tools/sbeam/steel_process.h"

namespace torvi::sbeam_app {

using screen::px;

namespace {

// Hint label in grey. A null font leaves the label on the font it inherits; a given one is copied
// into the label, so the pointer need not outlive the call.
QLabel* grey(QWidget* parent, const QString& text, const QFont* font = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color:#666;"));
    if (font) l->setFont(*font);
    return l;
}

}  // namespace

// ---- 計算結果 ---------------------------------------------------------------------------

void SBeamApp::_build_result_views(QWidget* tab, QVBoxLayout* left, QHBoxLayout* body) {
    // Section box of the shown span: three items a row, caption, value and unit.
    auto* box = new QGroupBox(QStringLiteral("断面性能・許容応力度（この梁）"), tab);
    auto* g = new QGridLayout(box);
    g->setContentsMargins(px(8), px(6), px(8), px(6));
    g->setHorizontalSpacing(px(4));
    struct Item {
        const char* key;
        const char* caption;
        const char* unit;
    };
    // The keys have to match those filled by sbeam_view::section_box, since _show_section_values
    // looks each one up by name and leaves the cell blank when it is not found. The entry with
    // empty strings is a gap: it is item 8, the last place of the third row, so that the stresses
    // from ft on start a row of their own.
    static const Item items[] = {{"A", "A", "cm2"},    {"Ix", "Ix", "cm4"},  {"Iy", "Iy", "cm4"},
                                 {"Aw", "Aw", "cm2"},  {"Zx", "Zx", "cm3"},  {"Zy", "Zy", "cm3"},
                                 {"lam", "λ", ""},     {"iy", "iy", "cm"},   {"", "", ""},
                                 {"ft", "ft", "N/mm2"}, {"fb", "fb", "N/mm2"}, {"fc", "fc", "N/mm2"},
                                 {"fs", "fs", "N/mm2"}};
    int n = 0;
    for (const Item& it : items) {
        // An item takes three grid columns, for caption, value and unit. Item 7 (iy), for example,
        // lands in row 2 with its caption in column 3, its value in column 4 and its unit in
        // column 5.
        const int row = n / 3, col = (n % 3) * 3;
        ++n;
        // The counter has already moved on, so a skipped entry still uses up its place in the
        // grid.
        if (!*it.key) continue;
        g->addWidget(new QLabel(QString::fromUtf8(it.caption), box), row, col);
        auto* v = new QLabel(box);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        v->setAutoFillBackground(true);
        theme::set_style_sheet(v, QStringLiteral("background:white; color:black; padding:0 2px;"));
        // A fixed width of about seven characters keeps the grid from shifting when the shown span
        // changes and its values get longer or shorter.
        v->setFixedWidth(v->fontMetrics().averageCharWidth() * 7 + px(6));
        g->addWidget(v, row, col + 1);
        g->addWidget(grey(box, QString::fromUtf8(it.unit), &font_small_), row, col + 2);
        rs[QString::fromLatin1(it.key)] = v;
    }
    lbl_zx_note = grey(box, QString(), &font_small_);
    // The first row below the items: 13 entries give (13 + 2) / 3 = 5, after rows 0 to 4. The note
    // spans all nine columns, three items of three.
    g->addWidget(lbl_zx_note, (n + 2) / 3, 0, 1, 9);
    left->addWidget(box);
    left->addStretch(1);

    auto* right = new QWidget(tab);
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(px(10), 0, 0, 0);
    auto* head = new QLabel(QStringLiteral("応力計算と変位計算の結果（全スパン）"), right);
    head->setFont(font_bold_);
    rv->addWidget(head);
    auto* links = new QHBoxLayout();
    lnk_all_sizes = beam_app::link(right, QStringLiteral("全形鋼の計算結果の一覧表示（この梁）"),
                                   [this] { guarded(this, APP_TITLE, [&] { show_all_sizes(); }); });
    lnk_predict_all = beam_app::link(right, QStringLiteral("自動設定の断面を確定（すべての梁）"),
                                     [this] { guarded(this, APP_TITLE, [&] { predict_all(); }); });
    links->addWidget(lnk_all_sizes);
    links->addSpacing(px(16));
    links->addWidget(lnk_predict_all);
    links->addStretch(1);
    rv->addLayout(links);

    tv_res = new QTreeWidget(right);
    tv_res->setRootIsDecorated(false);
    tv_res->setColumnCount(7);
    tv_res->setHeaderLabels({QStringLiteral("スパン"), QStringLiteral("符号"), QStringLiteral("部材"),
                             QStringLiteral("母材"), QStringLiteral("ボルト"), QStringLiteral("δ/L"),
                             QStringLiteral("判定")});
    const int widths[] = {60, 60, 140, 52, 52, 58, 42};
    for (int c = 0; c < 7; ++c) {
        tv_res->setColumnWidth(c, px(widths[c]));
        tv_res->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    }
    screen::fit_columns(tv_res);
    tv_res->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int line = std::max(screen::list_row_height(), tv_res->fontMetrics().height() + 4);
    // Room for four rows, the header and the frame. Further spans are reached with the scroll bar,
    // which is always present so that the columns keep their width.
    tv_res->setFixedHeight(line * 4 + tv_res->header()->sizeHint().height() + 2 * tv_res->frameWidth());
    // Selecting a row by hand leads to _on_res_select. _fill_results blocks this signal while it
    // refills the list.
    connect(tv_res, &QTreeWidget::itemSelectionChanged, this,
            [this] { guarded(this, APP_TITLE, [&] { _on_res_select(); }); });
    rv->addWidget(tv_res);

    _heading_row(right, rv, QStringLiteral("曲げ応力図"),
                 QStringLiteral("M kN.m  R：支点反力 kN  ▼：検定位置（クリックで梁を選択）"));
    nb_moment = new QTabWidget(right);
    // One canvas per axis, kept in cv_ms under 's' (strong) and 'w' (weak). The click handler
    // captures the axis by value because the loop variable is gone by the time a click arrives.
    for (char axis : {'s', 'w'}) {
        auto* scroll = new beam_app::MomentScroll(nb_moment, [this] { guarded(this, APP_TITLE, [&] { _draw_moment(); }); });
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // _draw_on sets the canvas size itself from the view width and the diagram height; a
        // resizable widget would have that size overridden by the scroll area.
        scroll->setWidgetResizable(false);
        scroll->setMinimumSize(px(300), px(160));
        auto* cv = new SteelMomentCanvas(scroll, [this, axis](const QPointF& p) {
            guarded(this, APP_TITLE, [&] { _on_moment_click(p, axis); });
        });
        cv->bold = font_bold_;
        cv->small = font_small_;
        cv->resize(px(300), px(160));
        scroll->setWidget(cv);
        cv_ms[axis] = cv;
        nb_moment->addTab(scroll, axis == 's' ? QStringLiteral("強軸") : QStringLiteral("弱軸"));
    }
    // The strong-axis canvas doubles as the general moment canvas, and _draw_moment_body takes the
    // shared span hit areas from it.
    cv_m = cv_ms['s'];
    moment_canvas = cv_m;
    rv->addWidget(nb_moment, 1);
    body->addWidget(right, 1);
}

// Refills the results list from sbeam_view::result_rows, one row per span, and selects the row of
// the current span again. Without a result the list is left empty.
void SBeamApp::_fill_results() {
    if (!tv_res) return;
    // Changing the rows and the current item would otherwise emit itemSelectionChanged and run
    // _on_res_select in the middle of the refill. The block ends with the function, on the early
    // return as well.
    QSignalBlocker block(tv_res);
    if (!sresult) {
        tv_res->clear();
        return;
    }
    const std::vector<sbeam_view::ResultRow> rows = sbeam_view::result_rows(case_(), *sresult);
    std::vector<QStringList> texts;
    for (const sbeam_view::ResultRow& r : rows) texts.push_back(r.values);
    const std::vector<QTreeWidgetItem*> items = set_tree_rows(tv_res, texts);
    const QBrush band{QColor("#f3f6fb")}, red{QColor(FG_NG)};
    for (size_t i = 0; i < rows.size(); ++i) {
        const sbeam_view::ResultRow& r = rows[i];
        QTreeWidgetItem* it = items[i];
        // The id is the span index as text, which is also what the comparison with cur below
        // relies on.
        it->setData(0, Qt::UserRole, r.id);
        for (int c = 0; c < int(r.values.size()); ++c) it->setTextAlignment(c, Qt::AlignCenter);
        // Both brushes are set on each row, with null where the colour does not apply, so banding
        // and the NG colour are decided anew at every fill.
        row_brush(it, Qt::BackgroundRole, r.odd ? &band : nullptr);
        row_brush(it, Qt::ForegroundRole, r.ng ? &red : nullptr);
        if (r.id == QString::number(cur)) tv_res->setCurrentItem(it);
    }
}

void SBeamApp::_show_section_values() {
    // Each value written once (empty without a result), so that a value that stays is not
    // repainted.
    std::optional<sbeam_view::SectionBox> b;
    // cur can lie outside the spans of the result, for instance when no span is selected; the box
    // then stays empty instead of reading past the list.
    if (sresult && cur >= 0 && cur < int(sresult->spans.size())) b = sbeam_view::section_box(sresult->spans[size_t(cur)].chk);
    for (auto& [key, l] : rs) {
        theme::set_style_sheet(l, QStringLiteral("background:white; color:black; padding:0 2px;"));
        QString text;
        if (b)
            if (const auto v = b->values.find(key.toStdString()); v != b->values.end()) text = v->second;
        l->setText(text);
    }
    if (lbl_zx_note) lbl_zx_note->setText(b ? b->note : QString());
}

// ---- moment diagrams ------------------------------------------------------------------------

void SBeamApp::_draw_moment_body() {
    // Both axes are redrawn together, whichever tab is in front. The shared hit list is emptied
    // first and then taken from the strong-axis canvas alone; clicks on a canvas use that canvas's
    // own diagram through span_at.
    _span_hits.clear();
    for (auto& [axis, cv] : cv_ms) _draw_on(cv, axis);
    if (cv_m) _span_hits = cv_m->diagram().hits;
}

// Lays out and sizes the diagram of one axis. The result passes through sbeam_view::build_diagram,
// which does the geometry without widgets, and the canvas then takes the size the diagram asks
// for.
void SBeamApp::_draw_on(SteelMomentCanvas* cv, char axis) {
    if (!cv) return;
    cv->bold = font_bold_;
    cv->small = font_small_;
    // A widget inside a scroll area is a child of the viewport, and the viewport is a child of the
    // area, hence the two steps up. If the cast fails, the canvas's own width is used.
    auto* area = qobject_cast<QScrollArea*>(cv->parentWidget() ? cv->parentWidget()->parentWidget() : nullptr);
    const double W = std::max(300, area ? area->viewport()->width() : cv->width());
    // The canvas is white down to the bottom of its view even when the diagram is shorter.
    const int view_h = area ? area->viewport()->height() : 0;
    if (!sresult) {
        // A diagram left from an earlier valid input must not stay visible next to an input error,
        // so it is cleared and the canvas shrinks back to its basic height.
        cv->clear_diagram();
        cv->resize(int(W), std::max(view_h, px(160)));
        return;
    }
    // Distances for the layout in screen pixels, scaled by px. The text sizes come from the small
    // font that the canvas is also given, so the overlap test on the mark texts works with that
    // font's widths.
    sbeam_view::DiagramMetrics m;
    m.row_h = px(140);
    m.top = px(18);
    m.tri_top = px(4);
    m.tri_bottom = px(14);
    m.tri_w = px(10);
    m.text_dx = px(7);
    m.text_dy = px(2);
    const QFontMetricsF fm(font_small_);
    m.line_h = fm.lineSpacing();
    // The lambda holds its own copy of the font metrics, so it does not depend on the local
    // variable.
    m.text_w = [fm](const QString& t) { return fm.horizontalAdvance(t); };
    cv->shown = cur;
    cv->set_diagram(sbeam_view::build_diagram(case_(), *sresult, axis, W, m));
    // Rounded up so that a fractional diagram height does not lose its last pixel row, and never
    // lower than the visible area.
    cv->resize(int(W), std::max(view_h, int(std::ceil(cv->diagram().height))));
}

// Hit test on the canvas that was clicked. A negative span means that the point lies on none, and
// the selection stays as it is.
void SBeamApp::_on_moment_click(const QPointF& pos, char axis) {
    auto it = cv_ms.find(axis);
    if (it == cv_ms.end() || !it->second) return;
    const int s = it->second->span_at(pos);
    if (s >= 0) select_span(s);
}

// ---- notices, all sizes, fixing the automatic sizes -------------------------------------------

std::vector<std::pair<QString, QString>> SBeamApp::_extra_notices() {
    if (!sresult) return {};
    if (auto n = sbeam_view::slenderness_notice(case_(), *sresult)) return {*n};
    return {};
}

// Opens the list of sizes only; a size is set when the user double-clicks a row there.
void SBeamApp::predict_one() { show_all_sizes(); }

void SBeamApp::show_all_sizes() {
    // The rows are missing without a result, for a span outside the result and for a section
    // family that has no table. These cases all end in the same message and open no window.
    std::optional<std::vector<sbeam_view::SizeRow>> rows;
    if (sresult) rows = sbeam_view::all_size_rows(case_(), *sresult, size_t(std::max(0, cur)));
    if (!rows) {
        prompter().info(this, APP_NAME, QStringLiteral("一覧表示は H-細幅・中幅・広幅 で使用できます。"));
        return;
    }
    // One list at a time: the earlier one is closed before tv_sizes and _sizes_win are pointed at
    // the new dialog, which deletes itself when closed.
    if (_sizes_win) _sizes_win->close();
    auto* dlg = new QDialog(this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowTitle(sbeam_view::all_sizes_title(case_(), size_t(cur)));
    auto* v = new QVBoxLayout(dlg);
    tv_sizes = new QTreeWidget(dlg);
    tv_sizes->setRootIsDecorated(false);
    tv_sizes->setColumnCount(7);
    tv_sizes->setHeaderLabels({QStringLiteral("断面"), QStringLiteral("自重 kN/m"), QStringLiteral("M"),
                               QStringLiteral("M+N"), QStringLiteral("Q"), QStringLiteral("δ/L"),
                               QStringLiteral("判定")});
    const int widths[] = {190, 80, 70, 70, 70, 80, 60};
    int total = 0;
    for (int c = 0; c < 7; ++c) {
        tv_sizes->setColumnWidth(c, px(widths[c]));
        total += px(widths[c]);
        tv_sizes->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    }
    tv_sizes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (const sbeam_view::SizeRow& r : *rows) {
        auto* it = new QTreeWidgetItem(tv_sizes, r.values);
        // The plain section label is kept on the row because it is exactly the text that
        // _adopt_size stores in the case.
        it->setData(0, Qt::UserRole, r.label);
        for (int c = 0; c < 7; ++c) {
            it->setTextAlignment(c, Qt::AlignCenter);
            if (r.ng) it->setForeground(c, theme::map_color(QColor(FG_NG)));
        }
    }
    // The window asks for the height of its rows up to 24 of them; a table of 40 sizes shows 24
    // and scrolls to the rest.
    const int visible = std::min<int>(24, int(rows->size()));
    const int line = std::max(screen::list_row_height(), tv_sizes->fontMetrics().height() + 4);
    tv_sizes->setMinimumSize(total + tv_sizes->verticalScrollBar()->sizeHint().width() + 4,
                             line * visible + tv_sizes->header()->sizeHint().height() + 2 * tv_sizes->frameWidth());
    v->addWidget(tv_sizes, 1);
    v->addWidget(grey(dlg, QStringLiteral("ダブルクリックでその断面を採用（連続支持は剛性が変わるため再計算します）")));
    // The dialog is not modal, so the selection can move to another span while it is open. The
    // copy makes a double click set the span the list was calculated for, not the one selected by
    // then.
    const int span = cur;
    connect(tv_sizes, &QTreeWidget::itemDoubleClicked, this, [this, span](QTreeWidgetItem* it) {
        guarded(this, APP_TITLE, [&] { _adopt_size(span, it ? it->data(0, Qt::UserRole).toString() : QString()); });
    });
    _sizes_win = dlg;
    dlg->show();
}

// Stores the chosen section in the span and reloads the case, since a new stiffness can change the
// moments of a continuous beam. An empty label or a span index outside the current case leaves
// everything untouched.
void SBeamApp::_adopt_size(int span, const QString& label) {
    if (label.isEmpty() || span < 0 || span >= nspans()) return;
    case_()["spans"][size_t(span)]["size"] = label.toStdString();
    if (_sizes_win) _sizes_win->close();
    dirty_ = true;
    _update_title();
    load_case();
}

// Writes the automatically chosen sizes into the case as fixed ones. The case is marked as changed
// and reloaded only if at least one span was fixed; the message appears in both cases, with the
// count or with the remark that no span is automatic.
void SBeamApp::predict_all() {
    if (!sresult) return;
    const int n = sbeam_view::fix_auto_sizes(case_(), *sresult);
    if (n > 0) {
        dirty_ = true;
        _update_title();
        load_case();
    }
    prompter().info(this, APP_NAME, sbeam_view::fix_auto_message(n));
}

// ---- 計算過程 ---------------------------------------------------------------------------

void SBeamApp::_build_process_page() {
    auto* tab = new QWidget(nb);
    nb->addTab(tab, QStringLiteral("計算過程"));
    auto* v = new QVBoxLayout(tab);
    v->setContentsMargins(px(10), px(10), px(10), px(10));
    auto* h = new QHBoxLayout();
    auto* t = new QLabel(QStringLiteral("計算過程（計算書に記載しない途中計算）"), tab);
    t->setFont(font_bold_);
    h->addWidget(t);
    v_proc_all = new QCheckBox(QStringLiteral("すべての梁を表示"), tab);
    connect(v_proc_all, &QCheckBox::toggled, this, [this] { guarded(this, APP_TITLE, [&] { _show_process(); }); });
    h->addWidget(v_proc_all);
    h->addStretch(1);
    v->addLayout(h);
    txt_proc = new QTextEdit(tab);
    txt_proc->setReadOnly(true);
    // Calculation lines keep their own breaks; a long one is reached with the horizontal scroll
    // bar.
    txt_proc->setLineWrapMode(QTextEdit::NoWrap);
    txt_proc->setFrameShape(QFrame::NoFrame);
    // Inner margins 8 across and 6 down, the document's own margin taken off.
    txt_proc->setStyleSheet(QStringLiteral("QTextEdit{background:white; padding:%1px %2px;}").arg(px(6)).arg(px(8)));
    txt_proc->document()->setDocumentMargin(0);
    txt_proc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txt_proc->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    v->addWidget(txt_proc, 1);
}

// Rebuilds the text of the calculation steps from the current result. Each line arrives with a tag
// that picks its format, and an unknown tag gives plain text.
void SBeamApp::_show_process() {
    if (!txt_proc) return;
    std::vector<sbeam::ProcessLine> lines;
    if (sresult) {
        // An empty optional asks for all spans. With the box unticked it holds the current span
        // alone, so cur = 2 gives the list {2}; a negative cur falls back to the first span.
        std::optional<std::vector<size_t>> idx;
        if (!(v_proc_all && v_proc_all->isChecked())) idx = std::vector<size_t>{size_t(std::max(0, cur))};
        lines = sbeam::process_lines(case_(), *sresult, idx);
    } else {
        lines.push_back({"入力エラーのため計算できません。", "ng"});
    }
    std::vector<TextLine> text;
    text.reserve(lines.size());
    for (const sbeam::ProcessLine& l : lines) {
        QTextBlockFormat bf;
        QTextCharFormat cf;
        // The font goes in first: setFont writes all font properties, weight included, and would
        // undo the bold of the headings if it came later.
        cf.setFont(txt_proc->font());
        if (l.tag == "h1") {
            bf.setTopMargin(8);
            cf.setFontWeight(QFont::Bold);
            cf.setForeground(theme::map_color(QColor(FG_LINK)));
        } else if (l.tag == "h2") {
            bf.setTopMargin(4);
            cf.setFontWeight(QFont::Bold);
        } else if (l.tag == "ng") {
            cf.setForeground(theme::map_color(QColor(FG_NG)));
        } else if (l.tag == "note") {
            cf.setForeground(theme::map_color(QColor("#555")));
        }
        text.push_back({QString::fromStdString(l.text), cf, bf});
    }
    set_text_lines(txt_proc, text);
}

// ---- mark consistency ---------------------------------------------------------------------

void SBeamApp::_build_mark_tab() {
    // The panel has to exist before the lines below, which set up its list tv_mark. The pages for
    // calculation steps, joints, standard joints and floor are built at the end of this same
    // function.
    QVBoxLayout* v = _mark_panel(QStringLiteral("符号・断面・ボルトの一覧"));
    tv_mark->setColumnCount(6);
    tv_mark->setHeaderLabels({QStringLiteral("符号"), QStringLiteral("検討"), QStringLiteral("位置"),
                              QStringLiteral("断面"), QStringLiteral("端部ボルト"), QStringLiteral("不一致箇所")});
    const int widths[] = {70, 130, 60, 170, 80, 120};
    for (int c = 0; c < 6; ++c) {
        tv_mark->setColumnWidth(c, px(widths[c] * 1.3));
        // The last column holds the names of the differing items, text of varying length, and is
        // therefore set to the left.
        tv_mark->headerItem()->setTextAlignment(c, c == 5 ? Qt::AlignLeft : Qt::AlignCenter);
    }
    const int line = std::max(screen::list_row_height(), tv_mark->fontMetrics().height() + 4);
    tv_mark->setMinimumHeight(line * 14 + tv_mark->header()->sizeHint().height());
    _finish_mark_panel(v, QStringLiteral("同じ符号で断面・端部ボルトが異なる梁を赤字で表示します（端部ボルトの検討を省略した梁はボルトを判定しません）。ダブルクリックでその梁の計算結果へ移動します。"));

    _build_process_page();
    _build_joint_tab();
    _build_std_tab();
    _build_floor_tab();
}

// Adapter for callers with a signed index: a negative one is taken as the first span.
sbeam_view::MarkItems SBeamApp::_s_signature(const ojson& c, int i, const QString& label) const {
    return sbeam_view::_s_signature(c, size_t(std::max(0, i)), label.toStdString());
}

// Result of one case for the lists of a refresh, or null for an index outside the cases or a
// calculation that failed. A failure is stored too, so a faulty case is tried once per pass. The
// pointer leads into _calc_cache and holds only until the entry is replaced or the pass ends.
const sbeam::SteelResult* SBeamApp::_case_result(int ci) {
    if (ci < 0 || ci >= int(cases.size())) return nullptr;
    auto it = _calc_cache.find(ci);
    // Outside a pass a stored result may be older than the inputs, so it is calculated again and
    // replaces the entry.
    if (it == _calc_cache.end() || !_marks_pass)
        it = _calc_cache.insert_or_assign(ci, sbeam_view::calc_or_none(cases[size_t(ci)])).first;
    return it->second ? &*it->second : nullptr;
}

void SBeamApp::_refresh_marks_body() {
    // One pass: each case is calculated at most once, and every list shown takes that result.
    _calc_cache.clear();
    _marks_pass = true;
    // Ends the pass on every way out, the early return and exceptions included. If the flag stayed
    // set, later calls of _case_result would hand out results from before an edit.
    struct EndPass {
        SBeamApp* w;
        ~EndPass() {
            w->_marks_pass = false;
            w->_calc_cache.clear();
        }
    } end_pass{this};
    refresh_joints();
    if (_std_win && screen::shown(_std_win.data())) {
        try {
            refresh_std();
        } catch (...) {
            // A failure of the standard joint list leaves the other lists to refresh.
        }
    }
    // With the mark window closed or hidden there is nothing to fill, and the cases are not
    // calculated for it.
    if (!_mark_win || !screen::shown(_mark_win.data()) || !tv_mark) return;
    tv_mark->clear();
    const sbeam_view::MarkList list =
        sbeam_view::mark_list(cases, _mark_targets(), [this](int ci) { return _case_result(ci); });
    std::vector<screen::ListGroup> groups;
    for (const sbeam_view::MarkGroup& g : list.groups) {
        screen::ListGroup lg;
        lg.mark = g.mark;
        lg.values = g.values;
        lg.tags = g.ng ? QStringList{"grp", "ng"} : QStringList{"grp"};
        // The row id has the form "case:span" and is read back by sbeam_view::mark_target on a
        // double click.
        for (const sbeam_view::MarkRow& r : g.rows) lg.rows.push_back({r.id, r.values, r.ng ? QStringList{"ng"} : QStringList{}});
        groups.push_back(std::move(lg));
    }
    _fill_mark_list(groups, 5, list.nbad);
}

void SBeamApp::_on_mark_dclick(QTreeWidgetItem* item) {
    if (!item) return;
    // A row whose id is not of the form "case:span" gives no target, and the double click does
    // nothing.
    const auto target = sbeam_view::mark_target(item->data(0, Qt::UserRole).toString());
    if (!target) return;
    const auto [ci, si] = *target;
    // A row left from before a deletion or reordering may name a case or span that is gone.
    if (ci >= int(cases.size())) return;
    const ojson& c = cases[size_t(ci)];
    if (!c.contains("spans") || !c["spans"].is_array() || si >= int(c["spans"].size())) return;
    // 計算結果 is the second tab.
    _go_to_span(ci, si, 1);
}

}  // namespace torvi::sbeam_app
