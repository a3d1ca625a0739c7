// What the user sees: the pressed look of the shown span's button, and the texts of the windows
// in the suite's own words (tool names, captions, messages).
#include <functional>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include "common/screen.h"
#include "core/input_error.h"
#include "launcher/tool_mode.h"
#include "tests/support/test_support.h"
#include "tools/beam/beam_app.h"
#include "tools/rcjoint/ss7_csv.h"
#include "tools/sbeam/sbeam_app.h"
#include "tools/slab/slab_calc.h"

using namespace torvi;

namespace {

// A window of the tool `key`, built and shown as tool mode builds it; closed without questions.
struct Shown {
    // Builds the window through the tool registry's own factory for `key`. `w` is null when the
    // build fails, and `cw` is also null when the window is not a CaseWindow, so a test that goes
    // through `cw` needs a key whose window is one.
    explicit Shown(const QString& key) {
        w = tool_mode::build_tool(key, {}, tool_mode::registry().at(key));
        cw = dynamic_cast<CaseWindow*>(w);
        // The null check comes first because build_tool returns null when the factory throws. The
        // wait runs the event loop until the window is on screen, so a later grab has something
        // painted to show.
        exposed = w && QTest::qWaitForWindowExposed(w);
    }
    ~Shown() {
        // The flag is cleared before the delete, while the window still exists. Both pointers name
        // one object, so `w` alone is deleted.
        if (cw) cw->set_dirty(false);
        delete w;
    }
    QMainWindow* w = nullptr;
    CaseWindow* cw = nullptr;
    bool exposed = false;
};

// Writes `bytes` to a temporary file, opens it in a window of the tool `key` and returns the last
// message shown. The result is empty when nothing was reported or the file could not be written,
// and then the row's comparison fails.
QString open_message(const QString& key, const QByteArray& bytes) {
    // Declared before the window, so it is already recording while the window is built and is
    // still there when the window is destroyed.
    test::RecordingPrompter prompts;
    Shown s(key);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data.json"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    // Closing flushes the buffered bytes; without it the window could read an incomplete file.
    f.close();
    s.cw->open_file(file);
    return prompts.messages.empty() ? QString() : prompts.messages.back().text;
}

// Gives the message with which the slab input rejects a stored case, or an empty string when the
// case is accepted. An exception that is not an InputError, such as one for malformed JSON, passes
// through to the test.
QString input_error(const char* json) {
    try {
        slab::SlabInput::from_dict(ojson::parse(json));
    } catch (const InputError& e) {
        return e.message();
    }
    return {};
}

// One row of the text table. `shown` is a function, so its window is built when the row runs and
// is gone again before the next one. With `prefix` set, the shown text has to start with
// `expected` instead of being equal to it.
struct Text {
    const char* what;
    std::function<QString()> shown;
    QString expected;
    bool prefix = false;  // the system's own detail follows
};

const std::vector<Text>& texts() {
    // Built once, at the first call, and constant afterwards, so a row's index means the same row
    // in the data slot and in the test slot.
    static const std::vector<Text> rows = {
        {"steel mark window title",
         [] {
             Shown s(QStringLiteral("sbeam"));
             // The cast holds because the key "sbeam" builds an SBeamApp. The title is returned as
             // a QString of its own, so it outlives the window that `s` deletes on return.
             return static_cast<sbeam_app::SBeamApp*>(s.w)->_mark_win->windowTitle();
         },
         QStringLiteral("整合確認 - Ziz・間柱の設計")},
        {"RC mark window title",
         [] {
             Shown s(QStringLiteral("beam"));
             return static_cast<beam_app::BeamApp*>(s.w)->_mark_win->windowTitle();
         },
         QStringLiteral("整合確認 - 小梁の設計")},
        {"steel member box caption",
         [] {
             Shown s(QStringLiteral("sbeam"));
             // Looked up by object name; if the box is missing, the empty result fails the row
             // instead of crashing the test.
             auto* box = s.w->findChild<QGroupBox*>(QStringLiteral("member_box"));
             return box ? box->title() : QString();
         },
         QStringLiteral("部材・端部ボルト（この梁）")},
        {"steel print check in the span-selector row",
         [] {
             Shown s(QStringLiteral("sbeam"));
             auto* app = static_cast<sbeam_app::SBeamApp*>(s.w);
             // The row's caption, when the check stands in the row of the result tab's span buttons.
             QWidget* row = app->span_btn_frames.back()->parentWidget();
             // A check box standing in another row gives an empty text, so this row tests the
             // position as well as the wording.
             if (app->sv_print->parentWidget() != row) return QString();
             // Direct children only: a label nested inside one of the row's own widgets must not
             // be taken for the caption.
             auto* caption = row->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
             return caption ? caption->text() + QStringLiteral("｜") + app->sv_print->text() : QString();
         },
         QStringLiteral("梁の位置｜この梁の断面計算結果を印刷する")},
        {"new blank steel case",
         [] {
             test::RecordingPrompter prompts;
             Shown s(QStringLiteral("sbeam"));
             s.cw->add_case();
             // The label is read after this second step, so it carries the result of calculating
             // the new case, whose first beam has no usable L yet.
             s.cw->recalc();
             return static_cast<sbeam_app::SBeamApp*>(s.w)->lbl_info->text();
         },
         QStringLiteral("入力エラー：1番目の梁の L を確認してください")},
        {"joint standard: both",
         [] {
             Shown s(QStringLiteral("rcjoint"));
             auto* rb = s.w->findChild<QRadioButton*>(QStringLiteral("std:両方"));
             return rb ? rb->text() : QString();
         },
         QStringLiteral("両方の検討を行う")},
        {"RC beam file without cases", [] { return open_message(QStringLiteral("beam"), R"({"app": "ZIDoru"})"); },
         QStringLiteral("ファイルを開けませんでした。\n検討データがありません")},
        {"steel file without cases", [] { return open_message(QStringLiteral("sbeam"), R"({"app": "SBeam"})"); },
         QStringLiteral("ファイルを開けませんでした。\n検討データがありません")},
        {"bond file without cases", [] { return open_message(QStringLiteral("bond"), R"({"app": "RCBond"})"); },
         QStringLiteral("ファイルを開けませんでした。\n検討データがありません")},
        {"slab file without cases", [] { return open_message(QStringLiteral("slab"), R"({"app": "ZIVuvi"})"); },
         QStringLiteral("ファイルを開けませんでした。\n検討データがありません")},
        {"joint file without cases", [] { return open_message(QStringLiteral("rcjoint"), R"({"app": "RCJoint"})"); },
         QStringLiteral("ファイルを開けませんでした。\n検討データがありません")},
        {"slab bars of a stored case",
         [] { return input_error(R"({"title": "A", "bars": {"短辺端部": ["D10", 200]}})"); },
         QStringLiteral("検討データ「A」の 配筋「短辺中央」 を確認してください")},
        {"slab dt of a stored case", [] { return input_error(R"({"title": "A", "dt_top": "x"})"); },
         QStringLiteral("検討データ「A」の dt（上1段） を確認してください")},
        {"data file not found",
         [] {
             test::RecordingPrompter prompts;
             Shown s(QStringLiteral("settle"));
             s.cw->open_file(QStringLiteral("/nonexistent/missing.snk"));
             return prompts.messages.empty() ? QString() : prompts.messages.back().text;
         },
         QStringLiteral("ファイルを開けませんでした。\nファイルが見つかりません（"), true},
        {"SS7 file not found",
         [] {
             // Needs no window, as the reader throws by itself. Should it not throw, the empty
             // string returned below does not start with the expected text and the row fails.
             try {
                 rcjoint::read_csv_file(QStringLiteral("/nonexistent/missing.csv"));
             } catch (const InputError& e) {
                 return e.message();
             }
             return QString();
         },
         QStringLiteral("missing.csv：ファイルが見つかりません（"), true},
    };
    return rows;
}

// The colour at the middle of `b`, a little left of its text.
QColor face(const QImage& grab, QAbstractButton* b, QWidget* in) {
    // `grab` must be a picture of `in`, and `in` an ancestor of `b`, or the mapped point hits the
    // wrong pixel. A button at (80, 2) in the row with height 24 is sampled at (84, 14).
    const QPoint p = b->mapTo(in, QPoint(4, b->height() / 2));
    return grab.pixelColor(p);
}

}  // namespace

class SuiteWordsTest : public QObject {
    Q_OBJECT
private slots:
    // The shown span's button looks pressed: its face differs from the other buttons' in a grab,
    // in the RC and the steel beam windows.
    void checkedSpanButtonStandsOut_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("beam") << "beam";
        QTest::newRow("sbeam") << "sbeam";
    }
    void checkedSpanButtonStandsOut() {
        QFETCH(QString, key);
        test::RecordingPrompter prompts;
        Shown s(key);
        QVERIFY(s.exposed);
        // Used for both keys, so it holds only while the steel window's class derives from BeamApp
        // too.
        auto* app = static_cast<beam_app::BeamApp*>(s.w);
        QVERIFY(app->nspans() >= 1);
        if (app->nspans() < 3) {
            // Copies of the last span fill the case up to three: a case with one span gets two
            // copies. This needs at least one span to copy, which the check above ensures.
            // load_case then brings the changed data into the window.
            ojson& c = app->cases[0];
            while (c["spans"].size() < 3) c["spans"].push_back(c["spans"].back());
            app->load_case();
        }
        // The middle span is chosen so that buttons 0 and 2 are both unpressed and can be compared
        // with each other.
        app->select_span(1);
        QTest::qWait(20);
        // Groups and frames are parallel lists: the buttons of group f stand in frame f.
        for (size_t f = 0; f < app->span_btn_groups.size(); ++f) {
            QButtonGroup* grp = app->span_btn_groups[f];
            QWidget* row = app->span_btn_frames[f];
            const QList<QAbstractButton*> buttons = grp->buttons();
            QVERIFY(buttons.size() >= 3);
            QVERIFY(grp->button(1)->isChecked());
            const QImage grab = row->grab().toImage();
            const QColor on = face(grab, grp->button(1), row);
            const QColor off0 = face(grab, grp->button(0), row), off2 = face(grab, grp->button(2), row);
            // The unpressed faces must agree first; only then can a different colour on button 1
            // be put down to its being pressed.
            QCOMPARE(off0, off2);
            QVERIFY2(on != off0, qPrintable(on.name() + " " + off0.name()));
            // Well apart, not a shade: the pressed face is the theme's indigo.
            QVERIFY(std::abs(on.lightness() - off0.lightness()) > 60);
            // The name depends on the key alone, so a later row would overwrite the picture of the
            // first.
            if (f == 0) QVERIFY(grab.save(test::screenshot_path(QStringLiteral("span_buttons_%1.png").arg(key))));
        }
    }

    void textsInTheSuitesWords_data() {
        QTest::addColumn<int>("row");
        // The test data carries just the index, and the test slot fetches the row from texts()
        // again. The function objects therefore never pass through Qt's test table.
        for (size_t i = 0; i < texts().size(); ++i) QTest::newRow(texts()[i].what) << int(i);
    }
    void textsInTheSuitesWords() {
        QFETCH(int, row);
        const Text& t = texts()[size_t(row)];
        const QString shown = t.shown();
        // A prefix row prints the whole text on failure, including the system's part that is not
        // compared.
        if (t.prefix) QVERIFY2(shown.startsWith(t.expected), qPrintable(shown));
        else QCOMPARE(shown, t.expected);
    }
};

// Creates the application object before any slot runs, which the windows need. The moc include
// after it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(SuiteWordsTest)
#include "suite_words_test.moc"
