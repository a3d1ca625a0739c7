/*
 * Looks up coefficient rows by binary search on the pair (table, k), so the entries must stay
 * sorted that way; `at` relies on `find` and turns its null into an exception.
 */
#include "tools/slab/slab_coef.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace torvi::slab {

const CoefRow* CoefTable::find(int table, int k) const noexcept {
    const auto rows = entries();
    const auto it = std::lower_bound(rows.begin(), rows.end(), std::pair{table, k}, [](const CoefEntry& e, const std::pair<int, int>& key) {
        return std::pair{e.table, e.k} < key;
    });
    // The search stops at the first entry not below the key, so a missing key lands on a neighbour
    // or the end.
    if (it == rows.end() || it->table != table || it->k != k) return nullptr;
    return &it->row;
}

const CoefRow& CoefTable::at(int table, int k) const {
    if (const CoefRow* r = find(table, k)) return *r;
    throw std::out_of_range("plate coefficient table has no row (" + std::to_string(table) + ", " + std::to_string(k) + ")");
}

}  // namespace torvi::slab
