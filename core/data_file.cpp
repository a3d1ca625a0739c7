/*
 * Moves tool data between JSON files and memory, and words failures for the user. Reading fetches
 * the bytes under the size limit, checks that they are UTF-8, parses them and then checks the case
 * list. Writing runs the finished text through the same limits before it goes to save_bytes. The
 * getters pull single values out of parsed records and give the caller's fallback for a missing
 * key or an unusable type.
 */
#include "core/data_file.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include <QFile>

#include "core/file_error.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "core/settings_dir.h"

namespace torvi {

std::string dump_json(const ojson& j, int indent) {
    // The strict handler throws on a string that is not valid UTF-8 instead of replacing bytes;
    // checked_file_text turns that into a runtime_error.
    return j.dump(indent, ' ', false, nlohmann::json::error_handler_t::strict);
}

namespace {

// Line and column (both from 1, the column in characters) of a byte offset of UTF-8 text.
std::string position_text(std::string_view text, size_t offset) {
    size_t line = 1, col = 1;
    const size_t end = std::min(offset, text.size());
    for (size_t i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            col = 1;
        } else if ((c & 0xC0) != 0x80) {
            // Continuation bytes (10xxxxxx) are not counted, so a three-byte kana moves the column
            // by one.
            ++col;
        }
    }
    return std::to_string(line) + " 行 " + std::to_string(col) + " 文字目";
}

// Offset of the first byte that does not belong to well-formed UTF-8, or npos.
size_t bad_utf8_at(std::string_view t) {
    const size_t n = t.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c < 0x80) {
            if (c == 0) return i;  // UTF-16 text, or binary
            ++i;
            continue;
        }
        size_t len;
        // These bounds apply to the second byte only; later ones may be anything from 0x80 to
        // 0xBF. Raising `lo` after E0 and F0 shuts out overlong forms, and lowering `hi` after F4
        // ends the range at U+10FFFF.
        unsigned lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) len = 2;
        else if (c == 0xE0) len = 3, lo = 0xA0;
        else if (c == 0xED) len = 3, hi = 0x9F;  // no surrogates
        else if (c >= 0xE1 && c <= 0xEF) len = 3;
        else if (c == 0xF0) len = 4, lo = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) len = 4;
        else if (c == 0xF4) len = 4, hi = 0x8F;
        else return i;
        // A sequence cut short by the end of the text is reported at its lead byte, as is one with
        // a wrong byte inside, so the position names the start of a character.
        if (i + len > n) return i;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(t[i + k]);
            if (d < (k == 1 ? lo : 0x80) || d > (k == 1 ? hi : 0xBF)) return i;
        }
        i += len;
    }
    return std::string::npos;
}

// The JSON text of file bytes: a byte-order mark dropped, refused unless it is UTF-8. A view
// into the bytes, which are not copied.
std::string_view utf8_text(const QByteArray& raw) {
    std::string_view text(raw.constData(), size_t(raw.size()));
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // Tested before the general check, which would also refuse these bytes but could only name a
    // position, not the UTF-16 cause.
    if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF")
        throw std::runtime_error("UTF-8 のテキストではありません（UTF-16 で書かれています）");
    if (const size_t bad = bad_utf8_at(text); bad != std::string::npos)
        throw std::runtime_error("UTF-8 のテキストではありません（" + position_text(text, bad) + "）");
    return text;
}

// A reading failure in the words the user reads: the reason, and where reading stopped.
[[noreturn]] void rethrow_read_error(const JsonReadError& e, std::string_view text) {
    if (e.at) throw std::runtime_error(std::string(e.what()) + "（" + position_text(text, *e.at) + "）");
    throw std::runtime_error(e.what());
}

}  // namespace

QByteArray read_file_bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error((read_failure(f) + QStringLiteral("：") + path).toStdString());
    // Refuses an oversized file before reading it. The bounded read below still holds the limit if
    // the file grows in between or gives no usable size.
    if (f.size() > MAX_FILE_BYTES) throw std::runtime_error(file_size_limit_message());
    std::optional<QByteArray> bytes = read_at_most(f, MAX_FILE_BYTES);
    if (!bytes) throw std::runtime_error(file_size_limit_message());
    return std::move(*bytes);
}

std::optional<QByteArray> read_at_most(QIODevice& f, qint64 limit) {
    if (!f.isSequential()) {
        // The one extra byte tells "exactly at the limit" from "over it": with a limit of 100, a
        // 100-byte file yields 100 bytes and passes, while a longer one yields 101 and is refused.
        QByteArray bytes = f.read(std::min(f.size(), limit) + 1);
        if (bytes.size() > limit) return std::nullopt;
        return bytes;
    }
    QByteArray bytes;
    for (;;) {
        // Pieces of 1 MiB mean that at most one piece beyond the limit is held before the device
        // is refused.
        const QByteArray piece = f.read(qint64(1) << 20);
        if (piece.isEmpty()) break;
        bytes += piece;
        if (bytes.size() > limit) return std::nullopt;
    }
    return bytes;
}

ojson parse_json_bytes(const QByteArray& raw) {
    // Declared outside the try because the handler needs the same text to turn the error's offset
    // into a line and column.
    const std::string_view text = utf8_text(raw);
    try {
        return read_json_text(text);
    } catch (const JsonReadError& e) {
        rethrow_read_error(e, text);
    }
}

ojson read_json_file(const QString& path) { return parse_json_bytes(read_file_bytes(path)); }

ojson parse_json_bytes_streamed(const QByteArray& bytes, const CaseSink& each) {
    // The whole text passes the UTF-8 check before `each` gets its first case. Of the errors
    // thrown below, only JsonReadError is reworded; others, such as one thrown by `each`, pass
    // through unchanged.
    const std::string_view text = utf8_text(bytes);
    try {
        return read_json_text_streamed(text, each);
    } catch (const JsonReadError& e) {
        rethrow_read_error(e, text);
    }
}

std::string checked_file_text(const ojson& j, int indent) {
    std::string text;
    try {
        text = dump_json(j, indent);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(e.what());
    }
    // The same bound that read_file_bytes applies, so the size alone cannot make a saved file
    // unreadable.
    if (text.size() > size_t(MAX_FILE_BYTES)) throw std::runtime_error(file_size_limit_message());
    try {
        check_json_text(text);
    } catch (const JsonReadError& e) {
        // The position refers to the text just serialised, not to any file already on disk.
        rethrow_read_error(e, text);
    }
    return text;
}

void write_json_file(const QString& path, const ojson& j, int indent) {
    const std::string text = checked_file_text(j, indent);
    QString err;
    if (!save_bytes(path, QByteArray::fromStdString(text), &err))
        throw std::runtime_error(err.toStdString());
}

void check_envelope_list(const ojson& d) {
    if (!d.is_object()) throw std::runtime_error("データファイルの形式が正しくありません");
    auto it = d.find("cases");
    // The order matters: the iterator is used only once the key is known to exist, and empty() is
    // asked only of an array.
    if (it == d.end() || !it->is_array() || it->empty()) throw std::runtime_error("検討データがありません");
    if (it->size() > MAX_CASES) throw std::runtime_error(cases_limit_message());
}

void check_envelope_case(const ojson& stored) {
    if (!stored.is_object()) throw std::runtime_error("検討データの形式が正しくありません");
}

ojson read_envelope(const QString& path) {
    ojson d = read_json_file(path);
    check_envelope_list(d);
    // The list check has already proved that "cases" exists, so this non-const lookup cannot
    // insert a null entry.
    for (const auto& c : d["cases"]) check_envelope_case(c);
    return d;
}

// Lenient about the stored type: true counts as 1, and text goes through parse_number. Null,
// lists, records, unparsable text and non-finite numbers give the fallback.
double get_number(const ojson& obj, const char* key, double fallback) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (it->is_number()) {
        double v = it->get<double>();
        return finite(v) ? v : fallback;
    }
    if (it->is_boolean()) return it->get<bool>() ? 1.0 : 0.0;
    if (it->is_string()) {
        auto v = parse_number(it->get<std::string>());
        return v ? *v : fallback;
    }
    return fallback;
}

bool get_bool(const ojson& obj, const char* key, bool fallback) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (it->is_boolean()) return it->get<bool>();
    // Any non-zero number is true, 0.5 included. Text is not interpreted, so a stored "true" gives
    // the fallback.
    if (it->is_number()) return it->get<double>() != 0.0;
    return fallback;
}

std::string get_string(const ojson& obj, const char* key, const std::string& fallback) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

QString suite_tool_of_app(const QString& app) {
    struct Row {
        const char* app;
        const char* tool;
    };
    static const Row rows[] = {
        {"ZIVuvi", "スラブの設計"},        {"ZIDoru", "小梁の設計"},   {"SBeam", "Ziz・間柱の設計"},
        {"ZovivAviz", "クレーン走行荷重の応力計算"}, {"Settle", "沈下量算定"},  {"Liquefaction", "液状化判定"},
        {"RCBond", "RC梁 付着の検討"},     {"RCStiff", "RC梁 剛度増大率"}, {"RCJoint", "VIdizezadi"},
    };
    // The match is exact and case-sensitive: "zidoru" finds no row and gives the empty result.
    for (const Row& r : rows)
        if (app == QLatin1String(r.app)) return QString::fromUtf8(r.tool);
    return {};
}

void refuse_other_tool(const ojson& data, const QString& own_app) {
    // The key is tested before it is indexed, because operator[] on a const object requires the
    // key to exist.
    if (!data.is_object() || !data.contains("app") || !data["app"].is_string()) return;
    const QString app = QString::fromStdString(data["app"].get<std::string>());
    const QString other = suite_tool_of_app(app);
    // With own_app "SBeam", a file marked "ZIDoru" is refused under the name 小梁の設計, while one
    // marked "SBeam" passes.
    if (app != own_app && !other.isEmpty()) throw InputError(QStringLiteral("「%1」のデータファイルです").arg(other));
}

}  // namespace torvi
