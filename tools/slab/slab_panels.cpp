// The slab window's views over every case: the ratio list, the bar prediction, the mark
// consistency panel and the bar adjustment panel with its bulk edit and undo; and the report.
#include <algorithm>
#include <exception>
#include <set>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/prompter.h"
#include "common/screen.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "core/text.h"
#include "tools/slab/slab_app.h"
#include "tools/slab/slab_report.h"

namespace torvi::slab {

using screen::px;

namespace {

// These two overloads both decode UTF-8: one takes the std::string held in a case, the other the
// string_view entries of POSITIONS and constants such as NONE.
QString q(const std::string& s) { return QString::fromStdString(s); }
QString q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
QString f(double x, int decimals) { return qfmt_fixed(x, decimals); }

const QString ADJ_TITLE = QStringLiteral("配筋調整");
const QString FG_OK = QStringLiteral("#0a7a2a");
// Stands in for an empty mark in both panels. Its opening "（" is what order_groups looks for, so a
// text without that bracket would be sorted among the real marks in the adjustment panel.
const QString NO_MARK = QStringLiteral("（符号なし）");

// A stored spacing is either a number or a text such as AUTO. Anything that is not a number comes
// back as 0, so the callers need no type check of their own.
double spacing_number(const ojson& s) { return s.is_number() ? s.get<double>() : 0.0; }

// A case read from its stored form; a record that does not read gives a default case with the
// stored title, so that its row still names it.
std::pair<SlabInput, bool> read_case(const ojson& d) {
    // The bool tells the callers whether the data is real. A false one must not be calculated,
    // because the default case would give plausible figures under the stored title.
    try {
        return {SlabInput::from_dict(d), true};
    } catch (const std::exception&) {
        SlabInput c;
        // Each test guards the next: contains and the index need an object, and get needs a
        // string. A title of another type gives an empty text instead of a second exception inside
        // the handler.
        c.title = d.is_object() && d.contains("title") && d["title"].is_string() ? d["title"].get<std::string>() : std::string();
        return {c, false};
    }
}

// Groups in natural order of their key, those whose key begins with "（" last.
template <class T>
void order_groups(std::vector<std::pair<QString, T>>& groups) {
    // The sort is stable, so groups that compare equal keep the order in which their first case
    // was met. Keys that both begin with the bracket count as equal.
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        const bool la = a.first.startsWith(QStringLiteral("（")), lb = b.first.startsWith(QStringLiteral("（"));
        // With a = "（符号なし）" and b = "S1", la is true and lb false, so the result is false and S1
        // comes first. With the two exchanged the result is true, which keeps the order strict.
        if (la != lb) return lb;
        if (la) return false;
        return natural_key(a.first) < natural_key(b.first);
    });
}

}  // namespace

// ---- the link buttons -------------------------------------------------------------------------

QPushButton* SlabApp::link(QWidget* parent, const QString& text) {
    // The parent owns the button. The caller still has to put it into a layout and connect its
    // click.
    auto* b = new QPushButton(text, parent);
    b->setFlat(true);
    b->setFont(font_link);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0 2px; text-align: left; }").arg(FG_LINK));
    return b;
}

// ---- calculation of every case ----------------------------------------------------------------

std::vector<SlabApp::CalcRow> SlabApp::_calc_all() {
    // Both calls come before the loop because it reads only the stored records; edits still in the
    // form would otherwise be missing from the rows.
    _store_before_leave();
    _sync_rebar();
    std::vector<CalcRow> out;
    out.reserve(cases.size());
    // One row is made for each case, even one that cannot be read or calculated, so row k belongs
    // to case k. The panels count on this and read an empty r as an error.
    for (int i = 0; i < case_count(); ++i) {
        auto [c, ok] = read_case(cases[size_t(i)]);
        CalcRow row{i, std::move(c), std::nullopt};
        // Whatever stops one case marks that case only; the others are calculated all the same.
        if (ok && !unread_error(cases[size_t(i)])) {
            try {
                row.r = calculate(row.c);
            } catch (...) {
                row.r.reset();
            }
        }
        out.push_back(std::move(row));
    }
    return out;
}

// Builds the text by which the mark panel compares cases and the adjustment panel detects mixed
// groups, so any change of wording here also changes what counts as equal. Automatic spacing is
// shown as the calculated number, which lets an automatic case match one where the same number was
// typed.
QString SlabApp::_pos_text(const SlabInput& c, const SlabResult* r, std::string_view pos) {
    const std::string p(pos);
    const auto it = c.bars.find(p);
    // A position without an entry is treated as a default BarValue, and the map is left unchanged
    // since the case is const.
    const BarValue b1 = it != c.bars.end() ? it->second : BarValue{};
    const int n = bar_count(b1, c.use_count);
    QString text;
    if (b1.is_auto()) {
        // s stays 0 both when there is no result and when the calculation found no spacing; the
        // fallback below tells the two apart by r.
        double s = 0;
        if (r)
            for (size_t i = 0; i < POSITIONS.size(); ++i)
                if (POSITIONS[i] == pos) s = r->pos[i].spacing;
        if (s > 0) text = q(bar_text(n, b1.bar, s));
        else text = (n > 1 ? QString::number(n) + QLatin1Char('-') : QString()) + q(b1.bar) + QLatin1Char('@') +
                    (r ? QStringLiteral("不足") : QStringLiteral("自動"));
    } else {
        text = q(bar_text(n, b1.bar, spacing_number(b1.spacing)));
    }
    // The second layer is added only while the case has multi-layer bars switched on. A second bar
    // that is stored but switched off therefore cannot make two cases differ.
    if (c.use_multi) {
        const auto i2 = c.bars2.find(p);
        if (i2 != c.bars2.end() && !i2->second.bar.empty() && i2->second.bar != NONE)
            text += QLatin1Char('+') + q(bar_text(bar_count(i2->second, c.use_count), i2->second.bar, spacing_number(i2->second.spacing)));
    }
    return text;
}

// Gives the largest ratio among positions with a positive as_. Without a result, or with no such
// position, it gives no value, which the panel prints as a dash and not as a ratio of 0.
std::optional<double> SlabApp::_max_ratio(const SlabResult* r) {
    if (!r) return std::nullopt;
    std::optional<double> m;
    for (const PosResult& P : r->pos)
        if (P.as_ > 0 && (!m || P.ratio > *m)) m = P.ratio;
    return m;
}

// ---- the ratio list and the bar prediction ------------------------------------------------------

void SlabApp::show_ratio_list() {
    // The form's last edits are part of the list, as they are of the report.
    _store_before_leave();
    // The loop below reads the stored records directly and does not go through _calc_all, so the
    // same two preparing calls are repeated here.
    _sync_rebar();
    auto* win = new QWidget(this, Qt::Window);
    win->setAttribute(Qt::WA_DeleteOnClose);
    win->setWindowTitle(QStringLiteral("検定比一覧"));
    auto* col = new QVBoxLayout(win);
    col->setContentsMargins(8, 8, 8, 8);
    auto* tv = new QTreeWidget(win);
    tv->setObjectName(QStringLiteral("ratio_list"));
    tv->setRootIsDecorated(false);
    // With the four positions this makes 1 + 4 + 3 = 8 columns. The cells of both branches below
    // have to add up to the same number.
    QStringList heads{QStringLiteral("表題")};
    for (const auto pos : POSITIONS) heads << q(pos);
    heads << QStringLiteral("τ/fs") << QStringLiteral("δ/Lx") << QStringLiteral("判定");
    tv->setHeaderLabels(heads);
    for (int i = 0; i < heads.size(); ++i) {
        tv->setColumnWidth(i, i == 0 ? 140 : 80);
        tv->headerItem()->setTextAlignment(i, Qt::AlignCenter);
    }
    for (int i = 0; i < case_count(); ++i) {
        auto [c, ok] = read_case(cases[size_t(i)]);
        QStringList cells{q(c.title)};
        try {
            // A record that could not be read is sent into the same handler as a failed
            // calculation, so that its default values never show up as results.
            if (!ok) throw InputError(QStringLiteral("読めない検討データです"));
            const SlabResult r = calculate(c);
            for (const PosResult& P : r.pos) cells << f(P.ratio, 2);
            cells << (r.fs > 0 ? f(r.tau / r.fs, 2) : QStringLiteral("—")) << q(r.delta_ratio)
                  << (r.all_ok ? QStringLiteral("OK") : QStringLiteral("NG"));
        } catch (...) {
            // The list is built anew, because the exception may have come after some cells were
            // already added. The title, six dashes and the error word fill the 8 columns.
            cells = QStringList{q(c.title)};
            for (int k = 0; k < 6; ++k) cells << QStringLiteral("—");
            cells << QStringLiteral("エラー");
        }
        auto* it = new QTreeWidgetItem(tv, cells);
        for (int k = 0; k < cells.size(); ++k) it->setTextAlignment(k, Qt::AlignCenter);
    }
    // Room is made for one row more than there are cases, up to 20: 3 cases give 4 rows, 50 cases
    // give 20 and the rest is reached by scrolling.
    const int rows = std::min(20, case_count() + 1);
    // Without a first row there is nothing to measure, so an empty list falls back to the font
    // height plus a small margin.
    const int row_h = tv->topLevelItemCount() > 0 ? tv->sizeHintForRow(0) : tv->fontMetrics().height() + 6;
    tv->setMinimumHeight(rows * row_h + tv->header()->sizeHint().height() + 8);
    // Equal minimum and maximum fix the height, so enlarging the window does not stretch the list.
    tv->setMaximumHeight(tv->minimumHeight());
    int width = 0;
    for (int i = 0; i < heads.size(); ++i) width += tv->columnWidth(i);
    tv->setMinimumWidth(width + 24);
    col->addWidget(tv);
    ratio_win = win;
    refresh([&] { win->show(); });
}

// Asks the calculation for a spacing at every position and writes the answers into the form's
// spacing fields. It works in two stages: everything that can throw runs first on a copy, and the
// fields are touched only after the whole calculation has succeeded.
void SlabApp::predict_bars() {
    SlabInput c;
    SlabResult r;
    try {
        form_to_case();
        c = shown();
        // Only the first layer's spacing is made automatic, and only in the local copy. Bar sizes,
        // counts and the second layer enter the calculation as the form has them.
        for (const auto pos : POSITIONS) c.bars[std::string(pos)].spacing = std::string(AUTO);
        r = calculate(c);
    } catch (const std::exception& e) {
        prompter().error(this, APP_NAME, QString::fromUtf8(e.what()));
        return;
    }
    QStringList short_of;
    std::optional<QString> first_key;
    for (size_t i = 0; i < POSITIONS.size(); ++i) {
        const QString key = QStringLiteral("sp_") + q(POSITIONS[i]);
        // A spacing of 0 or less means that none was found. Such a position keeps its present
        // choice and is named in the warning, while the others are still filled in: 150 becomes
        // "@150".
        if (r.pos[i].spacing > 0) {
            v[key].set(QStringLiteral("@%1").arg(trunc_to_int(r.pos[i].spacing)));
            if (!first_key) first_key = key;
        } else {
            short_of << q(POSITIONS[i]);
        }
    }
    // An edit even where the choice already showed the spacing: the case takes the numbers at
    // the recalculation.
    if (first_key) _changed(*first_key);
    // The warning comes last, so the spacings that were found are already in the form when the
    // message appears.
    if (!short_of.isEmpty())
        prompter().warning(this, APP_NAME,
                           QStringLiteral("間隔50でも不足する部位があります：\n") + short_of.join(QStringLiteral("、")) +
                               QStringLiteral("\n鉄筋径を大きくしてください。"));
}

// ---- the panels -----------------------------------------------------------------------------------

QTreeWidget* SlabApp::_tree(QWidget* parent, const QStringList& heads, const std::vector<int>& widths, int height,
                            const std::vector<int>& left) {
    auto* tv = new QTreeWidget(parent);
    tv->setRootIsDecorated(false);
    tv->setColumnCount(int(heads.size()));
    tv->setHeaderLabels(heads);
    tv->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tv->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tv->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tv->header()->setStretchLastSection(false);
    for (int i = 0; i < int(heads.size()); ++i) {
        tv->setColumnWidth(i, std::max(24, widths[size_t(i)]));
        const bool l = std::find(left.begin(), left.end(), i) != left.end();
        tv->headerItem()->setTextAlignment(i, l ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    }
    // Every column as wide as its longest text (two-layer bar texts), the list's spare width
    // shared among the columns.
    screen::fit_columns(tv, true);
    // The left columns are kept on the widget itself, so that align_rows can give later rows the
    // alignment of the heads without being told the columns again.
    tv->setProperty("torvi_left_columns", QVariant::fromValue(QList<int>(left.begin(), left.end())));
    tv->setMinimumHeight(height * (tv->fontMetrics().height() + 6) + tv->header()->sizeHint().height());
    // Rows tagged "ng" take the warning colour for their text. The invalid first colour leaves the
    // background alone, so the tag can be combined with "grp" or "mix", which set only a
    // background.
    screen::tag_configure(tv, QStringLiteral("ng"), QColor(), QColor(FG_NG));
    return tv;
}

namespace {

// Aligns every row's cells as the list's heads are.
void align_rows(QTreeWidget* tv) {
    // Alignment belongs to each item and is lost when the list is cleared, so this has to run
    // after every refill. Only top-level rows are visited.
    const QList<int> left = tv->property("torvi_left_columns").value<QList<int>>();
    for (int r = 0; r < tv->topLevelItemCount(); ++r)
        for (int c = 0; c < tv->columnCount(); ++c)
            tv->topLevelItem(r)->setTextAlignment(c, left.contains(c) ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
}

}  // namespace

void SlabApp::_build_panels() {
    _build_mark_panel();
    _build_adjust_panel();
}

void SlabApp::_build_mark_panel() {
    _mark_win = screen::panel_window(this, QStringLiteral("整合確認 - ") + APP_NAME,
                                     [this] { guarded(this, APP_NAME, [&] { refresh_marks(); }); }, QStringLiteral("820x480"));
    QFrame* hold = _mark_win->holder();
    auto* v = new QVBoxLayout();
    // If the holder already has a layout, the content is nested inside it, since a widget can have
    // only one. The cast needs that layout to be a box layout.
    if (hold->layout()) static_cast<QBoxLayout*>(hold->layout())->addLayout(v);
    else hold->setLayout(v);
    v->setContentsMargins(px(10), px(10), px(10), px(10));
    auto* h = new QHBoxLayout();
    auto* t = new QLabel(QStringLiteral("符号・スラブ厚・配筋の一覧"), hold);
    t->setFont(font_bold_);
    h->addWidget(t);
    h->addStretch(1);
    lbl_mark_count = new QLabel(hold);
    h->addWidget(lbl_mark_count);
    v->addLayout(h);
    QStringList heads{QStringLiteral("符号"), QStringLiteral("検討"), QStringLiteral("t")};
    for (const auto pos : POSITIONS) heads << q(pos);
    heads << QStringLiteral("不一致箇所");
    // Eight widths for eight heads: three leading columns, four positions and the list of
    // differences. Column 7, the differences, is the one aligned left because its text varies in
    // length.
    tv_mark = _tree(hold, heads, {40, 60, 30, 55, 55, 55, 55, 70}, 12, {7});
    tv_mark->setObjectName(QStringLiteral("mark_list"));
    screen::tag_configure(tv_mark, QStringLiteral("grp"), QColor(QStringLiteral("#f0f3f8")));
    screen::make_sortable(tv_mark, [this] { guarded(this, APP_NAME, [&] { refresh_marks(); }); });
    // The rows carry the place of their case in their item data, which _goto_from reads back on a
    // double click.
    connect(tv_mark, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* it) { guarded(this, APP_NAME, [&] { _goto_from(it); }); });
    v->addWidget(tv_mark, 1);
    auto* note = new QLabel(QStringLiteral("同じ符号でスラブ厚・配筋が異なるスラブを赤字で表示します（各項目で最も多い内容が基準）。"
                                           "間隔「自動設定」は計算した間隔で比較します。ダブルクリックでそのデータへ移動します。"),
                            hold);
    note->setWordWrap(true);
    note->setMaximumWidth(700);
    note->setStyleSheet(QStringLiteral("color:#666;"));
    v->addWidget(note);
}

void SlabApp::_build_adjust_panel() {
    _adj_win = screen::panel_window(this, QStringLiteral("配筋調整 - ") + APP_NAME,
                                    [this] { guarded(this, APP_NAME, [&] { refresh_adjust(); }); }, QStringLiteral("860x460"));
    QFrame* hold = _adj_win->holder();
    auto* v = new QVBoxLayout();
    if (hold->layout()) static_cast<QBoxLayout*>(hold->layout())->addLayout(v);
    else hold->setLayout(v);
    v->setContentsMargins(px(10), px(10), px(10), px(10));
    auto* h = new QHBoxLayout();
    auto* t = new QLabel(QStringLiteral("まとめ方"), hold);
    t->setFont(font_bold_);
    h->addWidget(t);
    auto* grouping = new QButtonGroup(hold);
    rb_by_mark = new QRadioButton(QStringLiteral("符号"), hold);
    rb_by_t = new QRadioButton(QStringLiteral("スラブ厚"), hold);
    // The first choice is set before the signals are connected, so building the panel does not
    // start a refresh while its list does not exist yet.
    rb_by_mark->setChecked(true);
    for (QRadioButton* b : {rb_by_mark, rb_by_t}) {
        grouping->addButton(b);
        h->addWidget(b);
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            // A switch makes both buttons emit toggled, one going off and one going on. Acting
            // only on the one going on gives a single refresh.
            if (on) guarded(this, APP_NAME, [&] { refresh_adjust(); });
        });
    }
    h->addStretch(1);
    lbl_adj_status = new QLabel(hold);
    h->addWidget(lbl_adj_status);
    v->addLayout(h);
    QStringList heads{QStringLiteral("符号"), QStringLiteral("枚数"), QStringLiteral("t")};
    for (const auto pos : POSITIONS) heads << q(pos);
    heads << QStringLiteral("最大検定比") << QStringLiteral("判定");
    // Nine widths for nine heads: three leading columns, four positions, the largest ratio and the
    // verdict.
    tv_adj = _tree(hold, heads, {45, 30, 30, 55, 55, 55, 55, 45, 30}, 6);
    tv_adj->setObjectName(QStringLiteral("adjust_list"));
    screen::tag_configure(tv_adj, QStringLiteral("mix"), QColor(QStringLiteral("#fff4dc")));
    v->addWidget(tv_adj, 1);

    auto* box = new QGroupBox(QStringLiteral("配筋の一括編集"), hold);
    auto* bv_ = new QVBoxLayout(box);
    auto* l1 = new QHBoxLayout();
    l1->addWidget(new QLabel(QStringLiteral("部位"), box));
    for (const auto pos : POSITIONS) {
        auto* c = new QCheckBox(q(pos), box);
        c->setChecked(true);
        // The boxes are kept under the position's name, the same key the bars of a case use, so
        // apply_adjust can pass the ticked names on unchanged.
        adj_pos[std::string(pos)] = c;
        l1->addWidget(c);
    }
    l1->addStretch(1);
    bv_->addLayout(l1);
    QStringList bars;
    for (const auto& b : BAR_NAMES()) bars << q(b);
    QStringList sps;
    for (int s : SPACINGS) sps << QStringLiteral("@%1").arg(s);
    auto* l2 = new QHBoxLayout();
    adj_l1 = new QCheckBox(QStringLiteral("1段"), box);
    adj_l1->setChecked(true);
    adj_bar1 = new QComboBox(box);
    adj_bar1->addItems(bars);
    adj_bar1->setCurrentText(QStringLiteral("D10"));
    adj_sp1 = new QComboBox(box);
    // The automatic choice is added to a copy, so it is offered for the first layer only; the
    // second layer below takes the plain numbers.
    adj_sp1->addItems(QStringList(sps) << AUTO_LABEL);
    adj_sp1->setCurrentText(QStringLiteral("@200"));
    adj_l2 = new QCheckBox(QStringLiteral("2段"), box);
    adj_bar2 = new QComboBox(box);
    // NONE stands first and is therefore the initial choice. Ticking the second layer and applying
    // it as it stands clears that layer in the chosen cases.
    adj_bar2->addItems(QStringList{q(NONE)} + bars);
    adj_sp2 = new QComboBox(box);
    adj_sp2->addItems(sps);
    adj_sp2->setCurrentText(QStringLiteral("@200"));
    for (QWidget* w : std::initializer_list<QWidget*>{adj_l1, adj_bar1, adj_sp1, adj_l2, adj_bar2, adj_sp2}) l2->addWidget(w);
    l2->addStretch(1);
    bv_->addLayout(l2);
    auto* l3 = new QHBoxLayout();
    l3->addWidget(new QLabel(QStringLiteral("適用"), box));
    btn_adj_grp = new QPushButton(QStringLiteral("選択したグループ"), box);
    btn_adj_all = new QPushButton(QStringLiteral("全体"), box);
    btn_adj_undo = new QPushButton(QStringLiteral("元に戻す"), box);
    connect(btn_adj_grp, &QPushButton::clicked, this, [this] { guarded(this, APP_NAME, [&] { apply_adjust(QStringLiteral("grp")); }); });
    connect(btn_adj_all, &QPushButton::clicked, this, [this] { guarded(this, APP_NAME, [&] { apply_adjust(QStringLiteral("all")); }); });
    connect(btn_adj_undo, &QPushButton::clicked, this, [this] { guarded(this, APP_NAME, [&] { undo_adjust(); }); });
    l3->addWidget(btn_adj_grp);
    l3->addWidget(btn_adj_all);
    l3->addStretch(1);
    l3->addWidget(btn_adj_undo);
    bv_->addLayout(l3);
    v->addWidget(box);
}

void SlabApp::_schedule_panels() {
    // Several recalculations within one pass of the event loop lead to one refresh: the first
    // request sets the flag and starts the timer, later ones return here.
    if (panels_pending_) return;
    panels_pending_ = true;
    QTimer::singleShot(0, this, [this] {
        // The flag is cleared before the work, so a request made during the refresh, or an error
        // in it, cannot leave later requests blocked.
        panels_pending_ = false;
        guarded(this, APP_NAME, [&] {
            refresh_marks();
            refresh_adjust();
        });
    });
}

void SlabApp::refresh_marks() {
    // A panel that is not on screen is skipped, which spares the calculation of every case while
    // nobody sees the result.
    if (!_mark_win || !screen::shown(_mark_win)) return;
    refresh_panels([this] { _refresh_marks_body(); });
}

// Works in three passes: each case becomes five texts, the cases are grouped by mark, and within a
// group each text is compared with the most frequent one. The comparison is of displayed texts,
// not of numbers, so two values that print alike are equal.
void SlabApp::_refresh_marks_body() {
    ++panel_refreshes;
    tv_mark->clear();
    const std::vector<CalcRow> all = _calc_all();
    struct Sig {
        QStringList items;  // t and the four positions
    };
    std::vector<std::pair<QString, std::vector<int>>> groups;  // trimmed mark ("" none) → rows of `all`
    std::vector<Sig> sigs;
    sigs.reserve(all.size());
    // sigs and all run in parallel under the index k, and the groups hold k as well. The case's
    // own place in the list is taken from row.index when the row is written.
    for (size_t k = 0; k < all.size(); ++k) {
        const CalcRow& row = all[k];
        Sig s;
        s.items << qfmt_g(row.c.t);
        for (const auto pos : POSITIONS) s.items << _pos_text(row.c, row.r ? &*row.r : nullptr, pos);
        sigs.push_back(std::move(s));
        // Blanks around a mark are dropped, so "S1" and "S1 " fall into one group.
        const QString mark = trim_blanks(q(row.c.mark));
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == mark; });
        if (it == groups.end()) groups.push_back({mark, {int(k)}});
        else it->second.push_back(int(k));
    }
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        // If exactly one mark is empty, the result is true only when that one is b, which places
        // the unmarked cases last.
        if (a.first.isEmpty() != b.first.isEmpty()) return b.first.isEmpty();
        return natural_key(a.first) < natural_key(b.first);
    });
    int nbad = 0;
    std::vector<screen::ListGroup> lgs;
    for (const auto& [mark, members] : groups) {
        // The base of each item: the most frequent text, the first met on a tie.
        QStringList base;
        for (int item = 0; item < 5; ++item) {
            QStringList seen;
            std::vector<int> counts;
            for (int k : members) {
                const QString& t = sigs[size_t(k)].items[item];
                const auto at = seen.indexOf(t);
                if (at < 0) {
                    seen << t;
                    counts.push_back(1);
                } else {
                    ++counts[size_t(at)];
                }
            }
            // Take D10@200, D10@150, D10@200: the counts are 2 and 1, so D10@200 is the base and
            // the second case is marked. The strict comparison keeps the earlier text on a tie. A
            // group has at least one member, so seen[best] exists.
            int best = 0;
            for (int i = 1; i < int(counts.size()); ++i)
                if (counts[size_t(i)] > counts[size_t(best)]) best = i;
            base << seen[best];
        }
        screen::ListGroup lg;
        lg.mark = mark;
        bool any = false;
        for (int k : members) {
            const CalcRow& row = all[size_t(k)];
            QStringList diff;
            // Cases without a mark are not claimed to be alike, so they are listed but never
            // counted as differing.
            if (!mark.isEmpty())
                for (int item = 0; item < 5; ++item)
                    if (sigs[size_t(k)].items[item] != base[item])
                        diff << (item == 0 ? QStringLiteral("スラブ厚") : q(POSITIONS[size_t(item - 1)]));
            if (!diff.isEmpty()) {
                any = true;
                // Counts cases and not items: a case that differs at three positions adds 1.
                ++nbad;
            }
            QStringList cells{QString(), q(row.c.title)};
            cells << sigs[size_t(k)].items << diff.join(QStringLiteral("、"));
            // The id "m:" plus the case's place is what _goto_from takes apart, so the two have to
            // be changed together.
            lg.rows.push_back({QStringLiteral("m:%1").arg(row.index), cells, diff.isEmpty() ? QStringList{} : QStringList{QStringLiteral("ng")}});
        }
        // Agreement is stated only for a marked group of two or more. A single case has nothing to
        // agree with and gets a blank, as do the unmarked ones.
        const QString state = any ? QStringLiteral("不一致あり")
                                  : (!mark.isEmpty() && members.size() > 1 ? QStringLiteral("一致") : QString());
        // The group head fills the same eight columns as its rows: mark, number of cases, five
        // blanks for t and the positions, and the state.
        lg.values = QStringList{mark.isEmpty() ? NO_MARK : mark, QStringLiteral("%1枚").arg(members.size()), QString(), QString(),
                                QString(), QString(), QString(), state};
        lg.tags = any ? QStringList{QStringLiteral("grp"), QStringLiteral("ng")} : QStringList{QStringLiteral("grp")};
        lgs.push_back(std::move(lg));
    }
    screen::insert_groups(tv_mark, lgs);
    align_rows(tv_mark);
    if (nbad > 0) {
        lbl_mark_count->setText(QStringLiteral("不一致 %1 枚").arg(nbad));
        lbl_mark_count->setStyleSheet(QStringLiteral("color:%1;").arg(FG_NG));
    } else {
        lbl_mark_count->setText(QStringLiteral("不一致なし"));
        lbl_mark_count->setStyleSheet(QStringLiteral("color:%1;").arg(FG_OK));
    }
}

void SlabApp::_goto_from(QTreeWidgetItem* item) {
    if (!item) return;
    const QString id = item->data(0, Qt::UserRole).toString();
    // Any row whose id lacks the prefix is ignored. From "m:12" the part after two characters
    // gives case 12.
    if (!id.startsWith(QStringLiteral("m:"))) return;
    bool ok = false;
    const int i = id.mid(2).toInt(&ok);
    // The place is checked again because the list shows the cases as they were at its last refill.
    if (!ok || i < 0 || i >= case_count()) return;
    goto_case(i);
    nb->setCurrentIndex(0);
    raise();
    activateWindow();
}

void SlabApp::refresh_adjust() {
    if (!_adj_win || !screen::shown(_adj_win)) return;
    refresh_panels([this] { _refresh_adjust_body(); });
}

void SlabApp::_refresh_adjust_body() {
    ++panel_refreshes;
    // The selection is remembered by group key before the list is cleared, since clearing deletes
    // the items. After the refill a group with the same key is selected again, wherever it now
    // stands.
    std::set<QString> selected;
    for (QTreeWidgetItem* it : tv_adj->selectedItems()) selected.insert(it->data(0, Qt::UserRole).toString());
    tv_adj->clear();
    const bool by_t = rb_by_t->isChecked();
    tv_adj->headerItem()->setText(0, by_t ? QStringLiteral("t") : QStringLiteral("符号"));
    std::vector<CalcRow> all = _calc_all();
    // _adj_rows outlives this method: apply_adjust finds the cases of a selected group through it.
    // It must be filled from the same calculation as the visible rows.
    _adj_rows.clear();
    for (CalcRow& row : all) {
        QString key;
        // The "t=" prefix lets the row name its own grouping and keeps an ordinary mark such as
        // "150" from being taken for a thickness key when the selection is restored.
        if (by_t) key = QStringLiteral("t=") + qfmt_g(row.c.t);
        else {
            key = trim_blanks(q(row.c.mark));
            if (key.isEmpty()) key = NO_MARK;
        }
        auto it = std::find_if(_adj_rows.begin(), _adj_rows.end(), [&](const auto& g) { return g.first == key; });
        // push_back may move the vector's storage, so the iterator is taken again from the end
        // before it is used.
        if (it == _adj_rows.end()) _adj_rows.push_back({key, {}}), it = _adj_rows.end() - 1;
        it->second.push_back(std::move(row));
    }
    order_groups(_adj_rows);
    int nng = 0;
    std::vector<screen::ListGroup> lgs;
    for (const auto& [key, rows] : _adj_rows) {
        bool mixed = false, error = false, ng = false;
        // Returns the one text shared by all rows of the group, or 混在 at the first that differs.
        // It also sets mixed as a side effect, so it has to run for t and every position before
        // the tags are made.
        auto common = [&](const QStringList& texts) {
            for (const QString& t : texts)
                if (t != texts.front()) {
                    mixed = true;
                    return QStringLiteral("混在");
                }
            return texts.isEmpty() ? QString() : texts.front();
        };
        QStringList ts;
        for (const CalcRow& r : rows) ts << qfmt_g(r.c.t);
        QStringList cells{key, QString::number(rows.size()), common(ts)};
        for (const auto pos : POSITIONS) {
            QStringList texts;
            for (const CalcRow& r : rows) texts << _pos_text(r.c, r.r ? &*r.r : nullptr, pos);
            cells << common(texts);
        }
        std::optional<double> largest;
        for (const CalcRow& r : rows) {
            // A case without a result marks the group as an error and adds nothing to the largest
            // ratio; the remaining cases still supply theirs.
            if (!r.r) {
                error = true;
                continue;
            }
            if (!r.r->all_ok) ng = true;
            if (const auto m = _max_ratio(&*r.r); m && (!largest || *m > *largest)) largest = m;
        }
        // An error counts as a failure for the colour and for the total, while the verdict cell
        // shows the error word first.
        ng = ng || error;
        if (ng) ++nng;
        cells << (largest ? f(*largest, 2) : QStringLiteral("—"))
              << (error ? QStringLiteral("エラー") : ng ? QStringLiteral("NG") : QStringLiteral("OK"));
        QStringList tags;
        if (ng) tags << QStringLiteral("ng");
        if (mixed) tags << QStringLiteral("mix");
        lgs.push_back({QString(), cells, tags, {}});
    }
    screen::insert_groups(tv_adj, lgs);
    align_rows(tv_adj);
    // Rows and groups are matched by position, so the list has to stand in the order of _adj_rows
    // here. The key stored in each item is what the selection and apply_adjust read.
    for (int i = 0; i < tv_adj->topLevelItemCount() && i < int(_adj_rows.size()); ++i) {
        QTreeWidgetItem* it = tv_adj->topLevelItem(i);
        it->setData(0, Qt::UserRole, _adj_rows[size_t(i)].first);
        if (selected.count(_adj_rows[size_t(i)].first)) it->setSelected(true);
    }
    const QString groups = QStringLiteral("%1 グループ").arg(_adj_rows.size());
    if (nng > 0) _adj_status(groups + QStringLiteral("　NG %1").arg(nng), FG_NG);
    else _adj_status(groups + QStringLiteral("　すべて OK"), FG_OK);
}

void SlabApp::_adj_status(const QString& text, const QString& colour) {
    lbl_adj_status->setText(text);
    lbl_adj_status->setStyleSheet(QStringLiteral("color:%1;").arg(colour));
}

void SlabApp::_adj_info(const QString& text) { prompter().info(_adj_win, ADJ_TITLE, text); }

// Turns the choices of the panel into one change for each case and position and hands them to
// _set_bars. Each check that fails explains itself and returns before any bar is altered.
void SlabApp::apply_adjust(const QString& mode) {
    // The form first: the bulk change reloads it, which would drop edits not yet stored.
    _store_before_leave();
    if (!adj_l1->isChecked() && !adj_l2->isChecked()) {
        _adj_info(QStringLiteral("「1段」「2段」の少なくとも一方にチェックしてください。"));
        return;
    }
    std::vector<std::string> positions;
    for (const auto pos : POSITIONS)
        if (adj_pos[std::string(pos)]->isChecked()) positions.emplace_back(pos);
    if (positions.empty()) {
        _adj_info(QStringLiteral("変更する部位にチェックしてください。"));
        return;
    }
    std::set<QString> chosen;
    for (QTreeWidgetItem* it : tv_adj->selectedItems()) chosen.insert(it->data(0, Qt::UserRole).toString());
    // A set keeps each case once and in ascending order, so the changes of one case follow one
    // another.
    std::set<int> targets;
    for (const auto& [key, rows] : _adj_rows) {
        if (mode != QLatin1String("all") && !chosen.count(key)) continue;
        // Only cases that still exist: the list is refilled after every change of the case list.
        for (const CalcRow& r : rows)
            if (r.index >= 0 && r.index < case_count()) targets.insert(r.index);
    }
    if (targets.empty()) {
        _adj_info(QStringLiteral("上の表でグループを選択してください（複数選択可）。"));
        return;
    }
    // An empty optional means that the layer is left as it is; only a ticked layer gets a value.
    std::optional<BarValue> b1, b2;
    if (adj_l1->isChecked()) {
        BarValue b;
        b.bar = adj_bar1->currentText().toStdString();
        // The spacing is stored either as the AUTO text or as a number. For "@150" the part after
        // the first character gives 150, and 200 is used if the text does not parse.
        if (adj_sp1->currentText() == AUTO_LABEL) b.spacing = std::string(AUTO);
        else b.spacing = parse_int(adj_sp1->currentText().mid(1)).value_or(200);
        b1 = b;
    }
    if (adj_l2->isChecked()) {
        BarValue b;
        b.bar = adj_bar2->currentText().toStdString();
        b.spacing = parse_int(adj_sp2->currentText().mid(1)).value_or(200);
        b2 = b;
    }
    std::vector<BarChange> changes;
    for (int i : targets)
        for (const std::string& p : positions) changes.push_back({i, p, b1, b2});
    const int n = _set_bars(changes);
    // The status is set after _set_bars, because the refresh at its end writes the group summary
    // into the same label.
    if (n > 0) _adj_status(QStringLiteral("%1 箇所の配筋を変更しました").arg(n), FG_LINK);
}

// Applies the changes to the stored records and returns how many places differ afterwards. The old
// values are collected as the undo record, and the form and panel are reloaded once at the end,
// not for every change.
int SlabApp::_set_bars(const std::vector<BarChange>& changes) {
    std::vector<UndoPlace> record;
    bool flag_changed = false;
    for (const BarChange& ch : changes) {
        if (ch.index < 0 || ch.index >= case_count()) continue;
        SlabInput c;
        try {
            // The case is read afresh for every change. Several positions of one case thus build
            // on each other, as the earlier ones have already been stored.
            c = SlabInput::from_dict(cases[size_t(ch.index)]);
        } catch (const std::exception&) {
            continue;  // a record that does not read is left as it is
        }
        const BarValue prev1 = c.bars[ch.pos];
        BarValue prev2;
        if (auto it = c.bars2.find(ch.pos); it != c.bars2.end()) prev2 = it->second;
        else {
            // A missing second layer is written out as NONE with spacing 200, so it can be
            // compared with the new value and put back by the undo.
            prev2.bar = std::string(NONE);
            prev2.spacing = 200;
        }
        // The panel offers no bar count, so the count of the existing value is carried over.
        // Without this a bulk change of bar size would lose it.
        auto with_count = [](BarValue next, const BarValue& prev) {
            next.count = prev.count;
            next.has_count = prev.has_count;
            return next;
        };
        const BarValue next1 = ch.b1 ? with_count(*ch.b1, prev1) : prev1;
        const BarValue next2 = ch.b2 ? with_count(*ch.b2, prev2) : prev2;
        // A second layer has no effect while the case has multi-layer bars switched off, as
        // _pos_text shows, so choosing a real second bar turns the switch on.
        if (ch.b2 && ch.b2->bar != NONE && !c.use_multi) {
            c.use_multi = true;
            flag_changed = true;
        }
        // The bars can match although the switch was just turned on, for example when the same
        // second layer was stored but inactive. The case is then saved, but no undo place is
        // recorded.
        if (next1 == prev1 && next2 == prev2) {
            if (flag_changed) _store(cases[size_t(ch.index)], c);
            continue;
        }
        // The old values are recorded before they are overwritten. Places that stay the same are
        // left out, so the undo touches only what was changed.
        record.push_back({ch.index, ch.pos, prev1, prev2});
        c.bars[ch.pos] = next1;
        c.bars2[ch.pos] = next2;
        _store(cases[size_t(ch.index)], c);
    }
    // An edit without effect returns before _adj_undo is assigned, so the previous edit can still
    // be undone.
    if (record.empty()) {
        _adj_info(QStringLiteral("変更はありません。"));
        if (flag_changed) {
            // 多段筋の指定 was turned on although no bar changed: still a change of the data.
            dirty_ = true;
            _update_title();
            load_case_to_form();
            refresh_adjust();
        }
        return 0;
    }
    const int n = int(record.size());
    // Only one step is kept: a new bulk edit replaces the record of the one before.
    _adj_undo = std::move(record);
    dirty_ = true;
    _update_title();
    // The form is reloaded before the panel is refreshed, because the refresh goes through
    // _calc_all, which begins by storing the form.
    load_case_to_form();
    refresh_adjust();
    return n;
}

void SlabApp::undo_adjust() {
    if (!_adj_undo) {
        _adj_info(QStringLiteral("元に戻す変更はありません。"));
        return;
    }
    // Edits waiting in the form are stored first, since the reload at the end replaces what the
    // form shows.
    _store_before_leave();
    for (const UndoPlace& u : *_adj_undo) {
        if (u.index < 0 || u.index >= case_count()) continue;
        try {
            SlabInput c = SlabInput::from_dict(cases[size_t(u.index)]);
            // Both layers are put back, whichever of them the edit changed. Everything else in the
            // case is taken from its present record, so later edits to other fields survive.
            c.bars[u.pos] = u.b1;
            c.bars2[u.pos] = u.b2;
            _store(cases[size_t(u.index)], c);
        } catch (const std::exception&) {
            continue;
        }
    }
    // The record is used up, so a second press reports that there is nothing to undo.
    _adj_undo.reset();
    dirty_ = true;
    _update_title();
    load_case_to_form();
    refresh_adjust();
    _adj_status(QStringLiteral("直前の一括編集を元に戻しました"), FG_LINK);
}

// ---- what the case list changes do to the panels -------------------------------------------------

void SlabApp::recalc() {
    ToolFrame::recalc();
    // The panels are only scheduled here, so a run of recalculations does not calculate every case
    // each time.
    _schedule_panels();
}

void SlabApp::_on_case_switch() {
    // The undo record names cases by their place in the list: a new, copied or deleted case, or
    // a whole new list, makes those places name other cases.
    if (replacing_list_ || cases.size() != known_count_) _adj_undo.reset();
    known_count_ = cases.size();
}

void SlabApp::reorder_cases(const std::vector<int>& order) {
    // A reordering leaves the number of cases unchanged, so the count test in _on_case_switch
    // would not notice it. The record is dropped here explicitly.
    _adj_undo.reset();
    ToolFrame::reorder_cases(order);
    known_count_ = cases.size();
}

void SlabApp::new_file() {
    // The flag is up for the whole of the base call, so that a case switch during it discards the
    // undo record.
    replacing_list_ = true;
    struct Reset {
        bool& flag;
        // The destructor lowers the flag on every way out, including an exception; left up, it
        // would make each later case switch discard the undo.
        ~Reset() { flag = false; }
    } reset{replacing_list_};
    ToolFrame::new_file();
}

void SlabApp::open_file(const QString& path) {
    // Works as in new_file: the flag covers the load and is lowered even when opening the file
    // throws.
    replacing_list_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{replacing_list_};
    ToolFrame::open_file(path);
}

// ---- the report -----------------------------------------------------------------------------------

QString SlabApp::build_report() {
    _store_before_leave();
    _sync_rebar();
    // The namespace has to be written out, because the member of the same name hides the free
    // function. The refusal test is the one _calc_all uses, so a case refused there is refused in
    // the report too.
    return slab::build_report(cases, [this](const ojson& c) { return unread_error(c); });
}

}  // namespace torvi::slab
