// The rows the table takes as given, and the text form of stored coefficients.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace torvi::slab::coefgen {

// Decimals stored per field: α six, β four, γ three.
inline constexpr std::array<int, 7> kDecimals{6, 4, 4, 4, 4, 3, 3};
inline constexpr std::array<const char*, 7> kFieldNames{"alpha", "bxe", "bxm", "bye", "bym", "gx", "gy"};

struct GivenRow {
    int table;
    int k;  // λ × 10
    std::array<const char*, 7> text;
};

// All of table 2, and tables 3 to 13 at λ 1.0, 2.0 and 4.0, as published with the table.
const std::vector<GivenRow>& given_rows();
const GivenRow* given_row(int table, int k);

// v rounded half to even to `decimals` decimals, trailing zeros dropped but one decimal kept
// ("0.0513", "0.5", "0.0").
std::string stored_text(double v, int decimals);

}  // namespace torvi::slab::coefgen
