#include "core/entry_rule.h"

#include <cmath>

#include "core/entries.h"
#include "core/numbers.h"
#include "core/text.h"

namespace torvi::entry_rule {

bool reads(const QString& text, Kind kind) {
    const QString t = trim_blanks(text);
    if (t.isEmpty()) return kind.blank_reads;
    const std::optional<double> v = parse_number(t);
    if (!v) return false;
    // A whole number is stored truncated: it must fit the integers the files carry.
    return !kind.whole || std::fabs(*v) < 9.2e18;
}

// The engines' own words for a value that is no number.
QString not_a_number(const QString& label) { return entry::not_a_number(entry::Name(label)); }

namespace {

const ojson* record_of(const ojson& c) {
    if (!c.is_object()) return nullptr;
    auto it = c.find(RECORD_KEY);
    return it != c.end() && it->is_object() ? &*it : nullptr;
}

QString string_at(const ojson& o, const char* key) {
    auto it = o.is_object() ? o.find(key) : o.end();
    return o.is_object() && it != o.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace

bool note(ojson& c, const QString& entry, const QString& label, const QString& text) {
    if (!c.is_object()) return false;
    const ojson value{{"label", label.toStdString()}, {"text", text.toStdString()}};
    if (!c.contains(RECORD_KEY) || !c[RECORD_KEY].is_object()) c[RECORD_KEY] = ojson::object();
    ojson& rec = c[RECORD_KEY];
    const std::string k = entry.toStdString();
    if (rec.contains(k) && rec[k] == value) return false;
    rec[k] = value;
    return true;
}

bool forget(ojson& c, const QString& entry) {
    if (!c.is_object() || !c.contains(RECORD_KEY)) return false;
    ojson& rec = c[RECORD_KEY];
    bool changed = false;
    if (rec.is_object()) changed = rec.erase(entry.toStdString()) > 0;
    if (!rec.is_object() || rec.empty()) {
        c.erase(RECORD_KEY);
        changed = true;
    }
    return changed;
}

std::optional<Unread> first(const ojson& c) {
    const ojson* rec = record_of(c);
    if (!rec) return std::nullopt;
    for (auto it = rec->begin(); it != rec->end(); ++it) return Unread{string_at(*it, "label"), string_at(*it, "text")};
    return std::nullopt;
}

std::optional<QString> text_of(const ojson& c, const QString& entry) {
    const ojson* rec = record_of(c);
    if (!rec) return std::nullopt;
    auto it = rec->find(entry.toStdString());
    if (it == rec->end()) return std::nullopt;
    return string_at(*it, "text");
}

std::vector<QString> entries(const ojson& c) {
    std::vector<QString> out;
    if (const ojson* rec = record_of(c))
        for (auto it = rec->begin(); it != rec->end(); ++it) out.push_back(QString::fromStdString(it.key()));
    return out;
}

}  // namespace torvi::entry_rule
