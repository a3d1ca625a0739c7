/*
 * Posts usage events over HTTPS-style web requests without making the caller wait. An event goes
 * through send, which checks the build and the site settings, gets the client id, builds the JSON
 * body and hands both to one Sender owned by the Qt application. The id file is guarded by a
 * process-wide mutex, and an atomic counter tracks requests still open. Failures end inside send
 * as a false return, so callers need no error handling.
 */
#include "launcher/usage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <atomic>
#include <stdexcept>

#include "core/build_cfg.h"
#include "core/data_file.h"
#include "core/settings_dir.h"
#include "launcher/site_settings.h"
#include "launcher/startup.h"

namespace torvi::usage {

namespace {

constexpr int kTimeLimitMs = 5000;
// Raised once per post and lowered once per finished reply. A timeout also ends in finished, so an
// aborted request does not stay counted.
std::atomic<int> g_in_flight{0};

QMutex& cid_lock() {
    static QMutex m;
    return m;
}

// Posts usage requests through Qt's asynchronous network stack: nothing waits for an answer,
// and requests still open when the program ends are abandoned with it.
class Sender : public QObject {
public:
    using QObject::QObject;
    QNetworkAccessManager nam;

    void post(const QUrl& url, const QByteArray& body) {
        QNetworkRequest req(url);
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply* reply = nam.post(req, body);
        ++g_in_flight;
        // The timer is a child of the reply, so an answer that arrives in time takes the timer
        // with it and abort cannot reach a deleted reply.
        auto* limit = new QTimer(reply);
        limit->setSingleShot(true);
        connect(limit, &QTimer::timeout, reply, &QNetworkReply::abort);
        limit->start(kTimeLimitMs);
        connect(reply, &QNetworkReply::finished, reply, [reply] {
            --g_in_flight;
            reply->deleteLater();  // the answer is never read
        });
    }
};

// The application owns the Sender and deletes it at shutdown. The QPointer then turns null, so a
// later call returns null or builds a new one for a new application instead of using a dangling
// pointer.
Sender* sender() {
    static QPointer<Sender> s;
    if (!s && QCoreApplication::instance()) s = new Sender(QCoreApplication::instance());
    return s;
}

}  // namespace

QString cid_path() {
    const QString appdata = qEnvironmentVariable("APPDATA");
    const QString base = appdata.isEmpty() ? QDir::homePath() : appdata;
    return QDir(base).filePath(QStringLiteral("TORVI/cid.txt"));
}

QString make_client_id() {
    // A 128-bit random number taken modulo 10^10, 16 bits at a time so nothing overflows.
    constexpr quint64 M = 10'000'000'000ULL;
    // Each step keeps r below 10^10, so r * 65536 stays under about 6.6 * 10^14 and fits in 64
    // bits. Four draws of 32 bits, each fed in as two halves, make up the 128 bits.
    quint64 r = 0;
    for (int i = 0; i < 4; ++i) {
        const quint32 w = QRandomGenerator::system()->generate();
        r = (r * 65536 + (w >> 16)) % M;
        r = (r * 65536 + (w & 0xFFFF)) % M;
    }
    return QString::number(r) + "." + QString::number(QDateTime::currentSecsSinceEpoch());
}

QString client_id() {
    // Held over both the read and the write, so two threads that find no file cannot make two
    // different ids. The mutex is not recursive: nothing called from here may take it again.
    QMutexLocker lock(&cid_lock());
    const QString path = cid_path();
    QString id;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) id = QString::fromUtf8(f.readAll()).trimmed();
    f.close();
    if (id.isEmpty()) {
        id = make_client_id();
        // The folder has to exist before the save. An id that could not be stored is not returned,
        // since the next call would make a different one.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw std::runtime_error("cannot create the folder of the client id");
        QString err;
        if (!save_bytes(path, id.toUtf8(), &err)) throw std::runtime_error(err.toStdString());
    }
    return id;
}

QByteArray event_body(const QString& cid, const QString& event, const Params& params, const QString& version,
                      qint64 session_id) {
    ojson p = ojson::object();
    for (const auto& [k, v] : params) p[k.toStdString()] = v.toStdString();
    // The fixed fields are set after the caller's parameters, so a parameter with one of these
    // names is overwritten.
    p["app_version"] = version.toStdString();
    p["session_id"] = std::to_string(session_id);
    p["engagement_time_msec"] = 1;
    ojson ev = ojson::object();
    ev["name"] = event.toStdString();
    ev["params"] = p;
    ojson body = ojson::object();
    body["client_id"] = cid.toStdString();
    body["events"] = ojson::array({ev});
    return QByteArray::fromStdString(body.dump(-1, ' ', false));
}

bool send(const QString& event, const Params& params) {
    try {
        // The build and the settings are checked before client_id() is called, so a run that sends
        // nothing leaves no id file behind.
        if (!build_cfg::packaged()) return false;
        const QString mid = site::GA_MEASUREMENT_ID(), secret = site::GA_API_SECRET();
        if (mid.isEmpty() || secret.isEmpty()) return false;
        Sender* s = sender();
        if (!s) return false;
        const QByteArray body =
            event_body(client_id(), event, params, build_cfg::version(), QDateTime::currentSecsSinceEpoch());
        QUrl url(site::GA_ENDPOINT() + "/mp/collect");
        // Every character outside the unreserved set is percent-encoded, "+" included.
        url.setQuery(QString::fromLatin1("measurement_id=" + QUrl::toPercentEncoding(mid) +
                                         "&api_secret=" + QUrl::toPercentEncoding(secret)),
                     QUrl::StrictMode);
        s->post(url, body);
        return true;
    } catch (...) {
        return false;  // a usage event never shows a failure
    }
}

int in_flight() { return g_in_flight.load(); }

}  // namespace torvi::usage

namespace torvi::startup {

void send_usage(const QString& event, const QString& tool_key) {
    usage::Params params;
    // A launcher start has no tool, so an empty key leaves the parameter out instead of sending a
    // blank value.
    if (!tool_key.isEmpty()) params.emplace_back("tool", tool_key);
    usage::send(event, params);
}

}  // namespace torvi::startup
