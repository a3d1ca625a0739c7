#pragma once
// The rules of the beam windows that need no widgets: axis names, the span count, the load table
// ties and the mark consistency list. The RC and steel windows run them on their cases.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/data_file.h"

namespace torvi::beam_rules {

inline constexpr int MAX_SPANS = 16;  // the most spans a beam case holds

// The axis name after `name`: its trailing digits increased by one, keeping their width
// (X13 → X14, Y09 → Y10); empty without trailing digits.
QString next_axis(const QString& name);
// The axes of a case of n spans: the stored names, with names appended by next_axis until
// there are n + 1.
QStringList filled_axes(const ojson& c, int n);
// The spans resized to n (1..MAX_SPANS): growing appends copies of the last span (sizes,
// additions and bars; loads follow the previous span) and writes the filled axis names of the
// new spans into the case, so what the axis entries show is what the case holds; shrinking drops
// the spans from n on and keeps the axes.
void resize_spans(ojson& c, int n);
// Re-ties the loads of every case to the load table: a load tied to a code takes the code's w
// and the code as its description; a tie to a code no longer in the table is dropped. `rename`
// moves the ties of a renamed code first.
void sync_ltab(std::vector<ojson>& cases, const ojson& floor_loads,
               const std::optional<std::pair<std::string, std::string>>& rename = std::nullopt);

// The compared items of the mark consistency check, in order.
extern const QStringList MARK_ITEMS;
using Signature = std::map<QString, QString>;
Signature mark_signature(const ojson& c, int s);
Signature mirror(const Signature& sig);
// One row of the mark consistency list.
struct MarkRow {
    QString id;  // "case:span" for members, empty for group headers
    QStringList values;
    bool ng = false;
    bool grp = false;
};
struct MarkGroup {
    QString mark;  // as listed: the trimmed mark, or "（符号なし）"
    MarkRow header;
    std::vector<MarkRow> members;
};
struct MarkReport {
    std::vector<MarkGroup> groups;
    int nbad = 0;
};
// The mark consistency list of the given cases (`titles` and indices name them in the rows).
MarkReport mark_report(const std::vector<ojson>& cases, const std::vector<int>& targets);

}  // namespace torvi::beam_rules
