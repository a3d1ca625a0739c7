#pragma once
// The immediate settlement of a rectangular foundation on layered ground with the stiffness
// reduction of the foundation design guideline (2019): the initial modulus of each layer from its
// shear-wave velocity, the settlement of each layer under the corner of a quarter rectangle from
// the Steinbrenner factors, and reduction passes in which each layer's modulus follows the strain
// of the pass before, until no layer's corner settlement changes by TOL_MM or more.
// No widgets: the settlement window, its report and the test calculator all call it.
#include <optional>
#include <string>
#include <vector>

#include "core/data_file.h"

namespace torvi::settle {

inline constexpr double TOL_MM = 0.0001;  // limit on the change of every layer's corner settlement, mm
inline constexpr int MAX_ITER = 100;      // most reduction passes after the initial pass
inline constexpr int MAX_LAYER = 10;      // most layers of a case
inline constexpr double G = 9.8;          // gravity acceleration, m/s2

struct SoilRow {
    const char* soil;
    double gamma_kN_m3;
    double nu;
};
// The default soil-constant table: soil kind, unit weight, Poisson's ratio; 13 rows.
extern const std::vector<SoilRow> SOIL_TABLE;

struct FactorChoice {
    const char* name;
    double value;
};
extern const std::vector<FactorChoice> YG_LIST;  // age factor Yg: 沖積層 1.0, 洪積層 1.3
extern const std::vector<FactorChoice> ST_LIST;  // soil factor St: 粘性土 1.0 … 礫質土 1.4

// The default case, which is also the sample: a 29.2 m square foundation at GL-20.55 m on four
// layers, with a fresh copy of SOIL_TABLE as its own soil table.
ojson new_case(const std::string& title = "沈下1");

// A value of a case read as a decimal number: a number, or a text in plain decimal or exponent
// form with blanks around it. Anything else (missing, empty, letters, not finite) fails with
// "{name} を数値で入力してください"; when `positive`, a value not above 0 fails with
// "{name} は正の数値で入力してください".
double _num(const ojson& value, const std::string& name, bool positive = true);

// ---- typed input -------------------------------------------------------------------------

struct LayerInput {
    int k = 0;               // layer number, 2 for the first layer below the base
    double z_m = 0;          // bottom depth, GL-m
    double N = 0;            // mean N value
    std::string soil;        // trimmed soil kind
    double gamma_kN_m3 = 0;  // unit weight of the soil
    double nu = 0;           // Poisson's ratio of the soil
    double Yg = 0, St = 0;   // age factor and soil factor of the velocity
};

struct SettleInput {
    double B_m = 0;      // short side
    double L_m = 0;      // long side
    double A_m2 = 0;     // base area as entered
    double N_kN = 0;     // total support reaction
    double Df_m = 0;     // depth of the base, GL-m
    std::vector<LayerInput> layers;
};

// Reads a case as it is stored (numbers or typed texts), checking in the order of the
// calculation so that the first failure is the one reported; every failure is an InputError.
SettleInput read_input(const ojson& c);

// ---- factors -----------------------------------------------------------------------------

struct Steinbrenner {
    double F1 = 0, F2 = 0;
};
// The Steinbrenner factors of the corner of a rectangle with side ratio n at depth ratio d.
Steinbrenner steinbrenner(double n, double d);
// The settlement factor from the Steinbrenner factors with Poisson's ratio nu.
double settlement_factor(const Steinbrenner& f, double nu);
// Es/Es1 for a vertical strain ev: 0.01·ev^(-0.45), at most 1.0; 1.0 when ev is not positive.
double modulus_ratio(double ev);
// Shear-wave velocity (m/s) of a layer with mean N value N and mid-depth zc_m.
double shear_wave_velocity(double N, double zc_m, double Yg, double St);
// Initial deformation modulus (kN/m2) from Poisson's ratio, unit weight and velocity.
double initial_modulus(double nu, double gamma_kN_m3, double Vs_m_s);

// ---- result ------------------------------------------------------------------------------

struct Cond {
    double B_m = 0, L_m = 0;
    double Bp_m = 0, Lp_m = 0;  // sides of the quarter rectangle, B/2 and L/2
    double n = 0;               // L'/B'
    double A_m2 = 0, N_kN = 0;
    double q_kN_m2 = 0;         // contact pressure ΣN/A
    double Df_m = 0;
};

struct LayerResult {
    int k = 0;
    double z_m = 0, top_m = 0, H_m = 0;
    double N = 0;
    std::string soil;
    double Yg = 0, St = 0;
    double zc_m = 0;
    double Vs_m_s = 0;
    double nu = 0, gam_kN_m3 = 0;
    double Es1_kN_m2 = 0;
    double zb_m = 0;  // bottom depth below the base
    double d = 0;     // zb/B'
    double F1 = 0, F2 = 0;
    double Is = 0;    // settlement factor at the layer bottom
    double Is1 = 0;   // at the layer top, 0 for the first layer
};

struct PassRow {
    double Es_kN_m2 = 0;
    double SE_mm = 0, SE1_mm = 0;  // corner settlement down to the layer bottom and to its top
    double dc_mm = 0, dm_mm = 0;   // corner and centre settlement of the layer
    std::optional<double> ev;      // empty in the initial pass
    std::optional<double> ratio;
    std::optional<double> diff_mm;
};

struct Pass {
    int it = 0;
    std::vector<PassRow> rows;
};

struct Totals {
    double dc_mm = 0, dm_mm = 0, avg_mm = 0;
    std::optional<double> kv_c_kN_m3, kv_m_kN_m3, kv_avg_kN_m3;  // empty when the settlement is not positive
};

struct SettleResult {
    Cond cond;
    std::vector<LayerResult> layers;
    std::vector<Pass> iters;  // the initial pass first
    bool converged = false;
    int n_iter = 0;           // `it` of the last pass
    double maxdiff = 0;       // largest |diff| of the last pass, mm
    Totals result;
};

// The whole calculation. Every failure, a value out of the range of the arithmetic included, is
// an InputError with its message; a case that does not converge is a result. The typed form
// takes what read_input gives: the order of depths and the soil constants are checked there.
SettleResult calculate(const SettleInput& in);
SettleResult calculate(const ojson& c);

// The result record under its field names; the passes under `iters` only when `with_iters`.
ojson to_json(const SettleResult& r, bool with_iters = true);

}  // namespace torvi::settle
