#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>

namespace torvi::test {

// A small HTTP/1.1 server on 127.0.0.1 for tests, running on its own thread so that code under
// test may block while it answers. Routes map a path (without the query) to a reply.
class LocalHttpServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray content_type = "application/json";
        int delay_ms = 0;  // wait before answering (for time limits)
    };
    struct Request {
        QByteArray method, target, path, query, body;
        QMap<QByteArray, QByteArray> headers;  // names in lower case
    };

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    quint16 port() const;
    QString url(const QString& path) const;  // http://127.0.0.1:<port><path>
    void set_route(const QByteArray& path, const Reply& reply);
    QList<Request> requests() const;
    // A port on which nothing listens (bound once, then closed).
    static quint16 closed_port();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace torvi::test
