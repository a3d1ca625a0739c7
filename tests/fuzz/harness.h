#pragma once
// Shared by the fuzz harnesses: each defines LLVMFuzzerTestOneInput and checks more than "no
// crash" with FUZZ_CHECK, which aborts (a finding for the fuzzer, a failure for the replay).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "core/data_file.h"
#include "core/input_error.h"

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

// Every harness reads and writes the settings of that folder, never the user's own.
inline const bool own_settings = [] { return qputenv("APPDATA", scratch().path().toUtf8()); }();

// The bytes written as a file of the scratch folder, for the readers that take a path.
inline QString scratch_file(const char* name, const uint8_t* data, size_t size) {
    const QString path = scratch().filePath(QString::fromLatin1(name));
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    return path;
}

// True when the text is well-formed UTF-8 (the strict JSON writer refuses anything else).
inline bool valid_utf8(const std::string& text) {
    try {
        (void)dump_json(ojson(text), -1);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A refusal the user can read: the reader's own error (an InputError or a plain
// std::runtime_error, never what a library throws: a JSON type error, std::out_of_range,
// std::bad_alloc) with a Japanese text in well-formed UTF-8.
inline bool clear_message(const std::exception& e) {
    if (dynamic_cast<const InputError*>(&e) == nullptr && typeid(e) != typeid(std::runtime_error)) return false;
    const std::string m = e.what();
    if (m.empty() || !valid_utf8(m)) return false;
    const QString q = QString::fromUtf8(m);
    for (const QChar ch : q)
        if (ch.unicode() >= 0x3000) return true;
    return false;
}

// Reports a refusal that is not clear and aborts; otherwise does nothing.
inline void expect_clear(const std::exception& e) {
    if (clear_message(e)) return;
    std::fprintf(stderr, "unclear message (%s): %s\n", typeid(e).name(), e.what());
    std::abort();
}

// What the reader makes of the input, or nothing when it refuses it; a refusal must be clear.
template <class Read>
auto accepted(Read read) -> std::optional<decltype(read())> {
    try {
        return read();
    } catch (const std::exception& e) {
        expect_clear(e);
        return std::nullopt;
    }
}

// What the window writes must open again: the reading of the written form, or abort with the
// reason it was refused.
template <class Read>
auto read_back(Read read) -> decltype(read()) {
    try {
        return read();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "a written file does not read back: %s\n", e.what());
        std::abort();
    }
}

// How often `what` stands in the text.
inline size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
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
