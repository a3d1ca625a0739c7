#pragma once
#include <QString>
#include <QStringList>

namespace torvi::build_cfg {

// Development build: launcher title "TORVI 開発用", never replaces its own executable.
bool dev();
// Packaged build: runs from the distributed executable; only it relocates, updates and sends
// usage events.
bool packaged();
// Tool keys removed from the launcher's tables at start-up.
QStringList hidden_tools();
// The build's version string ("0" when none was given at build time).
QString version();
// "TORVI", or "TORVI 開発用" in a development build.
QString app_title();

// Tests change the configuration through these.
void override_for_tests(bool dev, bool packaged, const QStringList& hidden);
void reset_overrides();

}  // namespace torvi::build_cfg
