/*
 * Looks up each setting afresh through a chain of sources, where the first non-empty text wins.
 * setting walks the chain and from_file reads one JSON file; addresses then pass through web_base,
 * which empties whatever is_web_url refuses.
 */
#include "launcher/site_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "core/settings_dir.h"

namespace torvi::site {

namespace {

// A file that is absent or not a JSON object, or a value that is not a string, gives empty text,
// so the search moves on.
QString from_file(const QString& path, const char* key) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    if (!doc.isObject()) return {};
    const QJsonValue v = doc.object().value(QLatin1String(key));
    return v.isString() ? v.toString().trimmed() : QString();
}

QString setting(const char* env, const char* key) {
    const QString e = qEnvironmentVariable(env).trimmed();
    if (!e.isEmpty()) return e;
    const QString name = QStringLiteral("torvi_site.json");
    // The program's folder is known only once an application object exists; before that this
    // source is skipped.
    if (QCoreApplication::instance()) {
        const QString v = from_file(QDir(QCoreApplication::applicationDirPath()).filePath(name), key);
        if (!v.isEmpty()) return v;
    }
    return from_file(settings_file(name), key);
}

// Trailing slashes go first, so that appended paths do not start with a double one.
QString web_base(QString url) {
    while (url.endsWith('/')) url.chop(1);
    return is_web_url(url) ? url : QString();
}

}  // namespace

bool is_web_url(const QString& text) {
    const QUrl u(text, QUrl::StrictMode);
    if (!u.isValid() || u.isRelative()) return false;
    const QString scheme = u.scheme().toLower();
    return (scheme == "http" || scheme == "https") && !u.host().isEmpty();
}

QString SITE_URL() { return web_base(setting("TORVI_SITE_URL", "site_url")); }
QString NEWS_URL() { return SITE_URL() + "/news.json"; }
QString TERMS_URL() { return SITE_URL() + "/terms.html"; }

QString GA_MEASUREMENT_ID() { return setting("TORVI_GA_MEASUREMENT_ID", "ga_measurement_id"); }
QString GA_API_SECRET() { return setting("TORVI_GA_API_SECRET", "ga_api_secret"); }
QString GA_ENDPOINT() {
    const QString v = web_base(setting("TORVI_GA_ENDPOINT", "ga_endpoint"));
    // An endpoint that is set but not a web address also ends up here.
    return v.isEmpty() ? QStringLiteral("https://www.google-analytics.com") : v;
}

}  // namespace torvi::site
