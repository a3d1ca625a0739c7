/*
 * Answers HTTP requests from a table of routes on a thread of its own. The constructor starts the
 * thread, creates the listening socket inside it and waits until the port is known; the destructor
 * deletes the socket there before stopping the thread. Each connection collects bytes until one
 * request is complete, records it, looks up the reply and closes. Routes and recorded requests are
 * shared with the test's thread under one mutex.
 */
#include "tests/support/http_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace torvi::test {

struct LocalHttpServer::Impl {
    QThread thread;
    QTcpServer* server = nullptr;
    quint16 port = 0;
    mutable QMutex mutex;
    QMap<QByteArray, Reply> routes;
    QList<Request> requests;

    void handle(QTcpSocket* sock) {
        // Shared by all calls of the handler below, since a request may arrive in several pieces,
        // and freed with the connection.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(sock, &QTcpSocket::readyRead, sock, [this, sock, buffer] {
            buffer->append(sock->readAll());
            const int head_end = int(buffer->indexOf("\r\n\r\n"));
            if (head_end < 0) return;
            const QList<QByteArray> lines = buffer->left(head_end).split('\n');
            Request r;
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            r.method = first.value(0);
            r.target = first.value(1);
            const int q = int(r.target.indexOf('?'));
            r.path = q < 0 ? r.target : r.target.left(q);
            r.query = q < 0 ? QByteArray() : r.target.mid(q + 1);
            for (int i = 1; i < lines.size(); ++i) {
                const int c = int(lines[i].indexOf(':'));
                if (c > 0) r.headers.insert(lines[i].left(c).trimmed().toLower(), lines[i].mid(c + 1).trimmed());
            }
            const int length = r.headers.value("content-length", "0").toInt();
            // Waits for the rest of the body. With the blank line found at 100 and a length of 20,
            // at least 124 bytes are needed, 4 of them for the line breaks.
            if (buffer->size() < head_end + 4 + length) return;
            r.body = buffer->mid(head_end + 4, length);
            Reply reply;
            {
                // The lock covers only the record and the lookup. The reply is copied out, so a
                // later set_route cannot change an answer that is still being delayed.
                QMutexLocker lock(&mutex);
                requests.append(r);
                reply = routes.value(r.path, Reply{404, "not found", "text/plain", 0});
            }
            auto send = [sock, reply] {
                QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Type: " +
                                 reply.content_type + "\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
                                 "\r\nConnection: close\r\n\r\n" + reply.body;
                sock->write(out);
                sock->disconnectFromHost();
            };
            // The timer is bound to the socket, so a client that hangs up first takes the pending
            // answer with it.
            if (reply.delay_ms > 0) QTimer::singleShot(reply.delay_ms, sock, send);
            else send();
        });
        QObject::connect(sock, &QTcpSocket::disconnected, sock, &QObject::deleteLater);
    }
};

LocalHttpServer::LocalHttpServer() : d(std::make_unique<Impl>()) {
    d->thread.start();
    // Exists only to have an object living in the new thread, through which code can be run there.
    QObject anchor;
    anchor.moveToThread(&d->thread);
    QMetaObject::invokeMethod(
        &anchor,
        [this] {
            d->server = new QTcpServer;
            // Port 0 lets the system pick a free one, so servers running side by side do not
            // clash.
            d->server->listen(QHostAddress::LocalHost, 0);
            d->port = d->server->serverPort();
            QObject::connect(d->server, &QTcpServer::newConnection, d->server, [this] {
                while (QTcpSocket* s = d->server->nextPendingConnection()) d->handle(s);
            });
        },
        Qt::BlockingQueuedConnection);
    // An object can be moved only from the thread it lives in, so the anchor gives up its thread
    // over there before it is destroyed here.
    QMetaObject::invokeMethod(&anchor, [&anchor] { anchor.moveToThread(nullptr); }, Qt::BlockingQueuedConnection);
}

LocalHttpServer::~LocalHttpServer() {
    QTcpServer* s = d->server;
    // The socket must be deleted in its own thread while that still runs its event loop; after
    // quit, this blocking call would never return.
    QMetaObject::invokeMethod(s, [s] { delete s; }, Qt::BlockingQueuedConnection);
    d->thread.quit();
    d->thread.wait();
}

quint16 LocalHttpServer::port() const { return d->port; }

QString LocalHttpServer::url(const QString& path) const {
    return QString("http://127.0.0.1:%1%2").arg(d->port).arg(path);
}

void LocalHttpServer::set_route(const QByteArray& path, const Reply& reply) {
    QMutexLocker lock(&d->mutex);
    d->routes.insert(path, reply);
}

QList<LocalHttpServer::Request> LocalHttpServer::requests() const {
    QMutexLocker lock(&d->mutex);
    return d->requests;
}

// Nothing reserves the port afterwards, so it should be used soon, before another program is given
// it.
quint16 LocalHttpServer::closed_port() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 p = s.serverPort();
    s.close();
    return p;
}

}  // namespace torvi::test
