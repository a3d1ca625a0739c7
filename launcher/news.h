#pragma once
// The news feed of the product's web site, read into what the launcher's news panel shows.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

namespace torvi::news {

inline const QString LOADING = QStringLiteral("お知らせを読み込んでいます…");
inline const QString FAILED = QStringLiteral("お知らせを取得できませんでした（インターネット接続をご確認ください）");
inline const QString NO_NEWS = QStringLiteral("現在お知らせはありません");
// The new-version line for a published version.
QString new_version_line(const QString& latest);

constexpr int NEWS_ROWS = 4;  // items shown at most

struct Item {
    QString date;   // "-" shown as "/"
    QString title;  // plain text
    QUrl link;      // empty: the item is plain text
};

struct Feed {
    std::vector<Item> items;  // the first NEWS_ROWS items, in order
    QString latest;           // newest published version when newer than the running one, else empty
    QUrl download;            // opened from the new-version line (may be empty without a site)
};

// Reads the feed body. No value (the failure notice) when the body is not a JSON object, is
// an empty object, or its items are not a list of objects. Links are kept only when they are
// absolute http or https addresses; an item without url links to the site's news-item page
// for its id.
std::optional<Feed> read_feed(const QByteArray& body, const QString& site_url, const QString& version);

}  // namespace torvi::news
