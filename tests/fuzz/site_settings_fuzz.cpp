// torvi_site.json in the settings folder: whatever it holds, the site's address is empty or an
// absolute http or https address without a trailing "/", the analytics host is one too, and
// the keys are trimmed texts.
#include "launcher/site_settings.h"
#include "tests/fuzz/settings_fuzz.h"

using namespace torvi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool from_file_only = [] {
        for (const char* v : {"TORVI_SITE_URL", "TORVI_GA_MEASUREMENT_ID", "TORVI_GA_API_SECRET", "TORVI_GA_ENDPOINT"})
            qunsetenv(v);
        return true;
    }();
    FUZZ_CHECK(from_file_only);
    fuzz::write_setting("torvi_site.json", data, size);
    const QString url = site::SITE_URL();
    FUZZ_CHECK(url.isEmpty() || (site::is_web_url(url) && !url.endsWith(u'/')));
    FUZZ_CHECK(url.isEmpty() ? site::NEWS_URL() == QStringLiteral("/news.json") : site::is_web_url(site::NEWS_URL()));
    const QString host = site::GA_ENDPOINT();
    FUZZ_CHECK(site::is_web_url(host) && !host.endsWith(u'/'));
    for (const QString& key : {site::GA_MEASUREMENT_ID(), site::GA_API_SECRET()}) FUZZ_CHECK(key == key.trimmed());
    return 0;
}
