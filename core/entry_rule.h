#pragma once
// What a typed numeric entry must hold to count as read, the message that names an entry which
// does not, and the record a case keeps of such entries where its own values cannot hold a text.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "core/data_file.h"

namespace torvi::entry_rule {

// The kind of a numeric entry: a whole number (the fraction is dropped when it is stored) or a
// decimal one, and whether a blank entry reads (as 0 or as "none") or is missing.
struct Kind {
    bool whole = false;
    bool blank_reads = true;
};
inline constexpr Kind NUMBER{false, true};
inline constexpr Kind WHOLE{true, true};
inline constexpr Kind REQUIRED{false, false};

// Whether the text reads as a number of the kind (blanks trimmed).
bool reads(const QString& text, Kind kind);

// "{label} を数値で入力してください"
QString not_a_number(const QString& label);

// The record of a case's entries that do not read, for windows whose case keeps numbers only:
//     "unread": {"<entry>": {"label": "<label as shown>", "text": "<text as typed>"}, ...}
// It is kept with the case (and in its data file), so that the typed text comes back when the
// case is shown again and no result is made of the value the entry no longer shows.
inline constexpr char RECORD_KEY[] = "unread";

struct Unread {
    QString label;
    QString text;
};

// Notes the entry's typed text; true when the case changed.
bool note(ojson& c, const QString& entry, const QString& label, const QString& text);
// Drops the entry from the record (and the record when it is empty); true when the case changed.
bool forget(ojson& c, const QString& entry);
// The first entry of the record, if any.
std::optional<Unread> first(const ojson& c);
// The typed text of one entry, if the record holds it.
std::optional<QString> text_of(const ojson& c, const QString& entry);
// The entries the record holds, in its order.
std::vector<QString> entries(const ojson& c);

// What a report writer asks of each case before calculating it: the message of an entry of the
// case that does not read, or none.
using Refusal = std::function<std::optional<QString>(const ojson& c)>;

}  // namespace torvi::entry_rule
