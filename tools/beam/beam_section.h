#pragma once
// RC section check of one span at its left end, centre and right end by allowable stresses:
// bending (doubly reinforced section at the ends, at·ft·j at the centre), shear with the
// factor α, the minimum shear reinforcement and the cracking moment; and the bar rules the RC
// tool shares (sizes, grades, allowable stresses, layer pitch, dt, labels).
#include <array>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/data_file.h"
#include "tools/beam/beam_analysis.h"

namespace torvi::beam {

constexpr double N_YOUNG = 15.0;

// Allowable tensile stress of main bars and of shear reinforcement (N/mm2). A short-term
// stress of a grade outside SD295, SD345, SD390, SD490 is an input error.
double ft_main(const std::string& grade, const std::string& bar, bool short_term);
double wft_st(const std::string& grade, bool short_term);

std::string main_bar(const ojson& c, int s);
std::string st_bar(const ojson& c, int s);
// kind "main" or "st".
std::string grade_of(const ojson& c, const std::string& bar, const std::string& kind = "main");
std::vector<std::string> rc_dias();
ojson default_rebar_table();
double layer_pitch(const std::string& bar, const ojson* c = nullptr);
double dt1_of(const ojson& c, bool top);
double layer_dt(const ojson& c, int s, bool top, int k);
double dt_of(const ojson& c, int s, const ojson& counts, bool top);
std::string bar_label(const std::vector<int>& counts, const std::string& bar);
std::string bar_label(int n1, int n2, const std::string& bar);
double mcr_of(const ojson& c, int s, const ojson& top, const ojson& bot, bool tension_top);

struct AllowMoment {
    double Ma;  // kN·m
    double xn;  // mm
    std::string gov;
};
AllowMoment allow_moment(double at, double ac, double d, double dc, double b, double ft, double fc,
                         double n = N_YOUNG);

using Counts = std::array<int, 3>;
// More bars than this in one layer are an input error: no beam holds them, and the drawings
// would draw each one.
inline constexpr int MAX_BARS_PER_LAYER = 100;

// The typed inputs of one span's check.
struct SectionInput {
    std::string name;  // the span's name, for messages
    double B = 0, D = 0, Fc = 0;
    bool light = false, short_term = false, crack = true, no_shear_crack = true, use_alpha = true;
    std::string bar, stb, grade, st_grade;
    double ft = 0, wft = 0, fs = 0, fc = 0, a1 = 0, ast = 0;
    double dt1_top = 0, dt1_bot = 0, pitch = 0;
    std::array<Counts, 3> top{}, bot{};
    std::array<std::pair<int, double>, 3> st{};  // (legs, spacing mm)
};
// An input error for a negative bar count or a stirrup spacing of zero or less.
SectionInput section_input(const ojson& c, int s);
// The same without the span's bars and stirrups; case_sizes: the case's own bar sizes instead
// of the span's.
SectionInput section_base(const ojson& c, int s, bool case_sizes);

struct PositionCheck {
    std::optional<double> M, Q;
    bool tension_top = true;
    double dt = 0, d = 0, j = 0, at = 0, ac = 0, dc = 0;
    std::optional<double> xn;
    std::optional<std::string> gov;
    double Ma = 0, ratio = 0, pw = 0;
    std::optional<double> mcr;
    std::string top_label, bot_label;
    double pt = 0;
    std::string st_label;
    std::optional<double> QA, q_ratio, alpha;
};

struct AlphaMQD {
    double M, Q, d;
    int pos;
};

struct SectionCheck {
    std::array<PositionCheck, 3> pos;
    double alpha = 1.0;
    std::optional<AlphaMQD> alpha_mqd;
    double fc = 0, ft = 0, fs = 0, wft = 0;
    std::string bar, stb, grade, st_grade;
    std::vector<std::pair<std::string, bool>> checks;
};

extern const std::array<const char*, 3> POS_NAMES;  // 左端, 中央, 右端

// The design moments (top tension positive) and shears of the three positions.
struct DesignForces {
    std::array<std::optional<double>, 3> M, Q;
};
DesignForces design_forces(const SpanResult& r);

// The bending part of one position: bars, depths, allowable moment and ratio.
PositionCheck position_bending(const SectionInput& in, int p, std::optional<double> M, bool with_mcr = true);

SectionCheck section_check(const SectionInput& in, const SpanResult& r);
SectionCheck section_check(const ojson& c, int s, const SpanResult& r);

ojson to_json(const PositionCheck& p);
ojson to_json(const SectionCheck& s);

}  // namespace torvi::beam
