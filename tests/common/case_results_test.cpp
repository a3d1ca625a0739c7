// The results a window keeps from one report to the next: a case of the same content takes its
// kept result, an edited case is calculated again, other conditions or a case no longer reported
// drop what was kept, and a failing case keeps nothing.
#include "common/case_results.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace torvi;

TEST(CaseResults, KeptByContentAndConditions) {
    CaseResults<double> kept;
    int calls = 0;
    const auto calc = [&](const ojson& c) {
        ++calls;
        if (c.at("L").get<double>() < 0) throw std::runtime_error("bad");
        return c.at("L").get<double>() * 2;
    };
    ojson a{{"title", "A"}, {"L", 6.0}}, b{{"title", "B"}, {"L", 7.0}};
    kept.begin("limit 1");
    EXPECT_EQ(kept.get(a, calc), 12.0);
    EXPECT_EQ(kept.get(b, calc), 14.0);
    kept.end();
    EXPECT_EQ(calls, 2);

    // The same cases again: nothing calculated. An edited case is.
    kept.begin("limit 1");
    EXPECT_EQ(kept.get(a, calc), 12.0);
    b["L"] = 7.5;
    EXPECT_EQ(kept.get(b, calc), 15.0);
    kept.end();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(kept.size(), 2u);  // the result of the old b is gone

    // A failing case keeps nothing and fails again.
    ojson bad{{"L", -1.0}};
    kept.begin("limit 1");
    EXPECT_THROW(kept.get(bad, calc), std::runtime_error);
    EXPECT_THROW(kept.get(bad, calc), std::runtime_error);
    kept.end();
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(kept.size(), 0u);

    // Other conditions: everything is calculated again.
    kept.begin("limit 1");
    kept.get(a, calc);
    kept.end();
    kept.begin("limit 0.95");
    kept.get(a, calc);
    kept.end();
    EXPECT_EQ(calls, 7);
}
