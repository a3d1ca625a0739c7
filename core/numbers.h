#pragma once
#include <optional>
#include <string>

#include <QString>

namespace torvi {

// One number reader for every typed entry and file value. Blanks (U+3000 included) are trimmed,
// full-width digits and signs are read as ASCII, plain decimal and exponent forms are accepted,
// the reading does not depend on the locale, and nan, inf and values that overflow are refused.
std::optional<double> parse_number(const QString& text);
std::optional<double> parse_number(const std::string& utf8);

// Reads a whole number in the same way; refuses fractions.
std::optional<long long> parse_int(const QString& text);

// Like parse_number, but an unreadable text raises InputError(message).
double number_or_throw(const QString& text, const QString& message);

// C's "%g" with the given precision, on the binary value.
std::string fmt_g(double x, int precision = 6);
// C's "%.Nf": round half to even on the exact binary value, as printf does.
std::string fmt_fixed(double x, int decimals);
// The same digits appended to s: reports write tens of thousands of numbers.
void append_fixed(std::string& s, double x, int decimals);
QString qfmt_fixed(double x, int decimals);
QString qfmt_g(double x, int precision = 6);

// Python's round(x, n): the nearest value with n decimals, ties to even on the exact value.
double round_half_even(double x, int ndigits = 0);
// Python's round(x) to a whole number; refuses non-finite and out-of-range values.
long long round_to_int(double x);
// Python's int(x): truncation toward zero; refuses non-finite and out-of-range values.
long long trunc_to_int(double x);
// Python's a // b for floats (floor of the quotient).
double floor_div(double a, double b);

// The shortest text that reads back as the same double, with ".0" added for whole values
// ("3.0", "0.1", "1e+16"): the form data files carry floats in.
std::string float_text(double x);

// True when x is a finite double.
inline bool finite(double x) { return x == x && x - x == 0.0; }

}  // namespace torvi
