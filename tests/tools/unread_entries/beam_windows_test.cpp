// The RC and steel beam windows: an entry that does not read after a good value, and the typed
// text kept with its case.
#include <QLabel>
#include <QTextEdit>
#include <QTreeWidget>

#include "tests/tools/unread_entries/unread_entries.h"
#include "tools/beam/beam_app.h"
#include "tools/sbeam/sbeam_app.h"

using namespace torvi;

namespace {

// The process tab holds calculated lines (not the line that says there is no calculation).
bool process_shown(const QTextEdit* t) {
    const QString s = t->toPlainText();
    // An empty text counts as no calculation too, so a tab that was cleared and a tab that holds
    // only the error line both give false.
    return !s.isEmpty() && !s.contains(QStringLiteral("入力エラーのため計算できません"));
}

// Builds the RC window for "beam" and the steel window for other names. The accessors cast without
// a check, so they work only on a window that came from the same UnreadTool's make.
test::UnreadTool tool(const QString& name) {
    test::UnreadTool t;
    if (name == "beam") {
        t.make = [] { return std::make_unique<beam_app::BeamApp>(); };
        t.entry = [](CaseWindow& cw, const QString& key) -> QWidget* {
            auto& w = static_cast<beam_app::BeamApp&>(cw);
            // Span lengths are reached by row and column, not through bvar; the index needs a
            // first span in the shown case.
            if (key == "span0.L") return w.span_entries[0][0];
            const auto* v = w.bvar(key);
            // An unknown key gives null, which check_probe reports together with the key.
            return v ? v->widget : nullptr;
        };
        t.shows_result = [](CaseWindow& cw) {
            auto& w = static_cast<beam_app::BeamApp&>(cw);
            // One leftover among the three is enough for true, so after a bad entry the result,
            // the table and the process text must all be gone.
            return w.calc.has_value() || w.tv_res->topLevelItemCount() > 0 || process_shown(w.txt_proc);
        };
        t.ext = ".rcb";
    } else {
        t.make = [] { return std::make_unique<sbeam_app::SBeamApp>(); };
        t.entry = [](CaseWindow& cw, const QString& key) -> QWidget* {
            auto& w = static_cast<sbeam_app::SBeamApp&>(cw);
            if (key == "span0.L") return w.v_span_rows[0][0];
            if (key == "span0.lb") return w.v_span_rows[0][1];
            if (key == "N") return w.e_N;
            const auto* v = w.bvar(key);
            return v ? v->widget : nullptr;
        };
        t.shows_result = [](CaseWindow& cw) {
            auto& w = static_cast<sbeam_app::SBeamApp&>(cw);
            return w.sresult.has_value() || w.tv_res->topLevelItemCount() > 0 || process_shown(w.txt_proc);
        };
        t.ext = ".sbm";
    }
    // Both tools share this accessor, so the cast needs the steel window to be a BeamApp as well.
    t.summary = [](CaseWindow& cw) { return static_cast<beam_app::BeamApp&>(cw).lbl_info->text(); };
    return t;
}

}  // namespace

class UnreadBeamWindowsTest : public test::UnreadFamilyTest {
    Q_OBJECT

protected:
    // The :: is needed: a plain tool(name) here would find this member and call itself without
    // end.
    test::UnreadTool tool(const QString& name) const override { return ::tool(name); }
    std::vector<test::Probe> probes() const override {
        // Typing "5OO" into span0.L must give the X8-X9 message, and emptying it the one about the
        // first beam. Where the two differ, check_probe skips the mark on the emptied entry; for
        // fix_L they are equal, so the mark is checked there too.
        return {{"beam", "span0.L", "X8-X9 L を確認してください", "1番目の梁の L・B・D を確認してください"},
                {"beam", "fix_L", "固定度 左端 を確認してください", "固定度 左端 を確認してください"},
                {"sbeam", "span0.L", "1-2 L を確認してください", "1番目の梁の L を確認してください"},
                // An emptied lb is the span length (no bracing given).
                {"sbeam", "span0.lb", "1-2 lb を確認してください", "(reads)"}};
    }
    std::vector<test::Kept> kept() const override {
        // Both rows leave `saves` at true, so the text must survive writing and reopening the
        // file.
        return {{"beam", "fix_L", "固定度 左端 を確認してください"}, {"sbeam", "span0.L", "1-2 L を確認してください"}};
    }
    std::vector<test::Picture> pictures() const override { return {{"sbeam", "span0.L", "3.6m", "unread_beam_sbeam.png"}}; }
};

QTEST_MAIN(UnreadBeamWindowsTest)
#include "beam_windows_test.moc"
