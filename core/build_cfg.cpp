/*
 * Answers questions about the build from compile-time macros, unless an override is set, which
 * then replaces the three values it holds together; the version always comes from the macro.
 */
#include "core/build_cfg.h"

#include <optional>

namespace torvi::build_cfg {

namespace {
struct Override {
    bool dev;
    bool packaged;
    QStringList hidden;
};
// The function-local static is created on first use, and the reference lets the setters below
// change it.
std::optional<Override>& current_override() {
    static std::optional<Override> o;
    return o;
}
}  // namespace

bool dev() { return current_override() ? current_override()->dev : bool(TORVI_DEV_BUILD); }
bool packaged() { return current_override() ? current_override()->packaged : bool(TORVI_PACKAGED_BUILD); }

QStringList hidden_tools() {
    if (current_override()) return current_override()->hidden;
    // Empty parts are skipped, so "a,,b" gives two keys.
    return QString::fromUtf8(TORVI_HIDDEN_TOOLS_STR).split(',', Qt::SkipEmptyParts);
}

QString version() {
    const QString v = QString::fromUtf8(TORVI_VERSION_STR);
    return v.isEmpty() ? QStringLiteral("0") : v;
}

QString app_title() { return dev() ? QStringLiteral("TORVI 開発用") : QStringLiteral("TORVI"); }

void override_for_tests(bool d, bool p, const QStringList& hidden) { current_override() = Override{d, p, hidden}; }
void reset_overrides() { current_override().reset(); }

}  // namespace torvi::build_cfg
