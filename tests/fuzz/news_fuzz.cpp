// The news feed: whatever the site sends, links are absolute http or https addresses only and
// at most the panel's rows are kept.
#include "launcher/news.h"
#include "tests/fuzz/harness.h"

using namespace torvi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto feed = news::read_feed(fuzz::bytes_of(data, size), QStringLiteral("https://site.example"),
                                      QStringLiteral("A2501010000"));
    if (!feed) return 0;
    FUZZ_CHECK(feed->items.size() <= size_t(news::NEWS_ROWS));
    for (const auto& it : feed->items)
        if (!it.link.isEmpty()) FUZZ_CHECK(it.link.scheme() == "http" || it.link.scheme() == "https");
    if (!feed->download.isEmpty())
        FUZZ_CHECK(feed->download.scheme() == "http" || feed->download.scheme() == "https");
    return 0;
}
