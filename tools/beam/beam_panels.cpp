// The load table and mark consistency panels of the RC beam window, the notices beside the info
// line, and the case rules they rest on (axes, span count, load ties, mark signatures).
#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/prompter.h"
#include "common/screen.h"
#include "common/theme.h"
#include "core/numbers.h"
#include "core/text.h"
#include "tools/beam/beam_app.h"
#include "tools/beam/beam_calc.h"

namespace torvi::beam_app {

using screen::px;

// ---- load table panel ------------------------------------------------------------------

void BeamApp::_build_floor_tab() {
    // The row indexes kept in the list address floor_loads directly, so anything that is not an
    // array, such as a missing value, is replaced by an empty one before the widgets exist.
    if (!floor_loads.is_array()) floor_loads = ojson::array();
    _floor_win = screen::panel_window(this, QStringLiteral("荷重表 - ") + APP_TITLE,
                                      [this] { guarded(this, APP_TITLE, [&] { refresh_floor(); }); }, QStringLiteral("430x400"));
    auto* hold = _floor_win->holder();
    auto* v = new QVBoxLayout();
    // A Qt widget takes one top-level layout and refuses a second, so when the holder already has
    // one the new layout is nested in it. The cast relies on that layout being a box layout.
    if (hold->layout()) static_cast<QBoxLayout*>(hold->layout())->addLayout(v);
    else hold->setLayout(v);
    v->setContentsMargins(px(10), px(10), px(10), px(10));
    auto* t = new QLabel(QStringLiteral("荷重表"), hold);
    t->setFont(font_bold_);
    v->addWidget(t);
    auto* h = new QHBoxLayout();
    v->addLayout(h, 1);
    tv_floor = new QTreeWidget(hold);
    tv_floor->setRootIsDecorated(false);
    tv_floor->setColumnCount(2);
    tv_floor->setHeaderLabels({QStringLiteral("符号"), QStringLiteral("荷重 (kN/m2)")});
    tv_floor->setColumnWidth(0, px(91));
    tv_floor->setColumnWidth(1, px(117));
    // With the last section stretching, the load column would ignore the width set above, and the
    // fixed width computed below from both columns would no longer match it.
    tv_floor->header()->setStretchLastSection(false);
    tv_floor->setSelectionMode(QAbstractItemView::SingleSelection);
    tv_floor->setFixedWidth(px(91) + px(117) + 24);
    tv_floor->setMinimumHeight(tv_floor->fontMetrics().height() * 14);
    connect(tv_floor, &QTreeWidget::itemSelectionChanged, this, [this] { guarded(this, APP_TITLE, [&] { _floor_pick(); }); });
    h->addWidget(tv_floor);
    auto* r = new QVBoxLayout();
    h->addLayout(r);
    auto* g1 = new QHBoxLayout();
    g1->addWidget(new QLabel(QStringLiteral("符号"), hold));
    v_floor_code = new QLineEdit(hold);
    v_floor_code->setFixedWidth(v_floor_code->fontMetrics().averageCharWidth() * 12 + 12);
    g1->addWidget(v_floor_code);
    g1->addStretch(1);
    r->addLayout(g1);
    auto* g2 = new QHBoxLayout();
    g2->addWidget(new QLabel(QStringLiteral("荷重"), hold));
    v_floor_w = new QLineEdit(hold);
    v_floor_w->setAlignment(Qt::AlignRight);
    v_floor_w->setFixedWidth(v_floor_w->fontMetrics().averageCharWidth() * 8 + 12);
    g2->addWidget(v_floor_w);
    g2->addWidget(new QLabel("kN/m2", hold));
    g2->addStretch(1);
    r->addLayout(g2);
    // The mode string names the button and is passed to edit_floor, so all five buttons share one
    // handler. It must be one that edit_floor knows: there, whatever is not add, set, del or up
    // moves the row down.
    auto button = [&](QLayout* lay, const QString& text, const QString& mode, int chars) {
        auto* b = new QPushButton(text, hold);
        b->setObjectName("floor_" + mode);
        b->setMinimumWidth(b->fontMetrics().averageCharWidth() * chars + 12);
        connect(b, &QPushButton::clicked, this, [this, mode] { guarded(this, APP_TITLE, [&] { edit_floor(mode); }); });
        lay->addWidget(b);
    };
    auto* b1 = new QHBoxLayout();
    button(b1, QStringLiteral("追加"), "add", 6);
    button(b1, QStringLiteral("変更"), "set", 6);
    button(b1, QStringLiteral("削除"), "del", 6);
    r->addLayout(b1);
    auto* b2 = new QHBoxLayout();
    button(b2, QStringLiteral("▲ 上へ"), "up", 8);
    button(b2, QStringLiteral("▼ 下へ"), "down", 8);
    r->addLayout(b2);
    auto* note = new QLabel(QStringLiteral("※ 荷重表はデータファイルに保存します\n　（全検討データ共通）。\n※ 荷重形の編集で符号を選ぶと、w に\n　登録値を使用します（変更すると反映）。"),
                            hold);
    note->setFont(font_small_);
    note->setStyleSheet(QStringLiteral("color:#666;"));
    r->addWidget(note);
    r->addStretch(1);
}

// Rebuilds the list from floor_loads and then selects row sel, if it is given and in range. Each
// item stores its array index under Qt::UserRole, which _floor_pick and edit_floor read back, so
// the list has to be rebuilt after any change to the order or number of entries.
void BeamApp::refresh_floor(std::optional<int> sel) {
    refresh([&] {
        if (!tv_floor) return;
        // Clearing the list would otherwise emit itemSelectionChanged and run _floor_pick in the
        // middle of the rebuild. The optional lets the block end before the function does.
        std::optional<QSignalBlocker> block(tv_floor);
        tv_floor->clear();
        for (int i = 0; i < int(floor_loads.size()); ++i) {
            const ojson& e = floor_loads[size_t(i)];
            auto* it = new QTreeWidgetItem(tv_floor);
            it->setData(0, Qt::UserRole, i);
            it->setText(0, QString::fromStdString(beam::text_or(e, "code", "")));
            // An entry whose w is missing or not a number is shown as 0.00. The two trailing
            // spaces keep the right-aligned figure off the column edge.
            it->setText(1, qfmt_fixed(e.contains("w") && e["w"].is_number() ? e["w"].get<double>() : 0.0, 2) + "  ");
            it->setTextAlignment(0, Qt::AlignCenter);
            it->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        }
        // Signals have to be back on here, because the selection below relies on
        // itemSelectionChanged to fill the entries.
        block.reset();
        if (sel && *sel >= 0 && *sel < tv_floor->topLevelItemCount()) {
            // Selecting the row fills the two entries, as a click on it does.
            QTreeWidgetItem* it = tv_floor->topLevelItem(*sel);
            tv_floor->setCurrentItem(it);
            it->setSelected(true);
            tv_floor->scrollToItem(it);
        }
    });
}

// Copies the selected row into the two entries. An empty selection leaves the entries as they are,
// so text typed for a new row is not wiped when a selection is cleared.
void BeamApp::_floor_pick() {
    QList<QTreeWidgetItem*> s = tv_floor->selectedItems();
    if (s.isEmpty()) return;
    const int i = s.front()->data(0, Qt::UserRole).toInt();
    if (i < 0 || i >= int(floor_loads.size())) return;
    const ojson& e = floor_loads[size_t(i)];
    v_floor_code->setText(QString::fromStdString(beam::text_or(e, "code", "")));
    // The value comes from floor_loads and not from the row text, which is rounded to two decimals
    // and padded with spaces.
    v_floor_w->setText(g(e.contains("w") && e["w"].is_number() ? e["w"].get<double>() : 0.0));
}

// Carries out one of the five button actions. Every refusal returns before floor_loads is touched,
// and a successful change falls through to the common tail, which syncs the cases, marks the data
// as changed and redraws.
void BeamApp::edit_floor(const QString& mode) {
    const QString T = QStringLiteral("荷重表");
    QWidget* owner = _floor_win ? static_cast<QWidget*>(_floor_win.data()) : this;
    std::optional<int> sel;
    QList<QTreeWidgetItem*> s = tv_floor->selectedItems();
    if (!s.isEmpty()) sel = s.front()->data(0, Qt::UserRole).toInt();
    std::optional<std::pair<std::string, std::string>> rename;
    std::optional<int> new_sel;
    if (mode == "add" || mode == "set") {
        const QString code = v_floor_code->text().trimmed();
        // The load is parsed before the code is checked, so when both entries are wrong the
        // message about the number is the one shown.
        auto w = parse_number(v_floor_w->text());
        if (!w) {
            prompter().error(owner, T, QStringLiteral("荷重は数値で入力してください。"));
            return;
        }
        if (code.isEmpty()) {
            prompter().error(owner, T, QStringLiteral("符号を入力してください。"));
            return;
        }
        if (mode == "set" && !sel) {
            prompter().info(owner, T, QStringLiteral("変更する行を選択してください。"));
            return;
        }
        // Codes must be unique because loads refer to them by code. A change skips its own row, so
        // row 2 can keep its code and get a new load, while taking the code of row 0 is refused.
        for (int i = 0; i < int(floor_loads.size()); ++i) {
            if (mode == "set" && sel && i == *sel) continue;
            if (beam::text_or(floor_loads[size_t(i)], "code", "") == code.toStdString()) {
                prompter().error(owner, T, QStringLiteral("符号「%1」は登録済みです。").arg(code));
                return;
            }
        }
        ojson e = ojson::object();
        e["code"] = code.toStdString();
        e["w"] = *w;
        if (mode == "add") {
            floor_loads.push_back(e);
            new_sel = int(floor_loads.size()) - 1;
        } else {
            // The old code has to be read before the next statement overwrites the entry. The pair
            // is (old, new) and is also made when only the load changed, in which case both halves
            // are equal.
            rename = std::make_pair(beam::text_or(floor_loads[size_t(*sel)], "code", ""), code.toStdString());
            floor_loads[size_t(*sel)] = e;
            new_sel = sel;
        }
    } else {
        // Delete and move need an existing row. The range test comes first because the index is
        // used below for erase and swap without another check.
        if (!sel || *sel < 0 || *sel >= int(floor_loads.size())) {
            prompter().info(owner, T, QStringLiteral("行を選択してください。"));
            return;
        }
        const int i = *sel;
        if (mode == "del") {
            floor_loads.erase(size_t(i));
            // The row that moved up into the gap is selected, or the new last row when the last
            // one was deleted: with five rows, deleting index 4 leaves four and gives min(4, 3) =
            // 3. An empty table leaves nothing selected.
            if (!floor_loads.empty()) new_sel = std::min(i, int(floor_loads.size()) - 1);
        } else {
            const int j = mode == "up" ? i - 1 : i + 1;
            // Moving the first row up or the last row down returns here, so the data is not marked
            // as changed.
            if (j < 0 || j >= int(floor_loads.size())) return;
            std::swap(floor_loads[size_t(i)], floor_loads[size_t(j)]);
            new_sel = j;
        }
    }
    // The cases get the changed table before load_case runs, so the reloaded case does not work
    // from the old codes and loads. The list is refilled in between, with the row to select again.
    _sync_ltab(rename);
    dirty_ = true;
    _update_title();
    refresh_floor(new_sel);
    load_case();
}

void BeamApp::_sync_ltab(const std::optional<std::pair<std::string, std::string>>& rename) {
    sync_ltab(cases, floor_loads, rename);
}

// ---- mark consistency panel ------------------------------------------------------------

void BeamApp::_build_mark_tab() {
    // The load table window is created here too, so calling this method sets up both panels.
    _build_floor_tab();
    // _mark_panel creates tv_mark, so it has to run before the columns are set. _finish_mark_panel
    // comes last: it puts the tree into the layout returned here and connects sorting and double
    // click.
    QVBoxLayout* v = _mark_panel(QStringLiteral("符号と断面の一覧"));
    tv_mark->setColumnCount(9);
    tv_mark->setHeaderLabels({QStringLiteral("符号"), QStringLiteral("検討"), QStringLiteral("位置"), "B x D",
                              QStringLiteral("dt（上／下）"), QStringLiteral("上端筋（左端／中央／右端）"),
                              QStringLiteral("下端筋（左端／中央／右端）"), QStringLiteral("ST（左端／中央／右端）"),
                              QStringLiteral("不一致箇所")});
    // One width per header label, in the same order. A further column needs a label, a width, the
    // count of 9 here and the loop in _refresh_marks_body.
    const int widths[] = {60, 60, 80, 75, 85, 190, 190, 220, 170};
    for (int c = 0; c < 9; ++c) tv_mark->setColumnWidth(c, px(widths[c]));
    _finish_mark_panel(v, QStringLiteral("同じ符号で断面・dt・配筋が異なる梁を赤字で表示します（左右の端部を入れ替えると一致する場合は同一とみなします）。ダブルクリックでその梁の計算結果へ移動します。"));
}

// Makes the window, the heading row with its check box and summary label, and a tree without
// columns. The returned layout does not hold the tree yet: the caller sets the columns and
// _finish_mark_panel adds it.
QVBoxLayout* BeamApp::_mark_panel(const QString& heading) {
    _mark_win = screen::panel_window(this, QStringLiteral("整合確認 - ") + APP_TITLE,
                                     [this] { guarded(this, APP_TITLE, [&] { refresh_marks(); }); });
    auto* hold = _mark_win->holder();
    auto* v = new QVBoxLayout();
    if (hold->layout()) static_cast<QBoxLayout*>(hold->layout())->addLayout(v);
    else hold->setLayout(v);
    v->setContentsMargins(px(10), px(10), px(10), px(10));
    auto* h = new QHBoxLayout();
    auto* t = new QLabel(heading, hold);
    t->setFont(font_bold_);
    h->addWidget(t);
    cb_mark_all = new QCheckBox(QStringLiteral("すべての検討データを対象にする"), hold);
    // Set before the signal is connected, so the initial state does not start a refresh while the
    // tree is not yet made.
    cb_mark_all->setChecked(true);
    connect(cb_mark_all, &QCheckBox::toggled, this, [this] { guarded(this, APP_TITLE, [&] { refresh_marks(); }); });
    h->addWidget(cb_mark_all);
    h->addStretch(1);
    lbl_mark_sum = new QLabel(hold);
    h->addWidget(lbl_mark_sum);
    v->addLayout(h);
    tv_mark = new QTreeWidget(hold);
    tv_mark->setRootIsDecorated(false);
    return v;
}

void BeamApp::_finish_mark_panel(QVBoxLayout* v, const QString& note_text) {
    QWidget* hold = _mark_win->holder();
    tv_mark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // These two names are the tags that _refresh_marks_body gives its rows. One sets the text
    // colour and the other the background, so a group heading with a mismatch can carry both.
    screen::tag_configure(tv_mark, "ng", QColor(), QColor(FG_NG));
    screen::tag_configure(tv_mark, "grp", QColor("#f0f3f8"));
    // The callback fills the list again through refresh_marks, so a change of sort order is
    // applied by a rebuild.
    screen::make_sortable(tv_mark, [this] { guarded(this, APP_TITLE, [&] { refresh_marks(); }); });
    connect(tv_mark, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* it) { guarded(this, APP_TITLE, [&] { _on_mark_dclick(it); }); });
    v->addWidget(tv_mark, 1);
    auto* note = new QLabel(note_text, hold);
    note->setWordWrap(true);
    note->setMaximumWidth(px(800));
    note->setStyleSheet(QStringLiteral("color:#666;"));
    v->addWidget(note);
}

// Gives the case indexes to compare: every stored case when the box is ticked, otherwise just the
// open one. The indexes refer to cases, as _go_to_span expects.
std::vector<int> BeamApp::_mark_targets() const {
    std::vector<int> targets;
    if (cb_mark_all->isChecked())
        for (int i = 0; i < int(cases.size()); ++i) targets.push_back(i);
    else
        targets.push_back(idx_);
    return targets;
}

// Fills the tree and the summary label. The first `centred` columns are centred item by item,
// which is possible only once the items exist, so the insertion comes first.
void BeamApp::_fill_mark_list(const std::vector<screen::ListGroup>& groups, int centred, int nbad) {
    screen::insert_groups(tv_mark, groups);
    for (int r = 0; r < tv_mark->topLevelItemCount(); ++r)
        for (int c = 0; c < centred; ++c) tv_mark->topLevelItem(r)->setTextAlignment(c, Qt::AlignCenter);
    if (nbad > 0) {
        lbl_mark_sum->setText(QStringLiteral("不一致 %1 本").arg(nbad));
        lbl_mark_sum->setStyleSheet(QStringLiteral("color:%1;").arg(FG_NG));
    } else {
        lbl_mark_sum->setText(QStringLiteral("不一致なし"));
        lbl_mark_sum->setStyleSheet(QStringLiteral("color:%1;").arg(FG_OK));
    }
}

// Opens span si of case ci on the given tab. The case is reloaded only when it differs from the
// open one, with idx_ and cur set beforehand so that load_case already sees the target. The main
// window is then raised above the panel that was clicked.
void BeamApp::_go_to_span(int ci, int si, int tab) {
    if (ci != idx_) {
        idx_ = ci;
        cur = si;
        load_case();
    }
    select_span(si);
    nb->setCurrentIndex(tab);
    raise();
    activateWindow();
}

void BeamApp::refresh_marks() {
    // The lists live in panel windows: only those are recoloured.
    refresh_panels([this] { _refresh_marks_body(); });
}

void BeamApp::_refresh_marks_body() {
    // While the panel is closed or not shown no report is computed, which spares comparing all the
    // cases on each refresh.
    if (!_mark_win || !screen::shown(_mark_win.data()) || !tv_mark) return;
    const MarkReport rep = mark_report(cases, _mark_targets());
    std::vector<screen::ListGroup> groups;
    for (const MarkGroup& gr : rep.groups) {
        screen::ListGroup lg;
        lg.mark = gr.mark;
        lg.values = gr.header.values;
        lg.tags = gr.header.ng ? QStringList{"grp", "ng"} : QStringList{"grp"};
        // The id of a member row has to read "case:span", since _on_mark_dclick splits it at the
        // colon to find the beam.
        for (const MarkRow& m : gr.members) lg.rows.push_back({m.id, m.values, m.ng ? QStringList{"ng"} : QStringList{}});
        groups.push_back(lg);
    }
    // Column 8 holds the text of the mismatches and stays left-aligned. The eight before it are
    // centred, matching the count passed to _fill_mark_list.
    for (int c = 0; c < 9; ++c)
        if (QTreeWidgetItem* hi = tv_mark->headerItem()) hi->setTextAlignment(c, c == 8 ? Qt::AlignLeft : Qt::AlignCenter);
    _fill_mark_list(groups, 8, rep.nbad);
}

// Jumps to the beam of a member row. The id "3:1" means index 3 in cases and span index 1, both
// counted from 0. An id without a colon does not name a beam, so the click does nothing.
void BeamApp::_on_mark_dclick(QTreeWidgetItem* item) {
    if (!item) return;
    const QString id = item->data(0, Qt::UserRole).toString();
    if (!id.contains(':')) return;
    const int ci = id.section(':', 0, 0).toInt();
    const int si = id.section(':', 1, 1).toInt();
    if (ci < 0 || ci >= int(cases.size())) return;
    _go_to_span(ci, si, 2);
}

// ---- notices and info ------------------------------------------------------------------

std::vector<std::pair<QString, QString>> BeamApp::_extra_notices() { return {}; }

// Names the spans of the open case without a mark. A mark made up of spaces counts as missing
// because the text is trimmed first.
QStringList BeamApp::_missing_marks() {
    QStringList out;
    for (int i = 0; i < nspans(); ++i)
        if (QString::fromStdString(beam::text_or(case_()["spans"][size_t(i)], "mark", "")).trimmed().isEmpty())
            out << qspan_name(case_(), i);
    return out;
}

// Writes the short notices beside the info line. The first half of an _extra_notices pair goes
// here and the second half into _info_text. With nothing to report the label becomes empty, which
// removes an earlier warning.
void BeamApp::_refresh_markwarn() {
    if (!lbl_markwarn) return;
    QStringList parts;
    for (const auto& n : _extra_notices()) parts << n.first;
    const QStringList miss = _missing_marks();
    if (!miss.isEmpty()) {
        // The label has room for a few names: six unmarked spans give the count 6, four names and
        // an ellipsis, while exactly four are listed without one. _info_text lists them in full.
        QString names = miss.mid(0, 4).join(QStringLiteral("、"));
        if (miss.size() > 4) names += QStringLiteral("…");
        parts << QStringLiteral("符号の入力が無い梁 %1本（%2）").arg(miss.size()).arg(names);
    }
    lbl_markwarn->setText(parts.join(QStringLiteral("　")));
}

// Joins the result lines, the extra notices, the load notes and the unmarked beams, each block set
// off by a blank line. The sentence that all checks are met stands for an empty info list and does
// not stop the later blocks from being added.
QString BeamApp::_info_text(const QStringList& info) {
    QString t = info.isEmpty() ? QStringLiteral("すべての検討項目を満足しています。") : info.join("\n");
    for (const auto& n : _extra_notices()) t += "\n\n" + n.second;
    const QStringList notes = _load_notes();
    if (!notes.isEmpty()) t += QStringLiteral("\n\n荷重の注意：\n") + notes.join("\n");
    const QStringList miss = _missing_marks();
    if (!miss.isEmpty()) t += QStringLiteral("\n\n符号の入力が無い梁：") + miss.join(QStringLiteral("、"));
    return t;
}

void BeamApp::show_info() {
    if (!calc) return;
    QStringList info;
    for (const std::string& l : calc->info) info << QString::fromStdString(l);
    prompter().info(this, APP_TITLE, _info_text(info));
}

}  // namespace torvi::beam_app
