#pragma once
#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QVariant>

#include "core/text.h"

// Rules of the case ordering dialog and the sort keys that lists share.
namespace torvi::data_sort {

// Natural sort key of titles, marks and groups (the one in core).
using ::torvi::natural_key;

// The menu-bar command and the position of the letter its mnemonic underlines.
inline constexpr const char* MENU_LABEL = "データ管理(S)";
inline constexpr int MENU_UNDERLINE = 6;

// Sort key of a cell value: true/false and numbers by their numeric value, text that reads
// (trimmed) as a number by that number, any other text after all numbers by natural_key.
struct ValueKey {
    bool is_text = false;
    double number = 0.0;
    NaturalKey text;
    bool operator<(const ValueKey& o) const;
};
ValueKey value_key(const QVariant& v);

// Absent (invalid or null), or text that is empty once trimmed.
bool is_blank(const QVariant& v);

// A stable ordering of 0 … n-1 by value_key of getter(i), ascending or (reverse) descending,
// equal values keeping their order either way; blank values follow in their order.
std::vector<int> sorted_order(int n, const std::function<QVariant(int)>& getter, bool reverse = false);

enum class Move { top, up, down, bottom };

struct Moved {
    std::vector<int> order;
    std::vector<int> selected;  // positions of the moved entries afterwards, ascending
};
// Moves the entries at the selected positions of `order`. Up and down move each selected
// entry one place unless it is at the end or blocked by a selected entry that did not move,
// so a block moves as a whole and stops at the end; top and bottom gather the selected
// entries, in their present order, at the beginning or the end. Positions outside the order
// and repeated positions are ignored.
Moved move_items(std::vector<int> order, const std::vector<int>& selected, Move dir);

// What applying a new case order does to a window with n cases, the case at idx shown.
struct CaseOrderPlan {
    std::vector<int> order;  // the opening indices kept, in their new sequence
    int idx = 0;             // the new index of the shown case
    bool shown_deleted = false;
};
// Refused (nothing) when the order is empty, holds an index twice or one outside 0 … n-1, or
// is 0, 1, …, n-1. A shorter order deletes the missing cases: the shown case keeps its new
// position when kept; when deleted, the position of the last entry whose opening index is
// smaller than idx is shown, or 0.
std::optional<CaseOrderPlan> case_order_plan(int n, int idx, const std::vector<int>& order);

// Display width: a wide or full-width East Asian character counts 2, any other 1.
int text_width(const QString& s);

}  // namespace torvi::data_sort
