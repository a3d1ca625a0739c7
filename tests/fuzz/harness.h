#pragma once
// Shared by the fuzz harnesses: each defines LLVMFuzzerTestOneInput and checks more than "no
// crash" with FUZZ_CHECK, which aborts (a finding for the fuzzer, a failure for the replay).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "core/data_file.h"

#define FUZZ_CHECK(cond)                                                                   \
    do {                                                                                   \
        if (!(cond)) {                                                                     \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (0)

namespace torvi::fuzz {

inline QByteArray bytes_of(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A folder of the process for files the harness writes (removed at exit).
inline const QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// True when every number in the value is finite (nlohmann writes NaN and infinity as null, so
// they are looked for before any dump).
inline bool all_finite(const ojson& j) {
    if (j.is_number_float()) return std::isfinite(j.get<double>());
    if (j.is_structured())
        for (const auto& e : j)
            if (!all_finite(e)) return false;
    return true;
}

}  // namespace torvi::fuzz
