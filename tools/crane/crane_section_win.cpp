// The section window of the crane tool (部材一覧): the catalogue with the section properties of
// every member, and the registration and deletion of this PC's own H and I sections.
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/prompter.h"
#include "common/screen.h"
#include "core/numbers.h"
#include "tools/crane/crane_app.h"

namespace torvi::crane {

namespace {

const QString TITLE = QStringLiteral("部材一覧");
const QColor CUSTOM_ROW(0x1a, 0x4f, 0xb4);

// The heading is UTF-8 text and the width is unscaled; section_list converts the one to a QString
// and passes the other through screen::px.
struct Column {
    const char* head;
    int width;
};

std::vector<Column> columns(bool i_type) {
    std::vector<Column> out{{"区分", 80}, {"部材", 160}, {"H", 44}, {"B", 44}, {"tw", 44}, {"tf", 44}};
    if (i_type) {
        out.push_back({"r1", 44});
        out.push_back({"r2", 44});
    } else {
        out.push_back({"r", 44});
    }
    for (Column c : {Column{"A cm2", 72}, Column{"Ix cm4", 84}, Column{"Iy cm4", 76}, Column{"Zx cm3", 76}, Column{"Zy cm3", 72}})
        out.push_back(c);
    return out;
}

// Makes one empty list. The two text columns are left-aligned and the numbers right-aligned;
// _load_sections repeats that split for its rows, because the alignment of the header does not
// carry over to the items.
QTreeWidget* section_list(QWidget* parent, bool i_type) {
    auto* t = new QTreeWidget(parent);
    t->setRootIsDecorated(false);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    t->header()->setStretchLastSection(false);
    const auto cols = columns(i_type);
    t->setColumnCount(int(cols.size()));
    QStringList heads;
    for (const Column& c : cols) heads << QString::fromUtf8(c.head);
    t->setHeaderLabels(heads);
    for (int k = 0; k < int(cols.size()); ++k) {
        t->setColumnWidth(k, screen::px(cols[size_t(k)].width));
        t->headerItem()->setTextAlignment(k, (k < 2 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    }
    screen::fit_columns(t);
    return t;
}

}  // namespace

void CraneApp::_build_section_win() {
    sec_win = screen::panel_window(this, TITLE + QStringLiteral(" - ") + app_name(),
                                   [this] { guarded(this, app_name(), [this] { _load_sections(); }); },
                                   QStringLiteral("820x520"));
    sec_win->setObjectName(QStringLiteral("crane_sec_win"));
    QWidget* h = sec_win->holder();
    auto* col = new QVBoxLayout(h);
    const int pad = screen::px(10);
    col->setContentsMargins(pad, pad, pad, pad);
    col->setSpacing(4);
    auto* cap = new QLabel(QStringLiteral("部材一覧  断面性能は Ziz（H形鋼）・支給資料（I形鋼）と同じ式"), h);
    cap->setFont(font_bold_);
    col->addWidget(cap);
    auto* tabs = new QTabWidget(h);
    sec_lists[0] = section_list(tabs, false);
    sec_lists[1] = section_list(tabs, true);
    tabs->addTab(sec_lists[0], QStringLiteral("H形鋼（細幅・中幅・広幅）"));
    tabs->addTab(sec_lists[1], QStringLiteral("I形鋼"));
    col->addWidget(tabs, 1);

    auto* box = new QGroupBox(QStringLiteral("登録にない断面の追加（このPCに保存）"), h);
    auto* bcol = new QVBoxLayout(box);
    const int in = screen::px(6);
    bcol->setContentsMargins(in, in, in, in);
    auto* types = new QHBoxLayout;
    sec_type_btn[0] = new QRadioButton(QStringLiteral("H形鋼（H, B, tw, tf, r）"), box);
    sec_type_btn[1] = new QRadioButton(QStringLiteral("I形鋼（H, B, tw, tf, r1, r2）"), box);
    auto* group = new QButtonGroup(box);
    group->addButton(sec_type_btn[0]);
    group->addButton(sec_type_btn[1]);
    types->addWidget(sec_type_btn[0]);
    types->addSpacing(12);
    types->addWidget(sec_type_btn[1]);
    types->addStretch(1);
    bcol->addLayout(types);
    auto* dims = new QHBoxLayout;
    for (int k = 0; k < 6; ++k) {
        if (k > 0) dims->addSpacing(8);
        sec_dim_label[k] = new QLabel(box);
        sec_dim[k] = new QLineEdit(box);
        sec_dim[k]->setAlignment(Qt::AlignRight);
        // Six digits wide plus 10 pixels, measured in the field's own font so that the width
        // follows the font size.
        sec_dim[k]->setFixedWidth(sec_dim[k]->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 6 + 10);
        sec_dim[k]->setObjectName(QStringLiteral("sec_dim%1").arg(k));
        dims->addWidget(sec_dim_label[k]);
        dims->addWidget(sec_dim[k]);
    }
    auto* mm = new QLabel(QStringLiteral("mm"), box);
    QPalette p = mm->palette();
    p.setColor(QPalette::WindowText, QColor(0x66, 0x66, 0x66));
    mm->setPalette(p);
    dims->addWidget(mm);
    dims->addSpacing(12);
    auto* add = new QPushButton(QStringLiteral("追加"), box);
    auto* del = new QPushButton(QStringLiteral("削除（登録した断面）"), box);
    add->setObjectName(QStringLiteral("sec_add"));
    del->setObjectName(QStringLiteral("sec_del"));
    dims->addWidget(add);
    dims->addWidget(del);
    dims->addStretch(1);
    bcol->addLayout(dims);
    col->addWidget(box);
    auto* note = new QLabel(QStringLiteral("登録した断面（青字）は部材の選択肢に追加されます。各スパンの部材の寸法はデータに保存します。"
                                           "I形鋼のフランジ内面のテーパー角は 98°（支給資料と同じ）。"),
                            h);
    note->setWordWrap(true);
    QPalette np = note->palette();
    np.setColor(QPalette::WindowText, QColor(0x66, 0x66, 0x66));
    note->setPalette(np);
    col->addWidget(note);

    connect(add, &QPushButton::clicked, this, [this] { guarded(sec_win, TITLE, [this] { _sec_add(); }); });
    connect(del, &QPushButton::clicked, this, [this] { guarded(sec_win, TITLE, [this] { _sec_del(); }); });
    // Switching the type toggles both buttons, one off and one on; reacting only to the one
    // switched on runs _sec_type_changed once per switch.
    for (QRadioButton* b : sec_type_btn)
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on) _sec_type_changed();
        });
    sec_type_btn[0]->setChecked(true);
    _sec_type_changed();
    sec_win->hide();
}

// Relabels the six fields from DIM_NAMES. An H section has five dimensions, so the sixth field is
// emptied and disabled. Numbers in the other fields stay, so the fifth changes its meaning between
// r and r1.
void CraneApp::_sec_type_changed() {
    const bool i_type = sec_type_btn[1]->isChecked();
    const auto& names = DIM_NAMES[i_type ? 1 : 0].names;
    for (size_t k = 0; k < 6; ++k) {
        if (k < names.size()) {
            sec_dim_label[k]->setText(QString::fromUtf8(names[k]));
            sec_dim[k]->setEnabled(true);
        } else {
            sec_dim_label[k]->clear();
            sec_dim[k]->clear();
            sec_dim[k]->setEnabled(false);
        }
    }
}

// Rebuilds both lists from a fresh catalogue, which also drops any selection. Each row remembers
// its place in that catalogue, so the lists have to be reloaded whenever the registered sections
// change.
void CraneApp::_load_sections() {
    for (QTreeWidget* t : sec_lists) t->clear();
    const std::vector<CatalogEntry> cat = catalog();
    for (size_t k = 0; k < cat.size(); ++k) {
        const CatalogEntry& e = cat[k];
        MemberProps p;
        // An entry whose dimensions fail the checks of props is left out, and the remaining
        // entries still load.
        try {
            p = props(e.member());
        } catch (const std::exception&) {
            continue;
        }
        QStringList row{QString::fromStdString(e.group), QString::fromStdString(e.label)};
        for (double d : e.dims) row << qfmt_g(d);
        // The records are in mm units and the headings in cm: areas are divided by 100, second
        // moments by 1e4 and section moduli by 1e3. An area of 6353 mm², for example, becomes
        // 63.53 cm².
        row << qfmt_fixed(p.A / 100.0, 2) << qfmt_fixed(p.Ix / 1e4, 0) << qfmt_fixed(p.Iy / 1e4, 1)
            << qfmt_fixed(p.Zx / 1e3, 1) << qfmt_fixed(p.Zy / 1e3, 2);
        QTreeWidget* t = sec_lists[e.type == "I" ? 1 : 0];
        auto* item = new QTreeWidgetItem(row);
        // The index is that of the whole catalogue, not of the row: k also counts skipped entries
        // and those of the other list, so _sec_del can use it on catalog() directly.
        item->setData(0, Qt::UserRole, qulonglong(k));
        for (int c = 0; c < row.size(); ++c) {
            item->setTextAlignment(c, (c < 2 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            if (e.custom) item->setForeground(c, CUSTOM_ROW);
        }
        t->addTopLevelItem(item);
    }
}

// Reads as many fields as the type has dimensions, lets props judge them as a section, and
// registers the section only when its label is new to the catalogue.
void CraneApp::_sec_add() {
    const bool i_type = sec_type_btn[1]->isChecked();
    const size_t n = i_type ? 6 : 5;
    Member m{i_type ? "I" : "H", {}};
    bool ok = true;
    for (size_t k = 0; k < n && ok; ++k) {
        auto d = parse_number(sec_dim[k]->text());
        // Zero passes here because a radius may be 0; a zero H, B, tw or tf is turned down by
        // props below.
        ok = d && *d >= 0;
        if (ok) m.dims.push_back(*d);
    }
    if (ok) {
        try {
            // Called only for its checks: the record is dropped, and an exception means that the
            // dimensions make no section.
            props(m);
        } catch (const std::exception&) {
            ok = false;
        }
    }
    if (!ok) {
        prompter().error(sec_win, TITLE, QStringLiteral("寸法を正しく入力してください（H＞2tf、B＞tw）。"));
        return;
    }
    // Labels identify the entries, in find here as in delete_custom, so a label already in the
    // catalogue is not registered a second time.
    const std::string lab = crane::label(m.type, m.dims);
    if (crane::find(lab)) {
        prompter().info(sec_win, TITLE, QString::fromStdString(lab) + QStringLiteral(" は一覧にあります。"));
        return;
    }
    // A failed save only gives a warning; the lists and the group box are refreshed either way, so
    // they show what catalog() and sec_groups() now return.
    if (!register_custom(m)) prompter().warning(sec_win, TITLE, QStringLiteral("保存できませんでした（このPCの設定フォルダ）。"));
    _sections_changed();
}

void CraneApp::_sec_del() {
    QList<QTreeWidgetItem*> picked = sec_lists[0]->selectedItems() + sec_lists[1]->selectedItems();
    std::optional<CatalogEntry> entry;
    if (!picked.isEmpty()) {
        const std::vector<CatalogEntry> cat = catalog();
        const size_t k = size_t(picked.front()->data(0, Qt::UserRole).toULongLong());
        // The bound covers a catalogue that has become shorter since the list was filled, and the
        // custom flag keeps built-in sections from being deleted. The entry is copied, so its
        // label does not depend on the local catalogue.
        if (k < cat.size() && cat[k].custom) entry = cat[k];
    }
    if (!entry) {
        prompter().info(sec_win, TITLE, QStringLiteral("削除する登録した断面（青字）を選択してください。"));
        return;
    }
    // A deletion that is not written would come back at the next start: say so.
    if (!delete_custom(entry->label))
        prompter().warning(sec_win, TITLE, QStringLiteral("保存できませんでした（このPCの設定フォルダ）。"));
    _sections_changed();
}

// Brings everything that shows the catalogue up to date: the two lists, the group box of the main
// window and then, through _fill_sizes, the sizes.
void CraneApp::_sections_changed() {
    _load_sections();
    // Read before clear() empties the box, to select the same group again by its text; positions
    // can shift when a registered group appears or goes. If the group itself has gone, findText
    // gives -1 and no group is selected.
    const QString group = cb_group->currentText();
    {
        // Clearing and refilling the box emits index-change signals, so the guard on _loading
        // spans the whole refill. The braces end it before _fill_sizes runs.
        LoadingGuard loading(_loading);
        cb_group->clear();
        for (const std::string& gname : sec_groups()) cb_group->addItem(QString::fromStdString(gname));
        cb_group->setCurrentIndex(cb_group->findText(group));
    }
    _fill_sizes(true);
}

}  // namespace torvi::crane
