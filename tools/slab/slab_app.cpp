/*
 * Shows a window in which slab cases are edited, calculated and saved. Each case lives as a JSON
 * record in cases: form_to_case reads the widgets into the current record, _fill_inputs puts a
 * case on the form, and _recalc_body stores, calculates and shows the result. Widgets are reached
 * by key through v, some check boxes also through bv and the count boxes through spins. One rebar
 * table serves the whole window and is copied into each record, and _loading keeps values set by
 * code from being taken for edits.
 */
#include "tools/slab/slab_app.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/comment_tab.h"
#include "common/conditions/judge.h"
#include "common/guard.h"
#include "common/judge_row.h"
#include "common/materials/conc_std.h"
#include "common/prompter.h"
#include "common/rebar_table_dialog.h"
#include "common/std_props_dialog.h"
#include "common/screen.h"
#include "core/entry_rule.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "tools/slab/slab_file.h"
#include "tools/slab/slab_report.h"
#include "tools/slab/slab_results.h"

namespace torvi::slab {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
QString q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Numbers in the form: short general form, empty for 0 where the form shows nothing.
QString num_text(double x, bool empty_zero = false) { return empty_zero && x == 0 ? QString() : qfmt_g(x); }

// The number entries, in the order they are read, with the label of their message.
struct NumField {
    // key finds the widget in v, label is the name the user reads in an error message, and field
    // is the member the number goes to.
    const char* key;
    const char* label;
    double SlabInput::*field;
    bool prop;  // read only while 自動計算 is off
};
// The order decides the message: form_to_case reports only the first entry that fails, so an
// unreadable Lx is named before an unreadable t.
const NumField NUM_FIELDS[] = {
    {"Lx", "Lx", &SlabInput::Lx, false},
    {"Ly", "Ly", &SlabInput::Ly, false},
    {"t", "t", &SlabInput::t, false},
    {"dt_top", "上1段の dt", &SlabInput::dt_top, false},
    {"dt_bot", "下1段の dt", &SlabInput::dt_bot, false},
    {"alpha_s", "α", &SlabInput::alpha_s, false},
    {"w", "w", &SlabInput::w, false},
    {"p", "p", &SlabInput::p, false},
    {"stress_factor", "β", &SlabInput::stress_factor, false},
    {"deform_factor", "変形増大係数", &SlabInput::deform_factor, true},
    {"gamma", "躯体重量", &SlabInput::gamma, true},
    {"E", "ヤング係数", &SlabInput::E, true},
};

// The spacing of a first layer as the choice shows it, and back.
QString spacing_text(const ojson& s, bool first) {
    // The automatic spacing exists only for a first layer; any other text, or a missing value,
    // falls back to @200. A stored 150 shows as @150.
    if (first && s.is_string() && s.get<std::string>() == AUTO) return SlabApp::AUTO_LABEL;
    if (s.is_number()) return QStringLiteral("@%1").arg(trunc_to_int(s.get<double>()));
    return QStringLiteral("@200");
}

QStringList spacing_items(bool first) {
    QStringList out;
    for (int s : SPACINGS) out << QStringLiteral("@%1").arg(s);
    if (first) out << SlabApp::AUTO_LABEL;
    return out;
}

QStringList bar_items(bool second) {
    QStringList out;
    // Only a second layer can be absent, so only its list offers NONE, placed first.
    if (second) out << q(NONE);
    for (const auto& b : BAR_NAMES()) out << q(b);
    return out;
}

// Width of `n` digits in the widget's font.
int px_chars(const QWidget* w, int n) { return QFontMetrics(w->font()).horizontalAdvance(QLatin1Char('0')) * n; }

QString pos_key(const char* prefix, std::string_view pos) { return QString::fromLatin1(prefix) + q(pos); }

// The notebook asks for the width of its input tab: the comment page asks for 80 characters,
// which would widen the window past its fitted size at the first idle moment.
class FormTabs : public QTabWidget {
public:
    using QTabWidget::QTabWidget;
    QSize sizeHint() const override {
        const QSize all = QTabWidget::sizeHint();
        const QWidget* first = widget(0);
        if (!first) return all;
        const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 4;
        // The width is that of the first page with its frame, or of the tab bar if wider, but not
        // above what all pages ask for; the height still covers all pages.
        return {std::min(all.width(), std::max(first->sizeHint().width() + frame, tabBar()->sizeHint().width())), all.height()};
    }
};

}  // namespace

SlabApp::SlabApp() {
    settings.APP_NAME = APP_NAME;
    settings.FILE_EXT = QStringLiteral(".rcs");
    settings.FILE_TYPES = QStringLiteral("スラブ検討データ (*.rcs);;JSON (*.json);;すべて (*.*)");
    settings.APP_KEY = QStringLiteral("ZIVuvi");
    settings.FILE_VERSION = 1;
    settings.FILE_INDENT = slab_file::INDENT;
    settings.REPORT_PREFIX = QStringLiteral("slab_");
    settings.WA_TITLE = QStringLiteral("RCスラブの設計");
    settings.GEOMETRY = QSize(1300, 700);
    settings.MIN_SIZE = QSize(1200, 640);
    settings.CASE_CHARS = 22;
    settings.RECALC_DELAY_MS = 250;
    settings.FONT_BIG_PT = 0;
    // Records get this table through _sync_rebar until a file brings its own or the dialog changes
    // it.
    rebar_table = default_rebar_table();
}

SlabApp::~SlabApp() = default;

std::vector<ojson> SlabApp::_initial_cases() { return {sample_case().to_dict()}; }
ojson SlabApp::_added_case() { return blank_slab().to_dict(); }
std::vector<ojson> SlabApp::_new_file_cases() { return {blank_slab().to_dict()}; }

// Parses the file once and sets its rebar table aside in opened_table_ and opened_had_table_.
// _read_file_values picks them up, so it has to run after this and after cases has been filled.
std::vector<ojson> SlabApp::_read_cases(const ojson& data) {
    slab_file::RcsData d = slab_file::parse_rcs(data);
    std::vector<ojson> out;
    out.reserve(d.cases.size());
    for (const SlabInput& c : d.cases) out.push_back(c.to_dict());
    opened_table_ = std::move(d.rebar_table);
    opened_had_table_ = d.had_table;
    return out;
}

void SlabApp::_reset_file_values() {
    judge::reset();
    rebar_table = default_rebar_table();
}

void SlabApp::_read_file_values(const ojson& data) {
    // Without a table from the parser the current one stays. The optional is emptied after use, so
    // a table is applied once.
    if (opened_table_) rebar_table = *opened_table_;
    opened_table_.reset();
    judge::from_data(data);
    if (!opened_had_table_) {
        std::vector<SlabInput> cs;
        for (const ojson& c : cases) cs.push_back(SlabInput::from_dict(c));
        _notice_old_grades(cs);
    }
}

void SlabApp::_notice_old_grades(const std::vector<SlabInput>& cs) {
    const QStringList lines = slab_file::old_grade_lines(cs, rebar_table);
    if (lines.isEmpty()) return;
    QString text = QStringLiteral(
        "鉄筋材料は「鉄筋材料」メニューで全検討データに一律設定します。\n"
        "旧データの次の設定は一律設定の種別で計算します（必要に応じて設定を変更してください）。\n\n");
    text += lines.mid(0, 15).join(QLatin1Char('\n'));
    if (lines.size() > 15) text += QStringLiteral("\n…");
    prompter().info(this, APP_NAME, text);
}

// Stores the form first, so the open case is saved as shown. Each failure shows a message and
// returns false before path_ and dirty_ change, so a window that was not saved keeps its state.
bool SlabApp::_write(const QString& path) {
    try {
        form_to_case();
    } catch (const std::exception& e) {
        prompter().error(this, APP_NAME, QString::fromUtf8(e.what()));
        return false;
    }
    // A case left with an entry that does not read: the file cannot hold its text, and writing
    // the value before it would save what the entry no longer shows.
    for (int i = 0; i < case_count(); ++i)
        if (std::optional<QString> unread = unread_error(cases[size_t(i)])) {
            prompter().error(this, APP_NAME, QStringLiteral("%1：%2").arg(case_title(i), *unread));
            return false;
        }
    try {
        // The records get the current table before they are converted, so each SlabInput handed to
        // write_rcs agrees with the table passed beside it.
        _sync_rebar();
        std::vector<SlabInput> cs;
        for (const ojson& c : cases) cs.push_back(SlabInput::from_dict(c));
        slab_file::write_rcs(path, cs, rebar_table, judge::LIMIT);
    } catch (const std::exception& e) {
        prompter().error(this, APP_NAME, QStringLiteral("保存できませんでした。\n") + QString::fromUtf8(e.what()));
        return false;
    }
    path_ = path;
    dirty_ = false;
    _update_title();
    return true;
}

// rebar_table belongs to the window, yet each record carries a copy; after a change of the table
// this has to run before the records are converted.
void SlabApp::_sync_rebar() {
    for (ojson& c : cases) c["rebar_table"] = rebar_table;
}

// The frame's fonts without a big font or a row height of its own, then the compact sizes.
void SlabApp::_setup_fonts() {
    CaseWindow::_setup_fonts();
    font_big_ = font_bold_;
    font_mono_ = QFont(screen::mono_family(), 10);
    font_link = font();
    font_link.setPointSizeF(10);
    font_link.setUnderline(true);
    screen::compact_fonts(this, &font_bold_, nullptr, {&font_link});
}

void SlabApp::_after_theme() {
    screen::compact_toolbar(this, cb_case_);
    // The entries are measured once the window has laid itself out.
    QTimer::singleShot(0, this, [this] { guarded(this, APP_NAME, [this] { _align_pgrids(); }); });
    screen::fit_window(this, settings.MIN_SIZE.width(), settings.MIN_SIZE.height());
}

void SlabApp::_add_own_menus(QMenuBar* bar) {
    bar->addAction(QStringLiteral("整合確認(&K)"), this, [this] { guarded(this, APP_NAME, [this] { _mark_win->show_panel(); }); });
    bar->addAction(QStringLiteral("配筋調整(&H)"), this, [this] { guarded(this, APP_NAME, [this] { _adj_win->show_panel(); }); });
    bar->addAction(QStringLiteral("鉄筋材料"), this, [this] { guarded(this, APP_NAME, [this] { edit_rebar_table(); }); });
    bar->addAction(QStringLiteral("標準性能"), this, [this] { guarded(this, APP_NAME, [this] { edit_std_props(); }); });
    judge::add_menu(*this, bar, [this] { recalc(); });
}

// The form is stored before the dialog opens, because the form is loaded again at the end. Cancel
// and an unchanged table both return without marking the file as changed.
void SlabApp::edit_rebar_table() {
    _store_before_leave();
    RebarTableDialog dlg(this, rebar_table, slab_dias(), rebar_od, QString(), RebarTableDialog::default_grades(),
                         QStringLiteral("鉄筋材料"), false);
    dlg.exec();
    if (!dlg.result()) return;
    ojson next = rebar_table::to_json(*dlg.result());
    if (next == rebar_table) return;
    rebar_table = std::move(next);
    dirty_ = true;
    _update_title();
    load_case_to_form();
}

// New standard values touch the concrete list and each case, not only the open one: the list is
// refilled, resolve_props runs on each record, then the form is loaded again.
void SlabApp::edit_std_props() {
    _store_before_leave();
    auto rows = StdPropsDialog::ask(this, conc_std::SLAB);
    if (!rows) return;
    if (!conc_std::SLAB.save(*rows))
        prompter().warning(this, QStringLiteral("標準性能"), QStringLiteral("標準性能を保存できませんでした（このPCの設定フォルダ）。"));
    if (auto* fc = qobject_cast<QComboBox*>(v[QStringLiteral("v_fc")].widget)) {
        // Clearing and refilling the list emits change signals, which _changed would take for a
        // new choice of concrete and store. The text shown before is put back afterwards, since
        // clear drops the selection.
        LoadingGuard loading(_loading);
        const QString shown_fc = fc->currentText();
        fc->clear();
        fc->addItems(conc_std::SLAB.labels());
        v[QStringLiteral("v_fc")].set(shown_fc);
    }
    for (ojson& c : cases) {
        SlabInput s = SlabInput::from_dict(c);
        resolve_props(s);
        // Goes through _store, so the note of unreadable entries in the record survives the
        // conversion.
        _store(c, s);
    }
    dirty_ = true;
    _update_title();
    load_case_to_form();
}

// ---- the input tab ------------------------------------------------------------------------------

void SlabApp::add_spin(const QString& key, QSpinBox* box) {
    box->setRange(1, 9);
    box->setObjectName(QStringLiteral("var:") + key);
    Var var;
    var.widget = box;
    var.get = [box] { return QString::number(box->value()); };
    var.set = [box](const QString& t) {
        // A stored count above the list's 9 is shown and kept as it is.
        const long long n = std::max(1LL, trunc_to_int(parse_number(t.trimmed()).value_or(1)));
        // Widens the box instead of clipping at 9: a stored 12 raises the maximum to 12, while
        // 5000 gives 999. Text that does not read, and 0, become 1.
        if (n > box->maximum()) box->setMaximum(int(std::min<long long>(n, 999)));
        box->setValue(int(std::min<long long>(n, 999)));
    };
    connect(box, &QSpinBox::valueChanged, this, [this, key] { _changed(key); });
    v[key] = var;
    spins[key] = box;
}

// Makes a group of radio buttons act as one variable whose value is the text of the checked
// button. The group needs at least one button, as the first one's parent stands for the whole
// group, and the buttons must be added before the call to be connected.
void SlabApp::add_radio(const QString& key, QButtonGroup* group) {
    Var var;
    var.widget = group->buttons().front()->parentWidget();
    var.get = [group] { return group->checkedButton() ? group->checkedButton()->text() : QString(); };
    var.set = [group](const QString& t) {
        // A text that matches no button leaves the choice as it was.
        for (QAbstractButton* b : group->buttons())
            if (b->text() == t) b->setChecked(true);
    };
    for (QAbstractButton* b : group->buttons())
        connect(b, &QAbstractButton::toggled, this, [this, key](bool on) {
            // A switch toggles two buttons, one off and one on; reacting only to the one turned on
            // gives a single change.
            if (on) _changed(key);
        });
    v[key] = var;
}

// Builds the pages 基本入力 and 計算過程 and the comment tab. The small lambdas share row, page and g by
// reference: heading writes into column 0 of the current row without advancing it, and the widget
// then placed in column 1 moves row on.
void SlabApp::_build_input_area(QWidget* parent) {
    auto* col = new QVBoxLayout(parent);
    col->setContentsMargins(0, 0, 0, 0);
    nb = new FormTabs(parent);
    col->addWidget(nb);
    auto* page = new QWidget(nb);
    nb->addTab(page, QStringLiteral("基本入力"));
    auto* g = new QGridLayout(page);
    int row = 0;
    auto heading = [&](const QString& text) {
        auto* l = new QLabel(text, page);
        l->setFont(font_bold_);
        // Headings are 8 characters wide (the full-width ones count two).
        l->setMinimumWidth(QFontMetrics(font_bold_).horizontalAdvance(QLatin1Char('0')) * 8);
        g->addWidget(l, row, 0, Qt::AlignTop);
    };
    auto entry = [&](const QString& key, int chars) {
        auto* e = _var(key, new QLineEdit(page));
        e->setFixedWidth(QFontMetrics(e->font()).horizontalAdvance(QLatin1Char('0')) * chars + 12);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    auto grey = [&](const QString& text, const char* colour = "#666") {
        auto* l = new QLabel(text, page);
        l->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(colour)));
        return l;
    };
    // A value grid line: two entries, each with symbol, entry, unit and description.
    auto value_line = [&](std::initializer_list<std::array<QString, 4>> items) {
        auto* w = new QWidget(page);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        size_t k = 0;
        for (const auto& it : items) {
            auto* sym = new QLabel(it[0], w);
            h->addWidget(sym);
            auto* e = entry(it[1], 7);
            h->addWidget(e);
            // Index 0 collects the first entry of each line, index 1 the second; min keeps a
            // further item in the second column. _align_pgrids works on these pairs.
            pgrid_entries_[std::min<size_t>(k++, 1)].push_back({sym, e});
            h->addWidget(grey(it[2]));
            h->addWidget(grey(it[3], "#8A8578"));
            h->addSpacing(8);
        }
        h->addStretch(1);
        g->addWidget(w, row++, 1);
    };
    g->setColumnStretch(2, 1);

    heading(QStringLiteral("表題"));
    {
        auto* w = new QWidget(page);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        auto* t = entry(QStringLiteral("title"), 26);
        t->setAlignment(Qt::AlignLeft);
        h->addWidget(t);
        h->addWidget(new QLabel(QStringLiteral("符号"), w));
        auto* m = entry(QStringLiteral("mark"), 10);
        m->setAlignment(Qt::AlignLeft);
        h->addWidget(m);
        h->addStretch(1);
        g->addWidget(w, row++, 1);
    }
    heading(QStringLiteral("形状"));
    value_line({{"Lx", "Lx", "m", "短辺"}, {"Ly", "Ly", "m", "長辺"}});
    value_line({{"t", "t", "mm", "スラブ厚"}});
    heading(QStringLiteral("荷重"));
    value_line({{"w", "w", "kN/m2", "荷重"}, {"p", "p", "kN/m", "先端荷重"}});
    value_line({{"β", "stress_factor", "", "応力割増率"}, {"α", "alpha_s", "", "割増係数（1～2）"}});
    heading(QStringLiteral("支持条件"));
    {
        auto* w = new QWidget(page);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        auto* sup = new QComboBox(w);
        for (const auto& s : SUPPORT_NAMES()) sup->addItem(q(s));
        h->addWidget(_var(QStringLiteral("support"), sup));
        h->addWidget(new QLabel(QStringLiteral("荷重の種別"), w));
        auto* group = new QButtonGroup(w);
        auto* lt = new QWidget(w);
        auto* lh = new QHBoxLayout(lt);
        lh->setContentsMargins(0, 0, 0, 0);
        for (const char* t : {"長期", "短期"}) {
            auto* b = new QRadioButton(QString::fromUtf8(t), lt);
            b->setObjectName(QStringLiteral("load_type:") + b->text());
            group->addButton(b);
            lh->addWidget(b);
        }
        h->addWidget(lt);
        // Called after both buttons are in the group, since add_radio connects those it finds
        // there.
        add_radio(QStringLiteral("load_type"), group);
        h->addStretch(1);
        g->addWidget(w, row++, 1);
    }
    heading(QStringLiteral("使用材料"));
    {
        auto* w = new QWidget(page);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new QLabel(QStringLiteral("コンクリート"), w));
        auto* fc = new QComboBox(w);
        fc->addItems(conc_std::SLAB.labels());
        h->addWidget(_var(QStringLiteral("v_fc"), fc));
        h->addWidget(grey(QStringLiteral("N/mm2")));
        h->addWidget(new QLabel(QStringLiteral("鉄筋"), w));
        lbl_grade = grey(QString());
        h->addWidget(lbl_grade);
        h->addStretch(1);
        g->addWidget(w, row++, 1);
    }
    heading(QStringLiteral("設計配筋"));
    {
        auto* w = new QWidget(page);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        lnk_predict = link(w, QStringLiteral("配筋の予測"));
        connect(lnk_predict, &QPushButton::clicked, this, [this] { guarded(this, APP_NAME, [this] { predict_bars(); }); });
        h->addWidget(lnk_predict);
        for (auto [key, text] : {std::pair{"use_count", "並び本数の指定"}, std::pair{"use_multi", "多段筋の指定"}}) {
            // Registered in v for access as text and in bv for isChecked; a key in bv also makes
            // _changed refresh the enabled states of the bar table.
            auto* b = _var(QString::fromLatin1(key), new QCheckBox(QString::fromUtf8(text), w));
            bv[QString::fromLatin1(key)] = b;
            h->addWidget(b);
        }
        h->addStretch(1);
        g->addWidget(w, row++, 1);
    }
    // The bar table: rows name the faces of a downward load.
    {
        auto* w = new QWidget(page);
        auto* bg = new QGridLayout(w);
        bg->setContentsMargins(0, 0, 0, 0);
        // One cell holds count, bar and spacing of a layer. The keys join a prefix and the
        // position, n_, bar_, sp_ for a first layer and n2_, bar2_, sp2_ for a second;
        // _bar_states, _fill_inputs and form_to_case build the same keys.
        auto layer_cell = [&](std::string_view pos, bool second) {
            auto* cell = new QWidget(w);
            auto* h = new QHBoxLayout(cell);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(2);
            auto* n = new QSpinBox(cell);
            n->setFixedWidth(px_chars(n, 2) + 34);
            add_spin(pos_key(second ? "n2_" : "n_", pos), n);
            h->addWidget(n);
            h->addWidget(new QLabel(QStringLiteral("-"), cell));
            auto* bar = new QComboBox(cell);
            bar->addItems(bar_items(second));
            bar->setMaxVisibleItems(bar->count());
            bar->setFixedWidth(px_chars(bar, 7) + 30);
            h->addWidget(_var(pos_key(second ? "bar2_" : "bar_", pos), bar));
            auto* sp = new QComboBox(cell);
            sp->addItems(spacing_items(!second));
            sp->setFixedWidth(px_chars(sp, 8) + 28);
            h->addWidget(_var(pos_key(second ? "sp2_" : "sp_", pos), sp));
            return cell;
        };
        auto dt_entry = [&](const QString& key) {
            auto* e = _var(key, new QLineEdit(w));
            e->setFixedWidth(QFontMetrics(e->font()).horizontalAdvance(QLatin1Char('0')) * 5 + 12);
            e->setAlignment(Qt::AlignRight);
            return e;
        };
        auto manual = [&](const QString& key) {
            auto* b = _var(key, new QCheckBox(QStringLiteral("直接入力"), w));
            bv[key] = b;
            return b;
        };
        int r = 0;
        auto heads = [&](const char* a, const char* b, bool dt) {
            bg->addWidget(new QLabel(QString::fromUtf8(a), w), r, 1);
            bg->addWidget(new QLabel(QString::fromUtf8(b), w), r, 2);
            if (dt) bg->addWidget(new QLabel(QStringLiteral("dt"), w), r, 3);
            ++r;
        };
        // a goes to the short direction in column 1, b to the long direction in column 2; both
        // share one dt entry, so a layer has a single dt for the two directions.
        auto layer_row = [&](const char* label, std::string_view a, std::string_view b, bool second,
                             const QString& dt_key, QWidget* last) {
            bg->addWidget(new QLabel(QString::fromUtf8(label), w), r, 0);
            bg->addWidget(layer_cell(a, second), r, 1);
            bg->addWidget(layer_cell(b, second), r, 2);
            bg->addWidget(dt_entry(dt_key), r, 3);
            bg->addWidget(last, r, 4);
            ++r;
        };
        heads("短辺端部", "長辺端部", true);
        // The rows follow the section from top to bottom, so on the lower face the second layer
        // comes before the first. POSITIONS 0 and 2 are the end positions, 1 and 3 the middle
        // ones.
        layer_row("上1段", POSITIONS[0], POSITIONS[2], false, QStringLiteral("dt_top"), grey(QStringLiteral("mm")));
        // layer_row has already moved r on, so the cells just added are in row r − 1. Their left
        // edges are the target of _align_pgrids.
        bar_cols_[0] = bg->itemAtPosition(r - 1, 1)->widget();
        bar_cols_[1] = bg->itemAtPosition(r - 1, 2)->widget();
        layer_row("上2段", POSITIONS[0], POSITIONS[2], true, QStringLiteral("dt2_top"), manual(QStringLiteral("dt2_top_manual")));
        heads("短辺中央", "長辺中央", false);
        layer_row("下2段", POSITIONS[1], POSITIONS[3], true, QStringLiteral("dt2_bot"), manual(QStringLiteral("dt2_bot_manual")));
        layer_row("下1段", POSITIONS[1], POSITIONS[3], false, QStringLiteral("dt_bot"), grey(QStringLiteral("mm")));
        g->addWidget(w, row++, 1);
    }
    heading(QStringLiteral("性能計算"));
    g->addWidget(_var(QStringLiteral("v_auto"), new QCheckBox(QStringLiteral("自動計算（Fc から標準性能の表を参照）"), page)), row++, 1);
    value_line({{"γ", "gamma", "kN/m3", "躯体重量"}, {"κ", "deform_factor", "", "変形増大係数"}});
    value_line({{"E", "E", "×10⁴ N/mm2", "ヤング係数"}});
    g->setRowStretch(row, 1);
    // The form keeps its own width; the result panel takes the rest of the window.
    parent->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);

    auto* steps = new QWidget(nb);
    auto* sc = new QVBoxLayout(steps);
    txt_steps = new QPlainTextEdit(steps);
    txt_steps->setReadOnly(true);
    txt_steps->setLineWrapMode(QPlainTextEdit::NoWrap);
    txt_steps->setFont(font_mono_);
    sc->addWidget(txt_steps);
    nb->addTab(steps, QStringLiteral("計算過程"));
    comment_tab = new CommentTab(nb, [this](const QString& text, bool printout) {
        if (store_comment(case_(), text, printout)) {
            dirty_ = true;
            _update_title();
        }
    });
    _build_panels();
    // Comes last because it looks the number widgets up in v, which the lines above fill.
    _register_entries();
}

void SlabApp::_build_result_area(QWidget* parent) { _build_result_panel(parent); }

void SlabApp::_align_pgrids() {
    // Each value line's first and second entries start where the bar table's short- and
    // long-direction columns do; only widening is possible, so a line already further right stays.
    for (int k = 0; k < 2; ++k) {
        QWidget* target = bar_cols_[k];
        // A hidden column has no useful position on the screen, so the rest of the alignment is
        // left out.
        if (!target || !target->isVisible()) return;
        const int x = target->mapToGlobal(QPoint(0, 0)).x();
        for (auto& [sym, e] : pgrid_entries_[k]) {
            // With the column at 150 and the entry at 130 the symbol label grows by 20, which
            // pushes the entry to the column.
            const int dx = x - e->mapToGlobal(QPoint(0, 0)).x();
            if (dx > 0) sym->setMinimumWidth(sym->width() + dx);
        }
        // The second entries move with the first: measure them after the new widths are laid out.
        for (auto& [sym, e] : pgrid_entries_[k])
            if (QWidget* line = e->parentWidget(); line && line->layout()) line->layout()->activate();
    }
}

// Runs the form's own reactions before the frame's handling in ToolFrame::_changed: enabled states
// of the bar table first, then, for a change of concrete or v_auto, the properties that follow
// from them. Changes made by code under a LoadingGuard end at the first line.
void SlabApp::_changed(const QString& key) {
    if (_loading) return;
    guarded(this, app_name(), [&] {
        if (bv.count(key)) _bar_states();
        if (key == QLatin1String("v_fc") || key == QLatin1String("v_auto")) {
            // The concrete and 自動計算 bring the table's properties into the form at once.
            try {
                // form_to_case stores what reads before it throws, so the case already has the new
                // concrete when shown() is called below, even if another entry is unreadable.
                form_to_case();
            } catch (const std::exception&) {
                // What does not read stays in the form; the recalculation names it.
            }
            SlabInput c = shown();
            resolve_props(c);
            _store(case_(), c);
            // Without the guard each set would call _changed again from within itself.
            LoadingGuard loading(_loading);
            v[QStringLiteral("gamma")].set(num_text(c.gamma));
            v[QStringLiteral("deform_factor")].set(num_text(c.deform_factor));
            v[QStringLiteral("E")].set(_e_text(c));
        }
        _prop_states();
    });
    ToolFrame::_changed(key);
}

// An E above 0 is shown as stored, in 10⁴ N/mm2. Otherwise it is derived from γ and Fc: an
// ec_legacy value of 21000 shows as 2.10. form_to_case compares the entry with this text, so a
// change of format here affects that test as well.
QString SlabApp::_e_text(const SlabInput& c) {
    if (c.E > 0) return qfmt_g(c.E);
    return QString::number(ec_legacy(c.gamma, c.Fc) / 10000.0, 'f', 2);
}

void SlabApp::_prop_states() {
    // The three properties come from the table while v_auto is on, so they can be typed only when
    // it is off.
    const bool manual = var_text(QStringLiteral("v_auto")) != QLatin1String("1");
    for (const char* k : {"gamma", "deform_factor", "E"}) v[QString::fromLatin1(k)].widget->setEnabled(manual);
}

void SlabApp::_bar_states() {
    const bool count = bv[QStringLiteral("use_count")]->isChecked();
    const bool multi = bv[QStringLiteral("use_multi")]->isChecked();
    for (const auto pos : POSITIONS) {
        spins[pos_key("n_", pos)]->setEnabled(count);
        spins[pos_key("n2_", pos)]->setEnabled(count && multi);
        v[pos_key("bar2_", pos)].widget->setEnabled(multi);
        v[pos_key("sp2_", pos)].widget->setEnabled(multi);
    }
    for (const char* face : {"top", "bot"}) {
        const QString m = QStringLiteral("dt2_%1_manual").arg(QLatin1String(face));
        bv[m]->setEnabled(multi);
        // The dt entry opens only when its 直接入力 box is checked too; otherwise it shows the value
        // _show_dt2 works out.
        v[QStringLiteral("dt2_%1").arg(QLatin1String(face))].widget->setEnabled(multi && bv[m]->isChecked());
    }
    _show_dt2();
}

// Writes the automatic dt of the second layers. It works on a copy of the case, filled with the dt
// and bar now on the form, so the display follows the typing before anything is stored.
void SlabApp::_show_dt2() {
    LoadingGuard loading(_loading);
    SlabInput c = shown();
    // Blank counts as 0 here, as in form_to_case. Unreadable text leaves the optional empty; the
    // copy then gets 0, but ok is false and the field is blanked instead of showing a value worked
    // out from that 0.
    const auto top = parse_number(var_text(QStringLiteral("dt_top")).trimmed().isEmpty() ? QStringLiteral("0") : var_text(QStringLiteral("dt_top")).trimmed());
    const auto bot = parse_number(var_text(QStringLiteral("dt_bot")).trimmed().isEmpty() ? QStringLiteral("0") : var_text(QStringLiteral("dt_bot")).trimmed());
    c.dt_top = top.value_or(0);
    c.dt_bot = bot.value_or(0);
    c.rebar_table = rebar_table;
    // The short-direction positions stand for their face: their first-layer bar is the one given
    // to dt2_auto for top and bottom.
    for (auto [face, pos, ok] : {std::tuple{"top", POSITIONS[0], top.has_value()}, std::tuple{"bot", POSITIONS[1], bot.has_value()}}) {
        if (bv[QStringLiteral("dt2_%1_manual").arg(QLatin1String(face))]->isChecked()) continue;
        QString bar = var_text(pos_key("bar_", pos));
        if (bar.isEmpty()) bar = q(c.bars[std::string(pos)].bar);
        QString text;
        if (ok) {
            try {
                text = qfmt_g(dt2_auto(c, QLatin1String(face) == QLatin1String("top"), bar.toStdString()));
            } catch (const std::exception&) {
                text.clear();
            }
        }
        v[QStringLiteral("dt2_%1").arg(QLatin1String(face))].set(text);
    }
}

QString SlabApp::_used_grades(const SlabInput& c) { return used_grades(c); }

// ---- filling and storing ----------------------------------------------------------------------

void SlabApp::_fill_inputs() {
    known_count_ = cases.size();
    // The table is copied into the records before shown() is called, so the case put on the form
    // and the grades in lbl_grade follow the window's table.
    _sync_rebar();
    SlabInput c = shown();
    comment_tab->load(q(c.comment), c.comment_print);
    auto set = [this](const QString& key, const QString& text) { v[key].set(text); };
    set(QStringLiteral("title"), q(c.title));
    set(QStringLiteral("mark"), q(c.mark));
    set(QStringLiteral("support"), q(c.support));
    set(QStringLiteral("load_type"), q(c.load_type));
    // Works on the local copy: the form shows the resolved properties, while the record is left as
    // it is.
    resolve_props(c);
    for (const NumField& f : NUM_FIELDS) {
        if (f.field == &SlabInput::E) continue;
        const QString k = QString::fromLatin1(f.key);
        // For these four a 0 shows as blank, and form_to_case reads a blank back as 0, so the
        // round trip agrees. The other entries, such as p, show 0 as a figure.
        const bool empty_zero = k == QLatin1String("Lx") || k == QLatin1String("Ly") || k == QLatin1String("t") || k == QLatin1String("w");
        set(k, num_text(c.*f.field, empty_zero));
    }
    set(QStringLiteral("E"), _e_text(c));
    set(QStringLiteral("v_fc"), conc_std::label(c.Fc, c.light));
    set(QStringLiteral("v_auto"), c.prop_auto ? QStringLiteral("1") : QStringLiteral("0"));
    for (const auto pos : POSITIONS) {
        const std::string p(pos);
        const BarValue& b1 = c.bars[p];
        const BarValue& b2 = c.bars2[p];
        set(pos_key("bar_", pos), q(b1.bar));
        set(pos_key("sp_", pos), spacing_text(b1.spacing, true));
        set(pos_key("n_", pos), QString::number(bar_count(b1, true)));
        set(pos_key("bar2_", pos), q(b2.bar));
        set(pos_key("sp2_", pos), spacing_text(b2.spacing, false));
        set(pos_key("n2_", pos), QString::number(bar_count(b2, true)));
    }
    set(QStringLiteral("use_count"), c.use_count ? QStringLiteral("1") : QStringLiteral("0"));
    set(QStringLiteral("use_multi"), c.use_multi ? QStringLiteral("1") : QStringLiteral("0"));
    set(QStringLiteral("dt2_top_manual"), c.dt2_top_manual ? QStringLiteral("1") : QStringLiteral("0"));
    set(QStringLiteral("dt2_bot_manual"), c.dt2_bot_manual ? QStringLiteral("1") : QStringLiteral("0"));
    set(QStringLiteral("dt2_top"), num_text(c.dt2_top, true));
    set(QStringLiteral("dt2_bot"), num_text(c.dt2_bot, true));
    lbl_grade->setText(_used_grades(c));
    // Comes after the fields are filled, because it reads the check boxes and ends in _show_dt2,
    // which replaces the stored dt2 of a layer that is not set by hand.
    _bar_states();
    _prop_states();
}

// Reads the whole form into the current case. An unreadable entry does not stop the reading: it
// keeps its stored value, the first message is remembered, the rest is stored, and only then
// InputError is thrown. Callers that catch the error therefore still find the case updated with
// what could be read.
void SlabApp::form_to_case() {
    SlabInput c = shown();
    const SlabInput stored = c;
    std::optional<QString> first_error;
    auto fail = [&](const QString& m) {
        if (!first_error) first_error = m;
    };
    auto read = [&](const QString& key, const QString& label) -> std::optional<double> {
        QString t = var_text(key).trimmed();
        if (t.isEmpty()) t = QStringLiteral("0");
        const auto x = parse_number(t);
        if (!x) fail(QStringLiteral("%1 の値が不正です：%2").arg(label, var_text(key).trimmed()));
        return x;
    };
    const bool prop_auto = var_text(QStringLiteral("v_auto")) == QLatin1String("1");
    // E is held back until the loop ends. With a stored E of 0 and a derived 2.10 on the form,
    // reading it back would freeze 2.1 into the case; comparing the text with _e_text(stored)
    // keeps it derived.
    std::optional<double> e_read;
    for (const NumField& f : NUM_FIELDS) {
        // While the properties are automatic their entries are disabled and resolve_props sets the
        // values, so old text in them must not raise an error.
        if (f.prop && prop_auto) continue;
        const QString k = QString::fromLatin1(f.key);
        const auto x = read(k, QString::fromUtf8(f.label));
        if (!x) continue;
        if (f.field == &SlabInput::E) e_read = x;
        else c.*f.field = *x;
    }
    // The derived E of older data keeps following γ and Fc while its text is left as shown.
    if (e_read && !(stored.E <= 0 && var_text(QStringLiteral("E")) == _e_text(stored))) c.E = *e_read;
    try {
        const auto fc = conc_std::parse(var_text(QStringLiteral("v_fc")));
        c.Fc = fc.Fc;
        c.light = fc.light;
    } catch (const std::exception&) {
        fail(QStringLiteral("Fc の値が不正です：%1").arg(var_text(QStringLiteral("v_fc"))));
    }
    c.title = var_text(QStringLiteral("title")).trimmed().toStdString();
    c.mark = var_text(QStringLiteral("mark")).trimmed().toStdString();
    c.prop_auto = prop_auto;
    // Needs Fc, light and prop_auto from the form, so it has to follow them.
    resolve_props(c);
    c.support = var_text(QStringLiteral("support")).toStdString();
    c.load_type = var_text(QStringLiteral("load_type")).toStdString();
    auto count = [&](const QString& key, BarValue& b) {
        QString t = var_text(key).trimmed();
        if (t.isEmpty()) t = QStringLiteral("1");
        const auto x = parse_number(t);
        if (!x) {
            fail(QStringLiteral("本数の値が不正です：%1").arg(t));
            return;
        }
        // A blank was read as 1 above, and 0 or a negative number is raised to 1 here.
        b.count = std::max(1LL, trunc_to_int(*x));
        b.has_count = true;
    };
    auto spacing = [](const QString& text, bool first) -> ojson {
        // Gives the AUTO text for a first layer, whether the widget holds the stored word or its
        // label, and an integer otherwise: @150 gives 150, a blank gives 200.
        if (first && (text == QString::fromUtf8(AUTO.data(), qsizetype(AUTO.size())) || text == AUTO_LABEL)) return std::string(AUTO);
        QString t = text.trimmed();
        if (t.isEmpty()) t = QStringLiteral("@200");
        if (t.startsWith(QLatin1Char('@'))) t = t.mid(1);
        const auto n = parse_int(t);
        if (!n) throw InputError(QStringLiteral("鉄筋間隔の値が不正です：%1").arg(text));
        return *n;
    };
    for (const auto pos : POSITIONS) {
        const std::string p(pos);
        BarValue b1 = c.bars[p], b2 = c.bars2[p];
        b1.bar = var_text(pos_key("bar_", pos)).toStdString();
        b2.bar = var_text(pos_key("bar2_", pos)).toStdString();
        if (b2.bar.empty()) b2.bar = std::string(NONE);
        try {
            // If the first layer's text fails, the second's is not read and both keep their stored
            // spacing; the counts below are still read.
            b1.spacing = spacing(var_text(pos_key("sp_", pos)), true);
            b2.spacing = spacing(var_text(pos_key("sp2_", pos)), false);
        } catch (const InputError& e) {
            fail(QString::fromUtf8(e.what()));
        }
        count(pos_key("n_", pos), b1);
        count(pos_key("n2_", pos), b2);
        c.bars[p] = b1;
        c.bars2[p] = b2;
    }
    c.use_count = bv[QStringLiteral("use_count")]->isChecked();
    c.use_multi = bv[QStringLiteral("use_multi")]->isChecked();
    c.dt2_top_manual = bv[QStringLiteral("dt2_top_manual")]->isChecked();
    c.dt2_bot_manual = bv[QStringLiteral("dt2_bot_manual")]->isChecked();
    for (auto [face, label, field, on] : {std::tuple{"dt2_top", "上2段", &SlabInput::dt2_top, c.dt2_top_manual},
                                          std::tuple{"dt2_bot", "下2段", &SlabInput::dt2_bot, c.dt2_bot_manual}}) {
        // An automatic dt2 on the form is for display and does not overwrite the number stored in
        // the case.
        if (!on) continue;
        const auto x = read(QString::fromLatin1(face), QString::fromUtf8(label) + QStringLiteral(" の dt"));
        if (x) c.*field = *x;
    }
    c.rebar_table = rebar_table;
    // Storing comes before the throw; _changed depends on that order.
    _store(case_(), c);
    if (first_error) throw InputError(*first_error);
}

// to_dict builds a new record, which would lose the note kept under RECORD_KEY, so the note is
// taken out first and put back afterwards. A record that is not an object has none.
void SlabApp::_store(ojson& record, const SlabInput& c) {
    // The entries that do not read stay noted with the case (the typed record has no place for them).
    const auto it = record.is_object() ? record.find(entry_rule::RECORD_KEY) : record.end();
    ojson unread = record.is_object() && it != record.end() ? *it : ojson();
    record = c.to_dict();
    if (!unread.is_null()) record[entry_rule::RECORD_KEY] = std::move(unread);
}

// Ties each number widget to its message label and, where the entry can be switched off, to a
// condition for being in use. The conditions read the check boxes when called, not now, so they
// follow later changes.
void SlabApp::_register_entries() {
    for (const NumField& f : NUM_FIELDS) {
        NumberEntry& e = number_entry(v[QString::fromLatin1(f.key)].widget, QString::fromUtf8(f.label));
        // The properties are the table's while 自動計算 is on.
        if (f.prop) e.in_use = [this] { return var_text(QStringLiteral("v_auto")) != QLatin1String("1"); };
    }
    for (const auto& [face, label] : {std::pair{"top", "上2段 の dt"}, std::pair{"bot", "下2段 の dt"}}) {
        const QString manual = QStringLiteral("dt2_%1_manual").arg(QLatin1String(face));
        number_entry(v[QStringLiteral("dt2_%1").arg(QLatin1String(face))].widget, QString::fromUtf8(label)).in_use =
            [this, manual] { return bv[manual]->isChecked(); };
    }
}

bool SlabApp::_records_unread() const { return true; }

// Builds the same sentence as read in form_to_case, so an entry is reported alike both ways.
QString SlabApp::_unread_message(const QString& label, const QString& text) const {
    return QStringLiteral("%1 の値が不正です：%2").arg(label, text.trimmed());
}

// ---- recalculation and results ------------------------------------------------------------------

void SlabApp::_support_states() {
    // The tip load p is open only for the cantilever 片持ち版. Ly is closed for the cantilever and
    // both one-way supports and stays open for the rest.
    const QString sup = var_text(QStringLiteral("support"));
    v[QStringLiteral("p")].widget->setEnabled(sup == QStringLiteral("片持ち版"));
    v[QStringLiteral("Ly")].widget->setEnabled(sup != QStringLiteral("片持ち版") && sup != QStringLiteral("一方向版(両端固定)") &&
                                               sup != QStringLiteral("一方向版(両端ピン)"));
}

// The order matters: calc_ is emptied first, so a throw from form_to_case or calculate leaves no
// old result in it, and calculate is reached only once the form has been read without error. calc_
// takes r last, because _show_results and to_json still read it.
void SlabApp::_recalc_body() {
    _support_states();
    calc_.reset();
    form_to_case();
    const SlabInput c = shown();
    SlabResult r = calculate(c);
    _refresh_case_list();
    _show_dt2();
    _show_results(r);
    result = to_json(r);
    calc_ = std::move(r);
}

// Clears the old results before the message is shown. _support_states runs here too, so Ly and p
// follow the chosen support even while an entry is wrong.
void SlabApp::_show_input_error(const QString& message) {
    _support_states();
    calc_.reset();
    _clear_results();
    _set_info({{QStringLiteral("入力エラー：") + message, QStringLiteral("ng")}});
}

}  // namespace torvi::slab

// Hands out a window allocated with new; nothing in this function keeps the pointer.
torvi::ToolWindow* torvi_create_slab_app() { return new torvi::slab::SlabApp(); }
