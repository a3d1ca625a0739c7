#include "launcher/tool_mode.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QMainWindow>
#include <QProcess>
#include <QWidget>

#include "tests/support/test_support.h"

using namespace torvi;
using namespace torvi::tool_mode;

struct PlaceCase {
    Near launcher;
    int w, h;
    int x, y;
};

TEST(Placement, BesideTheLauncherThenClamped) {
    const int L = 0, T = 0, R = 1920, B = 1040;
    const PlaceCase cases[] = {
        {{100, 50, 300, 400}, 1180, 720, 408, 50},   // right of the launcher
        {{1500, 50, 300, 400}, 1180, 720, 312, 50},  // left of it
        {{500, 50, 300, 400}, 1300, 720, 540, 90},   // neither side: over it, offset 40
        {{500, 50, 300, 400}, 1900, 720, 12, 90},    // clamped to R - w - 8
        {{100, 50, 300, 400}, 1180, 2000, 408, 0},   // taller than the work area: top at T
        {{100, 600, 300, 400}, 1180, 720, 408, 288}, // kept above the bottom allowance
    };
    for (const auto& c : cases) {
        const QPoint p = place_beside(c.launcher, c.w, c.h, L, T, R, B);
        EXPECT_EQ(p, QPoint(c.x, c.y)) << c.launcher[0] << " w " << c.w;
    }
    // Negative coordinates of a monitor left of the main one are kept.
    EXPECT_EQ(place_beside({-1800, 10, 300, 400}, 800, 600, -1920, 0, 0, 1040), QPoint(-1492, 10));
}

TEST(Placement, ParsesQxNear) {
    EXPECT_EQ(parse_near("10.7,20,300,400"), (Near{10, 20, 300, 400}));
    EXPECT_EQ(parse_near("-5.9,0,1,2"), (Near{-5, 0, 1, 2}));
    EXPECT_FALSE(parse_near("10,20,300"));
    EXPECT_FALSE(parse_near("10,20,300,400,5"));
    EXPECT_FALSE(parse_near("a,b,c,d"));
    EXPECT_FALSE(parse_near(""));
}

TEST(Placement, RemovesQxNearAlsoWhenMalformed) {
    test::ScopedEnv e("QX_NEAR", QString("1,2"));
    QWidget w;
    const QPoint before = w.pos();
    place_near_launcher(&w);
    EXPECT_FALSE(qEnvironmentVariableIsSet("QX_NEAR"));
    EXPECT_EQ(w.pos(), before);
}

TEST(Placement, MovesTheWindow) {
    test::ScopedEnv e("QX_NEAR", QString("100,50,300,400"));
    QWidget w;
    w.resize(200, 100);
    place_near_launcher(&w);
    EXPECT_EQ(w.pos(), QPoint(408, 50));
    EXPECT_FALSE(qEnvironmentVariableIsSet("QX_NEAR"));
}

TEST(Launch, ArgumentsEnvironmentAndFolderArriveWhole) {
    QTemporaryDir d;
    const QString record = d.filePath("rec.json");
    test::ScopedEnv to("TORVI_RECORD_TO", record);
    const QString recorder = QDir(test::binary_dir()).filePath("tests/torvi_record_args");
    const QString file = "C:/データ/計算 書 (1).rcb";
    QProcess* p = launch("beam", file, Near{10, 20, 300, 400}, nullptr, recorder);
    ASSERT_TRUE(p->waitForFinished(10000));
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    EXPECT_EQ(o["args"].toArray(), (QJsonArray{"--tool", "beam", file}));
    EXPECT_EQ(o["QX_NEAR"].toString(), "10,20,300,400");
    EXPECT_EQ(o["QX_NOTIFIED"].toString(), "1");
    EXPECT_EQ(QDir(o["cwd"].toString()).canonicalPath(), QFileInfo(recorder).canonicalPath());
    delete p;

    // Without a path and without a launcher position.
    p = launch("slab", {}, std::nullopt, nullptr, recorder);
    ASSERT_TRUE(p->waitForFinished(10000));
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject o2 = QJsonDocument::fromJson(f.readAll()).object();
    EXPECT_EQ(o2["args"].toArray(), (QJsonArray{"--tool", "slab"}));
    EXPECT_FALSE(o2["has_QX_NEAR"].toBool());
    delete p;
}

TEST(Launch, AProgramThatCannotStartRaises) {
    EXPECT_THROW(launch("beam", {}, std::nullopt, nullptr, "/nonexistent/torvi"), std::runtime_error);
}

TEST(Icons, ToolPairElseProductPair) {
    QTemporaryDir d;
    auto touch = [&](const QString& rel) {
        QDir().mkpath(QFileInfo(d.filePath(rel)).path());
        QFile f(d.filePath(rel));
        f.open(QIODevice::WriteOnly);
    };
    touch("torvi.png");
    touch("torvi.ico");
    touch("icons/tool_liq.png");  // no tool_liq.ico
    touch("icons/tool_bond.ico"); // no tool_bond.png
    EXPECT_EQ(icon_png_for("liq", d.path()), d.filePath("icons/tool_liq.png"));
    EXPECT_EQ(icon_png_for("slab", d.path()), d.filePath("torvi.png"));
    EXPECT_EQ(icon_png_for({}, d.path()), d.filePath("torvi.png"));
    // The bond pair exists through its ICO: its missing PNG is simply not set.
    EXPECT_EQ(icon_png_for("bond", d.path()), QString());
    EXPECT_EQ(icon_files_for("bond", d.path()).ico, d.filePath("icons/tool_bond.ico"));
    EXPECT_EQ(icon_files_for("liq", d.path()).ico, QString());  // not the product ICO
    EXPECT_EQ(icon_files_for("slab", d.path()).ico, d.filePath("torvi.ico"));
    EXPECT_EQ(app_id("liq"), "TORVI.TORVI.liq");
    EXPECT_EQ(app_id({}), "TORVI.TORVI");
}

TEST(ToolMode, AWindowThatFailsToBuildIsReportedByName) {
    // An exception while the window is built must end in a message naming it, never silently.
    test::RecordingPrompter rp;
    QMainWindow* w = build_tool("beam", {}, []() -> ToolWindow* { throw std::runtime_error("テンプレートが壊れています"); });
    EXPECT_EQ(w, nullptr);
    ASSERT_EQ(rp.messages.size(), 1u);
    EXPECT_EQ(rp.messages[0].kind, "error");
    EXPECT_EQ(rp.messages[0].text.toStdString(), "ツールを起動できませんでした。\nテンプレートが壊れています");
}

TEST(ToolMode, UnknownKeyExitsWithStatusOne) {
    QProcess p;
    p.start(QDir(test::binary_dir()).filePath("torvi"), {"--tool", "nosuch"});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 1);
    const QStringList lines = QString::fromUtf8(p.readAllStandardError()).trimmed().split('\n');
    EXPECT_EQ(lines.last().trimmed().toStdString(), "不明なツール: nosuch");
}

TEST(ToolMode, ArgumentsKeepCharactersOutsideTheLocalCodePage) {
    // The key comes back whole in the message, so the arguments were read as given.
    const QString key = QStringLiteral("nosuch_検討①é😀");
    QProcess p;
    p.start(QDir(test::binary_dir()).filePath("torvi"), {"--tool", key});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains("不明なツール: " + key));
}

// The start-up benchmark's switch: every tool and the launcher end by themselves, with status 0,
// once their first window is painted.
TEST(ToolMode, ExitAfterFirstPaintEndsEveryStart) {
    QStringList keys{QString()};
    for (const auto& [key, make] : registry()) keys << key;
    for (const QString& key : keys) {
        test::TempSettings home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TORVI_EXIT_AFTER_PAINT", "1");
        env.insert("TORVI_SITE_URL", "");
        env.insert("HOME", home.home());
        env.insert("APPDATA", home.appdata());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QDir(test::binary_dir()).filePath("torvi"), key.isEmpty() ? QStringList{} : QStringList{"--tool", key});
        ASSERT_TRUE(p.waitForFinished(60000)) << key.toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << key.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << key.toStdString();
    }
}

TEST(ToolMode, ToolAloneStartsTheLauncher) {
    QProcess p;
    p.start(QDir(test::binary_dir()).filePath("torvi"), {"--tool"});
    ASSERT_TRUE(p.waitForStarted(10000));
    // The launcher runs its event loop: still alive after a moment, with nothing on stderr about tools.
    EXPECT_FALSE(p.waitForFinished(1500));
    p.kill();
    p.waitForFinished(5000);
    EXPECT_FALSE(QString::fromUtf8(p.readAllStandardError()).contains("不明なツール"));
}
