#include "tools/crane/crane_sections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "core/input_error.h"
#include "tests/support/test_core.h"
#include "tools/crane/crane_custom.h"

using namespace torvi;
using namespace torvi::crane;

namespace {

constexpr double PI = std::numbers::pi;

// The catalogue without registered sections: settings in a fresh temporary folder.
struct CatalogFixture : ::testing::Test {
    test::TempSettings settings;
    void SetUp() override { forget_custom(); }
    void TearDown() override { forget_custom(); }
};

std::string props_error(const ojson& sec) {
    try {
        props(sec);
    } catch (const InputError& e) {
        return e.what();
    }
    return "(no error)";
}

// ---- labels --------------------------------------------------------------------------------

struct LabelCase {
    const char* type;
    std::vector<double> dims;
    const char* expected;
};

const LabelCase LABEL_CASES[] = {
    {"H", {198, 99, 4.5, 7, 8}, "H-198x99x4.5x7"},
    {"H", {500, 200, 10, 16, 13}, "H-500x200x10x16"},
    {"I", {300, 150, 8, 13, 12, 6}, "I-300×150×8×13×12"},  // r2 is not part of the label
    {"I", {100, 75, 5, 8, 7, 3.5}, "I-100×75×5×8×7"},
    {"X", {300, 150, 6.5, 9, 13}, "H-300x150x6.5x9"},  // any other type is labelled as H
    {"H", {1234567, 0.125, 1.0 / 3.0, 12.5, 0}, "H-1.23457e+06x0.125x0.333333x12.5"},  // six digits
};

struct Labels : ::testing::TestWithParam<LabelCase> {};

TEST_P(Labels, ShortestGeneralFormJoinedByTheTypesSign) {
    EXPECT_EQ(label(GetParam().type, GetParam().dims), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Catalog, Labels, ::testing::ValuesIn(LABEL_CASES));

// ---- the messages of props ----------------------------------------------------------------

struct PropsErrorCase {
    const char* what;
    const char* sec;  // JSON text of the section record
    const char* message;
};

const PropsErrorCase PROPS_ERRORS[] = {
    {"four dimensions for H", R"({"type":"H","dims":[300,150,6.5,9]})", "部材を選択してください"},
    {"five dimensions for I", R"({"type":"I","dims":[300,150,8,13,12]})", "部材を選択してください"},
    {"another type", R"({"type":"C","dims":[300,150,6.5,9,13]})", "部材を選択してください"},
    {"no record", "null", "部材を選択してください"},
    {"dims not a list", R"({"type":"H","dims":"300x150"})", "部材を選択してください"},
    {"a text that is no number", R"({"type":"H","dims":[300,"a",6.5,9,13]})", "部材の寸法を確認してください"},
    {"an empty entry", R"({"type":"I","dims":[300,150,8,13,12,""]})", "部材の寸法を確認してください"},
    {"null entry", R"({"type":"H","dims":[300,150,null,9,13]})", "部材の寸法を確認してください"},
    {"H = 2tf", R"({"type":"H","dims":[300,150,6.5,150,13]})", "部材 H-300x150x6.5x150 の寸法を確認してください"},
    {"B = tw", R"({"type":"H","dims":[300,8,8,10,0]})", "部材 H-300x8x8x10 の寸法を確認してください"},
    {"zero web", R"({"type":"H","dims":[300,150,0,9,13]})", "部材 H-300x150x0x9 の寸法を確認してください"},
    {"negative fillet radius", R"({"type":"H","dims":[300,150,6.5,9,-1]})",
     "部材 H-300x150x6.5x9 の寸法を確認してください"},
    {"negative web radius of I", R"({"type":"I","dims":[300,150,8,13,-12,6]})",
     "部材 I-300×150×8×13×-12 の寸法を確認してください"},
    {"negative toe radius of I", R"({"type":"I","dims":[300,150,8,13,12,-6]})",
     "部材 I-300×150×8×13×12 の寸法を確認してください"},
    // b′ = (150 − 8)/2 = 71: a toe radius of 71 or more leaves no flange.
    {"toe radius = outstand", R"({"type":"I","dims":[300,150,8,13,12,71]})",
     "部材 I-300×150×8×13×12 の寸法を確認してください"},
    {"toe radius beyond the outstand", R"({"type":"I","dims":[300,150,8,13,12,80]})",
     "部材 I-300×150×8×13×12 の寸法を確認してください"},
    // tf 2 at mid-outstand: the 8° taper over c2 = 35.5 − 6 + 6·sin 8° = 30.3 takes 4.3 off, so
    // the flange is thinner than nothing at its toe.
    {"taper thicker than the flange", R"({"type":"I","dims":[300,150,8,2,12,6]})",
     "部材 I-300×150×8×2×12 の寸法を確認してください"},
    // B·H³ overflows: Ix is not finite.
    {"infinite Ix", R"({"type":"H","dims":[1e200,1e200,1e199,1e199,0]})",
     "部材 H-1e+200x1e+200x1e+199x1e+199 の寸法を確認してください"},
};

struct PropsErrors : ::testing::TestWithParam<PropsErrorCase> {};

TEST_P(PropsErrors, GiveTheirMessage) {
    EXPECT_EQ(props_error(ojson::parse(GetParam().sec)), GetParam().message) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Catalog, PropsErrors, ::testing::ValuesIn(PROPS_ERRORS));

TEST(CraneProps, AcceptsTextsZeroRadiiAndAMissingType) {
    // Numbers written as texts read as numbers; a missing type is H; r = 0 is a sharp corner.
    const MemberProps p = props(ojson::parse(R"({"dims":["300"," 150 ",6.5,9,0]})"));
    EXPECT_EQ(p.type, "H");
    EXPECT_EQ(p.label, "H-300x150x6.5x9");
    // A = 2·150·9 + 282·6.5 = 4533 mm² without fillets.
    EXPECT_DOUBLE_EQ(p.A, 4533.0);
    const MemberProps i = props(ojson::parse(R"({"type":"I","dims":[300,150,8,13,0,0]})"));
    EXPECT_GT(i.A, 0);
}

// ---- H records: the steel engine's own -----------------------------------------------------

TEST(CraneProps, EveryHRowIsTheSteelEnginesRecordWithTypeLabelAndWeight) {
    size_t rows = 0;
    for (const HGroup& g : H_GROUPS) {
        for (const sbeam::HRow& r : g.rows) {
            ++rows;
            const sbeam::SectionProps h = sbeam::h_props(r.H, r.B, r.tw, r.tf, r.r);
            // Through the catalogue's cache and through a freshly written record with integers.
            ojson sec = {{"type", "H"}, {"dims", {r.H, r.B, r.tw, r.tf, r.r}}};
            for (const MemberProps& p : {props(Member{"H", {r.H, r.B, r.tw, r.tf, r.r}}), props(sec)}) {
                SCOPED_TRACE(p.label);
                EXPECT_EQ(p.kind, "H");
                EXPECT_EQ(p.type, "H");
                EXPECT_EQ(p.label, label("H", {r.H, r.B, r.tw, r.tf}));
                for (auto [got, want] : {std::pair{p.A, h.A}, {p.Ix, h.Ix}, {p.Iy, h.Iy}, {p.Zx, h.Zx}, {p.Zy, h.Zy},
                                         {p.ix, h.ix}, {p.iy, h.iy}, {p.J, h.J}, {p.Iw, h.Iw}, {p.i_f, h.i_f},
                                         {p.Af, h.Af}, {p.Aw, h.Aw}, {p.r, h.r}})
                    EXPECT_EQ(got, want);
                EXPECT_DOUBLE_EQ(p.w, h.A * 1e-6 * 77.0);
            }
        }
    }
    EXPECT_EQ(rows, 23u + 23u + 31u);
}

// ---- I sections against the true outline --------------------------------------------------

struct Quarter {
    double A = 0, Ix = 0, Iy = 0;
};

// Numerical integration of a quarter of a rolled I section, built from its outline alone: a web
// of tw; a flange whose outer face lies at H/2 and whose inner face slopes 8° (rising towards
// the toe) with the thickness tf at the middle of the outstand; a toe circle of r2 touching the
// inner face and the vertical tip; a fillet circle of r1 touching the web face and the inner
// face. The flange side is taken as vertical strips from the lower outline to the outer face.
Quarter integrate_outline(double H, double B, double tw, double tf, double r1, double r2) {
    const double h = H / 2, w = tw / 2, bp = (B - tw) / 2;
    const double al = 8.0 * PI / 180.0;
    const double ta = std::tan(al);
    // Inner face as a function of u, the distance from the web face.
    auto face = [&](double u) { return h - tf + (u - bp / 2) * ta; };
    // Toe circle: centre r2 inside the tip and r2 above the face (perpendicular to it).
    const double uc = bp - r2, yc = face(uc) + r2 / std::cos(al);
    // Web fillet: centre r1 from the web face and r1 below the face.
    const double yf = face(r1) - r1 / std::cos(al);
    const double u_fillet = r1 - r1 * std::sin(al);  // where the fillet meets the face
    const double u_toe = uc + r2 * std::sin(al);       // where the toe circle meets the face

    Quarter q;
    q.A = w * h;
    q.Ix = w * h * h * h / 3;
    q.Iy = h * w * w * w / 3;
    // One piece of the lower outline as (u(t), y(t), du/dt) for t in [t0, t1], integrated by
    // Simpson's rule on the parameter, which keeps the integrands smooth at the tangent points.
    struct Point {
        double u, y, du;
    };
    auto piece = [&](double t0, double t1, const std::function<Point(double)>& at) {
        const int n = 4000;
        const double dt = (t1 - t0) / n;
        for (int k = 0; k <= n; ++k) {
            const Point p = at(t0 + k * dt);
            const double wgt = (k == 0 || k == n ? 1.0 : k % 2 ? 4.0 : 2.0) * dt / 3;
            q.A += wgt * (h - p.y) * p.du;
            q.Ix += wgt * (h * h * h - p.y * p.y * p.y) / 3 * p.du;
            q.Iy += wgt * (h - p.y) * (w + p.u) * (w + p.u) * p.du;
        }
    };
    // Fillet arc from the web face (angle π) to the inner face (angle π/2 + α).
    piece(PI, PI / 2 + al, [&](double th) {
        return Point{r1 + r1 * std::cos(th), yf + r1 * std::sin(th), -r1 * std::sin(th)};
    });
    piece(u_fillet, u_toe, [&](double u) { return Point{u, face(u), 1.0}; });
    // Toe arc from the inner face (angle −π/2 + α) to the tip (angle 0).
    piece(-PI / 2 + al, 0.0, [&](double ph) {
        return Point{uc + r2 * std::cos(ph), yc + r2 * std::sin(ph), -r2 * std::sin(ph)};
    });
    q.A *= 4;
    q.Ix *= 4;
    q.Iy *= 4;
    return q;
}

// The parameter is the row number of the I table, from 1.
struct IOutline : ::testing::TestWithParam<int> {};

TEST_P(IOutline, AreaAndSecondMomentsMatchTheIntegratedOutline) {
    const IRow r = I_TABLE[GetParam() - 1];
    const MemberProps p = i_props(r.H, r.B, r.tw, r.tf, r.r1, r.r2);
    const Quarter q = integrate_outline(r.H, r.B, r.tw, r.tf, r.r1, r.r2);
    // Every piece, the toe sector included, is exact: the whole section agrees with the
    // integrated outline to the integration's own accuracy.
    EXPECT_NEAR(p.A, q.A, 1e-8 * q.A);
    EXPECT_NEAR(p.Ix, q.Ix, 1e-8 * q.Ix);
    EXPECT_NEAR(p.Iy, q.Iy, 1e-8 * q.Iy);
}

// Every row of the I table.
INSTANTIATE_TEST_SUITE_P(Catalog, IOutline, ::testing::Range(1, int(I_TABLE.size()) + 1),
                         [](const auto& info) { return "No" + std::to_string(info.param); });

TEST(CraneProps, IRecordCompletesTheOutlineWithItsOwnFormulas) {
    const MemberProps p = props(ojson::parse(R"({"type":"I","dims":[300,150,8,13,12,6]})"));
    EXPECT_EQ(p.kind, "H");
    EXPECT_EQ(p.type, "I");
    EXPECT_EQ(p.label, "I-300×150×8×13×12");
    EXPECT_EQ(p.r1, 12);
    EXPECT_EQ(p.r2, 6);
    // J = (2·150·13³ + 287·8³)/3 = (659100 + 146944)/3
    EXPECT_NEAR(p.J, 806044.0 / 3, 1e-6);
    // i_f = √((13·150³/12)/(150·13 + 8·(50 − 13))) = √(3656250/2246)
    EXPECT_NEAR(p.i_f, std::sqrt(3656250.0 / 2246.0), 1e-9);
    EXPECT_DOUBLE_EQ(p.Af, 1950.0);
    EXPECT_DOUBLE_EQ(p.Aw, 274.0 * 8);
    EXPECT_DOUBLE_EQ(p.Zx, p.Ix / 150);
    EXPECT_DOUBLE_EQ(p.Zy, p.Iy / 75);
    EXPECT_DOUBLE_EQ(p.Iw, p.Iy * 287.0 * 287.0 / 4);
    EXPECT_DOUBLE_EQ(p.w, p.A * 77e-6);
    const ojson j = p.to_json();
    EXPECT_TRUE(j.contains("r1") && j.contains("r2"));
    EXPECT_FALSE(j.contains("r"));
    EXPECT_EQ(j["type"], "I");
}

TEST(CraneProps, FlangeRectangle) {
    const FlangeProps f = flange_props(props(ojson::parse(R"({"type":"H","dims":[500,200,10,16,13]})")));
    EXPECT_DOUBLE_EQ(f.A, 3200.0);                    // 200·16
    EXPECT_NEAR(f.Iy, 16.0 * 200 * 200 * 200 / 12, 1e-6);  // tf·B³/12
    EXPECT_NEAR(f.Zy, 16.0 * 200 * 200 / 6, 1e-9);         // tf·B²/6
}

// ---- the catalogue --------------------------------------------------------------------------

struct NearestCase {
    double I_cm4;
    const char* expected;
};

// Ix in cm⁴ worked out separately from the fillet spandrels' closed form ((1 − π/4)·r², centroid
// r·(10 − 3π)/(12 − 3π) from the corner): 496x199x9x14 40834, 500x200x10x16 46811, 582x300x12x17
// 98950, 612x202x13x23 101412 (A 167.95 cm², lighter than every other H above 100000).
const NearestCase NEAREST[] = {
    {0, "H-100x50x5x7"},
    {-5, "H-100x50x5x7"},
    {40000, "H-496x199x9x14"},
    {40835, "H-500x200x10x16"},
    {100000, "H-612x202x13x23"},
    {1e9, "H-918x303x19x37"},  // above every row: the largest Ix
};

struct Nearest : CatalogFixture, ::testing::WithParamInterface<NearestCase> {};

TEST_P(Nearest, LightestHReachingTheRequiredIx) {
    const ojson sec = nearest_by_Ix(GetParam().I_cm4);
    EXPECT_EQ(sec["type"], "H");
    EXPECT_EQ(props(sec).label, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Catalog, Nearest, ::testing::ValuesIn(NEAREST));

TEST_F(CatalogFixture, NearestIgnoresRegisteredAndISections) {
    // A registered H far lighter than anything with Ix ≥ 200000 cm⁴ in the tables.
    ASSERT_TRUE(register_custom({"H", {1400, 100, 6, 25, 0}}));
    EXPECT_GT(props(Member{"H", {1400, 100, 6, 25, 0}}).Ix / 1e4, 200000);
    EXPECT_EQ(props(nearest_by_Ix(200000)).type, "H");
    EXPECT_NE(props(nearest_by_Ix(200000)).label, "H-1400x100x6x25");
}

TEST_F(CatalogFixture, CatalogOrderGroupsAndFind) {
    const auto cat = catalog();
    ASSERT_EQ(cat.size(), 77u + 20u);
    EXPECT_EQ(cat.front().group, "H-細幅");
    EXPECT_EQ(cat.front().label, "H-100x50x5x7");
    EXPECT_EQ(cat[23].group, "H-中幅");
    EXPECT_EQ(cat[23].label, "H-148x100x6x9");
    EXPECT_EQ(cat[46].group, "H-広幅");
    EXPECT_EQ(cat[76].label, "H-498x432x45x70");
    EXPECT_EQ(cat[77].group, "I形鋼");
    EXPECT_EQ(cat[77].label, "I-100×75×5×8×7");
    EXPECT_EQ(cat.back().label, "I-600×190×16×35×38");
    for (const auto& e : cat) EXPECT_FALSE(e.custom);
    EXPECT_EQ(sec_groups(), (std::vector<std::string>{"H-細幅", "H-中幅", "H-広幅", "I形鋼"}));
    EXPECT_FALSE(find("H-501x200x10x16"));
    const auto e = find("I-300×150×8×13×12");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->dims, (std::vector<double>{300, 150, 8, 13, 12, 6}));
}

TEST_F(CatalogFixture, RegisteredSectionsJoinAtTheEndInTheirOwnGroups) {
    // An I with the same H, B, tw, tf, r1 as a table row but another r2, then an H.
    ASSERT_TRUE(register_custom({"I", {300, 150, 8, 13, 12, 9}}));
    ASSERT_TRUE(register_custom({"H", {600, 250, 12, 22, 13}}));
    const auto cat = catalog();
    ASSERT_EQ(cat.size(), 99u);
    EXPECT_EQ(cat[97].group, "登録（I形鋼）");
    EXPECT_TRUE(cat[97].custom);
    EXPECT_EQ(cat[98].group, "登録（H形鋼）");
    EXPECT_EQ(cat[98].label, "H-600x250x12x22");
    // The first registered type comes first.
    EXPECT_EQ(sec_groups(),
              (std::vector<std::string>{"H-細幅", "H-中幅", "H-広幅", "I形鋼", "登録（I形鋼）", "登録（H形鋼）"}));
    // Same label: find gives the table row.
    const auto e = find("I-300×150×8×13×12");
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->custom);
    EXPECT_EQ(e->dims.back(), 6);
}

}  // namespace
