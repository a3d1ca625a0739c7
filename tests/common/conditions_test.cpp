/*
 * Checks the rules of the conditions all tools share: the judgement limit, the correction factor
 * from end moments, and the ordering of cases. The limit and the factor mode are process-wide
 * values, so each test that touches them holds a LimitGuard to start from the defaults and leave
 * them behind. Most checks run a table of inputs and expected results through one function, and a
 * failure names the row by its text or values. The global allocation functions are replaced here
 * so that one test can show that the factor is calculated without allocating.
 */
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "common/conditions/data_sort.h"
#include "common/conditions/fb_c.h"
#include "common/conditions/judge.h"

using namespace torvi;

// Counts the allocations of this test program, to show that factor() makes none.
static std::atomic<long> allocations{0};
// Replaces the global allocation for the whole program, the test library included, so the counter
// means something only as a difference taken around the code under test.
void* operator new(std::size_t n) {
    ++allocations;
    // malloc(0) may return null, which would look like exhausted memory, so a request for 0 bytes
    // asks for 1.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Blocks come from malloc in the replaced forms of new, so each matching delete has to use free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// The nothrow forms too (std::stable_sort takes its buffer with them), so that every block
// is freed by the allocator that made it.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    // Counted like the throwing form, but failure is reported by a null result, as a nothrow
    // caller expects.
    ++allocations;
    return std::malloc(n ? n : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// Resets the shared limit and mode on entry and again on exit, so a test that stops early at a
// failed ASSERT still leaves the defaults for the next one.
struct LimitGuard {
    LimitGuard() { judge::reset(); fb_c::reset(); }
    ~LimitGuard() { judge::reset(); fb_c::reset(); }
};

// ---- judgement limit -------------------------------------------------------------------

struct VerdictCase {
    // ok and ng are separate expectations because they are not opposites: an absent ratio is
    // neither.
    double limit;
    std::optional<double> r;
    bool ok, ng;
};

// The limit has a small tolerance on the upper side: with limit 1.0 a ratio of 1.0 + 1e-9 still
// passes, while 1.0 + 2e-9 is NG. NaN compares false with everything, so it needs its own row to
// show that it ends as NG and not as neither.
TEST(Judge, OkAndNgAtTheLimit) {
    LimitGuard g;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const VerdictCase cases[] = {
        {1.0, 1.0, true, false},
        {1.0, 1.0 - 1e-9, true, false},
        {1.0, 1.0 + 1e-9, true, false},   // within the tolerance: OK, not NG
        {1.0, 1.0 + 2e-9, false, true},
        {0.95, 0.95 + 1e-9, true, false},
        {0.95, 0.96, false, true},
        {1.0, std::nullopt, false, false},  // absent: neither
        {1.0, nan, false, true},            // not a number never passes
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(judge::set_limit(c.limit));
        EXPECT_EQ(judge::ok(c.r), c.ok) << c.limit << " " << c.r.value_or(-1);
        EXPECT_EQ(judge::ng(c.r), c.ng) << c.limit << " " << c.r.value_or(-1);
    }
}

// A refused value leaves the previous limit standing, which is why the test starts from 0.8 and
// not from the default: a silent reset to 1.0 would show. Text such as 1e999 exceeds the range of
// a double, and 1,0 has a comma for its decimal point. Full-width digits with blanks around them
// are accepted.
TEST(Judge, SetLimitRefusesWhatIsNoPositiveFiniteNumber) {
    LimitGuard g;
    ASSERT_TRUE(judge::set_limit(0.8));
    for (const char* t : {"abc", "-1", "0", "", "  ", "nan", "inf", "-inf", "1e999", "1,0"}) {
        EXPECT_FALSE(judge::set_limit(QString::fromUtf8(t))) << t;
        EXPECT_EQ(judge::LIMIT, 0.8) << t;
    }
    EXPECT_FALSE(judge::set_limit(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(judge::set_limit(std::nan("")));
    EXPECT_EQ(judge::LIMIT, 0.8);
    EXPECT_TRUE(judge::set_limit(QStringLiteral(" ０．９ ")));
    EXPECT_EQ(judge::LIMIT, 0.9);
}

// 0.125, 0.375 and 0.625 are exact in binary, so they are true halves and go to the even digit:
// 0.12, 0.38, 0.62. 0.955 is stored slightly below its decimal value, so it gives 0.95, where a
// decimal tie would have gone to 0.96.
TEST(Judge, TextHasTwoDecimalsRoundingHalvesToEven) {
    LimitGuard g;
    const std::pair<double, const char*> cases[] = {
        {1.0, "1.00"}, {0.125, "0.12"}, {0.375, "0.38"}, {0.625, "0.62"}, {0.955, "0.95"}, {1.005, "1.00"}, {2.5, "2.50"},
    };
    for (const auto& [v, t] : cases) {
        ASSERT_TRUE(judge::set_limit(v));
        EXPECT_EQ(judge::text(), QString::fromUtf8(t)) << v;
    }
}

// Three outcomes have to be told apart: no usable entry gives the default 1.0, a good value is
// taken, and a bad value leaves the limit alone. Zero and false count as no entry, while -0.5 and
// "abc" count as bad values.
TEST(Judge, FromDataTakesTheFileLimitOrTheDefault) {
    LimitGuard g;
    const std::pair<const char*, double> cases[] = {
        {"{}", 1.0},                        // no key
        {"{\"judge_limit\": null}", 1.0},
        {"{\"judge_limit\": \"\"}", 1.0},
        {"{\"judge_limit\": 0}", 1.0},
        {"{\"judge_limit\": false}", 1.0},
        {"{\"judge_limit\": 0.95}", 0.95},
        {"{\"judge_limit\": \"0.9\"}", 0.9},  // text that reads as a number
        {"{\"judge_limit\": -0.5}", 0.8},     // refused: the limit stays
        {"{\"judge_limit\": \"abc\"}", 0.8},
        {"{\"judge_limit\": [1]}", 0.8},
        {"[1, 2]", 1.0},                      // not a record
    };
    for (const auto& [json, expected] : cases) {
        // Set again for each row, since the row before may have changed the limit; 0.8 is neither
        // the default nor a value in the table's files.
        ASSERT_TRUE(judge::set_limit(0.8));
        judge::from_data(ojson::parse(json));
        EXPECT_EQ(judge::LIMIT, expected) << json;
    }
    ASSERT_TRUE(judge::set_limit(0.8));
    judge::from_data(nullptr);  // no record at all
    EXPECT_EQ(judge::LIMIT, 1.0);
}

// The limit was set from text but must be written as a JSON number. The second call on the same
// record replaces the key and does not add another, and the default is written too.
TEST(Judge, ToDataWritesANumber) {
    LimitGuard g;
    ASSERT_TRUE(judge::set_limit(QStringLiteral("0.95")));
    ojson data = {{"app", "X"}};
    EXPECT_EQ(judge::to_data(data).dump(), "{\"app\":\"X\",\"judge_limit\":0.95}");
    judge::reset();
    EXPECT_EQ(judge::to_data(data).dump(), "{\"app\":\"X\",\"judge_limit\":1.0}");
}

// A limit that differs from 1 by only 5e-10 counts as 1 and gives no note.
TEST(Judge, NoteOnlyWhenTheLimitIsNotOne) {
    LimitGuard g;
    const std::pair<double, const char*> cases[] = {
        {1.0, ""},
        {1.0 + 5e-10, ""},
        {1.05, "判定条件：検定比 ≦ 1.05（超える場合は NG）"},
        {0.9, "判定条件：検定比 ≦ 0.90（超える場合は NG）"},
    };
    for (const auto& [v, t] : cases) {
        ASSERT_TRUE(judge::set_limit(v));
        EXPECT_EQ(judge::note(), QString::fromUtf8(t)) << v;
    }
}

// ---- fb correction mode ----------------------------------------------------------------

struct MomentCase {
    // Moments at the two ends and the largest one between them, then the expected factor C, the
    // expected plb, and the ratio r, which is absent when the ends do not decide.
    double ma, mb, inner;
    double C, plb;
    std::optional<double> r;
};

TEST(FbC, CFromMoments) {
    const MomentCase cases[] = {
        {-100, -100, 50, 1.00, 0.3, -1.0},  // single curvature, equal ends
        {100, 0, 80, 1.75, 0.6, 0.0},
        {100, -100, 0, 2.3, 0.9, 1.0},      // double curvature: 3.1 capped at 2.3
        {50, 100, 0, 1.30, 0.45, -0.5},     // M1 is the larger end
        {100, 50, 120, 1.00, 0.3, std::nullopt},  // larger moment inside
        {0, 0, 0, 1.00, 0.3, std::nullopt},
        {100, 100, 100.00005, 1.00, 0.3, -1.0},   // within the tolerance of the end
    };
    for (const auto& c : cases) {
        const auto m = fb_c::c_from_moments(c.ma, c.mb, c.inner);
        EXPECT_NEAR(m.C, c.C, 1e-12) << c.ma << " " << c.mb;
        EXPECT_NEAR(m.plb, c.plb, 1e-12) << c.ma << " " << c.mb;
        // An assertion and not an expectation, because *m.r below may be read only when both sides
        // hold a ratio.
        ASSERT_EQ(m.r.has_value(), c.r.has_value()) << c.ma << " " << c.mb;
        if (c.r) {
            EXPECT_NEAR(*m.r, *c.r, 1e-12);
        }
    }
}

// Gives n + 1 evenly spaced points, so n must not be 0. peak is the rise above the ends, not the
// middle value: a peak of 150 with ends of -50 reaches 100.
std::vector<double> parabola(int n, double peak, double end_moment = 0.0) {
    std::vector<double> v;
    for (int i = 0; i <= n; ++i) {
        const double x = static_cast<double>(i) / n;
        v.push_back(4.0 * peak * x * (1.0 - x) + end_moment);
    }
    return v;
}

// Also n + 1 points; with n = 20 from 0 to 100, point 10 holds 50 and point 15 holds 75.
std::vector<double> linear(int n, double from, double to) {
    std::vector<double> v;
    for (int i = 0; i <= n; ++i) v.push_back(from + (to - from) * i / n);
    return v;
}

// A null curve stands for an empty one, and an absent mode makes factor() use the shared mode,
// which the guard has set to simple.
struct FactorCase {
    const char* what;
    bool cant, brace;
    const std::vector<double>* curve;
    std::optional<double> L, lb;
    std::optional<fb_c::Mode> mode;
    double C, plb;
    const char* text;
};

// The automatic mode looks at the last unbraced segment only. A symmetric curve with L = 6 and lb
// = 3 has two segments, and the last runs from 100 down to 0, so r = 0 and C = 1.75. The same
// curve with lb = 6 is a single segment with ends of 0 and 100 inside, which gives C = 1.00.
TEST(FbC, Factor) {
    LimitGuard g;
    static const std::vector<double> simple_span = parabola(20, 100);
    static const std::vector<double> fixed_span = parabola(20, 150, -50);  // ends -50, middle +100
    static const std::vector<double> cantilever = [] {
        std::vector<double> v;
        for (int i = 0; i <= 20; ++i) v.push_back(-100.0 * (i / 20.0) * (i / 20.0));
        return v;
    }();
    static const std::vector<double> symmetric = parabola(20, 100);
    static const std::vector<double> to_end = linear(20, 0, 100);
    static const std::vector<double> nearly_zero_m2 = {100, 50, 0.3};
    // Two points are too few for the automatic calculation, so the simple rule answers instead.
    static const std::vector<double> short_curve = {0, 100};
    // Ends of 100 and -50 give r = +0.5 and 1.75 + 0.525 + 0.075 = 2.35, just over the cap of 2.3;
    // plb has no such cut and becomes 0.75.
    static const std::vector<double> reversing = linear(20, 100, -50);
    using M = fb_c::Mode;
    // L / lb is rounded to a whole number of segments with halves going to the even one, so 2.5
    // gives 2 and 3.5 gives 4. The expected C values are left unrounded, since they are compared
    // to 1e-12; only the text has two decimals.
    const FactorCase cases[] = {
        {"one", true, false, nullptr, std::nullopt, std::nullopt, M::one, 1.00, 0.3, "一律 C＝1.00"},
        {"simple cantilever", true, false, nullptr, std::nullopt, std::nullopt, std::nullopt, 1.75, 0.6, "片持梁 C＝1.75"},
        {"simple brace", false, true, &simple_span, std::nullopt, std::nullopt, std::nullopt, 1.75, 0.6, "検定位置に座屈止め C＝1.75"},
        {"simple span", false, false, &simple_span, std::nullopt, std::nullopt, std::nullopt, 1.00, 0.3, "単純梁 C＝1.00"},
        {"auto without curve", true, false, nullptr, std::nullopt, std::nullopt, M::auto_, 1.75, 0.6, "片持梁 C＝1.75"},
        {"auto short curve", false, false, &short_curve, std::nullopt, std::nullopt, M::auto_, 1.00, 0.3, "単純梁 C＝1.00"},
        {"auto cantilever", true, false, &cantilever, std::nullopt, std::nullopt, M::auto_, 1.75, 0.6,
         "自動計算：M2/M1＝0.00、C＝1.75"},
        {"auto simple span: ends 0", false, true, &simple_span, 6.0, 6.0, M::auto_, 1.00,
         0.3, "自動計算：区間内に端部より大きな曲げ C＝1.00"},
        {"auto inner larger than ends", false, false, &fixed_span, std::nullopt, std::nullopt, M::auto_, 1.00, 0.3,
         "自動計算：区間内に端部より大きな曲げ C＝1.00"},
        {"auto two segments", false, false, &symmetric, 6.0, 3.0, M::auto_, 1.75, 0.6,
         "自動計算：M2/M1＝0.00、C＝1.75"},
        // L / lb = 2.5 gives two segments: the last runs from point 10 (M = 50).
        {"auto 2.5 segments", false, false, &to_end, 5.0, 2.0, M::auto_, 1.75 - 0.525 + 0.075, 0.45,
         "自動計算：M2/M1＝-0.50、C＝1.30"},
        // 3.5 gives four: the last runs from point 15 (M = 75).
        {"auto 3.5 segments", false, false, &to_end, 7.0, 2.0, M::auto_,
         1.75 - 1.05 * 0.75 + 0.3 * 0.5625, 0.6 - 0.225, "自動計算：M2/M1＝-0.75、C＝1.13"},
        // -M2/M1 = -0.003 prints as zero, without a sign.
        {"-0.00 trap", true, false, &nearly_zero_m2, std::nullopt, std::nullopt, M::auto_, 1.75 - 1.05 * 0.003 + 0.3 * 9e-6,
         0.6 - 0.0009, "自動計算：M2/M1＝0.00、C＝1.75"},
        {"double curvature, capped", true, false, &reversing, std::nullopt, std::nullopt, M::auto_, 2.3, 0.75, "自動計算：M2/M1＝+0.50、C＝2.30"},
    };
    for (const auto& c : cases) {
        const std::span<const double> curve = c.curve ? std::span<const double>(*c.curve) : std::span<const double>();
        const auto f = fb_c::factor(c.cant, c.brace, curve, c.L, c.lb, c.mode);
        EXPECT_NEAR(f.C, c.C, 1e-12) << c.what;
        EXPECT_NEAR(f.plb, c.plb, 1e-12) << c.what;
        EXPECT_EQ(f.text(), QString::fromUtf8(c.text)) << c.what;
    }
}

// The curve is built before the counter is read, so its own allocation is not counted. All three
// modes run, with and without the cantilever flag.
TEST(FbC, FactorAllocatesNothing) {
    LimitGuard g;
    const std::vector<double> curve = parabola(720, 80, -40);
    const long before = allocations.load();
    double sum = 0.0;
    for (fb_c::Mode m : {fb_c::Mode::one, fb_c::Mode::simple, fb_c::Mode::auto_})
        for (bool cant : {false, true}) sum += fb_c::factor(cant, false, curve, 6.0, 1.5, m).C;
    EXPECT_EQ(allocations.load(), before);
    // Uses the sum, so that the calls have a visible result.
    EXPECT_GT(sum, 0.0);
}

// Unlike the limit, an unknown mode is not refused but becomes simple, both from a file and from
// set_mode. The names are case-sensitive: AUTO is unknown.
TEST(FbC, ModeFromDataAndDefault) {
    LimitGuard g;
    EXPECT_EQ(fb_c::MODE, fb_c::Mode::simple);
    const std::pair<const char*, fb_c::Mode> cases[] = {
        {"{\"fb_c_mode\": \"auto\"}", fb_c::Mode::auto_},
        {"{\"fb_c_mode\": \"one\"}", fb_c::Mode::one},
        {"{\"fb_c_mode\": \"AUTO\"}", fb_c::Mode::simple},
        {"{\"fb_c_mode\": null}", fb_c::Mode::simple},
        {"{\"fb_c_mode\": 2}", fb_c::Mode::simple},
        {"{}", fb_c::Mode::simple},
    };
    for (const auto& [json, mode] : cases) {
        // Starts from a mode other than simple, so that falling back to simple is seen as a
        // change.
        fb_c::set_mode(fb_c::Mode::one);
        fb_c::from_data(ojson::parse(json));
        EXPECT_EQ(fb_c::MODE, mode) << json;
    }
    fb_c::set_mode("auto");
    ojson data = ojson::object();
    EXPECT_EQ(fb_c::to_data(data).dump(), "{\"fb_c_mode\":\"auto\"}");
    fb_c::set_mode("nonsense");
    EXPECT_EQ(fb_c::MODE, fb_c::Mode::simple);
}

// ---- case ordering ---------------------------------------------------------------------

struct SortCase {
    // expected lists the original indices in their new order, not the new position of each value.
    const char* what;
    std::vector<QVariant> values;
    bool reverse;
    std::vector<int> expected;
};

// Digits inside names compare as numbers, so 検討2 comes before 検討10. Descending is not ascending
// read backwards: blanks stay last, and equal values such as the two 3s at indices 0 and 6 keep
// their first order. true counts as 1 and ties with 1.0.
TEST(DataSort, SortedOrder) {
    const std::vector<QVariant> titles{QStringLiteral("検討10"), QStringLiteral("検討2"), QString(), QStringLiteral("A1")};
    const std::vector<QVariant> mixed{3, QStringLiteral(" 2.5 "), 1.0, QStringLiteral("x"), true, QStringLiteral("  "),
                                      3, QVariant(), QStringLiteral("a10"), QStringLiteral("A2")};
    const SortCase cases[] = {
        {"names ascending", titles, false, {3, 1, 0, 2}},
        {"names descending", titles, true, {0, 1, 3, 2}},
        // Numbers (texts that read as numbers too) before texts; ties keep their order; blanks last.
        {"values ascending", mixed, false, {2, 4, 1, 0, 6, 9, 8, 3, 5, 7}},
        {"values descending", mixed, true, {3, 8, 9, 0, 6, 1, 2, 4, 5, 7}},
        {"full-width equals ASCII", {QStringLiteral("ＡＢ１"), QStringLiteral("ab1"), QStringLiteral("ab0")}, false, {2, 0, 1}},
    };
    for (const auto& c : cases) {
        const auto got = data_sort::sorted_order(static_cast<int>(c.values.size()),
                                                 [&](int i) { return c.values[static_cast<size_t>(i)]; }, c.reverse);
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

// selected holds positions in the current list, and now_selected the positions the same items have
// after the move.
struct MoveCase {
    const char* what;
    std::vector<int> selected;
    data_sort::Move dir;
    int times;
    std::vector<int> order, now_selected;
};

// An item at the edge stays, and a selected neighbour closes up behind it without passing it. With
// 0 and 2 selected, moving up leaves 0 in place and takes 2 past 1, giving 0, 2, 1, 3, 4 with
// positions 0 and 1 selected.
TEST(DataSort, MoveItems) {
    using M = data_sort::Move;
    const MoveCase cases[] = {
        {"block up twice stops at the top", {1, 2}, M::up, 2, {1, 2, 0, 3, 4}, {0, 1}},
        {"first stays, third passes the second", {0, 2}, M::up, 1, {0, 2, 1, 3, 4}, {0, 1}},
        {"block down", {2, 3}, M::down, 1, {0, 1, 4, 2, 3}, {3, 4}},
        {"last stays, one above closes up", {2, 4}, M::down, 1, {0, 1, 3, 2, 4}, {3, 4}},
        {"block down three times stops at the bottom", {0, 1}, M::down, 3, {2, 3, 4, 0, 1}, {3, 4}},
        {"top keeps the selected order", {1, 3}, M::top, 1, {1, 3, 0, 2, 4}, {0, 1}},
        {"bottom keeps the selected order", {0, 2}, M::bottom, 1, {1, 3, 4, 0, 2}, {3, 4}},
        {"bad and repeated positions ignored", {-1, 1, 1, 9}, M::up, 1, {1, 0, 2, 3, 4}, {0}},
        {"nothing selected", {}, M::top, 1, {0, 1, 2, 3, 4}, {}},
    };
    for (const auto& c : cases) {
        data_sort::Moved m{{0, 1, 2, 3, 4}, c.selected};
        // Each pass starts from the order and selection the last one returned, as repeated key
        // presses do.
        for (int t = 0; t < c.times; ++t) m = data_sort::move_items(m.order, m.selected, c.dir);
        EXPECT_EQ(m.order, c.order) << c.what;
        EXPECT_EQ(m.selected, c.now_selected) << c.what;
    }
}

// new_idx and deleted matter only in rows whose order is accepted.
struct PlanCase {
    const char* what;
    int idx;
    std::vector<int> order;
    bool accepted;
    int new_idx;
    bool deleted;
};

// An order lists old indices; a shorter one deletes what it leaves out. The shown case stays shown
// wherever it goes. If it is deleted, the nearest earlier case that remains is shown: with case 2
// shown and order 3, 0, 4, 1, that is case 1, now at position 3. With no earlier case, position 0
// is shown.
TEST(DataSort, CaseOrderPlan) {
    const PlanCase cases[] = {
        {"empty", 2, {}, false, 0, false},
        {"duplicate", 2, {0, 1, 1, 3, 4}, false, 0, false},
        {"duplicate in a short order", 2, {4, 4}, false, 0, false},
        {"out of range", 2, {0, 1, 5}, false, 0, false},
        {"negative", 2, {-1, 0, 1, 2, 3}, false, 0, false},
        {"longer than the cases", 2, {0, 1, 2, 3, 4, 0}, false, 0, false},
        {"unchanged", 2, {0, 1, 2, 3, 4}, false, 0, false},
        {"reversed: the shown case stays shown", 2, {4, 3, 2, 1, 0}, true, 2, false},
        {"shown case moved to the top", 2, {2, 0, 1, 3, 4}, true, 0, false},
        {"shown case 3 deleted: case 2 shown", 2, {0, 1, 3, 4}, true, 1, true},
        {"shown case 1 deleted: the new first shown", 0, {1, 2, 3, 4}, true, 0, true},
        {"deleted and moved: last earlier case", 2, {3, 0, 4, 1}, true, 3, true},
        {"other case deleted", 4, {0, 2, 3, 4}, true, 3, false},
    };
    for (const auto& c : cases) {
        const auto plan = data_sort::case_order_plan(5, c.idx, c.order);
        ASSERT_EQ(plan.has_value(), c.accepted) << c.what;
        if (!plan) continue;
        EXPECT_EQ(plan->order, c.order) << c.what;
        EXPECT_EQ(plan->idx, c.new_idx) << c.what;
        EXPECT_EQ(plan->shown_deleted, c.deleted) << c.what;
    }
}

// Full-width letters and kanji take two columns and half-width katakana one, so 検討1 is 2 + 2 + 1 =
// 5.
TEST(DataSort, TextWidthCountsWideCharactersTwice) {
    EXPECT_EQ(data_sort::text_width(QStringLiteral("A1")), 2);
    EXPECT_EQ(data_sort::text_width(QStringLiteral("検討1")), 5);
    EXPECT_EQ(data_sort::text_width(QStringLiteral("ＡＢ")), 4);
    EXPECT_EQ(data_sort::text_width(QStringLiteral("ｱ")), 1);  // half-width katakana
}

}  // namespace
