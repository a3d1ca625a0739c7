#pragma once
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include <QString>

#include "core/data_file.h"

// The mode of the lateral-buckling correction factor C of the current steel standard's fb,
// one per tool process, stored in the steel data files under "fb_c_mode"; and the rules that
// give C, the slenderness limit pλb and an explanatory text for a span.
namespace torvi::fb_c {

enum class Mode { one, simple, auto_ };

struct ModeInfo {
    Mode mode;
    std::string_view key;  // the text stored in data files
    const char* label;     // UTF-8 label of the selection row
};

// The modes in display order.
extern const std::array<ModeInfo, 3> MODES;
inline constexpr Mode DEFAULT = Mode::simple;
// The current mode of the process. Read-only: it changes through set_mode.
extern const Mode& MODE;

std::string_view key(Mode m);
QString label(Mode m);
// The mode named by a key, or nothing.
std::optional<Mode> mode_of(std::string_view key);

// A key that names no mode gives `simple`. Every open selection row then shows the mode.
void set_mode(Mode m);
void set_mode(std::string_view key);
// set_mode of the record's "fb_c_mode" when it is a text; otherwise `simple`.
void from_data(const ojson* data);
void from_data(const ojson& data);
// Stores the key of MODE under "fb_c_mode" and returns the same record.
ojson& to_data(ojson& data);
void reset();

// C and pλb from the end moments of a lateral-buckling segment.
struct Moments {
    double C = 1.0;
    double plb = 0.3;
    std::optional<double> r;  // the standard's M2/M1; none when the rule did not apply
};
// ends: the signed moments at the two ends; inner_max: the largest absolute moment strictly
// between them.
Moments c_from_moments(double ma, double mb, double inner_max);

// Which rule gave the factor; the text is made from it only when asked for, so that the
// section search can call factor() without allocating.
enum class Rule { one, cantilever, brace, simple, auto_inner, auto_ratio };

struct Factor {
    double C = 1.0;
    double plb = 0.3;
    Rule rule = Rule::simple;
    double r = 0.0;  // M2/M1 for Rule::auto_ratio
    QString text() const;
};

// C, pλb and the rule for a check. cant and brace: the cantilever and buckling-brace flags;
// curve: the signed bending moment at equally spaced points of the span, ends included;
// L: the span length and lb the lateral-buckling length, m; mode: MODE when absent.
// Allocation-free: the steel section search calls it for every candidate.
Factor factor(bool cant = false, bool brace = false, std::span<const double> curve = {},
              std::optional<double> L = std::nullopt, std::optional<double> lb = std::nullopt,
              std::optional<Mode> mode = std::nullopt);

// Called after every set_mode, so that the selection rows can show it. nullptr removes it.
using SyncHook = void (*)();
void set_sync_hook(SyncHook hook);

}  // namespace torvi::fb_c
