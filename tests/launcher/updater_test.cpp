// The update check: its decisions, texts, and whole runs against a local server with a
// stand-in executable. This build of the updater also accepts http on the loopback interface.
#include "platform/os.h"
#include "launcher/updater.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/support/http_server.h"
#include "tests/support/test_support.h"

using namespace torvi;
using namespace torvi::updater;

namespace {

// The defaults make a complete manifest, so a table row spells out only the field it is about. An
// empty url or sha stands for a manifest without that field.
Fetched manifest(const QString& version, const QString& url = "https://x.jp/TORVI.exe",
                 const QString& sha = "ab12", const QString& size = {}) {
    return Fetched{Fetched::Manifest, version, url, sha, size};
}

// One call of decide(): the fetched result, the three flags of the running program, and the action
// and notice they must lead to. `what` names the row in a failure.
struct DecisionCase {
    const char* what;
    Fetched fetched;
    bool packaged, dev, updated;
    Decision::Action action;
    const char* notice;
};

}  // namespace

TEST(UpdateDecision, Table) {
    // The versions in the table lie on both sides of this one: A2601021200 is newer and
    // A2512312359 older. The letter must not take part in the comparison: as plain text
    // "2601021200" sorts before "A2601011200", yet it has to count as newer.
    const QString cur = "A2601011200";
    // The flags have an order of precedence. A newer version without the packaged flag gives a
    // notice, but the same input gives nothing once the development or the updated flag is set. An
    // older version gives nothing in either kind of run.
    const DecisionCase cases[] = {
        {"newer, packaged release", manifest("A2601021200"), true, false, false, Decision::Download, ""},
        {"newer, stamp without letter", manifest("2601021200"), true, false, false, Decision::Download, ""},
        {"offline", Fetched{Fetched::Offline, {}, {}, {}, {}}, true, false, false, Decision::Nothing, ""},
        {"empty manifest", Fetched{Fetched::Empty, {}, {}, {}, {}}, true, false, false, Decision::Nothing, ""},
        {"no version", manifest(""), true, false, false, Decision::Nothing, ""},
        {"no url", manifest("A2601021200", ""), true, false, false, Decision::Nothing, ""},
        {"no sha256", manifest("A2601021200", "https://x.jp/T.exe", ""), true, false, false, Decision::Nothing, ""},
        {"same version", manifest("A2601011200"), true, false, false, Decision::Nothing, ""},
        {"older version", manifest("A2512312359"), true, false, false, Decision::Nothing, ""},
        {"restart after update", manifest("A2601021200"), true, false, true, Decision::Nothing, ""},
        {"restart after update, not packaged", manifest("A2601021200"), false, false, true, Decision::Nothing, ""},
        {"development build", manifest("A2601021200"), true, true, false, Decision::Nothing, ""},
        {"development run, not packaged", manifest("A2601021200"), false, true, false, Decision::Nothing, ""},
        {"not packaged", manifest("A2601021200"), false, false, false, Decision::Notice,
         "新しいバージョン A2601021200 があります（ソースから実行中のため更新しません）"},
        {"not packaged, older", manifest("A2512312359"), false, false, false, Decision::Nothing, ""},
    };
    for (const auto& c : cases) {
        const Decision d = decide(c.fetched, cur, c.packaged, c.dev, c.updated);
        EXPECT_EQ(d.action, c.action) << c.what;
        // Compared in all rows, so a decision to do nothing must also stay silent.
        EXPECT_EQ(d.notice, QString::fromUtf8(c.notice)) << c.what;
    }
}

TEST(UpdateManifest, FieldsAndBadDocuments) {
    // The size arrives as text and the digest in upper case; an unknown field such as "other" is
    // ignored.
    Fetched f = manifest_from_body(R"({"version": "A2601021200", "url": "https://x.jp/T.exe",
        "sha256": "ABCDEF", "size": "2621441", "other": 1})");
    EXPECT_EQ(f.kind, Fetched::Manifest);
    EXPECT_EQ(f.version, "A2601021200");
    EXPECT_EQ(f.sha256, "abcdef");  // compared without regard to case
    EXPECT_EQ(f.size, "2621441");

    f = manifest_from_body(R"({"version": 2601021200, "url": "u", "sha256": "s", "size": 12})");
    EXPECT_EQ(f.version, "2601021200");  // a number is taken as its text
    EXPECT_EQ(f.size, "12");

    // Missing fields and a size that is not a plain number come out empty without spoiling the
    // document: it is still a Manifest. Turning down one without a url is left to decide().
    f = manifest_from_body(R"({"version": "1", "size": "12 bytes"})");
    EXPECT_EQ(f.kind, Fetched::Manifest);
    EXPECT_TRUE(f.url.isEmpty());
    EXPECT_TRUE(f.size.isEmpty());

    // An array, a bare string, broken JSON, an empty body and a byte that is not valid UTF-8 all
    // end as Empty, not as an exception.
    for (const QByteArray& bad : {QByteArray("[1, 2]"), QByteArray("\"text\""), QByteArray("{bad"), QByteArray(""),
                                  QByteArray("{\"version\": \"\xff\"}")})
        EXPECT_EQ(manifest_from_body(bad).kind, Fetched::Empty) << bad.toStdString();
}

TEST(UpdateTexts, ProgressAndMismatch) {
    // 1,000,000 bytes: 26% after the first chunk; without a length no percentage.
    EXPECT_EQ(download_line("A2", CHUNK, 1000000), "バージョン A2 をダウンロードしています（26%）");
    // A total of 0 means that the length is unknown, so there is nothing to divide by and the
    // bracket is dropped.
    EXPECT_EQ(download_line("A2", CHUNK, 0), "バージョン A2 をダウンロードしています");
    EXPECT_EQ(digest_mismatch_text(2621440, "2621441"),
              "ダウンロードしたファイルが正しくありません（受信 2,621,440 バイト／公開 2,621,441 バイト）。"
              "公開した TORVI.exe と update.json が同じビルドのものか確認してください");
    // With no published size in the manifest, the message gives the received count alone.
    EXPECT_EQ(digest_mismatch_text(999, ""),
              "ダウンロードしたファイルが正しくありません（受信 999 バイト）。"
              "公開した TORVI.exe と update.json が同じビルドのものか確認してください");
    EXPECT_EQ(group_digits(1000), "1,000");
    EXPECT_EQ(group_digits(0), "0");
    // The error code follows the name after a space; when it is empty, as in the second call, the
    // space goes too.
    EXPECT_EQ(swap_failed_text("PermissionError", "5"),
              "更新できませんでした（TORVI.exe のフォルダに書き込めません：PermissionError 5）");
    EXPECT_EQ(swap_failed_text("OSError", ""), "更新できませんでした（TORVI.exe のフォルダに書き込めません：OSError）");
}

// Downloads 1,000,000 bytes and checks the three results of one call against each other: the
// returned digest, the progress reports and the file on disk.
TEST(UpdateDownload, ChunksWithProgressAndDigest) {
    test::LocalHttpServer srv;
    const QByteArray body(1000000, 'z');
    srv.set_route("/TORVI.exe", {200, body, "application/octet-stream", 0});
    QTemporaryDir dir;
    const QString dest = dir.filePath("TORVI.exe.new");
    // Pairs of bytes received so far and total. The first number is cumulative, so the last report
    // equals the whole size.
    std::vector<std::pair<qint64, qint64>> calls;
    qint64 received = 0;
    const QString digest =
        _download(srv.url("/TORVI.exe"), dest, [&](qint64 r, qint64 t) { calls.emplace_back(r, t); }, &received);
    EXPECT_EQ(digest, QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(received, 1000000);
    ASSERT_EQ(calls.size(), 4u);  // three whole chunks and the rest
    // The total is known from the first report on, which is what lets the splash show a
    // percentage. One chunk is about 26% of this body, so three leave a rest for the fourth
    // report.
    EXPECT_EQ(calls[0], std::make_pair(CHUNK, qint64(1000000)));
    EXPECT_EQ(calls.back().first, 1000000);
    QFile f(dest);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), body);
    // Stops the test here if the server saw nothing, since the next line reads the first request.
    ASSERT_FALSE(srv.requests().isEmpty());
    EXPECT_EQ(srv.requests()[0].headers.value("user-agent"), QByteArray(UA));
}

namespace {

// A stand-in executable in a temporary folder, a local site and a recording restarter.
class UpdateRun : public ::testing::Test {
protected:
    // Older than the A2601021200 that publish() puts in its manifest, so a published build is
    // offered as an update unless a flag forbids it.
    const QString current = "A2601011200";
    const QByteArray old_build = "old build";
    QTemporaryDir dir;
    test::LocalHttpServer srv;
    QString exe;
    Options opt;
    // The arguments of one call to the replaced start function, kept so that a test can check how
    // the new program would have been launched.
    struct Start {
        QString program;
        QStringList args;
        QProcessEnvironment env;
        QString cwd;
    };
    std::vector<Start> starts;
    std::vector<int> exits;
    std::vector<std::map<QString, QString>> env_requests;
    // Stands in for the function that makes the child's environment. BASE marks the result as
    // coming from here, and the variables the updater asks for are added on top, so a test can
    // tell that both reach the started program.
    ChildEnv child_env = [this](const std::map<QString, QString>& extra) {
        env_requests.push_back(extra);
        QProcessEnvironment e;
        e.insert("BASE", "1");
        for (const auto& [k, v] : extra) e.insert(k, v);
        return e;
    };

    // Runs before each test, so every one begins with its own folder holding just the old build,
    // its own server, and options in which an update is allowed.
    void SetUp() override {
        exe = dir.filePath("TORVI.exe");
        EXPECT_TRUE(test::write_bytes(exe, old_build));
        // These are the arguments the restarted program has to receive again.
        opt = default_options({"plan.rcb", "x"});
        opt.update_url = srv.url("/torvi/update.json");
        opt.packaged = true;
        opt.dev = false;
        opt.proc.exe_path = exe;
        // Records the call and claims success without starting anything; returning false would
        // mean that the new program did not start.
        opt.proc.start = [this](const QString& p, const QStringList& a, const QProcessEnvironment& e, const QString& c) {
            starts.push_back({p, a, e, c});
            return true;
        };
        // Unlike a real exit this returns, so check_and_update comes back and its result can be
        // examined.
        opt.proc.exit = [this](int s) { exits.push_back(s); };
    }

    // Publishes `build` with the given manifest digest (the right one by default).
    void publish(const QByteArray& build, QString sha = {}, const QString& extra = {}) {
        // A caller passes its own digest to test another spelling or a wrong one.
        if (sha.isEmpty()) sha = QString::fromLatin1(QCryptographicHash::hash(build, QCryptographicHash::Sha256).toHex());
        // `extra` lands directly after the digest's closing quote, so it must bring its own comma,
        // as in `, "size": 2621441`.
        const QString m = QString(R"({"version": "A2601021200", "url": "%1", "sha256": "%2"%3})")
                              .arg(srv.url("/dl/TORVI.exe"), sha, extra);
        srv.set_route("/torvi/update.json", {200, m.toUtf8(), "application/json", 0});
        srv.set_route("/dl/TORVI.exe", {200, build, "application/octet-stream", 0});
    }

    // Tells whether the server was asked for `path` at any time since the test began.
    bool requested(const QByteArray& path) const {
        for (const auto& r : srv.requests())
            if (r.path == path) return true;
        return false;
    }

    // Hidden files are listed too, so no leftover goes unnoticed, and sorting by name gives a
    // fixed order to compare with.
    QStringList folder() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

// The end of the notice after a failed update. The notice to a run that is not packaged comes
// without it.
const char* const SUFFIX = "。現在のバージョンで起動します。";

}  // namespace

// Follows a successful update from end to end: manifest, download, digest check, swap of the
// files, start of the new program, exit of the old one.
TEST_F(UpdateRun, NewerBuildIsSwappedInAndRestarted) {
    const QByteArray build = "new build";
    // An upper-case digest in the manifest matches.
    publish(build, QString::fromLatin1(QCryptographicHash::hash(build, QCryptographicHash::Sha256).toHex()).toUpper());
    // The downloaded file would not be executable by itself, so the bit is set on the old one to
    // see that the swap carries it over.
    if (!platform::is_windows()) QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
    std::vector<QString> subs;
    // Collects the splash's second line at each change; the last one must be the message for the
    // swap, which follows the download.
    opt.on_splash = [&](const Splash& s) { subs.push_back(s.sub()); };

    const Result r = check_and_update(current, child_env, opt);

    EXPECT_TRUE(r.restarted);
    EXPECT_TRUE(r.notice.isEmpty());
    EXPECT_EQ(test::read_bytes(exe), build);
    // The replaced build is kept under another name rather than deleted; a later start of a
    // packaged build clears it away.
    EXPECT_EQ(test::read_bytes(exe + ".old"), old_build);
    EXPECT_EQ(folder(), (QStringList{"TORVI.exe", "TORVI.exe.old"}));
    if (!platform::is_windows()) {
        EXPECT_TRUE(QFile::permissions(exe).testFlag(QFileDevice::ExeOwner));  // still runnable
    }
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, exe);
    EXPECT_EQ(starts[0].args, (QStringList{"plan.rcb", "x"}));
    // Tells the new program that it was just updated. If its version still looked older than the
    // manifest's, it would otherwise download and restart again without end.
    EXPECT_EQ(starts[0].env.value("TORVI_UPDATED"), "1");
    EXPECT_EQ(starts[0].env.value("BASE"), "1");
    EXPECT_EQ(QDir(starts[0].cwd), QDir(dir.path()));
    // One exit with status 0, so the old program makes way for the one it started.
    EXPECT_EQ(exits, std::vector<int>{0});
    ASSERT_FALSE(subs.empty());
    EXPECT_EQ(subs.back(), "新しいバージョンに入れ替えています");

    const auto reqs = srv.requests();
    // Exactly two requests: the manifest is fetched once, and the build is not fetched before it.
    ASSERT_EQ(reqs.size(), 2);
    EXPECT_EQ(reqs[0].path, "/torvi/update.json");
    EXPECT_EQ(reqs[0].headers.value("user-agent"), QByteArray(UA));
    // Asks caches on the way to check with the server first, so that a newly published manifest is
    // seen.
    EXPECT_EQ(reqs[0].headers.value("cache-control"), "no-cache");
    EXPECT_EQ(reqs[1].path, "/dl/TORVI.exe");
}

TEST_F(UpdateRun, WrongDigestLeavesNoNewFile) {
    // The digest has the length of a real SHA-256 in hex but does not match the body. The size is
    // one more than the 2,621,440 bytes served, so the notice must show two different counts.
    publish(QByteArray(2621440, 'q'), QString(64, 'a'), R"(, "size": 2621441)");
    const Result r = check_and_update(current, child_env, opt);
    EXPECT_FALSE(r.restarted);
    EXPECT_EQ(r.notice, "ダウンロードしたファイルが正しくありません（受信 2,621,440 バイト／公開 2,621,441 バイト）。"
                        "公開した TORVI.exe と update.json が同じビルドのものか確認してください" +
                            QString::fromUtf8(SUFFIX));
    // Neither the rejected download nor a renamed copy may remain beside the program.
    EXPECT_EQ(folder(), QStringList{"TORVI.exe"});
    EXPECT_EQ(test::read_bytes(exe), old_build);
    EXPECT_TRUE(starts.empty());
}

TEST_F(UpdateRun, HttpErrorOfTheDownload) {
    publish("new build");
    // Set after publish(), so it replaces the build's route while the manifest stays valid and the
    // failure falls in the download.
    srv.set_route("/dl/TORVI.exe", {404, "gone", "text/plain", 0});
    const Result r = check_and_update(current, child_env, opt);
    EXPECT_FALSE(r.restarted);
    EXPECT_EQ(r.notice, "ダウンロードできませんでした（HTTP 404：" + srv.url("/dl/TORVI.exe") + "）" + SUFFIX);
    EXPECT_EQ(folder(), QStringList{"TORVI.exe"});
    EXPECT_TRUE(starts.empty());
}

// Lets the first and then the second rename of the swap fail. In the second case the first rename
// has really happened and must be undone, so that the program is found under its own name again.
TEST_F(UpdateRun, FailingRenameKeepsTheRunningName) {
    publish("new build");
    const std::error_code denied = std::make_error_code(std::errc::permission_denied);
    // Taken before the loop replaces the function; inside the loop it would pick up the previous
    // pass's replacement.
    const auto real = opt.proc.rename;
    for (int failing_step : {1, 2}) {
        SCOPED_TRACE(failing_step);
        int calls = 0;
        opt.proc.rename = [&](const QString& from, const QString& to) {
            // Refuses just the call whose number equals failing_step. With 2, call 1 and the calls
            // after 2 go to the real rename, which leaves the way open for restoring the old file.
            return ++calls == failing_step ? denied : real(from, to);
        };
        const Result r = check_and_update(current, child_env, opt);
        EXPECT_FALSE(r.restarted);
        EXPECT_EQ(r.notice, "更新できませんでした（TORVI.exe のフォルダに書き込めません：PermissionError " +
                                QString::number(denied.value()) + "）" + SUFFIX);
        EXPECT_EQ(test::read_bytes(exe), old_build);
        EXPECT_EQ(folder(), QStringList{"TORVI.exe"});
        EXPECT_TRUE(starts.empty());
        EXPECT_TRUE(exits.empty());
    }
}

TEST_F(UpdateRun, LeftoverOldFileIsRemovedAtTheNextStart) {
    EXPECT_TRUE(test::write_bytes(exe + ".old", "older build"));
    // Nothing listens on this port, so the connection fails and the check takes the offline path.
    opt.update_url = QString("http://127.0.0.1:%1/torvi/update.json").arg(test::LocalHttpServer::closed_port());
    opt.packaged = false;  // only a packaged build touches it
    EXPECT_TRUE(check_and_update(current, child_env, opt).notice.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(exe + ".old"));
    opt.packaged = true;
    // The old file has to go although no manifest can be fetched, so the clean-up must not depend
    // on a successful check.
    const Result r = check_and_update(current, child_env, opt);  // offline: no notice
    EXPECT_FALSE(r.restarted);
    EXPECT_TRUE(r.notice.isEmpty());
    EXPECT_EQ(folder(), QStringList{"TORVI.exe"});
}

// The manifest offers a newer version than the running one, so the variable alone holds the
// download back. The manifest is still fetched.
TEST_F(UpdateRun, RestartAfterUpdateFetchesButDownloadsNothing) {
    publish("new build");
    test::ScopedEnv updated("TORVI_UPDATED", QString("1"));
    const Result r = check_and_update(current, child_env, opt);
    EXPECT_FALSE(r.restarted);
    EXPECT_TRUE(r.notice.isEmpty());
    EXPECT_TRUE(requested("/torvi/update.json"));
    EXPECT_FALSE(requested("/dl/TORVI.exe"));
}

TEST_F(UpdateRun, BadManifestOrNotPackaged) {
    // A server error on the manifest is treated like having none: the program starts without a
    // notice, unlike an error during the download.
    srv.set_route("/torvi/update.json", {500, "oops", "text/plain", 0});
    EXPECT_TRUE(check_and_update(current, child_env, opt).notice.isEmpty());
    publish("new build");
    // The same manifest that a packaged build would install now leads to a notice alone.
    opt.packaged = false;
    EXPECT_EQ(check_and_update(current, child_env, opt).notice,
              "新しいバージョン A2601021200 があります（ソースから実行中のため更新しません）");
    // Covers both checks above, as the server keeps its requests for the whole test.
    EXPECT_FALSE(requested("/dl/TORVI.exe"));
    EXPECT_EQ(folder(), QStringList{"TORVI.exe"});
}

TEST(UpdateSplash, Screenshot) {
    Splash s;
    s.set("更新中…", download_line("A2601021200", CHUNK, 1000000));
    s.show();
    // No event loop runs in this test, so the pending show and paint events are handled here by
    // hand.
    QCoreApplication::processEvents();
    EXPECT_EQ(s.text(), "更新中…");
    EXPECT_EQ(s.sub(), "バージョン A2601021200 をダウンロードしています（26%）");
    EXPECT_TRUE(s.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(s.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(s.grab().save(test::screenshot_path("splash.png")));
}
