#pragma once
// The crane data file (.crn): the reading of its cases through the upgrade and the envelope that
// is written. No widgets, so the window and the test calculator read files the same way.
#include <string>
#include <vector>

#include <QString>

#include "core/data_file.h"

namespace torvi::crane_file {

inline const char* const APP = "ZovivAviz";
inline constexpr int VERSION = 2;
// What the input form holds: 10 spans (11 support names) and 12 wheels.
inline constexpr int MAX_SPANS = 10;
inline constexpr int MAX_WHEELS = 12;

struct CrnData {
    std::vector<ojson> cases;  // upgraded
    ojson judge_limit;         // the stored value, or null; the caller decides what it sets
};

// Reads the whole file in one step; any failure is an InputError (or a file error) with the
// reason, and nothing of it is kept: an empty case list ("検討データがありません"), a case that
// is not a record or does not upgrade, a case with more spans or wheels than the form holds.
CrnData read_crn(const QString& path);
CrnData parse_crn(const ojson& data);

// The steps of parse_crn, for a reader that takes the cases one at a time: the checks of the
// file's case list, and one stored case upgraded (`no` counted from 1). Each throws the
// InputError that parse_crn would.
void check_crn_list(const ojson& data);
ojson read_crn_case(const ojson& stored, size_t no);

// The object written to a data file: app, version, cases as held, judge_limit.
ojson crn_envelope(const std::vector<ojson>& cases, double judge_limit);
// Writes the envelope (UTF-8, indent 1) through QSaveFile; throws std::runtime_error with the
// system's message when the file cannot be written.
void write_crn(const QString& path, const std::vector<ojson>& cases, double judge_limit);

}  // namespace torvi::crane_file
