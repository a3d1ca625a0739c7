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
    return !s.isEmpty() && !s.contains(QStringLiteral("入力エラーのため計算できません"));
}

test::UnreadTool tool(const QString& name) {
    test::UnreadTool t;
    if (name == "beam") {
        t.make = [] { return std::make_unique<beam_app::BeamApp>(); };
        t.entry = [](CaseWindow& cw, const QString& key) -> QWidget* {
            auto& w = static_cast<beam_app::BeamApp&>(cw);
            if (key == "span0.L") return w.span_entries[0][0];
            const auto* v = w.bvar(key);
            return v ? v->widget : nullptr;
        };
        t.shows_result = [](CaseWindow& cw) {
            auto& w = static_cast<beam_app::BeamApp&>(cw);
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
    t.summary = [](CaseWindow& cw) { return static_cast<beam_app::BeamApp&>(cw).lbl_info->text(); };
    return t;
}

}  // namespace

class UnreadBeamWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { home_ = std::make_unique<test::TempSettings>(); }
    void cleanupTestCase() { home_.reset(); }

    void entryThatDoesNotRead_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");  // for a text that does not read
        QTest::addColumn<QString>("blank");    // for the emptied entry
        QTest::newRow("beam L") << "beam" << "span0.L" << "X8-X9 L を確認してください" << "1番目の梁の L・B・D を確認してください";
        QTest::newRow("beam 固定度") << "beam" << "fix_L" << "固定度 左端 を確認してください" << "固定度 左端 を確認してください";
        QTest::newRow("sbeam L") << "sbeam" << "span0.L" << "1-2 L を確認してください" << "1番目の梁の L・B・D を確認してください";
        // An emptied lb is the span length (no bracing given).
        QTest::newRow("sbeam lb") << "sbeam" << "span0.lb" << "1-2 lb を確認してください" << test::BLANK_READS;
    }
    void entryThatDoesNotRead() {
        QFETCH(QString, tool);
        QFETCH(QString, key);
        QFETCH(QString, message);
        QFETCH(QString, blank);
        test::check_probe(::tool(tool), key, message, blank);
    }

    void typedTextStaysWithItsCase_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("beam") << "beam" << "fix_L" << "固定度 左端 を確認してください";
        QTest::newRow("sbeam") << "sbeam" << "span0.L" << "1-2 L を確認してください";
    }
    void typedTextStaysWithItsCase() {
        QFETCH(QString, tool);
        QFETCH(QString, key);
        QFETCH(QString, message);
        QTemporaryDir dir;
        test::check_kept(::tool(tool), key, message, true, dir.path());
    }

    void grabsAMarkedEntry() { test::grab_marked(::tool("sbeam"), "span0.L", "3.6m", "unread_beam_sbeam.png"); }

private:
    std::unique_ptr<test::TempSettings> home_;
};

QTEST_MAIN(UnreadBeamWindowsTest)
#include "beam_windows_test.moc"
