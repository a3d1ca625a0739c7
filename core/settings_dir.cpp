#include "core/settings_dir.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace torvi {

QString settings_dir() {
    const QString appdata = qEnvironmentVariable("APPDATA");
    if (!appdata.isEmpty()) return QDir(appdata).filePath("TORVI");
    return QDir(QDir::homePath()).filePath(".torvi/TORVI");
}

QString settings_file(const QString& name) { return QDir(settings_dir()).filePath(name); }

bool ensure_settings_dir() { return QDir().mkpath(settings_dir()); }

bool save_bytes(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    // QSaveFile::commit() can report success after a write that the system cut short (a full
    // disk, a file-size limit): flush first and check, so a short write never replaces the file.
    if (f.write(bytes) != bytes.size() || !f.flush() || f.error() != QFileDevice::NoError) {
        if (error) *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

}  // namespace torvi
