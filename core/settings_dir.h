#pragma once
#include <QByteArray>
#include <QString>

namespace torvi {

// The per-user settings folder: %APPDATA%\TORVI\ when APPDATA is set, else ~/.torvi/TORVI/.
// Read each time, so tests can point APPDATA or HOME at a temporary folder.
QString settings_dir();
// settings_dir() joined with a file name.
QString settings_file(const QString& name);
// Creates the settings folder when missing; false when that fails.
bool ensure_settings_dir();

// Writes the bytes whole through QSaveFile: a failed write leaves the old file untouched.
// Returns false and sets *error (when given) on failure.
bool save_bytes(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace torvi
