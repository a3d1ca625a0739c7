// The load pane of the steel beam window: the span's load settings and nine load slots, six
// about the strong axis and three about the weak axis, each showing one load shape of the span.
#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/prompter.h"
#include "common/screen.h"
#include "tools/beam/beam_calc.h"
#include "tools/beam/beam_canvas.h"
#include "tools/beam/beam_format.h"
#include "tools/sbeam/sbeam_app.h"
#include "tools/sbeam/sbeam_calc.h"

namespace torvi::sbeam_app {

using beam_app::entry;
using beam_app::link;
using screen::px;

namespace {

QLabel* grey(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color:#666;"));
    return l;
}
// A missing or non-numeric length comes back as 0.0, so a half-entered span can still be read.
// edit_slot swaps a length that is not positive for 1.0 before it opens the editor.
double span_L(const ojson& s) { return s.contains("L") && s["L"].is_number() ? s["L"].get<double>() : 0.0; }
// An entry that is not an object, or has no weak flag, counts as strong. Every entry therefore
// belongs to exactly one axis, which _slot_index relies on.
bool is_weak_load(const ojson& ld) { return ld.is_object() && beam::flag_or(ld, "weak", false); }

}  // namespace

// ---- building ------------------------------------------------------------------------------

void SBeamApp::_build_load_tab() {
    v_cur = 0;
    QWidget* pane = load_holder_;
    auto* v = new QVBoxLayout(pane);
    v->setContentsMargins(px(10), 0, 0, 0);
    v->setSpacing(px(4));
    v->addWidget(_span_buttons(pane));

    // One handler serves all the span settings. textEdited and clicked fire on user action and not
    // on setText or setChecked, so filling the widgets from the case does not write back into it.
    auto span_apply = [this] { _changed([this] { _apply_span(); }); };
    auto* r1 = new QHBoxLayout();
    r1->addWidget(new QLabel(QStringLiteral("荷重の設定方法"), pane));
    rb_mode_new = new QRadioButton(QStringLiteral("新規に入力"), pane);
    rb_mode_same = new QRadioButton(QStringLiteral("前スパンの梁と同じ"), pane);
    // The group makes the two modes exclusive between themselves, whatever other radio buttons
    // share the pane as parent.
    auto* mode = new QButtonGroup(pane);
    mode->addButton(rb_mode_new);
    mode->addButton(rb_mode_same);
    connect(rb_mode_new, &QRadioButton::clicked, this, span_apply);
    connect(rb_mode_same, &QRadioButton::clicked, this, span_apply);
    r1->addWidget(rb_mode_new);
    r1->addWidget(rb_mode_same);
    r1->addStretch(1);
    v->addLayout(r1);

    auto* r2 = new QHBoxLayout();
    r2->addWidget(new QLabel(QStringLiteral("梁の自重"), pane));
    e_self_w = entry(pane, 8);
    connect(e_self_w, &QLineEdit::textEdited, this, span_apply);
    r2->addWidget(e_self_w);
    r2->addWidget(grey(pane, QStringLiteral("kN/m")));
    cb_self_auto = new QCheckBox(QStringLiteral("梁自重を自動計算する"), pane);
    connect(cb_self_auto, &QCheckBox::clicked, this, span_apply);
    r2->addWidget(cb_self_auto);
    lbl_self_note = grey(pane, QString());
    r2->addWidget(lbl_self_note);
    r2->addStretch(1);
    v->addLayout(r2);

    auto* r3 = new QHBoxLayout();
    r3->addWidget(new QLabel(QStringLiteral("軸力 N"), pane));
    e_N = entry(pane, 8);
    connect(e_N, &QLineEdit::textEdited, this, span_apply);
    r3->addWidget(e_N);
    r3->addWidget(grey(pane, QStringLiteral("kN（圧縮を正）")));
    r3->addStretch(1);
    v->addLayout(r3);

    _heading_row(pane, v, QStringLiteral("荷重形の編集"), QStringLiteral("単位  A, B, C, D：m   P：kN   w：kN/m2"));

    SlotGrid g = _slot_grid(pane, QStringLiteral("強軸方向 6"));
    QFrame* gridf = g.frame;
    QGridLayout* grid = g.grid;
    // The edit and delete handlers copy weak, k and title because they run long after this
    // function has returned. The outer lambda may capture by reference, as it is called only while
    // the pane is being built.
    auto make_slot = [&](bool weak, int k) {
        const QString title = (weak ? QStringLiteral("弱軸方向 ") : QStringLiteral("強軸方向 ")) + QString::number(k + 1);
        Slot s = _make_slot(g, QMargins(px(8), px(4), px(8), px(4)), 2 * px(8), title,
                            [this, weak, k] { edit_slot(weak, k); }, [this, weak, k, title] { del_slot(weak, k, title); });
        s.title->setStyleSheet(weak ? QStringLiteral("color:#b04000;") : QStringLiteral("color:black;"));
        return s;
    };
    // Strong slots fill two columns row by row: k = 3 lands in row 1, column 1. Columns 2 and 3
    // stay free for the divider and the weak slots, and the divider's span of 3 rows matches six
    // strong slots.
    for (int k = 0; k < S_MAX_STRONG; ++k) {
        slots_s.push_back(make_slot(false, k));
        grid->addWidget(slots_s.back().frame, k / 2, k % 2);
    }
    auto* line = new QFrame(gridf);
    line->setFixedWidth(1);
    line->setStyleSheet(QStringLiteral("background:#ccc;"));
    grid->addWidget(line, 0, 2, 3, 1);
    for (int k = 0; k < S_MAX_WEAK; ++k) {
        slots_w.push_back(make_slot(true, k));
        grid->addWidget(slots_w.back().frame, k, 3);
    }
    auto* gh = new QHBoxLayout();
    gh->addWidget(gridf);
    gh->addStretch(1);
    v->addLayout(gh);
    lbl_slot_note = new QLabel(pane);
    lbl_slot_note->setStyleSheet(QStringLiteral("color:#333;"));
    v->addWidget(lbl_slot_note);
    v->addStretch(1);
}

// ---- the span's views ----------------------------------------------------------------------

bool SBeamApp::_follows_previous(int i) const {
    // The first span has nothing to follow. This also ends the walk back in
    // _refresh_span_views_body, at span 0 at the latest.
    if (i <= 0 || i >= nspans()) return false;
    const ojson& c = case_();
    // A cantilever and a supported span cannot share loads. A stored "same" is ignored while the
    // two kinds differ, and applies again once they match, because the stored mode is left
    // untouched.
    const bool possible = sbeam::span_is_cantilever(c, size_t(i)) == sbeam::span_is_cantilever(c, size_t(i - 1));
    return possible && beam::text_or(c["spans"][size_t(i)], "load_mode", "new") == "same";
}

// Maps slot numbers of one axis to positions in the mixed load list, keeping list order. With
// loads strong, weak, strong the strong result is {0, 2} and the weak one {1}, so strong slot 1
// edits entry 2.
std::vector<int> SBeamApp::_slot_index(const ojson& loads, bool weak) const {
    std::vector<int> out;
    if (!loads.is_array()) return out;
    for (int k = 0; k < int(loads.size()); ++k)
        if (is_weak_load(loads[size_t(k)]) == weak) out.push_back(k);
    return out;
}

void SBeamApp::_refresh_span_views_body() {
    // The refresh can be called before the load pane exists or while there are no spans; then
    // there is nothing to fill. The clamp below needs at least one span, or its upper bound would
    // be -1.
    if (nspans() == 0 || !rb_mode_same) return;
    cur = std::clamp(cur, 0, nspans() - 1);
    const ojson& c = case_();
    const ojson& s = c["spans"][size_t(cur)];
    const bool possible =
        cur > 0 && sbeam::span_is_cantilever(c, size_t(cur)) == sbeam::span_is_cantilever(c, size_t(cur - 1));
    rb_mode_same->setEnabled(possible);
    const bool same = _follows_previous(cur);
    const bool stud = beam::text_or(c, "member", sbeam::MEMBER_BEAM) == sbeam::MEMBER_STUD;
    const bool self_auto = beam::flag_or(s, "self_auto", true);
    // The weight can be typed only when it is not computed automatically, not taken over from the
    // previous span, and the member is not a stud, whose self-weight is left out of the loads.
    e_self_w->setEnabled(!self_auto && !same && !stud);
    cb_self_auto->setEnabled(!stud);
    lbl_self_note->setText(stud ? QStringLiteral("（柱：自重は荷重に含めない）")
                                : sbeam::is_wind(c) ? QStringLiteral("（※弱軸方向に作用）") : QString());

    // A same span shows the loads of the span it follows.
    int src = cur;
    while (_follows_previous(src)) --src;
    // src is now the first span of the chain that has its own loads. If spans 1 and 2 both follow,
    // then for cur = 2 the loads come from span 0.
    const ojson& src_span = c["spans"][size_t(src)];
    static const ojson empty = ojson::array();
    const ojson& loads = src_span.contains("loads") && src_span["loads"].is_array() ? src_span["loads"] : empty;
    // Length and fixed end are taken from the current span, not from src, so borrowed loads are
    // drawn on the span they act on here.
    const double L = span_L(s);
    const beam::FixedSide fs = beam::cant_side(c, cur);
    const char fixed = fs.value_or('L');
    QStringList over;
    for (int axis = 0; axis < 2; ++axis) {
        const bool weak = axis == 1;
        std::vector<Slot>& axis_slots = weak ? slots_w : slots_s;
        const std::vector<int> at = _slot_index(loads, weak);
        // Loads beyond the last slot stay in the case without a slot to show them, so the note
        // names the axis concerned. Seven strong loads in six slots give a note for 強軸.
        if (at.size() > axis_slots.size()) over << (weak ? QStringLiteral("弱軸") : QStringLiteral("強軸"));
        for (int k = 0; k < int(axis_slots.size()); ++k) {
            // The slot's title names the axis; the figure carries no axis word of its own.
            const ojson* ld = k < int(at.size()) ? &loads[size_t(at[size_t(k)])] : nullptr;
            _show_slot(axis_slots[size_t(k)], ld, s, L, fixed, same, true);
        }
    }
    lbl_slot_note->setText(over.isEmpty() ? QString()
                                          : QStringLiteral("※ ") + over.join(QStringLiteral("・")) +
                                                QStringLiteral("の荷重形が入力欄の数を超えています（超えた分も計算に含みます）"));
    _show_section();
    _show_process();
}

void SBeamApp::_show_section_body() {
    _refresh_bolt_ui();
    _show_section_values();
}

// ---- editing slots -------------------------------------------------------------------------

void SBeamApp::edit_slot(bool weak, int k) {
    // A following span shows loads owned by another span, so its slots cannot be edited from here.
    // del_slot has the same guard.
    if (nspans() == 0 || _follows_previous(cur)) return;
    const ojson& c = case_();
    const ojson& s = c["spans"].at(size_t(cur));
    static const ojson empty = ojson::array();
    const ojson& own = s.contains("loads") && s["loads"].is_array() ? s["loads"] : empty;
    const std::vector<int> at = _slot_index(own, weak);
    beam_app::LoadEditRequest req;
    // An empty slot leaves req.load unset, which later means append. With two strong loads,
    // editing slot 5 adds the third one, and it then appears in slot 3.
    if (k < int(at.size())) req.load = own[size_t(at[size_t(k)])];
    const double L = span_L(s);
    req.L = L > 0 ? L : 1.0;
    const beam::FixedSide fs = beam::cant_side(c, cur);
    req.cant = fs.has_value();
    req.fixed = fs.value_or('L');
    // The editor is always asked for a plain load. The axis is decided by the slot that was
    // clicked and is written into the result below.
    req.weak = false;
    req.default_both = false;
    req.annotate = true;
    req.cant_word = QStringLiteral("片持ち");
    req.floor_loads = floor_loads;
    std::optional<ojson> res = load_editor ? load_editor(this, req) : std::nullopt;
    // No result, or no editor installed, leaves the case unchanged and not marked dirty.
    if (!res) return;
    ojson out = *res;
    // A strong load carries no weak key at all instead of a false one, so the key is removed if
    // the editor returned it.
    if (weak) out["weak"] = true;
    else if (out.is_object() && out.contains("weak")) out.erase("weak");
    // The span is fetched again for writing. The loads array is created only now, so cancelling
    // the editor does not add an empty one to the case.
    ojson& sp = case_()["spans"][size_t(cur)];
    if (!sp.contains("loads") || !sp["loads"].is_array()) sp["loads"] = ojson::array();
    if (req.load) sp["loads"][size_t(at[size_t(k)])] = out;
    else sp["loads"].push_back(out);
    dirty_ = true;
    _update_title();
    _recalc_now();
}

void SBeamApp::del_slot(bool weak, int k, const QString& title) {
    if (nspans() == 0 || _follows_previous(cur)) return;
    const ojson& s = case_()["spans"].at(size_t(cur));
    if (!s.contains("loads") || !s["loads"].is_array()) return;
    const std::vector<int> at = _slot_index(s["loads"], weak);
    // Deleting an empty slot ends here, before the question is asked.
    if (k >= int(at.size())) return;
    if (!prompter().ask_yes_no(this, APP_NAME, QStringLiteral("%1 の荷重形を削除しますか？").arg(title))) return;
    ojson& loads = case_()["spans"][size_t(cur)]["loads"];
    // at[k] is the position in the mixed list, so erasing by k itself could remove a load of the
    // other axis. Later loads of the same axis move up one slot.
    loads.erase(loads.begin() + at[size_t(k)]);
    dirty_ = true;
    _update_title();
    _recalc_now();
}

}  // namespace torvi::sbeam_app
