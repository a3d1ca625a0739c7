// The tool frame (crane, slab, settlement, liquefaction): an entry that does not read after a
// good value, and the typed text kept with its case.
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include "tests/tools/unread_entries/unread_entries.h"
#include "tools/crane/crane_app.h"
#include "tools/liq/liq_app.h"
#include "tools/liq/liq_results.h"
#include "tools/liq/soil_grid.h"
#include "tools/settle/settle_app.h"
#include "tools/slab/slab_app.h"

using namespace torvi;

namespace {

// The key is part of the object name: "lz0" is looked up as "var:lz0", and null comes back when no
// child has that name.
QWidget* var(CaseWindow& w, const QString& key) { return w.findChild<QWidget*>(QStringLiteral("var:") + key); }

// One filled label is enough, so a window passes as cleared only when the whole map is blank.
bool any_label_text(const std::map<QString, QLabel*>& labels) {
    for (const auto& [k, l] : labels)
        if (!l->text().isEmpty()) return true;
    return false;
}

test::UnreadTool tool(const QString& name) {
    test::UnreadTool t;
    // One lookup serves the four windows, as their entries are found by the same "var:" names.
    t.entry = var;
    if (name == "crane") {
        t.make = [] { return std::make_unique<crane::CraneApp>(); };
        t.summary = [](CaseWindow& w) { return static_cast<crane::CraneApp&>(w).status_text(); };
        // The status line keeps its own words; the report names the entry.
        t.summary_of = [](const QString&) { return QString::fromUtf8(crane::MSG_CHECK_INPUT); };
        // Items in the check grid count even without a result object, so a failed calculation has
        // to empty the layout as well as drop the result.
        t.shows_result = [](CaseWindow& w) {
            auto& c = static_cast<crane::CraneApp&>(w);
            return c.crane_result != nullptr || c.check_grid->count() > 0;
        };
        // A result tab is shown, so that the window calculates.
        t.prepare = [](CaseWindow& w) { static_cast<crane::CraneApp&>(w).nb->setCurrentIndex(1); };
        t.ext = ".crn";
    } else if (name == "slab") {
        t.make = [] { return std::make_unique<slab::SlabApp>(); };
        t.summary = [](CaseWindow& w) { return static_cast<slab::SlabApp&>(w).txt_info->toPlainText(); };
        // The slab window spreads its results over the judgement, the cells and two maps of
        // labels. Each is looked at, so that a single stale text after a bad entry fails the
        // probe.
        t.shows_result = [](CaseWindow& w) {
            auto& s = static_cast<slab::SlabApp&>(w);
            if (s.last_result() || !s.lbl_judge->text().isEmpty()) return true;
            for (const auto& [k, c] : s.cell)
                if (!c->text().isEmpty()) return true;
            return any_label_text(s.val) || any_label_text(s.verdict);
        };
        t.ext = ".rcs";
    } else if (name == "settle") {
        t.make = [] { return std::make_unique<settle::SettleApp>(); };
        t.summary = [](CaseWindow& w) { return static_cast<settle::SettleApp&>(w).lbl_conv->text(); };
        // Either table holding a row, or a text left in lbl_q, counts as a result even when
        // last_result() is already empty.
        t.shows_result = [](CaseWindow& w) {
            auto& s = static_cast<settle::SettleApp&>(w);
            return s.last_result() || s.tv_es->topLevelItemCount() > 0 || s.tv_his->topLevelItemCount() > 0 ||
                   !s.lbl_q->text().isEmpty();
        };
        // The data-file extension also ends the name check_kept saves under, here "kept.snk".
        t.ext = ".snk";
    } else {
        // Names other than the three above end here, so a new tool needs its own branch before
        // this one.
        t.make = [] { return std::make_unique<liq::LiqApp>(); };
        t.summary = [](CaseWindow& w) { return static_cast<liq::LiqApp&>(w).lbl_err->text(); };
        t.shows_result = [](CaseWindow& w) {
            auto& l = static_cast<liq::LiqApp&>(w);
            if (l.liq_result) return true;
            // Column 0 of the computed cells stands for its row: one row with text there means
            // that results are still on screen.
            for (int k = 0; k < l.grid->count(); ++k)
                if (!l.grid->computed(k, 0)->text().isEmpty()) return true;
            return false;
        };
        t.ext = ".liq";
    }
    return t;
}

// Used as both messages of the lz0 probe. Since they are equal, check_probe also expects the mark
// and the tooltip after the entry is emptied. The key counts rows from 0 and the message from 1.
const char* const LIQ_ROW = "土質データ No.1：深度・N 値・γ・Fc を数値で入力してください（Fc は空欄も可）";

}  // namespace

class UnreadToolFrameTest : public test::UnreadFamilyTest {
    Q_OBJECT

protected:
    test::UnreadTool tool(const QString& name) const override {
        // The crane calculates only while a result tab is shown; its picture shows the form.
        if (name == "crane form") {
            // Only prepare is replaced, so the window stays on the tab it opens with. That suits
            // grab_marked, which asks for a marked entry and no result; check_probe would need the
            // result tab.
            test::UnreadTool t = ::tool("crane");
            t.prepare = [](CaseWindow&) {};
            return t;
        }
        return ::tool(name);
    }
    std::vector<test::Probe> probes() const override {
        // check_probe puts the trimmed typed text in place of {text}: "12a" in the slab's t
        // expects "t の値が不正です：12a", while the emptied entry expects the message about dt+10mm.
        // Crane and settlement rows repeat one message, so there the mark is checked for the
        // emptied entry too.
        return {{"crane", "L0", "スパン1 L を数値で入力してください", "スパン1 L を数値で入力してください"},
                {"crane", "E", "ヤング係数 E を数値で入力してください", "ヤング係数 E を数値で入力してください"},
                {"crane", "ndiv", "検討断面の分割数 を数値で入力してください", "検討断面の分割数 を数値で入力してください"},
                {"slab", "t", "t の値が不正です：{text}", "t は dt+10mm より大きくしてください"},
                {"slab", "Lx", "Lx の値が不正です：{text}", "Lx は正の値を入力してください"},
                {"settle", "B", "短辺 B を数値で入力してください", "短辺 B を数値で入力してください"},
                {"settle", "n0", "地層 k=2 の N値 を数値で入力してください", "地層 k=2 の N値 を数値で入力してください"},
                {"liq", "M", "マグニチュード M を数値で入力してください", "マグニチュード Mを入力してください"},
                {"liq", "lz0", LIQ_ROW, LIQ_ROW}};
    }
    std::vector<test::Kept> kept() const override {
        // For the slab, _write must return false, the last prompt must contain the message with
        // "5OO" filled in, and the window must stay dirty. The other rows are reopened from the
        // saved file.
        return {{"crane", "L0", "スパン1 L を数値で入力してください"},
                // The slab file has no place for a text: saving is refused with the form's message.
                {"slab", "t", "t の値が不正です：{text}", false},
                {"settle", "B", "短辺 B を数値で入力してください"},
                {"liq", "M", "マグニチュード M を数値で入力してください"}};
    }
    std::vector<test::Picture> pictures() const override {
        // "6,0" has a comma where a decimal point would be, and "15O" ends in a letter; both must
        // leave the entry marked. "crane form" is a name that only tool() above knows.
        return {{"crane form", "L0", "6,0", "unread_frame_crane.png"}, {"slab", "t", "15O", "unread_frame_slab.png"}};
    }
};

QTEST_MAIN(UnreadToolFrameTest)
#include "tool_frame_test.moc"
