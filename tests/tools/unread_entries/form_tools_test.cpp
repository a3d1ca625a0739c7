// The form-tool frame (bond, stiffness, joint): an entry that does not read after a good value.
#include <QLabel>
#include <QTextEdit>
#include <QTreeWidget>

#include "tests/tools/unread_entries/unread_entries.h"
#include "tools/bond/bond_app.h"
#include "tools/rcjoint/rcjoint_app.h"
#include "tools/stiff/stiff_app.h"
#include "tools/stiff/stiff_canvas.h"

using namespace torvi;

namespace {

// Finds the entry by object name, so "R.bb" looks for a widget named "var:R.bb"; null when there
// is none.
QWidget* var(CaseWindow& w, const QString& key) { return w.findChild<QWidget*>(QStringLiteral("var:") + key); }

// True as soon as one tab that is a tree has a row, or the steps hold text. Tabs of another type
// fail the cast and are passed over.
bool form_shows(CaseWindow& w) {
    auto& f = static_cast<FormApp&>(w);
    for (const auto& [name, tab] : f.tabs)
        if (auto* tree = qobject_cast<QTreeWidget*>(tab); tree && tree->topLevelItemCount() > 0) return true;
    // A form without a steps view counts as showing no steps.
    return f.txt_steps && !f.txt_steps->toPlainText().isEmpty();
}

// The common part of the three tools. The caller must still set ext, which check_kept appends to
// the file name, and may replace the accessors that do not suit its window.
test::UnreadTool form_tool(std::function<std::unique_ptr<CaseWindow>()> make) {
    test::UnreadTool t;
    t.make = std::move(make);
    t.entry = var;
    t.summary = [](CaseWindow& w) { return static_cast<FormApp&>(w).lbl_sum->text(); };
    t.shows_result = form_shows;
    return t;
}

test::UnreadTool tool(const QString& name) {
    if (name == "bond") {
        test::UnreadTool t = form_tool([] { return std::make_unique<bond::BondApp>(); });
        t.ext = ".rcf";
        return t;
    }
    if (name == "rcjoint") {
        test::UnreadTool t = form_tool([] { return std::make_unique<rcjoint::JointApp>(); });
        // The plan draws the inputs (a failed calculation keeps it), but never values an entry
        // no longer shows.
        t.shows_result = [](CaseWindow& w) {
            // The drawing counts only while some entry is unread. With good values it can't stand
            // in for a missing result, but after "5OO" a single drawing operation left on the plan
            // makes the probe fail.
            return form_shows(w) || (!w.unread_entries().empty() && !static_cast<rcjoint::JointApp&>(w)._plan_cv->ops.empty());
        };
        t.ext = ".rcj";
        return t;
    }
    test::UnreadTool t = form_tool([] { return std::make_unique<stiff::StiffApp>(); });
    // This window has a separate error label, so a good case gives an empty summary, and
    // check_probe expects the same empty text once the good value is back.
    t.summary = [](CaseWindow& w) {
        auto& s = static_cast<stiff::StiffApp&>(w);
        return s.lbl_err->isHidden() ? QString() : s.lbl_err->text();
    };
    t.shows_result = [](CaseWindow& w) {
        auto& s = static_cast<stiff::StiffApp&>(w);
        // isHidden() tells whether the widget itself was hidden, not whether it can be seen now,
        // so results on a page behind another still count.
        return !s.res_top->isHidden() || !s.txt_steps->toPlainText().isEmpty() || !s.cv_sec->ops().empty();
    };
    t.ext = ".rbs";
    return t;
}

}  // namespace

class UnreadFormToolsTest : public test::UnreadFamilyTest {
    Q_OBJECT

protected:
    // Qualified so that the call reaches the free function and not this override again.
    test::UnreadTool tool(const QString& name) const override { return ::tool(name); }
    std::vector<test::Probe> probes() const override {
        // A text that does not read must be answered with the field's own label, while an emptied
        // entry gets the message of its group: "b" and "Fc" of bond share one. As the two messages
        // differ in all six rows, the mark is checked only for the typed texts.
        return {{"bond", "b", "梁幅 b を数値で入力してください", "断面・Fc・あばら筋を正の値で入力してください"},
                {"bond", "Fc", "Fc を数値で入力してください", "断面・Fc・あばら筋を正の値で入力してください"},
                {"stiff", "b", "梁幅 B を数値で入力してください", "梁幅 b・梁せい D を入力してください"},
                {"stiff", "D", "梁成 D を数値で入力してください", "梁幅 b・梁せい D を入力してください"},
                {"rcjoint", "Dx", "柱サイズ X を数値で入力してください", "Fc・柱せい・柱幅を入力してください"},
                {"rcjoint", "R.bb", "右側の梁 梁幅 bb (mm) を数値で入力してください", "梁幅・梁せいを入力してください"}};
    }
    std::vector<test::Kept> kept() const override {
        // Rows of this table are named by the tool alone, so a second entry for a tool would give
        // two rows with the same name.
        return {{"bond", "b", "梁幅 b を数値で入力してください"},
                {"stiff", "b", "梁幅 B を数値で入力してください"},
                {"rcjoint", "R.bb", "右側の梁 梁幅 bb (mm) を数値で入力してください"}};
    }
    // The text ends in two letters O, not zeros; grab_marked fails if the entry is not marked
    // after it.
    std::vector<test::Picture> pictures() const override { return {{"stiff", "b", "6OO", "unread_form_stiff.png"}}; }
};

QTEST_MAIN(UnreadFormToolsTest)
#include "form_tools_test.moc"
