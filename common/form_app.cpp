#include "common/form_app.h"

#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/form_services.h"
#include "common/guard.h"
#include "common/prompter.h"
#include "common/theme.h"
#include "core/input_error.h"
#include "core/settings_dir.h"

namespace torvi {

namespace {

QString first_installed(const QStringList& families, const QString& fallback) {
    const QStringList have = QFontDatabase::families();
    for (const QString& f : families)
        if (have.contains(f, Qt::CaseInsensitive)) return f;
    return fallback;
}

// Width of n average characters of the widget's font.
int chars(QWidget* w, int n) { return w->fontMetrics().averageCharWidth() * n + 8; }

}  // namespace

FormApp::FormApp(QWidget* parent) : QMainWindow(parent) {}

FormApp::~FormApp() = default;

void FormApp::init(const QString& path) {
    _setup_fonts();
    resize(settings.GEOMETRY);
    setMinimumSize(1100, 680);
    cases = sample_cases();
    idx_ = 0;
    path_.clear();
    dirty_ = false;
    _loading = true;
    result = ojson();
    vars.clear();
    var_order.clear();

    central_ = new QWidget(this);
    auto* col = new QVBoxLayout(central_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    setCentralWidget(central_);

    _build_menu();
    _build_toolbar();
    _build_body();

    auto bind = [this](const QKeySequence& k, std::function<void()> f) {
        auto* s = new QShortcut(k, this);
        s->setContext(Qt::ApplicationShortcut);
        connect(s, &QShortcut::activated, this, [this, f] {
            // Nothing runs under an open modal dialog of this window.
            if (QApplication::activeModalWidget()) return;
            guarded(this, settings.APP_NAME, f);
        });
    };
    bind(QKeySequence("Ctrl+S"), [this] { save(); });
    bind(QKeySequence("Ctrl+O"), [this] { open_file(); });
    bind(QKeySequence(Qt::Key_F5), [this] { recalc(); });

    _loading = false;
    load_case();
    if (!path.isEmpty()) open_file(path);
    _update_title();
    form_services::install_theme(this, settings.WA_TITLE.isEmpty() ? settings.APP_NAME : settings.WA_TITLE);
    themed_ = true;
}

void FormApp::recolor_after_refresh() {
    if (themed_) theme::recolor_window(this);
}

QString FormApp::case_title(int i) const {
    const ojson t = form::get(cases[size_t(i)], "title");
    return t.is_string() ? QString::fromStdString(t.get<std::string>()) : QString();
}

void FormApp::reorder_cases(const std::vector<int>& order) {
    std::vector<ojson> next;
    next.reserve(order.size());
    for (int i : order) next.push_back(cases[size_t(i)]);
    cases.swap(next);
}

// Hooks' defaults
std::vector<ojson> FormApp::sample_cases() { return {new_case("検討1")}; }
void FormApp::build_inputs(QWidget*) {}
form::Summary FormApp::summary(const ojson&, const ojson&) { return {QString(), true}; }
std::vector<form::Table> FormApp::result_tables(const ojson&, const ojson&) { return {}; }
std::vector<form::Step> FormApp::steps(const ojson&, const ojson&) { return {}; }
ojson FormApp::upgrade_case(const ojson& c) {
    return form::default_upgrade(c, [this](const QString& t) { return new_case(t); });
}
void FormApp::on_input_changed(const QString&) {}
void FormApp::on_case_loaded() {}

void FormApp::_setup_fonts() {
    const QString ui = first_installed({"Yu Gothic UI", "Meiryo UI", "Meiryo", "MS UI Gothic", "Noto Sans CJK JP"},
                                       QApplication::font().family());
    QFont base(ui, 10);
    QApplication::setFont(base);
    setFont(base);
    font_bold_ = QFont(ui, 10, QFont::Bold);
    font_big_ = QFont(ui, 12, QFont::Bold);
    font_small_ = QFont(ui, 9);
    font_mono_ = QFont(first_installed({"BIZ UDGothic", "MS Gothic", "Noto Sans Mono CJK JP"}, ui), 10);
}

void FormApp::_build_menu() {
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu("ファイル(&F)");
    auto add = [this](QMenu* m, const QString& text, std::function<void()> f, const QString& shown = {}) {
        QAction* a = m->addAction(shown.isEmpty() ? text : text + "\t" + shown);
        connect(a, &QAction::triggered, this, [this, f] { guarded(this, settings.APP_NAME, f); });
        return a;
    };
    add(file, "新規作成", [this] { new_file(); });
    add(file, "開く...", [this] { open_file(); }, "Ctrl+O");
    add(file, "上書き保存", [this] { save(); }, "Ctrl+S");
    add(file, "名前を付けて保存...", [this] { save_as(); });
    file->addSeparator();
    add(file, "出力設定...", [this] { form_services::print_settings_dialog(this); });
    add(file, "計算書の表示（印刷）", [this] { show_report(); });
    add(file, "計算書をHTMLで保存...", [this] { save_report(); });
    file->addSeparator();
    add(file, "終了", [this] { on_exit(); });
    QAction* pv = bar->addAction("プレビュー");
    connect(pv, &QAction::triggered, this, [this] { guarded(this, settings.APP_NAME, [this] { preview_report(); }); });
    form_services::add_data_menu(this, bar);
    form_services::add_judge_menu(this, bar, [this] { recalc(); });
}

void FormApp::_build_toolbar() {
    toolbar = new QFrame(central_);
    toolbar->setObjectName("toolbar");
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(2);
    auto button = [this, row](const QString& text, std::function<void()> f, int width_chars = 0) {
        auto* b = new QPushButton(text, toolbar);
        b->setAutoDefault(false);
        if (width_chars) b->setFixedWidth(chars(b, width_chars));
        connect(b, &QPushButton::clicked, this, [this, f] { guarded(this, settings.APP_NAME, f); });
        row->addWidget(b);
        return b;
    };
    button("開く", [this] { open_file(); });
    button("保存", [this] { save(); });
    button("出力", [this] { show_report(); });
    row->addSpacing(8);
    auto* sep = new QFrame(toolbar);
    sep->setFrameShape(QFrame::VLine);
    row->addWidget(sep);
    row->addSpacing(8);
    row->addWidget(new QLabel("このデータ", toolbar));
    cb_case_ = new QComboBox(toolbar);
    cb_case_->setEditable(false);
    cb_case_->setMinimumContentsLength(30);
    cb_case_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(cb_case_, &QComboBox::activated, this, [this](int i) { guarded(this, settings.APP_NAME, [this, i] { goto_case(i); }); });
    row->addWidget(cb_case_);
    lbl_count = new QLabel("1 / 1", toolbar);
    lbl_count->setAlignment(Qt::AlignCenter);
    lbl_count->setMinimumWidth(chars(lbl_count, 8));
    row->addWidget(lbl_count);
    button("◀", [this] { goto_case(idx_ - 1); }, 3);
    button("▶", [this] { goto_case(idx_ + 1); }, 3);
    button("新規", [this] { add_case(); });
    button("複製", [this] { dup_case(); });
    button("削除", [this] { del_case(); });
    row->addStretch(1);
    static_cast<QVBoxLayout*>(central_->layout())->addWidget(toolbar);
}

void FormApp::_build_body() {
    auto* holder = new QWidget(central_);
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
    inner = new QWidget;
    inner_grid = new QGridLayout(inner);
    inner_grid->setContentsMargins(2, 2, 8, 2);
    inner_grid->setHorizontalSpacing(0);
    inner_grid->setVerticalSpacing(0);
    inner_grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The form keeps its natural size, so the scroll region follows rows added or hidden later.
    inner_grid->setSizeConstraint(QLayout::SetFixedSize);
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
    rcol->addWidget(nb, 1);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setCollapsible(0, false);
    tabs.clear();
    txt_steps = nullptr;
    static_cast<QVBoxLayout*>(central_->layout())->addWidget(holder, 1);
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

QWidget* FormApp::field(const QString& label, const QString& key, const QString& kind, const QString& unit,
                        const QStringList& values, int width, const QString& text) {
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
            g->addWidget(field_raw(f, key, kind, {}, width), r + 1, c + 1);
        }
    }
    inner_grid->addWidget(f, _row++, 0, 1, 4, Qt::AlignLeft);
    return f;
}

QWidget* FormApp::field_raw(QWidget* parent, const QString& key, const QString& kind_name, const QStringList& values,
                            int width, const QString& text) {
    const form::Kind kind = form::kind_from_name(kind_name);
    Var v{kind, nullptr, {}, {}};
    if (kind == form::Kind::Check) {
        auto* cb = new QCheckBox(text, parent);
        v.widget = cb;
        v.text = [cb] { return cb->isChecked() ? QString("1") : QString("0"); };
        v.show = [cb](const ojson& x) {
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
    }
    v.widget->setObjectName("var:" + key);
    if (!vars.count(key)) var_order.push_back(key);
    vars[key] = v;
    return v.widget;
}

void FormApp::_on_var(const QString& key) {
    if (_loading) return;
    guarded(this, settings.APP_NAME, [&] {
        auto it = vars.find(key);
        if (it == vars.end()) return;
        const Var& v = it->second;
        std::optional<ojson> value = v.kind == form::Kind::Check ? std::optional<ojson>(ojson(v.text() == "1"))
                                                                  : form::convert(v.kind, v.text());
        if (!value) return;  // not a number: nothing stored, nothing shown
        form::set(current(), key, *value);
        if (key == "title") _refresh_case_list();
        dirty_ = true;
        _update_title();
        on_input_changed(key);
        if (_after) {
            _after->stop();
            _after->deleteLater();
        }
        _after = new QTimer(this);
        _after->setSingleShot(true);
        QTimer* t = _after;
        connect(t, &QTimer::timeout, this, [this, t] {
            t->deleteLater();
            recalc();
        });
        t->start(RECALC_DELAY_MS);
    });
}

void FormApp::load_case() {
    _loading = true;
    try {
        for (const QString& key : var_order) {
            ojson value;
            try {
                value = form::get(current(), key);
            } catch (...) {
                value = "";
            }
            vars[key].show(value);
        }
    } catch (...) {
        _loading = false;
        throw;
    }
    _loading = false;
    on_case_loaded();
    _refresh_case_list();
    recalc();
}

void FormApp::recalc() {
    ++recalc_count;
    // The window is recoloured after every refresh, also when it ends in an input error.
    struct Recolor {
        FormApp* w;
        ~Recolor() { w->recolor_after_refresh(); }
    } recolor{this};
    // Drop the mark of a pending recalculation: it still runs, and the next edit leaves it alone.
    if (_after) _after = nullptr;
    ojson r;
    try {
        r = calculate(current());
        if (r.is_number() && !std::isfinite(r.get<double>())) throw InputError("計算できません");
    } catch (const InputError& e) {
        result = ojson();
        lbl_sum->setText("入力エラー：" + e.message());
        lbl_sum->setStyleSheet(QString("color:%1").arg(FG_NG));
        return;
    } catch (const std::exception& e) {
        result = ojson();
        lbl_sum->setText("入力エラー：" + QString::fromUtf8(e.what()));
        lbl_sum->setStyleSheet(QString("color:%1").arg(FG_NG));
        return;
    }
    result = r;
    std::vector<form::Table> tables;
    std::vector<form::Step> lines;
    form::Summary sum;
    try {
        sum = summary(current(), r);
        tables = result_tables(current(), r);
        lines = steps(current(), r);
    } catch (const std::exception& e) {
        result = ojson();
        lbl_sum->setText("入力エラー：" + QString::fromUtf8(e.what()));
        lbl_sum->setStyleSheet(QString("color:%1").arg(FG_NG));
        return;
    }
    lbl_sum->setText(sum.first);
    lbl_sum->setStyleSheet(QString("color:%1").arg(sum.second ? FG_OK : FG_NG));
    QStringList names;
    for (const auto& t : tables) names << t.name;
    _ensure_tabs(names);
    for (const auto& t : tables)
        if (auto* tree = qobject_cast<QTreeWidget*>(tabs[t.name])) fill_table(tree, t);
    if (txt_steps) {
        txt_steps->setReadOnly(false);
        txt_steps->clear();
        // One line per step in the text's own fonts: headings bold, NG lines red.
        QTextCharFormat plain;
        plain.setFont(font_mono_);
        QTextCharFormat head;
        head.setFont(font_bold_);
        head.setForeground(QColor("#223"));
        QTextCharFormat ng = plain;
        ng.setForeground(QColor(FG_NG));
        QTextCursor cur(txt_steps->document());
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i) cur.insertBlock(QTextBlockFormat(), plain);
            const QString& tag = lines[i].tag;
            cur.insertText(lines[i].text, tag == "h" ? head : tag == "ng" ? ng : plain);
        }
        txt_steps->setReadOnly(true);
    }
}

void FormApp::fill_table(QTreeWidget* tree, const form::Table& t) {
    tree->clear();
    tree->setColumnCount(int(t.headings.size()));
    tree->setHeaderLabels(t.headings);
    for (int c = 0; c < t.headings.size(); ++c) {
        tree->setColumnWidth(c, form::column_width(t, c));
        tree->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    }
    for (size_t i = 0; i < t.rows.size(); ++i) {
        auto* item = new QTreeWidgetItem(tree);
        const bool ng = std::find(t.ng_rows.begin(), t.ng_rows.end(), int(i)) != t.ng_rows.end();
        for (size_t c = 0; c < t.rows[i].size(); ++c) {
            item->setText(int(c), form::fnum(t.rows[i][c]));
            item->setTextAlignment(int(c), Qt::AlignCenter);
            if (ng) item->setForeground(int(c), QColor(FG_NG));
            if (i % 2 == 1) item->setBackground(int(c), QColor("#f4f6fa"));
        }
        item->setData(0, Qt::UserRole, ng ? "ng" : (i % 2 ? "odd" : ""));
    }
}

void FormApp::_ensure_tabs(const QStringList& names) {
    QStringList wanted = names;
    wanted << "計算過程";
    QStringList present;
    for (int i = 0; i < nb->count(); ++i) present << nb->tabText(i);
    if (present == wanted) return;
    while (nb->count()) {
        QWidget* w = nb->widget(0);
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

// Case list

void FormApp::_refresh_case_list() {
    if (!cb_case_) return;
    QSignalBlocker block(cb_case_);
    cb_case_->clear();
    for (int i = 0; i < case_count(); ++i) cb_case_->addItem(QString("%1. %2").arg(i + 1).arg(case_title(i)));
    cb_case_->setCurrentIndex(idx_);
    lbl_count->setText(QString("%1 / %2").arg(idx_ + 1).arg(case_count()));
}

void FormApp::goto_case(int i) {
    if (i < 0 || i >= case_count() || i == idx_) {
        _refresh_case_list();
        return;
    }
    idx_ = i;
    load_case();
}

void FormApp::add_case() {
    cases.push_back(new_case(QString("検討%1").arg(case_count() + 1)));
    idx_ = case_count() - 1;
    dirty_ = true;
    _update_title();
    load_case();
}

void FormApp::dup_case() {
    QStringList titles;
    for (int i = 0; i < case_count(); ++i) titles << case_title(i);
    auto i = form_services::choose_case(this, titles, idx_);
    if (!i) return;
    ojson copy = cases[size_t(*i)];
    copy["title"] = (case_title(*i) + "(複製)").toStdString();
    cases.push_back(std::move(copy));
    idx_ = case_count() - 1;
    dirty_ = true;
    _update_title();
    load_case();
}

void FormApp::del_case() {
    QStringList titles;
    for (int i = 0; i < case_count(); ++i) titles << case_title(i);
    auto i = form_services::choose_delete(this, titles, idx_, settings.APP_NAME);
    if (!i) return;
    cases.erase(cases.begin() + *i);
    idx_ = form_services::index_after_delete(idx_, *i, case_count());
    dirty_ = true;
    _update_title();
    load_case();
}

void FormApp::_update_title() { setWindowTitle(window_title(dirty_, path_, settings.APP_NAME)); }

bool FormApp::_confirm_discard() {
    if (!dirty_) return true;
    switch (prompter().ask_yes_no_cancel(this, settings.APP_NAME, "変更を保存しますか？")) {
    case Prompter::Answer::Cancel: return false;
    case Prompter::Answer::Yes: return save();
    case Prompter::Answer::No: return true;
    }
    return false;
}

QString FormApp::_filetypes() const {
    return QString("%1データ (*%2);;JSON (*.json);;すべて (*.*)").arg(settings.APP_NAME, settings.FILE_EXT);
}

void FormApp::new_file() {
    if (!_confirm_discard()) return;
    std::vector<ojson> fresh{new_case("検討1")};
    cases.swap(fresh);
    idx_ = 0;
    path_.clear();
    form_services::judge_reset();
    load_case();
    dirty_ = false;
    _update_title();
}

void FormApp::open_file(const QString& given) {
    QString p = given;
    if (p.isEmpty()) {
        if (!_confirm_discard()) return;
        p = prompter().open_file(this, "開く", QString(), _filetypes());
        if (p.isEmpty()) return;
    }
    std::vector<ojson> read;
    ojson data;
    try {
        data = read_json_file(p);
        read = form::read_cases(data, [this](const ojson& c) { return upgrade_case(c); });
    } catch (const std::exception& e) {
        prompter().error(this, settings.APP_NAME, "ファイルを開けませんでした。\n" + QString::fromUtf8(e.what()));
        return;
    }
    cases.swap(read);
    idx_ = 0;
    path_ = p;
    form_services::judge_from_data(data);
    load_case();
    dirty_ = false;
    _update_title();
}

bool FormApp::save() {
    if (!path_.isEmpty()) return _write(path_);
    return save_as();
}

bool FormApp::save_as() {
    QString p = prompter().save_file(this, "名前を付けて保存", path_, _filetypes());
    if (p.isEmpty()) return false;
    if (QFileInfo(p).suffix().isEmpty()) p += settings.FILE_EXT;
    return _write(p);
}

bool FormApp::_write(const QString& p) {
    try {
        write_json_file(p, form::envelope(settings.APP_KEY, cases, form_services::judge_limit()), 1);
    } catch (const std::exception& e) {
        prompter().error(this, settings.APP_NAME, "保存できませんでした。\n" + QString::fromUtf8(e.what()));
        return false;
    }
    path_ = p;
    dirty_ = false;
    _update_title();
    return true;
}

void FormApp::on_exit() {
    if (!_confirm_discard()) return;
    closing_ok_ = true;
    close();
}

bool FormApp::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() == QEvent::Wheel && form_scroll && inner) {
        auto* w = qobject_cast<QWidget*>(obj);
        if (w && inner->isAncestorOf(w)) {
            QCoreApplication::sendEvent(form_scroll->verticalScrollBar(), e);
            return true;
        }
    }
    return QMainWindow::eventFilter(obj, e);
}

void FormApp::closeEvent(QCloseEvent* e) {
    if (closing_ok_) {
        e->accept();
        return;
    }
    bool go = false;
    guarded(this, settings.APP_NAME, [&] { go = _confirm_discard(); });
    if (go) e->accept();
    else e->ignore();
}

// Report

QString FormApp::build_report() {
    form::ReportHooks h;
    h.calculate = [this](const ojson& c) { return calculate(c); };
    h.summary = [this](const ojson& c, const ojson& r) { return summary(c, r); };
    h.result_tables = [this](const ojson& c, const ojson& r) { return result_tables(c, r); };
    h.steps = [this](const ojson& c, const ojson& r) { return steps(c, r); };
    return form::build_report(settings.APP_NAME, cases, h);
}

void FormApp::show_report() {
    form_services::output(this, build_report(), settings.APP_KEY.toLower() + "_");
}

void FormApp::preview_report() {
    form_services::preview(this, build_report(), settings.APP_KEY.toLower() + "_");
}

void FormApp::save_report() { form_services::save_report(this, build_report()); }

}  // namespace torvi
