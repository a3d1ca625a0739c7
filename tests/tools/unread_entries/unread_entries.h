// The rule every window keeps for an entry whose text does not read, checked the same way for
// each tool of a frame family: a table of entries, each typed with texts that do not read after a
// good value, then with the good value again; and the typed text kept through the case commands
// and the data file.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "common/case_window.h"
#include "common/entry_mark.h"
#include "common/pdf_doc.h"
#include "common/print_settings.h"
#include "core/text.h"
#include "tests/support/test_support.h"

namespace torvi::test {

// What a family test needs of one tool window.
struct UnreadTool {
    std::function<std::unique_ptr<CaseWindow>()> make;  // constructed, not initialised
    // The entry of a probe key.
    std::function<QWidget*(CaseWindow&, const QString& key)> entry;
    // The line that shows the summary or the input error.
    std::function<QString(CaseWindow&)> summary;
    // Whether any result table, value or drawing of a calculation is on screen.
    std::function<bool(CaseWindow&)> shows_result;
    // Runs before the first probe (a tab to show, a timer to let run).
    std::function<void(CaseWindow&)> prepare = [](CaseWindow&) {};
    QString ext;  // data-file extension
    // The summary reads "入力エラー：" and the message, unless the tool words it otherwise.
    std::function<QString(const QString& message)> summary_of = [](const QString& m) {
        return QStringLiteral("入力エラー：") + m;
    };
};

inline QLineEdit* line_of(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e;
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->lineEdit();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return s->findChild<QLineEdit*>();
    return nullptr;
}

// Types a new content as the user does: everything selected and deleted, then the keys.
inline void type_into(QWidget* w, const QString& text) {
    QLineEdit* e = line_of(w);
    QVERIFY(e);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    if (!text.isEmpty()) QTest::keyClicks(e, text);
}

// The expected message with {text} replaced by the trimmed typed text.
inline QString expected(const QString& pattern, const QString& text) {
    QString m = pattern;
    return m.replace(QStringLiteral("{text}"), text.trimmed());
}

// The blank message of an entry whose emptied text reads (as 0).
inline const QString BLANK_READS = QStringLiteral("(reads)");

// The window of the tool with its sample case, shown and prepared.
inline std::unique_ptr<CaseWindow> open_tool(const UnreadTool& t, const QString& path = {}) {
    std::unique_ptr<CaseWindow> w = t.make();
    w->init(path);
    w->show();
    t.prepare(*w);
    return w;
}

// One probe: typing each text that does not read after the good value gives the summary naming the
// field, no result, a marked entry and the report's error block; the good value brings all back.
inline void check_probe(const UnreadTool& t, const QString& key, const QString& message, const QString& blank) {
    RecordingPrompter rp;
    std::unique_ptr<CaseWindow> w = open_tool(t);
    QWidget* e = t.entry(*w, key);
    QVERIFY2(e, qPrintable(key));
    // The good value is the one the sample case shows.
    const QString good = line_of(e)->text();
    QVERIFY2(!good.isEmpty(), qPrintable(key));
    type_into(e, good);
    w->recalc();
    QVERIFY2(t.shows_result(*w), qPrintable(key + " " + good));
    const QString good_summary = t.summary(*w);
    QVERIFY2(!good_summary.startsWith(QStringLiteral("入力エラー")), qPrintable(good_summary));
    for (const QString& bad : {QStringLiteral("5OO"), QStringLiteral("12a"), QStringLiteral("1,0"), QString()}) {
        const QString m = expected(bad.isEmpty() ? blank : message, bad);
        const QString where = key + " 「" + bad + "」";
        type_into(e, bad);
        w->recalc();
        // An emptied entry that stands for 0 (an axial force) is a value like any other.
        if (bad.isEmpty() && blank == BLANK_READS) {
            QVERIFY2(!t.summary(*w).startsWith(QStringLiteral("入力エラー")), qPrintable(t.summary(*w)));
            QVERIFY2(t.shows_result(*w), qPrintable(where));
            QVERIFY(!entry_mark::is_marked(e));
            continue;
        }
        QCOMPARE(t.summary(*w), t.summary_of(m));
        QVERIFY2(!t.shows_result(*w), qPrintable(where));
        QVERIFY2(w->result.is_null(), qPrintable(where));
        const QString html = w->build_report();
        QVERIFY2(html.contains(QStringLiteral("入力エラー：") + html_escape(m)), qPrintable(where));
        // The entry itself is marked while its own text does not read (an emptied entry that
        // reads as 0 is the engine's to refuse).
        if (bad.isEmpty() && blank != message) continue;
        QVERIFY2(entry_mark::is_marked(e), qPrintable(where));
        QVERIFY2(e->toolTip().endsWith(QStringLiteral(" を数値で入力してください")), qPrintable(e->toolTip()));
        QCOMPARE(line_of(e)->text(), bad);
    }
    type_into(e, good);
    w->recalc();
    QCOMPARE(t.summary(*w), good_summary);
    QVERIFY2(t.shows_result(*w), qPrintable(key));
    QVERIFY(!entry_mark::is_marked(e));
    QVERIFY(!w->build_report().contains(QStringLiteral("入力エラー：") + html_escape(expected(message, QStringLiteral("5OO")))));
}

// The typed text stays with its case: 新規 and ◀ come back to it, 出力 prints its error, and the
// saved file opens with the same text and the same error. `saves` false: the tool refuses to save
// a case holding such an entry, with the message.
inline void check_kept(const UnreadTool& t, const QString& key, const QString& message, bool saves, const QString& dir) {
    RecordingPrompter rp;
    std::unique_ptr<CaseWindow> w = open_tool(t);
    const QString bad = QStringLiteral("5OO");
    const QString m = expected(message, bad);
    type_into(t.entry(*w, key), bad);
    w->recalc();
    QCOMPARE(t.summary(*w), t.summary_of(m));
    const int n = w->case_count();
    w->add_case();
    QCOMPARE(w->idx(), n);
    w->goto_case(0);
    QCOMPARE(line_of(t.entry(*w, key))->text(), bad);
    // 複製 of the case copies the typed text with it.
    rp.choice_answers.push_back(0);
    w->dup_case();
    QCOMPARE(w->idx(), n + 1);
    QCOMPARE(line_of(t.entry(*w, key))->text(), bad);
    w->goto_case(0);
    w->recalc();
    QCOMPARE(t.summary(*w), t.summary_of(m));
    QVERIFY(!t.shows_result(*w));
    QVERIFY(entry_mark::is_marked(t.entry(*w, key)));
    // The report of the first case is its error, whichever case is shown.
    w->goto_case(n);
    QVERIFY(w->build_report().contains(QStringLiteral("入力エラー：") + html_escape(m)));
    w->goto_case(0);
    const QString path = dir + QStringLiteral("/kept") + t.ext;
    const bool written = w->_write(path);
    if (!saves) {
        QVERIFY(!written);
        QVERIFY(!rp.messages.empty());
        QVERIFY2(rp.messages.back().text.contains(m), qPrintable(rp.messages.back().text));
        QVERIFY(w->dirty());
        return;
    }
    QVERIFY(written);
    QVERIFY(!w->dirty());
    std::unique_ptr<CaseWindow> again = open_tool(t, path);
    QCOMPARE(again->case_count(), n + 2);
    QCOMPARE(line_of(t.entry(*again, key))->text(), bad);
    again->recalc();
    QCOMPARE(t.summary(*again), t.summary_of(m));
    QVERIFY(!t.shows_result(*again));
    QVERIFY(!again->dirty());
}

// A picture of the window with one marked entry (its tab shown, the pointer's tooltip aside),
// written to the screenshots folder under `name` to be looked at.
inline void grab_marked(const UnreadTool& t, const QString& key, const QString& text, const QString& name) {
    RecordingPrompter rp;
    std::unique_ptr<CaseWindow> w = open_tool(t);
    QWidget* e = t.entry(*w, key);
    QVERIFY(e);
    type_into(e, text);
    w->recalc();
    QVERIFY(entry_mark::is_marked(e));
    // The tabs on the way to the entry are brought to the front.
    for (QWidget* p = e; p; p = p->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(p->parentWidget())) stack->setCurrentWidget(p);
    QApplication::processEvents();
    QApplication::processEvents();
    QVERIFY(w->window()->grab().save(screenshot_path(name)));
    // The report as it prints: the first page, with the case's error block.
    if (QStandardPaths::findExecutable("chromium").isEmpty() && QStandardPaths::findExecutable("google-chrome").isEmpty())
        return;
    QTemporaryDir d;
    auto doc = report_pdf(print_settings::apply(w->build_report()), d, QStringLiteral("unread"));
    QVERIFY(doc);
    QVERIFY(doc->render(0, 1.0).save(screenshot_path(QString(name).replace(QStringLiteral(".png"), QStringLiteral("_report.png")))));
}

// An entry of a tool to type texts into that do not read: its message for a text ({text}: the
// trimmed text) and for the emptied entry (BLANK_READS when that reads as 0).
struct Probe {
    const char* tool;
    const char* key;
    const char* message;
    const char* blank;
};
// An entry whose typed text must stay with its case; `saves` false: the tool refuses to save it.
struct Kept {
    const char* tool;
    const char* key;
    const char* message;
    bool saves = true;
};
// A picture to take: tool, entry, the text typed, the file name.
struct Picture {
    const char* tool;
    const char* key;
    const char* text;
    const char* name;
};

// The test of one family of windows: the family gives its tools and tables.
class UnreadFamilyTest : public QObject {
    Q_OBJECT

protected:
    virtual UnreadTool tool(const QString& name) const = 0;
    virtual std::vector<Probe> probes() const = 0;
    virtual std::vector<Kept> kept() const = 0;
    virtual std::vector<Picture> pictures() const = 0;

private slots:
    void initTestCase() { home_ = std::make_unique<TempSettings>(); }
    void cleanupTestCase() { home_.reset(); }

    void entryThatDoesNotRead_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("blank");
        for (const Probe& p : probes())
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(p.tool, p.key)))
                << QString(p.tool) << QString(p.key) << QString::fromUtf8(p.message) << QString::fromUtf8(p.blank);
    }
    void entryThatDoesNotRead() {
        QFETCH(QString, tool);
        QFETCH(QString, key);
        QFETCH(QString, message);
        QFETCH(QString, blank);
        check_probe(this->tool(tool), key, message, blank);
    }

    void typedTextStaysWithItsCase_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("saves");
        for (const Kept& k : kept())
            QTest::newRow(k.tool) << QString(k.tool) << QString(k.key) << QString::fromUtf8(k.message) << k.saves;
    }
    void typedTextStaysWithItsCase() {
        QFETCH(QString, tool);
        QFETCH(QString, key);
        QFETCH(QString, message);
        QFETCH(bool, saves);
        QTemporaryDir dir;
        check_kept(this->tool(tool), key, message, saves, dir.path());
    }

    void grabsAMarkedEntry() {
        for (const Picture& p : pictures()) {
            grab_marked(tool(p.tool), p.key, QString::fromUtf8(p.text), p.name);
            if (QTest::currentTestFailed()) return;
        }
    }

private:
    std::unique_ptr<TempSettings> home_;
};

}  // namespace torvi::test
