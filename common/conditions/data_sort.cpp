/*
 * Turns cell values into comparable keys, orders row indices by them, shifts selected entries
 * inside an order and checks a new case order before it is applied. sorted_order sets blanks aside
 * first and ranks the rest by value_key, so a blank never reaches the comparison. move_items and
 * case_order_plan work on plain index vectors and know nothing of widgets. No function keeps state
 * between calls.
 */
#include "common/conditions/data_sort.h"

#include <algorithm>
#include <cmath>

#include "core/numbers.h"

namespace torvi::data_sort {

// The sort needs a strict ordering, which a NaN in number would break; number_key therefore turns
// NaN into a text key.
bool ValueKey::operator<(const ValueKey& o) const {
    if (is_text != o.is_text) return !is_text;
    if (is_text) return text < o.text;
    return number < o.number;
}

namespace {
ValueKey text_key(const QString& s) {
    ValueKey k;
    k.is_text = true;
    k.text = natural_key(s);
    return k;
}

ValueKey number_key(double x) {
    // A value that is not a number has no place among numbers; it sorts as its text.
    if (std::isnan(x)) return text_key(QStringLiteral("nan"));
    ValueKey k;
    k.number = x;
    return k;
}
}  // namespace

ValueKey value_key(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool: return number_key(v.toBool() ? 1.0 : 0.0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double: return number_key(v.toDouble());
    default: break;
    }
    // Text and the remaining types are judged by their string form. " 12 " is trimmed and ties
    // with the integer 12, while text that is no number keeps its blanks in the key.
    const QString s = v.toString();
    if (const auto x = parse_number(s.trimmed())) return number_key(*x);
    return text_key(s);
}

bool is_blank(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return true;
    if (v.typeId() == QMetaType::QString) return v.toString().trimmed().isEmpty();
    return false;
}

std::vector<int> sorted_order(int n, const std::function<QVariant(int)>& getter, bool reverse) {
    std::vector<std::pair<int, ValueKey>> valued;
    std::vector<int> blanks;
    for (int i = 0; i < n; ++i) {
        const QVariant v = getter(i);
        if (is_blank(v))
            blanks.push_back(i);
        else
            valued.emplace_back(i, value_key(v));
    }
    // Descending order swaps the operands instead of negating the result: a negated comparison
    // would be true for equal keys and break both the ordering rule and the kept order of ties.
    std::stable_sort(valued.begin(), valued.end(), [reverse](const auto& a, const auto& b) {
        return reverse ? b.second < a.second : a.second < b.second;
    });
    std::vector<int> out;
    // A negative n skips the loop above, but cast directly to size_t it would ask for a huge
    // reserve.
    out.reserve(static_cast<size_t>(std::max(n, 0)));
    for (const auto& [i, k] : valued) out.push_back(i);
    out.insert(out.end(), blanks.begin(), blanks.end());
    return out;
}

Moved move_items(std::vector<int> order, const std::vector<int>& selected, Move dir) {
    const int n = static_cast<int>(order.size());
    // One mark per position makes repeated positions collapse and gives both branches a quick test
    // of a neighbour.
    std::vector<char> sel(order.size(), 0);
    for (int p : selected)
        if (p >= 0 && p < n) sel[static_cast<size_t>(p)] = 1;

    Moved out;
    if (dir == Move::top || dir == Move::bottom) {
        std::vector<int> picked, rest;
        // One pass in position order keeps the relative order in both groups. With 5, 6, 7, 8 and
        // positions 1 and 3 selected, top gives 6, 8, 5, 7 and bottom gives 5, 7, 6, 8.
        for (int p = 0; p < n; ++p) (sel[static_cast<size_t>(p)] ? picked : rest).push_back(order[static_cast<size_t>(p)]);
        const int k = static_cast<int>(picked.size());
        if (dir == Move::top) {
            out.order = picked;
            out.order.insert(out.order.end(), rest.begin(), rest.end());
            for (int p = 0; p < k; ++p) out.selected.push_back(p);
        } else {
            out.order = rest;
            out.order.insert(out.order.end(), picked.begin(), picked.end());
            for (int p = n - k; p < n; ++p) out.selected.push_back(p);
        }
        return out;
    }

    // sel marks the places now held by selected entries; a selected entry that cannot move
    // keeps its mark and so blocks the one behind it.
    if (dir == Move::up) {
        // Walking from the front lets the leading entry of a block clear its place before the next
        // one looks at it: a, b, c with b and c selected becomes b, a, c and then b, c, a.
        for (int p = 0; p < n; ++p) {
            if (!sel[static_cast<size_t>(p)] || p == 0 || sel[static_cast<size_t>(p - 1)]) continue;
            std::swap(order[static_cast<size_t>(p - 1)], order[static_cast<size_t>(p)]);
            std::swap(sel[static_cast<size_t>(p - 1)], sel[static_cast<size_t>(p)]);
        }
    } else {
        // Moving down needs the opposite walk, so that the last entry of a block goes first.
        for (int p = n - 1; p >= 0; --p) {
            if (!sel[static_cast<size_t>(p)] || p == n - 1 || sel[static_cast<size_t>(p + 1)]) continue;
            std::swap(order[static_cast<size_t>(p + 1)], order[static_cast<size_t>(p)]);
            std::swap(sel[static_cast<size_t>(p + 1)], sel[static_cast<size_t>(p)]);
        }
    }
    out.order = std::move(order);
    for (int p = 0; p < n; ++p)
        if (sel[static_cast<size_t>(p)]) out.selected.push_back(p);
    return out;
}

std::optional<CaseOrderPlan> case_order_plan(int n, int idx, const std::vector<int>& order) {
    // Once this check has passed, n is at least 1, so the size of seen below cannot come from a
    // negative number.
    if (order.empty() || static_cast<int>(order.size()) > n) return std::nullopt;
    std::vector<char> seen(static_cast<size_t>(n), 0);
    for (int i : order) {
        if (i < 0 || i >= n || seen[static_cast<size_t>(i)]) return std::nullopt;
        seen[static_cast<size_t>(i)] = 1;
    }
    const int m = static_cast<int>(order.size());
    // Only an order of full length can be unchanged; a shorter one deletes cases and so always
    // counts as a change.
    if (m == n) {
        bool same = true;
        for (int p = 0; p < n && same; ++p) same = order[static_cast<size_t>(p)] == p;
        if (same) return std::nullopt;
    }
    CaseOrderPlan plan;
    plan.order = order;
    const auto kept = std::find(order.begin(), order.end(), idx);
    if (kept != order.end()) {
        plan.idx = static_cast<int>(kept - order.begin());
    } else {
        plan.shown_deleted = true;
        plan.idx = 0;
        // Later matches overwrite earlier ones. With idx 2 and the order 4, 1, 3, 0, positions 1
        // and 3 both match and position 3 is shown.
        for (int p = 0; p < m; ++p)
            if (order[static_cast<size_t>(p)] < idx) plan.idx = p;
    }
    return plan;
}

int text_width(const QString& s) {
    int w = 0;
    // Conversion to UTF-32 joins surrogate pairs, so a character beyond U+FFFF is tested and
    // counted once. "A梁" has width 3.
    for (const char32_t c : s.toStdU32String()) {
        // East Asian Wide and Fullwidth ranges.
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
                          (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
                          (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
                          (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                          (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                          (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
                          (c >= 0x20000 && c <= 0x3FFFD);
        w += wide ? 2 : 1;
    }
    return w;
}

}  // namespace torvi::data_sort
