/*
 * Gives tests a private environment and simple file access. TempSettings builds on ScopedEnv,
 * which remembers a variable, changes it and puts it back on destruction, so nested guards undo
 * themselves in reverse order.
 */
#include "tests/support/test_core.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace torvi::test {

ScopedEnv::ScopedEnv(const char* name, const std::optional<QString>& value)
    : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    if (value) qputenv(name, value->toUtf8());
    else qunsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    // A variable that was set but empty is restored as empty, which the saved bytes alone could
    // not tell from an unset one.
    if (had_) qputenv(name_.constData(), old_);
    else qunsetenv(name_.constData());
}

TempSettings::TempSettings()
    : appdata_("APPDATA", dir.filePath("appdata")), home_("HOME", dir.filePath("home")) {
    QDir().mkpath(dir.filePath("appdata"));
    QDir().mkpath(dir.filePath("home"));
}
QString TempSettings::appdata() const { return dir.filePath("appdata"); }
QString TempSettings::home() const { return dir.filePath("home"); }

QByteArray read_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool write_bytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A short write counts as a failure too.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QString source_dir() { return qEnvironmentVariable("TORVI_SOURCE_DIR", QStringLiteral(".")); }
QString binary_dir() { return qEnvironmentVariable("TORVI_BINARY_DIR", QStringLiteral(".")); }
QString screenshot_path(const QString& name) {
    QDir d(binary_dir());
    d.mkpath("screenshots");
    return d.filePath("screenshots/" + name);
}

}  // namespace torvi::test
