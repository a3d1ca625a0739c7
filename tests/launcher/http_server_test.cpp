// The local HTTP fixture answers a blocking client on the test's own thread.
#include "tests/support/http_server.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

TEST(LocalHttpServer, ServesRoutesAndRecordsRequests) {
    torvi::test::LocalHttpServer srv;
    srv.set_route("/feed.json", {200, "{\"items\": []}", "application/json", 0});
    QNetworkAccessManager nam;
    // The route was set without a query while the request carries ?x=1, so the server has to match
    // on the path and record the query apart from it.
    QNetworkRequest req(QUrl(srv.url("/feed.json?x=1")));
    QNetworkReply* r = nam.get(req);
    QEventLoop loop;
    QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The get call returns before the reply has arrived, so the loop runs until finished quits it.
    loop.exec();
    EXPECT_EQ(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(r->readAll(), QByteArray("{\"items\": []}"));
    ASSERT_EQ(srv.requests().size(), 1);
    EXPECT_EQ(srv.requests()[0].query, QByteArray("x=1"));
    delete r;
}
