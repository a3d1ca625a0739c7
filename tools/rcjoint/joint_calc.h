#pragma once
// The joint engine: the calculation input of one direction, the beam-end strengths, the
// first-stage and guarantee-design joint shear checks, the hoop check and the result record.
// `calculate` reads the case once into typed input (the column and beam lists are looked up in
// place, never copied) and returns typed records; `to_json` writes them under the record's
// field names for the test calculator and the views.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/data_file.h"
#include "tools/rcjoint/joint_case.h"

namespace torvi::rcjoint {

using opt = std::optional<double>;

// ---- calculation input ----------------------------------------------------------------------

// Bar group input of one face of a beam end.
struct BarGroupIn {
    std::array<long long, 3> n{};  // counts of layers 1 to 3
    std::string dia, grade;
    double dt1 = 0;  // first-layer dt, mm
    double ak = 0;   // clear gap between layers: layer pitch − outer diameter, mm
};

// Beam input of one beam acting in a direction (a main beam or an inclined orthogonal one).
struct BeamIn {
    bool ex = false;
    char side = 'L';  // the case side of the beam
    std::string name;
    double span = 0;  // ℓb node to node, mm
    opt bb, Db;
    double b1 = 0;
    opt Lf, face;
    BarGroupIn top, bot;
    // Far-end bar groups from the beam list; nothing without (or with unreadable) far bars.
    std::optional<std::array<BarGroupIn, 2>> far;
    std::string sdia;
    double dts = 0;
    double spit = 0;   // slab pitch, 0 where the beam has no slab
    double spit0 = 0;  // the common slab pitch always
    std::string sside, sside_far, sgrade;
    opt L0, b2, as, jt, jb, Myt, Myb, Tut, Tub;  // overrides in force (use_ov)
    double fac = 1.0;
    std::optional<char> comp_of;  // the inclined beam's side, for an orthogonal component
};

// One joint load record (per direction and sign); Tu … hc2 only under use_ov.
struct LoadIn {
    opt QD, Tu, Tu2, Qb, Qb2, Mb, Mb2, hc, hc2;
};

// The calculation input of one direction.
struct CalcInput {
    char dir = 'X';
    bool skip_short = false, skip_gua = false, slab_none_s = false;
    std::string std_, method, ustr;  // std_ is the case's `std`
    opt alpha_s, alpha_u, dj_coef, lim;
    std::string hdia;
    opt hs, hsa;
    double Fc = 0;
    bool light = false;
    std::string mode, mode_n;
    opt phiA, ldh, Dbc;
    std::string shape, code;
    opt D, B;
    bool orth_both = false;  // `orth` 両側
    long long hn = 0;
    double hu = 0, hl = 0;
    bool up = false, dn = false;
    LoadIn pos, neg;
    BeamIn L, R;
    std::optional<BeamIn> L2, R2;
};

// The calculation input of direction d ('X' or 'Y'), or nothing without a joint there. The
// case is not changed.
std::optional<CalcInput> to_calc(const ojson& c, char d);

// What both directions of a case share: the list values in force and the bar table. Marks the
// lists lack are an input error.
struct Prepared {
    ListPatch patch;
    rebar_table::Table tbl;
};
Prepared prepare(const ojson& c);
std::optional<CalcInput> to_calc(const ojson& c, char d, const Prepared& prep);

// ---- beam-end strengths ---------------------------------------------------------------------

struct BarGroup {
    long long n = 0, n1 = 0, n2 = 0, n3 = 0;
    std::string dia, grade;
    double a = 0, dt1 = 0, p = 0, dt = 0, d = 0, at = 0, sy = 0, T = 0;
};

struct FarMoments {
    double Myt = 0, Myb = 0;
};

struct BeamEnd {
    double Db = 0, bb = 0, span = 0;
    std::string name;
    double L0 = 0;
    std::string L0_how;  // 入力 or ℓb−D
    double face = 0, b1 = 0, b2 = 0;
    BarGroup top, bot;
    double as = 0;
    std::string as_how;
    double sys = 0, Ts = 0, ds = 0;
    std::optional<FarMoments> far;
    double Myt0 = 0;
    struct Values {
        double jt = 0, jb = 0, Myt = 0, Myb = 0, Tut = 0, Tub = 0;
    } calc, v;  // computed, and in force
    bool jt_ov = false, jb_ov = false, Myt_ov = false, Myb_ov = false, Tut_ov = false, Tub_ov = false;
    double fac = 1.0;
    std::optional<char> comp_of;
    char side = 'L';
};

// Bar group record of a bar group input for a beam of depth Db; `who` names the beam in errors.
BarGroup _bar_layer(const BarGroupIn& b, double Db, const std::string& who = {});
BeamEnd calc_beam(const BeamIn& bm, const CalcInput& c);
// Area of one slab bar; the mean of the two for an alternating pair; nothing when unknown.
opt slab_area(const std::string& sdia);
// Grade of the slab bars: the table's grade of the (larger) bar, SD295 when the table lacks it.
std::string slab_grade(const rebar_table::Table& tbl, const std::string& sdia);

// ---- joint checks ---------------------------------------------------------------------------

struct ShortRec {
    opt j1, j2, jm, xi, MyL, MyR;
    double SMj = 0;
    opt QD;
    bool valid = false;
    opt QDj1, QDj2, QDj, ratio;
    std::optional<bool> ok;  // nothing when not judged
    bool undecided = false;  // to be judged but could not be (ξ missing or outside 0 < ξ < 1)
};

struct NodeDetail {
    std::string how;  // qb, far or span
    double mu = 0;
    opt q, f, mf, L, lb;
    double fac = 1.0;
    std::optional<std::string> name;  // components only
};

struct GuaRec {
    std::string mode;
    char sL = 'L', sR = 'R';
    double Tu_c = 0, Tu2_c = 0;
    std::string Tu_how, Tu2_how;
    double Tu = 0, Tu2 = 0;
    double Mb_c = 0, Mb2_c = 0;
    std::string Mb_how, Mb2_how;
    std::optional<NodeDetail> Mb_d, Mb2_d, Mb_comp, Mb2_comp;
    double Mb = 0, Mb2 = 0;
    bool Mb_ov = false, Mb2_ov = false;
    double hc = 0, hc2 = 0, Qcu = 0, QDuv = 0, QDu = 0, QDju = 0;
    opt rg, rq;
    std::optional<bool> okV, okQ, ok;
};

struct HoopRec {
    long long n = 0;
    std::string dia;
    double s = 0, sa = 0;
    opt pw;
    std::optional<bool> ok_d, ok_pw, ok_s, ok;
    bool undecided = false;  // no legs, no spacing or an unknown bar
};

struct DirResult {
    char dir = 'X';
    std::string code, std_, shape;
    double Fc = 0, D = 0, B = 0, hu = 0, hl = 0;
    bool light = false;
    std::optional<BeamEnd> beamL, beamR, compL, compR;
    double a_s = 1.0, a_u = 1.1, lim = 1.0, H = 0, Lav = 0, kA = 0, k = 0, phi = 0, phiA = 1.0;
    std::string phiA_how;
    double fs = 0, bb = 0, b1 = 0, b2 = 0, ba1 = 0, ba2 = 0, bj = 0, Dj = 0, bau1 = 0, bau2 = 0, bju = 0;
    double Fj = 0, QAj = 0, Vju = 0;
    ShortRec short_pos, short_neg;
    bool skip_short = false;
    std::string mode, mode_n, sel;
    double Dbc = 0;
    GuaRec gua_pos, gua_neg;
    bool skip_gua = false;
    HoopRec hoop;
    bool undecided = false;  // some stage to be judged could not be
    bool all_ok = false;
};

struct CalcResult {
    std::optional<DirResult> X, Y;
    std::string std_;
    bool skip_short = false, skip_gua = false;
    bool all_ok = false;
    std::string sel;
};

// A verdict as the views write it: "OK", "NG", "未判定" for a stage to be judged that could
// not be, "−" (U+2212) for one not judged.
std::string verdict_text(const std::optional<bool>& ok, bool undecided = false);

// One part of an effective joint width: min(b/2, lim, b + lim).
double _ba(double b, double lim);

// Checks the joint of case `c` in X and Y. `lim`, when given, is the first-stage ratio limit in
// place of the case's `lim`. Throws InputError for bad input or when no direction has a joint.
CalcResult calculate(const ojson& c, std::optional<double> lim = std::nullopt);
// The check of one direction's calculation input (the engine step that calculate repeats).
DirResult check_direction(const CalcInput& in);

ojson to_json(const BarGroup& g);
ojson to_json(const BeamEnd& b);
ojson to_json(const ShortRec& s);
ojson to_json(const NodeDetail& n);
ojson to_json(const GuaRec& g);
ojson to_json(const HoopRec& h);
ojson to_json(const DirResult& d);
ojson to_json(const CalcResult& r);

}  // namespace torvi::rcjoint
