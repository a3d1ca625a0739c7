#pragma once
#include <optional>

#include <QString>

#include "core/data_file.h"

// The judgement limit (判定条件): one number per tool process that every check ratio is
// compared with. It travels with the data files under the key "judge_limit".
namespace torvi::judge {

// The limit of a new process, of new data and of files without a limit.
inline constexpr double DEFAULT = 1.0;
// Tolerance of every comparison with the limit.
inline constexpr double EPS = 1e-9;
// The current limit, always greater than 0. Read-only: it changes through set_limit.
extern const double& LIMIT;

// A ratio is OK when it is present and r <= LIMIT + EPS. A ratio that is present but not a
// number cannot be shown to be within the limit: it is not OK and it is NG.
bool ok(std::optional<double> r);
// NG when present and r > LIMIT + EPS (or not a number); an absent ratio is neither.
bool ng(std::optional<double> r);

// Makes v the limit when it is a finite number greater than 0; returns whether it did.
// Every open limit row then shows the new limit.
bool set_limit(double v);
bool set_limit(const QString& v);
// A JSON value: a number, a text that reads as a number, or true (1); anything else is refused.
bool set_limit(const ojson& v);

// The limit with two decimals, as "%.2f" gives it.
QString text();

// Takes the limit from a record read from a data file: a missing or non-object record, a
// missing key or a value that counts as false (0, null, "", false, [] or {}) gives DEFAULT;
// a value set_limit refuses leaves the limit as it was.
void from_data(const ojson* data);
void from_data(const ojson& data);
// Stores LIMIT under "judge_limit" (as a JSON number) and returns the same record.
ojson& to_data(ojson& data);

// Back to DEFAULT.
void reset();

// The report note, or empty text while the limit is DEFAULT (within EPS).
QString note();

// Called after every accepted set_limit, so that the limit rows (which live with the widgets)
// can show the new value. One hook per process; nullptr removes it.
using SyncHook = void (*)();
void set_sync_hook(SyncHook hook);

}  // namespace torvi::judge
