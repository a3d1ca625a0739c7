// Values that once read as a sound beam and could turn an NG into OK: each is an input error
// naming what to check, never a verdict.
#include <gtest/gtest.h>

#include <functional>

#include "core/input_error.h"
#include "tools/beam/beam_calc.h"

using namespace torvi;

namespace {

// One faulty value: edit writes it into a sound case, and message is the complete error text,
// compared for equality and not as a fragment.
struct Unsound {
    const char* name;
    std::function<void(ojson&)> edit;
    const char* message;
};

// GoogleTest finds this by argument lookup and prints the name; otherwise it would dump the raw
// bytes of the struct.
void PrintTo(const Unsound& u, std::ostream* os) { *os << u.name; }

ojson sample_with_table() {
    ojson c = beam::sample_case();
    c["rebar_table"] = beam::default_rebar_table();
    return c;
}

// Column 1 is the grade and column 2 the layer pitch. A size that is not in the table changes
// nothing, and the test then fails because the case is calculated.
void set_table_row(ojson& c, const char* dia, int column, const ojson& value) {
    for (auto& row : c["rebar_table"])
        if (row[0] == dia) row[size_t(column)] = value;
}

class UnsoundValue : public ::testing::TestWithParam<Unsound> {};

TEST_P(UnsoundValue, IsAnInputError) {
    ojson c = sample_with_table();
    // The unedited sample must pass, which ties the later error to the edit alone. The case is
    // then rebuilt so that the edit starts from a fresh one.
    ASSERT_NO_THROW(beam::calculate(c));
    c = sample_with_table();
    GetParam().edit(c);
    try {
        beam::calculate(c);
        ADD_FAILURE() << GetParam().name << " was calculated";
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message) << GetParam().name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, UnsoundValue,
    ::testing::Values(
        Unsound{"negative unit weight",
                [](ojson& c) {
                    // prop_auto is switched off so that the typed value is used.
                    c["prop_auto"] = false;
                    c["gamma"] = -24.0;
                },
                "単位体積重量 γ を確認してください"},
        Unsound{"deflection factor 0",
                [](ojson& c) {
                    c["prop_auto"] = false;
                    c["kdef"] = 0.0;
                },
                "変形増大係数を確認してください"},
        Unsound{"load parameters not a record", [](ojson& c) { c["spans"][0]["loads"][0]["prm"] = 5; },
                "荷重の形状「trap45」のパラメータを確認してください"},
        Unsound{"unknown grade", [](ojson& c) { set_table_row(c, "D25", 1, "SD999"); },
                "X8-X9：鉄筋の種別 SD999 を確認してください"},
        Unsound{"negative layer pitch", [](ojson& c) { set_table_row(c, "D25", 2, -40.0); },
                "X8-X9：鉄筋径 D25 の段間隔は正の値を入力してください"},
        Unsound{"999 bars in a layer", [](ojson& c) { c["spans"][0]["bot"][1] = ojson::array({999, 0, 0}); },
                "X8-X9：主筋の本数は1段あたり100本以下で入力してください"}));

}  // namespace
