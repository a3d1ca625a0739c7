#pragma once
// End bolts of steel spans and the per-PC standard joint table (std_joint.json).
#include <array>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <QString>

#include "core/data_file.h"

namespace torvi::sbeam {

struct BoltKind {
    const char* name;
    double fs;         // long-term allowable shear per unit nominal shank area, N/mm2
    const char* full;  // name printed in reports
};
// Bolt kinds in the order of the choice list.
extern const std::array<BoltKind, 4> BOLTS;
std::vector<std::string> bolt_names();
const BoltKind* find_bolt(const std::string& name);
// Older long names read as kinds.
std::optional<std::string> bolt_alias(const std::string& name);

inline constexpr double MU_F8T = 0.4;  // slip coefficient taken for F8T instead of 0.45
extern const std::array<const char*, 5> BOLT_SIZES;
bool is_bolt_size(const std::string& size);

// The bolt kind of a steel beam case ("F10T" when absent or not a known kind).
std::string bolt_name(const ojson& c);
// Nominal shank area π·d²/4, mm2 ("M20" -> 314.16).
double bolt_area(const std::string& size);
// Allowable shear force of one bolt, kN.
double bolt_ra(const ojson& c, const std::string& size, bool short_term = false);

struct StdJoint {
    int n = 0;
    std::string size;
    bool operator==(const StdJoint&) const = default;
};
// Size label -> joint, for the rows of the standard families.
using StdTable = std::map<std::string, StdJoint>;

struct PresetJoint {
    const char* label;
    int n;
    const char* size;
};
extern const std::array<PresetJoint, 17> STD_PRESET;

QString std_joint_path();
// Default joint of a catalogue section (family and table row).
StdJoint std_default(const std::string& family, const std::vector<double>& dims);
// The defaults of every row of the standard families.
StdTable std_defaults();
// The defaults overwritten by the valid entries of a std_joint.json file. A missing or damaged
// file gives the defaults; a malformed entry is skipped and the entries after it still apply.
StdTable read_std_file(const QString& path);
// The defaults overwritten by the valid entries of a table object (the file's content, or the
// snapshot a data file carries).
StdTable std_table_from_json(const ojson& obj);
// The table of the process: read on the first call, then the cached table.
const StdTable& std_table();
// Makes the table the process's own without writing the file (a program that calculates a
// data file with the table it carries).
void use_std_table(const StdTable& table);
// Drops the cached table so that the next std_table() reads the file again.
void forget_std_table();
// (label, count, size) of the family's rows in table order; empty without a table.
std::vector<std::tuple<std::string, int, std::string>> std_rows(const std::string& family);
// Replaces the table of the process and writes the whole file; false on a file-system error.
bool save_std_table(const StdTable& table);
// The table as the file's JSON object (catalogue order, then any other labels).
ojson std_table_json(const StdTable& table);
// The standard joint of a span's section when the case uses standard joints.
std::optional<StdJoint> std_bolt(const ojson& c, const std::string& family, const std::string& label);

}  // namespace torvi::sbeam
