#include "core/file_error.h"

#include <QFileDevice>
#include <QFileInfo>

namespace torvi {

QString read_failure(const QFileDevice& f) {
    const QFileInfo info(f.fileName());
    QString kind;
    if (!info.exists()) kind = QStringLiteral("ファイルが見つかりません");
    else if (info.isDir()) kind = QStringLiteral("フォルダーはファイルとして開けません");
    else if (f.error() == QFileDevice::PermissionsError || !info.isReadable()) kind = QStringLiteral("ファイルを読む権限がありません");
    // The file is there and may be read: another program holds it (a sheet open in a spreadsheet
    // program), or the system refuses it for a reason of its own.
    else kind = QStringLiteral("ファイルがほかのプログラムで使用中か、開けない状態です");
    const QString detail = f.errorString().trimmed();
    return detail.isEmpty() ? kind : kind + QStringLiteral("（") + detail + QStringLiteral("）");
}

}  // namespace torvi
