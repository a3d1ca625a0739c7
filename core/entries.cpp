#include "core/entries.h"

#include <cmath>

#include "core/input_error.h"

namespace torvi::entry {

namespace {

// A bound as the messages write it: whole values without an exponent (10000, not 1e+04).
std::string bound_text(double x) { return fmt_g(x, 15); }

[[noreturn]] void refuse(const Name& name, std::string_view tail) { throw InputError(name.str() + std::string(tail)); }

bool blank_text(const std::string& s) {
    // Most texts read here are empty or plainly not blank: decide without a trimmed copy.
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
        } else if (s.compare(i, 3, "\xE3\x80\x80") == 0) {  // U+3000
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string Name::str() const {
    std::string s;
    s.reserve(a_.size() + b_.size() + c_.size());
    s.append(a_).append(b_).append(c_);
    return s;
}

Reading read(const ojson* v) {
    if (!v || v->is_null()) return {};
    // nlohmann keeps booleans apart from numbers: is_number() is false for true and false.
    if (v->is_number()) {
        const double d = v->get<double>();
        if (finite(d)) return {Reading::Kind::number, d};
        return {Reading::Kind::bad, 0.0};
    }
    if (v->is_string()) {
        const std::string& s = v->get_ref<const std::string&>();
        if (blank_text(s)) return {};
        if (auto d = parse_number(s)) return {Reading::Kind::number, *d};
    }
    return {Reading::Kind::bad, 0.0};
}

const ojson* member(const ojson& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    // Compare in place, lengths first, rather than build a key for ordered_json's find.
    const size_t n = key.size();
    for (const auto& [k, v] : obj.get_ref<const ojson::object_t&>()) {
        if (k.size() != n || (n && k[0] != key[0])) continue;
        if (std::string_view(k) == key) return &v;
    }
    return nullptr;
}

QString not_a_number(const Name& name) { return QString::fromStdString(name.str() + " を数値で入力してください"); }

std::optional<double> optional_number(const ojson* v, const Name& name) {
    const Reading r = read(v);
    if (r.kind == Reading::Kind::bad) throw InputError(not_a_number(name));
    if (r.kind == Reading::Kind::empty) return std::nullopt;
    return r.value;
}

double number_or(const ojson* v, double empty, const Name& name) {
    const auto x = optional_number(v, name);
    return x ? *x : empty;
}

double number(const ojson* v, const Name& name) {
    const Reading r = read(v);
    if (r.kind != Reading::Kind::number) throw InputError(not_a_number(name));
    return r.value;
}

double positive(double x, const Name& name) {
    if (!(x > 0)) refuse(name, " は正の値を入力してください");
    return x;
}

double at_least(double x, double lo, const Name& name) {
    if (!(x >= lo)) refuse(name, " は " + bound_text(lo) + " 以上の値を入力してください");
    return x;
}

double at_most(double x, double hi, const Name& name) {
    if (!(x <= hi)) refuse(name, " は " + bound_text(hi) + " 以下の値を入力してください");
    return x;
}

long long whole(double x, long long lo, long long hi, const Name& name) {
    at_least(x, double(lo), name);
    // Within the range (which lies far inside long long) the truncation converts exactly.
    if (!(std::trunc(x) <= double(hi) && std::fabs(x) < 9.0e18)) refuse(name, " は " + std::to_string(hi) + " 以下の値を入力してください");
    return static_cast<long long>(std::trunc(x));
}

long long whole_or(const ojson* v, long long empty, long long lo, long long hi, const Name& name) {
    const auto x = optional_number(v, name);
    return x ? whole(*x, lo, hi, name) : empty;
}

void refuse_not_finite(std::string_view where) {
    if (where.empty()) throw InputError(MSG_NOT_FINITE);
    throw InputError("計算できませんでした（" + std::string(where) + " の数値が大きすぎるか小さすぎます）");
}

void FiniteCheck::require(std::string_view where) const {
    if (!ok_) refuse_not_finite(where);
}

void require_finite(std::initializer_list<double> values, std::string_view where) {
    FiniteCheck check;
    check(values);
    check.require(where);
}

}  // namespace torvi::entry
