// What every tool window's offscreen test does the same way: the per-test state of a window
// (settings home, prompter, window, temporary folder), the build through the launcher's table
// as tool mode does it, the launcher's tile and 開く command with a recording starter, and the
// start on a data file that does not read. The checks stop at the first failure: a caller that
// goes on after one returns when QTest::currentTestFailed().
#pragma once
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QFrame>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QtTest>

#include "launcher/suite_window.h"
#include "launcher/tool_mode.h"
#include "tests/support/test_support.h"

namespace torvi::test {

// The state a window test builds afresh for every test function: make it in init(), drop it in
// cleanup() (the window first, so that it closes while its settings home still stands).
template <class App>
struct WindowState {
    std::unique_ptr<TempSettings> home;
    std::unique_ptr<RecordingPrompter> rp;
    std::unique_ptr<App> w;
    std::unique_ptr<QTemporaryDir> dir;

    void make_state() {
        home = std::make_unique<TempSettings>();
        rp = std::make_unique<RecordingPrompter>();
        dir = std::make_unique<QTemporaryDir>();
    }
    void drop_state() {
        w.reset();
        rp.reset();
        home.reset();
        dir.reset();
    }
    // Opens the window on the file (none: the sample case) and shows it.
    App& open(const QString& path = {}) {
        w = std::make_unique<App>();
        w->init(path);
        w->show();
        return *w;
    }
    // Writes the bytes to a file of the temporary folder; its path.
    QString file(const QString& name, const QByteArray& bytes) const {
        const QString p = dir->filePath(name);
        write_bytes(p, bytes);
        return p;
    }
};

// The window of the tool `key` built as tool mode builds it from the launcher's table, on the
// file (none: the sample cases); empty when the table lacks the tool or the window is no App.
template <class App>
void build_from_registry(const QString& key, const QString& path, std::unique_ptr<App>& out) {
    out.reset();
    const auto& reg = tool_mode::registry();
    QVERIFY(reg.count(key));
    std::unique_ptr<QMainWindow> hold(tool_mode::build_tool(key, path, reg.at(key)));
    QVERIFY(hold);
    QVERIFY(qobject_cast<App*>(hold.get()));
    out.reset(static_cast<App*>(hold.release()));
}

// Restores the launcher's own starter however the test leaves.
struct StarterReset {
    ~StarterReset() { set_tool_starter({}); }
};

// The launcher's tile of `key` starts the tool without a file; with a file name, the 開く
// command given a file of that name starts the same tool on it. The starter only records.
inline void check_launcher_starts(const QString& key, const QString& file_name = {}) {
    ScopedEnv site("TORVI_SITE_URL", QString());
    RecordingPrompter rp;
    std::vector<std::pair<QString, QString>> started;
    StarterReset reset;
    set_tool_starter([&](const QString& k, const QString& path, const std::optional<tool_mode::Near>&,
                         QObject*) -> QProcess* {
        started.push_back({k, path});
        return nullptr;
    });
    Suite s;
    s.show();
    auto* tile = s.findChild<QFrame*>("tile_" + key);
    QVERIFY(tile);
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_COMPARE(started.size(), size_t(1));
    QCOMPARE(started[0], (std::pair<QString, QString>{key, QString()}));
    if (file_name.isEmpty()) return;
    QTemporaryDir d;
    const QString f = d.filePath(file_name);
    rp.file_answers = {f};
    s.open_file();
    QTRY_COMPARE(started.size(), size_t(2));
    QCOMPARE(started[1].first, key);
    QCOMPARE(started[1].second, f);
}

// What a start on a file that does not read must show.
struct KeptSample {
    QString first_title;                  // the first sample case's title
    std::optional<int> cases;             // how many sample cases, where the test counts them
    std::optional<QString> message_title; // the message's title, where the test names it
};

// Tool mode on a data file (`ext`) that does not read: the window still opens with its sample
// cases and without a file, after one message saying the file could not be opened. `rp` records
// the messages; the window is left in `out` for further checks.
template <class App>
void check_unreadable_file_keeps_the_sample(const QString& key, const QString& ext, RecordingPrompter& rp,
                                            const KeptSample& kept, std::unique_ptr<App>& out) {
    QTemporaryDir d;
    const QString p = d.filePath("壊れ." + ext);
    QVERIFY(write_bytes(p, "{\"cases\": [1, 2"));
    build_from_registry<App>(key, p, out);
    if (QTest::currentTestFailed()) return;
    App* w = out.get();
    if (kept.cases) QCOMPARE(w->case_count(), *kept.cases);
    QCOMPARE(w->case_title(0), kept.first_title);
    QVERIFY(w->path().isEmpty());
    QCOMPARE(rp.messages.size(), size_t(1));
    if (kept.message_title) QCOMPARE(rp.messages[0].title, *kept.message_title);
    QVERIFY(rp.messages[0].text.startsWith("ファイルを開けませんでした。\n"));
}

}  // namespace torvi::test
