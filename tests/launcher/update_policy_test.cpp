// The program's own updater accepts a download only from an absolute https address.
#include "launcher/updater.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/support/http_server.h"

using namespace torvi;
using namespace torvi::updater;

TEST(UpdatePolicy, OnlyAbsoluteHttps) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://torvi.example.jp/torvi/TORVI.exe", true},
        {"HTTPS://torvi.example.jp/TORVI.exe", true},
        {"http://torvi.example.jp/TORVI.exe", false},
        {"http://127.0.0.1:8080/TORVI.exe", false},  // the loopback exception is for test builds only
        {"/torvi/TORVI.exe", false},
        {"TORVI.exe", false},
        {"https:///TORVI.exe", false},
        {"file:///C:/TORVI.exe", false},
        {"ftp://torvi.example.jp/TORVI.exe", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(address_allowed(c.url), c.allowed) << c.url;
}

// Tries the refusal at both entrances: first the download called directly, then a complete check
// whose manifest address is plain http.
TEST(UpdatePolicy, PlainHttpIsNeitherFetchedNorDownloaded) {
    test::LocalHttpServer srv;
    const QByteArray build = "new build";
    const QString sha = QString::fromLatin1(QCryptographicHash::hash(build, QCryptographicHash::Sha256).toHex());
    // The manifest offers a newer version with the right digest, so nothing but the address can
    // stop the update.
    srv.set_route("/torvi/update.json",
                  {200, QString(R"({"version": "A2601021200", "url": "%1", "sha256": "%2"})")
                            .arg(srv.url("/dl/TORVI.exe"), sha).toUtf8(), "application/json", 0});
    srv.set_route("/dl/TORVI.exe", {200, build, "application/octet-stream", 0});
    QTemporaryDir dir;

    // A download from a plain http address is refused before anything is written.
    const QString dest = dir.filePath("TORVI.exe.new");
    try {
        _download(srv.url("/dl/TORVI.exe"), dest, {});
        ADD_FAILURE() << "downloaded over http";
    } catch (const DownloadError& e) {
        // The exception carries only the reason; download_failed_text joins it with the address
        // into the message the user reads.
        EXPECT_EQ(download_failed_text(e.why(), srv.url("/dl/TORVI.exe")),
                  "ダウンロードできませんでした（https ではないアドレス：" + srv.url("/dl/TORVI.exe") + "）");
    }
    EXPECT_FALSE(QFileInfo::exists(dest));

    // A manifest on a plain http address is not even asked for: the check goes on as offline.
    const QString exe = dir.filePath("TORVI.exe");
    {
        // The inner block closes the file, so its content is on disk before the check runs.
        QFile f(exe);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old build");
    }
    Options opt = default_options({});
    opt.update_url = srv.url("/torvi/update.json");
    // Packaged and not a development build is the state in which a newer version would be
    // downloaded, so the refusal is not hidden by another rule.
    opt.packaged = true;
    opt.dev = false;
    opt.proc.exe_path = exe;
    bool started = false;
    opt.proc.start = [&](const QString&, const QStringList&, const QProcessEnvironment&, const QString&) {
        // Notes the call and, through the value of the assignment, reports a successful start.
        return started = true;
    };
    // Replaced so that an unexpected restart could not end the test process.
    opt.proc.exit = [](int) {};
    const Result r = check_and_update("A2601011200", [](const auto&) { return QProcessEnvironment(); }, opt);
    EXPECT_FALSE(r.restarted);
    EXPECT_FALSE(started);
    EXPECT_TRUE(r.notice.isEmpty());
    // Counts for both parts: the direct download above went to the same server and left no request
    // either.
    EXPECT_TRUE(srv.requests().isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"TORVI.exe"});
}
