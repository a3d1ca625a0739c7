// The widget-free rules of the beam windows (axis names, the span count), the depth check of a
// section and the load table of a data file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/input_error.h"
#include "tools/beam/beam_calc.h"
#include "tools/beam/beam_file.h"
#include "tools/beam/beam_rules.h"

using namespace torvi;

namespace {

// ---- the span count writes the axis names it shows --------------------------------------

struct ResizeCase {
    const char* name;
    ojson axes;
    int from, to;
    std::vector<std::string> axes_after;
    std::string last_span;  // span_name of the last span after resizing
};

class ResizeSpans : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(ResizeSpans, AxesFollowTheSpans) {
    const ResizeCase& t = GetParam();
    ojson c = beam::sample_case();
    c["axes"] = t.axes;
    beam_rules::resize_spans(c, t.from);
    beam_rules::resize_spans(c, t.to);
    ASSERT_EQ(int(c["spans"].size()), t.to);
    EXPECT_EQ(c["axes"].get<std::vector<std::string>>(), t.axes_after);
    EXPECT_EQ(beam::span_name(c, t.to - 1), t.last_span);
}

const ResizeCase RESIZE_CASES[] = {
    // Y1..Y3 name two spans; four spans need Y4 and Y5, each the last name plus one.
    {"grow_appends_next_names", ojson::array({"Y1", "Y2", "Y3"}), 2, 4, {"Y1", "Y2", "Y3", "Y4", "Y5"}, "Y4-Y5"},
    // Y09 + 1 keeps the width: Y10.
    {"grow_keeps_digit_width", ojson::array({"Y08", "Y09"}), 1, 2, {"Y08", "Y09", "Y10"}, "Y09-Y10"},
    // A name without digits has no successor: the new axes are blank and show their numbers.
    {"grow_after_name_without_digits", ojson::array({"A", "通り"}), 1, 3, {"A", "通り", "", ""}, "3-4"},
    // Shrinking keeps the axis list as it is.
    {"shrink_keeps_axes", ojson::array({"X1", "X2", "X3", "X4", "X5", "X6"}), 5, 2, {"X1", "X2", "X3", "X4", "X5", "X6"}, "X2-X3"},
    // Sixteen spans: 17 axes.
    {"grow_to_the_limit", ojson::array({"1", "2"}), 1, 16,
     {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17"}, "16-17"},
};
INSTANTIATE_TEST_SUITE_P(Beam, ResizeSpans, ::testing::ValuesIn(RESIZE_CASES),
                         [](const auto& i) { return std::string(i.param.name); });

// Asking for more than 16 spans gives 16, and axes for those only.
TEST(ResizeSpansLimit, CapsAtSixteen) {
    ojson c = beam::sample_case();
    beam_rules::resize_spans(c, 40);
    EXPECT_EQ(int(c["spans"].size()), beam_rules::MAX_SPANS);
    EXPECT_EQ(int(c["axes"].size()), beam_rules::MAX_SPANS + 1);
}

// ---- one axis-name rule for span labels and the report -------------------------------

struct AxisCase {
    const char* name;
    ojson axis;
    std::string shown;
};

class AxisNames : public ::testing::TestWithParam<AxisCase> {};

TEST_P(AxisNames, TrimmedOrNumbered) {
    const AxisCase& t = GetParam();
    ojson c = beam::sample_case();
    c["axes"][0] = t.axis;
    EXPECT_EQ(beam::axis_name(c, 0), t.shown);
    EXPECT_EQ(beam::span_name(c, 0), t.shown + "-X9");
}

const AxisCase AXIS_CASES[] = {
    {"plain", "X8", "X8"},
    {"blanks_around", "  X8 ", "X8"},
    {"full_width_blank", "\u3000X8\u3000", "X8"},
    {"blank_is_numbered", "   ", "1"},
    {"empty_is_numbered", "", "1"},
    {"not_text_is_numbered", 8, "1"},
};
INSTANTIATE_TEST_SUITE_P(Beam, AxisNames, ::testing::ValuesIn(AXIS_CASES),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- a section without effective depth -----------------------------------------------

struct DepthCase {
    const char* name;
    double D;
    bool refused;
};

class SectionDepth : public ::testing::TestWithParam<DepthCase> {};

// The sample's first span has one top layer at its left end: dt = dt_top = 108 mm there, so
// d = D - 108.
TEST_P(SectionDepth, DNotAboveDtIsAnInputErrorNamingTheSpan) {
    const DepthCase& t = GetParam();
    ojson c = beam::sample_case();
    c["spans"][0]["D"] = t.D;
    if (!t.refused) {
        EXPECT_NO_THROW(beam::calculate(c));
        return;
    }
    try {
        beam::calculate(c);
        FAIL() << "accepted D = " << t.D;
    } catch (const InputError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("X8-X9"), std::string::npos) << m;
        EXPECT_NE(m.find("dt"), std::string::npos) << m;
    }
}

const DepthCase DEPTH_CASES[] = {
    {"below_dt", 100.0, true},   // d = 100 - 108 = -8
    {"equal_to_dt", 108.0, true},  // d = 0: j = 0, no allowable moment
    {"above_dt", 400.0, false},
};
INSTANTIATE_TEST_SUITE_P(Beam, SectionDepth, ::testing::ValuesIn(DEPTH_CASES),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- the load table of a data file ---------------------------------------------------

struct TableCase {
    const char* name;
    ojson w;
    double read;          // the w kept when accepted
    const char* message;  // part of the input error, or nullptr when accepted
};

class LoadTableW : public ::testing::TestWithParam<TableCase> {};

TEST_P(LoadTableW, ANumberOrAnErrorNamingTheRow) {
    const TableCase& t = GetParam();
    ojson data = beam_file::rcb_envelope({beam::sample_case()}, ojson::array(), ojson::array(), beam::AUTO_REBAR_DEFAULT, 1.0);
    data["floor_loads"] = ojson::array({{{"code", "S1"}, {"w", 4.5}}, {{"code", "S2"}, {"w", t.w}}});
    if (!t.message) {
        const beam_file::RcbData d = beam_file::parse_rcb(data);
        EXPECT_DOUBLE_EQ(d.floor_loads[1]["w"].get<double>(), t.read);
        return;
    }
    try {
        beam_file::parse_rcb(data);
        FAIL() << "accepted w = " << t.w.dump();
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find(t.message), std::string::npos) << e.what();
    }
}

const TableCase TABLE_CASES[] = {
    {"number", 6.5, 6.5, nullptr},
    {"number_text", "6.5", 6.5, nullptr},
    {"true_is_not_a_number", true, 0, "荷重表 2行目（S2）の荷重 w"},
    {"false_is_not_a_number", false, 0, "荷重表 2行目（S2）の荷重 w"},
    {"word", "six", 0, "荷重表 2行目（S2）の荷重 w"},
};
INSTANTIATE_TEST_SUITE_P(Beam, LoadTableW, ::testing::ValuesIn(TABLE_CASES),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
