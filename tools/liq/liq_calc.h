#pragma once
// The liquefaction engine: FL, Dcy and PL of soil layers for up to three design accelerations,
// the cyclic shear strain read off the strain chart and the reduction factor beta of the
// horizontal subgrade reaction. No widgets: the window, the report and torvi-calc share it.
//
// A case is an ordered_json record at this boundary (data file, upgrade, form); the judgement
// reads it once into a typed LiqInput, checks every value there, and returns a typed LiqResult.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/data_file.h"

namespace torvi::liq {

// ---- constants --------------------------------------------------------------------------

inline constexpr double G = 9.8;          // gravity, m/s2, in amax/g
inline constexpr double GW = 9.8;         // unit weight of water, kN/m3
inline constexpr double A_CR = 0.2565;    // a x Cr = 0.45 x 0.57
inline constexpr double GAMMA_R = 5.0;    // strain (%) of the resistance ratio used for FL
inline constexpr double Z_MAX = 20.0;     // deepest judged depth, m
inline constexpr double FC_MAX = 35.0;    // fines content (%) from which a layer is not judged
inline constexpr double E0_COEF = 700.0;  // E0 = 700 N beta, kN/m2

extern const std::vector<double> CURVE_GAMMAS;  // 2, 5, 10
extern const std::vector<double> ACCELS;        // 150, 200, 300
extern const std::vector<double> DEF_ACCELS;    // 150, 200
extern const std::vector<std::pair<double, double>> DNF_PTS;  // (Fc %, dNf)

struct BetaCoef {
    double a, b, c, d;
};
extern const std::map<std::string, BetaCoef> BETA_COEF;  // "0-10", "10-20"

extern const std::vector<double> GCY_LEVELS;  // 8, 4, 2, 1, 0.5: the order in which they are read
// Strain (%) -> curve of (stress ratio td/s'z, corrected N value Na), rising stress ratios.
using Curve = std::vector<std::pair<double, double>>;
extern const std::map<double, Curve> GCY_CURVES;

// A rank table: rows of (upper limit, text); the last row has no limit.
using RankTable = std::vector<std::pair<std::optional<double>, std::string>>;
extern const RankTable DCY_RANKS;
extern const RankTable PL_RANKS;

// The rank text of a summary without any judged layer: nothing was judged, so no rank reads
// as safe.
extern const char* const NO_RANK;  // "－"

// ---- cases ------------------------------------------------------------------------------

ojson sample_layers();
ojson new_case(const std::string& title = "液状化1");
ojson blank_case();

// A stored case record brought up to date (files are read through it). Typed values are kept:
// a layer value that is not a number stays as its text and a blank N or gamma stays blank, so
// that whatever was typed reaches the numeric copy, which names its row. Throws InputError only
// for a layer that is not a record or a layer list that is not a list.
ojson upgrade_case(const ojson& d);

// The copy of a case that the report and torvi-calc judge: every layer's z, N and g as numbers,
// Fc as a number or "" when blank. A value that does not convert is an InputError naming its row.
ojson numeric_case(const ojson& c);

// The selected accelerations of a case: 150, 200 and 300 only, no repeats, ascending; the
// default 150, 200 without the key (or null).
std::vector<double> sel_accels(const ojson& c);

// c[key] as a number, or InputError "{name}を入力してください" (missing, blank, not a number,
// not finite); with pos a negative number gives "{name}は正の値を入力してください".
double num(const ojson& c, const std::string& key, const std::string& name, bool pos = false);

// ---- typed input ------------------------------------------------------------------------

struct LayerInput {
    double z_m = 0;                 // depth of the test = bottom of the layer, m
    double N = 0;                   // SPT N value
    double g_kN_m3 = 0;             // unit weight gamma
    std::optional<double> Fc_pct;   // fines content, none when not given
};

struct LiqInput {
    double M = 7.5;
    double gwl_m = 0.3;
    bool split_gwl = false;
    std::vector<double> accels_gal;
    std::vector<LayerInput> layers;
};

// Reads and checks a case in the order of its errors: no layers; M; gwl; no acceleration;
// then row by row the layer values and the depth order.
LiqInput parse_case(const ojson& c);

// ---- typed results ----------------------------------------------------------------------

struct AccResult {
    double td = 0;        // td/s'z
    double FL = 0;        // +inf when td/s'z is 0
    bool liq = false;     // FL <= 1
    double gcy = 0;       // cyclic shear strain, %
    std::string gflag;    // "", "ge8" or "lt05"
    double dcy = 0;       // gcy x H, cm, when liq
    double pl = 0;        // (1 - min(1, FL)) W(z) H
};

struct LayerResult {
    double z = 0, h = 0, N = 0, g = 0, gp = 0, sz = 0, szp = 0;
    std::optional<double> Fc;
    bool target = false;
    std::string why;
    std::map<double, AccResult> acc;  // selected acceleration -> result; empty when not judged
    // judged layers only
    double rd = 0, N1 = 0, dNf = 0, Na = 0, tl = 0, W = 0;
    double beta = 0;
    std::string beta_key;
    double E0 = 0;
};

struct AccSummary {
    int n_liq = 0;
    double H_liq = 0;
    std::optional<double> FLmin, zmin;
    double Dcy = 0;
    std::string dcy_text;
    double PL = 0;
    std::string pl_text;
};

struct LiqResult {
    double M = 0, gwl = 0, rn = 0;
    std::vector<LayerResult> rows;
    std::vector<int> targets;  // indices into rows of the judged layers, in order
    std::map<double, AccSummary> summ;
    std::vector<std::string> warn;
    std::vector<double> accels;
};

// ---- pieces of the judgement ------------------------------------------------------------

// Overburden pressures of the layers (stress fields only).
std::vector<LayerResult> stresses(const std::vector<LayerInput>& layers, double gwl_m, bool split_gwl);
// The same from a case; a blank or missing water level counts as 0.
std::vector<LayerResult> stresses(const ojson& c);

double delta_nf(double Fc);
double resist_ratio(double Na, double gamma = GAMMA_R);
// Na on one strain curve at stress ratio t.
double _curve_na(const Curve& curve, double t);
std::pair<double, std::string> gamma_cy(double Na, double td);
std::pair<double, std::string> beta_value(double Na, double z);
std::vector<std::pair<double, double>> beta_curve(const std::string& key, int n = 121, double na_max = 30);
std::string rank(double v, const RankTable& table);

// The summary of one acceleration over the judged rows (indices into rows).
AccSummary acc_summary(const std::vector<LayerResult>& rows, const std::vector<int>& targets, double a);

LiqResult calculate(const LiqInput& in);
LiqResult calculate(const ojson& c);

// The smallest selected acceleration at which a judged layer has FL <= 1; none otherwise.
std::optional<double> liq_level(const LayerResult& r);

// The result as JSON for torvi-calc: M, gwl, rn, accels, warn, summ and rows with their acc.
ojson to_json(const LiqResult& R);

}  // namespace torvi::liq
