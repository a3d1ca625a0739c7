/*
 * Turns the bytes of a news feed into display rows, a version notice and links. read_feed parses
 * and checks the shape of the whole list before it fills in any row, so one malformed entry
 * rejects the feed. Values pass through field and text_of, which turn what is missing or
 * unprintable into empty text, and links pass through web_link.
 */
#include "launcher/news.h"

#include <cmath>

#include "core/data_file.h"
#include "launcher/site_settings.h"
#include "launcher/suite.h"

namespace torvi::news {

namespace {

QString text_of(const ojson& v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_number_integer()) return QString::number(v.get<long long>());
    if (v.is_number_unsigned()) return QString::number(v.get<unsigned long long>());
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // A whole float prints as an integer, 3.0 as "3"; the bound keeps the cast within qint64.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    // Null, booleans, arrays and objects read like a missing key.
    return {};
}

QString field(const ojson& o, const char* key) {
    auto it = o.find(key);
    return it == o.end() ? QString() : text_of(*it);
}

QUrl web_link(const QString& text) { return site::is_web_url(text) ? QUrl(text) : QUrl(); }

}  // namespace

QString new_version_line(const QString& latest) {
    return QStringLiteral("★ 新しいバージョン %1 が公開されています（クリックでダウンロードページへ）").arg(latest);
}

std::optional<Feed> read_feed(const QByteArray& body, const QString& site_url, const QString& version) {
    ojson doc;
    try {
        doc = parse_json_bytes(body);
    } catch (const std::exception&) {
        return std::nullopt;  // not UTF-8 JSON, or nested past any feed
    }
    if (!doc.is_object() || doc.empty()) return std::nullopt;
    Feed feed;
    auto items = doc.find("items");
    if (items != doc.end() && !items->is_null()) {
        if (!items->is_array()) return std::nullopt;
        // Entries past NEWS_ROWS are checked too.
        for (const ojson& it : *items)
            if (!it.is_object()) return std::nullopt;
        for (size_t k = 0; k < items->size() && k < size_t(NEWS_ROWS); ++k) {
            const ojson& it = (*items)[k];
            Item item;
            item.date = field(it, "date").replace('-', '/');
            item.title = field(it, "title");
            const QString url = field(it, "url");
            const QString id = field(it, "id");
            // A url that is present but not a web address leaves the item unlinked; the id is not
            // tried.
            if (!url.isEmpty()) item.link = web_link(url);
            else if (!id.isEmpty() && !site_url.isEmpty())
                item.link = web_link(site_url + "/news-item.html?id=" + QString::fromLatin1(QUrl::toPercentEncoding(id)));
            feed.items.push_back(item);
        }
    }
    const QString latest = field(doc, "latest_version");
    if (!latest.isEmpty() && suite::compare_versions(latest, version) > 0) {
        feed.latest = latest;
        feed.download = web_link(field(doc, "download_url"));
        // Still empty when site_url is empty.
        if (feed.download.isEmpty()) feed.download = web_link(site_url);
    }
    return feed;
}

}  // namespace torvi::news
