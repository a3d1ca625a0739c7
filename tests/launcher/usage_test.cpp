// Usage events against a local server: the request, when nothing is sent, and the client id file.
#include "launcher/usage.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "core/build_cfg.h"
#include "core/data_file.h"
#include "launcher/startup.h"
#include "tests/support/http_server.h"
#include "tests/support/test_support.h"

using namespace torvi;

namespace {

// A first part of one to ten digits with no leading zero, a dot, then digits only: "123.456" fits
// and "0123.4" does not.
const QRegularExpression ID_FORM(R"(^(0|[1-9][0-9]{0,9})\.[0-9]+$)");

// A packaged build with both keys set, posting to the local server.
struct UsageFixture : ::testing::Test {
    // Members are built from top to bottom: the environment guards need a running server, because
    // endpoint is made from its port. Teardown runs the other way, so the variables are restored
    // before the server stops and the temporary folder goes last.
    test::TempSettings settings;
    test::LocalHttpServer server;
    test::ScopedEnv mid{"TORVI_GA_MEASUREMENT_ID", QString("G-TEST1")};
    // Holds a plus and an ampersand on purpose. Put unescaped into a query, the ampersand would
    // end the value early and the plus could be read as a space.
    test::ScopedEnv secret{"TORVI_GA_API_SECRET", QString("s+cr&t")};
    // An empty path gives just scheme, host and port, so the /mp/collect that the tests see was
    // added by the sender.
    test::ScopedEnv endpoint{"TORVI_GA_ENDPOINT", server.url("")};
    UsageFixture() {
        server.set_route("/mp/collect", {204, {}, "text/plain", 0});
        build_cfg::override_for_tests(false, true, {});
    }
    // The override belongs to no object, so it has to be undone here or later tests in this
    // process would still run as a packaged build.
    ~UsageFixture() override { build_cfg::reset_overrides(); }
    QString cid_file() const { return QDir(settings.appdata()).filePath("TORVI/cid.txt"); }
    // Both conditions are needed: the server records a request before it replies, so the count can
    // be reached while the sender still waits for its answer. More than n requests also pass, so a
    // test that forbids extras must check the size itself.
    bool wait_requests(int n) {
        return QTest::qWaitFor([&] { return server.requests().size() >= n && usage::in_flight() == 0; }, 10000);
    }
};

}  // namespace

TEST_F(UsageFixture, ToolOpenPostsTheExactBodyAndQuery) {
    // t0 and t1 are taken on either side of the send, so the session id, a time in whole seconds,
    // must lie between them whatever the clock shows.
    const qint64 t0 = QDateTime::currentSecsSinceEpoch();
    startup::send_usage("tool_open", "beam");
    ASSERT_TRUE(wait_requests(1));
    const qint64 t1 = QDateTime::currentSecsSinceEpoch();
    const auto r = server.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/mp/collect");
    EXPECT_EQ(r.query, "measurement_id=G-TEST1&api_secret=s%2Bcr%26t");
    EXPECT_EQ(r.headers.value("content-type"), "application/json");

    const QString cid = QString::fromUtf8(test::read_bytes(cid_file()));
    EXPECT_TRUE(ID_FORM.match(cid).hasMatch()) << cid.toStdString();
    const ojson body = ojson::parse(r.body.toStdString());
    const qint64 session = std::stoll(body["events"][0]["params"]["session_id"].get<std::string>());
    EXPECT_GE(session, t0);
    EXPECT_LE(session, t1);
    // Compared as text and not as parsed JSON, which also pins the order of the keys, the lack of
    // spaces, and session_id being a string while engagement_time_msec is a number. The id comes
    // from the file, so a line break stored there would fail the test too.
    const QByteArray expected = "{\"client_id\":\"" + cid.toUtf8() +
                                "\",\"events\":[{\"name\":\"tool_open\",\"params\":{\"tool\":\"beam\","
                                "\"app_version\":\"" + build_cfg::version().toUtf8() +
                                "\",\"session_id\":\"" + QByteArray::number(session) +
                                "\",\"engagement_time_msec\":1}}]}";
    EXPECT_EQ(r.body.toStdString(), expected.toStdString());
}

TEST_F(UsageFixture, AppLaunchHasNoOwnParameters) {
    startup::send_usage("app_launch");
    ASSERT_TRUE(wait_requests(1));
    const ojson body = ojson::parse(server.requests()[0].body.toStdString());
    const ojson& params = body["events"][0]["params"];
    EXPECT_EQ(body["events"][0]["name"], "app_launch");
    std::vector<std::string> keys;
    for (auto it = params.begin(); it != params.end(); ++it) keys.push_back(it.key());
    // The order of the keys counts here as well as their names, and a "tool" entry, even an empty
    // one, would fail.
    EXPECT_EQ(keys, (std::vector<std::string>{"app_version", "session_id", "engagement_time_msec"}));
}

TEST_F(UsageFixture, NothingIsSentNorCidMadeOutsideThePackagedBuildOrWithoutAKey) {
    struct Case {
        const char* what;
        bool packaged;
        const char* mid;
        const char* secret;
    };
    // Each row breaks just one of the three conditions, so a check that was dropped shows up under
    // its own label.
    const Case cases[] = {
        {"not packaged", false, "G-TEST1", "s"},
        {"no measurement id", true, "", "s"},
        {"no API secret", true, "G-TEST1", ""},
    };
    for (const Case& c : cases) {
        build_cfg::override_for_tests(false, c.packaged, {});
        // These guards hide the fixture's values for one turn of the loop and put them back at its
        // end, so the event sent after the loop has both keys again.
        test::ScopedEnv m("TORVI_GA_MEASUREMENT_ID", QString(c.mid));
        test::ScopedEnv s("TORVI_GA_API_SECRET", QString(c.secret));
        EXPECT_FALSE(usage::send("tool_open", {{"tool", "slab"}})) << c.what;
        EXPECT_EQ(usage::in_flight(), 0) << c.what;
        // An id file must not appear either, so the conditions have to be tested before the id is
        // asked for.
        EXPECT_FALSE(QFileInfo::exists(cid_file())) << c.what;
    }
    // The first event that may be sent is the only one the server ever sees.
    build_cfg::override_for_tests(false, true, {});
    startup::send_usage("app_launch");
    ASSERT_TRUE(wait_requests(1));
    // Gives a stray request from the cases above time to arrive, since wait_requests is content
    // with one or more.
    QTest::qWait(50);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(UsageFixture, TwoEventsAtOnceOnANewPcShareOneId) {
    startup::send_usage("app_launch");
    // Sent without returning to the event loop in between, so the second event has to pick up the
    // id that the first one has just made.
    startup::send_usage("tool_open", "liq");
    ASSERT_TRUE(wait_requests(2));
    const auto reqs = server.requests();
    const ojson a = ojson::parse(reqs[0].body.toStdString()), b = ojson::parse(reqs[1].body.toStdString());
    EXPECT_EQ(a["client_id"], b["client_id"]);
    EXPECT_EQ(QString::fromStdString(a["client_id"].get<std::string>()), QString::fromUtf8(test::read_bytes(cid_file())));
    EXPECT_EQ(a["events"][0]["name"], "app_launch");
    EXPECT_EQ(b["events"][0]["name"], "tool_open");
}

TEST_F(UsageFixture, AFailedServerOrClosedPortIsSilent) {
    server.set_route("/mp/collect", {500, "boom", "text/plain", 0});
    // True means that the event was handed over for sending, not that it was delivered: the reply
    // here is a 500.
    EXPECT_TRUE(usage::send("app_launch", {}));
    ASSERT_TRUE(wait_requests(1));
    // Takes effect for the next send only if the endpoint is read anew each time, which this test
    // relies on.
    test::ScopedEnv closed("TORVI_GA_ENDPOINT",
                           QString("http://127.0.0.1:%1").arg(test::LocalHttpServer::closed_port()));
    EXPECT_TRUE(usage::send("app_launch", {}));
    // No server sees this event, so the in-flight count falling back to zero is the only sign that
    // the failed attempt has ended.
    EXPECT_TRUE(QTest::qWaitFor([] { return usage::in_flight() == 0; }, 10000));
}

TEST_F(UsageFixture, ACidFileThatCannotBeMadeSendsNothing) {
    // TORVI is a plain file here, so its cid.txt cannot be created.
    EXPECT_TRUE(test::write_bytes(QDir(settings.appdata()).filePath("TORVI"), "x"));
    EXPECT_THROW(usage::client_id(), std::runtime_error);
    // The same failure that client_id reports by throwing must come out of send as a plain false.
    EXPECT_FALSE(usage::send("app_launch", {}));
    EXPECT_EQ(usage::in_flight(), 0);
}

TEST(ClientId, ReusedTrimmedAndReplacedWhenBlank) {
    test::TempSettings settings;
    const QString path = QDir(settings.appdata()).filePath("TORVI/cid.txt");
    EXPECT_EQ(usage::cid_path(), path);

    EXPECT_TRUE(test::write_bytes(path, "123.456\n"));
    EXPECT_EQ(usage::client_id(), "123.456");
    EXPECT_EQ(test::read_bytes(path), "123.456\n");  // used as it is, not rewritten

    // A file with nothing but white space counts as having no id, so a new one is made and written
    // over it.
    EXPECT_TRUE(test::write_bytes(path, " \r\n"));
    const QString fresh = usage::client_id();
    EXPECT_TRUE(ID_FORM.match(fresh).hasMatch()) << fresh.toStdString();
    EXPECT_EQ(test::read_bytes(path), fresh.toUtf8());
    EXPECT_EQ(usage::client_id(), fresh);

    QFile::remove(path);
    const QString made = usage::client_id();
    // Differs because the id is not kept in memory once its file is gone.
    EXPECT_NE(made, fresh);
    EXPECT_EQ(test::read_bytes(path), made.toUtf8());
}

TEST(ClientId, HomeFolderWithoutAppdata) {
    test::TempSettings settings;
    // QString() is a value and not nullopt, so the guard sets an empty APPDATA instead of removing
    // it.
    test::ScopedEnv no_appdata("APPDATA", QString());
    EXPECT_EQ(usage::cid_path(), QDir(QDir::homePath()).filePath("TORVI/cid.txt"));
    const QString id = usage::client_id();
    EXPECT_EQ(test::read_bytes(QDir(settings.home()).filePath("TORVI/cid.txt")), id.toUtf8());
}

TEST(ClientId, NewIdsHaveTheirForm) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < 50; ++i) {
        const QString id = usage::make_client_id();
        ASSERT_TRUE(ID_FORM.match(id).hasMatch()) << id.toStdString();
        // The part after the dot is the time of making in seconds. The five seconds allow for the
        // loop running on after now was read.
        EXPECT_LE(qAbs(id.section('.', 1).toLongLong() - now), 5);
    }
}
