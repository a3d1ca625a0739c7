/*
 * Reads single values out of JSON records for the calculation and the list editor. Callers look an
 * entry up with member, which gives a pointer that may be null, and hand it to a reader that turns
 * it into a number, count, flag or text. real and count refuse a bad value with an input error,
 * while flag and text fall back to a default.
 */
#include "tools/rcjoint/joint_read.h"

#include <cmath>

#include "core/entries.h"
#include "core/input_error.h"
#include "core/numbers.h"

namespace torvi::rcjoint {

const ojson* member(const ojson& obj, std::string_view key) { return entry::member(obj, key); }

// Passing null through lets lookups be chained without a check at each level.
const ojson* member(const ojson* obj, std::string_view key) { return obj ? member(*obj, key) : nullptr; }

std::string trimmed(std::string_view s) {
    // The ideographic space takes three bytes in UTF-8 and must be compared whole, because its
    // first byte also begins kana.
    static constexpr std::string_view ideo = "\xE3\x80\x80";  // U+3000
    auto blank_at_front = [&](std::string_view t) -> size_t {
        if (t.empty()) return 0;
        if (t.front() == ' ' || t.front() == '\t' || t.front() == '\n' || t.front() == '\r') return 1;
        if (t.substr(0, 3) == ideo) return 3;
        return 0;
    };
    auto blank_at_back = [&](std::string_view t) -> size_t {
        if (t.empty()) return 0;
        if (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r') return 1;
        // The size check is needed here because size() - 3 would wrap around for a shorter text;
        // at the front, substr simply stops at the end.
        if (t.size() >= 3 && t.substr(t.size() - 3) == ideo) return 3;
        return 0;
    };
    while (size_t n = blank_at_front(s)) s.remove_prefix(n);
    while (size_t n = blank_at_back(s)) s.remove_suffix(n);
    return std::string(s);
}

bool is_blank(const ojson* v) {
    if (!v || v->is_null()) return true;
    if (!v->is_string()) return false;
    const std::string& s = v->get_ref<const std::string&>();
    // Most texts read here are empty or plainly not blank: decide without a trimmed copy.
    if (s.empty()) return true;
    // Plain char may be signed, and then 0xE3 would be negative and never match the comparison
    // below.
    const unsigned char c0 = static_cast<unsigned char>(s[0]);
    if (c0 != ' ' && c0 != '\t' && c0 != '\n' && c0 != '\r' && c0 != 0xE3) return false;
    return trimmed(s).empty();
}

// The pieces are views, so the texts they point to must still exist when the message is built.
std::string What::str() const {
    std::string s;
    s.reserve(a.size() + b.size() + c.size());
    s.append(a).append(b).append(c);
    return s;
}

std::optional<double> real(const ojson* v, const What& w) {
    const entry::Reading r = entry::read(v);
    if (r.kind == entry::Reading::Kind::number) return r.value;
    if (r.kind == entry::Reading::Kind::empty) return std::nullopt;
    // A JSON number that gets this far was not accepted as a finite one, so it gets its own
    // message.
    if (v->is_number()) throw InputError(w.str() + " の値が有限の数値ではありません");
    if (v->is_string()) throw InputError(w.str() + " の値「" + v->get_ref<const std::string&>() + "」は数値ではありません");
    throw InputError(w.str() + " の値は数値で入力してください");
}

long long count(const ojson* v, const What& what) {
    // A count beyond any bar arrangement is refused as read, before the truncation.
    return entry::whole(real_or(v, 0.0, what), -entry::sane::COUNT, entry::sane::COUNT, what.str());
}

// A text counts by being non-empty, not by what it says: "0" and "false" both give true.
bool flag(const ojson* v, bool fallback) {
    if (!v || v->is_null()) return fallback;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0.0;
    if (v->is_string()) return !v->get_ref<const std::string&>().empty();
    if (v->is_array() || v->is_object()) return !v->empty();
    return fallback;
}

std::string text(const ojson* v, const std::string& fallback) {
    if (!v) return fallback;
    if (v->is_string()) return v->get<std::string>();
    // Integers are tested first because is_number holds for them too, and fmt_g would shorten
    // 1234567.
    if (v->is_number_integer()) return std::to_string(v->get<long long>());
    if (v->is_number()) return fmt_g(v->get<double>());
    return fallback;
}

}  // namespace torvi::rcjoint
