/*
 * Composes a window title from plain values: a dirty `/d/a.json` in tool T gives "*a.json - T".
 */
#include "common/tool_window.h"

#include <QFileInfo>

namespace torvi {

QString window_title(bool dirty, const QString& path, const QString& app_name) {
    const QString name = path.isEmpty() ? QStringLiteral("無題") : QFileInfo(path).fileName();
    return (dirty ? QStringLiteral("*") : QString()) + name + QStringLiteral(" - ") + app_name;
}

}  // namespace torvi
