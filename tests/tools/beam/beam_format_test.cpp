// The load parameter text, one rule in two styles (report and load slot), and the report page
// made without widgets: this test links the report library and no Qt Widgets.
#include <gtest/gtest.h>

#include <string>

#include "tools/beam/beam_calc.h"
#include "tools/beam/beam_report.h"

using namespace torvi;

namespace {

struct PrmCase {
    const char* name;
    const char* shape;
    ojson prm;
    const char* report;  // one decimal, units, ", " between items
    const char* slot;    // %g, one item a line, two columns from five items on
};

class LoadPrmText : public ::testing::TestWithParam<PrmCase> {};

TEST_P(LoadPrmText, ReportAndSlotStyles) {
    const PrmCase& t = GetParam();
    EXPECT_EQ(beam_app::prm_text(t.shape, t.prm).toStdString(), t.report);
    EXPECT_EQ(beam_app::slot_prm_text(t.shape, t.prm).toStdString(), t.slot);
}

const PrmCase PRM_CASES[] = {
    {"uniform", "uni", {{"A", 1.8}, {"w", 20.5}}, "A:1.8m, w:20.5kN/m2", "A 1.8\nw 20.5"},
    // P1P2 pairs each position with its load, one pair a line; empty pairs are left out.
    {"point_pairs", "P1P2", {{"A", 1.0}, {"P1", 20.0}, {"C", 3.0}, {"P3", 5.0}},
     "A:1.0m, P1:20.0kN<br>C:3.0m, P3:5.0kN", "A 1  P1 20\nC 3  P3 5"},
    {"unknown_shape", "wave", {{"A", 1.0}}, "", ""},
};
INSTANTIATE_TEST_SUITE_P(Beam, LoadPrmText, ::testing::ValuesIn(PRM_CASES),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(BeamReport, SamplePageWithoutWidgets) {
    const QString html = beam_app::build_report_html({beam::sample_case()});
    EXPECT_TRUE(html.contains(QStringLiteral("<title>小梁の設計 計算書</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("X8端")));  // the section table heads the first span
}

}  // namespace
