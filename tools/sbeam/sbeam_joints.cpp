// The standard joint window (標準仕口) and the joint adjustment window (仕口調整) of the steel
// beam window. What they decide is in joint_rules.h; here are the widgets, the questions and
// the writing of the results into the window.
#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/conditions/judge.h"
#include "common/guard.h"
#include "common/prompter.h"
#include "common/screen.h"
#include "common/theme.h"
#include "core/numbers.h"
#include "tools/sbeam/sbeam_app.h"
#include "tools/sbeam/sbeam_calc.h"

namespace torvi::sbeam_app {

using screen::px;
namespace sj = sbeam_joints;

namespace {

// Both titles serve as the caption of the prompts and as the first text handed to guarded(), so a
// message names the window it belongs to.
const QString STD_T = QStringLiteral("標準仕口");
const QString JOINT_T = QStringLiteral("仕口調整");
// GREY_ROW is the text colour of beams that bulk editing passes over. The other two are
// backgrounds: sections in use in the standard list, and sections whose row is flagged as mixed in
// the adjustment list. paint_row sends them through theme::map_color.
const QString GREY_ROW = QStringLiteral("#888888");
const QString USED_BG = QStringLiteral("#eef5ff");
const QString MIXED_BG = QStringLiteral("#fff4dc");

// A widget takes a single layout, so when the holder already has one the new column is nested
// inside it. The cast is unchecked: a layout already on the holder must be a QBoxLayout.
QVBoxLayout* holder_layout(QFrame* hold) {
    auto* v = new QVBoxLayout();
    if (hold->layout()) static_cast<QBoxLayout*>(hold->layout())->addLayout(v);
    else hold->setLayout(v);
    v->setContentsMargins(px(10), px(10), px(10), px(10));
    return v;
}

// A list of rows with the given headings and base widths (times 1.3, scaled).
QTreeWidget* make_list(QWidget* parent, const QStringList& heads, const std::vector<int>& widths, int rows) {
    auto* tv = new QTreeWidget(parent);
    tv->setRootIsDecorated(false);
    tv->setColumnCount(int(heads.size()));
    tv->setHeaderLabels(heads);
    // Extended selection lets several rows be picked with Ctrl or Shift, which the bulk commands
    // of both windows rely on.
    tv->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tv->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The sum is taken over the scaled widths, so it matches the columns as set. The standard list
    // has 190, 80, 70 and 60, which become 247, 104, 91 and 78 before px(), 520 together.
    int total = 0;
    for (int c = 0; c < int(widths.size()); ++c) {
        tv->setColumnWidth(c, px(widths[size_t(c)] * 1.3));
        total += px(widths[size_t(c)] * 1.3);
    }
    tv->header()->setStretchLastSection(false);
    // The application's row height is used when it is positive; otherwise the font height plus 4
    // stands in, so the minimum height still leaves room for the requested number of rows.
    const int line = screen::list_row_height() > 0 ? screen::list_row_height() : tv->fontMetrics().height() + 4;
    tv->setMinimumHeight(line * rows + tv->header()->sizeHint().height() + 4);
    // The cap keeps a list with many columns from forcing the window wider than px(1400); wider
    // columns are then reached by scrolling.
    tv->setMinimumWidth(std::min(total + 24, px(1400)));
    screen::fit_columns(tv);
    return tv;
}

// setTextAlignment replaces the whole alignment, so the vertical centring is added to each value
// here and callers need to give only the horizontal part. Columns past the end of the vector keep
// their default.
void set_aligns(QTreeWidgetItem* it, const std::vector<Qt::Alignment>& aligns) {
    for (int c = 0; c < int(aligns.size()); ++c) it->setTextAlignment(c, aligns[size_t(c)] | Qt::AlignVCenter);
}

// An empty colour leaves that aspect of the row untouched, so callers can set background and text
// independently, or pass two empty strings for a plain row.
void paint_row(QTreeWidgetItem* it, int columns, const QString& bg, const QString& fg) {
    for (int c = 0; c < columns; ++c) {
        if (!bg.isEmpty()) it->setBackground(c, theme::map_color(QColor(bg)));
        if (!fg.isEmpty()) it->setForeground(c, theme::map_color(QColor(fg)));
    }
}

// Returns the ids from column 0's UserRole in row order, not in the order of clicking. Refreshes
// keep these texts rather than item pointers, because clear() deletes the items.
QStringList selected_ids(const QTreeWidget* tv) {
    QStringList out;
    for (int r = 0; r < tv->topLevelItemCount(); ++r) {
        QTreeWidgetItem* it = tv->topLevelItem(r);
        if (it->isSelected()) out << it->data(0, Qt::UserRole).toString();
    }
    return out;
}

// Adds to the current selection and silently skips ids that no longer have a row. Selecting emits
// itemSelectionChanged, so the refreshes call this with the list's signals blocked.
void select_ids(QTreeWidget* tv, const QStringList& ids) {
    for (int r = 0; r < tv->topLevelItemCount(); ++r) {
        QTreeWidgetItem* it = tv->topLevelItem(r);
        if (ids.contains(it->data(0, Qt::UserRole).toString())) it->setSelected(true);
    }
}

void set_status(QLabel* l, const QString& text, const QString& color) {
    l->setText(text);
    l->setStyleSheet(QStringLiteral("color:%1;").arg(color));
}

// Takes the text in the field rather than value(), so that sj::parse_count judges what is really
// displayed and can refuse it.
QString count_text(const QSpinBox* sp) { return sp->text(); }

}  // namespace

// ---- calculations shared by the lists ---------------------------------------------------

// Each target's result through _case_result: inside a list refresh after a calculation, one
// calculation per case serves every list.
std::vector<sj::CaseCalc> SBeamApp::_case_calcs(const std::vector<int>& targets) {
    // The entries follow the order of the targets, and each carries its case index beside the
    // result. The third member starts as null here.
    std::vector<sj::CaseCalc> out;
    for (int ci : targets) out.push_back({ci, _case_result(ci), nullptr});
    return out;
}

// ---- standard joint window --------------------------------------------------------------

void SBeamApp::_build_std_tab() {
    // The callback refills the list through refresh_std, which returns at once while the window is
    // not shown; building the window therefore costs no calculation for its rows.
    _std_win = screen::panel_window(this, QStringLiteral("標準仕口 - ") + APP_NAME,
                                    [this] { guarded(this, STD_T, [&] { refresh_std(); }); }, QStringLiteral("900x600"));
    QFrame* hold = _std_win->holder();
    QVBoxLayout* v = holder_layout(hold);
    auto* h = new QHBoxLayout();
    auto* title = new QLabel(QStringLiteral("標準仕口（断面ごとの端部ボルト）"), hold);
    title->setFont(font_bold_);
    h->addWidget(title);
    h->addSpacing(px(16));
    h->addWidget(new QLabel(QStringLiteral("部材"), hold));
    cb_std_family = new QComboBox(hold);
    for (const char* f : sbeam::STD_FAMILIES) cb_std_family->addItem(QString::fromUtf8(f));
    cb_std_family->setCurrentIndex(0);
    // activated is emitted for a choice made by the user, not for setCurrentIndex, so setting the
    // family from code does not refill the list.
    connect(cb_std_family, &QComboBox::activated, this, [this] { guarded(this, STD_T, [&] { refresh_std(); }); });
    h->addWidget(cb_std_family);
    auto* imp = new QPushButton(QStringLiteral("別データから読込..."), hold);
    imp->setObjectName(QStringLiteral("std_import"));
    connect(imp, &QPushButton::clicked, this, [this] { guarded(this, STD_T, [&] { import_std(); }); });
    h->addWidget(imp);
    h->addStretch(1);
    lbl_std_sum = new QLabel(hold);
    // The status can contain the name of an imported file. Plain text keeps characters such as <
    // in it from being read as markup.
    lbl_std_sum->setTextFormat(Qt::PlainText);
    h->addWidget(lbl_std_sum);
    v->addLayout(h);

    auto* body = new QHBoxLayout();
    tv_std = make_list(hold, {QStringLiteral("断面"), QStringLiteral("ボルト本数"), QStringLiteral("径"), QStringLiteral("使用")},
                       {190, 80, 70, 60}, 20);
    // Selecting a row copies its joint into the fields. A double-click on a row that is already
    // selected changes no selection, so it is connected too and brings the row's values back after
    // the fields were edited.
    connect(tv_std, &QTreeWidget::itemSelectionChanged, this, [this] { guarded(this, STD_T, [&] { _std_pick(); }); });
    connect(tv_std, &QTreeWidget::itemDoubleClicked, this, [this] { guarded(this, STD_T, [&] { _std_pick(); }); });
    body->addWidget(tv_std, 0);

    auto* box = new QGroupBox(QStringLiteral("選択した断面に登録"), hold);
    auto* bv = new QVBoxLayout(box);
    auto* g = new QGridLayout();
    g->addWidget(new QLabel(QStringLiteral("ボルト本数"), box), 0, 0);
    sp_std_n = new QSpinBox(box);
    sp_std_n->setRange(1, sj::JOINT_MAX_N);
    sp_std_n->setValue(2);
    g->addWidget(sp_std_n, 0, 1, Qt::AlignLeft);
    g->addWidget(new QLabel(QStringLiteral("径"), box), 1, 0);
    cb_std_size = new QComboBox(box);
    for (const char* s : sbeam::BOLT_SIZES) cb_std_size->addItem(QString::fromUtf8(s));
    // On a combo box that is not editable this selects the matching entry and does nothing when
    // there is none, so M20 has to be among BOLT_SIZES to become the preset.
    cb_std_size->setCurrentText(QStringLiteral("M20"));
    g->addWidget(cb_std_size, 1, 1, Qt::AlignLeft);
    g->setColumnStretch(2, 1);
    bv->addLayout(g);
    // The helper captures box by reference because it is called only while this function runs. The
    // action f is copied into the slot, which runs long after the function has returned.
    auto button = [&](QLayout* lay, const QString& text, const QString& name, std::function<void()> f) {
        auto* b = new QPushButton(text, box);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, [this, f] { guarded(this, STD_T, f); });
        lay->addWidget(b);
    };
    auto* r1 = new QHBoxLayout();
    button(r1, QStringLiteral("選択した断面に登録"), QStringLiteral("std_apply"), [this] { apply_std(); });
    button(r1, QStringLiteral("初期値に戻す（選択した断面）"), QStringLiteral("std_reset_sel"), [this] { reset_std(false); });
    bv->addLayout(r1);
    auto* r2 = new QHBoxLayout();
    button(r2, QStringLiteral("初期値に戻す（この部材のすべて）"), QStringLiteral("std_reset_all"), [this] { reset_std(true); });
    r2->addStretch(1);
    bv->addLayout(r2);
    // This text tells the user the rules for the initial values; it is plain wording and is not
    // derived from the table, so a change of those rules has to be repeated here.
    auto* note = new QLabel(QStringLiteral("※ 計算結果タブの「標準仕口」にチェックがある検討データは、\n"
                                           "　 ここに登録した本数・径で端部ボルトを検定します。\n"
                                           "※ 標準仕口は全データ共通です（このPCに保存）。\n"
                                           "※ 断面を複数選択してまとめて登録できます。\n"
                                           "※ 使用：表示中のファイルで使用している断面\n"
                                           "※ 初期値：登録済みの断面（H-248x124 3-M20 など）はその値、\n"
                                           "　 その他はせい H による本数（ピッチ60・縁端40で納まる範囲）、\n"
                                           "　 径は H＜200 で M16、他は M20"),
                            box);
    note->setFont(font_small_);
    note->setStyleSheet(QStringLiteral("color:#666;"));
    bv->addWidget(note);
    bv->addStretch(1);
    body->addWidget(box, 1, Qt::AlignTop);
    v->addLayout(body, 1);
}

// Passing true takes all cases whatever the check box of the adjustment window says, because the
// mark in the list stands for the whole open file. With no cases the set is empty and nothing is
// calculated.
std::set<std::string> SBeamApp::_std_used() {
    if (cases.empty()) return {};
    return sj::_std_used(cases, _case_calcs(sj::target_cases(cases, true, idx_)));
}

// Rebuilds the rows of the chosen family from the standard table and marks the sections in use.
// The selection is carried over by label, so registering a joint for several sections leaves them
// selected for the next command.
void SBeamApp::refresh_std() {
    refresh_panels([this] {
        if (!_std_win || !screen::shown(_std_win.data()) || !tv_std) return;
        const QStringList keep = selected_ids(tv_std);
        // clear() and the later reselection would otherwise trigger _std_pick, which would
        // overwrite the count and size the user has entered.
        QSignalBlocker block(tv_std);
        tv_std->clear();
        const std::set<std::string> used = _std_used();
        const std::string family = cb_std_family->currentText().toStdString();
        const auto rows = sbeam::std_rows(family);
        // The label is at once the displayed text, the row id and the key looked up in the used
        // set, so these must stay the same string.
        for (const auto& [label, n, size] : rows) {
            const QString l = QString::fromStdString(label);
            const bool u = used.count(label) > 0;
            auto* it = new QTreeWidgetItem(tv_std, {l, QString::number(n), QString::fromStdString(size), u ? QStringLiteral("○") : QString()});
            it->setData(0, Qt::UserRole, l);
            set_aligns(it, {Qt::AlignLeft, Qt::AlignCenter, Qt::AlignCenter, Qt::AlignCenter});
            if (u) paint_row(it, 4, USED_BG, QString());
        }
        for (int c = 0; c < 4; ++c)
            tv_std->headerItem()->setTextAlignment(c, c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        // Runs after the rows exist. When the family was changed, labels of the former family find
        // no row and drop out of the selection.
        select_ids(tv_std, keep);
        // A nonzero hold means a command's message is on display. The rows have already been
        // renewed by this point; only the usual family and row count summary is left out.
        if (_std_keep_status) return;
        set_status(lbl_std_sum, QStringLiteral("%1：%2 断面").arg(cb_std_family->currentText()).arg(rows.size()), QStringLiteral("#333333"));
    });
}

// Works for a single selected row only. With several selected, the fields keep their values, so
// extending a selection does not replace the joint about to be registered for all of them.
void SBeamApp::_std_pick() {
    const QList<QTreeWidgetItem*> s = tv_std->selectedItems();
    if (s.size() != 1) return;
    // The clamp is done in long long before narrowing to int, so a large number cannot wrap. A row
    // showing 0 would give 1, the lower end of the spin box.
    if (auto n = parse_int(s.front()->text(1))) sp_std_n->setValue(int(std::clamp<long long>(*n, 1, sj::JOINT_MAX_N)));
    // findText returns -1 for a size the combo box does not offer; the current size then stays.
    const int k = cb_std_size->findText(s.front()->text(2));
    if (k >= 0) cb_std_size->setCurrentIndex(k);
}

// Selection and count are both checked before anything is written. sj::std_register then works out
// the table to store, and _std_save writes it, refreshes the list and shows the message.
void SBeamApp::apply_std() {
    const QStringList sel = selected_ids(tv_std);
    if (sel.isEmpty()) {
        prompter().info(this, STD_T, QStringLiteral("一覧で断面を選択してください（複数選択可）。"));
        return;
    }
    const auto n = sj::parse_count(count_text(sp_std_n));
    if (!n) {
        prompter().error(this, STD_T, sj::COUNT_ERROR);
        return;
    }
    std::vector<std::string> labels;
    for (const QString& l : sel) labels.push_back(l.toStdString());
    const std::string size = cb_std_size->currentText().toStdString();
    // With three sections selected, a count of 4 and size M20, the message reads 3 断面に 4-M20
    // を登録しました.
    _std_save(sj::std_register(sbeam::std_table(), labels, *n, size),
              QStringLiteral("%1 断面に %2-%3 を登録しました").arg(sel.size()).arg(*n).arg(QString::fromStdString(size)));
}

// With all_rows the labels come from the family's table rows and the selection is ignored;
// otherwise they are the selected rows. Both ways end in the same std_reset call.
void SBeamApp::reset_std(bool all_rows) {
    const QString family = cb_std_family->currentText();
    std::vector<std::string> labels;
    if (all_rows) {
        for (const auto& row : sbeam::std_rows(family.toStdString())) labels.push_back(std::get<0>(row));
    } else {
        for (const QString& l : selected_ids(tv_std)) labels.push_back(l.toStdString());
    }
    if (labels.empty()) {
        prompter().info(this, STD_T, QStringLiteral("一覧で断面を選択してください（複数選択可）。"));
        return;
    }
    // Only the reset of a whole family asks first. For selected rows the first operand is false,
    // so no question appears.
    if (all_rows && !prompter().ask_yes_no(this, STD_T, QStringLiteral("%1 のすべての断面を初期値に戻しますか？").arg(family)))
        return;
    _std_save(sj::std_reset(sbeam::std_table(), family.toStdString(), labels),
              QStringLiteral("%1 断面を初期値に戻しました").arg(labels.size()));
}

void SBeamApp::import_std() {
    // The prompts belong to the standard joint window when it exists, so they open over it rather
    // than over the main window.
    QWidget* owner = _std_win ? static_cast<QWidget*>(_std_win.data()) : this;
    const QString path = prompter().open_file(owner, QStringLiteral("標準仕口を読み込むデータ"), QString(),
                                              QStringLiteral("Zizデータ (*.sbm);;JSON (*.json);;すべて (*.*)"));
    if (path.isEmpty()) return;
    ojson doc;
    // A file that cannot be read or parsed ends the import here, before the table is touched, with
    // the exception's text shown as UTF-8.
    try {
        doc = read_json_file(path);
    } catch (const std::exception& e) {
        prompter().error(owner, STD_T, QStringLiteral("データを開けませんでした。\n") + QString::fromUtf8(e.what()));
        return;
    }
    const sbeam::StdTable& table = sbeam::std_table();
    const sj::StdImport imp = sj::std_import_entries(doc);
    // std_take sets the file's entries against the present table. Its joints are what would be
    // written, and changed counts those that differ, so the question can state both numbers before
    // the user agrees.
    const sj::StdTaken taken = sj::std_take(table, imp);
    if (taken.joints.empty()) {
        prompter().info(owner, STD_T, QStringLiteral("選択したデータに読み込める標準仕口がありません。"));
        return;
    }
    const QString name = QFileInfo(path).fileName();
    const int k = int(taken.joints.size());
    const QString ask = QStringLiteral("%1 の%2を読み込みます。\n対象 %3 断面（うち変更 %4 断面）\n\nこのPCの標準仕口を上書きしてよろしいですか？")
                            .arg(name, imp.description)
                            .arg(k)
                            .arg(taken.changed);
    if (!prompter().ask_yes_no(owner, STD_T, ask)) return;
    // The joints are merged into a copy, so sections that the file does not mention keep their
    // present values.
    sbeam::StdTable next = table;
    for (const auto& [label, j] : taken.joints) next[label] = j;
    _std_save(next, QStringLiteral("%1 から %2 断面を読み込みました（変更 %3）").arg(name).arg(k).arg(taken.changed));
}

void SBeamApp::_std_save(const sbeam::StdTable& table, const QString& message) {
    if (!sbeam::save_std_table(table))
        prompter().warning(this, STD_T, QStringLiteral("標準仕口を保存できませんでした（このPCの設定フォルダ）。"));
    // Releasing an earlier hold first lets refresh_std write its normal summary, which the new
    // message then replaces.
    _std_keep_status = 0;
    refresh_std();
    if (lbl_std_sum) set_status(lbl_std_sum, message, FG_LINK);
    // The hold must be set before load_case, since the recalculation that follows can refresh the
    // list again and would put the summary over the message.
    _hold_status(_std_keep_status);
    load_case();
}

// Keeps a command's status message through the refresh that follows the command's own
// recalculation (queued by it before or after this call), and drops the hold after that refresh.
// A hold left by an earlier command never ends a later one.
void SBeamApp::_hold_status(int& hold) {
    // The number is shared by both windows and 0 means no hold. If command 7 is followed by
    // command 8 on the same label, the timer of 7 finds 8 in hold and leaves it; the timer of 8
    // clears it.
    const int id = ++_hold_seq;
    hold = id;
    // A zero timer fires once control is back in the event loop, and the nested one a further pass
    // later, behind work queued meanwhile. The hold is captured by reference, so it must be a
    // member that lives as long as this object.
    QTimer::singleShot(0, this, [this, &hold, id] {
        QTimer::singleShot(0, this, [&hold, id] {
            if (hold == id) hold = 0;
        });
    });
}

// ---- joint adjustment window ------------------------------------------------------------

void SBeamApp::_build_joint_tab() {
    _joint_win = screen::panel_window(this, QStringLiteral("仕口調整 - ") + APP_NAME,
                                      [this] { guarded(this, JOINT_T, [&] { refresh_joints(); }); }, QStringLiteral("1100x620"));
    QFrame* hold = _joint_win->holder();
    QVBoxLayout* v = holder_layout(hold);
    auto* h = new QHBoxLayout();
    auto* title = new QLabel(QStringLiteral("断面ごとの仕口（端部ボルト）一覧"), hold);
    title->setFont(font_bold_);
    h->addWidget(title);
    h->addSpacing(px(16));
    cb_joint_all = new QCheckBox(QStringLiteral("すべての検討データを対象にする"), hold);
    cb_joint_all->setChecked(true);
    // Connected after setChecked(true), so the preset does not call for a refresh while the lists
    // below are still to be created.
    connect(cb_joint_all, &QCheckBox::toggled, this, [this] { guarded(this, JOINT_T, [&] { refresh_joints(); }); });
    h->addWidget(cb_joint_all);
    h->addStretch(1);
    lbl_joint_sum = new QLabel(hold);
    lbl_joint_sum->setTextFormat(Qt::PlainText);
    h->addWidget(lbl_joint_sum);
    v->addLayout(h);

    tv_joint_sec = make_list(hold,
                             {QStringLiteral("断面"), QStringLiteral("梁数"), QStringLiteral("現在の仕口"), QStringLiteral("最大Qb(kN)"),
                              QStringLiteral("最大検定比"), QStringLiteral("判定"), QStringLiteral("符号")},
                             {170, 50, 140, 80, 75, 50, 220}, 7);
    // make_list switches stretching off; here the last column takes the spare width, since the
    // list of beam marks can be long.
    tv_joint_sec->header()->setStretchLastSection(true);
    // The upper list drives the lower one: a change of selection there refills the beams from rows
    // already calculated.
    connect(tv_joint_sec, &QTreeWidget::itemSelectionChanged, this,
            [this] { guarded(this, JOINT_T, [&] { _fill_joint_members(); }); });
    v->addWidget(tv_joint_sec, 1);

    auto* box = new QGroupBox(QStringLiteral("仕口の一括編集"), hold);
    auto* bv = new QVBoxLayout(box);
    auto* r1 = new QHBoxLayout();
    // The two check boxes decide which halves of a joint a bulk edit writes. The size box also
    // decides whether the automatic setting uses the size chosen here.
    cb_joint_use_n = new QCheckBox(QStringLiteral("ボルト本数"), box);
    cb_joint_use_n->setChecked(true);
    r1->addWidget(cb_joint_use_n);
    sp_joint_n = new QSpinBox(box);
    sp_joint_n->setRange(1, sj::JOINT_MAX_N);
    sp_joint_n->setValue(2);
    r1->addWidget(sp_joint_n);
    r1->addSpacing(px(12));
    cb_joint_use_size = new QCheckBox(QStringLiteral("径"), box);
    cb_joint_use_size->setChecked(true);
    r1->addWidget(cb_joint_use_size);
    cb_joint_size = new QComboBox(box);
    for (const char* s : sbeam::BOLT_SIZES) cb_joint_size->addItem(QString::fromUtf8(s));
    cb_joint_size->setCurrentText(QStringLiteral("M20"));
    r1->addWidget(cb_joint_size);
    r1->addSpacing(px(12));
    auto button = [&](QHBoxLayout* lay, const QString& text, const QString& name, std::function<void()> f) {
        auto* b = new QPushButton(text, box);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, [this, f] { guarded(this, JOINT_T, f); });
        lay->addWidget(b);
    };
    // The mode strings are read by _joint_targets, which tests for mem and all and treats anything
    // else as the selected sections.
    button(r1, QStringLiteral("選択した断面に適用"), QStringLiteral("joint_sec"), [this] { apply_joint(QStringLiteral("sec")); });
    button(r1, QStringLiteral("選択した梁に適用"), QStringLiteral("joint_mem"), [this] { apply_joint(QStringLiteral("mem")); });
    button(r1, QStringLiteral("全断面に適用"), QStringLiteral("joint_all"), [this] { apply_joint(QStringLiteral("all")); });
    r1->addStretch(1);
    bv->addLayout(r1);
    auto* r2 = new QHBoxLayout();
    button(r2, QStringLiteral("必要本数に自動設定（選択した断面）"), QStringLiteral("joint_auto_sel"), [this] { auto_joint(false); });
    button(r2, QStringLiteral("必要本数に自動設定（全断面）"), QStringLiteral("joint_auto_all"), [this] { auto_joint(true); });
    // The minimum count is inserted from JOINT_MIN_N, so this hint follows the constant.
    auto* grey = new QLabel(QStringLiteral("（断面ごとに最大の必要本数でそろえる。最低 %1 本。径は上の「径」にチェックがあればその径）")
                                .arg(sj::JOINT_MIN_N),
                            box);
    grey->setStyleSheet(QStringLiteral("color:#666;"));
    r2->addWidget(grey);
    r2->addStretch(1);
    button(r2, QStringLiteral("元に戻す"), QStringLiteral("joint_undo"), [this] { undo_joint(); });
    bv->addLayout(r2);
    v->addWidget(box);

    tv_joint_mem = make_list(hold,
                             {QStringLiteral("断面"), QStringLiteral("検討"), QStringLiteral("位置"), QStringLiteral("符号"),
                              QStringLiteral("仕口"), QStringLiteral("ボルト"), QStringLiteral("Qb(kN)"), QStringLiteral("検定比"),
                              QStringLiteral("備考")},
                             {150, 110, 60, 60, 60, 120, 60, 55, 150}, 8);
    tv_joint_mem->header()->setStretchLastSection(true);
    connect(tv_joint_mem, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* it) { guarded(this, JOINT_T, [&] { _on_joint_dclick(it); }); });
    v->addWidget(tv_joint_mem, 1);

    auto* note = new QLabel(
        QStringLiteral("仕口＝端部ボルト（本数－径）。上の表で断面を選ぶと、その断面の梁を下の表に表示します（複数選択可）。片持ち・端部ボルトの検討を省略した梁・標準仕口を使用している梁（灰色）は一括編集の対象外です（標準仕口はメニュー「標準仕口」で変更）。ダブルクリックでその梁の計算結果へ移動します。"),
        hold);
    note->setWordWrap(true);
    note->setMaximumWidth(px(900));
    note->setStyleSheet(QStringLiteral("color:#666;"));
    v->addWidget(note);
}

double SBeamApp::_joint_Ra(const ojson& c, const std::string& size) const { return sj::_joint_Ra(c, size); }

QString SBeamApp::_bolt_kind(const ojson& c) const { return sj::_bolt_kind(c); }

// Renews _joint_rows, the shared basis of both lists, of the targets and of the planned changes.
// It has to run again after cases change, or the commands would work from old joints.
void SBeamApp::_joint_data() {
    _joint_rows = sj::_joint_data(cases, _case_calcs(sj::target_cases(cases, cb_joint_all->isChecked(), idx_)));
}

void SBeamApp::refresh_joints() {
    refresh_panels([this] {
        if (!_joint_win || !screen::shown(_joint_win.data()) || !tv_joint_sec) return;
        // This comes first so that an undo record that no longer fits the cases is gone as soon as
        // the window is refreshed.
        _drop_stale_undo();
        const QStringList keep = selected_ids(tv_joint_sec);
        {
            // The block ends with these braces. Clearing and reselecting inside would each refill
            // the beam list; instead it is filled once below, when rows and selection are
            // complete.
            QSignalBlocker block(tv_joint_sec);
            tv_joint_sec->clear();
            _joint_data();
            const auto rows = sj::section_rows(_joint_rows);
            for (const sj::SectionRow& r : rows) {
                auto* it = new QTreeWidgetItem(tv_joint_sec, r.values);
                // The id is the section label by which _fill_joint_members and _joint_targets find
                // the beams of the row.
                it->setData(0, Qt::UserRole, r.id);
                // A section with several joints may list more than the column shows.
                it->setToolTip(2, r.values[2]);
                it->setToolTip(6, r.values[6]);
                set_aligns(it, {Qt::AlignCenter, Qt::AlignCenter, Qt::AlignLeft, Qt::AlignCenter, Qt::AlignCenter,
                                Qt::AlignCenter, Qt::AlignLeft});
                // The two marks are independent: a section that is mixed and also fails gets both
                // the background and the failure colour.
                paint_row(it, 7, r.mixed ? MIXED_BG : QString(), r.ng ? QString(FG_NG) : QString());
            }
            for (int c = 0; c < 7; ++c)
                tv_joint_sec->headerItem()->setTextAlignment(c, (c == 2 || c == 6) ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            select_ids(tv_joint_sec, keep);
            if (!_joint_keep_status) {
                const sj::Status st = sj::joint_status(rows);
                set_status(lbl_joint_sum, st.text, st.color);
            }
        }
        _fill_joint_members();
    });
}

// Lists the beams of the selected sections from _joint_rows without calculating. Selected beams
// stay selected if they are still listed, so an edit can be repeated on them.
void SBeamApp::_fill_joint_members() {
    const QStringList keep = selected_ids(tv_joint_mem);
    QSignalBlocker block(tv_joint_mem);
    tv_joint_mem->clear();
    std::set<std::string> labels;
    for (const QString& l : selected_ids(tv_joint_sec)) labels.insert(l.toStdString());
    for (const sj::MemberRow& r : sj::member_rows(_joint_rows, labels)) {
        auto* it = new QTreeWidgetItem(tv_joint_mem, r.values);
        it->setData(0, Qt::UserRole, r.id);
        set_aligns(it, {Qt::AlignCenter, Qt::AlignCenter, Qt::AlignCenter, Qt::AlignCenter, Qt::AlignCenter, Qt::AlignLeft,
                        Qt::AlignCenter, Qt::AlignCenter, Qt::AlignLeft});
        // Being outside bulk editing takes precedence: such a beam is grey even when its check
        // fails.
        if (r.off) paint_row(it, 9, QString(), GREY_ROW);
        else if (r.ng) paint_row(it, 9, QString(), FG_NG);
    }
    for (int c = 0; c < 9; ++c)
        tv_joint_mem->headerItem()->setTextAlignment(c, (c == 5 || c == 8) ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    select_ids(tv_joint_mem, keep);
}

// The result has two kinds of nothing. nullopt means no row was chosen and the user has already
// been told; an empty vector means the chosen rows contain no beam that may be edited, which the
// caller reports.
std::optional<std::vector<std::pair<int, int>>> SBeamApp::_joint_targets(const QString& mode) {
    if (mode == QStringLiteral("mem")) {
        const QStringList ids = selected_ids(tv_joint_mem);
        if (ids.isEmpty()) {
            prompter().info(this, JOINT_T, QStringLiteral("下の表で梁を選択してください（複数選択可）。"));
            return std::nullopt;
        }
        return sj::targets_of_members(_joint_rows, ids);
    }
    // For all, the ids are those of the rows now in the list, so the check box for all cases also
    // limits this mode. The lambda is called on the spot, which allows sel to be const.
    const QStringList sel = mode == QStringLiteral("all") ? [&] {
        QStringList all;
        for (int r = 0; r < tv_joint_sec->topLevelItemCount(); ++r) all << tv_joint_sec->topLevelItem(r)->data(0, Qt::UserRole).toString();
        return all;
    }() : selected_ids(tv_joint_sec);
    if (sel.isEmpty()) {
        prompter().info(this, JOINT_T, QStringLiteral("上の表で断面を選択してください（複数選択可）。"));
        return std::nullopt;
    }
    std::set<std::string> labels;
    for (const QString& l : sel) labels.insert(l.toStdString());
    return sj::targets_of_sections(_joint_rows, labels);
}

// The single way in for bulk changes, used by apply_joint and auto_joint. It returns the number of
// changed beams; on 0 it has told the user itself and the file is not marked as modified.
int SBeamApp::_set_joints(const std::vector<sj::JointChange>& changes) {
    _drop_stale_undo();
    const int k = sj::_set_joints(cases, changes, _joint_undo);
    if (k == 0) {
        prompter().info(this, JOINT_T, QStringLiteral("変更はありません。"));
        return 0;
    }
    // The address must be stored before load_case, which calls _drop_stale_undo: with the former
    // address still in place, the record just made could be discarded at once.
    _undo_cases = cases.data();
    dirty_ = true;
    _update_title();
    load_case();
    // Without a hold the refresh shows the status of the new joints; the caller's message comes
    // afterwards.
    _joint_keep_status = 0;
    refresh_joints();
    return k;
}

// To be called after refresh_joints, which would otherwise replace the text. The hold then carries
// it through the refresh still to come from the recalculation.
void SBeamApp::_joint_message(const QString& text) {
    if (!lbl_joint_sum) return;
    set_status(lbl_joint_sum, text, FG_LINK);
    _hold_status(_joint_keep_status);
}

void SBeamApp::apply_joint(const QString& mode) {
    const bool use_n = cb_joint_use_n->isChecked(), use_size = cb_joint_use_size->isChecked();
    if (!use_n && !use_size) {
        prompter().info(this, JOINT_T, QStringLiteral("「ボルト本数」「径」の少なくとも一方にチェックしてください。"));
        return;
    }
    const auto n = sj::parse_count(count_text(sp_joint_n));
    if (!n) {
        prompter().error(this, JOINT_T, sj::COUNT_ERROR);
        return;
    }
    const auto targets = _joint_targets(mode);
    if (!targets) return;
    if (targets->empty()) {
        prompter().info(this, JOINT_T, QStringLiteral("一括編集の対象となる梁がありません（片持ち・ボルト検討省略・標準仕口のみ）。"));
        return;
    }
    // An unchecked half is passed as nullopt. With the count checked at 3 and the size unchecked,
    // joint_changes receives 3 and no size.
    const auto changes = sj::joint_changes(_joint_rows, *targets, use_n ? std::optional<int>(*n) : std::nullopt,
                                           use_size ? std::optional<std::string>(cb_joint_size->currentText().toStdString())
                                                    : std::nullopt);
    const int k = _set_joints(changes);
    // On 0 _set_joints has already said that nothing changed, so there is no message here.
    if (k > 0) _joint_message(QStringLiteral("%1 本の梁の仕口を変更しました").arg(k));
}

// Collects the section labels in list order, lets sj::auto_plan find the counts against
// judge::LIMIT, and applies the plan through _set_joints, so it can be undone like a manual edit.
void SBeamApp::auto_joint(bool all_sections) {
    std::vector<std::string> labels;
    for (int r = 0; r < tv_joint_sec->topLevelItemCount(); ++r) {
        QTreeWidgetItem* it = tv_joint_sec->topLevelItem(r);
        if (all_sections || it->isSelected()) labels.push_back(it->data(0, Qt::UserRole).toString().toStdString());
    }
    if (labels.empty()) {
        prompter().info(this, JOINT_T, QStringLiteral("上の表で断面を選択してください（複数選択可）。"));
        return;
    }
    const std::optional<std::string> size =
        cb_joint_use_size->isChecked() ? std::optional<std::string>(cb_joint_size->currentText().toStdString()) : std::nullopt;
    const sj::AutoPlan plan = sj::auto_plan(cases, _joint_rows, labels, size, judge::LIMIT);
    const QString failed = sj::failed_note(plan.failed_members);
    // With nothing to change, the note on failed beams is added to the prompt, so the user learns
    // why a section was passed over.
    if (plan.changes.empty()) {
        prompter().info(this, JOINT_T, failed.isEmpty() ? QStringLiteral("一括編集の対象となる梁がありません。")
                                                        : QStringLiteral("一括編集の対象となる梁がありません。\n") + failed);
        return;
    }
    const int k = _set_joints(plan.changes);
    // The warning follows the edit: the changes in the plan have been applied even when some
    // sections remain short.
    if (!plan.short_sections.isEmpty())
        prompter().warning(this, JOINT_T,
                           QStringLiteral("次の断面は12本でも不足します。径を大きくしてください。\n") + plan.short_sections.join("\n"));
    if (!failed.isEmpty()) prompter().info(this, JOINT_T, failed);
    // The status comes after the prompts, because a modal prompt may run its own event loop, in
    // which the hold of an earlier message could already run out.
    if (k > 0) _joint_message(QStringLiteral("%1 本の梁の仕口を必要本数に設定しました").arg(k));
}

void SBeamApp::undo_joint() {
    // Dropping a stale record first makes the test below cover both cases, no edit so far and an
    // edit that no longer fits the cases.
    _drop_stale_undo();
    if (!_joint_undo) {
        prompter().info(this, JOINT_T, QStringLiteral("元に戻す変更はありません。"));
        return;
    }
    sj::undo_joints(cases, _joint_undo);
    dirty_ = true;
    _update_title();
    load_case();
    _joint_keep_status = 0;
    refresh_joints();
    _joint_message(QStringLiteral("直前の一括編集を元に戻しました"));
}

// The record names spans by position. A changed array address shows that the case list was
// replaced or moved; the pointer is compared and never followed. The address can stay the same
// while contents change, so undo_applies is asked as well.
void SBeamApp::_drop_stale_undo() {
    if (_joint_undo && (_undo_cases != cases.data() || !sj::undo_applies(*_joint_undo, cases))) _joint_undo.reset();
}

void SBeamApp::load_case() {
    // Every change of the case list or of a span list is followed by showing a case: the undo
    // record is dropped there, before its positions could name other spans.
    _drop_stale_undo();
    // The all-sizes list names one span of the case it was opened on: a double-click after
    // another case is shown, or after the case list or its spans changed, would give that size
    // to a span of another case.
    if (_sizes_win) _sizes_win->close();
    // The base version runs last, so the old undo record and sizes list are dealt with before the
    // case is shown.
    BeamApp::load_case();
}

// Shows the results of the double-clicked beam in the main window. The id holds case and span
// positions, which are checked against the present data because the row may be older than the
// cases.
void SBeamApp::_on_joint_dclick(QTreeWidgetItem* item) {
    if (!item) return;
    const auto pos = sj::member_pos(item->data(0, Qt::UserRole).toString());
    if (!pos) return;
    const auto [ci, si] = *pos;
    if (ci >= int(cases.size())) return;
    const ojson& c = cases[size_t(ci)];
    // A case without a spans array counts as having none, so the test below ends the jump.
    const int n = c.contains("spans") && c["spans"].is_array() ? int(c["spans"].size()) : 0;
    if (si >= n) return;
    // Both positions are set before load_case so that it shows the target case. Within the same
    // case no reload is needed, and an open sizes list stays open.
    if (ci != idx_) {
        idx_ = ci;
        cur = si;
        load_case();
    }
    select_span(si);
    // The tab is found by its caption, so the order of tabs may change; if the caption is changed,
    // this comparison has to follow or the page stays where it is.
    for (int t = 0; t < nb->count(); ++t)
        if (nb->tabText(t) == QStringLiteral("計算結果")) nb->setCurrentIndex(t);
    // The click happened in the adjustment window, so the main window is brought to the front for
    // the result to be seen.
    raise();
    activateWindow();
}

}  // namespace torvi::sbeam_app
