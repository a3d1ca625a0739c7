/*
 * Builds the input form of a case: a title line above one tab for the foundation and its layers
 * and one for the soil constants. While the tabs are built, each entry is registered in inputs_
 * under a short text key, and reading and writing the form then goes through those keys alone.
 * texts collects the whole form as key and text pairs, and show_texts puts such pairs back. The
 * soil boxes of the layer rows are also kept in cb_soil, so that set_soil_names can refill their
 * lists when the names change.
 */
#include "tools/settle/settle_inputs.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/screen.h"
#include "tools/settle/settle_file.h"

namespace torvi::settle {

namespace {

// The width of n characters "0" of the widget's font, as entries are sized in characters, with
// the frame of an entry. (The average width of a Japanese font is that of its ideographs.)
int chars(const QWidget* w, int n) { return QFontMetrics(w->font()).horizontalAdvance(QLatin1Char('0')) * n + 12; }

// The width is fixed from the font the entry has at this moment; a font set later does not change
// it.
QLineEdit* entry(QWidget* parent, int n, bool right) {
    auto* e = new QLineEdit(parent);
    e->setFixedWidth(chars(e, n));
    if (right) e->setAlignment(Qt::AlignRight);
    return e;
}

// Plain text is forced so that Qt does not take a text with markup characters for rich text. A
// null font or colour leaves the inherited one.
QLabel* label(QWidget* parent, const QString& text, const QFont* font = nullptr, const char* colour = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    if (font) l->setFont(*font);
    if (colour) l->setStyleSheet(QStringLiteral("color:%1;").arg(QLatin1String(colour)));
    return l;
}

// Rows count from 0, so the first layer's depth is "z0" although the form shows that layer as
// number 2.
QString key(const char* prefix, int row) { return QString::fromLatin1(prefix) + QString::number(row); }

}  // namespace

SettleInputs::SettleInputs(const QFont& bold, const QFont& small, QWidget* parent) : QWidget(parent) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    auto* title_row = new QHBoxLayout;
    title_row->addWidget(label(this, QStringLiteral("表題")));
    auto* title = entry(this, 36, false);
    inputs_[QStringLiteral("title")] = title;
    title_row->addWidget(title);
    title_row->addStretch(1);
    col->addLayout(title_row);
    nb = new QTabWidget(this);
    // Each tab keeps its rows at their size and scrolls in a window smaller than it.
    nb->addTab(screen::scrolling(build_conditions(bold, small)), QStringLiteral("設計条件"));
    nb->addTab(screen::scrolling(build_soils(bold, small)), QStringLiteral("土質定数表"));
    col->addWidget(nb, 1);
    // This must follow both builders, which fill inputs_: at() throws for a key of input_keys()
    // that has no widget, so a key added there needs an entry here too.
    for (const QString& k : input_keys()) inputs_.at(k)->setObjectName(QStringLiteral("in:") + k);
}

// Besides returning the tab, this registers the entries of the foundation and the layers, and sets
// lbl_q, layer_note and cb_soil, so it has to run before anything uses them.
QWidget* SettleInputs::build_conditions(const QFont& bold, const QFont& small) {
    auto* tab = new QWidget(this);
    auto* col = new QVBoxLayout(tab);
    col->setSpacing(4);
    col->addWidget(label(tab, QStringLiteral("(1) 基礎条件"), &bold));
    auto* g = new QGridLayout;
    g->setVerticalSpacing(1);
    struct Row {
        const char* text;
        const char* symbol;
        const char* key;
        const char* unit;
    };
    // The third column is the key in inputs_. Case matters: "N" is the total reaction, while "n0",
    // "n1" and so on are the mean N values of the layer rows.
    static const Row rows[] = {{"短辺", "B", "B", "m"},
                               {"長辺", "L", "L", "m"},
                               {"基礎底面積", "A", "A", "m2"},
                               {"支点反力（合計）", "ΣN", "N", "kN"},
                               {"基礎下端深度", "Df", "Df", "GL-m"}};
    int r = 0;
    for (const Row& row : rows) {
        g->addWidget(label(tab, QString::fromUtf8(row.text)), r, 0);
        g->addWidget(label(tab, QString::fromUtf8(row.symbol)), r, 1);
        auto* e = entry(tab, 12, true);
        inputs_[QString::fromLatin1(row.key)] = e;
        g->addWidget(e, r, 2);
        g->addWidget(label(tab, QString::fromUtf8(row.unit), nullptr, "#808080"), r, 3);
        ++r;
    }
    // An empty column after the last one takes the spare width, so the entries stay together at
    // the left.
    g->setColumnStretch(4, 1);
    col->addLayout(g);
    lbl_q = label(tab, QString(), nullptr, "#404040");
    col->addWidget(lbl_q);

    col->addWidget(label(tab, QStringLiteral("(2) 地層条件（基礎下端以深を上から順に入力）"), &bold));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    const QStringList heads{"地層\nk", "下端深度\nGL-(m)", "平均\nN値", "土質分類", "年代係数\nYg", "土質係数\nSt"};
    for (int c = 0; c < heads.size(); ++c) {
        auto* h = label(tab, heads[c], &small);
        h->setAlignment(Qt::AlignCenter);
        // Two lines of heading stay whole when the tab is short of height (the height follows
        // the font the theme sets later).
        h->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        grid->addWidget(h, 0, c);
    }
    // All MAX_LAYER rows exist from the start, and unused ones stay on show. Row index 0 shows
    // layer number 2, as the first layer below the base has that number, and index 9 shows 11.
    for (int i = 0; i < MAX_LAYER; ++i) {
        auto* k = label(tab, QString::number(i + 2));
        k->setAlignment(Qt::AlignCenter);
        grid->addWidget(k, i + 1, 0);
        auto* z = entry(tab, 9, true);
        auto* n = entry(tab, 8, true);
        auto* soil = new QComboBox(tab);
        soil->setEditable(false);
        soil->setFixedWidth(chars(soil, 13) + 16);
        // The blank first item lets a row have no soil; the names themselves come later through
        // set_soil_names.
        soil->addItem(QString());
        auto* yg = new QComboBox(tab);
        // The factor boxes are editable, so a value outside the list can be typed. Their first
        // item becomes current when the items are added, so a new row reads 1.0 until a text is
        // set.
        yg->setEditable(true);
        yg->addItems({"1.0", "1.3"});
        yg->setFixedWidth(chars(yg, 6) + 16);
        auto* st = new QComboBox(tab);
        st->setEditable(true);
        st->addItems({"1.0", "1.1", "1.4"});
        st->setFixedWidth(chars(st, 6) + 16);
        for (QComboBox* b : {yg, st}) {
            // Without this, pressing Enter would add the typed factor to the drop-down list.
            b->setInsertPolicy(QComboBox::NoInsert);
            b->lineEdit()->setAlignment(Qt::AlignRight);
        }
        inputs_[key("z", i)] = z;
        inputs_[key("n", i)] = n;
        inputs_[key("s", i)] = soil;
        inputs_[key("y", i)] = yg;
        inputs_[key("t", i)] = st;
        cb_soil.push_back(soil);
        // Column 0 holds the layer number, so the entries start at 1, in the order of the
        // headings.
        int c = 1;
        for (QWidget* w : std::initializer_list<QWidget*>{z, n, soil, yg, st}) grid->addWidget(w, i + 1, c++);
    }
    grid->setColumnStretch(6, 1);
    col->addLayout(grid);
    layer_note = label(tab, LAYER_NOTE, nullptr, "#808080");
    col->addWidget(layer_note);
    col->addWidget(label(tab, FACTOR_NOTE, nullptr, "#808080"));
    col->addStretch(1);
    return tab;
}

QWidget* SettleInputs::build_soils(const QFont& bold, const QFont& small) {
    auto* tab = new QWidget(this);
    auto* col = new QVBoxLayout(tab);
    col->addWidget(label(tab, QStringLiteral("土質定数表（基礎指針2019 p31）  編集できます（行の追加は空欄に入力）"), &bold));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    const QStringList heads{"土質", "γ (kN/m3)", "νs"};
    for (int c = 0; c < heads.size(); ++c) {
        auto* h = label(tab, heads[c], &small);
        h->setAlignment(Qt::AlignCenter);
        grid->addWidget(h, 0, c);
    }
    // The number of rows is fixed at MAX_SOIL. The 13 default soils leave seven blank rows, which
    // is where further soils are typed.
    for (int i = 0; i < MAX_SOIL; ++i) {
        auto* name = entry(tab, 16, false);
        auto* g = entry(tab, 8, true);
        auto* v = entry(tab, 6, true);
        inputs_[key("sn", i)] = name;
        inputs_[key("sg", i)] = g;
        inputs_[key("sv", i)] = v;
        grid->addWidget(name, i + 1, 0);
        grid->addWidget(g, i + 1, 1);
        grid->addWidget(v, i + 1, 2);
    }
    grid->setColumnStretch(3, 1);
    col->addLayout(grid);
    auto* row = new QHBoxLayout;
    btn_reset = new QPushButton(QStringLiteral("初期値に戻す"), tab);
    row->addWidget(btn_reset);
    row->addStretch(1);
    col->addLayout(row);
    col->addStretch(1);
    return tab;
}

// Gives null for an unknown key; text and set_text rely on this, as qobject_cast passes null
// through.
QWidget* SettleInputs::input(const QString& k) const {
    auto it = inputs_.find(k);
    return it == inputs_.end() ? nullptr : it->second;
}

// An unknown key reads as an empty text, the same as a blank entry. For an editable box
// currentText is what was typed, not the last item picked.
QString SettleInputs::text(const QString& k) const {
    QWidget* w = input(k);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* b = qobject_cast<QComboBox*>(w)) return b->currentText();
    return {};
}

void SettleInputs::set_text(const QString& k, const QString& t) {
    QWidget* w = input(k);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // setText moves the cursor to the end and clears the selection and undo history, so an
        // entry that already has the text is left alone.
        if (e->text() != t) e->setText(t);
    } else if (auto* b = qobject_cast<QComboBox*>(w)) {
        // An editable box takes any text directly. A soil box can only show an item of its list,
        // so its text has to be found or added below.
        if (b->isEditable()) {
            b->setEditText(t);
            return;
        }
        int i = b->findText(t);
        if (i < 0) {
            // A name the soil table no longer lists stays shown until the user changes it.
            b->addItem(t);
            i = b->count() - 1;
        }
        b->setCurrentIndex(i);
    }
}

FormTexts SettleInputs::texts() const {
    FormTexts f;
    for (const QString& k : input_keys()) f[k] = text(k);
    return f;
}

// Only the keys present in f are written; other entries keep their text, and a key without a
// widget has no effect.
void SettleInputs::show_texts(const FormTexts& f) {
    for (const auto& [k, t] : f) set_text(k, t);
}

// Refills each soil box without losing its choice. The shown name is read before clear() drops it;
// if the new names lack it, it is added at the end and selected again. With "A" shown and new
// names "B" and "C", the list becomes blank, "B", "C", "A" with "A" still current. The current
// index changes on the way, so the box can emit change signals before the choice is back.
void SettleInputs::set_soil_names(const QStringList& names) {
    for (QComboBox* b : cb_soil) {
        const QString shown = b->currentText();
        b->clear();
        b->addItem(QString());
        b->addItems(names);
        if (!shown.isEmpty() && b->findText(shown) < 0) b->addItem(shown);
        // A row that was blank finds the blank first item, so it stays blank.
        b->setCurrentIndex(b->findText(shown));
    }
}

}  // namespace torvi::settle
