// Reading the news feed: which items, dates, links and version line the panel gets.
#include "launcher/news.h"

#include <gtest/gtest.h>

using namespace torvi;

namespace {
const QString SITE = "https://torvi.example.org";
}

// Six items go in and four come out, in feed order. The four differ in their link: a web address,
// an id alone, neither, and a script address.
TEST(NewsFeed, FirstFourItemsWithDatesAndSafeLinks) {
    const QByteArray body = R"J({"items": [
        {"date": "2026-01-05", "title": "<b>版</b> 公開", "url": "https://torvi.example.org/a"},
        {"date": "2026-02-10", "title": "番号だけ", "url": "", "id": 12},
        {"date": "2026-03-01", "title": "リンクなし"},
        {"date": "2026-04-01", "title": "危険なリンク", "url": "javascript:alert(1)"},
        {"date": "2026-05-01", "title": "five", "url": "https://x.example/5"},
        {"date": "2026-06-01", "title": "six"}
    ]})J";
    const auto feed = news::read_feed(body, SITE, "v2601011200");
    ASSERT_TRUE(feed);
    ASSERT_EQ(feed->items.size(), 4u);
    EXPECT_EQ(feed->items[0].date, "2026/01/05");
    EXPECT_EQ(feed->items[0].title, "<b>版</b> 公開");  // kept as text, shown as plain text
    EXPECT_EQ(feed->items[0].link, QUrl("https://torvi.example.org/a"));
    // With an empty url the link is built from the site and the id, here the number 12.
    EXPECT_EQ(feed->items[1].link, QUrl(SITE + "/news-item.html?id=12"));
    EXPECT_TRUE(feed->items[2].link.isEmpty());
    // A refused link does not remove the item, which still counts among the four.
    EXPECT_TRUE(feed->items[3].link.isEmpty());
    EXPECT_TRUE(feed->latest.isEmpty());
}

TEST(NewsFeed, LinksOpenOnlyAsAbsoluteWebAddresses) {
    struct Case {
        const char* url;
        bool kept;
    };
    // The scheme may be in capitals and the path may hold Japanese text, but a missing host, a
    // relative path, another scheme or a space anywhere loses the link.
    const Case cases[] = {
        {"https://a.example/n?x=1", true}, {"http://a.example/", true}, {"HTTPS://A.EXAMPLE/", true},
        {"file:///etc/passwd", false},     {"javascript:alert(1)", false}, {"/relative/page", false},
        {"mailto:a@b.example", false},     {"https:///nohost", false},     {"C:\\Windows\\calc.exe", false},
        {"https://a.example/お知らせ/1", true}, {"https://a.example/a b", false}, {" https://a.example/", false},
    };
    for (const Case& c : cases) {
        const QByteArray body = QByteArray(R"({"items": [{"title": "t", "url": ")") + c.url + R"("}]})";
        // Backslashes are doubled to make valid JSON. Otherwise the Windows path would spoil the
        // whole body and the case would no longer test the link rule.
        const auto feed = news::read_feed(QByteArray(body).replace("\\", "\\\\"), SITE, "0");
        ASSERT_TRUE(feed) << c.url;
        EXPECT_EQ(!feed->items[0].link.isEmpty(), c.kept) << c.url;
    }
    // Without a site an item with only an id has no link.
    const auto feed = news::read_feed(R"({"items": [{"title": "t", "id": "7"}]})", "", "0");
    ASSERT_TRUE(feed);
    EXPECT_TRUE(feed->items[0].link.isEmpty());
}

// One entry that is not an object, the 1 in the last body, makes the whole feed unreadable, even
// with a good item beside it. An empty list is a valid feed without news, so the caller can tell
// the two apart.
TEST(NewsFeed, UnreadableFeedsGiveTheFailureNotice) {
    for (const char* body : {"", "not json", "{}", "[1, 2]", "\"text\"", R"({"items": 3})",
                             R"({"items": [1, {"title": "t"}]})"})
        EXPECT_FALSE(news::read_feed(body, SITE, "0")) << body;
    const auto empty = news::read_feed(R"({"items": []})", SITE, "0");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->items.empty());
}

TEST(NewsFeed, NewVersionLine) {
    struct Case {
        const char* body;
        const char* running;
        QString latest;
        QUrl download;
    };
    // The leading v may be missing on either side. A missing, empty or non-web download address
    // falls back to the site. When the offered version is not newer, both the version and the
    // address stay empty. Versions compare by number, not as text: 1.9 is older than 1.10 because
    // 9 < 10.
    const Case cases[] = {
        {R"({"items": [], "latest_version": "v2601011200", "download_url": "https://dl.example/x"})", "v2512312359",
         "v2601011200", QUrl("https://dl.example/x")},
        {R"({"latest_version": "v2601011200"})", "2512312359", "v2601011200", QUrl(SITE)},
        {R"({"latest_version": "v2601011200", "download_url": ""})", "v2512312359", "v2601011200", QUrl(SITE)},
        {R"({"latest_version": "v2601011200", "download_url": "file:///x"})", "v2512312359", "v2601011200",
         QUrl(SITE)},
        {R"({"latest_version": "v2601011200"})", "v2601011200", "", QUrl()},
        {R"({"latest_version": "1.9"})", "1.10", "", QUrl()},
        {R"({"latest_version": ""})", "0", "", QUrl()},
    };
    for (const Case& c : cases) {
        const auto feed = news::read_feed(c.body, SITE, c.running);
        // Most of these bodies have no items and must still be read, so latest_version alone is
        // enough for a feed, whereas {} is refused above.
        ASSERT_TRUE(feed) << c.body;
        EXPECT_EQ(feed->latest, c.latest) << c.body;
        EXPECT_EQ(feed->download, c.download) << c.body;
    }
    EXPECT_EQ(news::new_version_line("v2601011200"),
              "★ 新しいバージョン v2601011200 が公開されています（クリックでダウンロードページへ）");
}
