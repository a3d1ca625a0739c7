#include "tools/sbeam/steel_sections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "core/input_error.h"

using namespace torvi;
using namespace torvi::sbeam;

namespace {

constexpr double PI = std::numbers::pi;

void expect_rel(double got, double want, double tol, const char* what) {
    EXPECT_NEAR(got, want, std::fabs(want) * tol) << what;
}

std::string error_of(const std::string& family, const ojson& dims, const std::string& steel = "") {
    try {
        section_props(family, dims, steel);
    } catch (const InputError& e) {
        return e.what();
    }
    return "";
}

// Second moment of a shape about its horizontal centre line by the midpoint rule on thin
// horizontal strips: width(y) is the material width at height y above the centre line.
template <class Width>
double strip_I(double half_depth, Width width, int n = 400000) {
    const double h = 2 * half_depth / n;
    double s = 0;
    for (int k = 0; k < n; ++k) {
        const double y = -half_depth + (k + 0.5) * h;
        s += width(y) * y * y * h;
    }
    return s;
}

template <class Width>
double strip_A(double half_depth, Width width, int n = 400000) {
    const double h = 2 * half_depth / n;
    double s = 0;
    for (int k = 0; k < n; ++k) s += width(-half_depth + (k + 0.5) * h) * h;
    return s;
}

// Width at height y of a rectangle b × h with corners rounded to radius r (r may be 0).
double rounded_rect_width(double b, double h, double r, double y) {
    const double ay = std::fabs(y);
    if (ay > h / 2) return 0;
    if (r <= 0 || ay <= h / 2 - r) return b;
    const double dy = ay - (h / 2 - r);
    return b - 2 * r + 2 * std::sqrt(std::max(r * r - dy * dy, 0.0));
}

}  // namespace

TEST(SteelTables, CataloguesHaveTheirRowsInOrderAndDistinctLabels) {
    EXPECT_EQ(H_NARROW.size(), 23u);
    EXPECT_EQ(H_MEDIUM.size(), 23u);
    EXPECT_EQ(H_WIDE.size(), 31u);
    EXPECT_EQ(CHANNEL_PROPS.size(), 16u);
    std::set<std::string> all;
    size_t count = 0;
    for (const char* fam : {"H-細幅", "H-中幅", "H-広幅", "溝形鋼"}) {
        const auto labels = size_list(fam);
        const auto rows = table_rows(fam);
        ASSERT_EQ(labels.size(), rows.size());
        for (size_t i = 1; i < rows.size(); ++i) EXPECT_LE(rows[i - 1][0], rows[i][0]) << fam << i;
        all.insert(labels.begin(), labels.end());
        count += labels.size();
    }
    EXPECT_EQ(all.size(), count);
    // The automatic selection starts at index count/2 of each table.
    EXPECT_EQ(size_list("H-細幅")[11], "H-350x175x7x11");
    EXPECT_EQ(size_list("H-中幅")[11], "H-588x300x12x20");
    EXPECT_EQ(size_list("H-広幅")[15], "H-310x305x15x20");
    EXPECT_EQ(size_list("溝形鋼")[8], "[-250x90x9x13");
    EXPECT_EQ(size_list("H-細幅").back(), "H-612x202x13x23");
    EXPECT_EQ(size_list("H-中幅").back(), "H-918x303x19x37");
    EXPECT_EQ(size_list("H-広幅").back(), "H-498x432x45x70");
    EXPECT_EQ(H_WIDE.back().r, 22);
    EXPECT_TRUE(size_list("BH").empty());
    EXPECT_EQ(*steel_F("STKR400"), 245);
    EXPECT_EQ(*steel_F("BCR295"), 295);
    EXPECT_FALSE(steel_F("SS490"));
    EXPECT_EQ(steel_names().size(), 13u);
    EXPECT_EQ(family_names().front(), "H-細幅");
    EXPECT_EQ(family_names().back(), "プレート");
}

TEST(SteelTables, SizeLabelsAndNumberText) {
    EXPECT_EQ(fmt_num(200.0), "200");
    EXPECT_EQ(fmt_num(4.5), "4.5");
    EXPECT_EQ(fmt_num(1234567.0), "1.23457e+06");
    EXPECT_EQ(size_label("プレート", std::vector<double>{200, 9}), "PL-9x200");
    EXPECT_EQ(size_label("BH", std::vector<double>{400, 200, 9, 12}), "BH-400x200x9x12");
    EXPECT_EQ(size_label("H-特殊", std::vector<double>{400, 200, 9, 12}), "H-400x200x9x12");
    EXPECT_EQ(size_label("H-細幅", std::vector<double>{198, 99, 4.5, 7, 8}), "H-198x99x4.5x7");
    EXPECT_EQ(size_label("溝形鋼", std::vector<double>{150, 75, 6.5, 10}), "[-150x75x6.5x10");
    EXPECT_EQ(size_label("角形鋼管", ojson::array({"300", "200.0", 9, ""})), "□-300x200x9");
    EXPECT_EQ(size_label("円形鋼管", ojson::array({114.3, "4.5", "", ""})), "○-114.3x4.5");
}

TEST(SteelSections, BoxKindFromTheGrade) {
    EXPECT_EQ(box_kind("STKR400"), "STKR");
    EXPECT_EQ(box_kind("BCR295"), "BCR");
    EXPECT_EQ(box_kind("BCP325"), "BCP");
    EXPECT_EQ(box_kind("SS400"), "");
    EXPECT_EQ(box_kind(""), "");
}

// A built-up H without fillets against the parallel-axis sum of its three plates.
TEST(SteelSections, BuiltUpHAgainstThePlateSum) {
    const double H = 400, B = 200, tw = 9, tf = 12, hw = H - 2 * tf;
    const auto p = section_props("BH", ojson::array({"400", "200", "9", "12"}));
    EXPECT_EQ(p.kind, "H");
    EXPECT_EQ(p.label, "BH-400x200x9x12");
    EXPECT_EQ(p.r, 0.0);
    const double A = 2 * B * tf + hw * tw;
    const double Ix = 2 * (B * tf * tf * tf / 12 + B * tf * std::pow((H - tf) / 2, 2)) + tw * hw * hw * hw / 12;
    const double Iy = 2 * tf * B * B * B / 12 + hw * tw * tw * tw / 12;
    expect_rel(p.A, A, 1e-12, "A");
    expect_rel(p.Ix, Ix, 1e-12, "Ix");
    expect_rel(p.Iy, Iy, 1e-12, "Iy");
    expect_rel(p.Zx, Ix / 200, 1e-12, "Zx");
    expect_rel(p.Zy, Iy / 100, 1e-12, "Zy");
    expect_rel(p.ix, std::sqrt(Ix / A), 1e-12, "ix");
    expect_rel(p.J, (2 * B * tf * tf * tf + hw * tw * tw * tw) / 3, 1e-12, "J");
    expect_rel(p.Iw, Iy * (H - tf) * (H - tf) / 4, 1e-12, "Iw");
    expect_rel(p.i_f, std::sqrt((tf * B * B * B / 12 + hw / 6 * tw * tw * tw / 12) / (B * tf + hw / 6 * tw)), 1e-12,
               "i_f");
    EXPECT_EQ(p.Af, 2400);
    EXPECT_EQ(p.Aw, 376 * 9);
    expect_rel(p.w, A * 77e-6, 1e-12, "w");
}

// The fillet terms of h_props against the closed form of the fillet integral: with c = hw/2 − r
// and e = tw/2 + r, one fillet adds c²r²(1 − π/4) + cr³/3 + r⁴(1/3 − π/16) to Ix and
// e²r²(1 − π/4) − er³/3 + r⁴(1/3 − π/16) to Iy.
TEST(SteelSections, HFilletsWithinTheExactIntegral) {
    for (const HRow& row : {H_NARROW[6], H_MEDIUM[13], H_WIDE.back()}) {
        const double hw = row.H - 2 * row.tf, r = row.r;
        const auto bare = h_props(row.H, row.B, row.tw, row.tf, 0.0);
        const auto p = h_props(row.H, row.B, row.tw, row.tf, r);
        const double c = hw / 2 - r, e = row.tw / 2 + r;
        const double k = r * r * r * r * (1.0 / 3 - PI / 16);
        const double fx = 4 * (c * c * r * r * (1 - PI / 4) + c * r * r * r / 3 + k);
        const double fy = 4 * (e * e * r * r * (1 - PI / 4) - e * r * r * r / 3 + k);
        // 400 Simpson intervals: within 1e-5 of the exact section value; the fillet term
        // itself converges to the closed form as the intervals get finer.
        EXPECT_NEAR(p.Ix / (bare.Ix + fx), 1.0, 1e-5) << row.H;
        EXPECT_NEAR(p.Iy / (bare.Iy + fy), 1.0, 1e-5) << row.H;
        const auto fine = h_props(row.H, row.B, row.tw, row.tf, r, 40000);
        EXPECT_NEAR((fine.Ix - bare.Ix) / fx, 1.0, 1e-6) << row.H;
        EXPECT_NEAR((fine.Iy - bare.Iy) / fy, 1.0, 1e-6) << row.H;
        EXPECT_NEAR(p.A - bare.A, 4 * (1 - PI / 4) * r * r, 1e-9);
        EXPECT_FALSE(p.has_label);  // h_props alone: the crane completes label and w
    }
    const auto p = section_props("H-細幅", std::vector<double>{248, 124, 5, 8, 8});
    EXPECT_NEAR(p.A, 3198.9, 0.1);
    EXPECT_NEAR(p.w, 0.2463, 5e-5);
    EXPECT_EQ(p.r, 8);
    EXPECT_EQ(p.label, "H-248x124x5x8");
}

TEST(SteelSections, ChannelsFromTheCatalogue) {
    const auto p = section_props("溝形鋼", std::vector<double>{150, 75, 6.5, 10});
    EXPECT_EQ(p.kind, "CH");
    EXPECT_DOUBLE_EQ(p.A, 2371);
    EXPECT_DOUBLE_EQ(p.Ix, 861.1e4);
    EXPECT_DOUBLE_EQ(p.Iy, 116.9e4);
    EXPECT_DOUBLE_EQ(p.Zx, 114.8e3);
    EXPECT_DOUBLE_EQ(p.Zy, 22.38e3);
    EXPECT_DOUBLE_EQ(p.ix, 60.26);
    EXPECT_DOUBLE_EQ(p.iy, 22.21);
    EXPECT_DOUBLE_EQ(p.J, 6.065e4);
    EXPECT_DOUBLE_EQ(p.Iw, 4185e6);
    EXPECT_DOUBLE_EQ(p.Af, 750);
    EXPECT_DOUBLE_EQ(p.Aw, 130 * 6.5);
    // Flange (75 × 10 at x = 37.5) and a sixth of the web (21.67 × 6.5 at x = 3.25) about their
    // common centroid.
    const double a1 = 750, a2 = 130.0 / 6 * 6.5, xg = (a1 * 37.5 + a2 * 3.25) / (a1 + a2);
    const double If = 10 * std::pow(75, 3) / 12 + a1 * std::pow(37.5 - xg, 2) + 130.0 / 6 * std::pow(6.5, 3) / 12 +
                      a2 * std::pow(3.25 - xg, 2);
    expect_rel(p.i_f, std::sqrt(If / (a1 + a2)), 1e-12, "i_f");
    // A key that differs by less than 1e-9 in each number is the same channel.
    EXPECT_DOUBLE_EQ(channel_props(150 + 5e-10, 75, 6.5 - 5e-10, 10).A, 2371);
    EXPECT_EQ(error_of("溝形鋼", ojson::array({150, 75, 6.5, 11})), "溝形鋼 [-150x75x6.5x11 の断面性能がありません");
    EXPECT_EQ(error_of("溝形鋼", ojson::array({150 + 1e-6, 75, 6.5, 10})),
              "溝形鋼 [-150x75x6.5x10 の断面性能がありません");
}

TEST(SteelSections, SquareCornerBoxPipeAndPlateAgainstClosedForms) {
    // Square corners: flanges by the parallel axis, webs as two plates.
    const auto b = section_props("角形鋼管", ojson::array({300, 200, 9, ""}), "SS400");
    EXPECT_EQ(b.r, 0.0);
    EXPECT_EQ(b.box_kind, "");
    const double Ix = 2 * (200 * 729.0 / 12 + 200 * 9 * 145.5 * 145.5) + 2 * 9 * std::pow(282, 3) / 12;
    const double Iy = 2 * (300 * 729.0 / 12 + 300 * 9 * 95.5 * 95.5) + 2 * 9 * std::pow(182, 3) / 12;
    expect_rel(b.A, 2 * 9 * (300 + 200 - 18), 1e-12, "A");
    expect_rel(b.Ix, Ix, 1e-12, "Ix");
    expect_rel(b.Iy, Iy, 1e-12, "Iy");
    expect_rel(b.Zy, Iy / 100, 1e-12, "Zy");
    EXPECT_EQ(b.Aw, 2 * 282 * 9);
    EXPECT_EQ(b.label, "□-300x200x9");

    // Pipe: I = A·(D² + Di²)/16.
    const auto c = section_props("円形鋼管", ojson::array({"114.3", "4.5", "", ""}));
    const double A = PI * (114.3 * 114.3 - 105.3 * 105.3) / 4;
    expect_rel(c.A, A, 1e-12, "A");
    expect_rel(c.Ix, A * (114.3 * 114.3 + 105.3 * 105.3) / 16, 1e-12, "I");
    EXPECT_EQ(c.Iy, c.Ix);
    expect_rel(c.Aw, A / 2, 1e-12, "Aw");
    EXPECT_EQ(c.H, 114.3);
    EXPECT_EQ(c.B, 114.3);

    const auto p = section_props("プレート", ojson::array({200, 9, "", ""}));
    EXPECT_EQ(p.kind, "PLATE");
    EXPECT_EQ(p.label, "PL-9x200");
    EXPECT_EQ(p.B, 9);
    expect_rel(p.A, 1800, 1e-12, "A");
    expect_rel(p.Ix, 9 * 8e6 / 12, 1e-12, "Ix");
    expect_rel(p.Iy, 200 * 729.0 / 12, 1e-12, "Iy");
    expect_rel(p.Zy, 200 * 81.0 / 6, 1e-12, "Zy");
    expect_rel(p.J, 200 * 729.0 / 3 * (1 - 0.63 * 9 / 200), 1e-12, "J");
    expect_rel(p.Iw, 8e6 * 729 / 144, 1e-12, "Iw");
    expect_rel(p.Aw, 1200, 1e-12, "Aw");
}

// Rounded tubes from their real geometry: the flat walls across the bending direction are
// B − 2r wide (the stated one-dimension formula took H − 2r and overstated Ix of a 300×200
// tube by more than a third). Checked against a strip integration of the outline.
TEST(SteelSections, RoundedTubesAgainstStripIntegration) {
    struct Case {
        double H, B, t;
        const char* steel;
    };
    for (const Case& k : {Case{300, 200, 9, "BCR295"}, Case{200, 300, 9, "BCP325"}, Case{250, 250, 12, "BCR295"},
                          Case{150, 100, 4.5, "STKR400"}}) {
        const auto p = section_props("角形鋼管", ojson::array({k.H, k.B, k.t}), k.steel);
        const double kr = box_kind(k.steel) == "BCP" ? 3.5 : box_kind(k.steel) == "BCR" ? 2.5 : 2.0;
        const double r = kr * k.t, ri = r - k.t;
        EXPECT_EQ(p.r, r);
        EXPECT_EQ(p.box_kind, box_kind(k.steel));
        auto wx = [&](double y) {
            return rounded_rect_width(k.B, k.H, r, y) - rounded_rect_width(k.B - 2 * k.t, k.H - 2 * k.t, ri, y);
        };
        auto wy = [&](double x) {
            return rounded_rect_width(k.H, k.B, r, x) - rounded_rect_width(k.H - 2 * k.t, k.B - 2 * k.t, ri, x);
        };
        expect_rel(p.Ix, strip_I(k.H / 2, wx), 2e-6, "Ix");
        expect_rel(p.Iy, strip_I(k.B / 2, wy), 2e-6, "Iy");
        // The catalogue area constant is the exact area to four digits.
        expect_rel(p.A, strip_A(k.H / 2, wx), 1e-4, "A");
        expect_rel(p.A, 2 * k.t * (k.H + k.B - find_box_kind(box_kind(k.steel))->kA * k.t), 1e-12, "A");
        expect_rel(p.Zx, p.Ix / (k.H / 2), 1e-12, "Zx");
        EXPECT_EQ(p.Aw, 2 * (k.H - 2 * k.t) * k.t);
    }
}

TEST(SteelSections, ValidationMessages) {
    const std::string enter = "断面寸法を入力してください", check = "断面寸法を確認してください";
    struct Case {
        const char* family;
        ojson dims;
        const char* steel;
        std::string message;
    };
    const Case cases[] = {
        {"BH", ojson::array({"", 200, 9, 12}), "", enter},
        {"BH", ojson::array({"abc", 200, 9, 12}), "", enter},
        {"BH", ojson::array({400, 200, 9}), "", enter},
        {"BH", ojson::array({400, 200, 9, nullptr}), "", enter},
        {"H-特殊", ojson::array({400, "nan", 9, 12}), "", enter},
        {"角形鋼管", ojson::array({300, 200, "", ""}), "", enter},
        {"BH", ojson::array({400, 200, 0, 12}), "", check},
        {"BH", ojson::array({400, -200, 9, 12}), "", check},
        {"BH", ojson::array({24, 200, 9, 12}), "", check},  // H = 2·tf
        {"角形鋼管", ojson::array({300, 200, 100}), "", check},
        {"角形鋼管", ojson::array({300, 0, 9}), "", check},
        {"角形鋼管", ojson::array({40, 40, 8}), "BCR295", "角形鋼管の寸法を確認してください（角部の半径が大きすぎます）"},
        {"円形鋼管", ojson::array({100, 50}), "", check},  // t = D/2
        {"円形鋼管", ojson::array({100, 0}), "", check},
        {"プレート", ojson::array({0, 9}), "", check},
        {"プレート", ojson::array({200, -9}), "", check},
        // A plate thicker than deep would have no torsion constant (and a NaN fb).
        {"プレート", ojson::array({10, 16}), "", check},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.family, c.dims, c.steel), c.message) << c.dims.dump();
    EXPECT_EQ(error_of("I形", ojson::array({400, 200, 9, 12})), "断面の種類を確認してください");
    EXPECT_EQ(error_of("角形鋼管", ojson::array({40, 40, 8}), "SS400"), "");
    EXPECT_EQ(error_of("プレート", ojson::array({10, 15}), ""), "");
    EXPECT_EQ(error_of("BH", ojson::array({" ４００ ", 200, 9, 12})), "");  // full-width digits read
}

TEST(SteelSections, CatalogueRecordsAreComputedOnce) {
    const auto& a = catalogue_props("H-広幅");
    const auto& b = catalogue_props("H-広幅");
    EXPECT_EQ(&a, &b);
    ASSERT_EQ(a.size(), 31u);
    EXPECT_EQ(a[0].label, "H-100x100x6x8");
    EXPECT_EQ(*catalogue_index("溝形鋼", "[-150x75x6.5x10"), 3u);
    EXPECT_FALSE(catalogue_index("H-細幅", "H-100x100x6x8"));
    EXPECT_TRUE(catalogue_props("BH").empty());
    const auto j = a[0].to_json();
    EXPECT_EQ(j["kind"], "H");
    EXPECT_TRUE(j.contains("label"));
    EXPECT_FALSE(j.contains("t"));
}
