#include "core/settings_dir.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace torvi {

QString settings_dir() {
    const QString appdata = qEnvironmentVariable("APPDATA");
    if (!appdata.isEmpty()) return QDir(appdata).filePath("TORVI");
    return QDir(QDir::homePath()).filePath(".torvi/TORVI");
}

QString settings_file(const QString& name) { return QDir(settings_dir()).filePath(name); }

bool ensure_settings_dir() { return QDir().mkpath(settings_dir()); }

namespace {

// Why a write failed, in the user's words: the system's own text is often "Unknown error"
// after a short write, so the usual causes are named from errno.
QString write_failure(const QFileDevice& f, int err) {
    switch (err) {
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return QStringLiteral("ディスクの空きが足りません");
        case EFBIG:
            return QStringLiteral("ファイルが大きすぎます");
        case EACCES:
        case EPERM:
        case EROFS:
            return QStringLiteral("書き込む権限がありません");
        default:
            break;
    }
    if (f.error() == QFileDevice::PermissionsError) return QStringLiteral("書き込む権限がありません");
    return QStringLiteral("書き込めませんでした（%1）").arg(f.errorString());
}

}  // namespace

bool save_bytes(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile f(path);
    errno = 0;
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = write_failure(f, errno) + "：" + path;
        return false;
    }
    // QSaveFile::commit() can report success after a write that the system cut short (a full
    // disk, a file-size limit): flush first and check, so a short write never replaces the file.
    errno = 0;
    if (f.write(bytes) != bytes.size() || !f.flush() || f.error() != QFileDevice::NoError) {
        const int err = errno;
        if (error) *error = write_failure(f, err) + "：" + path;
        f.cancelWriting();
        return false;
    }
    errno = 0;
    if (!f.commit()) {
        if (error) *error = write_failure(f, errno) + "：" + path;
        return false;
    }
    return true;
}

}  // namespace torvi
