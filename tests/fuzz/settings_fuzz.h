#pragma once
// The settings harnesses write the input as a settings file of a settings folder of their own.
#include <QFile>

#include "core/settings_dir.h"
#include "tests/fuzz/harness.h"

namespace torvi::fuzz {

// Writes the bytes as `name` in the settings folder of the harness (harness.h points it into
// the scratch folder).
inline void write_setting(const char* name, const uint8_t* data, size_t size) {
    static const bool once = own_settings && ensure_settings_dir();
    FUZZ_CHECK(once);
    QFile f(settings_file(QString::fromLatin1(name)));
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(reinterpret_cast<const char*>(data), qint64(size));
}

}  // namespace torvi::fuzz
