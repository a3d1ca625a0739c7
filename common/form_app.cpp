/*
 * Runs a window with an input form on the left and result tabs on the right, both for the current
 * case. A tool's build_inputs adds entries, and field_raw registers each in vars with functions
 * that read and show its value. An edit passes through _on_var, which stores the value in the case
 * and schedules a recalculation; _recalc_body calls the tool's hooks and fills the tabs. Loading a
 * case runs the other way, from the case into the entries, with _loading set so that it does not
 * count as an edit. The report uses the same hooks.
 */
#include "common/form_app.h"

#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "common/busy_work.h"
#include "common/form_services.h"
#include "common/guard.h"
#include "common/screen.h"
#include "common/text_lines.h"
#include "common/theme.h"
#include "common/tree_rows.h"
#include "common/wheel_scroll.h"
#include "core/input_error.h"

namespace torvi {

namespace {

// Width of n average characters of the widget's font.
int chars(QWidget* w, int n) { return w->fontMetrics().averageCharWidth() * n + 8; }

}  // namespace

FormApp::FormApp(QWidget* parent) : CaseWindow(parent) {}

FormApp::~FormApp() = default;

// Hooks' defaults
std::vector<ojson> FormApp::sample_cases() { return {new_case("検討1")}; }
void FormApp::build_inputs(QWidget*) {}
form::Summary FormApp::summary(const ojson&, const ojson&) { return {QString(), true}; }
std::vector<form::Table> FormApp::result_tables(const ojson&, const ojson&) { return {}; }
std::vector<form::Step> FormApp::steps(const ojson&, const ojson&) { return {}; }
// The screen passes false and the report true, so a tool that overrides this overload can give the
// two different steps; the default ignores the flag.
std::vector<form::Step> FormApp::steps(const ojson& c, const ojson& r, bool) { return steps(c, r); }
ojson FormApp::upgrade_case(const ojson& c) {
    return form::default_upgrade(c, [this](const QString& t) { return new_case(t); });
}
void FormApp::on_input_changed(const QString&) {}
void FormApp::on_case_loaded() {}

// The shell's hooks

std::vector<ojson> FormApp::_initial_cases() { return sample_cases(); }
ojson FormApp::_added_case() { return new_case(QString("検討%1").arg(case_count() + 1)); }
std::vector<ojson> FormApp::_new_file_cases() { return {new_case("検討1")}; }
ojson FormApp::_convert_stored(const ojson& stored) { return upgrade_case(stored); }
void FormApp::_reset_file_values() { form_services::judge_reset(); }
void FormApp::_read_file_values(const ojson& data) { form_services::judge_from_data(data); }
void FormApp::_write_file_values(ojson& data) { data["judge_limit"] = form_services::judge_limit(); }
std::function<void()> FormApp::_common_command() { return {}; }
void FormApp::_add_own_menus(QMenuBar* bar) {
    // An empty function means that the tool has no command of its own and gets the judge menu
    // instead. The action keeps a copy of the function.
    if (std::function<void()> own = _common_command()) {
        QAction* a = bar->addAction("共通条件");
        connect(a, &QAction::triggered, this, [this, own] { guarded(this, settings.APP_NAME, own); });
        return;
    }
    form_services::add_judge_menu(this, bar, [this] { recalc(); });
}

void FormApp::_setup_fonts() {
    CaseWindow::_setup_fonts();
    font_big_.setPointSizeF(12);
    font_mono_ = QFont(screen::mono_family(), 10);
}

void FormApp::_build_body() {
    auto* holder = new QWidget(central);
    auto* outer = new QHBoxLayout(holder);
    outer->setContentsMargins(8, 0, 8, 8);
    auto* split = new QSplitter(Qt::Horizontal, holder);
    outer->addWidget(split);

    auto* left = new QWidget(split);
    left->setFixedWidth(settings.LEFT_WIDTH);
    auto* lcol = new QVBoxLayout(left);
    lcol->setContentsMargins(0, 0, 0, 0);
    auto* title_row = new QHBoxLayout;
    title_row->addWidget(new QLabel("表題", left));
    title_row->addSpacing(6);
    title_row->addWidget(field_raw(left, "title", "str", {}, 34));
    title_row->addStretch(1);
    lcol->addLayout(title_row);
    lcol->addSpacing(4);
    form_scroll = new QScrollArea(left);
    form_scroll->setWidgetResizable(false);
    form_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    form_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    wheel::mark_scroll_area(form_scroll);
    inner = new QWidget;
    inner_grid = new QGridLayout(inner);
    inner_grid->setContentsMargins(2, 2, 8, 2);
    inner_grid->setHorizontalSpacing(0);
    inner_grid->setVerticalSpacing(0);
    inner_grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The form keeps its natural size, so the scroll region follows rows added or hidden later.
    inner_grid->setSizeConstraint(QLayout::SetFixedSize);
    // _row is the next free row of inner_grid. section, note, field and grid_field each take one
    // row and advance it, so the order of calls in build_inputs is the order on screen.
    _row = 0;
    build_inputs(inner);
    inner->adjustSize();
    form_scroll->setWidget(inner);
    lcol->addWidget(form_scroll, 1);

    auto* right = new QWidget(split);
    auto* rcol = new QVBoxLayout(right);
    rcol->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    auto* lbl = new QLabel("判定", right);
    lbl->setFont(font_bold_);
    head->addWidget(lbl);
    head->addSpacing(10);
    lbl_sum = new QLabel(right);
    lbl_sum->setFont(font_big_);
    lbl_sum->setTextFormat(Qt::PlainText);
    lbl_sum->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    head->addWidget(lbl_sum, 1);
    rcol->addLayout(head);
    rcol->addSpacing(4);
    nb = new QTabWidget(right);
    rnb = nb;
    rcol->addWidget(nb, 1);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setCollapsible(0, false);
    tabs.clear();
    txt_steps = nullptr;
    static_cast<QVBoxLayout*>(central->layout())->addWidget(holder, 1);
}

void FormApp::section(const QString& text) {
    auto* l = new QLabel(text, inner);
    l->setFont(font_bold_);
    l->setTextFormat(Qt::PlainText);
    l->setContentsMargins(0, 10, 0, 2);
    inner_grid->addWidget(l, _row++, 0, 1, 4, Qt::AlignLeft);
}

void FormApp::note(const QString& text) {
    auto* l = new QLabel(text, inner);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet("color:#666");
    l->setWordWrap(true);
    l->setFixedWidth(settings.LEFT_WIDTH - 20);
    inner_grid->addWidget(l, _row++, 0, 1, 4, Qt::AlignLeft);
}

// Puts the label in column 0 and a box with the entry and its unit over columns 1 to 3. The caller
// gets the entry itself, not the box, so hiding it leaves the label and unit visible.
QWidget* FormApp::field(const QString& label, const QString& key, const QString& kind, const QString& unit,
                        const QStringList& values, int width, const QString& text) {
    set_entry_label(key, label);
    auto* l = new QLabel(label, inner);
    l->setTextFormat(Qt::PlainText);
    l->setContentsMargins(8, 1, 4, 1);
    inner_grid->addWidget(l, _row, 0, Qt::AlignLeft);
    auto* box = new QWidget(inner);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 1, 0, 1);
    QWidget* w = field_raw(box, key, kind, values, width, text);
    h->addWidget(w);
    if (!unit.isEmpty()) {
        h->addSpacing(4);
        auto* u = new QLabel(unit, box);
        u->setTextFormat(Qt::PlainText);
        u->setStyleSheet("color:#666");
        h->addWidget(u);
    }
    h->addStretch(1);
    inner_grid->addWidget(box, _row, 1, 1, 3, Qt::AlignLeft);
    ++_row;
    return w;
}

// Lays out a table of entries whose keys come from keyfmt, with {r} and {c} replaced by indices
// from 0 and {label} by the row label. With keyfmt "m{r}_{c}" the second row and third column give
// m1_2, at grid row 2, column 3, as row 0 and column 0 hold the labels. The format must give each
// cell its own key.
QFrame* FormApp::grid_field(const QStringList& row_labels, const QStringList& col_labels, const QString& keyfmt,
                            const QString& kind, int width) {
    auto* f = new QFrame(inner);
    auto* g = new QGridLayout(f);
    g->setContentsMargins(8, 2, 0, 2);
    g->setHorizontalSpacing(2);
    g->setVerticalSpacing(1);
    for (int c = 0; c < col_labels.size(); ++c) {
        auto* l = new QLabel(col_labels[c], f);
        l->setTextFormat(Qt::PlainText);
        l->setFont(font_small_);
        g->addWidget(l, 0, c + 1, Qt::AlignCenter);
    }
    for (int r = 0; r < row_labels.size(); ++r) {
        auto* l = new QLabel(row_labels[r], f);
        l->setTextFormat(Qt::PlainText);
        l->setContentsMargins(0, 0, 6, 0);
        g->addWidget(l, r + 1, 0, Qt::AlignLeft);
        for (int c = 0; c < col_labels.size(); ++c) {
            QString key = keyfmt;
            key.replace("{r}", QString::number(r)).replace("{c}", QString::number(c)).replace("{label}", row_labels[r]);
            set_entry_label(key, row_labels[r] + " " + col_labels[c]);
            g->addWidget(field_raw(f, key, kind, {}, width), r + 1, c + 1);
        }
    }
    inner_grid->addWidget(f, _row++, 0, 1, 4, Qt::AlignLeft);
    return f;
}

// Makes the widget without label or placing, and records in vars how to read it as text and how to
// show a stored value. The width is counted in characters.
QWidget* FormApp::field_raw(QWidget* parent, const QString& key, const QString& kind_name, const QStringList& values,
                            int width, const QString& text) {
    const form::Kind kind = form::kind_from_name(kind_name);
    Var v{kind, nullptr, {}, {}};
    if (kind == form::Kind::Check) {
        auto* cb = new QCheckBox(text, parent);
        v.widget = cb;
        v.text = [cb] { return cb->isChecked() ? QString("1") : QString("0"); };
        v.show = [cb](const ojson& x) {
            // A nonzero number or a non-empty string ticks the box as true does; null and other
            // types leave it unticked.
            bool on = false;
            if (x.is_boolean()) on = x.get<bool>();
            else if (x.is_number()) on = x.get<double>() != 0;
            else if (x.is_string()) on = !x.get<std::string>().empty();
            cb->setChecked(on);
        };
        connect(cb, &QCheckBox::toggled, this, [this, key] { _on_var(key); });
    } else if (kind == form::Kind::Combo || kind == form::Kind::Ecombo) {
        auto* cb = new QComboBox(parent);
        cb->setEditable(kind == form::Kind::Ecombo);
        cb->addItems(values);
        cb->setMinimumContentsLength(width);
        cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        v.widget = cb;
        v.text = [cb] { return cb->currentText(); };
        v.show = [cb](const ojson& x) {
            const QString t = form::entry_text(x);
            int i = cb->findText(t);
            // An empty text that the list lacks adds no item: i stays -1 and the box shows no
            // choice.
            if (i < 0 && !cb->isEditable() && !t.isEmpty()) {
                // A stored value that the list lacks (older files) is shown as an extra item.
                cb->addItem(t);
                i = cb->count() - 1;
            }
            if (cb->isEditable()) cb->setEditText(t);
            else cb->setCurrentIndex(i);
        };
        // Every change of the content is an edit, also one a tool makes itself (the loading flag
        // keeps the filling of a case out).
        cb->installEventFilter(this);
        // editTextChanged covers both typing and picking from the list; a fixed list only has
        // changes of the current text.
        if (cb->isEditable()) connect(cb, &QComboBox::editTextChanged, this, [this, key] { _on_var(key); });
        else connect(cb, &QComboBox::currentTextChanged, this, [this, key] { _on_var(key); });
    } else {
        auto* e = new QLineEdit(parent);
        e->setFixedWidth(chars(e, width));
        e->setAlignment(form::is_numeric_entry(kind) ? Qt::AlignRight : Qt::AlignLeft);
        v.widget = e;
        v.text = [e] { return e->text(); };
        v.show = [e](const ojson& x) {
            const QString t = form::entry_text(x);
            if (e->text() != t) e->setText(t);
        };
        connect(e, &QLineEdit::textChanged, this, [this, key] { _on_var(key); });
        // The label is fetched when it is needed, not now: vars may have no record of this key
        // yet, and set_entry_label may still be called later.
        if (form::is_numeric_entry(kind))
            number_entry(e, [this, key] { return entry_label(key); },
                         kind == form::Kind::Int || kind == form::Kind::Iopt ? entry_rule::WHOLE : entry_rule::NUMBER);
    }
    v.widget->setObjectName("var:" + key);
    // A key registered again keeps its place in var_order, while vars takes the newer widget, so
    // reading and showing go through that one alone.
    if (!vars.count(key)) var_order.push_back(key);
    vars[key] = v;
    return v.widget;
}

void FormApp::_on_var(const QString& key) {
    // Showing a case sets the widgets and fires the same signals; without this exit each value
    // would be written back and mark the file as changed.
    if (_loading) return;
    guarded(this, settings.APP_NAME, [&] {
        auto it = vars.find(key);
        if (it == vars.end()) return;
        const Var& v = it->second;
        // Check boxes are stored as a real boolean without form::convert. For the other kinds an
        // empty result means that the text does not read as the kind demands.
        std::optional<ojson> value = v.kind == form::Kind::Check ? std::optional<ojson>(ojson(v.text() == "1"))
                                                                  : form::convert(v.kind, v.text());
        // Not a number: the case keeps the text as typed, so that it is neither calculated with
        // the value before it nor loses it when another case is shown or the data is saved.
        if (!value) value = ojson(v.text().toStdString());
        form::set(current(), key, *value);
        if (key == "title") _refresh_case_list();
        dirty_ = true;
        _update_title();
        // The case already holds the new value here and the recalculation is only scheduled, so a
        // tool can adjust other entries in this hook; each such change comes back through _on_var.
        on_input_changed(key);
        _schedule_recalc();
    });
}

void FormApp::_load_case_body() {
    {
        // _loading is set for this block only. Entries that a tool changes in on_case_loaded are
        // therefore taken as edits and stored in the case.
        LoadingGuard loading(_loading);
        for (const QString& key : var_order) {
            ojson value;
            try {
                value = form::get(current(), key);
            } catch (...) {
                // A value that cannot be fetched shows as an empty entry or an unticked box; the
                // case itself is not changed by that.
                value = "";
            }
            vars[key].show(value);
        }
    }
    on_case_loaded();
    _refresh_case_list();
    recalc();
}

void FormApp::_show_input_error(const QString& message) {
    lbl_sum->setText("入力エラー：" + message);
    theme::set_style_sheet(lbl_sum, QString("color:%1").arg(FG_NG));
    // The tab set stays, so that the user's tab is still chosen when the input reads again.
    for (auto& [name, w] : tabs)
        if (auto* tree = qobject_cast<QTreeWidget*>(w)) tree->clear();
    if (txt_steps) txt_steps->clear();
}

void FormApp::set_entry_label(const QString& key, const QString& label) { entry_labels_[key] = label; }

QString FormApp::entry_label(const QString& key) const {
    // The recorded label comes first, then the text beside the widget, and last the key itself, so
    // a message always has something to name the entry by.
    if (auto it = entry_labels_.find(key); it != entry_labels_.end()) return it->second;
    auto v = vars.find(key);
    return v != vars.end() ? label_beside(v->second.widget) : key;
}

// Finds the first numeric entry, in order of registration, whose value in c is a string that does
// not read as a number; _on_var leaves such strings. It looks at the case, not the widgets, so it
// also works for cases not shown.
std::optional<QString> FormApp::unread_error(const ojson& c) const {
    for (const QString& key : var_order) {
        const Var& v = vars.at(key);
        if (!form::is_numeric_entry(v.kind)) continue;
        ojson value;
        try {
            value = form::get(c, key);
        } catch (const std::exception&) {
            continue;
        }
        if (!value.is_string()) continue;
        const QString text = QString::fromStdString(value.get<std::string>());
        const entry_rule::Kind kind = v.kind == form::Kind::Int || v.kind == form::Kind::Iopt ? entry_rule::WHOLE : entry_rule::NUMBER;
        if (!entry_rule::reads(text, kind)) return _unread_message(entry_label(key), text);
    }
    return std::nullopt;
}

void FormApp::_recalc_body() {
    // A failure of the views of the result is an input error as well: tables and steps keep
    // what they showed, as after a failing calculation.
    ojson r = calculate(current());
    // Catches NaN and infinity where the result is a single number; an object or array is not
    // looked into.
    if (r.is_number() && !std::isfinite(r.get<double>())) throw InputError("計算できません");
    const form::Summary sum = summary(current(), r);
    const std::vector<form::Table> tables = result_tables(current(), r);
    const std::vector<form::Step> lines = steps(current(), r, false);
    // Set only after all hooks have returned, so result never comes from a calculation whose views
    // failed.
    result = r;
    lbl_sum->setText(sum.first);
    theme::set_style_sheet(lbl_sum, QString("color:%1").arg(sum.second ? FG_OK : FG_NG));
    QStringList names;
    for (const auto& t : tables) names << t.name;
    // Must come before the lookup in tabs, which goes by name: it makes a page for each table and
    // sets txt_steps. The tables of one result need distinct names.
    _ensure_tabs(names);
    for (const auto& t : tables)
        if (auto* tree = qobject_cast<QTreeWidget*>(tabs[t.name])) fill_table(tree, t);
    if (txt_steps) {
        // One line per step in the text's own fonts: headings bold, NG lines red.
        QTextCharFormat plain;
        plain.setFont(font_mono_);
        QTextCharFormat head;
        head.setFont(font_bold_);
        head.setForeground(QColor("#223"));
        QTextCharFormat ng = plain;
        ng.setForeground(QColor(FG_NG));
        std::vector<TextLine> text;
        text.reserve(lines.size());
        for (const form::Step& l : lines) text.push_back({l.text, l.tag == "h" ? head : l.tag == "ng" ? ng : plain, {}});
        set_text_lines(txt_steps, text);
    }
}

void FormApp::fill_table(QTreeWidget* tree, const form::Table& t) {
    // The rows are kept and written in place, their look once: a cell whose text and look stay
    // is not repainted.
    QStringList shown;
    for (int c = 0; c < tree->columnCount(); ++c) shown << tree->headerItem()->text(c);
    // Other headings mean other columns, so the old rows go. A new tree has a single column headed
    // 1, so its first fill normally takes this path too.
    if (shown != t.headings) {
        tree->clear();
        tree->setColumnCount(int(t.headings.size()));
        tree->setHeaderLabels(t.headings);
    }
    std::vector<QStringList> texts;
    texts.reserve(t.rows.size());
    for (const auto& row : t.rows) {
        QStringList cells;
        for (const auto& v : row) cells << form::fnum(v);
        texts.push_back(cells);
    }
    set_tree_rows(tree, texts);
    _style_table(tree, t);
}

void FormApp::_style_table(QTreeWidget* tree, const form::Table& t) {
    for (int c = 0; c < t.headings.size(); ++c) {
        tree->setColumnWidth(c, form::column_width(t, c));
        tree->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    }
    const QBrush red{QColor(FG_NG)}, band{QColor("#f4f6fa")};
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        const bool ng = std::find(t.ng_rows.begin(), t.ng_rows.end(), i) != t.ng_rows.end();
        for (int c = 0; c < tree->columnCount(); ++c) item->setTextAlignment(c, Qt::AlignCenter);
        // Rows are reused between fills, so the brush is also passed when there is none: a row
        // that was NG before must not stay red.
        row_brush(item, Qt::ForegroundRole, ng ? &red : nullptr);
        row_brush(item, Qt::BackgroundRole, i % 2 == 1 ? &band : nullptr);
        // NG wins over the band in this mark: with ng_rows holding 1, row 1 gets ng although it is
        // banded, row 3 gets odd and row 2 an empty text.
        item->setData(0, Qt::UserRole, ng ? "ng" : (i % 2 ? "odd" : ""));
    }
}

void FormApp::_ensure_tabs(const QStringList& names) {
    QStringList wanted = names;
    wanted << "計算過程";
    QTabWidget* nb = result_notebook();
    QStringList present;
    for (int i = 0; i < nb->count(); ++i) present << nb->tabText(i);
    // Rebuilding would lose the user's chosen tab and the scroll positions, so it is done only
    // when the names or their order differ.
    if (present == wanted) return;
    while (nb->count()) {
        QWidget* w = nb->widget(0);
        // removeTab takes the page out without deleting it; deleteLater frees it with the tree or
        // text inside, so tabs and txt_steps are cleared right after.
        nb->removeTab(0);
        w->deleteLater();
    }
    tabs.clear();
    txt_steps = nullptr;
    for (const QString& name : wanted) {
        auto* frame = new QWidget;
        auto* lay = new QVBoxLayout(frame);
        lay->setContentsMargins(4, 4, 4, 4);
        if (name == "計算過程" && name == wanted.last()) {
            txt_steps = new QTextEdit(frame);
            txt_steps->setFont(font_mono_);
            txt_steps->setLineWrapMode(QTextEdit::NoWrap);
            txt_steps->setFrameShape(QFrame::NoFrame);
            txt_steps->setReadOnly(true);
            lay->addWidget(txt_steps);
            tabs[name] = txt_steps;
        } else {
            auto* tree = new QTreeWidget(frame);
            tree->setRootIsDecorated(false);
            tree->setUniformRowHeights(true);
            tree->header()->setStretchLastSection(false);
            tree->header()->setDefaultAlignment(Qt::AlignCenter);
            lay->addWidget(tree);
            tabs[name] = tree;
        }
        nb->addTab(frame, name);
    }
}

// Keeps the wheel from stepping through a combo box's items, which would count as an edit: when
// scroll_holder takes the event, true ends it here.
bool FormApp::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() == QEvent::Wheel)
        if (auto* w = qobject_cast<QWidget*>(obj); w && wheel::scroll_holder(w, static_cast<QWheelEvent*>(e))) return true;
    return CaseWindow::eventFilter(obj, e);
}

// Report

QString FormApp::build_report() {
    form::ReportHooks h;
    int done = 0;
    // Counts its calls for the progress display: with three cases the steps are 1, 2 and 3 of 3.
    // done is held by reference, so the hook must not outlive this function.
    h.calculate = [this, &done](const ojson& c) {
        busy_step(++done, case_count());
        if (std::optional<QString> unread = unread_error(c)) throw InputError(*unread);
        return calculate(c);
    };
    h.summary = [this](const ojson& c, const ojson& r) { return summary(c, r); };
    h.result_tables = [this](const ojson& c, const ojson& r) { return result_tables(c, r); };
    h.steps = [this](const ojson& c, const ojson& r) { return steps(c, r, true); };
    return form::build_report(settings.APP_NAME, cases, h);
}

}  // namespace torvi
