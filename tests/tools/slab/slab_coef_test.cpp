/*
 * Checks the stored slab coefficients in COEF from two sides: a list of given rows must be found
 * there unchanged, and the entries must keep rules that need no reference values. The first test
 * settles which keys exist, and the later loops rely on that when they call at() for tables 2 to
 * 13 and k 10 to 40. The rules then tie the numbers to one another by decimals, sign, smoothness
 * along λ, symmetry and Poisson share.
 */
#include "tools/slab/slab_coef.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace torvi::slab;

namespace {

// The rows published with the table: all of table 2, and tables 3 to 13 at λ 1.0, 2.0, 4.0.
struct Given {
    // k is ten times λ, so λ 2.0 is k = 20; being an integer, it compares exactly as a key.
    int table, k;
    CoefRow row;
};

// The seven columns are α, then βx and βy each as edge and mid-span value, then γx and γy. At k =
// 10 the pair 0.055, 0.0224 stands under x in table 3 and under y in table 4.
const Given kGiven[] = {
    {2, 10, {0.001265, 0.0513, 0.0211, 0.0513, 0.0211, 0.442, 0.442}},
    {2, 11, {0.001508, 0.0581, 0.025, 0.0538, 0.021, 0.468, 0.454}},
    {2, 12, {0.001725, 0.0639, 0.0284, 0.0554, 0.0203, 0.487, 0.461}},
    {2, 13, {0.001912, 0.0687, 0.0314, 0.0563, 0.0193, 0.5, 0.464}},
    {2, 14, {0.002068, 0.0726, 0.0338, 0.0568, 0.0181, 0.509, 0.466}},
    {2, 15, {0.002197, 0.0757, 0.0358, 0.057, 0.0169, 0.515, 0.466}},
    {2, 16, {0.0023, 0.078, 0.0373, 0.0571, 0.0161, 0.518, 0.466}},
    {2, 17, {0.002382, 0.0798, 0.0386, 0.0571, 0.0156, 0.519, 0.466}},
    {2, 18, {0.002446, 0.0812, 0.0395, 0.0571, 0.0152, 0.519, 0.466}},
    {2, 19, {0.002496, 0.0822, 0.0402, 0.057, 0.015, 0.518, 0.465}},
    {2, 20, {0.002533, 0.0829, 0.0408, 0.057, 0.0149, 0.516, 0.465}},
    {2, 21, {0.002561, 0.0833, 0.0412, 0.0569, 0.0148, 0.514, 0.465}},
    {2, 22, {0.002581, 0.0837, 0.0415, 0.0569, 0.0148, 0.513, 0.465}},
    {2, 23, {0.002595, 0.0838, 0.0416, 0.0569, 0.0148, 0.511, 0.465}},
    {2, 24, {0.002605, 0.084, 0.0418, 0.0569, 0.0148, 0.511, 0.464}},
    {2, 25, {0.002612, 0.084, 0.0419, 0.0569, 0.0148, 0.51, 0.464}},
    {2, 26, {0.002615, 0.084, 0.0419, 0.0569, 0.0148, 0.51, 0.464}},
    {2, 27, {0.002617, 0.0839, 0.0419, 0.0569, 0.0148, 0.509, 0.464}},
    {2, 28, {0.002618, 0.0839, 0.0419, 0.0569, 0.0148, 0.509, 0.464}},
    {2, 29, {0.002618, 0.0838, 0.0419, 0.0569, 0.0148, 0.509, 0.464}},
    {2, 30, {0.002617, 0.0838, 0.0419, 0.0569, 0.0148, 0.509, 0.464}},
    {2, 31, {0.002616, 0.0837, 0.0419, 0.0569, 0.0148, 0.509, 0.464}},
    {2, 32, {0.002615, 0.0837, 0.0418, 0.0569, 0.0148, 0.509, 0.464}},
    {2, 33, {0.002614, 0.0837, 0.0418, 0.0569, 0.0148, 0.509, 0.464}},
    {2, 34, {0.002613, 0.0837, 0.0418, 0.0569, 0.0148, 0.509, 0.464}},
    {2, 35, {0.002612, 0.0837, 0.0418, 0.0569, 0.0148, 0.509, 0.464}},
    {2, 36, {0.002612, 0.0837, 0.0418, 0.0569, 0.0148, 0.509, 0.464}},
    {2, 37, {0.002611, 0.0837, 0.0418, 0.0569, 0.0148, 0.509, 0.464}},
    {2, 38, {0.002611, 0.0837, 0.0418, 0.0569, 0.0148, 0.509, 0.464}},
    {2, 39, {0.002611, 0.0837, 0.0418, 0.0569, 0.0148, 0.509, 0.464}},
    {2, 40, {0.002611, 0.0837, 0.0418, 0.0569, 0.0148, 0.509, 0.464}},
    {3, 10, {0.001604, 0.055, 0.0224, 0.0613, 0.0267, 0.46, 0.488}},
    {3, 20, {0.004647, 0.1146, 0.0611, 0.0812, 0.0228, 0.63, 0.577}},
    {3, 40, {0.005415, 0.1251, 0.0704, 0.0814, 0.0214, 0.63, 0.577}},
    {4, 10, {0.001604, 0.0613, 0.0267, 0.055, 0.0224, 0.488, 0.46}},
    {4, 20, {0.002582, 0.0838, 0.0415, 0.0569, 0.0175, 0.516, 0.465}},
    {4, 40, {0.002614, 0.0838, 0.0418, 0.0569, 0.0175, 0.514, 0.464}},
    {5, 10, {0.001917, 0.0698, 0.0317, 0.014, 0.0215, 0.517, 0.326}},
    {5, 20, {0.002611, 0.0843, 0.0419, 0.0169, 0.0175, 0.515, 0.328}},
    {5, 40, {0.002614, 0.0838, 0.0418, 0.0168, 0.0175, 0.514, 0.327}},
    {6, 10, {0.001917, 0.014, 0.0215, 0.0698, 0.0317, 0.326, 0.517}},
    {6, 20, {0.008445, 0.0238, 0.0845, 0.1191, 0.0394, 0.481, 0.722}},
    {6, 40, {0.012665, 0.025, 0.122, 0.125, 0.0335, 0.5, 0.743}},
    {7, 10, {0.002203, 0.0694, 0.0305, 0.0694, 0.0305, 0.528, 0.528}},
    {7, 20, {0.004882, 0.1185, 0.064, 0.0814, 0.0248, 0.636, 0.578}},
    {7, 40, {0.005417, 0.1251, 0.0704, 0.0814, 0.0243, 0.632, 0.577}},
    {8, 10, {0.002857, 0.0839, 0.039, 0.0168, 0.0318, 0.581, 0.37}},
    {8, 20, {0.005058, 0.1212, 0.0661, 0.0242, 0.0246, 0.638, 0.392}},
    {8, 40, {0.005419, 0.1251, 0.0705, 0.025, 0.0243, 0.632, 0.392}},
    {9, 10, {0.002857, 0.0168, 0.0318, 0.0839, 0.039, 0.37, 0.581}},
    {9, 20, {0.009355, 0.0243, 0.0929, 0.1215, 0.0393, 0.489, 0.731}},
    {9, 40, {0.012752, 0.025, 0.1227, 0.125, 0.0364, 0.5, 0.743}},
    {10, 10, {0.004062, 0.0, 0.0442, 0.0, 0.0442, 0.337, 0.337}},
    {10, 20, {0.010129, 0.0, 0.0999, 0.0, 0.0383, 0.465, 0.369}},
    {10, 40, {0.012819, 0.0, 0.1233, 0.0, 0.0364, 0.498, 0.371}},
    {11, 10, {0.002807, 0.0565, 0.0142, 0.0907, 0.0431, 0.47, 0.585}},
    {11, 20, {0.029582, 0.206, 0.0278, 0.2962, 0.1018, 0.877, 1.271}},
    {11, 40, {0.096506, 0.4325, 0.0096, 0.4463, 0.0641, 1.082, 1.717}},
    {12, 10, {0.002807, 0.0907, 0.0431, 0.0565, 0.0142, 0.585, 0.47}},
    {12, 20, {0.002786, 0.0886, 0.0434, 0.0569, 0.0148, 0.575, 0.473}},
    {12, 40, {0.002784, 0.0885, 0.0434, 0.0569, 0.0148, 0.575, 0.473}},
    {13, 10, {0.040686, 0.303, 0.0363, 0.303, 0.0363, 1.253, 1.253}},
    {13, 20, {0.10064, 0.4579, 0.0138, 0.4435, 0.0603, 1.726, 1.708}},
    {13, 40, {0.123484, 0.5055, 0.0071, 0.4566, 0.0561, 1.721, 1.747}},
};

}  // namespace

TEST(SlabCoef, HoldsExactlyTheTwelveTablesAtEveryTenthOfLambda) {
    // 12 tables times 31 values of k (10 to 40) make 372.
    EXPECT_EQ(COEF.size(), 372u);
    for (int t = 2; t <= 13; ++t)
        for (int k = 10; k <= 40; ++k) EXPECT_TRUE(COEF.contains(t, k)) << t << " " << k;
    // Sorted strictly by (table, k): no key twice, so 372 rows are exactly these keys.
    const auto e = COEF.entries();
    // Pairs compare by table first and then by k, so (2, 40) comes before (3, 10).
    for (size_t i = 1; i < e.size(); ++i)
        EXPECT_LT(std::pair(e[i - 1].table, e[i - 1].k), std::pair(e[i].table, e[i].k)) << i;
    // Keys one step outside the ranges (tables 1 and 14, k 9 and 41) stand beside keys further
    // off. The list takes its element type from the first item, the only one that names std::pair.
    for (auto [t, k] : {std::pair{0, 10}, {1, 10}, {14, 10}, {2, 9}, {2, 41}, {13, 0}, {-1, 20}}) {
        EXPECT_FALSE(COEF.contains(t, k)) << t << " " << k;
        EXPECT_THROW((void)COEF.at(t, k), std::out_of_range);
    }
}

TEST(SlabCoef, StoresTheGivenRowsAsGiven) {
    int table2 = 0;
    for (const Given& g : kGiven) {
        table2 += g.table == 2;
        const CoefRow& r = COEF.at(g.table, g.k);
        // No tolerance: a stored value passes only if it is the same double as the literal in the
        // list, so a changed last digit fails here, however small.
        for (int f = 0; f < 7; ++f) EXPECT_EQ(r[f], g.row[f]) << "table " << g.table << " k " << g.k << " " << kCoefKeys[f];
    }
    EXPECT_EQ(table2, 31);
}

TEST(SlabCoef, ValuesAreNonNegativeWithNoMoreThanTheirDecimals) {
    for (const CoefEntry& e : COEF.entries())
        for (int f = 0; f < 7; ++f) {
            const double v = e.row[f];
            ASSERT_TRUE(std::isfinite(v));
            // Zero is allowed because table 10 stores 0.0 as its edge moments.
            EXPECT_GE(v, 0.0) << e.table << " " << e.k << " " << kCoefKeys[f];
            // Shifted by its number of decimals, a stored value must land on a whole number:
            // 0.0513 at four decimals gives 513, while 0.05135 would give 513.5 and fail. The 1e-6
            // covers the binary error of the product.
            const double scaled = v * std::pow(10.0, kCoefDecimals[f]);
            EXPECT_NEAR(scaled, std::round(scaled), 1e-6) << e.table << " " << e.k << " " << kCoefKeys[f] << " " << v;
        }
}

TEST(SlabCoef, AllPinnedPlateHasNoEndMoments) {
    for (int k = 10; k <= 40; ++k) {
        // Columns 1 and 3 are the edge moments in x and y. They must be exactly 0.0, so even one
        // unit of the last decimal fails.
        EXPECT_EQ(COEF.at(10, k)[1], 0.0) << k;
        EXPECT_EQ(COEF.at(10, k)[3], 0.0) << k;
    }
}

// Every other table has some hogging moment in each direction (a clamped edge, or the Poisson
// share of one), and positive deflection, sagging moments and shears.
TEST(SlabCoef, OtherTablesHavePositiveCoefficients) {
    for (const CoefEntry& e : COEF.entries()) {
        if (e.table == 10) continue;
        for (int f = 0; f < 7; ++f) EXPECT_GT(e.row[f], 0.0) << e.table << " " << e.k << " " << kCoefKeys[f];
    }
}

// No row is off the trend of its neighbours: the second difference along λ of every column
// stays within 3 % of the column's largest value plus two units of its last decimal (a
// transposed digit or a row of another table breaks it).
TEST(SlabCoef, RowsFollowTheTrendOfTheirNeighbours) {
    for (int t = 2; t <= 13; ++t)
        for (int f = 0; f < 7; ++f) {
            double top = 0;
            for (int k = 10; k <= 40; ++k) top = std::max(top, COEF.at(t, k)[f]);
            // Example: βx at the edge in table 2 peaks at 0.084, so the bound is 0.03 · 0.084 +
            // 0.0002 = 0.00272. At k = 11 the second difference is 0.0513 − 0.1162 + 0.0639 =
            // −0.001 and passes; 0.0851 stored for 0.0581 would give −0.055. In a column of zeros
            // the bound is still two units.
            const double bound = 0.03 * top + 2 * std::pow(10.0, -kCoefDecimals[f]);
            // The ends 10 and 40 have a neighbour on one side only, so they enter just as
            // neighbours of 11 and 39.
            for (int k = 11; k <= 39; ++k) {
                const double d2 = COEF.at(t, k - 1)[f] - 2 * COEF.at(t, k)[f] + COEF.at(t, k + 1)[f];
                EXPECT_LE(std::abs(d2), bound) << "table " << t << " k " << k << " " << kCoefKeys[f];
            }
        }
}

// Conditions symmetric in the two directions have equal x and y values at λ = 1; the mirror
// pairs exchange them.
TEST(SlabCoef, SquarePanelsAreSymmetricOrMirrored) {
    // True when b is a with x and y exchanged: α stays, columns 1 and 2 change places with 3 and
    // 4, and 5 with 6.
    auto mirrored = [](const CoefRow& a, const CoefRow& b) {
        return a[0] == b[0] && a[1] == b[3] && a[2] == b[4] && a[3] == b[1] && a[4] == b[2] && a[5] == b[6] && a[6] == b[5];
    };
    // Comparing a row with itself asks whether its x and y values are equal, as 0.442 and 0.442
    // for γ in table 2.
    for (int t : {2, 7, 10, 13}) EXPECT_TRUE(mirrored(COEF.at(t, 10), COEF.at(t, 10))) << t;
    for (auto [a, b] : {std::pair{3, 4}, {5, 6}, {8, 9}, {11, 12}}) EXPECT_TRUE(mirrored(COEF.at(a, 10), COEF.at(b, 10))) << a;
}

// Where one direction's edges are both pinned, its only hogging moment is the Poisson share at
// the other direction's clamped edges: βy端部 = 0.2·βx端部 in tables 5 and 8, βx端部 =
// 0.2·βy端部 in tables 6 and 9 (within the rounding of both to four decimals).
TEST(SlabCoef, PinnedDirectionHogsOnlyByPoissonShare) {
    for (int k = 10; k <= 40; ++k) {
        // 0.6e-4 is the largest gap that rounding can leave: 0.5e-4 from one value and 0.2 ·
        // 0.5e-4 from the other. In table 5 at k = 10, 0.2 · 0.0698 = 0.01396 stands against the
        // stored 0.014, a gap of 0.4e-4.
        for (int t : {5, 8}) EXPECT_NEAR(COEF.at(t, k)[3], 0.2 * COEF.at(t, k)[1], 0.6e-4) << t << " " << k;
        for (int t : {6, 9}) EXPECT_NEAR(COEF.at(t, k)[1], 0.2 * COEF.at(t, k)[3], 0.6e-4) << t << " " << k;
    }
}
