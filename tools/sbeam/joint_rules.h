#pragma once
// What the standard joint window and the joint adjustment window of the steel beam tool decide,
// without widgets: the used sections, the edits of the standard joint table and its import, the
// joint records of every span grouped by section, the rows of both lists, the targets of a batch
// edit, the required bolt counts, the writing of joints into the cases and their undo. The
// windows only put these on the screen and ask the user; tests call them directly.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/data_file.h"
#include "tools/sbeam/bolts.h"
#include "tools/sbeam/steel_calc.h"

namespace torvi::sbeam_joints {

using sbeam::StdJoint;
using sbeam::StdTable;
using sbeam::SteelResult;

inline constexpr int JOINT_MIN_N = 2;   // the fewest bolts the required count gives
inline constexpr int JOINT_MAX_N = 12;  // the most bolts of one end joint
inline const char* const ERROR_LABEL = "（計算エラー）";

// ---- calculations shared by the lists ----

// The calculation of one target case on a copy: its result, or none when it failed. The result
// may belong to the caller (the window hands one calculation to every list of a refresh), or to
// `own` when calc_cases made it.
struct CaseCalc {
    int index = 0;
    const SteelResult* res = nullptr;
    std::shared_ptr<const SteelResult> own;
};
using CalcFn = std::function<SteelResult(const ojson&)>;
// The targets of the lists: every case when `all`, else only the shown one.
std::vector<int> target_cases(const std::vector<ojson>& cases, bool all, int shown);
// Runs the calculation (calc_multi unless another is given) on a copy of each target case. Any
// failure of a case, whatever its kind, leaves that case without a result.
std::vector<CaseCalc> calc_cases(const std::vector<ojson>& cases, const std::vector<int>& targets,
                                 const CalcFn& calc = {});

// "{count}-{size}", such as 3-M20.
QString joint_text(const StdJoint& j);
// A span's own joint: its bolt_n (0 when missing or unreadable) and bolt_size (M20 when missing).
StdJoint span_joint(const ojson& span);

// ---- standard joint window ----

// The size labels the cases use: the label of every span check record, or the spans' size
// entries of a case whose calculation failed.
std::set<std::string> _std_used(const std::vector<ojson>& cases, const std::vector<CaseCalc>& calcs);

// The whole-number part of a count text; none for a text that is not a number or a count below 1.
std::optional<int> parse_count(const QString& text);
inline const QString COUNT_ERROR = QStringLiteral("ボルト本数は1以上の整数で入力してください。");

// The table with (count, size) for every label.
StdTable std_register(const StdTable& table, const std::vector<std::string>& labels, int count,
                      const std::string& size);
// The table with the default joint of every label of the family.
StdTable std_reset(const StdTable& table, const std::string& family, const std::vector<std::string>& labels);

// The joints a file offers, in the first form that fits the file's content.
struct StdImport {
    std::vector<std::pair<std::string, ojson>> entries;  // label -> [count, size], as found
    QString description;
};
StdImport std_import_entries(const ojson& doc);
// The entries that can be taken into `table`: a label of the table, a count above 0 and a
// size of BOLT_SIZES; `changed` counts those that differ from the table.
struct StdTaken {
    std::map<std::string, StdJoint> joints;
    int changed = 0;
};
StdTaken std_take(const StdTable& table, const StdImport& imp);

// ---- joint adjustment window ----

// The allowable shear of one bolt of `size` in the case (short-term when its load term is 短期),
// the value the span check uses.
double _joint_Ra(const ojson& c, const std::string& size);
// The case's bolt kind, followed by "（2面）" for double shear.
QString _bolt_kind(const ojson& c);

// The joint record of one span.
struct JointRecord {
    int ci = 0, si = 0;
    std::string label;
    bool off = false;  // outside batch edits
    bool std = false;  // the standard joint applies
    StdJoint joint;    // the standard joint when std, else the span's own
    std::optional<double> Qb, rb;
    QString note;
    QString mark;
    bool failed = false;  // the case's calculation failed
    // What the member list shows of the case and span.
    QString title, span_name, bolt_kind;
};
// Sections in list order (by label text, labels beginning with "（" last), each with its spans
// in case and span order.
struct JointGroup {
    std::string label;
    std::vector<JointRecord> members;
};
using JointGroups = std::vector<JointGroup>;
JointGroups _joint_data(const std::vector<ojson>& cases, const std::vector<CaseCalc>& calcs);

// One row of the section list (id = the size label).
struct SectionRow {
    QString id;
    QStringList values;  // 断面, 梁数, 現在の仕口, 最大Qb(kN), 最大検定比, 判定, 符号
    bool ng = false, mixed = false;
};
std::vector<SectionRow> section_rows(const JointGroups& groups);
// The status label under the current judgement limit: its text and colour.
struct Status {
    QString text, color;
};
Status joint_status(const std::vector<SectionRow>& rows);

// One row of the member list (id = "{case index}:{span index}").
struct MemberRow {
    QString id;
    QStringList values;  // 断面, 検討, 位置, 符号, 仕口, ボルト, Qb(kN), 検定比, 備考
    bool off = false, ng = false;
};
// The members of the sections named (all sections when none is named), in list order.
std::vector<MemberRow> member_rows(const JointGroups& groups, const std::set<std::string>& labels);

// The (case, span) positions a member row id names; none for a malformed id.
std::optional<std::pair<int, int>> member_pos(const QString& id);
// The positions of a batch edit: the members of the given sections, or the given member ids,
// without the off members and the positions that are not in the groups.
std::vector<std::pair<int, int>> targets_of_sections(const JointGroups& groups, const std::set<std::string>& labels);
std::vector<std::pair<int, int>> targets_of_members(const JointGroups& groups, const QStringList& ids);

// A joint to write into span si of case ci.
struct JointChange {
    int ci = 0, si = 0;
    StdJoint joint;
};
// The given joint on each target: the count and/or size given, else the member's own.
std::vector<JointChange> joint_changes(const JointGroups& groups, const std::vector<std::pair<int, int>>& targets,
                                       std::optional<int> count, const std::optional<std::string>& size);

// The required count of one member: the smallest whole number of bolts whose ratio passes the
// judgement limit, at least JOINT_MIN_N.
int required_count(double Qb, double Ra, double limit);
// The required counts of the given sections: every on member of a section gets the section's
// largest need (capped at 12) with the given size, or its own. Members of cases whose
// calculation failed have no bolt force to size the joint for: they are left as they are.
struct AutoPlan {
    std::vector<JointChange> changes;
    QStringList short_sections;  // sections whose need passed 12
    int failed_members = 0;      // members left alone because their case failed
};
AutoPlan auto_plan(const std::vector<ojson>& cases, const JointGroups& groups,
                   const std::vector<std::string>& labels, const std::optional<std::string>& size, double limit);
// The message about the members left alone; empty when there are none.
QString failed_note(int failed_members);

// The layout of the case list that the positions of an undo record refer to: per case its span
// count and its cantilever settings.
using ListShape = std::vector<std::tuple<size_t, bool, std::string>>;
ListShape list_shape(const std::vector<ojson>& cases);

// The previous joints of the spans a batch edit changed.
struct UndoRecord {
    std::vector<JointChange> previous;
    ListShape shape;
};
// Writes each change whose joint differs from the span's; returns the number written. When it
// wrote any, `undo` becomes the record of their previous joints, else it stays.
int _set_joints(std::vector<ojson>& cases, const std::vector<JointChange>& changes, std::optional<UndoRecord>& undo);
// True when the record still names the spans it changed (the case list kept its layout).
bool undo_applies(const UndoRecord& undo, const std::vector<ojson>& cases);
// Writes the previous joints back into the positions that still exist and clears the record.
void undo_joints(std::vector<ojson>& cases, std::optional<UndoRecord>& undo);

}  // namespace torvi::sbeam_joints
