// The RC beam window's report, file and result views checked against the engine: a case the
// window cannot resolve still leaves the other cases in the report.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "common/conditions/judge.h"
#include "common/materials/conc_std.h"
#include "core/data_file.h"
#include "tests/support/test_support.h"
#include "tests/tools/beam_app/beam_window_fixture.h"
#include "tools/beam/beam_app.h"
#include "tools/beam/beam_calc.h"

using namespace torvi;
using namespace torvi::beam_app;
using test::write_file;

namespace {
ojson file_of(const ojson& c) { return ojson::object({{"app", "ZIDoru"}, {"version", 1}, {"cases", ojson::array({c})}}); }
}  // namespace

class BeamAppReviewTest : public QObject, test::BeamWindowFixture {
    Q_OBJECT

private slots:
    void init() { start(); }
    void cleanup() { stop(); }

    // A case whose concrete strength is not a number (as an edited file may hold) gives its own
    // error line; the cases around it are still written.
    void report_keeps_the_other_cases_when_one_cannot_be_resolved() {
        ojson a = beam::sample_case();
        a["title"] = "A1";
        ojson bad = beam::sample_case();
        bad["title"] = "B2";
        bad["Fc"] = "abc";
        ojson c = beam::sample_case();
        c["title"] = "C3";
        w->cases = {a, bad, c};
        QString h;
        try {
            h = w->build_report();
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QCOMPARE(h.count(QStringLiteral("<div class=\"case\">")), 2);
        const int b = h.indexOf(QStringLiteral("<h2>B2</h2>"));
        QVERIFY(b >= 0);
        QVERIFY(h.mid(b, 80).contains(QStringLiteral("入力エラー：")));
        QVERIFY(h.contains(QStringLiteral("<h2>C3</h2>")));
    }

    // A steel beam file holds cases of the same shape, but saving it here would write the RC
    // beam envelope over it: it is refused with the steel tool's name and the open data stay.
    void a_steel_beam_file_is_refused() {
        ojson d = file_of(beam::sample_case());
        d["app"] = "SBeam";
        const QString p = write_file(settings->dir, "steel.sbm", d);
        w->add_case();
        w->open_file(p);
        QCOMPARE(prompter->messages.back().text,
                 QStringLiteral("ファイルを開けませんでした。\n「Ziz・間柱の設計」のデータファイルです"));
        QCOMPARE(w->case_count(), 2);
        QVERIFY(w->path().isEmpty());
        QVERIFY(w->dirty());
    }

    // A case with no span at all cannot be shown: the file is refused and the open data stay.
    void a_case_without_spans_is_refused() {
        ojson c = beam::sample_case();
        c["spans"] = ojson::array();
        const QString p = write_file(settings->dir, "nospan.rcb", file_of(c));
        const auto before = w->cases;
        w->open_file(p);
        QCOMPARE(prompter->messages.size(), size_t(1));
        QCOMPARE(prompter->messages[0].kind, QStringLiteral("error"));
        QVERIFY(prompter->messages[0].text.startsWith(QStringLiteral("ファイルを開けませんでした。\n")));
        QVERIFY(w->cases == before);
        QVERIFY(w->path().isEmpty());
    }

    // A case whose concrete strength is text opens; the info line names the input error and the
    // file counts as unchanged.
    void a_case_with_a_bad_strength_opens_with_an_input_error() {
        ojson c = beam::sample_case();
        c["Fc"] = "abc";
        const QString p = write_file(settings->dir, "badfc.rcb", file_of(c));
        try {
            w->open_file(p);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QCOMPARE(w->path(), p);
        QVERIFY(!w->dirty());
        QCOMPARE(w->windowTitle(), QStringLiteral("badfc.rcb - 小梁の設計"));
        QVERIFY(w->lbl_info->text().startsWith(QStringLiteral("入力エラー：")));
    }

    // With two tool windows open, F5 recalculates the active one.
    void f5_reaches_the_active_window_when_two_are_open() {
        BeamApp other;
        other.init(QString());
        w->show();
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        const int a = w->recalc_count, b = other.recalc_count;
        QTest::keyClick(w.get(), Qt::Key_F5);
        QCOMPARE(w->recalc_count, a + 1);
        QCOMPARE(other.recalc_count, b);
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTest::keyClick(&other, Qt::Key_F5);
        QCOMPARE(other.recalc_count, b + 1);
        QCOMPARE(w->recalc_count, a + 1);
    }
};

QTEST_MAIN(BeamAppReviewTest)
#include "beam_app_review_test.moc"
