#pragma once
// The RC beam stiffness engine: for one beam section with an optional spandrel wall (腰壁) on
// it, an optional hanging wall (垂壁) below it, a slab with its effective width and up to three
// layers of main bars at each face, the stiffness-increase factors φI (bending), φQ (shear
// area) and φn (axial area), built from the parts of the bars, the walls and the slab.
//
// Units: lengths mm, areas mm², second moments of area mm⁴, moduli N/mm², unit weights kN/m³.
// The vertical coordinate y runs upward from the bottom face of the beam, the horizontal x from
// the beam axis, positive to the right. No widgets here: the window, the test calculator and
// the benchmarks link this engine alone.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/data_file.h"

namespace torvi::stiff {

// ---- bars and constants -----------------------------------------------------------------

// A deformed bar by its size number (25 for D25).
struct BarRow {
    int size;
    double dn;     // nominal diameter, mm
    double area;   // mm²
    double outer;  // outer diameter, mm
};
extern const std::array<BarRow, 11> BARS;
// The row of a size number, or nullptr when BARS lacks it.
const BarRow* bar_of(int size);

// The bar labels offered for the main bars and covered by the layer pitch table.
extern const std::array<std::string_view, 9> DIAS;

inline constexpr double ES = 205000.0;
inline constexpr double NU = 0.2;
inline constexpr double KAPPA = 1.2;

// Wall replacement methods 1 to 4: their labels and the formula text of each.
extern const std::array<std::string_view, 4> WALL_METHODS;
extern const std::array<std::string_view, 4> WALL_FORMULA;

extern const std::array<std::string_view, 2> I_METHODS;   // 精算法, 略算法
extern const std::array<std::string_view, 3> AQ_METHODS;  // shear area
extern const std::array<std::string_view, 2> AN_METHODS;  // axial area

// The three calculation options.
struct Options {
    std::string i_method;
    std::string aq_method;
    std::string an_method;
    bool operator==(const Options&) const = default;
};
extern const Options OPT_DEFAULT;

// Messages of the checks, and of the guards this engine adds.
extern const char* const MSG_SIZE;       // 梁幅 b・梁せい D を入力してください
extern const char* const MSG_FC;         // 使用材料（コンクリートの Fc）を選択してください
extern const char* const MSG_EC;         // ヤング係数 E が 0 です…
extern const char* const MSG_KAPPA;      // せん断形状係数 κ が 0 です…
extern const char* const MSG_DIA;        // 主筋の径を選択してください
extern const char* const MSG_COUNT;      // 主筋の本数は1段あたり100本以下で入力してください
extern const char* const MSG_SIDE_MAP;   // top or bot not a record
// The largest bar count of one layer: the section drawing draws every bar.
inline constexpr int MAX_BARS_PER_LAYER = 100;

// ---- records ------------------------------------------------------------------------------

// Layer pitch per bar size number, in the order of DIAS.
using PitchTable = std::vector<std::pair<int, double>>;

// Common settings; also the schema of the common record of a Varnolt project.
struct Common {
    double gamma = 23.0;  // unit weight γc, kN/m³ (shown only)
    double Ec = 0.0;      // Young's modulus of the concrete
    double Es = ES;       // Young's modulus of the bars
    double nu = NU;       // Poisson's ratio ν
    double kappa = KAPPA; // shear shape factor κ
    int wall_method = 4;
    std::string pitch_base = "最外径";
    std::string aki_mode = "自動";
    double aki_fixed = 37.5;  // fixed clear spacing
    double agg = 20.0;        // coarse aggregate size
    bool include_sI = false;
    std::optional<PitchTable> pitch_table;
};

// The main bars of one face.
struct Rebar {
    int n1 = 0, n2 = 0, n3 = 0;  // bar counts of layers 1 to 3
    int dia = 25;                // size number
    double dt = 100.0;           // beam face to the centre of layer 1
};

// One beam section.
struct Beam {
    std::string name;
    double b = 0.0, D = 0.0;
    double Fc = 30.0;
    double koshi_t = 0.0, koshi_h = 0.0;  // spandrel wall
    double tare_t = 0.0, tare_h = 0.0;    // hanging wall
    double ba = 0.0;                      // slab width outside the beam, both sides together
    double ts = 0.0;                      // slab thickness
    double drop = 0.0;                    // beam top minus slab top
    Rebar top, bot;
    bool light = false;                   // lightweight concrete
    double ba_l = 0.0, ba_r = 0.0;        // slab width left and right
    bool is_empty() const { return b <= 0 || D <= 0; }
};

struct Wall {
    std::string name;  // 腰壁 or 垂壁
    double t = 0, h = 0, A = 0, yc = 0, ytop = 0, ybot = 0, Iown = 0, Ad2 = 0;
};

struct Layer {
    std::string name;  // 上端1段目 …
    int n = 0;
    int dia = 0;
    double dn = 0, as_ = 0, y = 0, dist = 0, pitch = 0, ay2 = 0;
};

// The stiffness result record, by group.
struct Result {
    // bare section (原断面)
    double Ec = 0, G = 0, n = 0, Io = 0, A0 = 0, Aso = 0;
    // walls
    std::vector<Wall> walls;
    double Aw = 0, Dw = 0, ygw = 0, I1 = 0, phw = 0, phwQ = 0, phwN = 0;
    // slab
    double ba = 0, ts = 0, Asl = 0, ys = 0, ygs = 0, Is = 0, phs = 0, phsQ = 0, ba_l = 0, ba_r = 0, xgs = 0;
    // bars
    std::vector<Layer> layers;
    double Sa = 0, ygr = 0, sI = 0, Ir = 0, phr = 0, phrn = 0;
    // combination
    Options opts;
    double I_exact = 0, yg_exact = 0, phI_exact = 0, phI = 0, phQ = 0, phn = 0, I = 0, As = 0, An = 0;
    // inputs
    Beam beam;
    Common common;
};

// ---- lenient readers ----------------------------------------------------------------------

// Truth of a stored value as the files mean it: false, 0, null, "" and empty lists or records
// are false, everything else true.
bool truthy(const ojson& v);
// The text of a stored value where a text is meant (a title, a mark): texts as they are,
// numbers in their file form, anything else empty.
std::string text_value(const ojson& v);
// The value as a real; a blank text or anything that does not read as a finite number gives d.
double _f(const ojson& v, double d = 0.0);
// The value read as a real and truncated toward zero; blank or unreadable gives 0. Values
// beyond the range of int are held at its ends.
int _i(const ojson& v);
// The size number of a bar label: "D25", "d25" and 25 give 25; unreadable gives 0.
int dia_no(const ojson& v);
// The wall method of a stored value: a number gives its integer part, a text the digit it
// begins with; no digit gives 4. The range is not checked.
int wall_no(const ojson& v);
std::string_view wall_label(int m);
// The part of wall_label(m) after its first "：".
std::string_view wall_name(int m);
// Slab level h = slab top minus beam top: 0 when the slab is flush (or the flag is missing),
// else the stored drop.
double slab_drop(const ojson& c);

// ---- layer pitch --------------------------------------------------------------------------

// The default layer pitch of a bar label (rebar_p of the bar functions).
double default_pitch(std::string_view d);
std::vector<std::string> rebar_dias();
// The pitch of every DIAS label from the case's bar material table; a missing pitch, one that
// is not a positive number and an old range-form table give default_pitch.
PitchTable pitch_table(const ojson& c);
// Clear spacing and fallback pitch for a size number the pitch table lacks (D10, D13): the
// size number itself, not the nominal diameter, enters 1.5·d.
double aki_of(const Common& cm, int d);
double pitch_of(const Common& cm, int d);

// A value rounded up at `digits` decimals for display, floating-point noise removed first.
double ceil_disp(double x, int digits);

// ---- engine -------------------------------------------------------------------------------

// Reads the case into the typed inputs; never changes the case.
std::pair<Beam, Common> to_objects(const ojson& c);
// Raises InputError for a case that cannot be calculated.
void check(const Beam& bm, const Common& cm);
// Bare section, walls, slab and bars (the combination group left empty).
Result calc(const Beam& bm, const Common& cm);
// The composite section's I about its own centroid, and that centroid.
std::pair<double, double> exact_I(const Result& r, const Beam& bm);
Options options(const ojson& c);
void apply_options(const ojson& c, Result& r, const Beam& bm, const Common& cm);
// The whole calculation of a case; InputError for bad input, including a result value that
// does not come out as a finite number.
Result calculate(const ojson& c);

// The result record under its key names (walls and layers as lists of records).
ojson to_json(const Result& r);
ojson to_json(const Beam& bm);
ojson to_json(const Common& cm);

}  // namespace torvi::stiff
