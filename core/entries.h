#pragma once
// The one reading of a study case's entries into an engine's typed input, and the one check of
// its result. Every engine reads its numbers through here, so that a flag or a text where a
// number is meant, a number that is not finite, a whole number beyond its range and a value no
// structure can have are refused alike, with the entry's Japanese name in the message.
#include <concepts>
#include <initializer_list>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>

#include <QString>

#include "core/data_file.h"
#include "core/numbers.h"

namespace torvi::entry {

// The name of an entry as the user sees it ("梁幅 b", "スパン 2 の L"), in up to three pieces
// joined only when a message is made: a case is read entry by entry many times over and fails
// on few. It refers to its pieces, so it lives only as a function argument.
class Name {
public:
    Name(const char* a) : a_(a) {}
    Name(std::string_view a, std::string_view b = {}, std::string_view c = {}) : a_(a), b_(b), c_(c) {}
    Name(const std::string& a) : a_(a) {}
    Name(const QString& a) : own_(a.toStdString()), a_(own_) {}
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;
    std::string str() const;

private:
    std::string own_;
    std::string_view a_, b_, c_;
};

// Limits of a sane structure, shared by every engine: a value beyond them is a typing slip (or
// a damaged file), never a member anyone builds, and would otherwise reach the arithmetic as a
// result that overflows or passes unseen.
namespace sane {
inline constexpr double SECTION_MM = 10000.0;    // widths, depths, thicknesses, covers, bar depths
inline constexpr double LENGTH_M = 1000.0;       // member lengths, positions on a member, depths of soil
inline constexpr double LENGTH_MM = 1.0e6;       // the same in mm
inline constexpr double FORCE = 1.0e7;           // loads and forces: kN, kN/m, kN/m², kN·m
inline constexpr double CONCRETE_FC = 200.0;     // concrete design strength, N/mm²
inline constexpr double STEEL_F = 2000.0;        // steel strength, N/mm²
inline constexpr double MODULUS = 1.0e7;         // Young's moduli, N/mm²
inline constexpr long long COUNT = 10000;        // bars, supports, divisions
}  // namespace sane

// What a stored entry holds where a number is meant.
struct Reading {
    enum class Kind { empty, number, bad };
    Kind kind = Kind::empty;
    double value = 0.0;
};
// Nothing (missing or null) and a text that is blank after trimming (U+3000 included) are
// empty; a finite JSON number, or a text the number reader reads, is a number; everything else
// is bad: true and false, lists and records, a text that does not read, nan and infinity.
Reading read(const ojson* v);

// The member `key` of a record; nullptr when `obj` is no record or lacks the key.
const ojson* member(const ojson& obj, std::string_view key);

// The messages, for engines that raise them themselves.
QString not_a_number(const Name& name);  // "{name} を数値で入力してください"

// The number of an entry: an empty entry gives nothing, a bad one raises InputError
// "{name} を数値で入力してください".
std::optional<double> optional_number(const ojson* v, const Name& name);
// The same with `empty` for an empty entry.
double number_or(const ojson* v, double empty, const Name& name);
// The same, an empty entry being refused like a bad one.
double number(const ojson* v, const Name& name);

// Range checks of a value read; each returns x or raises InputError naming the entry:
// "{name} は正の値を入力してください", "{name} は {lo} 以上の値を入力してください",
// "{name} は {hi} 以下の値を入力してください".
double positive(double x, const Name& name);
double at_least(double x, double lo, const Name& name);
double at_most(double x, double hi, const Name& name);
inline double positive_within(double x, double hi, const Name& name) { return at_most(positive(x, name), hi, name); }
inline double within(double x, double lo, double hi, const Name& name) { return at_most(at_least(x, lo, name), hi, name); }

// A whole number of an entry: the value as read is checked against [lo, hi] before it becomes
// an integer, so that 2³² + 3 is refused rather than read as 3; a fraction is then cut toward
// zero, as the files have always been read. An empty entry gives `empty`.
long long whole_or(const ojson* v, long long empty, long long lo, long long hi, const Name& name);
long long whole(double x, long long lo, long long hi, const Name& name);

// The message of a result that is not a finite number.
inline constexpr const char* MSG_NOT_FINITE = "計算できませんでした（数値が大きすぎるか小さすぎます）";

// The one check of an engine's result before it is returned: every figure given to it must be
// a finite number, else require() raises InputError MSG_NOT_FINITE (with `where` named in it),
// so that no "nan" or "inf" reaches a table cell, a drawing or a verdict.
class FiniteCheck {
public:
    FiniteCheck& operator()(double x) {
        ok_ = ok_ && finite(x);
        return *this;
    }
    FiniteCheck& operator()(const std::optional<double>& x) { return x ? (*this)(*x) : *this; }
    template <std::ranges::input_range R>
        requires std::convertible_to<std::ranges::range_value_t<R>, double>
    FiniteCheck& operator()(const R& values) {
        for (double x : values) (*this)(x);
        return *this;
    }
    FiniteCheck& operator()(std::initializer_list<double> values) {
        for (double x : values) (*this)(x);
        return *this;
    }
    bool ok() const { return ok_; }
    void require(std::string_view where = {}) const;

private:
    bool ok_ = true;
};

// Raises InputError MSG_NOT_FINITE, naming `where` when given.
[[noreturn]] void refuse_not_finite(std::string_view where = {});
// Raises InputError MSG_NOT_FINITE (naming `where` when given) unless every value is finite.
void require_finite(std::initializer_list<double> values, std::string_view where = {});

}  // namespace torvi::entry
