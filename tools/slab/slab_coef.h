// Plate coefficient table COEF: moment, shear and deflection coefficients of a rectangular
// elastic plate under a uniform load (ν = 0.2) for twelve edge conditions, at side ratios
// λ = Ly/Lx from 1.0 to 4.0 in tenths. The rows live in slab_coef_table.cpp, written by
// slab_coefgen (scripts/gen-slab-coef.sh) and never edited by hand.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace torvi::slab {

// Row fields, in order: α (δmax = α·w·Lx⁴/D), βx端部, βx中央, βy端部, βy中央 (M = β·w·Lx²),
// γx, γy (Q = γ·w·Lx).
using CoefRow = std::array<double, 7>;
inline constexpr std::array<std::string_view, 7> kCoefKeys{"alpha", "bxe", "bxm", "bye", "bym", "gx", "gy"};
// Decimals stored per field.
inline constexpr std::array<int, 7> kCoefDecimals{6, 4, 4, 4, 4, 3, 3};

inline constexpr int kCoefFirstTable = 2, kCoefLastTable = 13;
inline constexpr int kCoefFirstK = 10, kCoefLastK = 40;  // k = λ × 10
inline constexpr std::size_t kCoefRowCount = 372;

struct CoefEntry {
    int table;
    int k;
    CoefRow row;
};

// Sorted by table, then k.
extern const CoefEntry kCoefEntries[kCoefRowCount];

class CoefTable {
public:
    // The row of (table, k), or null when the table has no such key.
    const CoefRow* find(int table, int k) const noexcept;
    // The row of (table, k); std::out_of_range when there is none.
    const CoefRow& at(int table, int k) const;
    bool contains(int table, int k) const noexcept { return find(table, k) != nullptr; }
    std::span<const CoefEntry> entries() const noexcept { return {kCoefEntries, kCoefRowCount}; }
    std::size_t size() const noexcept { return kCoefRowCount; }
};

inline constexpr CoefTable COEF{};

}  // namespace torvi::slab
