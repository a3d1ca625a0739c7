#pragma once
// Readers of joint-case values. Values entered in the window are numbers, the empty text for a
// blank, flags or texts; a reader accepts a number, a numeric text, the empty text or nothing
// wherever a number is expected, and refuses everything else with an input error naming the
// entry, so that no text and no non-finite number reaches a verdict.
#include <optional>
#include <string>
#include <string_view>

#include "core/data_file.h"

namespace torvi::rcjoint {

// The member `key` of a record; nullptr when `obj` is no record or lacks the key.
const ojson* member(const ojson& obj, std::string_view key);
const ojson* member(const ojson* obj, std::string_view key);

// True for nothing (missing or null) and for a text that is blank after trimming.
bool is_blank(const ojson* v);

// The name of an entry for an error message, in up to three pieces joined only when an error
// is raised (the calculation reads hundreds of entries and fails on few).
struct What {
    What(std::string_view a, std::string_view b = {}, std::string_view c = {}) : a(a), b(b), c(c) {}
    What(const char* a) : a(a) {}
    What(const std::string& a) : a(a) {}
    std::string str() const;
    std::string_view a, b, c;
};

// The real reading: nothing or a blank text gives nothing, a finite number or a text that reads
// as one gives its value; anything else is an input error naming `what`.
std::optional<double> real(const ojson* v, const What& what);
inline double real_or(const ojson* v, double fallback, const What& what) {
    auto r = real(v, what);
    return r ? *r : fallback;
}
// The count reading: the real reading with default 0, truncated toward zero.
long long count(const ojson* v, const What& what);

// A flag as the files hold it: true/false, a number by its truth, a non-empty text; nothing
// gives `fallback`.
bool flag(const ojson* v, bool fallback = false);

// A text value: a text as it stands, a number in its shortest form, anything else `fallback`.
std::string text(const ojson* v, const std::string& fallback = {});
// The text trimmed of blanks (ASCII and U+3000).
std::string trimmed(std::string_view s);

}  // namespace torvi::rcjoint
