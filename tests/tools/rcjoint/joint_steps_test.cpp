// The calculation steps of the joint tool against checked-in texts, one line per step with its
// tag, and the line rules that hold for every case.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/tools/rcjoint/joint_views_support.h"
#include "tools/rcjoint/joint_steps.h"

using namespace torvi;
using namespace torvi::rcjoint;

namespace {

// One line per step: the tag in brackets ("[h] ", "[ng] " or nothing), then the text.
std::string render(const std::vector<form::Step>& lines) {
    std::string out;
    for (const auto& s : lines) {
        if (!s.tag.isEmpty()) out.append("[").append(s.tag.toStdString()).append("] ");
        out.append(s.text.toStdString()).append("\n");
    }
    return out;
}

std::string read_text(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

struct GoldenCase {
    const char* name;
    ojson (*make)();
};

const GoldenCase kGolden[] = {
    {"sample1_x", [] { return test_cases::sample(0); }},
    {"l_sample", [] { return test_cases::sample(1); }},
    {"te_ldh", [] { return test_cases::te_ldh(); }},
    {"inclined_left", [] { return test_cases::inclined_left(); }},
    {"both_standards", [] {
         ojson c = test_cases::sample(0);
         c["std"] = "両方";
         return c;
     }},
    {"skip_short_old", [] {
         ojson c = test_cases::sample(0);
         c["skip_short"] = true;
         return c;
     }},
    {"skip_short_new", [] {
         ojson c = test_cases::sample(0);
         c["skip_short"] = true;
         c["std"] = "新規準";
         return c;
     }},
    {"phiA_zero", [] {
         ojson c = test_cases::sample(1);
         c["phiAX"] = 0.0;
         c["std"] = "新規準";
         return c;
     }},
    {"hoops_d10_200", [] {
         ojson c = test_cases::sample(0);
         c["hnx"] = 2;
         c["hdia"] = "D10";
         c["hs"] = 200.0;
         c["Dy"] = 900.0;  // column width in X
         return c;
     }},
    // Short columns: ξ above 1 in both signs, a check that cannot be made and is marked.
    {"xi_out", [] {
         ojson c = test_cases::sample(0);
         c["hu"] = 400.0;
         c["hl"] = 400.0;
         return c;
     }},
};

class GoldenSteps : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenSteps, MatchTheCheckedInText) {
    const ojson c = GetParam().make();
    const std::string got = render(steps(c, calculate(c)));
    // Appended piece by piece: GCC 12 sees a false out-of-bounds copy in the chain of +.
    std::string path = TORVI_RCJ_GOLDEN;
    path.append("/").append(GetParam().name).append(".txt");
    const std::string want = read_text(path);
    if (got != want) {
        // The text as made, for a line-by-line comparison by hand.
        std::ofstream(std::string(GetParam().name) + ".actual.txt", std::ios::binary) << got;
    }
    EXPECT_EQ(got, want) << path;
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenSteps, testing::ValuesIn(kGolden),
                         [](const testing::TestParamInfo<GoldenCase>& i) { return std::string(i.param.name); });

}  // namespace
