// The inputs of the steel beam window: the 基本条件 tab (member, analysis settings, supports,
// span rows), the member and end-bolt box of the 計算結果 tab, and the transfer between these
// inputs and the shown case with the support-type rules.
#include <algorithm>
#include <cmath>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/screen.h"
#include "core/numbers.h"
#include "tools/beam/beam_case.h"
#include "tools/sbeam/sbeam_app.h"
#include "tools/sbeam/sbeam_calc.h"

namespace torvi::sbeam_app {

using beam_app::choice;
using beam_app::entry;
using beam_app::g;
using beam_app::qlist;
using beam_app::show_choice;
using beam_app::StopApply;
using screen::px;

namespace {

// Bound inputs whose value is text. _apply_basic stores these as strings and _register_entries
// leaves them out of the number checks. A new text input missing here would be parsed as a number
// if it is a line edit, and not stored at all if it is a combo box.
const QStringList TEXT_KEYS{"beam_type", "cantilever", "load_type", "m_mode", "steel", "bolt",
                            "weak_comb", "member", "sup_L", "sup_R"};

QLabel* grey(QWidget* parent, const QString& text, bool small = false) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color:#666;"));
    if (small) {
        QFont f = l->font();
        // The floor of 6 also covers a font sized in pixels, for which Qt reports a point size of
        // -1.
        f.setPointSizeF(std::max(6.0, f.pointSizeF() - 1));
        l->setFont(f);
    }
    return l;
}
QLabel* caption(QWidget* parent, const QString& text, int chars, const QFont* bold = nullptr) {
    auto* l = new QLabel(text, parent);
    if (bold) l->setFont(*bold);
    // A width counted in average characters gives captions of the same count and font a common
    // column, as long as their text fits.
    l->setMinimumWidth(l->fontMetrics().averageCharWidth() * chars);
    return l;
}
template <size_t N>
QStringList qlist(const std::array<const char*, N>& a) {
    QStringList out;
    for (const char* s : a) out << QString::fromUtf8(s);
    return out;
}
// Both the current and the older name are accepted, as sbeam::is_cant_type does for a case.
bool is_cant_word(const QString& bt) { return bt == QString::fromUtf8(sbeam::BT_CANT) || bt == QStringLiteral("片持梁"); }

// A count box that takes any typed text: the window reads the text itself (2.7 is 2, letters
// are ignored), and the box only keeps the number within its range.
class CountSpin : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    // Accepting everything keeps unreadable text in the box, where the window can find and report
    // it, instead of blocking the keystroke.
    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
    int valueFromText(const QString& text) const override {
        // Unreadable text leaves the present value as it is. In a box of range 0 to 12, "2.7"
        // gives 2 and "15" gives 12.
        auto v = parse_number(text.trimmed());
        if (!v || !std::isfinite(*v)) return value();
        return int(std::clamp<double>(std::trunc(*v), minimum(), maximum()));
    }
    void fixup(QString&) const override {}
};

// The number a text holds: blank gives empty_value, text that does not read gives none.
std::optional<double> read_num_text(const QString& text, double empty_value) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return empty_value;
    auto v = parse_number(t);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return *v;
}
std::optional<double> read_num(const QLineEdit* e, double empty_value) { return read_num_text(e->text(), empty_value); }

double num_of(const ojson& o, const char* key, double dflt = 0.0) {
    // A number stored as a string is not converted and gives the default.
    return o.contains(key) && o[key].is_number() ? o[key].get<double>() : dflt;
}
// A stored count as the count boxes show it (a damaged file may hold any number).
int count_of(const ojson& o, const char* key, int dflt) {
    const double v = num_of(o, key, dflt);
    // The clamp comes before the cast, because converting a double outside the range of int is
    // undefined.
    return std::isfinite(v) ? int(std::clamp(std::trunc(v), -1e6, 1e6)) : dflt;
}

}  // namespace

// ---- 基本条件 ---------------------------------------------------------------------------

void SBeamApp::_build_basic_tab() {
    _build_common_tab();
    auto* tab = new QWidget(nb);
    // The page keeps its inputs at their size and scrolls in a window smaller than it.
    nb->addTab(screen::scrolling(tab), QStringLiteral("基本条件"));
    auto* h = new QHBoxLayout(tab);
    h->setContentsMargins(px(10), px(10), px(10), px(10));

    auto* left = new QWidget(tab);
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(px(4));

    // The member and load-term buttons show hidden read-only variables of the base's kind.
    auto buttons = [&](const QString& label, const QString& key, const QStringList& texts, const QStringList& values,
                       QComboBox*& var, std::vector<QRadioButton*>& rbs) {
        auto* r = new QHBoxLayout();
        r->addWidget(caption(left, label, 8, &font_bold_));
        var = choice(left, values, 4);
        // The hidden combo box holds the value, so loading and applying treat these buttons like
        // any other bound input.
        var->setVisible(false);
        _bvar(key, "str", var);
        auto* grp = new QButtonGroup(left);
        for (int i = 0; i < texts.size(); ++i) {
            auto* rb = new QRadioButton(texts[i], left);
            grp->addButton(rb, i);
            rbs.push_back(rb);
            r->addWidget(rb);
            connect(rb, &QRadioButton::clicked, this, [this, var, i] {
                if (_loading) return;
                var->setCurrentIndex(i);
                // setCurrentIndex does not emit activated, which Qt sends for a user's choice. It
                // is emitted by hand so that a click on a button reaches the same listeners as a
                // choice in the list.
                emit var->activated(i);
            });
        }
        r->addStretch(1);
        lv->addLayout(r);
    };
    // Button texts and stored values are matched by position, so both lists must keep the same
    // order: the second button selects MEMBER_WIND.
    buttons(QStringLiteral("部材種別"), "member", {QStringLiteral("小梁"), QStringLiteral("耐風梁"), QStringLiteral("間柱")},
            {QString::fromUtf8(sbeam::MEMBER_BEAM), QString::fromUtf8(sbeam::MEMBER_WIND), QString::fromUtf8(sbeam::MEMBER_STUD)},
            v_member_, _member_rbs);
    buttons(QStringLiteral("荷重種別"), "load_type", {QStringLiteral("長期"), QStringLiteral("短期")},
            {QStringLiteral("長期"), QStringLiteral("短期")}, v_load_type_, _load_type_rbs);

    auto* gw = new QWidget(left);
    auto* grid = new QGridLayout(gw);
    grid->setContentsMargins(0, px(4), 0, 0);
    grid->setVerticalSpacing(px(3));
    auto bold = [&](const QString& t, int row) { grid->addWidget(caption(gw, t, 8, &font_bold_), row, 0); };
    // Bound as "str" although the entries hold numbers. _apply_basic recognises them as line edits
    // whose key is not in TEXT_KEYS.
    auto num = [&](const QString& key) { return _bvar(key, "str", entry(gw, 6)); };
    bold(QStringLiteral("応力計算"), 0);
    auto* th = new QLabel(QStringLiteral("主軸の傾斜角 θ"), gw);
    grid->addWidget(th, 0, 1, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(num("theta"), 0, 3);
    grid->addWidget(grey(gw, QStringLiteral("度")), 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("強制曲げ"), gw), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("左端"), gw), 1, 2, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("右端"), gw), 1, 3, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("強軸"), gw), 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(num("mapp_L"), 2, 2);
    grid->addWidget(num("mapp_R"), 2, 3);
    grid->addWidget(grey(gw, QStringLiteral("kN·m")), 2, 4);
    grid->addWidget(new QLabel(QStringLiteral("弱軸"), gw), 3, 1, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(num("mapp_wL"), 3, 2);
    grid->addWidget(num("mapp_wR"), 3, 3);
    grid->addWidget(grey(gw, QStringLiteral("kN·m")), 3, 4);
    grid->addWidget(grey(gw, QStringLiteral("（上端引張を正。左端は最初の支点、右端は最後の支点に作用）"), true), 4, 1, 1, 5);
    bold(QStringLiteral("支持条件"), 5);
    {
        auto* f = new QWidget(gw);
        auto* fh = new QHBoxLayout(f);
        fh->setContentsMargins(0, 0, 0, 0);
        const QStringList sups = qlist(sbeam::SUP_TYPES);
        fh->addWidget(new QLabel(QStringLiteral("左端"), f));
        // The cast relies on _bvar handing back the very widget it was given; the same holds for
        // the other casts of its result.
        cb_sup[0] = static_cast<QComboBox*>(_bvar("sup_L", "str", choice(f, sups, 5)));
        fh->addWidget(cb_sup[0]);
        fh->addSpacing(px(8));
        fh->addWidget(new QLabel(QStringLiteral("右端"), f));
        cb_sup[1] = static_cast<QComboBox*>(_bvar("sup_R", "str", choice(f, sups, 5)));
        fh->addWidget(cb_sup[1]);
        fh->addStretch(1);
        grid->addWidget(f, 5, 1, 1, 5);
    }
    grid->addWidget(grey(gw, QStringLiteral("（左端は最初の支点、右端は最後の支点。中間支点はピン）"), true), 6, 1, 1, 5);
    bold(QStringLiteral("許容曲げ"), 7);
    {
        auto* f = new QWidget(gw);
        auto* fh = new QHBoxLayout(f);
        fh->setContentsMargins(0, 0, 0, 0);
        fh->addWidget(_bvar("ltb", "bool", new QCheckBox(QStringLiteral("横座屈を考慮"), f)));
        fh->addWidget(_bvar("old_rule", "bool", new QCheckBox(QStringLiteral("旧規準で計算"), f)));
        fh->addStretch(1);
        grid->addWidget(f, 7, 1, 1, 5);
    }
    grid->setColumnStretch(5, 1);
    lv->addWidget(gw);

    auto* sh = new QLabel(QStringLiteral("スパン"), left);
    sh->setFont(font_bold_);
    lv->addWidget(sh);
    auto crow = [&](const QString& label, QWidget* w) {
        auto* r = new QHBoxLayout();
        r->addSpacing(px(12));
        r->addWidget(caption(left, label, 16));
        r->addWidget(w);
        r->addStretch(1);
        lv->addLayout(r);
    };
    cb_type = static_cast<QComboBox*>(_bvar("beam_type", "str", choice(left, qlist(sbeam::BEAM_TYPES), 20)));
    crow(QStringLiteral("支持種別"), cb_type);
    cb_cant = static_cast<QComboBox*>(_bvar(
        "cantilever", "str",
        choice(left, {QStringLiteral("なし"), QStringLiteral("左端"), QStringLiteral("右端"), QStringLiteral("両端")}, 6)));
    crow(QStringLiteral("片持ちの取り付き"), cb_cant);
    sp_nspan = new CountSpin(left);
    sp_nspan->setRange(1, S_MAX_SPANS);
    sp_nspan->setAlignment(Qt::AlignRight);
    sp_nspan->setKeyboardTracking(false);
    sp_nspan->setFixedWidth(sp_nspan->fontMetrics().averageCharWidth() * 4 + px(30));
    // Both signals are needed. valueChanged stays silent when the typed text leads to the value
    // already held, such as "2.7" over 2, and editingFinished then lets _on_nspan_s tidy the text.
    // With keyboard tracking off, a half-typed number does not resize the beam.
    connect(sp_nspan, &QSpinBox::valueChanged, this, [this] { guarded(this, APP_TITLE, [&] { _on_nspan_s(); }); });
    connect(sp_nspan, &QSpinBox::editingFinished, this, [this] { guarded(this, APP_TITLE, [&] { _on_nspan_s(); }); });
    crow(QStringLiteral("スパン数"), sp_nspan);

    auto* tw = new QWidget(left);
    auto* tg = new QGridLayout(tw);
    tg->setContentsMargins(px(12), px(4), 0, 0);
    tg->setVerticalSpacing(0);
    tg->addWidget(grey(tw, QStringLiteral("軸名称")), 0, 1);
    tg->addWidget(grey(tw, QStringLiteral("L (m)")), 0, 2, Qt::AlignCenter);
    tg->addWidget(grey(tw, QStringLiteral("lb (m)")), 0, 3, Qt::AlignCenter);
    lbl_n_head = grey(tw, QStringLiteral("n"));
    tg->addWidget(lbl_n_head, 0, 4, Qt::AlignCenter);
    // The loop runs one step past the number of spans, since a beam of n spans has n + 1 axes; the
    // inner test keeps the last pass from adding a span row.
    for (int k = 0; k <= S_MAX_SPANS; ++k) {
        const auto [lab, e] = _axis_row(tw, tg, k);
        v_axes.push_back(e);
        v_axis_labels.push_back(lab);
        if (k < S_MAX_SPANS) {
            std::array<QLineEdit*, 3> row{entry(tw, 7), entry(tw, 7), entry(tw, 4)};
            for (int j = 0; j < 3; ++j) {
                // An edit in any of the three fields has _apply_L read all span rows again.
                connect(row[size_t(j)], &QLineEdit::textEdited, this, [this] { _changed([this] { _apply_L(); }); });
                // Each span takes two grid rows from 2 + 2k: span 0 fills rows 2 and 3, span 1
                // rows 4 and 5.
                tg->addWidget(row[size_t(j)], 2 + 2 * k, 2 + j, 2, 1);
            }
            v_span_rows.push_back(row);
        }
    }
    tg->setColumnStretch(5, 1);
    lv->addWidget(tw);
    lbl_n_note = grey(left, QStringLiteral("n：弱軸周りの中間支点の数（弱軸のみの支点）"), true);
    lv->addWidget(lbl_n_note);
    lv->addStretch(1);
    h->addWidget(left);

    auto* sep = new QFrame(tab);
    sep->setFrameShape(QFrame::VLine);
    sep->setStyleSheet(QStringLiteral("color:#bbb;"));
    h->addWidget(sep);
    load_holder_ = new QWidget(tab);
    h->addWidget(load_holder_, 1);
}

// ---- 計算結果: the member and end-bolt box -------------------------------------------------

void SBeamApp::_build_result_tab() {
    auto [tab, body] = _span_tab(QStringLiteral("計算結果"));
    _result_frame = tab;
    auto* left = new QWidget(tab);
    left->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    // The print check stands in the span-selector row, 24 pixels after the span buttons.
    sv_print = new QCheckBox(QStringLiteral("この梁の断面計算結果を印刷する"), tab);
    connect(sv_print, &QCheckBox::clicked, this, [this] { _changed([this] { _apply_mark(); }, false); });
    // back() takes the frame added last, so this must follow _span_tab directly; a further set of
    // span buttons built in between would receive the check instead.
    if (auto* span_row = qobject_cast<QHBoxLayout*>(span_btn_frames.back()->parentWidget()->layout())) {
        const int after = span_row->indexOf(span_btn_frames.back()) + 1;
        span_row->insertSpacing(after, 24);
        span_row->insertWidget(after + 1, sv_print, 0, Qt::AlignTop);
    }
    _build_member_inputs(left, lv);
    body->addWidget(left);
    _build_result_views(tab, lv, body);
    lv->addStretch(1);
}

void SBeamApp::_build_member_inputs(QWidget* parent, QVBoxLayout* column) {
    auto* box = new QGroupBox(QStringLiteral("部材・端部ボルト（この梁）"), parent);
    box->setObjectName(QStringLiteral("member_box"));
    auto* g = new QGridLayout(box);
    g->setContentsMargins(px(8), px(6), px(8), px(6));
    g->setVerticalSpacing(px(3));
    int row = 0;
    // Writes the caption in the current row without moving on. The line call that follows fills
    // column 1 and advances the row, so a caption comes before its line.
    auto cap = [&](const QString& t) { g->addWidget(caption(box, t, 6), row, 0); };
    auto line = [&](std::initializer_list<QWidget*> ws) {
        g->addWidget(beam_app::widget_row(box, ws), row, 1);
        ++row;
    };
    // Edits of the span's section and bolt fields go through here with the name of the field, and
    // _on_member branches on that name.
    auto member = [this](const QString& key) { _changed([this, key] { _on_member(key); }); };

    cap(QStringLiteral("符号"));
    sv_mark = entry(box, 12, false);
    connect(sv_mark, &QLineEdit::textEdited, this, [this] { _changed([this] { _apply_mark(); }, false); });
    line({sv_mark});

    cap(QStringLiteral("部材"));
    mv_family = choice(box, qlist(sbeam::family_names()), 10);
    connect(mv_family, &QComboBox::activated, this, [member] { member("family"); });
    mv_size = choice(box, {}, 20);
    connect(mv_size, &QComboBox::activated, this, [member] { member("size"); });
    cb_steel = static_cast<QComboBox*>(_bvar("steel", "str", choice(box, qlist(sbeam::steel_names()), 7)));
    line({mv_family, mv_size, cb_steel});

    cap(QStringLiteral("断面"));
    {
        auto* f = new QWidget(box);
        auto* fh = new QHBoxLayout(f);
        fh->setContentsMargins(0, 0, 0, 0);
        for (int j = 0; j < 4; ++j) {
            mv_dim_caps[size_t(j)] = new QLabel(f);
            mv_dim_caps[size_t(j)]->setMinimumWidth(mv_dim_caps[size_t(j)]->fontMetrics().averageCharWidth() * 2);
            mv_dims[size_t(j)] = entry(f, 6);
            // Gives "d0" to "d3". _on_member recognises these by the leading d and the length of
            // two and takes the index from the second character.
            const QString key = QStringLiteral("d%1").arg(j);
            connect(mv_dims[size_t(j)], &QLineEdit::textEdited, this, [member, key] { member(key); });
            fh->addWidget(mv_dim_caps[size_t(j)]);
            fh->addWidget(mv_dims[size_t(j)]);
        }
        fh->addWidget(grey(f, QStringLiteral("mm")));
        fh->addStretch(1);
        g->addWidget(f, row, 1);
        ++row;
    }
    mv_brace = new QCheckBox(QStringLiteral("検定位置に座屈止め"), box);
    connect(mv_brace, &QCheckBox::clicked, this, [member] { member("brace_at_check"); });
    line({mv_brace});
    mv_scallop = new QCheckBox(QStringLiteral("スカラップを考慮"), box);
    connect(mv_scallop, &QCheckBox::clicked, this, [member] { member("scallop"); });
    mv_scallop_r = entry(box, 5);
    connect(mv_scallop_r, &QLineEdit::textEdited, this, [member] { member("scallop_r"); });
    line({mv_scallop, new QLabel(QStringLiteral("半径 r")), mv_scallop_r, grey(nullptr, QStringLiteral("mm"))});

    cap(QStringLiteral("ボルト"));
    mv_bolt_n = new CountSpin(box);
    mv_bolt_n->setRange(0, 12);
    mv_bolt_n->setAlignment(Qt::AlignRight);
    mv_bolt_n->setKeyboardTracking(false);
    mv_bolt_n->setFixedWidth(mv_bolt_n->fontMetrics().averageCharWidth() * 3 + px(30));
    connect(mv_bolt_n, &QSpinBox::valueChanged, this, [member] { member("bolt_n"); });
    // Connected besides valueChanged for the same reason as the span count: text that leaves the
    // number unchanged would otherwise not be applied.
    connect(mv_bolt_n, &QSpinBox::editingFinished, this, [member] { member("bolt_n"); });
    mv_bolt_size = choice(box, qlist(sbeam::BOLT_SIZES), 5);
    connect(mv_bolt_size, &QComboBox::activated, this, [member] { member("bolt_size"); });
    cb_bolt = static_cast<QComboBox*>(_bvar("bolt", "str", choice(box, qlist(sbeam::bolt_names()), 8)));
    line({mv_bolt_n, new QLabel(QStringLiteral("-")), mv_bolt_size, cb_bolt});
    cb_bolt_std = static_cast<QCheckBox*>(_bvar("bolt_std", "bool", new QCheckBox(QStringLiteral("標準仕口"), box)));
    cb_bolt_double = static_cast<QCheckBox*>(_bvar("bolt_double", "bool", new QCheckBox(QStringLiteral("二面せん断"), box)));
    cb_bolt_skip = static_cast<QCheckBox*>(_bvar("bolt_skip", "bool", new QCheckBox(QStringLiteral("ボルト検討省略"), box)));
    line({cb_bolt_std, cb_bolt_double, cb_bolt_skip});
    g->setColumnStretch(1, 1);
    column->addWidget(box);
}

// Refills the size list for a family and sets which dimension boxes can be edited. It touches the
// widgets alone; storing the family and size is left to the caller.
void SBeamApp::_member_family_ui(const QString& family) {
    const std::string fam = family.toStdString();
    const sbeam::Family* f = sbeam::find_family(fam);
    const bool table = sbeam::has_table(fam);
    {
        LoadingGuard guard(_loading);
        // The shown label is remembered before the list is cleared. It is selected again if the
        // new family has it too, otherwise the first item, AUTO, is taken.
        const QString shown = mv_size->currentText();
        mv_size->clear();
        if (table) {
            mv_size->addItem(QString::fromUtf8(sbeam::AUTO));
            mv_size->addItems(qlist(sbeam::size_list(fam)));
            const int i = mv_size->findText(shown);
            mv_size->setCurrentIndex(i >= 0 ? i : 0);
        } else {
            mv_size->addItem(QStringLiteral("寸法を入力"));
        }
    }
    mv_size->setEnabled(table);
    for (int j = 0; j < 4; ++j) {
        // An unknown family leaves all four captions empty and so locks all four boxes. A table
        // family locks them as well, because its dimensions come from the catalogue.
        const QString cap = f ? QString::fromUtf8(f->fields[size_t(j)]) : QString();
        mv_dim_caps[size_t(j)]->setText(cap);
        mv_dims[size_t(j)]->setEnabled(!cap.isEmpty() && !table);
    }
}

void SBeamApp::_load_member() {
    LoadingGuard guard(_loading);
    const ojson& s = case_()["spans"].at(size_t(cur));
    const QString family = QString::fromStdString(beam::text_or(s, "family", "H-細幅"));
    show_choice(mv_family, family);
    // Must come before the size is shown, since it clears and refills the list that the size is
    // chosen from.
    _member_family_ui(family);
    if (sbeam::has_table(family.toStdString())) {
        const QString size = QString::fromStdString(beam::text_or(s, "size", sbeam::AUTO));
        show_choice(mv_size, size.isEmpty() ? QString::fromUtf8(sbeam::AUTO) : size);
    }
    for (int j = 0; j < 4; ++j) {
        QString t;
        if (s.contains("dims") && s["dims"].is_array() && j < int(s["dims"].size())) {
            const ojson& d = s["dims"][size_t(j)];
            // _on_member stores dimensions as typed text, while a file may hold numbers; both are
            // shown, and anything else leaves the box blank.
            if (d.is_string()) t = QString::fromStdString(d.get<std::string>());
            else if (d.is_number()) t = g(d.get<double>());
        }
        mv_dims[size_t(j)]->setText(t);
    }
    mv_brace->setChecked(beam::flag_or(s, "brace_at_check", false));
    // Read through span_scallop, so a radius that is missing or does not read appears as 35.
    const auto [on, r] = sbeam::span_scallop(case_(), size_t(cur));
    mv_scallop->setChecked(on);
    mv_scallop_r->setText(g(r));
    const int n = count_of(s, "bolt_n", 2);
    mv_bolt_n->setValue(n);
    // setValue limits the number to the box's range and rewrites its text, so the stored count is
    // put into the text afterwards: a stored 20 leaves the value at 12 but shows 20.
    if (QLineEdit* le = mv_bolt_n->findChild<QLineEdit*>()) le->setText(QString::number(n));
    show_choice(mv_bolt_size, QString::fromStdString(beam::text_or(s, "bolt_size", "M20")));
}

// Stores the one field named by key in the current span, then refreshes the locks that depend on
// it. Throwing StopApply at the end reports an unreadable entry after the field has been handled.
void SBeamApp::_on_member(const QString& key) {
    if (_loading) return;
    ojson& s = case_()["spans"].at(size_t(cur));
    if (key == "family") {
        const QString family = mv_family->currentText();
        s["family"] = family.toStdString();
        const std::string fam = family.toStdString();
        if (sbeam::has_table(fam)) {
            const std::string size = beam::text_or(s, "size", sbeam::AUTO);
            const auto labels = sbeam::size_list(fam);
            // A size the new family does not list is replaced by AUTO, because span_props would
            // refuse it.
            if (std::find(labels.begin(), labels.end(), size) == labels.end()) s["size"] = sbeam::AUTO;
        }
        _member_family_ui(family);
        LoadingGuard guard(_loading);
        if (sbeam::has_table(fam)) show_choice(mv_size, QString::fromStdString(beam::text_or(s, "size", sbeam::AUTO)));
    } else if (key == "size") {
        // For a family with entered dimensions the list holds just a notice, and this test keeps
        // that notice from being stored as a size.
        if (sbeam::has_table(beam::text_or(s, "family", ""))) s["size"] = mv_size->currentText().toStdString();
    } else if (key.startsWith('d') && key.size() == 2) {
        const int j = key.mid(1).toInt();
        ojson dims = s.contains("dims") && s["dims"].is_array() ? s["dims"] : ojson::array();
        while (dims.size() < 4) dims.push_back("");
        // The array has been filled up to four entries, so j is a valid index even if the case
        // stored fewer. The text is stored as typed, without a check that it is a number.
        dims[size_t(j)] = mv_dims[size_t(j)]->text().trimmed().toStdString();
        s["dims"] = dims;
    } else if (key == "brace_at_check") {
        s["brace_at_check"] = mv_brace->isChecked();
    } else if (key == "scallop") {
        s["scallop"] = mv_scallop->isChecked();
    } else if (key == "scallop_r") {
        // Blank means 35; text that does not read leaves the stored radius unchanged.
        if (auto v = read_num(mv_scallop_r, 35.0)) s["scallop_r"] = *v;
    } else if (key == "bolt_size") {
        s["bolt_size"] = mv_bolt_size->currentText().toStdString();
    } else if (key == "bolt_n") {
        // The typed text is read rather than the box's value, so unreadable text leaves the stored
        // count alone instead of storing a stand-by value. Blank gives 0, and the bound keeps the
        // cast within range.
        if (QLineEdit* le = mv_bolt_n->findChild<QLineEdit*>())
            if (auto v = read_num(le, 0.0); v && std::fabs(*v) < 1e9) s["bolt_n"] = (long long)std::trunc(*v);
    }
    // The scallop and bolt locks follow the new family or tick at once, before the calculation.
    if (key == "family" || key == "size" || key == "scallop") _refresh_bolt_ui();
    if (const QWidget* bad = _first_unread()) throw StopApply{bad};
}

// Decides which bolt and scallop inputs are open and what the bolt boxes show. A standard joint
// registered for the section puts its own count and size in the boxes, while the span's stored
// bolts stay untouched and reappear when the joint no longer applies.
void SBeamApp::_refresh_bolt_ui() {
    // Nothing to do while the member box does not exist yet or cur points at no span.
    if (!mv_family || nspans() == 0 || cur >= nspans()) return;
    const ojson& c = case_();
    const ojson& s = c["spans"].at(size_t(cur));
    const std::string family = beam::text_or(s, "family", "H-細幅");
    std::string label = beam::text_or(s, "size", sbeam::AUTO);
    const sbeam::SteelSpanResult* r = sresult && cur < int(sresult->spans.size()) ? &sresult->spans[size_t(cur)] : nullptr;
    // The label from the result is preferred, as the stored size may be AUTO, which names no
    // particular section.
    if (r) label = r->chk.label;
    bool std_family = false;
    for (const char* f : sbeam::STD_FAMILIES)
        if (family == f) std_family = true;
    // The label is looked up for the standard families alone, so an equal label in another family
    // does not count as registered.
    const bool registered = std_family && sbeam::std_table().count(label) > 0;
    std::optional<sbeam::StdJoint> joint;
    if (beam::flag_or(c, "bolt_std", true) && registered) joint = sbeam::std_table().at(label);
    bool no_check = false;
    if (r) {
        // The bolts need no check when every position with a shear has one of the two end-moment
        // notes. Three such positions out of three lock the inputs, two out of three do not.
        // Without any shear position the flag stays false and the inputs remain open.
        int with_q = 0, end_moment = 0;
        for (const auto& p : r->chk.pos) {
            if (!p.Q) continue;
            ++with_q;
            if (p.bolt_note == "端部曲げ" || p.bolt_note == "片持ちの固定端") ++end_moment;
        }
        no_check = with_q > 0 && with_q == end_moment;
    }
    {
        // setValue emits valueChanged, which leads to _on_member. Without the guard the joint's
        // count would be stored as the span's own.
        LoadingGuard guard(_loading);
        const int n = joint ? joint->n : count_of(s, "bolt_n", 2);
        const QString size = joint ? QString::fromStdString(joint->size) : QString::fromStdString(beam::text_or(s, "bolt_size", "M20"));
        mv_bolt_n->setValue(n);
        if (QLineEdit* le = mv_bolt_n->findChild<QLineEdit*>()) le->setText(QString::number(n));
        show_choice(mv_bolt_size, size);
    }
    const bool skip = cb_bolt_skip->isChecked();
    // A standard joint locks count and size, and no_check locks all the bolt inputs. Skipping the
    // bolt check locks the double-shear and standard-joint ticks but leaves the skip tick itself
    // open, so that it can be undone.
    mv_bolt_n->setEnabled(!joint && !no_check);
    mv_bolt_size->setEnabled(!joint && !no_check);
    cb_bolt->setEnabled(!no_check);
    cb_bolt_skip->setEnabled(!no_check);
    cb_bolt_double->setEnabled(!no_check && !skip);
    cb_bolt_std->setEnabled(!no_check && !skip && registered);
    const sbeam::Family* f = sbeam::find_family(family);
    const bool kind_h = f && f->kind == sbeam::Kind::H;
    mv_scallop->setEnabled(kind_h);
    // The radius needs both an H section and the tick, which is why _on_member calls this method
    // after a change of the tick.
    mv_scallop_r->setEnabled(kind_h && mv_scallop->isChecked());
}

// ---- showing a case ----------------------------------------------------------------------

void SBeamApp::_sync_member_rbs() {
    // Passes the hidden combo boxes' choice on to the buttons. setChecked does not emit clicked,
    // the signal connected here, so this starts no edit.
    const int m = v_member_->currentIndex();
    for (int i = 0; i < int(_member_rbs.size()); ++i) _member_rbs[size_t(i)]->setChecked(i == m);
    const int l = v_load_type_->currentIndex();
    for (int i = 0; i < int(_load_type_rbs.size()); ++i) _load_type_rbs[size_t(i)]->setChecked(i == l);
}

void SBeamApp::_load_case_body() {
    {
        // Covers the filling of the inputs, during which the edit handlers return at once. It ends
        // before the span is shown and the calculation is started below.
        LoadingGuard guard(_loading);
        const ojson& c = case_();
        v_title->setText(QString::fromStdString(beam::text_or(c, "title", "")));
        for (const auto& [key, var] : bv) {
            const std::string k = key.toStdString();
            const ojson v = c.contains(k) ? c[k] : ojson();
            if (var.kind == "bool") {
                // A number other than 0 and any non-empty string count as ticked, besides true
                // itself; a missing key leaves the box clear.
                var.set_checked(v.is_boolean() ? v.get<bool>() : (v.is_number() && v.get<double>() != 0) ||
                                                                     (v.is_string() && !v.get<std::string>().empty()));
                continue;
            }
            QString t;
            // An angle of 0.0 is shown as blank, which _apply_basic reads back as 0.
            if (v.is_number_float()) t = key == "theta" && v.get<double>() == 0 ? QString() : g(v.get<double>());
            else if (v.is_number()) t = QString::number(v.get<long long>());
            else if (v.is_string()) t = QString::fromStdString(v.get<std::string>());
            else if (!v.is_null()) t = QString::fromStdString(v.dump());
            // An unknown member type is shown as a beam, and the two tests below do the same for
            // load term and supports, so that each input shows one of its choices. The case itself
            // is not changed here.
            if (key == "member" && t != sbeam::MEMBER_BEAM && t != sbeam::MEMBER_STUD && t != sbeam::MEMBER_WIND)
                t = QString::fromUtf8(sbeam::MEMBER_BEAM);
            if (key == "load_type" && t != QStringLiteral("長期") && t != QStringLiteral("短期")) t = QStringLiteral("長期");
            if ((key == "sup_L" || key == "sup_R") && t != sbeam::SUP_PIN && t != sbeam::SUP_FIX)
                t = QString::fromUtf8(sbeam::SUP_PIN);
            var.set_text(t);
        }
        _sync_member_rbs();
        _load_common();
        _load_axes();
    }
    // The case now shown may have fewer spans than the one before, so cur is brought into range
    // before anything indexes with it.
    cur = std::clamp(cur, 0, std::max(0, nspans() - 1));
    // Records the type just loaded, so that the next _apply_basic does not take the change of case
    // for a change of type by the user.
    _prev_type = QString::fromStdString(beam::text_or(case_(), "beam_type", sbeam::BT_CONT));
    _sync_type_ui();
    v_cur = cur;
    _rebuild_span_buttons();
    _refresh_case_list();
    load_span();
    recalc();
}

// The cantilever type has one span and a set side, so both inputs are locked; end supports follow
// sup_editable.
void SBeamApp::_sync_type_ui() {
    const ojson& c = case_();
    const bool cant = sbeam::is_cant_type(c);
    cb_cant->setEnabled(!cant);
    sp_nspan->setEnabled(!cant);
    const bool sup = sbeam::sup_editable(c);
    cb_sup[0]->setEnabled(sup);
    cb_sup[1]->setEnabled(sup);
}

void SBeamApp::_number_axes(ojson& c) { sbeam::sync_axes(c); }

void SBeamApp::_load_axes() {
    LoadingGuard guard(_loading);
    ojson& c = case_();
    // Showing a case also corrects it: the names are brought to spans + 1 in the stored case
    // before they are read.
    _number_axes(c);
    const int n = nspans();
    sp_nspan->setValue(std::clamp(n, 1, S_MAX_SPANS));
    // Set after setValue, which would replace the text, so the field shows the real count even
    // where the box limits its value.
    if (QLineEdit* le = sp_nspan->findChild<QLineEdit*>()) le->setText(QString::number(n));
    const ojson& axes = c["axes"];
    for (int k = 0; k < int(v_axes.size()); ++k) {
        // Axis names run one further than spans: with two spans, axes 0 to 2 are visible and span
        // rows 0 and 1.
        const bool vis = k <= n;
        QString name;
        if (vis && axes.is_array() && k < int(axes.size()) && axes[size_t(k)].is_string())
            name = QString::fromStdString(axes[size_t(k)].get<std::string>());
        v_axes[size_t(k)]->setText(name);
        v_axes[size_t(k)]->setVisible(vis);
        v_axis_labels[size_t(k)]->setVisible(vis);
    }
    const ojson& spans = c["spans"];
    for (int k = 0; k < int(v_span_rows.size()); ++k) {
        auto& row = v_span_rows[size_t(k)];
        const bool vis = k < n;
        if (vis) {
            const ojson& s = spans[size_t(k)];
            const double L = num_of(s, "L");
            // A zero length is shown as blank, and _apply_L reads blank as 0, so nothing changes
            // on the way back; lb follows the same rule.
            row[0]->setText(L > 0 ? g(L) : QString());
            const double lb = num_of(s, "lb");
            row[1]->setText(lb != 0 ? g(lb) : QString());
            row[2]->setText(QString::number(count_of(s, "n_sup", 0)));
        } else {
            for (QLineEdit* e : row) e->clear();
        }
        for (QLineEdit* e : row) e->setVisible(vis);
    }
    // Comes after the rows are filled, since it replaces the lb text of cantilevers.
    // _restore_unread is last, because the setText calls before it would overwrite whatever it
    // puts back.
    _refresh_lb_state();
    _restore_unread();
}

// Locks lb and n for cantilever spans and opens them for the others. Which spans are cantilevers
// depends on the support type, the chosen side and the span count, so each of the visible rows is
// judged again.
void SBeamApp::_refresh_lb_state() {
    LoadingGuard guard(_loading);
    const ojson& c = case_();
    const int n = nspans();
    const bool cant_type = sbeam::is_cant_type(c);
    for (int k = 0; k < int(v_span_rows.size()); ++k) {
        auto& row = v_span_rows[size_t(k)];
        if (k >= n) {
            row[2]->setVisible(false);
            continue;
        }
        const ojson& s = c["spans"][size_t(k)];
        const bool cant = cant_type || sbeam::span_is_cantilever(c, size_t(k));
        if (cant) {
            const double L = num_of(s, "L");
            // A cantilever shows twice its length: L = 1.5 gives 3. This is display alone; the
            // stored lb is kept, because _apply_L skips these spans.
            row[1]->setText(L > 0 ? g(2 * L) : QString());
            row[1]->setEnabled(false);
        } else {
            // The stored lb is put back just when the field was locked until now. A field already
            // open may hold text being typed, which must not be replaced.
            if (!row[1]->isEnabled()) {
                const double lb = num_of(s, "lb");
                row[1]->setText(lb != 0 ? g(lb) : QString());
            }
            row[1]->setEnabled(true);
        }
        row[2]->setVisible(true);
        row[2]->setEnabled(!cant);
    }
    lbl_n_head->setVisible(true);
    lbl_n_note->setVisible(true);
}

void SBeamApp::_refresh_span_tree() {}

// ---- applying edits ----------------------------------------------------------------------

const QWidget* SBeamApp::_first_unread() const {
    // Null means that all entries in use can be read. The apply methods use the widget returned
    // here as the one named in StopApply.
    const std::vector<const NumberEntry*> bad = unread_entries();
    return bad.empty() ? nullptr : bad.front()->widget.data();
}

void SBeamApp::_register_entries() {
    // The label is made when it is asked for, not at registration, so it follows later changes of
    // the axis names and the spans.
    auto label = [this](const QWidget* w) { return [this, w] { return _entry_label(w); }; };
    for (const auto& [key, var] : bv) {
        auto* e = qobject_cast<QLineEdit*>(var.widget);
        // Skips combo boxes, ticks and text inputs, leaving the number fields of the basic tab.
        if (!e || var.kind == "bool" || TEXT_KEYS.contains(key)) continue;
        number_entry(e, label(e)).name = [k = key] { return QStringLiteral("bv:") + k; };
    }
    // L, lb and n of every span in use; a locked entry (a cantilever's lb and n) shows its own value.
    static const char* const items[] = {"L", "lb", "n"};
    for (int k = 0; k < int(v_span_rows.size()); ++k)
        for (int j = 0; j < 3; ++j) {
            QLineEdit* e = v_span_rows[size_t(k)][size_t(j)];
            NumberEntry& n = number_entry(e, label(e));
            n.name = [k, j] { return QStringLiteral("span%1.%2").arg(k).arg(QLatin1String(items[j])); };
            // Evaluated at the time of the check, so hidden rows and locked cantilever fields do
            // not hold up an edit.
            n.in_use = [this, k, e] { return k < nspans() && e->isEnabled(); };
            if (j == 2)
                n.reads = [](const QString& t) {
                    // Blank is 0 supports and a negative number does not count as read. A fraction
                    // such as 2.7 does, and _apply_L cuts it to 2.
                    const auto v = read_num_text(t, 0.0);
                    return v && *v >= 0;
                };
        }
    // The same box serves every span, so the name is formed with the value of cur at the time of
    // the call: "s0.N" on the first span, "s1.N" on the second. This keeps the entries of
    // different spans apart.
    auto of_span = [this](const QString& item) { return [this, item] { return QStringLiteral("s%1.").arg(cur) + item; }; };
    NumberEntry& self = number_entry(e_self_w, label(e_self_w));
    self.name = of_span(QStringLiteral("self_w"));
    self.in_use = [this] { return e_self_w->isEnabled(); };
    number_entry(e_N, label(e_N)).name = of_span(QStringLiteral("N"));
    number_entry(mv_scallop_r, label(mv_scallop_r)).name = of_span(QStringLiteral("scallop_r"));
    NumberEntry& bolts = number_entry(mv_bolt_n, label(mv_bolt_n));
    bolts.name = of_span(QStringLiteral("bolt_n"));
    bolts.in_use = [this] { return mv_bolt_n->isEnabled(); };
    // The deflection limit is common to every case: a limit that is not taken stays out of them.
    NumberEntry& defl = number_entry(e_defl, label(e_defl));
    defl.name = [] { return QString(); };
    defl.reads = [](const QString& t) {
        // Blank stands for 300; zero and negative limits are refused.
        const auto v = read_num_text(t, 300.0);
        return v && *v > 0;
    };
}

// Finds the name shown for an entry by comparing widget pointers. Span fields carry the span's
// name from the case, and an entry not listed here gets the general word at the end.
QString SBeamApp::_entry_label(const QWidget* e) const {
    static const char* const items[] = {"L", "lb", "n"};
    for (int k = 0; k < int(v_span_rows.size()); ++k)
        for (int j = 0; j < 3; ++j)
            if (v_span_rows[size_t(k)][size_t(j)] == e)
                return QString::fromStdString(sbeam::steel_span_name(case_(), size_t(k))) + " " + items[j];
    static const std::vector<std::pair<QString, QString>> basic{
        {"theta", QStringLiteral("主軸の傾斜角 θ")},   {"mapp_L", QStringLiteral("強制曲げ 強軸 左端")},
        {"mapp_R", QStringLiteral("強制曲げ 強軸 右端")}, {"mapp_wL", QStringLiteral("強制曲げ 弱軸 左端")},
        {"mapp_wR", QStringLiteral("強制曲げ 弱軸 右端")}};
    for (const auto& [key, label] : basic)
        if (const Var* v = bvar(key); v && v->widget == e) return label;
    if (e == e_self_w) return QStringLiteral("梁の自重");
    if (e == e_N) return QStringLiteral("軸力 N");
    if (e == mv_scallop_r) return QStringLiteral("スカラップ 半径 r");
    if (e == mv_bolt_n) return QStringLiteral("ボルト本数");
    if (e == e_defl) return QStringLiteral("たわみ δ/L");
    return QStringLiteral("入力値");
}

// Writes every bound input into the case, not just the one edited, and then applies what follows
// from a new support type.
void SBeamApp::_apply_basic() {
    ojson& c = case_();
    for (const auto& [key, var] : bv) {
        const std::string k = key.toStdString();
        if (var.kind == "bool") {
            c[k] = var.checked();
        } else if (TEXT_KEYS.contains(key)) {
            c[k] = var.text().trimmed().toStdString();
        } else if (auto* e = qobject_cast<QLineEdit*>(var.widget)) {
            // A value that does not read keeps the stored one; the fields after it still apply.
            if (auto v = read_num(e, 0.0)) c[k] = *v;
        }
    }
    _sync_member_rbs();
    const QString bt = QString::fromStdString(beam::text_or(c, "beam_type", sbeam::BT_CONT));
    // Compared with the type last seen, so the spans are cut once, on the change itself, and not
    // at every later edit.
    if (bt != _prev_type) _on_type_changed();
    _sync_type_ui();
    _refresh_lb_state();
    // Thrown last, so the readable values are already stored and the locks are up to date when the
    // unreadable entry is reported.
    if (const QWidget* bad = _first_unread()) throw StopApply{bad};
}

void SBeamApp::_on_type_changed() {
    ojson& c = case_();
    const QString prev = _prev_type;
    // Updated before the rest, so a further call for the same type no longer counts as a change.
    _prev_type = QString::fromStdString(beam::text_or(c, "beam_type", sbeam::BT_CONT));
    if (is_cant_word(_prev_type)) {
        // Going from one cantilever name to the other changes nothing. Otherwise the case is cut
        // to its first span, and cur must return to 0 before the buttons and the span are rebuilt
        // from it.
        if (!is_cant_word(prev)) {
            sbeam::fix_cantilever(c);
            cur = 0;
            v_cur = 0;
            {
                LoadingGuard guard(_loading);
                show_choice(cb_cant, QString::fromStdString(beam::text_or(c, "cantilever", "右端")));
                _load_axes();
            }
            _rebuild_span_buttons();
            load_span();
            // The case lost its other spans: no view may keep a result of the longer beam.
            if (!_first_unread()) QTimer::singleShot(0, this, [this] { guarded(this, APP_TITLE, [&] { _recalc_now(); }); });
        }
    } else if (is_cant_word(prev)) {
        // Leaving the cantilever type clears the side but does not bring back the spans that were
        // dropped; the beam goes on with its one span.
        c["cantilever"] = "なし";
        LoadingGuard guard(_loading);
        show_choice(cb_cant, QStringLiteral("なし"));
    }
    _sync_type_ui();
}

void SBeamApp::_apply_axes() {
    const int n = nspans();
    // Names beyond the entries (a case of more spans from a file) stay as stored.
    ojson axes = case_().contains("axes") && case_()["axes"].is_array() ? case_()["axes"] : ojson::array();
    while (int(axes.size()) < n + 1) axes.push_back("");
    while (int(axes.size()) > n + 1) axes.erase(axes.end() - 1);
    // Bounded by both the axes of the case and the number of entries, so neither is indexed past
    // its end.
    for (int k = 0; k <= n && k < int(v_axes.size()); ++k) axes[size_t(k)] = v_axes[size_t(k)]->text().trimmed().toStdString();
    case_()["axes"] = axes;
    _rebuild_span_buttons();
    if (sresult && tv_res)
        for (int r = 0; r < tv_res->topLevelItemCount(); ++r) {
            QTreeWidgetItem* it = tv_res->topLevelItem(r);
            // The span number comes from the row's own data, not from its position in the table,
            // which need not match.
            const int i = it->data(0, Qt::UserRole).toString().toInt();
            if (i < n) it->setText(0, QString::fromStdString(sbeam::steel_span_name(case_(), size_t(i))));
        }
    _refresh_span_views();
}

void SBeamApp::_apply_L() {
    ojson& c = case_();
    ojson& spans = c["spans"];
    const int n = std::min(int(spans.size()), int(v_span_rows.size()));
    // All lengths are stored first, then lb, then n. A field that does not read is passed over,
    // and its stored value stays while the other fields still apply.
    for (int k = 0; k < n; ++k)
        if (auto v = read_num(v_span_rows[size_t(k)][0], 0.0)) spans[size_t(k)]["L"] = *v;
    for (int k = 0; k < n; ++k) {
        // The lb field of a cantilever shows 2L rather than an entered value; reading it would
        // overwrite the stored lb.
        if (sbeam::is_cant_type(c) || sbeam::span_is_cantilever(c, size_t(k))) continue;
        if (auto v = read_num(v_span_rows[size_t(k)][1], 0.0)) spans[size_t(k)]["lb"] = *v;
    }
    for (int k = 0; k < n; ++k) {
        auto v = read_num(v_span_rows[size_t(k)][2], 0.0);
        // A negative count leaves the stored one in place, and the upper bound keeps the cast
        // within range.
        if (v && *v >= 0 && *v < 1e9) spans[size_t(k)]["n_sup"] = (long long)std::trunc(*v);
    }
    // Queued before the throw below, so the locks and cantilever lb texts are refreshed even when
    // an entry does not read.
    QTimer::singleShot(0, this, [this] { guarded(this, APP_TITLE, [&] { _refresh_lb_state(); }); });
    if (const QWidget* bad = _first_unread()) throw StopApply{bad};
}

void SBeamApp::_apply_span() {
    ojson& s = case_()["spans"].at(size_t(cur));
    // The first span has no span before it whose loads it could share, so its load mode is left as
    // stored.
    if (cur > 0) s["load_mode"] = rb_mode_same->isChecked() ? "same" : "new";
    s["self_auto"] = cb_self_auto->isChecked();
    // With the automatic weight ticked, the field may show a calculated value, which must not
    // replace the weight the user entered.
    if (!cb_self_auto->isChecked())
        if (auto v = read_num(e_self_w, 0.0)) s["self_w"] = *v;
    if (auto v = read_num(e_N, 0.0)) s["N"] = *v;
    QTimer::singleShot(0, this, [this] { guarded(this, APP_TITLE, [&] { _refresh_span_views(); }); });
    if (const QWidget* bad = _first_unread()) throw StopApply{bad};
}

void SBeamApp::_apply_mark() {
    ojson& s = case_()["spans"].at(size_t(cur));
    s["mark"] = sv_mark->text().toStdString();
    s["printout"] = sv_print->isChecked();
    if (tv_res)
        for (int r = 0; r < tv_res->topLevelItemCount(); ++r) {
            // Rows are matched by the span number they carry, so each row of the current span gets
            // the new mark without a new calculation.
            QTreeWidgetItem* it = tv_res->topLevelItem(r);
            if (it->data(0, Qt::UserRole).toString() == QString::number(cur)) it->setText(1, sv_mark->text());
        }
    QTimer::singleShot(0, this, [this] { guarded(this, APP_TITLE, [&] { _refresh_markwarn(); }); });
}

// ---- span count ----------------------------------------------------------------------------

void SBeamApp::_on_nspan_s() {
    if (_loading) return;
    QLineEdit* le = sp_nspan->findChild<QLineEdit*>();
    auto v = parse_number((le ? le->text() : sp_nspan->text()).trimmed());
    // Text that is not a number is ignored and the spans stay as they are.
    if (!v || !std::isfinite(*v)) return;
    int n = int(std::clamp<double>(std::trunc(*v), 1, S_MAX_SPANS));
    if (sbeam::is_cant_type(case_())) n = 1;
    // Nothing to resize, but the text is rewritten to the count in force: "2.7" over two spans
    // becomes "2", and a number above the limit becomes the limit if the beam already has that
    // many.
    if (n == nspans()) {
        LoadingGuard guard(_loading);
        sp_nspan->setValue(n);
        if (le) le->setText(QString::number(n));
        return;
    }
    _resize_spans(n);
}

void SBeamApp::_resize_spans(int n) {
    n = std::clamp(n, 1, S_MAX_SPANS);
    ojson& c = case_();
    if (sbeam::is_cant_type(c)) n = 1;
    if (!c.contains("spans") || !c["spans"].is_array()) c["spans"] = ojson::array();
    ojson& spans = c["spans"];
    // The loop below copies the last span, so there must be at least one to copy.
    if (spans.empty()) spans.push_back(sbeam::new_span(0.0));
    while (int(spans.size()) < n) {
        // An added span copies length, section and bolts from the last one but starts without
        // loads and mark, set to share the loads of the span before it. Going from 2 to 4 spans
        // thus repeats span 2 twice.
        ojson s = spans.back();
        s["load_mode"] = "same";
        s["loads"] = ojson::array();
        s["mark"] = "";
        spans.push_back(std::move(s));
    }
    while (int(spans.size()) > n) spans.erase(spans.end() - 1);
    // The names follow the new count, and cur moves back if its span was removed: with the fourth
    // of four spans shown, a cut to two makes cur 1.
    _number_axes(c);
    cur = std::min(cur, n - 1);
    dirty_ = true;
    _update_title();
    load_case();
}

// ---- showing a span ------------------------------------------------------------------------

void SBeamApp::_load_span_body() {
    if (nspans() == 0) return;
    cur = std::clamp(cur, 0, nspans() - 1);
    {
        LoadingGuard guard(_loading);
        v_cur = cur;
        // Each set of span buttons has its own group, so the current span is checked in all of
        // them.
        for (QButtonGroup* grp : span_btn_groups)
            if (QAbstractButton* b = grp->button(cur)) b->setChecked(true);
        const ojson& s = case_()["spans"].at(size_t(cur));
        // A first span marked "same" is still shown as having its own loads, since none comes
        // before it.
        const bool same = cur > 0 && beam::text_or(s, "load_mode", "new") == "same";
        rb_mode_same->setChecked(same);
        rb_mode_new->setChecked(!same);
        const bool self_auto = beam::flag_or(s, "self_auto", true);
        cb_self_auto->setChecked(self_auto);
        // The automatic weight is shown to three decimals if the span holds one; otherwise the
        // entered weight appears, even with the tick set.
        if (self_auto && s.contains("w_auto") && s["w_auto"].is_number())
            e_self_w->setText(qfmt_fixed(s["w_auto"].get<double>(), 3));
        else
            e_self_w->setText(g(num_of(s, "self_w")));
        const double N = num_of(s, "N");
        e_N->setText(N != 0 ? g(N) : QString());
        sv_mark->setText(QString::fromStdString(beam::text_or(s, "mark", "")));
        sv_print->setChecked(beam::flag_or(s, "printout", true));
    }
    _load_member();
    // Follows _load_member, which fills the section and bolt fields and would overwrite text put
    // back earlier.
    _restore_unread();
    _refresh_span_views();
}

}  // namespace torvi::sbeam_app
