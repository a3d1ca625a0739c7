#include "tools/slab/coefgen/coef_data.h"
#include "tools/slab/coefgen/solve.h"
#include "tools/slab/slab_coef.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace torvi::slab;
using namespace torvi::slab::coefgen;

namespace {

// A coarse run of the generator's own solvers at a row between the given ones.
struct CoarseCase {
    int table, k;
    Resolution res;
    bool shear;  // γ comparable (tables without a clamped–free corner)
};

const CoarseCase kCoarse[] = {
    {3, 15, {10, 0}, true},    // spline plate, three clamped edges
    {4, 27, {10, 0}, true},
    {7, 33, {10, 0}, true},    // two adjacent clamped edges
    {2, 12, {10, 0}, true},    // a given row of table 2
    {5, 16, {0, 400}, true},   // series
    {9, 24, {0, 400}, true},
    {10, 31, {0, 400}, true},
    {11, 14, {40, 0}, false},  // free long edge: deflection and moments
    {13, 25, {40, 0}, false},  // two free edges
};

class CoarseRun : public ::testing::TestWithParam<CoarseCase> {};

}  // namespace

// Within 0.5 % (α), 1 % (β, γ) or one unit of the last stored decimal of the stored row.
TEST_P(CoarseRun, LandsNearTheStoredRow) {
    const CoarseCase& c = GetParam();
    const auto got = solve_table(c.table, c.k / 10.0, 0.2, c.res).row();
    const CoefRow& want = COEF.at(c.table, c.k);
    for (int f = 0; f < (c.shear ? 7 : 5); ++f) {
        const double tol = std::max((f == 0 ? 0.005 : 0.01) * want[f], std::pow(10.0, -kCoefDecimals[f]));
        EXPECT_NEAR(got[f], want[f], tol) << "table " << c.table << " k " << c.k << " " << kCoefKeys[f];
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CoarseRun, ::testing::ValuesIn(kCoarse));

// The series and the spline plate agree on pinned-edge tables. The long-direction shear of
// tables 5 and 8 peaks at a clamped–pinned corner, where the spline plate converges like h:
// there the two meshes are extrapolated.
TEST(CoefGen, SeriesAndSplinePlateAgree) {
    for (auto [t, k] : {std::pair{5, 23}, {10, 17}, {8, 36}}) {
        const auto a = solve_series(t, k / 10.0, 0.2, 1000).row();
        const auto b = solve_spline(t, k / 10.0, 0.2, 24).row();
        for (int f = 0; f < 6; ++f) EXPECT_NEAR(a[f], b[f], 2e-4 * a[f] + 1e-6) << t << " " << k << " " << kCoefKeys[f];
        const double b12 = solve_spline(t, k / 10.0, 0.2, 12).gy;
        EXPECT_NEAR(a[6], 2 * b[6] - b12, 2e-3 * a[6]) << t << " " << k;
    }
}

// Four edges pinned, λ 1.0, ν 0.3 (Timoshenko & Woinowsky-Krieger): α 0.00406, centre Mx
// 0.0479, largest shear 0.338; the edge reaction 0.420 is not γ.
TEST(CoefGen, ReproducesThePublishedSquarePlate) {
    const auto c = solve_series(10, 1.0, 0.3, 2000);
    EXPECT_NEAR(c.alpha, 0.00406, 1e-5);
    EXPECT_NEAR(c.bxm, 0.0479, 1e-4);
    EXPECT_NEAR(c.gx, 0.338, 1e-3);
    EXPECT_LT(c.bxe, 1e-6);  // no hogging anywhere
    const auto f = solve_spline(2, 1.0, 0.3, 12);
    EXPECT_NEAR(f.alpha, 0.00126, 1e-5);  // clamped square
    EXPECT_NEAR(f.bxe, 0.0513, 1e-4);
}

namespace {

struct TextCase {
    double v;
    int decimals;
    const char* text;
};

// 0.125 and 0.375 are exact in binary: ties go to the even digit.
const TextCase kText[] = {
    {0.125, 2, "0.12"}, {0.375, 2, "0.38"}, {0.0513, 4, "0.0513"}, {0.05, 4, "0.05"},
    {0.0, 4, "0.0"},    {-1e-12, 4, "0.0"}, {0.5, 3, "0.5"},       {0.0012654999, 6, "0.001265"},
    {1.25, 3, "1.25"},  {0.10064, 6, "0.10064"},
};

class StoredText : public ::testing::TestWithParam<TextCase> {};

}  // namespace

TEST_P(StoredText, RoundsHalfToEvenAndDropsTrailingZeros) {
    EXPECT_EQ(stored_text(GetParam().v, GetParam().decimals), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, StoredText, ::testing::ValuesIn(kText));
