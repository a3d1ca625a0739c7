// The input tabs of the RC beam window, the transfer between screen and study case, the
// change rule with its delayed recalculation, the span selection and the load slots.
#include <cmath>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/materials/conc_std.h"
#include "common/prompter.h"
#include "common/screen.h"
#include "common/text_lines.h"
#include "common/tree_rows.h"
#include "common/theme.h"
#include "common/conditions/judge.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "core/text.h"
#include "tools/beam/beam_app.h"
#include "tools/beam/beam_canvas.h"
#include "tools/beam/beam_calc.h"
#include "tools/beam/beam_draw.h"
#include "tools/beam/beam_report.h"
#include "tools/beam/load_dialog.h"

namespace torvi::beam_app {

using screen::px;

namespace {

// Filling the screen from the case is never an edit; lowered again even when a step fails.
struct Loading {
    bool& flag;
    // The earlier value is kept instead of assuming false, because guards nest: _load_case_body
    // holds one while it calls _sync_props_ui and _refresh_span_tree, which raise their own. When
    // an inner guard ends the flag goes back to true, and the rest of the outer fill still does
    // not count as editing.
    bool saved;
    explicit Loading(bool& f) : flag(f), saved(f) { flag = true; }
    ~Loading() { flag = saved; }
};

// Reads an entry for an apply step. Blank text gives the caller's default, and text that does not
// parse throws StopApply carrying the entry, which _changed catches and turns into the input error
// line. Values the step has written before the throw stay in the case.
double num_or(const QLineEdit* e, double empty_value) {
    const QString t = e->text().trimmed();
    if (t.isEmpty()) return empty_value;
    auto v = parse_number(t);
    if (!v) throw StopApply{e};
    return *v;
}
// A count: the number with the fraction dropped, 0 when empty.
int count_or(const QLineEdit* e) {
    const double v = num_or(e, 0);
    // The limit is tested on the double, before the conversion, so that the result fits an int:
    // 3.7 is stored as 3, while 2e9 stops the step. The entry rule for bar counts in
    // _register_entries uses the same limit, and the two have to change together.
    if (std::fabs(v) > 1e9) throw StopApply{e};
    return int(trunc_to_int(v));
}
// A stirrup count or spacing: a whole number only.
int whole_or(const QSpinBox* s) {
    // Works on the typed text and not on value(), so that a text the box has not taken over is
    // judged as it stands. Blank gives 0; a fraction such as 2.5 fails the floor comparison and
    // stops the step instead of being rounded.
    const QString t = s->cleanText().trimmed();
    double v = 0;
    if (!t.isEmpty()) {
        auto p = parse_number(t);
        if (!p) throw StopApply{s};
        v = *p;
    }
    if (v != std::floor(v) || std::fabs(v) > 1e9) throw StopApply{s};
    return int(v);
}

// The basic inputs that hold texts; every other entry of them holds a number.
const QStringList BASIC_TEXT_KEYS{"beam_type", "cantilever", "method", "m0_mode", "load_type", "main_dia", "st_dia"};

QString shown_value(const ojson& v) {
    if (v.is_null()) return {};
    // Integers are tested before is_number, which is true for them as well; in the other order
    // they would go through the formatting meant for doubles.
    if (v.is_number_integer()) return QString::number(v.get<long long>());
    if (v.is_number()) return g(v.get<double>());
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
    return QString::fromStdString(v.dump());
}
// Text for a dimension in which blank and 0 mean the same. A stored 0, a missing key and a value
// that is not a number are all shown blank, and num_or with a default of 0 reads the blank back as
// 0. Do not use it where blank has another meaning, as it has for phi.
QString g_or_empty(const ojson& obj, const char* key) {
    if (!obj.contains(key) || !obj[key].is_number()) return {};
    const double v = obj[key].get<double>();
    return v == 0 ? QString() : g(v);
}

QLabel* grey(QWidget* parent, const QString& text, const char* color = "#666") {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color:%1;").arg(color));
    return l;
}

// The span-count spin box: any whole number may be typed; the count is limited on apply.
class CountSpin : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    // Blank is Intermediate so that the old number can be deleted before a new one is typed.
    // Digits are accepted whatever their size, since valueFromText brings them into range, while a
    // sign or a decimal point is refused as it is typed.
    QValidator::State validate(QString& text, int&) const override {
        const QString t = text.trimmed();
        if (t.isEmpty()) return QValidator::Intermediate;
        for (QChar ch : t)
            if (!ch.isDigit()) return QValidator::Invalid;
        return QValidator::Acceptable;
    }
    // Limits the typed number to the range of the box: with a range of 1 to 16, typing 40 gives 16
    // and typing 0 gives 1. Text that does not parse keeps the current value.
    int valueFromText(const QString& text) const override {
        auto v = parse_int(text.trimmed());
        if (!v) return value();
        return int(std::clamp<long long>(*v, minimum(), maximum()));
    }
};

}  // namespace

// ---- variables -------------------------------------------------------------------------

QString BeamApp::Var::text() const {
    // Finds the text by the actual class of the widget, not by `kind`. A check box gives an empty
    // text here; its state is read through checked().
    if (auto* e = qobject_cast<QLineEdit*>(widget)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(widget)) return c->currentText();
    if (auto* s = qobject_cast<QSpinBox*>(widget)) return s->cleanText();
    return {};
}
bool BeamApp::Var::checked() const {
    auto* b = qobject_cast<QCheckBox*>(widget);
    return b && b->isChecked();
}
void BeamApp::Var::set_text(const QString& t) const {
    if (auto* e = qobject_cast<QLineEdit*>(widget)) e->setText(t);
    else if (auto* c = qobject_cast<QComboBox*>(widget)) show_choice(c, t);
    else if (auto* s = qobject_cast<QSpinBox*>(widget)) {
        // Spin boxes hold whole numbers, so a stored 174.6 is shown as 175. Text that does not
        // parse leaves the box as it was.
        if (auto v = parse_number(t)) s->setValue(int(std::lround(*v)));
    }
}
void BeamApp::Var::set_checked(bool b) const {
    if (auto* c = qobject_cast<QCheckBox*>(widget)) c->setChecked(b);
}

// Linear search in creation order; null when the window has no such input, which callers test for.
// The pointer goes into the vector `bv`, so it must not be kept across a later _bvar call, which
// may move the elements.
const BeamApp::Var* BeamApp::bvar(const QString& key) const {
    for (const auto& [k, v] : bv)
        if (k == key) return &v;
    return nullptr;
}

// Enters the widget in `bv`, from which it is then filled, applied and registered, and connects it
// to the basic apply step. The signals of entries, choices and check boxes chosen here are raised
// by the user alone. QSpinBox::valueChanged is raised by setValue too, so filling a spin box from
// the case has to happen under a Loading guard, or it would count as an edit.
QWidget* BeamApp::_bvar(const QString& key, const QString& kind, QWidget* widget) {
    bv.emplace_back(key, Var{kind, widget});
    auto apply = [this] { _changed([this] { _apply_basic(); }); };
    if (auto* e = qobject_cast<QLineEdit*>(widget)) connect(e, &QLineEdit::textEdited, this, apply);
    else if (auto* c = qobject_cast<QComboBox*>(widget)) connect(c, &QComboBox::activated, this, apply);
    else if (auto* s = qobject_cast<QSpinBox*>(widget)) connect(s, &QSpinBox::valueChanged, this, apply);
    else if (auto* b = qobject_cast<QCheckBox*>(widget)) connect(b, &QCheckBox::clicked, this, apply);
    return widget;
}

// ---- change rule -----------------------------------------------------------------------

void BeamApp::_changed(const std::function<void()>& apply, bool calc) {
    // While the screen is being filled the widgets hold a mix of old and new values; an apply step
    // run now would write that mix into the case.
    if (_loading) return;
    guarded(this, APP_TITLE, [&] {
        // The record of the entries that do not read follows the edit before an apply step
        // refills any entry from it.
        _entry_error();
        // A full copy of the case, needed because an apply step writes field by field and can stop
        // halfway. Comparing with it afterwards tells whether anything was really written, so that
        // a step stopped at its first value leaves the file unmarked.
        const ojson before = case_();
        bool stopped = false;
        try {
            apply();
        } catch (const StopApply& e) {
            stopped = true;
            // The window's own record of unread entries is shown first. When that shows nothing,
            // the message is made from the entry that the exception carries.
            if (!_show_entries_unread()) _show_unread_entry(e.at);
        } catch (const ojson::exception&) {
            stopped = true;  // a missing key or index stops the step the same way
        } catch (const std::out_of_range&) {
            stopped = true;
        }
        if (stopped) {
            // Fields written before the bad value are in the case: the data has changed even
            // though nothing is recalculated until the value is corrected.
            if (idx_ < int(cases.size()) && case_() != before) {
                // Example: L is changed to 6 in the first row while B of the second row holds text
                // that does not parse. The step stops at B, but L is already 6 in the case, so the
                // file has to be marked as changed.
                dirty_ = true;
                _update_title();
            }
            return;
        }
        // Reached when the whole step has been applied. With `calc` false, as for axis names, the
        // beam mark and the print flag, the file is marked as changed but no recalculation is
        // scheduled.
        dirty_ = true;
        _update_title();
        if (calc) _schedule_recalc();
    });
}

QString BeamApp::_entry_label(const QWidget* e) const {
    // Finds the name by comparing pointers, from the specific to the general: the span grid, the
    // single inputs of the shown span, the bar entries, then the basic inputs by their place in
    // the layout. A null pointer or an entry found nowhere gets the general word.
    if (!e) return QStringLiteral("入力値");
    static const char* const span_items[] = {"L", "B", "D", "φ"};
    for (int i = 0; i < int(span_entries.size()); ++i)
        for (int j = 0; j < 4; ++j)
            if (span_entries[size_t(i)][size_t(j)] == e)
                return qspan_name(case_(), i) + " " + QString::fromUtf8(span_items[j]);
    if (e == e_self_w) return QStringLiteral("梁の自重");
    if (e == e_add_top) return QStringLiteral("梁上増打");
    if (e == e_add_bot) return QStringLiteral("梁下増打");
    if (e == sp_st_n) return QStringLiteral("ST. 本数");
    if (e == sp_st_s) return QStringLiteral("ST. 間隔");
    // The key of a bar entry is side, position, layer, and the layer is counted from 0. The key
    // {1, 0, 2} therefore reads "主筋 左端 下端3".
    static const char* const pos[] = {"左端", "中央", "右端"};
    for (const auto& [key, entry] : bar_vars)
        if (entry == e)
            return QStringLiteral("主筋 %1 %2%3")
                .arg(QString::fromUtf8(pos[std::get<1>(key)]), std::get<0>(key) == 0 ? QStringLiteral("上端") : QStringLiteral("下端"))
                .arg(std::get<2>(key) + 1);
    // A basic input: the row's label, then the word just before the entry ("固定度 左端").
    if (basic_right_ && e->parentWidget()) {
        // A basic input sits in a row widget in column 2 of the grid, with its label in column 1
        // of the same grid row. For fix_R that gives 固定度, and the QLabel just before it in the row
        // gives 右端, together "固定度 右端". The gamma entry is first in its row and gets the row label
        // alone. Moving labels to other columns, or putting a widget between word and entry,
        // changes these messages.
        const int at = basic_right_->indexOf(e->parentWidget());
        if (at >= 0) {
            int row = 0, col = 0, rs = 0, cs = 0;
            basic_right_->getItemPosition(at, &row, &col, &rs, &cs);
            QString label;
            if (QLayoutItem* it = basic_right_->itemAtPosition(row, 1))
                if (auto* l = qobject_cast<QLabel*>(it->widget())) label = l->text();
            if (QLayout* lay = e->parentWidget()->layout()) {
                const int k = lay->indexOf(const_cast<QWidget*>(e));
                if (k > 0)
                    if (auto* word = qobject_cast<QLabel*>(lay->itemAt(k - 1)->widget()))
                        label += (label.isEmpty() ? QString() : QStringLiteral(" ")) + word->text();
            }
            if (!label.isEmpty()) return label;
        }
    }
    return QStringLiteral("入力値");
}

void BeamApp::_register_entries() {
    auto label = [this](const QWidget* w) { return [this, w] { return _entry_label(w); }; };
    for (const auto& [key, var] : bv) {
        auto* e = qobject_cast<QLineEdit*>(var.widget);
        // Choices and spin boxes fail the cast and are passed over, as are check boxes and the
        // inputs that hold text. What is left are the line edits whose text has to be a number.
        if (!e || var.kind == "bool" || BASIC_TEXT_KEYS.contains(key)) continue;
        NumberEntry& n = number_entry(e, label(e));
        // The key is copied into the lambda. The loop variable is gone by the time the name is
        // asked for, so a reference to it would dangle.
        n.name = [k = key] { return QStringLiteral("bv:") + k; };
        // An emptied entry would leave the stored value calculated although the entry no longer
        // shows it; it reads only while the case has no value there either.
        n.reads = [this, k = key.toStdString()](const QString& t) {
            // Text is judged by the common number rule, blank text by the case as it is at the
            // moment of the question. With gamma stored as 24, clearing the entry makes it unread;
            // with the key missing, null or a blank string, the blank entry agrees with the case
            // and reads.
            if (!t.trimmed().isEmpty()) return entry_rule::reads(t, entry_rule::NUMBER);
            const ojson& c = case_();
            auto it = c.find(k);
            return it == c.end() || it->is_null() || (it->is_string() && trim_blanks(QString::fromStdString(it->get<std::string>())).isEmpty());
        };
    }
    static const char* const items[] = {"L", "B", "D", "phi"};
    for (int k = 0; k < int(span_entries.size()); ++k)
        for (int j = 0; j < 4; ++j) {
            QLineEdit* e = span_entries[size_t(k)][size_t(j)];
            NumberEntry& n = number_entry(e, label(e));
            n.name = [k, j] { return QStringLiteral("span%1.%2").arg(k).arg(QLatin1String(items[j])); };
            // The grid has a row for each possible span, and those past the current count are
            // hidden. Text left in a hidden row must not hold up the calculation.
            n.in_use = [this, k] { return k < nspans(); };
        }
    // The inputs of the shown span: named after it, so that each span keeps its own.
    auto of_span = [this](const QString& item) { return [this, item] { return QStringLiteral("s%1.").arg(cur) + item; }; };
    // The name is put together when it is asked for, from the `cur` of that moment: the same
    // widget is "s0.self_w" while the first span is shown and "s3.self_w" while the fourth is.
    NumberEntry& self = number_entry(e_self_w, label(e_self_w));
    self.name = of_span(QStringLiteral("self_w"));
    // With the automatic weight on, this entry displays a calculated value and _apply_span does
    // not read it, so its text is not checked either.
    self.in_use = [this] { return !cb_self_auto->isChecked(); };
    number_entry(e_add_top, label(e_add_top)).name = of_span(QStringLiteral("add_top"));
    number_entry(e_add_bot, label(e_add_bot)).name = of_span(QStringLiteral("add_bot"));
    for (const auto& [key, e] : bar_vars) {
        NumberEntry& n = number_entry(e, label(e));
        // The digits are side, position and layer, as in the key of bar_vars: "s2.bar012" is the
        // third span, top side, centre, third layer.
        n.name = of_span(QStringLiteral("bar%1%2%3").arg(std::get<0>(key)).arg(std::get<1>(key)).arg(std::get<2>(key)));
        // A count: any number up to a billion (the fraction is dropped).
        n.reads = [](const QString& t) {
            // These are the tests of count_or, so that a text accepted here does not stop
            // _apply_span later. Blank means no bars.
            const QString x = t.trimmed();
            if (x.isEmpty()) return true;
            const auto v = parse_number(x);
            return v && std::fabs(*v) <= 1e9;
        };
    }
}

bool BeamApp::_records_unread() const { return true; }

QString BeamApp::_unread_message(const QString& label, const QString&) const { return label + QStringLiteral(" を確認してください"); }

bool BeamApp::_record_entry_alive(const QString& name) const {
    // "span{k}.…" and "s{k}.…" belong to span k.
    const int dot = name.indexOf(QLatin1Char('.'));
    // `digits` is where the span number starts. "span" is tested before "s", since it begins with
    // the same letter. For "span12.B" the number lies between position 4 and the dot, so k is 12
    // and the name is alive while the case has at least 13 spans. Names with another prefix, such
    // as "bv:gamma", or without a number in that place do not depend on the span count and stay
    // alive.
    const int digits = name.startsWith(QLatin1String("span")) ? 4 : name.startsWith(QLatin1Char('s')) ? 1 : -1;
    if (digits < 0 || dot <= digits) return true;
    bool ok = false;
    const int k = name.mid(digits, dot - digits).toInt(&ok);
    return !ok || k < nspans();
}

void BeamApp::_show_unread_entry(const QWidget* e) {
    // The results of values the entries no longer show are not shown either.
    if (_after) _after->stop();
    // The frame's result record goes here and the typed result goes in _show_input_error. Both
    // have to be dropped together, as the views read the typed one while the frame keeps the
    // other.
    result = ojson();
    _show_input_error(_entry_label(e) + QStringLiteral(" を確認してください"));
}

void BeamApp::_recalc_now() {
    // The timer is stopped first; otherwise a pending recalculation would run the same case again
    // shortly afterwards.
    _after->stop();
    recalc();
}

// ---- 基本入力 -----------------------------------------------------------------------------

void BeamApp::_build_basic_tab() {
    auto* tab = new QWidget(nb);
    // Every page keeps its inputs at their size and scrolls in a window smaller than it.
    nb->addTab(screen::scrolling(tab), QStringLiteral("基本入力"));
    auto* h = new QHBoxLayout(tab);
    h->setContentsMargins(px(10), px(10), px(10), px(10));

    // Left column.
    auto* left = new QWidget(tab);
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    auto* r1 = new QHBoxLayout();
    auto* l_n = new QLabel(QStringLiteral("スパン数"), left);
    l_n->setMinimumWidth(l_n->fontMetrics().averageCharWidth() * 14);
    r1->addWidget(l_n);
    sp_nspan = new CountSpin(left);
    sp_nspan->setRange(1, MAX_SPANS);
    sp_nspan->setAlignment(Qt::AlignRight);
    // Without keyboard tracking the value changes when the typing is finished, not at each key.
    // Typing 12 would otherwise first cut the beam down to 1 span and lose the data of the others.
    sp_nspan->setKeyboardTracking(false);
    sp_nspan->setMinimumWidth(sp_nspan->fontMetrics().averageCharWidth() * 4 + 30);
    // Two signals lead to _on_nspan: the arrows raise valueChanged, and leaving the box or
    // pressing Enter raises editingFinished. One typed number can raise both; the second call
    // finds the count already equal and _resize_spans returns at once.
    connect(sp_nspan, &QSpinBox::valueChanged, this, [this] { guarded(this, APP_TITLE, [&] { _on_nspan(); }); });
    connect(sp_nspan, &QSpinBox::editingFinished, this, [this] { guarded(this, APP_TITLE, [&] { _on_nspan(); }); });
    r1->addWidget(sp_nspan);
    r1->addWidget(grey(left, QStringLiteral("片持梁は1スパンとして算入")));
    r1->addStretch(1);
    lv->addLayout(r1);
    auto lchoice = [&](const QString& label, const QString& key, const QStringList& items) {
        auto* r = new QHBoxLayout();
        auto* l = new QLabel(label, left);
        l->setMinimumWidth(l->fontMetrics().averageCharWidth() * 14);
        r->addWidget(l);
        r->addWidget(_bvar(key, "str", choice(left, items, 20)));
        r->addStretch(1);
        lv->addLayout(r);
    };
    lchoice(QStringLiteral("梁種別"), "beam_type", qlist(beam::BEAM_TYPES));
    lchoice(QStringLiteral("片持梁の取り付き"), "cantilever",
            {QStringLiteral("なし"), QStringLiteral("左端"), QStringLiteral("右端"), QStringLiteral("両端")});
    auto* head = new QLabel(QStringLiteral("軸名称・スパンのデータ"), left);
    head->setFont(font_bold_);
    lv->addWidget(head);
    auto* gridw = new QWidget(left);
    auto* grid = new QGridLayout(gridw);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(0);
    const QStringList heads{"", QStringLiteral("軸名称"), "L (m)", "B (mm)", "D (mm)", QStringLiteral("φ")};
    for (int c = 0; c < heads.size(); ++c) grid->addWidget(grey(gridw, heads[c], "#444"), 0, c);
    // One more row than there are spans, because n spans lie between n + 1 axes. Rows for the
    // largest count are built once and are later shown or hidden by _refresh_span_tree.
    for (int k = 0; k <= MAX_SPANS; ++k) {
        const auto [lab, e] = _axis_row(gridw, grid, k);
        axis_entries.push_back(e);
        axis_row_widgets.push_back(lab);
        if (k < MAX_SPANS) {
            std::array<QLineEdit*, 4> row{};
            std::vector<QWidget*> ws;
            for (int j = 0; j < 4; ++j) {
                row[size_t(j)] = entry(gridw, j == 3 ? 5 : 6);
                connect(row[size_t(j)], &QLineEdit::textEdited, this, [this] { _changed([this] { _apply_span_data(); }); });
                // Axis and span rows are both two grid rows high and offset by one, so that a span
                // stands between its two axes: axis 1 takes rows 1 and 2, span 1 rows 2 and 3,
                // axis 2 rows 3 and 4. The start row here and the one in _axis_row have to stay
                // one apart.
                grid->addWidget(row[size_t(j)], 2 + 2 * k, 2 + j, 2, 1);
                ws.push_back(row[size_t(j)]);
            }
            span_entries.push_back(row);
            span_row_widgets.push_back(ws);
        }
    }
    auto* scroll = new QScrollArea(left);
    scroll->setWidget(gridw);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The horizontal bar is switched off, so the area must be wide enough for the whole grid plus
    // the vertical bar; otherwise the φ column would be cut off with no way to reach it.
    scroll->setMinimumWidth(gridw->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() + 4);
    lv->addWidget(scroll, 1);
    lv->addWidget(grey(left, QStringLiteral("スパン数は最大 16。軸名称は省略可。φ：剛性倍率")));
    h->addWidget(left);

    // Right column.
    auto* right = new QWidget(tab);
    auto* rg = new QGridLayout(right);
    // Kept as a member because _entry_label looks up the name of an input by its place in this
    // grid.
    basic_right_ = rg;
    rg->setContentsMargins(px(10), 0, 0, 0);
    int row = 0;
    // `section` and `label` write into the current row and `line` fills column 2 and moves on to
    // the next. For each row the heading and the label therefore have to come before the `line`
    // call; after it they would land one row too low.
    auto section = [&](const QString& text) {
        auto* l = new QLabel(text, right);
        l->setFont(font_bold_);
        l->setMinimumWidth(l->fontMetrics().averageCharWidth() * 9);
        rg->addWidget(l, row, 0);
    };
    auto label = [&](const QString& text) {
        auto* l = new QLabel(text, right);
        l->setMinimumWidth(l->fontMetrics().averageCharWidth() * 11);
        rg->addWidget(l, row, 1);
    };
    auto line = [&](std::initializer_list<QWidget*> ws) {
        // widget_row takes over the parentage of what it is given, which is why the labels in the
        // calls below can be made without a parent.
        rg->addWidget(widget_row(right, ws), row, 2);
        ++row;
    };
    auto num = [&](const QString& key, int chars) { return _bvar(key, "str", entry(right, chars)); };
    auto check = [&](const QString& key, const QString& text) {
        return _bvar(key, "bool", new QCheckBox(text, right));
    };
    auto spin = [&](const QString& key) {
        // The same range and step as the stirrup spacing box of the result tab: 50 to 300 mm in
        // steps of 25.
        auto* s = new SlotSpin(right, 50, 300, 25, 5);
        return _bvar(key, "str", s);
    };

    section(QStringLiteral("応力計算"));
    label(QStringLiteral("計算方法"));
    // The text shown in a choice is also the value stored in the case, since _apply_basic writes
    // the current text. Changing the wording of an item changes the data that files carry; an old
    // wording would then be added to the list by show_choice.
    line({_bvar("method", "str", choice(right, {QString::fromUtf8(beam::METHOD_FIXED), QStringLiteral("精算（収束計算）")}, 24))});
    label(QStringLiteral("M0 の値"));
    line({_bvar("m0_mode", "str", choice(right, {QString::fromUtf8(beam::M0_MAX), QString::fromUtf8(beam::M0_CENTER)}, 16))});
    label(QStringLiteral("固定度"));
    line({new QLabel(QStringLiteral("左端")), num("fix_L", 6), new QLabel(QStringLiteral("右端")), num("fix_R", 6),
          grey(nullptr, QStringLiteral("（0:ピン～1:固定）"))});
    label(QStringLiteral("作用曲げ"));
    line({new QLabel(QStringLiteral("左端")), num("mapp_L", 6), new QLabel(QStringLiteral("右端")), num("mapp_R", 6),
          grey(nullptr, QStringLiteral("kN.m（上端引張を正）"))});
    section(QStringLiteral("断面計算"));
    line({check("do_section", QStringLiteral("断面計算を行なう"))});
    label(QStringLiteral("荷重の種別"));
    line({_bvar("load_type", "str", choice(right, {QStringLiteral("長期"), QStringLiteral("短期")}, 6)),
          grey(nullptr, QStringLiteral("中央部の計算  M = at·ft·j で計算（端部は RC規準の許容曲げモーメント）"))});
    line({check("crack", QStringLiteral("ひび割れモーメントの計算を行なう")),
          check("no_shear_crack", QStringLiteral("長期のせん断ひび割れを許容しない"))});
    line({check("cant_rot", QStringLiteral("片持梁のたわみに固定端の回転を考慮する"))});
    line({check("use_alpha", QStringLiteral("許容せん断力に α を考慮する"))});
    label(QStringLiteral("鉄筋径の初期値"));
    line({new QLabel(QStringLiteral("主筋")), _bvar("main_dia", "str", choice(right, qlist(beam::MAIN_BARS), 5)),
          new QLabel(QStringLiteral("ST.")), _bvar("st_dia", "str", choice(right, qlist(beam::ST_BARS), 5))});
    label(QStringLiteral("スタラップの間隔"));
    line({new QLabel(QStringLiteral("最小")), spin("st_min"), new QLabel(QStringLiteral("最大")), spin("st_max"),
          grey(nullptr, QStringLiteral("mm（自動配筋に使用）"))});
    section(QStringLiteral("使用材料"));
    label(QStringLiteral("コンクリート"));
    // This choice is not entered in `bv`, because one selection sets two keys of the case, Fc and
    // light. It has its own apply step, _apply_fc, and is filled by _sync_props_ui.
    v_fc = choice(right, conc_std::BEAM.labels(), 8);
    connect(v_fc, &QComboBox::activated, this, [this] { _changed([this] { _apply_fc(); }); });
    line({v_fc, grey(nullptr, QStringLiteral("N/mm2"))});
    label(QStringLiteral("1本目主筋位置 dt"));
    line({new QLabel(QStringLiteral("上端")), num("dt_top", 6), new QLabel(QStringLiteral("下端")), num("dt_bot", 6),
          grey(nullptr, QStringLiteral("mm（梁表面～1段目主筋芯）"))});
    section(QStringLiteral("性能計算"));
    line({check("prop_auto", QStringLiteral("自動計算（使用材料の Fc から標準性能の表を参照）"))});
    label(QStringLiteral("躯体重量"));
    // The cast holds because `num` creates its widget with entry(). The same widget is now in
    // `bv`, where it is applied like the other basic inputs, and in prop_entries, through which
    // _sync_props_ui writes the table values and greys it.
    prop_entries["gamma"] = static_cast<QLineEdit*>(num("gamma", 7));
    line({prop_entries["gamma"], grey(nullptr, QStringLiteral("kN/m3"))});
    label(QStringLiteral("ヤング係数"));
    prop_entries["E"] = static_cast<QLineEdit*>(num("E", 7));
    line({prop_entries["E"], grey(nullptr, QStringLiteral("×10⁴ N/mm2"))});
    label(QStringLiteral("変形増大係数"));
    prop_entries["kdef"] = static_cast<QLineEdit*>(num("kdef", 7));
    line({prop_entries["kdef"]});
    // `row` is now one past the last line used; the empty row takes the spare height, so that the
    // inputs stay together at the top.
    rg->setRowStretch(row, 1);
    rg->setColumnStretch(3, 1);
    h->addWidget(right, 1);
}

// ---- span selector ---------------------------------------------------------------------

QFrame* BeamApp::_span_buttons(QWidget* parent) {
    auto* row = new QFrame(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 6);
    h->addWidget(new QLabel(QStringLiteral("梁の位置"), row), 0, Qt::AlignTop);
    auto* inner = new QFrame(row);
    new QGridLayout(inner);
    inner->layout()->setContentsMargins(0, 0, 0, 0);
    inner->layout()->setSpacing(2);
    h->addWidget(inner);
    h->addStretch(1);
    // The frame is left empty here and gets its buttons in _rebuild_span_buttons. Frames and
    // groups are two lists with the same index, so each call must append to both.
    span_btn_frames.push_back(inner);
    auto* grp = new QButtonGroup(inner);
    grp->setExclusive(true);
    // idClicked comes from the user's click and not from setChecked. load_span can therefore check
    // the button of the current span on each tab without being called again through this
    // connection.
    connect(grp, &QButtonGroup::idClicked, this, [this](int i) {
        guarded(this, APP_TITLE, [&] {
            v_cur = i;
            select_span(i);
        });
    });
    span_btn_groups.push_back(grp);
    return row;
}

void BeamApp::_rebuild_span_buttons() {
    const int n = nspans();
    for (size_t f = 0; f < span_btn_frames.size(); ++f) {
        QFrame* inner = span_btn_frames[f];
        QButtonGroup* grp = span_btn_groups[f];
        // buttons() returns a list of its own, so taking buttons out of the group inside the loop
        // is sound. The buttons are deleted at once and not later, so this must not be called from
        // the click of one of them; select_span checks an existing button instead of rebuilding.
        for (QAbstractButton* b : grp->buttons()) {
            grp->removeButton(b);
            delete b;
        }
        auto* grid = static_cast<QGridLayout*>(inner->layout());
        for (int i = 0; i < n; ++i) {
            auto* b = new QPushButton(screen::button_text(qspan_name(case_(), i)), inner);
            b->setCheckable(true);
            b->setMinimumWidth(b->fontMetrics().averageCharWidth() * 9 + 12);
            grp->addButton(b, i);
            // Ten buttons to a row: the button with index 12 goes to row 1, column 2. The index is
            // also the button's id in the group, which is what a click passes to select_span.
            grid->addWidget(b, i / 10, i % 10);
            if (i == v_cur) b->setChecked(true);
        }
    }
}

// ---- 荷重入力 -----------------------------------------------------------------------------

QWidget* BeamApp::_span_page(const QString& name) {
    auto* tab = new QWidget(nb);
    nb->addTab(screen::scrolling(tab), name);
    // Has to remain a QVBoxLayout: _span_tab and _build_process_tab cast the page's layout to that
    // type without a check in order to add their own rows below the buttons.
    auto* v = new QVBoxLayout(tab);
    v->setContentsMargins(px(10), px(10), px(10), px(10));
    v->addWidget(_span_buttons(tab));
    return tab;
}

std::pair<QWidget*, QHBoxLayout*> BeamApp::_span_tab(const QString& name) {
    QWidget* tab = _span_page(name);
    auto* v = static_cast<QVBoxLayout*>(tab->layout());
    auto* sep = new QFrame(tab);
    sep->setFrameShape(QFrame::HLine);
    v->addWidget(sep);
    auto* body = new QHBoxLayout();
    v->addLayout(body, 1);
    return {tab, body};
}

void BeamApp::_build_load_tab() {
    v_cur = 0;
    auto [tab, body] = _span_tab(QStringLiteral("荷重入力"));

    auto* left = new QWidget(tab);
    left->setFixedWidth(px(300));
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    lbl_state = new QLabel(left);
    lv->addWidget(lbl_state);
    lv->addWidget(new QLabel(QStringLiteral("荷重の設定方法"), left));
    rb_new = new QRadioButton(QStringLiteral("新規に入力"), left);
    rb_same = new QRadioButton(QStringLiteral("前スパンの梁と同じ"), left);
    auto* mode = new QButtonGroup(left);
    mode->addButton(rb_new);
    mode->addButton(rb_same);
    lv->addWidget(rb_new);
    lv->addWidget(rb_same);
    // The inputs on this tab and the bar inputs on the result tab share one apply step, which
    // reads all of them again. Both tabs therefore have to be built before the first edit, and a
    // bar count that does not read also stops an edit made here.
    auto span_apply = [this] { _changed([this] { _apply_span(); }); };
    connect(rb_new, &QRadioButton::clicked, this, span_apply);
    connect(rb_same, &QRadioButton::clicked, this, span_apply);
    auto erow = [&](const QString& label, QLineEdit*& e, const QString& unit) {
        auto* r = new QHBoxLayout();
        r->addWidget(new QLabel(label, left));
        // `e` is a reference to the member, so the member is set here, in time for
        // _register_entries and the apply step to use it.
        e = entry(left, 8);
        connect(e, &QLineEdit::textEdited, this, span_apply);
        r->addWidget(e);
        r->addWidget(new QLabel(unit, left));
        r->addStretch(1);
        lv->addLayout(r);
    };
    erow(QStringLiteral("梁の自重"), e_self_w, "kN/m");
    cb_self_auto = new QCheckBox(QStringLiteral("梁自重を自動計算する"), left);
    connect(cb_self_auto, &QCheckBox::clicked, this, span_apply);
    lv->addWidget(cb_self_auto);
    erow(QStringLiteral("梁上増打"), e_add_top, "mm");
    erow(QStringLiteral("梁下増打"), e_add_bot, "mm");
    lv->addStretch(1);
    auto* nav = new QHBoxLayout();
    nav->addWidget(new QLabel(QStringLiteral("表示対象"), left));
    // `cur` is read at the click, not when the link is built. At the first span the call asks for
    // -1, which select_span turns away.
    nav->addWidget(link(left, QStringLiteral("← 前の梁"), [this] { select_span(cur - 1); }));
    nav->addWidget(link(left, QStringLiteral("→ 次の梁"), [this] { select_span(cur + 1); }));
    nav->addStretch(1);
    lv->addLayout(nav);
    body->addWidget(left);

    auto* right = new QWidget(tab);
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(px(10), 0, 0, 0);
    _heading_row(right, rv, QStringLiteral("荷重形の編集"),
                 QStringLiteral("単位  A,B,C,D：m   P,P1,P2,P3：kN   w：kN/m2（分布荷重は負担幅×w）"));

    // The title with the highest number, as MAX_LOADS is 10, sets the width of the slots. If that
    // limit grows to three digits this sample has to grow as well.
    SlotGrid g = _slot_grid(right, QStringLiteral("荷重形10"));
    for (int k = 0; k < MAX_LOADS; ++k) {
        // `k` is copied into both actions and is at the same time the position in the span's load
        // list. The slots go four to a row, so ten of them make rows of 4, 4 and 2.
        LoadSlot s = _make_slot(g, QMargins(6, 3, 6, 3), 12, QStringLiteral("荷重形%1").arg(k + 1),
                                [this, k] { edit_load(k); }, [this, k] { del_load(k); });
        g.grid->addWidget(s.frame, k / 4, k % 4);
        load_slots.push_back(s);
    }
    auto* gh = new QHBoxLayout();
    gh->addWidget(g.frame);
    gh->addStretch(1);
    rv->addLayout(gh);
    lbl_loadterm = new QLabel(right);
    lbl_loadterm->setStyleSheet(QStringLiteral("color:#333;"));
    rv->addWidget(lbl_loadterm);
    rv->addStretch(1);
    body->addWidget(right, 1);
}

// ---- 計算結果 -----------------------------------------------------------------------------

void BeamApp::_build_result_tab() {
    auto [tab, body] = _span_tab(QStringLiteral("計算結果"));

    auto* left = new QWidget(tab);
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    auto* h1 = new QLabel(QStringLiteral("断面計算の結果"), left);
    h1->setFont(font_bold_);
    lv->addWidget(h1);
    sec_pane = new QFrame(left);
    sec_pane->setObjectName(QStringLiteral("sec_pane"));
    // The selector with the object name keeps the grey background on the pane itself; a plain
    // QFrame rule would reach the labels inside as well, since QLabel is a QFrame.
    theme::set_style_sheet(sec_pane, QStringLiteral("QFrame#sec_pane{background:%1;}").arg(BG));
    auto* sg = new QGridLayout(sec_pane);
    sg->setContentsMargins(8, 8, 8, 8);
    sg->setHorizontalSpacing(4);
    sg->setVerticalSpacing(2);
    for (int c = 0; c < 3; ++c) {
        sec_heads[size_t(c)] = new QLabel(sec_pane);
        sec_heads[size_t(c)]->setAlignment(Qt::AlignCenter);
        sec_heads[size_t(c)]->setTextFormat(Qt::PlainText);
        sg->addWidget(sec_heads[size_t(c)], 0, 2 + c);
    }
    // The order of this list fixes the row numbers that _show_section_body writes to: 1 is the
    // size, 2 and 3 are M and Q, 4 and 5 their ratios, 6 pt, 7 pw, 8 α and 9 Mcr. A row inserted
    // here shifts all the numbers after it.
    const std::vector<std::pair<QString, QString>> rows{
        {QStringLiteral("断面"), "B x D mm"}, {QStringLiteral("応力"), "M kN.m"}, {"", "Q kN"},
        {QStringLiteral("検定比"), "M"},      {"", "Q"},                          {"pt", "%"},
        {"pw", "%"},                          {QStringLiteral("α"), ""},          {QStringLiteral("参考値"), "Mcr"}};
    for (int r = 0; r < int(rows.size()); ++r) {
        sg->addWidget(new QLabel(rows[size_t(r)].first, sec_pane), r + 1, 0);
        sg->addWidget(grey(sec_pane, rows[size_t(r)].second), r + 1, 1);
        auto cell = [&]() {
            auto* l = new QLabel(sec_pane);
            theme::set_style_sheet(l, QStringLiteral("background:white;color:black;"));
            l->setMinimumWidth(l->fontMetrics().averageCharWidth() * 11);
            return l;
        };
        if (r == 0) {
            auto* l = cell();
            l->setAlignment(Qt::AlignCenter);
            // The size is the same at both ends and at the centre, so one cell spans the three
            // columns. It is stored as {1, 0}; there is no {1, 1} or {1, 2}.
            sg->addWidget(l, 1, 2, 1, 3);
            sec_cells[{1, 0}] = l;
        } else {
            for (int c = 0; c < 3; ++c) {
                auto* l = cell();
                l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                sg->addWidget(l, r + 1, 2 + c);
                sec_cells[{r + 1, c}] = l;
            }
        }
    }
    lv->addWidget(sec_pane);

    // Bar inputs.
    auto* bars = new QWidget(left);
    auto* bg = new QGridLayout(bars);
    bg->setContentsMargins(0, 6, 0, 0);
    bg->addWidget(new QLabel(QStringLiteral("主筋"), bars), 0, 0);
    const QStringList cols{QStringLiteral("左端"), QStringLiteral("中央"), QStringLiteral("右端"), "dt"};
    for (int c = 0; c < 4; ++c) {
        auto* l = new QLabel(cols[c], bars);
        l->setAlignment(Qt::AlignCenter);
        bg->addWidget(l, 0, 2 + c);
    }
    auto span_apply = [this] { _changed([this] { _apply_span(); }); };
    // The default item comes before the real sizes. It is also what _apply_span stores for an
    // empty choice, and the label below it shows the size the case sets as its default.
    QStringList mains{QString::fromUtf8(beam::DEFAULT)};
    mains << qlist(beam::MAIN_BARS);
    cb_main_dia = choice(bars, mains, 7);
    connect(cb_main_dia, &QComboBox::activated, this, span_apply);
    bg->addWidget(cb_main_dia, 1, 0);
    lbl_main_def = grey(bars, QString());
    bg->addWidget(lbl_main_def, 2, 0);
    bg->addWidget(grey(bars, QStringLiteral("空欄＝0本")), 3, 0);
    // The lower layers are listed 3, 2, 1, so that the first layer of each side is on the outside,
    // as in the section. The numbers beside the names are side and layer of the bar_vars key, and
    // there layer 0 is the first layer on both sides.
    const std::vector<std::tuple<QString, int, int>> layer_rows{
        {QStringLiteral("上端1"), 0, 0}, {QStringLiteral("上端2"), 0, 1}, {QStringLiteral("上端3"), 0, 2},
        {QStringLiteral("下端3"), 1, 2}, {QStringLiteral("下端2"), 1, 1}, {QStringLiteral("下端1"), 1, 0}};
    for (int r = 0; r < 6; ++r) {
        const auto& [name, side, layer] = layer_rows[size_t(r)];
        bg->addWidget(new QLabel(name, bars), 1 + r, 1, Qt::AlignRight);
        for (int p = 0; p < 3; ++p) {
            auto* e = entry(bars, 6);
            connect(e, &QLineEdit::textEdited, this, span_apply);
            bar_vars[{side, p, layer}] = e;
            bg->addWidget(e, 1 + r, 2 + p);
        }
        auto* dl = new QLabel(bars);
        dl->setStyleSheet(QStringLiteral("color:#1a4fb4;"));
        dl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        dl->setMinimumWidth(dl->fontMetrics().averageCharWidth() * 5);
        dt_lbls[{side, layer}] = dl;
        bg->addWidget(dl, 1 + r, 5);
    }
    auto* stw = new QWidget(bars);
    auto* stv = new QVBoxLayout(stw);
    stv->setContentsMargins(px(10), 0, 0, 0);
    auto* sth = new QHBoxLayout();
    sth->addWidget(new QLabel(QStringLiteral("ST."), stw));
    QStringList sts{QString::fromUtf8(beam::DEFAULT)};
    sts << qlist(beam::ST_BARS);
    cb_st_dia = choice(stw, sts, 7);
    connect(cb_st_dia, &QComboBox::activated, this, span_apply);
    sth->addWidget(cb_st_dia);
    sth->addStretch(1);
    stv->addLayout(sth);
    auto* stn = new QHBoxLayout();
    sp_st_n = new SlotSpin(stw, 2, 6);
    sp_st_s = new SlotSpin(stw, 50, 300, 25, 4);
    for (auto* s : {sp_st_n, sp_st_s}) connect(s, &QSpinBox::valueChanged, this, span_apply);
    stn->addWidget(sp_st_n);
    stn->addWidget(new QLabel("-", stw));
    stn->addWidget(sp_st_s);
    stn->addStretch(1);
    stv->addLayout(stn);
    stv->addWidget(grey(stw, QStringLiteral("本数 - 間隔 mm\n（全位置共通）")));
    lbl_st_def = grey(stw, QString());
    stv->addWidget(lbl_st_def);
    stv->addStretch(1);
    bg->addWidget(stw, 0, 6, 7, 1);
    lv->addWidget(bars);

    auto* mr = new QHBoxLayout();
    mr->addWidget(new QLabel(QStringLiteral("この梁の符号"), left));
    e_mark = entry(left, 8, false);
    // The mark and the print flag do not enter the calculation, so nothing is recalculated. The
    // step itself is still the full _apply_span and can be stopped by any other entry of the span.
    connect(e_mark, &QLineEdit::textEdited, this, [this] { _changed([this] { _apply_span(); }, false); });
    mr->addWidget(e_mark);
    cb_printout = new QCheckBox(QStringLiteral("この梁の断面計算結果を印刷する"), left);
    connect(cb_printout, &QCheckBox::clicked, this, [this] { _changed([this] { _apply_span(); }, false); });
    mr->addWidget(cb_printout);
    mr->addStretch(1);
    lv->addLayout(mr);
    auto* nav = new QHBoxLayout();
    nav->addWidget(new QLabel(QStringLiteral("表示対象"), left));
    nav->addWidget(link(left, QStringLiteral("← 前の梁"), [this] { select_span(cur - 1); }));
    nav->addWidget(link(left, QStringLiteral("→ 次の梁"), [this] { select_span(cur + 1); }));
    nav->addStretch(1);
    lv->addLayout(nav);
    lv->addStretch(1);
    body->addWidget(left);

    auto* right = new QWidget(tab);
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(px(10), 0, 0, 0);
    auto* rh = new QLabel(QStringLiteral("応力計算と変位計算の結果   M kN.m  δ mm"), right);
    rh->setFont(font_bold_);
    rv->addWidget(rh);
    tv_res = new QTreeWidget(right);
    tv_res->setRootIsDecorated(false);
    tv_res->setColumnCount(7);
    tv_res->setHeaderLabels({QStringLiteral("スパン"), QStringLiteral("左端M"), QStringLiteral("最大M"),
                             QStringLiteral("右端M"), QStringLiteral("δ"), QStringLiteral("δ/L"), "D/L"});
    const int widths[] = {90, 70, 70, 70, 60, 70, 55};
    for (int c = 0; c < 7; ++c) {
        tv_res->setColumnWidth(c, px(widths[c]));
        tv_res->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    }
    tv_res->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tv_res->setFixedHeight(tv_res->fontMetrics().height() * 8 + 40);
    screen::tag_configure(tv_res, "odd", QColor("#f3f6fb"));
    screen::tag_configure(tv_res, "ng", QColor(), QColor(FG_NG));
    // This signal is also raised when code changes the current row. Places that fill the list or
    // move its selection therefore block it; otherwise _on_res_select would select a span in the
    // middle of a refresh.
    connect(tv_res, &QTreeWidget::itemSelectionChanged, this, [this] { guarded(this, APP_TITLE, [&] { _on_res_select(); }); });
    rv->addWidget(tv_res);
    _heading_row(right, rv, QStringLiteral("曲げ応力図"), QStringLiteral("M kN.m  R：支点反力 kN（クリックで梁を選択）"));
    auto* scroll = new MomentScroll(right, [this] { guarded(this, APP_TITLE, [&] { _draw_moment(); }); });
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumSize(px(400), px(260));
    // The canvas is sized by _draw_moment_body, which sets its height from the number of diagram
    // rows. A resizable area would stretch it to the viewport instead.
    scroll->setWidgetResizable(false);
    auto* mc = new MomentCanvas(scroll, [this](int span) { guarded(this, APP_TITLE, [&] { select_span(span); }); });
    mc->bold = font_bold_;
    mc->small = font_small_;
    moment_canvas = mc;
    moment_canvas->resize(px(400), px(260));
    scroll->setWidget(moment_canvas);
    rv->addWidget(scroll, 1);
    body->addWidget(right, 1);
}

// ---- 計算過程 -----------------------------------------------------------------------------

void BeamApp::_build_process_tab() {
    QWidget* tab = _span_page(QStringLiteral("計算過程"));
    auto* v = static_cast<QVBoxLayout*>(tab->layout());
    auto* hh = new QHBoxLayout();
    auto* t = new QLabel(QStringLiteral("断面算定の計算過程（計算書に記載しない途中計算）"), tab);
    t->setFont(font_bold_);
    hh->addWidget(t);
    hh->addWidget(link(tab, QStringLiteral("← 前の梁"), [this] { select_span(cur - 1); }));
    hh->addWidget(link(tab, QStringLiteral("→ 次の梁"), [this] { select_span(cur + 1); }));
    hh->addStretch(1);
    v->addLayout(hh);
    txt_proc = new QTextEdit(tab);
    txt_proc->setReadOnly(true);
    txt_proc->setLineWrapMode(QTextEdit::NoWrap);
    txt_proc->setFrameShape(QFrame::NoFrame);
    txt_proc->setStyleSheet(QStringLiteral("QTextEdit{background:white;padding:6px 8px;}"));
    txt_proc->setMinimumSize(txt_proc->fontMetrics().averageCharWidth() * 90, txt_proc->fontMetrics().height() * 12);
    txt_proc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txt_proc->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    v->addWidget(txt_proc, 1);
}

void BeamApp::_show_rc_process() {
    // Without the process tab there is no text box; the views can then still be refreshed.
    if (!txt_proc) return;
    QTextCharFormat red;
    red.setForeground(QColor(FG_NG));
    const std::vector<TextLine> failed{{QStringLiteral("入力エラーのため計算できません。"), red, {}}};
    // The result can belong to an earlier state of the case with fewer spans, so `cur` is tested
    // against the result's own count before it is used as an index.
    const bool has = calc && cur < int(calc->spans.size());
    if (!has) {
        set_text_lines(txt_proc, failed);
        return;
    }
    const auto& r = calc->spans[size_t(cur)];
    std::vector<std::pair<QString, QString>> lines;
    try {
        lines = rc_process_lines(case_(), cur, r);
    } catch (const std::exception&) {
        // A case value the lines cannot read (the result is then the previous case's, until
        // this case's calculation reports its error).
        set_text_lines(txt_proc, failed);
        return;
    }
    std::vector<TextLine> text;
    text.reserve(lines.size());
    for (const auto& [line, style] : lines) {
        TextLine t{line, {}, {}};
        // The style word that comes with a line chooses its format. A word not listed here leaves
        // the line in the plain format, so a new style needs a branch of its own to be seen.
        if (style == "h1") {
            t.chars.setFontWeight(QFont::Bold);
            t.chars.setForeground(QColor("#1a4fb4"));
            t.block.setTopMargin(6);
        } else if (style == "h2") {
            t.chars.setFontWeight(QFont::Bold);
            t.block.setTopMargin(4);
        } else if (style == "ng") {
            t.chars.setForeground(QColor(FG_NG));
        } else if (style == "note") {
            t.chars.setForeground(QColor("#555"));
        }
        text.push_back(std::move(t));
    }
    set_text_lines(txt_proc, text);
}

// ---- property inputs -----------------------------------------------------------------

void BeamApp::_resolve_props(ojson& c) {
    // A case without the flag counts as automatic. When the flag is off, the user's gamma, E and
    // kdef are left alone.
    if (!beam::flag_or(c, "prop_auto", true)) return;
    // A strength that cannot be read keeps the stored values: the calculation then reports
    // the input error (on the info line, or as the case's line in the report).
    double Fc = 24.0;
    try {
        Fc = beam::number_or(c, "Fc", 24.0, "Fc");
    } catch (const InputError&) {
        return;
    }
    const bool light = beam::flag_or(c, "light", false);
    auto row = conc_std::BEAM.lookup(Fc, light);
    // A strength without a row in the table keeps the three stored values, instead of being given
    // those of a neighbouring strength.
    if (!row) return;
    c["gamma"] = row->gamma;
    c["E"] = row->E;
    c["kdef"] = row->kdef;
}

void BeamApp::_sync_props_ui() {
    if (prop_entries.empty()) return;
    Loading guard(_loading);
    const ojson& c = case_();
    for (const QString& k : PROP_KEYS) {
        auto it = prop_entries.find(k);
        // A derived window may list property keys for which this tab has no entry; these are
        // passed over.
        if (it == prop_entries.end()) continue;
        const std::string key = k.toStdString();
        double v = 0;
        if (c.contains(key) && c[key].is_number()) v = c[key].get<double>();
        it->second->setText(v == 0 ? QStringLiteral("0") : g(v));
    }
    if (v_fc) {
        double Fc = 24.0;
        if (c.contains("Fc") && c["Fc"].is_number()) Fc = c["Fc"].get<double>();
        show_choice(v_fc, conc_std::label(Fc, beam::flag_or(c, "light", false)));
    }
    const bool autop = beam::flag_or(c, "prop_auto", true);
    // With automatic values on, the entries are a display of the table and are locked. Typing
    // there would be overwritten by the next _resolve_props.
    for (auto& [k, e] : prop_entries) e->setEnabled(!autop);
}

void BeamApp::_apply_fc() {
    const conc_std::FcNote n = conc_std::parse(v_fc->currentText());
    // Both keys are written before _resolve_props, which picks the table row by strength and by
    // the light flag together.
    case_()["Fc"] = n.Fc;
    case_()["light"] = n.light;
    _resolve_props(case_());
    // Refilling the entries waits until control is back in the event loop, so it happens after
    // _changed has finished with this edit.
    QTimer::singleShot(0, this, [this] { guarded(this, APP_TITLE, [&] { _sync_props_ui(); }); });
}

// ---- apply steps ---------------------------------------------------------------------

void BeamApp::_apply_title() {
    QString t = v_title->text().trimmed();
    // A blank title is stored under the substitute name, while the entry itself stays blank, so
    // that the user can clear it and type a new one.
    if (t.isEmpty()) t = QStringLiteral("無題");
    case_()["title"] = t.toStdString();
    _refresh_case_list();
}

void BeamApp::_apply_basic() {
    const QStringList& text_keys = BASIC_TEXT_KEYS;
    ojson& c = case_();
    // Writes key by key in the order of `bv`. When a number does not read, the keys before it are
    // already in the case and those after it keep their old values, which _changed takes into
    // account when it marks the file.
    for (const auto& [key, var] : bv) {
        const std::string k = key.toStdString();
        if (var.kind == "bool") {
            c[k] = var.checked();
        } else if (text_keys.contains(key)) {
            c[k] = var.text().trimmed().toStdString();
        } else {
            const QString t = var.text().trimmed();
            // A blank entry does not overwrite: the stored number stays. The registered entry rule
            // reports the blank when the case still holds a value for the key.
            if (t.isEmpty()) continue;
            auto v = parse_number(t);
            if (!v) throw StopApply{var.widget};
            c[k] = *v;
        }
    }
    // The loop above stores numbers as doubles. The two stirrup spacings are whole millimetres and
    // are put back to integers here.
    for (const char* k : {"st_min", "st_max"})
        if (c.contains(k) && c[k].is_number()) c[k] = trunc_to_int(c[k].get<double>());
    // Has to follow the loop: the loop has just written the displayed gamma, E and kdef, and with
    // automatic values on, the table values must have the last word.
    _resolve_props(c);
    QTimer::singleShot(0, this, [this] { guarded(this, APP_TITLE, [&] { _sync_props_ui(); }); });
    const QString bt = QString::fromStdString(beam::text_or(c, "beam_type", beam::BT_CONT));
    const QString cant = QString::fromUtf8(beam::BT_CANT);
    // A reload is needed only when the beam changes to or from the cantilever type, as that
    // changes the span data and which inputs are open. Changes between the other types need no
    // more than the grid refreshed. Before the first case has been loaded there is no previous
    // type and nothing to compare.
    if (_prev_bt && *_prev_bt != bt && (*_prev_bt == cant || bt == cant)) {
        if (bt == cant) {
            beam::fix_cantilever(c);
        } else {
            c["cantilever"] = "なし";
        }
        // The first span is selected before the reload, since the span shown until now may not
        // exist in the changed case.
        cur = 0;
        QTimer::singleShot(0, this, [this] { guarded(this, APP_TITLE, [&] { load_case(); }); });
    } else {
        _refresh_span_tree();
    }
    _prev_bt = bt;
}

void BeamApp::_apply_axes() {
    const int n = nspans();
    ojson axes = ojson::array();
    // n spans have n + 1 axes, so three spans store four names. Blank names are stored as blanks
    // to keep the positions of the others.
    for (int k = 0; k <= n && k < int(axis_entries.size()); ++k) axes.push_back(axis_entries[size_t(k)]->text().trimmed().toStdString());
    case_()["axes"] = axes;
    // The buttons carry the span names, which are made from the axis names.
    _rebuild_span_buttons();
}

void BeamApp::_apply_span_data() {
    ojson& spans = case_()["spans"];
    for (int i = 0; i < int(spans.size()) && i < int(span_entries.size()); ++i) {
        const auto& row = span_entries[size_t(i)];
        ojson& s = spans.at(size_t(i));
        s["L"] = num_or(row[0], 0.0);
        s["B"] = num_or(row[1], 0.0);
        s["D"] = num_or(row[2], 0.0);
        // A blank φ means a factor of 1, whereas a blank L, B or D means 0. _refresh_span_tree
        // shows the values by the same distinction.
        s["phi"] = num_or(row[3], 1.0);
    }
    _rebuild_span_buttons();
}

void BeamApp::_apply_span() {
    // at() throws when the case has no such span; _changed catches that and stops the step, where
    // operator[] with a bad index would be undefined.
    ojson& s = case_()["spans"].at(size_t(cur));
    // The first span has no previous span to take loads from, so its load mode is left untouched.
    if (cur > 0) s["load_mode"] = rb_same->isChecked() ? "same" : "new";
    s["self_auto"] = cb_self_auto->isChecked();
    // With the automatic weight on, the entry shows a calculated weight. Storing it would
    // overwrite the weight the user typed, which comes back into use when the box is cleared.
    if (!cb_self_auto->isChecked()) s["self_w"] = num_or(e_self_w, 0.0);
    s["add_top"] = num_or(e_add_top, 0.0);
    s["add_bot"] = num_or(e_add_bot, 0.0);
    s["main_dia"] = cb_main_dia->currentText().isEmpty() ? beam::DEFAULT : cb_main_dia->currentText().toStdString();
    s["st_dia"] = cb_st_dia->currentText().isEmpty() ? beam::DEFAULT : cb_st_dia->currentText().toStdString();
    for (int side = 0; side < 2; ++side) {
        ojson pos = ojson::array();
        for (int p = 0; p < 3; ++p) {
            ojson lay = ojson::array();
            // The nesting is side, then position, then layer: s["top"][1][0] is the number of bars
            // in the first top layer at the centre. _load_span_body reads it back in the same
            // order.
            for (int l = 0; l < 3; ++l) lay.push_back(count_or(bar_vars[{side, p, l}]));
            pos.push_back(lay);
        }
        s[side == 0 ? "top" : "bot"] = pos;
    }
    const int n = whole_or(sp_st_n);
    const int sp = whole_or(sp_st_s);
    // The window has one pair for the whole beam while the case keeps one for each of three
    // positions, so the pair is written three times: 2 and 200 become [[2,200],[2,200],[2,200]].
    s["st"] = ojson::array({ojson::array({n, sp}), ojson::array({n, sp}), ojson::array({n, sp})});
    // Comes after the bars and diameters have been written, because the layer positions are
    // calculated from the case and not from the screen.
    _update_dt();
    s["mark"] = e_mark->text().toStdString();
    QTimer::singleShot(0, this, [this] { guarded(this, APP_TITLE, [&] { _refresh_markwarn(); }); });
    s["printout"] = cb_printout->isChecked();
}

// ---- span count ------------------------------------------------------------------------

void BeamApp::_on_nspan() {
    // Filling the box from the case raises valueChanged too; without this test the fill would
    // start another resize and reload.
    if (_loading) return;
    auto v = parse_int(sp_nspan->text().trimmed());
    // Text that does not parse leaves the spans as they are, as cutting spans off would lose their
    // data.
    if (!v) return;
    const int n = int(std::clamp<long long>(*v, 1, MAX_SPANS));
    _resize_spans(n);
}

void BeamApp::_resize_spans(int n) {
    // Ends the second of the two signals that one entry of a number can raise, and keeps an
    // unchanged count from marking the file as changed.
    if (n == nspans()) return;
    resize_spans(case_(), n);
    dirty_ = true;
    _update_title();
    // Before the reload, so that the shown span exists: with the fifth span shown (cur 4), a cut
    // to 3 spans shows the third (cur 2). load_case then refills the screen and recalculates.
    cur = std::min(cur, n - 1);
    load_case();
}

// ---- loading the case ------------------------------------------------------------------

void BeamApp::_write_bvar(const QString& key, const ojson& value) {
    const Var* v = bvar(key);
    if (!v) return;
    // A flag may be stored as a number, in which case anything but 0 is on. A missing key arrives
    // as null and clears the box.
    if (v->kind == "bool") v->set_checked(value.is_boolean() ? value.get<bool>() : value.is_number() && value.get<double>() != 0);
    else v->set_text(shown_value(value));
}

void BeamApp::_load_case_body() {
    // These two steps write into the case and therefore come before the fill, so that the entries
    // show the values the calculation will use.
    _sync_rebar();
    _resolve_props(case_());
    {
        Loading guard(_loading);
        const ojson& c = case_();
        v_title->setText(QString::fromStdString(beam::text_or(c, "title", "")));
        for (const auto& [key, var] : bv) {
            const std::string k = key.toStdString();
            _write_bvar(key, c.contains(k) ? c[k] : ojson());
        }
        _sync_props_ui();
        sp_nspan->setValue(nspans());
        // The text inside the box is written as well, so that it shows the count of the case
        // whatever had been typed there.
        if (auto* le = sp_nspan->findChild<QLineEdit*>()) le->setText(QString::number(nspans()));
        _load_axes();
        _refresh_span_tree();
    }
    const QString bt = QString::fromStdString(beam::text_or(case_(), "beam_type", beam::BT_CONT));
    // Recorded at each load, so that _apply_basic compares with the type of the case now shown and
    // does not take a switch of cases for a change of beam type.
    _prev_bt = bt;
    const bool cant = bt == QString::fromUtf8(beam::BT_CANT);
    sp_nspan->setEnabled(!cant);
    if (const Var* v = bvar("cantilever")) v->widget->setEnabled(!cant);
    // The inner max keeps the upper bound at 0 or more for a case without spans; std::clamp is
    // undefined when the upper bound lies below the lower one.
    cur = std::clamp(cur, 0, std::max(0, nspans() - 1));
    v_cur = cur;
    // The buttons must exist before load_span, which checks the one that belongs to `cur`. The
    // recalculation comes last, when the screen already shows the new case.
    _rebuild_span_buttons();
    _refresh_case_list();
    load_span();
    recalc();
}

void BeamApp::_load_axes() {
    const int n = nspans();
    QStringList axes = filled_axes(case_(), n);
    for (int k = 0; k < int(axis_entries.size()); ++k) {
        QLineEdit* e = axis_entries[size_t(k)];
        if (k <= n) {
            e->setText(k < axes.size() ? axes[k] : QString());
            e->setEnabled(true);
        } else {
            // Names past the last axis are cleared, so that they do not reappear as old text when
            // the number of spans grows again.
            e->clear();
            e->setEnabled(false);
        }
    }
}

void BeamApp::_refresh_span_tree() {
    const int n = nspans();
    const ojson& spans = case_()["spans"];
    for (int k = 0; k < int(span_entries.size()); ++k) {
        const bool vis = k < n;
        for (QWidget* w : span_row_widgets[size_t(k)]) w->setVisible(vis);
        if (!vis) continue;
        Loading guard(_loading);
        const ojson& s = spans[size_t(k)];
        span_entries[size_t(k)][0]->setText(g_or_empty(s, "L"));
        span_entries[size_t(k)][1]->setText(g_or_empty(s, "B"));
        span_entries[size_t(k)][2]->setText(g_or_empty(s, "D"));
        // φ does not go through g_or_empty: a stored 0 has to be seen as 0, because a blank would
        // be read back as 1.
        span_entries[size_t(k)][3]->setText(s.contains("phi") && s["phi"].is_number() ? g(s["phi"].get<double>()) : QString());
    }
    for (int k = 0; k < int(axis_entries.size()); ++k) {
        axis_entries[size_t(k)]->setVisible(k <= n);
        axis_row_widgets[size_t(k)]->setVisible(k <= n);
    }
    // The fill has just replaced the text of entries that do not read, as the case holds numbers
    // only. This puts those texts back from the record, so it has to come after the last setText.
    _restore_unread();
}

void BeamApp::load_span() {
    refresh([this] { _load_span_body(); });
}

void BeamApp::_load_span_body() {
    {
        Loading guard(_loading);
        v_cur = cur;
        for (QButtonGroup* grp : span_btn_groups)
            if (QAbstractButton* b = grp->button(cur)) b->setChecked(true);
        const ojson& s = case_()["spans"].at(size_t(cur));
        // The first span counts as having its own loads, whatever load mode is stored for it.
        const bool same = cur > 0 && beam::text_or(s, "load_mode", "new") == "same";
        rb_same->setChecked(same);
        rb_new->setChecked(!same);
        cb_self_auto->setChecked(beam::flag_or(s, "self_auto", true));
        double w = 0;
        try {
            w = beam::self_weight(case_(), cur);
        } catch (const std::exception&) {
            // A weight that cannot be worked out is shown as 0, so that the rest of the span is
            // still filled in.
            w = 0;
        }
        e_self_w->setText(g(w));
        e_add_top->setText(g_or_empty(s, "add_top"));
        e_add_bot->setText(g_or_empty(s, "add_bot"));
        show_choice(cb_main_dia, QString::fromStdString(beam::text_or(s, "main_dia", beam::DEFAULT)));
        show_choice(cb_st_dia, QString::fromStdString(beam::text_or(s, "st_dia", beam::DEFAULT)));
        for (int side = 0; side < 2; ++side) {
            const char* key = side == 0 ? "top" : "bot";
            for (int p = 0; p < 3; ++p) {
                std::vector<int> lay{0, 0, 0};
                // A missing or short list leaves three zeros, and zeros are shown blank, which the
                // note beside the entries explains as no bars.
                if (s.contains(key) && s[key].is_array() && p < int(s[key].size())) lay = beam::lay3(s[key][size_t(p)]);
                for (int l = 0; l < 3; ++l)
                    bar_vars[{side, p, l}]->setText(lay[size_t(l)] ? QString::number(lay[size_t(l)]) : QString());
            }
        }
        // Shown when the case has no usable stirrup data: 2 legs at 200 mm. Otherwise the first of
        // the three pairs is taken, as _apply_span writes the same pair to each position.
        int n = 2, sp = 200;
        if (s.contains("st") && s["st"].is_array() && !s["st"].empty() && s["st"][0].is_array() && s["st"][0].size() >= 2) {
            if (s["st"][0][0].is_number()) n = int(s["st"][0][0].get<double>());
            if (s["st"][0][1].is_number()) sp = int(s["st"][0][1].get<double>());
        }
        sp_st_n->setValue(n);
        sp_st_s->setValue(sp);
        // Must follow the bar entries above, since _update_dt takes the counts from the screen.
        _update_dt();
        e_mark->setText(QString::fromStdString(beam::text_or(s, "mark", "")));
        cb_printout->setChecked(beam::flag_or(s, "printout", true));
    }
    _restore_unread();
    _refresh_span_views();
}

void BeamApp::_update_dt() {
    const ojson& c = case_();
    for (int side = 0; side < 2; ++side) {
        for (int l = 0; l < 3; ++l) {
            // The layer has bars when any of the three positions shows a count above 0.
            bool any = false;
            for (int p = 0; p < 3; ++p) {
                auto v = parse_number(bar_vars[{side, p, l}]->text().trimmed());
                // The comparison is with 1 and not with 0 because count_or drops the fraction: an
                // entry of 0.5 is stored as no bar and must not bring up a position.
                if (v && *v >= 1) any = true;
            }
            QString text;
            if (any) {
                try {
                    // The layer is passed counted from 1. When the position cannot be calculated,
                    // the label is left blank.
                    text = g(beam::layer_dt(c, cur, side == 0, l + 1));
                } catch (const std::exception&) {
                }
            }
            dt_lbls[{side, l}]->setText(text);
        }
    }
}

// ---- span views ------------------------------------------------------------------------

void BeamApp::_refresh_span_views() {
    refresh([this] { _refresh_span_views_body(); });
}

void BeamApp::_refresh_span_views_body() {
    if (nspans() == 0) return;
    const ojson& c = case_();
    const ojson& s = c["spans"].at(size_t(cur));
    const bool cant = beam::is_cantilever(c, cur);
    const double L = s.contains("L") && s["L"].is_number() ? s["L"].get<double>() : 0.0;
    lbl_state->setText(QStringLiteral("この梁の状態   梁の種別： %1\n                        スパン長 m ： %2")
                           .arg(cant ? QStringLiteral("片持梁") : QStringLiteral("一般梁"), qfmt_fixed(L, 2)));
    // Loads can be taken over only between beams of the same kind: a cantilever cannot follow an
    // ordinary span, nor the reverse. `follows` needs both this and the stored mode, so a leftover
    // "same" after a change of type has no effect here.
    const bool same_kind = cur > 0 && beam::is_cantilever(c, cur - 1) == cant;
    rb_same->setEnabled(same_kind);
    const bool follows = same_kind && beam::text_or(s, "load_mode", "new") == "same";
    const bool self_auto = beam::flag_or(s, "self_auto", true);
    // The weight can be typed when it is not calculated and not taken over with the previous
    // span's loads. The extra thicknesses are open in the automatic mode.
    e_self_w->setEnabled(!self_auto && !follows);
    e_add_top->setEnabled(self_auto);
    e_add_bot->setEnabled(self_auto);

    // Stays null when the loads cannot be determined, and then each slot below is shown empty.
    const ojson* loads = nullptr;
    try {
        loads = beam::effective_loads(c, cur).first;
    } catch (const std::exception&) {
    }
    const beam::FixedSide fs = beam::cant_side(c, cur);
    const char fixed = fs.value_or('L');
    for (int k = 0; k < int(load_slots.size()); ++k) {
        const bool has = loads && loads->is_array() && k < int(loads->size());
        _show_slot(load_slots[size_t(k)], has ? &(*loads)[size_t(k)] : nullptr, s, L, fixed, follows);
    }

    // Between a change of the case and the next calculation the result may have fewer spans than
    // the case, so the index is checked again here.
    if (calc && cur < int(calc->spans.size())) {
        const beam::RcSpanResult& r = calc->spans[size_t(cur)];
        auto val = [](const std::optional<double>& v) { return v.value_or(0.0); };
        if (cant) {
            // The moment is taken at the fixed end: the right one when the fixed side is 'R',
            // otherwise the left one. For the shear, the right end is used unless it is 0.
            const double Mc = fs && *fs == 'R' ? r.MR : r.ML;
            const double Qc = r.QR != 0 ? r.QR : r.QL;
            lbl_loadterm->setText(QStringLiteral("片持梁：固定端 M = %1 kN·m,  Q = %2 kN,  自重 %3 kN/m")
                                      .arg(qfmt_fixed(Mc, 0), qfmt_fixed(Qc, 0), qfmt_fixed(r.wself, 2)));
        } else {
            // Takes the part caused by the end moments out of the shears, which leaves those of
            // the simply supported span. With ML 60, MR 30 and L 6, d is 5; shears of 65 on the
            // left and 55 on the right then both give a Q0 of 60. A length of 0 gives d = 0
            // instead of a division by zero.
            const double d = r.L != 0 ? (r.ML - r.MR) / r.L : 0.0;
            lbl_loadterm->setText(
                QStringLiteral("荷重項： CL = %1  CR = %2  M0 = %3 kN·m,  Q0 = %4 / %5 kN,  梁自重 %6 kN/m")
                    .arg(qfmt_fixed(val(r.CL), 0), qfmt_fixed(val(r.CR), 0), qfmt_fixed(val(r.M0), 0),
                         qfmt_fixed(r.QL - d, 0), qfmt_fixed(r.QR + d, 0), qfmt_fixed(r.wself, 2)));
        }
    }
    _show_section();
    _show_rc_process();
}

// ---- selection -------------------------------------------------------------------------

void BeamApp::select_span(int i) {
    if (i < 0 || i >= nspans()) {
        // The links ask for cur - 1 and cur + 1 without looking at the ends. A request outside the
        // beam changes nothing, and the button of the current span is checked again on each tab.
        v_cur = cur;
        for (QButtonGroup* grp : span_btn_groups)
            if (QAbstractButton* b = grp->button(cur)) b->setChecked(true);
        return;
    }
    cur = i;
    load_span();
    if (_has_result() && tv_res) {
        for (int r = 0; r < tv_res->topLevelItemCount(); ++r) {
            QTreeWidgetItem* it = tv_res->topLevelItem(r);
            // The row is found by the span index stored in it, not by its position in the list.
            if (it->data(0, Qt::UserRole).toString() == QString::number(i)) {
                // Blocked because moving the selection would otherwise lead back through
                // _on_res_select while this selection is still running.
                QSignalBlocker block(tv_res);
                tv_res->setCurrentItem(it);
                tv_res->scrollToItem(it);
                break;
            }
        }
    }
    // The diagram marks the selected span, so it is redrawn even though no result has changed.
    _draw_moment();
}

void BeamApp::_on_res_select() {
    QTreeWidgetItem* it = tv_res->currentItem();
    if (!it) return;
    bool ok = false;
    const int i = it->data(0, Qt::UserRole).toString().toInt(&ok);
    // The row of the span already shown needs no reload, and a row without a span index is passed
    // over.
    if (ok && i != cur) select_span(i);
}

// ---- loads -----------------------------------------------------------------------------

void BeamApp::edit_load(int k) {
    const ojson& c = case_();
    auto [list, src] = beam::effective_loads(c, cur);
    if (src != cur) return;  // the span takes its loads from the previous span
    const ojson& s = c["spans"].at(size_t(cur));
    LoadEditRequest req;
    // A slot beyond the end of the list leaves req.load empty, which tells the editor, and the
    // code after it, that a new load is wanted.
    if (s.contains("loads") && s["loads"].is_array() && k < int(s["loads"].size())) req.load = s["loads"][size_t(k)];
    double L = 0;
    if (s.contains("L") && s["L"].is_number()) L = s["L"].get<double>();
    // The editor needs a positive length for its figure, so 1 m stands in when the span has no
    // length yet.
    req.L = L > 0 ? L : 1.0;
    const beam::FixedSide fs = beam::cant_side(c, cur);
    req.cant = fs.has_value();
    req.fixed = fs.value_or('L');
    req.weak = WEAK_LOADS;
    req.floor_loads = floor_loads;
    std::optional<ojson> res = load_editor ? load_editor(this, req) : std::nullopt;
    if (!res) return;
    // Looked up again after the modal editor has closed, instead of through a reference taken
    // before it.
    ojson& sp = case_()["spans"][size_t(cur)];
    if (!sp.contains("loads") || !sp["loads"].is_array()) sp["loads"] = ojson::array();
    // An existing load is replaced in place. A new one goes to the end of the list whatever empty
    // slot was clicked: with two loads stored, a click on the seventh slot adds the third load.
    if (req.load) sp["loads"][size_t(k)] = *res;
    else sp["loads"].push_back(*res);
    dirty_ = true;
    _update_title();
    _recalc_now();
}

void BeamApp::del_load(int k) {
    const ojson& c = case_();
    auto [list, src] = beam::effective_loads(c, cur);
    if (src != cur) return;
    const ojson& s = c["spans"].at(size_t(cur));
    // The delete link of an empty slot is merely drawn grey and still runs its command, so the
    // slot is checked here before the question is asked.
    if (!s.contains("loads") || !s["loads"].is_array() || k >= int(s["loads"].size())) return;
    if (!prompter().ask_yes_no(this, APP_TITLE, QStringLiteral("荷重形%1 を削除しますか？").arg(k + 1))) return;
    ojson& loads = case_()["spans"][size_t(cur)]["loads"];
    // The loads behind the deleted one move up, so the slots keep showing the list without gaps.
    loads.erase(loads.begin() + k);
    dirty_ = true;
    _update_title();
    _recalc_now();
}

// ---- recalculation and results ---------------------------------------------------------

QStringList BeamApp::_load_notes() const {
    QStringList out;
    const ojson& c = case_();
    const ojson& spans = beam::spans_of(c);
    for (int i = 0; i < int(spans.size()); ++i) {
        const ojson& s = spans[size_t(i)];
        if (!s.is_object() || !s.contains("loads") || !s["loads"].is_array()) continue;
        for (int k = 0; k < int(s["loads"].size()); ++k) {
            const ojson& ld = s["loads"][size_t(k)];
            // A load without parameters is passed on as an empty object, so that the lookups made
            // for the warnings have an object to work on.
            const ojson prm = ld.is_object() && ld.contains("prm") ? ld["prm"] : ojson::object();
            for (const auto& w : beam::load_warnings(beam::text_or(ld, "shape", ""), prm, s.contains("L") ? s["L"] : ojson()))
                out << QStringLiteral("%1 荷重形%2：%3").arg(qspan_name(c, i)).arg(k + 1).arg(QString::fromStdString(w));
        }
    }
    return out;
}

void BeamApp::_show_input_error(const QString& message) {
    // Comes first, because the refreshes at the end read `calc`: once it is empty they draw blank
    // cells and an empty diagram instead of the values of an earlier input.
    calc.reset();
    {
        // No list, load terms or diagram of the span results of another value.
        QSignalBlocker block(tv_res);
        tv_res->clear();
    }
    if (lbl_loadterm) lbl_loadterm->clear();
    lbl_info->setText(QStringLiteral("入力エラー：") + message);
    theme::set_style_sheet(lbl_info, QStringLiteral("color:%1;").arg(FG_NG));
    _refresh_markwarn();
    _refresh_span_views();
    _draw_moment();
}

void BeamApp::_recalc_body() {
    // The calculation gets a copy, so whatever it changes in its input does not end up in the
    // user's case.
    ojson work = case_();
    beam::BeamCalcResult res = beam::calculate(work);
    // Tested before anything is stored: an infinite or undefined moment, shear or deflection
    // becomes an input error, and no part of this result reaches the window.
    for (const beam::RcSpanResult& r : res.spans)
        for (double v : {r.ML, r.MR, r.QL, r.QR, r.delta})
            if (!std::isfinite(v)) throw InputError("計算結果が数値になりません。入力を確認してください");
    // The frame keeps the result record of the shown case; the views read the typed result.
    result = beam::to_json(res, false);
    // Comes after the record has been made, because the move empties `res`; from here on `calc` is
    // the one to read.
    calc = std::move(res);
    QStringList info;
    for (const std::string& l : calc->info) info << QString::fromStdString(l);
    // A load the engine accepts with a warning (a negative size) is never hidden behind "すべて OK".
    const QStringList notes = _load_notes();
    const QString note_text = notes.isEmpty() ? QString() : QStringLiteral("　荷重の注意 %1件").arg(notes.size());
    if (calc->all_ok) {
        QString t = QStringLiteral("すべて OK");
        if (!info.isEmpty()) t += QStringLiteral("（注記 %1件）").arg(info.size());
        lbl_info->setText(t + note_text);
        theme::set_style_sheet(lbl_info, QStringLiteral("color:%1;").arg(notes.isEmpty() ? FG_LINK : FG_NOTICE));
    } else {
        int ng = 0;
        // The number on the line counts the information lines that contain "NG", not the spans.
        // One span with two such lines counts as 2.
        for (const QString& l : info)
            if (l.contains("NG")) ++ng;
        lbl_info->setText(QStringLiteral("NG %1件（クリックで一覧）").arg(ng) + note_text);
        theme::set_style_sheet(lbl_info, QStringLiteral("color:%1;").arg(FG_NG));
    }
    _refresh_markwarn();
    const ojson& s = case_()["spans"].at(size_t(cur));
    // The self weight depends on the size and materials just edited, so the displayed value is
    // renewed with each calculation. A typed weight is left alone.
    if (beam::flag_or(s, "self_auto", true)) {
        Loading guard(_loading);
        try {
            e_self_w->setText(qfmt_fixed(beam::self_weight(case_(), cur), 2));
        } catch (const std::exception&) {
        }
    }
    {
        // Replacing the rows and setting the current one would otherwise report a selection for
        // each step and reload the span during the refresh.
        QSignalBlocker block(tv_res);
        std::vector<QStringList> rows;
        for (int i = 0; i < int(calc->spans.size()); ++i) {
            const beam::RcSpanResult& r = calc->spans[size_t(i)];
            rows.push_back({qspan_name(case_(), i), f0(r.ML), r.Mc ? f0(r.Mc) : QStringLiteral("—"), f0(r.MR),
                            f2(r.delta), ratio_str(r.dL), ratio_str(r.DL)});
        }
        const std::vector<QTreeWidgetItem*> items = set_tree_rows(tv_res, rows);
        const QBrush band{QColor("#f3f6fb")}, red{QColor(FG_NG)};
        for (int i = 0; i < int(items.size()); ++i) {
            const beam::RcSpanResult& r = calc->spans[size_t(i)];
            QTreeWidgetItem* it = items[size_t(i)];
            for (int col = 0; col < 7; ++col) it->setTextAlignment(col, Qt::AlignCenter);
            // Stored as text; select_span compares it as text and _on_res_select turns it back
            // into a number.
            it->setData(0, Qt::UserRole, QString::number(i));
            bool ng = false;
            // One failed check anywhere in the section marks the whole row red. A span without a
            // section calculation has no checks and stays black.
            if (r.sec)
                for (const auto& chk : r.sec->checks)
                    if (!chk.second) ng = true;
            row_brush(it, Qt::BackgroundRole, i % 2 ? &band : nullptr);
            row_brush(it, Qt::ForegroundRole, ng ? &red : nullptr);
            if (i == cur) tv_res->setCurrentItem(it);
        }
    }
    // The views come after `calc` and the list are in place, since they read both the typed result
    // and the current span.
    _refresh_span_views();
    _draw_moment();
    refresh_marks();
}

void BeamApp::_show_section() {
    refresh([this] { _show_section_body(); });
}

void BeamApp::_show_section_body() {
    const ojson& c = case_();
    auto axis_or_no = [&](int j) {
        QStringList a = filled_axes(c, nspans());
        // An axis without a name is shown by its number counted from 1: index 2 without a name
        // gives "3".
        const QString t = j < a.size() ? a[j].trimmed() : QString();
        return t.isEmpty() ? QString::number(j + 1) : t;
    };
    sec_heads[0]->setText(axis_or_no(cur) + QStringLiteral(" 端"));
    sec_heads[1]->setText(QStringLiteral("中央"));
    sec_heads[2]->setText(axis_or_no(cur + 1) + QStringLiteral(" 端"));
    lbl_main_def->setText(QStringLiteral("初期値 ") + QString::fromStdString(beam::text_or(c, "main_dia", "D25")));
    lbl_st_def->setText(QStringLiteral("初期値 ") + QString::fromStdString(beam::text_or(c, "st_dia", "D13")));
    // The values of the shown span are gathered first and each cell is written once (empty and
    // black where there is no value), so that a cell whose text and colour stay is not repainted.
    struct Cell {
        QString text;
        bool red = false;
    };
    std::map<std::pair<int, int>, Cell> cells;
    auto show = [&] {
        for (auto& [key, l] : sec_cells) {
            // operator[] makes an empty entry for a cell that `fill` has not set, and that is what
            // turns it blank and black.
            const Cell& v = cells[key];
            l->setText(v.text);
            theme::set_style_sheet(l, QStringLiteral("background:white;color:%1;").arg(v.red ? FG_NG : "black"));
        }
    };
    auto fill = [&] {
        const ojson& s = c["spans"].at(size_t(cur));
        auto num = [&](const char* k) { return s.contains(k) && s[k].is_number() ? s[k].get<double>() : 0.0; };
        cells[{1, 0}].text = g(num("B")) + " x " + g(num("D"));
        // The size above comes from the case and is shown in any event; everything below needs a
        // section check of this span.
        if (!calc || cur >= int(calc->spans.size()) || !calc->spans[size_t(cur)].sec) return;
        const beam::SectionCheck& sec = *calc->spans[size_t(cur)].sec;
        for (int p = 0; p < 3; ++p) {
            const beam::PositionCheck& q = sec.pos[size_t(p)];
            // Writes into the column of the current position; the row numbers are those of the
            // table in _build_result_tab. A value that is missing leaves its cell unset and
            // therefore blank. The ratio cells turn red when judge::ok refuses them, and pw when
            // it is below 0.002: 0.0018 appears as 0.18 % in red.
            auto set = [&](int row, const QString& t, bool red = false) { cells[{row, p}] = {t, red}; };
            if (q.M) {
                set(2, f0(std::fabs(*q.M)));
                set(4, f2(q.ratio), !judge::ok(q.ratio));
                set(6, f2(q.pt * 100));
            }
            if (q.Q) set(3, f0(std::fabs(*q.Q)));
            if (q.QA && q.q_ratio) {
                set(5, f2(*q.q_ratio), !judge::ok(q.q_ratio));
                set(8, f2(q.alpha));
            }
            set(7, f2(q.pw * 100), q.pw < 0.002);
            if (q.mcr) set(9, f0(*q.mcr));
        }
    };
    try {
        // If a value of the case cannot be read, what has been gathered so far is still shown
        // before the exception goes on. The box then does not keep the numbers of the span shown
        // before.
        fill();
    } catch (...) {
        show();
        throw;
    }
    show();
}

void BeamApp::_draw_moment() {
    refresh([this] { _draw_moment_body(); });
}

void BeamApp::_draw_moment_body() {
    auto* mc = static_cast<MomentCanvas*>(moment_canvas);
    if (!mc) return;
    mc->bold = font_bold_;
    mc->small = font_small_;
    mc->clear_items();
    _span_hits.clear();
    // A widget placed in a scroll area is a child of the area's viewport, so the area itself is
    // two parents up.
    auto* area = qobject_cast<QScrollArea*>(mc->parentWidget() ? mc->parentWidget()->parentWidget() : nullptr);
    // The diagram is laid out to the visible width, but not narrower than 300 pixels.
    const int W = std::max(300, area ? area->viewport()->width() : mc->width());
    if (!calc) {
        // Without a result the canvas, already emptied above, keeps its height and is merely
        // repainted.
        mc->resize(W, mc->height());
        mc->update();
        return;
    }
    // moment_geometry works on the plain span results, so they are copied out of the RC ones; the
    // section checks are not needed for the diagram.
    std::vector<beam::SpanResult> res(calc->spans.begin(), calc->spans.end());
    const int row_h = 120;
    // set_items tells how many rows the spans take at this width, and the height follows from it:
    // two rows of 120 make a canvas of 240.
    const int rows = mc->set_items(beam::moment_geometry(case_(), res, W, row_h));
    _span_hits = mc->hits();
    mc->shown = cur;
    mc->resize(W, row_h * rows);
    mc->update();
}

// ---- entry widgets, shared with the steel window ---------------------------------------

QLineEdit* entry(QWidget* parent, int chars, bool right) {
    auto* e = new QLineEdit(parent);
    // Twelve pixels are added to the character widths for the frame and margins of the entry.
    e->setFixedWidth(e->fontMetrics().averageCharWidth() * chars + 12);
    if (right) e->setAlignment(Qt::AlignRight);
    return e;
}
QComboBox* choice(QWidget* parent, const QStringList& items, int chars) {
    auto* c = new QComboBox(parent);
    c->addItems(items);
    c->setMinimumContentsLength(chars);
    // The width follows from the minimum length and not from the items, so a long value added
    // later by show_choice does not widen the row.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}
QStringList qlist(const std::vector<std::string>& v) {
    QStringList out;
    for (const auto& s : v) out << QString::fromStdString(s);
    return out;
}
void show_choice(QComboBox* c, const QString& v) {
    // Setting the index from code does not raise `activated`, so showing a value is not taken for
    // an edit. A value that had to be added stays in the list for as long as the widget exists,
    // and that includes an empty text.
    int i = c->findText(v);
    if (i < 0) {
        c->addItem(v);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

QWidget* widget_row(QWidget* parent, std::initializer_list<QWidget*> ws) {
    auto* f = new QWidget(parent);
    auto* fh = new QHBoxLayout(f);
    fh->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : ws) {
        // The row becomes the owner of each widget, including those created without a parent, and
        // deletes them together with itself.
        w->setParent(f);
        fh->addWidget(w);
    }
    fh->addStretch(1);
    return f;
}

std::pair<QLabel*, QLineEdit*> BeamApp::_axis_row(QWidget* parent, QGridLayout* grid, int k) {
    auto* lab = new QLabel(QStringLiteral("軸%1").arg(k + 1), parent);
    lab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lab->setMinimumWidth(lab->fontMetrics().averageCharWidth() * 4);
    auto* e = entry(parent, 8, false);
    // Axis names do not enter the calculation, so an edit marks the file and renames the buttons
    // without scheduling a recalculation.
    connect(e, &QLineEdit::textEdited, this, [this] { _changed([this] { _apply_axes(); }, false); });
    grid->addWidget(lab, 1 + 2 * k, 0, 2, 1);
    grid->addWidget(e, 1 + 2 * k, 1, 2, 1);
    return {lab, e};
}

void BeamApp::_heading_row(QWidget* parent, QVBoxLayout* column, const QString& title, const QString& note) {
    auto* row = new QHBoxLayout();
    auto* head = new QLabel(title, parent);
    head->setFont(font_bold_);
    row->addWidget(head);
    row->addWidget(grey(parent, note));
    row->addStretch(1);
    column->addLayout(row);
}

// ---- load slots, shared with the steel window -------------------------------------------

BeamApp::SlotGrid BeamApp::_slot_grid(QWidget* parent, const QString& widest_title) {
    SlotGrid g;
    g.prm_font = font_small_;
    // A QFont is set either in pixels or in points, and pixelSize() is -1 in the second case. The
    // same test decides below which of the two is set on the copy.
    const double small_size = font_small_.pixelSize() > 0 ? font_small_.pixelSize() : font_small_.pointSizeF();
    // One unit smaller than the small font but not below 7: 9 becomes 8, and 7 stays 7.
    if (font_small_.pixelSize() > 0) g.prm_font.setPixelSize(std::max(7, int(small_size) - 1));
    else g.prm_font.setPointSizeF(std::max(7.0, small_size - 1));
    // Measured on a sample line with two parameters in the reduced font, so the box follows the
    // font in use instead of a fixed pixel width.
    g.prm_w = QFontMetrics(g.prm_font).horizontalAdvance(QStringLiteral("A 10.00  P1 100.0")) + 4;
    g.sz = screen::load_slot_size(this, g.prm_w);
    const int min_w = QFontMetrics(font_bold_).horizontalAdvance(widest_title) +
                      fontMetrics().horizontalAdvance(QStringLiteral("編集　削除")) + 40;
    // The slot must hold the bold title and both links side by side, even when the figure and the
    // parameter box need less.
    g.sz.slot_w = std::max(g.sz.slot_w, min_w);
    g.frame = new QFrame(parent);
    g.frame->setObjectName(QStringLiteral("slots"));
    theme::set_style_sheet(g.frame, QStringLiteral("QFrame#slots{background:white;border:1px solid #999;}"));
    g.grid = new QGridLayout(g.frame);
    g.grid->setContentsMargins(1, 1, 1, 1);
    g.grid->setSpacing(0);
    return g;
}

LoadSlot BeamApp::_make_slot(const SlotGrid& g, const QMargins& margins, int warn_inset, const QString& title,
                             const std::function<void()>& edit, const std::function<void()>& del) {
    LoadSlot s;
    s.frame = screen::fixed_frame(g.frame, g.sz.slot_w, g.sz.slot_h, {QStringLiteral("white"), 0});
    auto* sv = static_cast<QVBoxLayout*>(s.frame->layout());
    sv->setContentsMargins(margins);
    sv->setSpacing(1);
    auto* hh = new QHBoxLayout();
    s.title = new QLabel(title, s.frame);
    s.title->setFont(font_bold_);
    hh->addWidget(s.title);
    s.edit = link(s.frame, QStringLiteral("編集"), edit);
    s.del = link(s.frame, QStringLiteral("削除"), del);
    hh->addWidget(s.edit);
    hh->addWidget(s.del);
    hh->addStretch(1);
    sv->addLayout(hh);
    auto* fig = new QHBoxLayout();
    // The action is copied into the canvas, which outlives this call; a reference to the parameter
    // would dangle.
    auto* canvas = new SlotCanvas(s.frame, [this, edit] { guarded(this, APP_TITLE, [&] { edit(); }); });
    canvas->small = font_small_;
    canvas->setFixedSize(g.sz.cw, g.sz.ch);
    s.canvas = canvas;
    fig->addWidget(canvas);
    auto* pf = screen::fixed_frame(s.frame, g.prm_w, g.sz.ch + 2);
    s.prm = new QLabel(pf);
    s.prm->setFont(g.prm_font);
    s.prm->setTextFormat(Qt::PlainText);
    s.prm->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pf->layout()->addWidget(s.prm);
    fig->addWidget(pf);
    fig->addStretch(1);
    sv->addLayout(fig);
    s.desc = new QLabel(QStringLiteral("説明："), s.frame);
    // The description comes from the load's own data. As plain text it is shown character by
    // character and not read as rich text.
    s.desc->setTextFormat(Qt::PlainText);
    sv->addWidget(s.desc);
    s.warn = new QLabel(s.frame);
    s.warn->setTextFormat(Qt::PlainText);
    s.warn->setFont(g.prm_font);
    s.warn->setWordWrap(true);
    // A wrapping label needs a limit, or a long warning would ask for more than the slot has. The
    // RC window passes 12, which is its left and right margin of 6 each.
    s.warn->setMaximumWidth(g.sz.slot_w - warn_inset);
    s.warn->setStyleSheet(QStringLiteral("color:%1;").arg(FG_NG));
    sv->addWidget(s.warn);
    sv->addStretch(1);
    return s;
}

void BeamApp::_show_slot(LoadSlot& sl, const ojson* ld, const ojson& span, double L, char fixed, bool locked,
                         bool axis_in_title) {
    auto* canvas = static_cast<SlotCanvas*>(sl.canvas);
    // Keeps the length positive for the figure, with the same substitute of 1 m that edit_load
    // gives the editor.
    canvas->L = L > 0 ? L : 1.0;
    canvas->fixed = fixed;
    if (ld) {
        // Works on a copy, so that leaving out the axis word for the figure does not delete it
        // from the case.
        ojson shown = *ld;
        if (axis_in_title && shown.is_object()) shown.erase("weak");
        canvas->load = std::move(shown);
        const std::string shape = beam::text_or(*ld, "shape", "");
        const ojson prm = ld->contains("prm") ? (*ld)["prm"] : ojson::object();
        sl.prm->setText(slot_prm_text(shape, prm));
        sl.desc->setText(QStringLiteral("説明： ") + QString::fromStdString(beam::text_or(*ld, "desc", "")));
        QStringList warns;
        try {
            for (const auto& w : beam::load_warnings(shape, prm, span.contains("L") ? span["L"] : ojson()))
                warns << QString::fromStdString(w);
        } catch (const std::exception&) {
            // A parameter that does not read is the calculation's input error to report.
        }
        sl.warn->setText(warns.join("\n"));
    } else {
        // The slots are reused for each span, so an empty one has to be cleared of the load it
        // showed before.
        canvas->load.reset();
        sl.prm->clear();
        sl.desc->setText(QStringLiteral("説明："));
        sl.warn->clear();
    }
    canvas->update();
    // Grey is a matter of colour alone and the links still run their commands. edit_load and
    // del_load therefore check for themselves whether the span has loads of its own.
    theme::set_style_sheet(sl.edit, QStringLiteral("color:%1;").arg(locked ? "#999" : FG_LINK));
    theme::set_style_sheet(sl.del, QStringLiteral("color:%1;").arg(locked || !ld ? "#999" : FG_LINK));
}

}  // namespace torvi::beam_app
