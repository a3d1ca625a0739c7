#include "core/numbers.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>


#include "core/input_error.h"

namespace torvi {

namespace {

// Accepts [sign] (digits [. digits*] | . digits) [(e|E) [sign] digits] and nothing else.
bool plain_number_form(const std::string& s) {
    size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t int_digits = 0, frac_digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') { ++i; ++int_digits; }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') { ++i; ++frac_digits; }
    }
    if (int_digits + frac_digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exp_digits = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9') { ++i; ++exp_digits; }
        if (exp_digits == 0) return false;
    }
    return i == n;
}

std::string normalized_ascii(const QString& text) {
    QString t = text.normalized(QString::NormalizationForm_KC).trimmed();
    // U+2212 MINUS SIGN is what Japanese input methods often give for a minus.
    t.replace(QChar(0x2212), QChar('-'));
    return t.toStdString();
}

}  // namespace

std::optional<double> parse_number(const std::string& raw) {
    return parse_number(QString::fromStdString(raw));
}

std::optional<double> parse_number(const QString& text) {
    std::string s = normalized_ascii(text);
    if (!plain_number_form(s)) return std::nullopt;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (*first == '+') ++first;
    double value = 0.0;
    auto res = std::from_chars(first, last, value);
    if (res.ec != std::errc() || res.ptr != last) {
        // from_chars reports out-of-range for both overflow and underflow; underflow to zero
        // (1e-400) is an ordinary tiny number, overflow is refused.
        if (res.ec == std::errc::result_out_of_range) {
            // Underflow: the value is smaller than the smallest double and reads as zero.
            size_t e = s.find_first_of("eE");
            if (e != std::string::npos && s.find('-', e) != std::string::npos) return 0.0;
        }
        return std::nullopt;
    }
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<long long> parse_int(const QString& text) {
    std::string s = normalized_ascii(text);
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i == s.size()) return std::nullopt;
    for (size_t j = i; j < s.size(); ++j)
        if (s[j] < '0' || s[j] > '9') return std::nullopt;
    const char* first = s.data();
    if (*first == '+') ++first;
    long long v = 0;
    auto res = std::from_chars(first, s.data() + s.size(), v);
    if (res.ec != std::errc()) return std::nullopt;
    return v;
}

double number_or_throw(const QString& text, const QString& message) {
    auto v = parse_number(text);
    if (!v) throw InputError(message);
    return *v;
}

// std::to_chars with a precision gives exactly what printf gives in the C locale, whatever
// locale the process runs in (Qt sets the user's locale at start-up).
std::string fmt_g(double x, int precision) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, precision);
    return std::string(buf, res.ptr);
}

void append_fixed(std::string& s, double x, int decimals) {
    // Up to six decimals, away from a tie and where x·10^decimals carries far less error than the
    // distance to one, the digits come from one rounding of that product: the digits std::to_chars
    // gives, without its general road.
    static const double p10[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    if (decimals >= 0 && decimals <= 6) {
        const double t = x * p10[decimals];
        const double f = t - std::floor(t);
        if (std::fabs(t) < 1e9 && std::fabs(f - 0.5) >= 1e-6) {
            long long r = static_cast<long long>(std::nearbyint(t));
            if (r < 0 || (r == 0 && std::signbit(x))) s += '-';
            if (r < 0) r = -r;
            char buf[32];
            char* const e = buf + sizeof buf;
            char* b = e;
            for (int k = 0; k < decimals; ++k) {
                *--b = static_cast<char>('0' + r % 10);
                r /= 10;
            }
            if (decimals > 0) *--b = '.';
            do {
                *--b = static_cast<char>('0' + r % 10);
                r /= 10;
            } while (r);
            s.append(b, e);
            return;
        }
    }
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
    if (res.ec != std::errc()) {
        s += fmt_g(x, 17);
        return;
    }
    s.append(buf, res.ptr);
}

std::string fmt_fixed(double x, int decimals) {
    std::string s;
    append_fixed(s, x, decimals);
    return s;
}

QString qfmt_fixed(double x, int decimals) { return QString::fromStdString(fmt_fixed(x, decimals)); }
QString qfmt_g(double x, int precision) { return QString::fromStdString(fmt_g(x, precision)); }

double round_half_even(double x, int ndigits) {
    if (!std::isfinite(x)) return x;
    if (ndigits == 0) return std::nearbyint(x);
    if (ndigits > 0 && ndigits <= 30) {
        // printf rounds the exact binary value correctly, ties to even; reading the text back
        // gives the double nearest to the rounded decimal, as Python's round does.
        std::string s = fmt_fixed(x, ndigits);
        double v = 0.0;
        std::from_chars(s.data(), s.data() + s.size(), v);
        return v;
    }
    if (ndigits > 30) return x;
    double p = std::pow(10.0, -ndigits);
    return std::nearbyint(x / p) * p;
}

long long round_to_int(double x) {
    if (!std::isfinite(x) || std::fabs(x) >= 9.2e18) throw InputError("数値が大きすぎます");
    return static_cast<long long>(std::nearbyint(x));
}

long long trunc_to_int(double x) {
    if (!std::isfinite(x) || std::fabs(x) >= 9.2e18) throw InputError("数値が大きすぎます");
    return static_cast<long long>(std::trunc(x));
}

double floor_div(double a, double b) { return std::floor(a / b); }

std::string float_text(double x) {
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    // Shortest round-trip digits, laid out as Python's repr does: plain form for decimal
    // exponents -4 to 15, exponent form otherwise, ".0" on whole values.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    std::string sign;
    if (!sci.empty() && sci[0] == '-') {
        sign = "-";
        sci.erase(0, 1);
    }
    const size_t epos = sci.find('e');
    std::string mant = sci.substr(0, epos);
    const int exp10 = std::stoi(sci.substr(epos + 1));
    std::string digits;
    for (char c : mant)
        if (c != '.') digits += c;
    if (exp10 >= -4 && exp10 < 16) {
        std::string out;
        if (exp10 >= 0) {
            if (int(digits.size()) <= exp10 + 1) {
                out = digits + std::string(size_t(exp10 + 1 - int(digits.size())), '0') + ".0";
            } else {
                out = digits.substr(0, size_t(exp10 + 1)) + "." + digits.substr(size_t(exp10 + 1));
            }
        } else {
            out = "0." + std::string(size_t(-exp10 - 1), '0') + digits;
        }
        return sign + out;
    }
    std::string out = digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    char e[16];
    std::snprintf(e, sizeof e, "e%c%02d", exp10 < 0 ? '-' : '+', exp10 < 0 ? -exp10 : exp10);
    return sign + out + e;
}

}  // namespace torvi
