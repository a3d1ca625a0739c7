#pragma once
// Addresses and keys of the services outside the program: the product's web site and the
// analytics stream. None has a built-in value; each is read, at every use, from
//   1. the environment variable TORVI_SITE_URL, TORVI_GA_MEASUREMENT_ID, TORVI_GA_API_SECRET,
//      TORVI_GA_ENDPOINT, when set and not empty;
//   2. else the key site_url, ga_measurement_id, ga_api_secret, ga_endpoint of the JSON object
//      in "torvi_site.json" beside the program, then in the settings folder.
// The analytics endpoint alone falls back to Google's collect host. The keys are never logged
// or shown.
#include <QString>

namespace torvi::site {

// The product's web site without a trailing "/": an absolute http or https address, or empty.
QString SITE_URL();
QString NEWS_URL();   // SITE_URL + "/news.json"
QString TERMS_URL();  // SITE_URL + "/terms.html"

QString GA_MEASUREMENT_ID();
QString GA_API_SECRET();
// The Measurement Protocol host (scheme and authority), "https://www.google-analytics.com"
// unless set.
QString GA_ENDPOINT();

// True for an absolute http or https URL with a host: the only links the launcher opens.
bool is_web_url(const QString& text);

}  // namespace torvi::site
