#include "tools/rcjoint/joint_read.h"

#include <cmath>

#include "core/input_error.h"
#include "core/numbers.h"

namespace torvi::rcjoint {

const ojson* member(const ojson& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    // ordered_json finds by a key_type; build it once here rather than at every caller.
    auto it = obj.find(std::string(key));
    return it == obj.end() ? nullptr : &*it;
}

const ojson* member(const ojson* obj, std::string_view key) { return obj ? member(*obj, key) : nullptr; }

std::string trimmed(std::string_view s) {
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
        if (t.size() >= 3 && t.substr(t.size() - 3) == ideo) return 3;
        return 0;
    };
    while (size_t n = blank_at_front(s)) s.remove_prefix(n);
    while (size_t n = blank_at_back(s)) s.remove_suffix(n);
    return std::string(s);
}

bool is_blank(const ojson* v) {
    if (!v || v->is_null()) return true;
    return v->is_string() && trimmed(v->get_ref<const std::string&>()).empty();
}

std::optional<double> real(const ojson* v, const std::string& what) {
    if (is_blank(v)) return std::nullopt;
    if (v->is_number()) {
        const double d = v->get<double>();
        if (finite(d)) return d;
        throw InputError(what + " の値が有限の数値ではありません");
    }
    if (v->is_string()) {
        const std::string& s = v->get_ref<const std::string&>();
        if (auto d = parse_number(s)) return *d;
        throw InputError(what + " の値「" + s + "」は数値ではありません");
    }
    throw InputError(what + " の値は数値で入力してください");
}

long long count(const ojson* v, const std::string& what) {
    const double d = real_or(v, 0.0, what);
    // A count beyond any bar arrangement would overflow the truncation; refuse it plainly.
    if (std::fabs(d) > 1e9) throw InputError(what + " の値が大きすぎます");
    return trunc_to_int(d);
}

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
    if (v->is_number_integer()) return std::to_string(v->get<long long>());
    if (v->is_number()) return fmt_g(v->get<double>());
    return fallback;
}

}  // namespace torvi::rcjoint
