// The widget-free rules of the case-window shell.
#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "common/case_window.h"
#include "core/input_error.h"

using namespace torvi;

namespace {

// One way a recalculation can fail: raise throws the exception, and input_error says whether the
// window shows its message or passes it on.
struct Failure {
    const char* what;
    std::function<void()> raise;
    bool input_error;  // shown as an input error, not passed on
};

// std::out_of_range and std::domain_error derive from std::logic_error, and std::range_error and
// std::overflow_error from std::runtime_error. The last two rows throw those bases themselves, so
// accepting a base class would also show program faults as input errors.
const Failure failures[] = {
    {"input error", [] { throw InputError("a は 0 以上にしてください"); }, true},
    {"missing key", [] { (void)ojson::object().at("a"); }, true},
    {"wrong type", [] { (void)ojson("x").get<double>(); }, true},
    {"index outside a list", [] { (void)std::vector<int>{}.at(3); }, true},
    {"range error", [] { throw std::range_error("range"); }, true},
    {"overflow", [] { throw std::overflow_error("overflow"); }, true},
    {"domain error", [] { throw std::domain_error("domain"); }, true},
    {"program fault", [] { throw std::logic_error("fault"); }, false},
    {"other runtime failure", [] { throw std::runtime_error("runtime"); }, false},
};

class InputErrorKinds : public ::testing::TestWithParam<Failure> {};

// input_error_message returns an empty optional for a failure to pass on, so the text is compared
// only when there is one. It must equal what() read as UTF-8, because the messages are Japanese.
TEST_P(InputErrorKinds, OneListOfWhatARecalculationShows) {
    const Failure& f = GetParam();
    try {
        f.raise();
        FAIL() << "nothing raised";
    } catch (const std::exception& e) {
        const auto shown = input_error_message(e);
        EXPECT_EQ(shown.has_value(), f.input_error) << f.what;
        if (shown) {
            EXPECT_EQ(*shown, QString::fromUtf8(e.what())) << f.what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(CaseWindow, InputErrorKinds, ::testing::ValuesIn(failures));

TEST(CaseWindow, SuiteToolsByTheirFileApp) {
    EXPECT_EQ(suite_tool_of_app("ZIDoru"), QString("小梁の設計"));
    EXPECT_EQ(suite_tool_of_app("ZovivAviz"), QString("クレーン走行荷重の応力計算"));
    EXPECT_EQ(suite_tool_of_app("Liquefaction"), QString("液状化判定"));
    EXPECT_EQ(suite_tool_of_app("RCStiff"), QString("RC梁 剛度増大率"));
    // Not a tool of the suite, or another spelling.
    EXPECT_TRUE(suite_tool_of_app("zidoru").isEmpty());
    EXPECT_TRUE(suite_tool_of_app("").isEmpty());
    EXPECT_TRUE(suite_tool_of_app("Product").isEmpty());
}

// All five HTML special characters are tried in the title, since titles and messages are free text
// set into markup.
TEST(CaseWindow, ErrorBlockEscapesTitleAndMessage) {
    EXPECT_EQ(case_error_block("<&>\"'", "b < 0"),
              QString("<h2>&lt;&amp;&gt;&quot;&#x27;</h2><p>入力エラー：b &lt; 0</p>"));
}

}  // namespace
