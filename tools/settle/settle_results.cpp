/*
 * Lays out the result area and writes finished texts into it; no result figure is calculated or
 * formatted here. The constructor creates the labels, tables and chart once, and later calls
 * change their contents and colours, so the member pointers must be set before it returns. A
 * result is shown by filling the tables and then colouring the history rows by position; an error
 * first empties the old values, so that none stay beside the message. Column order is an agreement
 * with result_texts, whose cells are placed by position.
 */
#include "tools/settle/settle_results.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/screen.h"
#include "common/theme.h"
#include "common/tree_rows.h"
#include "common/wrap_label.h"
#include "tools/settle/settle_chart.h"

namespace torvi::settle {

namespace {

// Used both for the height of each row and for the fixed height of a table; the two must agree for
// a table to show the number of rows it was asked for.
constexpr int ROW_H = 21;  // height of a table row, px

// Plain text is set explicitly so that a "<" in a text, as in "< 0.0001 mm", is not taken for
// markup. Without a font the label keeps the one it inherits.
QLabel* label(QWidget* parent, const QString& text, const QFont* font = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    if (font) l->setFont(*font);
    return l;
}

QLabel* note(QWidget* parent, const QString& text) {
    auto* l = new WrapLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(QStringLiteral("color:#666666;"));
    return l;
}

// The rows written in place: a cell whose text stays is not repainted.
void fill(QTreeWidget* tv, const std::vector<QStringList>& rows) {
    for (QTreeWidgetItem* it : set_tree_rows(tv, rows)) {
        // Rows of one height whatever script their first row holds.
        it->setSizeHint(0, QSize(0, ROW_H));
        // Cells copy the alignment of their column heading, so _tree is the one place where it is
        // decided.
        for (int c = 0; c < tv->columnCount(); ++c) it->setTextAlignment(c, Qt::Alignment(tv->headerItem()->textAlignment(c)));
    }
    // No row is left current after a refill, so none looks selected in the new result.
    tv->setCurrentItem(nullptr);
}

// The order matches the headings 隅角部, 中央部, 平均 and the indexes 0 to 2 of the d and kv texts in
// ResultTexts.
const QString KEYS_ROW[] = {QStringLiteral("c"), QStringLiteral("m"), QStringLiteral("avg")};

}  // namespace

// The column keys set the column count, the alignment and the object name; they are not displayed.
// A column without an entry in widths keeps its default width.
QTreeWidget* _tree(QWidget* parent, const QStringList& columns, const QStringList& heads, const std::vector<int>& widths,
                   int height, bool expand) {
    auto* tv = new QTreeWidget(parent);
    tv->setColumnCount(int(columns.size()));
    tv->setHeaderLabels(heads);
    tv->setRootIsDecorated(false);
    tv->setUniformRowHeights(true);
    tv->setIndentation(0);
    tv->setSelectionMode(QAbstractItemView::SingleSelection);
    // A scroll bar that is always there keeps the usable width the same for a short and a long
    // result.
    tv->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tv->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tv->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    tv->header()->setStretchLastSection(false);
    tv->header()->setSectionsMovable(false);
    for (int c = 0; c < columns.size(); ++c) {
        const bool centred = columns[c] == QLatin1String("soil") || columns[c] == QLatin1String("it") ||
                             columns[c] == QLatin1String("k");
        const Qt::Alignment a = (centred ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter;
        tv->headerItem()->setTextAlignment(c, a);
        if (size_t(c) < widths.size()) tv->setColumnWidth(c, widths[size_t(c)]);
    }
    // The name is built from the keys, such as "tree:k,z,zb,nu,d,F1,F2,Is,Is1", so renaming a
    // column key also changes the name under which the table is found.
    tv->setObjectName(QStringLiteral("tree:") + columns.join(QLatin1Char(',')));
    screen::fit_columns(tv);
    if (!expand) {
        // Six rows take 6 × 21 = 126 px, to which the heading, the frame on both sides and 2 px
        // are added.
        tv->setFixedHeight(tv->header()->sizeHint().height() + ROW_H * height + 2 * tv->frameWidth() + 2);
    }
    return tv;
}

SettleResults::SettleResults(const QFont& bold, const QFont& big, const QFont& small, QWidget* parent) : QWidget(parent) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);

    auto* key = new QFrame(this);
    key->setObjectName(QStringLiteral("keybox"));
    // The rule names the object because QLabel is itself a QFrame: a plain QFrame selector would
    // draw the border round each label in the box as well.
    theme::set_style_sheet(key, QStringLiteral("QFrame#keybox{background:%1;border:1px solid #999999;}").arg(QLatin1String(KEY_BG)));
    auto* kg = new QGridLayout(key);
    kg->setContentsMargins(8, 6, 8, 6);
    kg->addWidget(label(key, QStringLiteral("即時沈下量（収束値）"), &bold), 0, 0);
    lbl_conv = label(key, QString());
    kg->addWidget(lbl_conv, 0, 1, 1, 3);
    const QStringList heads{"隅角部", "中央部", "平均"};
    for (int c = 0; c < 3; ++c) {
        auto* h = label(key, heads[c]);
        h->setAlignment(Qt::AlignCenter);
        kg->addWidget(h, 1, c + 1);
    }
    const QString rows[] = {QStringLiteral("即時沈下 δ (mm)"), QStringLiteral("地盤ばね kv (kN/m3)")};
    const QString kinds[] = {QStringLiteral("d"), QStringLiteral("kv")};
    for (int r = 0; r < 2; ++r) {
        kg->addWidget(label(key, rows[r]), r + 2, 0);
        for (int c = 0; c < 3; ++c) {
            auto* v = label(key, QString(), &big);
            v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            v->setStyleSheet(QStringLiteral("background:white;padding:1px 4px;"));
            // Room for twelve digits plus the 4 px of padding on each side, so the boxes do not
            // change size with their values. A digit 10 px wide gives 128 px.
            v->setFixedWidth(QFontMetrics(big).horizontalAdvance(QLatin1Char('0')) * 12 + 8);
            kg->addWidget(v, r + 2, c + 1);
            // show_result looks the labels up with the same strings; a key that is not entered
            // here would give it a null label.
            res[{kinds[r], KEYS_ROW[c]}] = v;
        }
    }
    // The empty fifth column takes the spare width and keeps the values next to their captions.
    kg->setColumnStretch(4, 1);
    col->addWidget(key);

    nb = new QTabWidget(this);
    auto* cond = new QWidget(nb);
    auto* cc = new QVBoxLayout(cond);
    lbl_cond = new WrapLabel(QString(), cond);
    lbl_cond->setTextFormat(Qt::PlainText);
    lbl_cond->setFont(small);
    lbl_cond->setMaximumWidth(720);
    cc->addWidget(lbl_cond);
    cc->addWidget(label(cond, QStringLiteral("(2) 地盤の初期変形係数 Es1"), &bold));
    // Keys, headings and widths run in parallel and follow the cell order of es_rows; a new column
    // needs an entry in each of them. The same holds for the two tables below.
    tv_es = _tree(cond, {"k", "z", "H", "N", "soil", "Yg", "St", "Vs", "nu", "gam", "Es1"},
                  {"地層k", "深度GL-", "層厚H", "N値", "土質分類", "Yg", "St", "Vs (m/s)", "νs", "γ", "Es1 (kN/m2)"},
                  {45, 70, 60, 60, 100, 45, 45, 75, 45, 50, 95}, 6);
    cc->addWidget(tv_es);
    cc->addWidget(note(cond, QStringLiteral("※Vs = 69・N^0.17・z^0.2・Yg・St（2.7.4式）、Es1 = 2(1+νs)・γ/g・Vs²（5.3.12式）")));
    cc->addWidget(label(cond, QStringLiteral("(3) 沈下係数 Is"), &bold));
    tv_is = _tree(cond, {"k", "z", "zb", "nu", "d", "F1", "F2", "Is", "Is1"},
                  {"地層k", "深度GL-", "z (m)", "νs", "d=z/B'", "F1", "F2", "Is (k層)", "Is (k-1層)"},
                  {45, 70, 60, 45, 70, 85, 85, 85, 85}, 6);
    cc->addWidget(tv_is);
    cc->addWidget(note(cond, QStringLiteral("※z：基礎下端からの深さ　F1・F2・Is：5.3.4～5.3.6式")));
    cc->addStretch(1);
    // The two tables keep their height and scroll in a window lower than them.
    nb->addTab(screen::scrolling(cond), QStringLiteral("①算定条件"));

    auto* his = new QWidget(nb);
    auto* hc = new QVBoxLayout(his);
    // With expand set, the height of 20 is not used; the table takes the free height of the tab
    // through its stretch factor.
    tv_his = _tree(his, {"it", "k", "ev", "ratio", "Es", "SE", "SE1", "dc", "dm", "diff"},
                   {"回数", "地層k", "εv", "Esk/Es1", "Es (kN/m2)", "SE k層", "SE k-1層", "隅角部 mm", "中央部 mm", "差分 mm"},
                   {50, 50, 90, 70, 90, 80, 80, 80, 80, 90}, 20, true);
    hc->addWidget(tv_his, 1);
    hc->addWidget(note(his, QStringLiteral("※εv = (4・隅角部 + 中央部) / 5 / H、Esk/Es1 = 0.01・εv^(-0.45) ≦ 1.0、"
                                           "差分が全層 0.0001mm 未満で収束")));
    nb->addTab(his, QStringLiteral("③収束履歴"));

    cv = new SettleChart(nb);
    nb->addTab(cv, QStringLiteral("収束の推移"));
    col->addWidget(nb, 1);
}

// Headings stay, since clearing a tree widget removes only its items. The conditions and
// convergence lines are not touched here; show_error writes both itself.
void SettleResults::clear() {
    for (QTreeWidget* tv : {tv_es, tv_is, tv_his}) tv->clear();
    for (auto& [k, l] : res) l->clear();
    cv->set_series(std::nullopt);
}

void SettleResults::show_result(const ResultTexts& t, const ChartSeries& chart) {
    // Every label and table is written below, each once. The conditions line breaks between its
    // items only, never inside one ("基礎下 GL-2.50 m").
    QStringList items = t.cond_line.split(QStringLiteral(", "));
    // This relies on result_texts separating the items with a comma and a space. Spaces inside an
    // item become no-break spaces, so the label can wrap only at the separators.
    for (QString& item : items) item.replace(QLatin1Char(' '), QChar(0x00A0));
    lbl_cond->setText(items.join(QStringLiteral(", ")));
    lbl_conv->setText(t.conv_line);
    theme::set_style_sheet(lbl_conv, QStringLiteral("color:%1;").arg(QLatin1String(t.converged ? FG_OK : FG_NG)));
    for (int c = 0; c < 3; ++c) {
        res[{QStringLiteral("d"), KEYS_ROW[c]}]->setText(t.d[c]);
        res[{QStringLiteral("kv"), KEYS_ROW[c]}]->setText(t.kv[c]);
    }
    fill(tv_es, t.es_rows);
    fill(tv_is, t.is_rows);
    std::vector<QStringList> rows;
    for (const HistoryRow& r : t.his_rows) rows.push_back(r.cells);
    fill(tv_his, rows);
    // Styles are matched to tree rows by index, so this must follow the fill above and the rows
    // must stay in the same order.
    for (int i = 0; i < tv_his->topLevelItemCount() && size_t(i) < t.his_rows.size(); ++i) {
        const RowStyle s = t.his_rows[size_t(i)].style;
        QTreeWidgetItem* it = tv_his->topLevelItem(i);
        const QBrush bg{QColor(s == RowStyle::last ? KEY_BG : BAND_BG)};
        // Plain rows are handled too, with a null brush: rows are written in place, and an item
        // may still carry the colour of an earlier result.
        row_brush(it, Qt::BackgroundRole, s == RowStyle::plain ? nullptr : &bg);
        // The style is also stored as data, so it can be read without comparing colours; a plain
        // row holds an empty value.
        it->setData(0, Qt::UserRole, s == RowStyle::plain  ? QVariant()
                                     : s == RowStyle::last ? QStringLiteral("last")
                                                           : QStringLiteral("band"));
    }
    // Brings the final pass into view, as it holds the converged values or the state at which the
    // iteration stopped.
    if (tv_his->topLevelItemCount() > 0) tv_his->scrollToItem(tv_his->topLevelItem(tv_his->topLevelItemCount() - 1));
    cv->set_series(chart);
}

void SettleResults::show_error(const QString& message) {
    // Clearing comes first, so that no figures of the previous result remain under an error
    // message.
    clear();
    lbl_cond->clear();
    lbl_conv->setText(QStringLiteral("入力エラー：") + message);
    theme::set_style_sheet(lbl_conv, QStringLiteral("color:%1;").arg(QLatin1String(FG_NG)));
}

}  // namespace torvi::settle
