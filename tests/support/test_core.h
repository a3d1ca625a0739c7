// Test helpers that need Qt Core only (environment guards, a temporary settings home, whole-file
// reads and writes, the source and build folders), so the engine tests can use them without
// linking any widgets.
#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <optional>
#include <ostream>

namespace torvi::test {

// Sets an environment variable for the guard's lifetime (unset when value is nullopt).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<QString>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    QByteArray name_;
    bool had_;
    QByteArray old_;
};

// A temporary settings home: APPDATA and HOME both point into a fresh folder.
class TempSettings {
public:
    TempSettings();
    QString appdata() const;
    QString home() const;
    QTemporaryDir dir;

private:
    ScopedEnv appdata_, home_;
};

// The bytes of a file (empty when it cannot be read).
QByteArray read_bytes(const QString& path);
// Writes a file whole, making its folder first; false when it cannot be written.
bool write_bytes(const QString& path, const QByteArray& bytes);

// Folder of the source tree and of the build tree (set by ctest).
QString source_dir();
QString binary_dir();
// Where tests save screenshots for people to look at: <build>/screenshots.
QString screenshot_path(const QString& name);

}  // namespace torvi::test

// Readable QString values in GoogleTest failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
