#include "core/data_file.h"

#include <stdexcept>

#include <QFile>

#include "core/numbers.h"
#include "core/settings_dir.h"

namespace torvi {

std::string dump_json(const ojson& j, int indent) {
    return j.dump(indent, ' ', false, nlohmann::json::error_handler_t::strict);
}

ojson read_json_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(f.errorString().toStdString() + ": " + path.toStdString());
    const QByteArray bytes = f.readAll();
    try {
        return ojson::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const nlohmann::json::exception& e) {
        // The parser quotes the bytes it stopped at, which may be no valid UTF-8.
        throw std::runtime_error(QString::fromUtf8(e.what()).toStdString());
    }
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

}  // namespace torvi
