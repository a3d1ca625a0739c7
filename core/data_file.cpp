#include "core/data_file.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <QFile>

#include "core/file_error.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "core/settings_dir.h"

namespace torvi {

std::string dump_json(const ojson& j, int indent) {
    return j.dump(indent, ' ', false, nlohmann::json::error_handler_t::strict);
}

namespace {

// Line and column (both from 1, the column in characters) of a byte offset of UTF-8 text.
std::string position_text(const QByteArray& text, size_t offset) {
    size_t line = 1, col = 1;
    const size_t end = std::min(offset, size_t(text.size()));
    for (size_t i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[qsizetype(i)]);
        if (c == '\n') {
            ++line;
            col = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++col;
        }
    }
    return std::to_string(line) + " 行 " + std::to_string(col) + " 文字目";
}

// Offset of the first byte that does not belong to well-formed UTF-8, or npos.
size_t bad_utf8_at(const QByteArray& t) {
    const size_t n = size_t(t.size());
    size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(t[qsizetype(i)]);
        if (c < 0x80) {
            if (c == 0) return i;  // UTF-16 text, or binary
            ++i;
            continue;
        }
        size_t len;
        unsigned lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) len = 2;
        else if (c == 0xE0) len = 3, lo = 0xA0;
        else if (c == 0xED) len = 3, hi = 0x9F;  // no surrogates
        else if (c >= 0xE1 && c <= 0xEF) len = 3;
        else if (c == 0xF0) len = 4, lo = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) len = 4;
        else if (c == 0xF4) len = 4, hi = 0x8F;
        else return i;
        if (i + len > n) return i;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(t[qsizetype(i + k)]);
            if (d < (k == 1 ? lo : 0x80) || d > (k == 1 ? hi : 0xBF)) return i;
        }
        i += len;
    }
    return std::string::npos;
}

struct TooDeep {};

}  // namespace

ojson parse_json_bytes(const QByteArray& raw) {
    QByteArray text = raw;
    if (text.startsWith("\xEF\xBB\xBF")) text.remove(0, 3);
    if (text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF"))
        throw std::runtime_error("UTF-8 のテキストではありません（UTF-16 で書かれています）");
    if (const size_t bad = bad_utf8_at(text); bad != std::string::npos)
        throw std::runtime_error("UTF-8 のテキストではありません（" + position_text(text, bad) + "）");
    // The parser itself keeps its own stack, but copying and destroying a value recurse: deep
    // nesting is refused while reading, before any such copy.
    const ojson::parser_callback_t depth_guard = [](int depth, ojson::parse_event_t event, ojson&) {
        if ((event == ojson::parse_event_t::object_start || event == ojson::parse_event_t::array_start) &&
            depth >= MAX_JSON_DEPTH)
            throw TooDeep{};
        return true;
    };
    try {
        return ojson::parse(text.constBegin(), text.constEnd(), depth_guard);
    } catch (const TooDeep&) {
        throw std::runtime_error("入れ子が深すぎます（" + std::to_string(MAX_JSON_DEPTH) + " 段まで）");
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error("JSON の書式が正しくありません（" + position_text(text, e.byte > 0 ? e.byte - 1 : 0) + "）");
    } catch (const nlohmann::json::exception&) {
        throw std::runtime_error("JSON の書式が正しくありません");
    }
}

ojson read_json_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error((read_failure(f) + QStringLiteral("：") + path).toStdString());
    if (f.size() > MAX_FILE_BYTES)
        throw std::runtime_error("ファイルが大きすぎます（" + std::to_string(MAX_FILE_BYTES / (1024 * 1024)) + " MB まで）");
    return parse_json_bytes(f.readAll());
}

void write_json_file(const QString& path, const ojson& j, int indent) {
    std::string text;
    try {
        text = dump_json(j, indent);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(e.what());
    }
    QString err;
    if (!save_bytes(path, QByteArray::fromStdString(text), &err))
        throw std::runtime_error(err.toStdString());
}

ojson read_envelope(const QString& path) {
    ojson d = read_json_file(path);
    if (!d.is_object()) throw std::runtime_error("データファイルの形式が正しくありません");
    auto it = d.find("cases");
    if (it == d.end() || !it->is_array() || it->empty())
        throw std::runtime_error("検討データがありません");
    if (it->size() > MAX_CASES)
        throw std::runtime_error("検討データが多すぎます（" + std::to_string(MAX_CASES) + " 件まで）");
    for (const auto& c : *it)
        if (!c.is_object()) throw std::runtime_error("検討データの形式が正しくありません");
    return d;
}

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
    for (const Row& r : rows)
        if (app == QLatin1String(r.app)) return QString::fromUtf8(r.tool);
    return {};
}

void refuse_other_tool(const ojson& data, const QString& own_app) {
    if (!data.is_object() || !data.contains("app") || !data["app"].is_string()) return;
    const QString app = QString::fromStdString(data["app"].get<std::string>());
    const QString other = suite_tool_of_app(app);
    if (app != own_app && !other.isEmpty()) throw InputError(QStringLiteral("「%1」のデータファイルです").arg(other));
}

}  // namespace torvi
