// Reading a settlement case: the messages of every input failure in the order the calculation
// meets them, and the accepted edge cases (skipped rows, padded names, n < 1, texts for numbers).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/input_error.h"
#include "core/numbers.h"
#include "tools/settle/settle_calc.h"

using namespace torvi;
using namespace torvi::settle;

namespace {

ojson layer(const ojson& z, const ojson& N, const char* soil = "砂礫", double Yg = 1.3, double St = 1.1) {
    return ojson{{"z", z}, {"N", N}, {"soil", soil}, {"Yg", Yg}, {"St", St}};
}

// n layers of 砂礫, 1 m thick, from the base of the sample (GL-20.55 m) down.
ojson layers_of(int n) {
    ojson ls = ojson::array();
    for (int i = 1; i <= n; ++i) ls.push_back(layer(20.55 + i, 30.0));
    return ls;
}

// The row of the named soil in the case's own soil table.
ojson& soil_row(ojson& c, const char* name) {
    for (auto& row : c["soils"])
        if (row[0] == name) return row;
    throw std::logic_error("no such soil row");
}

std::string message_of(const ojson& c) {
    try {
        calculate(c);
    } catch (const InputError& e) {
        return e.what();
    }
    return "(no error)";
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

}  // namespace

// ---- failures with their messages ----------------------------------------------------------

struct MessageCase {
    const char* name;
    void (*edit)(ojson& c);
    const char* message;
};

const MessageCase kMessageCases[] = {
    // The five foundation inputs: blank, letters and 0, each reported by its own name.
    {"B_blank", [](ojson& c) { c["B"] = ""; }, "短辺 B を数値で入力してください"},
    {"B_letters", [](ojson& c) { c["B"] = "abc"; }, "短辺 B を数値で入力してください"},
    {"B_zero", [](ojson& c) { c["B"] = 0.0; }, "短辺 B は正の数値で入力してください"},
    {"L_blank", [](ojson& c) { c["L"] = "  "; }, "長辺 L を数値で入力してください"},
    {"L_letters", [](ojson& c) { c["L"] = "長い"; }, "長辺 L を数値で入力してください"},
    {"L_zero", [](ojson& c) { c["L"] = "0"; }, "長辺 L は正の数値で入力してください"},
    {"A_blank", [](ojson& c) { c["A"] = ""; }, "基礎底面積 A を数値で入力してください"},
    {"A_letters", [](ojson& c) { c["A"] = "7x"; }, "基礎底面積 A を数値で入力してください"},
    {"A_zero", [](ojson& c) { c["A"] = 0; }, "基礎底面積 A は正の数値で入力してください"},
    {"N_blank", [](ojson& c) { c["N"] = ""; }, "支点反力 ΣN を数値で入力してください"},
    {"N_letters", [](ojson& c) { c["N"] = "kN"; }, "支点反力 ΣN を数値で入力してください"},
    {"N_zero", [](ojson& c) { c["N"] = "0.0"; }, "支点反力 ΣN は正の数値で入力してください"},
    {"Df_blank", [](ojson& c) { c["Df"] = ""; }, "基礎下端深度 Df を数値で入力してください"},
    {"Df_letters", [](ojson& c) { c["Df"] = "GL-20"; }, "基礎下端深度 Df を数値で入力してください"},
    {"Df_zero", [](ojson& c) { c["Df"] = 0.0; }, "基礎下端深度 Df は正の数値で入力してください"},
    // The first failure is the one reported.
    {"B_before_L", [](ojson& c) { c["B"] = ""; c["L"] = "x"; }, "短辺 B を数値で入力してください"},
    {"L_before_Df", [](ojson& c) { c["L"] = 0; c["Df"] = ""; }, "長辺 L は正の数値で入力してください"},
    {"Df_before_layers", [](ojson& c) { c["Df"] = -1; c["layers"] = ojson::array(); },
     "基礎下端深度 Df は正の数値で入力してください"},
    // Values that are no finite number: a missing key, a negative, a flag, overflowing texts,
    // and non-finite numbers held in memory.
    {"B_missing", [](ojson& c) { c.erase("B"); }, "短辺 B を数値で入力してください"},
    {"B_negative", [](ojson& c) { c["B"] = " -29.2 "; }, "短辺 B は正の数値で入力してください"},
    {"B_flag", [](ojson& c) { c["B"] = true; }, "短辺 B を数値で入力してください"},
    {"B_overflowing_text", [](ojson& c) { c["B"] = "1e400"; }, "短辺 B を数値で入力してください"},
    {"B_nan_text", [](ojson& c) { c["B"] = "nan"; }, "短辺 B を数値で入力してください"},
    {"A_inf_text", [](ojson& c) { c["A"] = "inf"; }, "基礎底面積 A を数値で入力してください"},
    {"N_stored_nan", [](ojson& c) { c["N"] = kNaN; }, "支点反力 ΣN を数値で入力してください"},
    {"Df_stored_inf", [](ojson& c) { c["Df"] = kInf; }, "基礎下端深度 Df を数値で入力してください"},
    // Layers.
    {"no_layers", [](ojson& c) { c["layers"] = ojson::array(); }, "地層を1層以上入力してください"},
    {"layers_missing", [](ojson& c) { c.erase("layers"); }, "地層を1層以上入力してください"},
    {"only_empty_depths",
     [](ojson& c) { c["layers"] = ojson::array({layer("", 30), layer(" ", 20), layer(nullptr, 10)}); },
     "地層を1層以上入力してください"},
    {"eleven_layers", [](ojson& c) { c["layers"] = layers_of(11); }, "地層は最大 10 層です"},
    // An empty depth is skipped and k counts only the kept layers: the failing row is the
    // second of the list but the first kept, k = 2.
    {"k_counts_kept_layers",
     [](ojson& c) { c["layers"] = ojson::array({layer("", 30), layer(23.7, "abc")}); },
     "地層 k=2 の N値 を数値で入力してください"},
    {"k_after_a_missing_depth",
     [](ojson& c) {
         c["layers"][1].erase("z");
         c["layers"][2]["N"] = 0;
     },
     "地層 k=3 の N値 は正の数値で入力してください"},
    {"first_layer_at_the_base", [](ojson& c) { c["layers"][0]["z"] = "20.55"; },
     "地層 k=2 の下端深度は上の層（基礎下端）より深くしてください"},
    {"first_layer_above_the_base", [](ojson& c) { c["layers"][0]["z"] = 10.0; },
     "地層 k=2 の下端深度は上の層（基礎下端）より深くしてください"},
    {"second_layer_at_the_first", [](ojson& c) { c["layers"][1]["z"] = 23.7; },
     "地層 k=3 の下端深度は上の層（基礎下端）より深くしてください"},
    {"fourth_layer_above_the_third", [](ojson& c) { c["layers"][3]["z"] = 27.0; },
     "地層 k=5 の下端深度は上の層（基礎下端）より深くしてください"},
    {"depth_letters", [](ojson& c) { c["layers"][0]["z"] = "深い"; }, "地層 k=2 の下端深度 を数値で入力してください"},
    {"depth_negative", [](ojson& c) { c["layers"][0]["z"] = -3; }, "地層 k=2 の下端深度 は正の数値で入力してください"},
    // A stored layer without N, Yg or St reads as an empty entry.
    {"N_missing", [](ojson& c) { c["layers"][0].erase("N"); }, "地層 k=2 の N値 を数値で入力してください"},
    {"Yg_missing", [](ojson& c) { c["layers"][1].erase("Yg"); }, "地層 k=3 の Yg を数値で入力してください"},
    {"St_missing", [](ojson& c) { c["layers"][2].erase("St"); }, "地層 k=4 の St を数値で入力してください"},
    {"N_value_nan", [](ojson& c) { c["layers"][0]["N"] = kNaN; }, "地層 k=2 の N値 を数値で入力してください"},
    {"Yg_zero", [](ojson& c) { c["layers"][0]["Yg"] = "0"; }, "地層 k=2 の Yg は正の数値で入力してください"},
    {"St_letters", [](ojson& c) { c["layers"][0]["St"] = "砂質土"; }, "地層 k=2 の St を数値で入力してください"},
    // The soil of a layer.
    {"unknown_soil", [](ojson& c) { c["layers"][0]["soil"] = " 砂 "; },
     "地層 k=2 の土質分類「砂」が土質定数表にありません"},
    {"soil_missing", [](ojson& c) { c["layers"][0].erase("soil"); },
     "地層 k=2 の土質分類「」が土質定数表にありません"},
    {"soil_row_removed",
     [](ojson& c) {
         ojson kept = ojson::array();
         for (const auto& row : c["soils"])
             if (row[0] != "シルト") kept.push_back(row);
         c["soils"] = kept;
     },
     "地層 k=3 の土質分類「シルト」が土質定数表にありません"},
    {"soil_gamma_zero", [](ojson& c) { soil_row(c, "砂礫")[1] = "0"; },
     "土質定数表の「砂礫」の γ は正の数値で入力してください"},
    {"soil_gamma_negative", [](ojson& c) { soil_row(c, "砂礫")[1] = -21.0; },
     "土質定数表の「砂礫」の γ は正の数値で入力してください"},
    {"soil_nu_above_half", [](ojson& c) { soil_row(c, "シルト")[2] = 0.6; },
     "土質定数表の「シルト」の νs は 0 以上 0.5 以下で入力してください"},
    {"soil_nu_negative", [](ojson& c) { soil_row(c, "砂礫")[2] = "-0.1"; },
     "土質定数表の「砂礫」の νs は 0 以上 0.5 以下で入力してください"},
    {"later_soil_row_replaces", [](ojson& c) { c["soils"].push_back(ojson::array({"砂礫", 0.0, 0.3})); },
     "土質定数表の「砂礫」の γ は正の数値で入力してください"},
    // Soil constants that cannot be read fail whether a layer uses them or not.
    {"soil_gamma_letters", [](ojson& c) { soil_row(c, "表土")[1] = "重い"; },
     "土質定数表の「表土」の γ を数値で入力してください"},
    {"soil_nu_blank", [](ojson& c) { soil_row(c, "粘土")[2] = ""; },
     "土質定数表の「粘土」の νs を数値で入力してください"},
    // Shapes that are not the case format.
    {"layers_not_a_list", [](ojson& c) { c["layers"] = "23.7"; }, "地層の形式が正しくありません"},
    {"layer_not_a_record", [](ojson& c) { c["layers"][1] = ojson::array({26.8, 28.67}); },
     "地層の 2 行目の形式が正しくありません"},
    // Sizes beyond any foundation, and a flag where a number belongs.
    {"width_beyond_any_foundation", [](ojson& c) { c["B"] = 1e300; }, "短辺 B は 1000 以下の値を入力してください"},
    {"reaction_beyond_any_building", [](ojson& c) { c["N"] = 1e300; }, "支点反力 ΣN は 10000000 以下の値を入力してください"},
    {"depth_beyond_any_boring", [](ojson& c) { c["layers"][0]["z"] = 1e300; },
     "地層 k=2 の下端深度 は 1000 以下の値を入力してください"},
    {"width_a_flag", [](ojson& c) { c["B"] = true; }, "短辺 B を数値で入力してください"},
    {"soils_not_a_list", [](ojson& c) { c["soils"] = ojson::object(); }, "土質定数表の形式が正しくありません"},
    {"soil_row_short", [](ojson& c) { c["soils"][2] = ojson::array({"砂質シルト", 18.0}); },
     "土質定数表の 3 行目は［土質, γ, νs］の3項目で入力してください"},
    {"soil_row_not_a_list", [](ojson& c) { c["soils"][0] = "表土"; },
     "土質定数表の 1 行目は［土質, γ, νs］の3項目で入力してください"},
    // Values out of the range of the arithmetic, named by the layer where they arise.
    {"Vs_squared_overflows", [](ojson& c) { c["layers"][0]["Yg"] = 1e200; },
     "計算できませんでした（地層 k=2 の Es1 の数値が大きすぎるか小さすぎます）"},
    {"Vs_overflows",
     [](ojson& c) {
         c["layers"][1]["Yg"] = 1e200;
         c["layers"][1]["St"] = "1e200";
     },
     "計算できませんでした（地層 k=3 の Vs の数値が大きすぎるか小さすぎます）"},
    {"Es1_underflows",
     [](ojson& c) {
         c["layers"][0]["Yg"] = 1e-200;
         c["layers"][0]["St"] = 1e-200;
     },
     "計算できませんでした（地層 k=2 の Es1 の数値が大きすぎるか小さすぎます）"},
    // An overflow in a layer is met before a later layer is read.
    {"overflow_before_a_later_failure",
     [](ojson& c) {
         c["layers"][0]["Yg"] = 1e200;
         c["layers"][1]["N"] = "x";
     },
     "計算できませんでした（地層 k=2 の Es1 の数値が大きすぎるか小さすぎます）"},
    {"pressure_overflows", [](ojson& c) { c["N"] = 1e7; c["A"] = 1e-310; },
     "計算できませんでした（荷重度 q = ΣN / A の数値が大きすぎるか小さすぎます）"},
    {"side_ratio_overflows", [](ojson& c) { c["B"] = 1e-310; c["L"] = 1000.0; },
     "計算できませんでした（L'/B' の数値が大きすぎるか小さすぎます）"},
    {"depth_ratio_overflows", [](ojson& c) { c["B"] = 1e-300; c["L"] = 1e-300; },
     "計算できませんでした（地層 k=2 の沈下係数 Is の数値が大きすぎるか小さすぎます）"},
    // q·B' = 1e307·500 overflows in the first pass.
    {"settlement_overflows",
     [](ojson& c) {
         c["N"] = 1e7;
         c["A"] = 1e-300;
         c["B"] = 1000.0;
         c["L"] = 1000.0;
     },
     "計算できませんでした（地層 k=2 の沈下量 SE の数値が大きすぎるか小さすぎます）"},
};

class SettleMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(SettleMessages, FirstFailureWithItsMessage) {
    const MessageCase& m = GetParam();
    ojson c = new_case();
    m.edit(c);
    EXPECT_EQ(message_of(c), m.message);
}

INSTANTIATE_TEST_SUITE_P(Settle, SettleMessages, ::testing::ValuesIn(kMessageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettleMessages, ACaseThatIsNotARecordIsAnInputError) {
    EXPECT_EQ(message_of(ojson::array({1, 2})), "検討データの形式が正しくありません");
}

// ---- accepted edge cases ---------------------------------------------------------------

// Each edit leaves a case whose calculation must equal that of the sample itself.
struct SameAsSampleCase {
    const char* name;
    void (*edit)(ojson& c);
};

const SameAsSampleCase kSameAsSample[] = {
    {"numbers_as_padded_texts",
     [](ojson& c) {
         c["B"] = " 29.2 ";
         c["L"] = "29.2";
         c["A"] = "722.49　";  // an ideographic space typed after the number
         c["N"] = "2.27584e5";
         c["Df"] = "20.55";
         for (auto& l : c["layers"])
             for (const char* k : {"z", "N", "Yg", "St"}) l[k] = torvi::float_text(l[k].get<double>());
         for (auto& row : c["soils"])
             for (int i : {1, 2}) row[i] = torvi::float_text(row[i].get<double>());
     }},
    {"padded_soil_names",
     [](ojson& c) {
         c["layers"][0]["soil"] = "  砂礫 ";
         c["layers"][1]["soil"] = "シルト　";
     }},
    {"padded_name_in_the_soil_table", [](ojson& c) { soil_row(c, "砂礫")[0] = " 砂礫  "; }},
    {"row_with_an_empty_depth_skipped",
     [](ojson& c) { c["layers"].insert(c["layers"].begin() + 1, layer("", 99.0, "粘土", 1.0, 1.0)); }},
    {"row_without_a_depth_skipped",
     [](ojson& c) { c["layers"].push_back(ojson{{"N", 12.0}, {"soil", "not a soil"}}); }},
    {"soil_table_absent_uses_the_default", [](ojson& c) { c.erase("soils"); }},
    {"unused_soil_row_with_zero_gamma", [](ojson& c) { soil_row(c, "粘土")[1] = "0"; }},
    {"unused_soil_row_with_large_nu", [](ojson& c) { soil_row(c, "表土")[2] = 0.7; }},
    {"later_row_mends_an_earlier_one",
     [](ojson& c) {
         soil_row(c, "砂礫")[1] = 0.0;
         c["soils"].push_back(ojson::array({"砂礫", 21.0, 0.3}));
     }},
    {"blank_soil_row_ignored", [](ojson& c) { c["soils"].push_back(ojson::array({"  ", "x", "y"})); }},
    {"unknown_keys_ignored", [](ojson& c) { c["comment"] = "memo"; c["layers"][0]["memo"] = 1; }},
};

class SettleSameAsSample : public ::testing::TestWithParam<SameAsSampleCase> {};

TEST_P(SettleSameAsSample, GivesTheSampleResult) {
    ojson c = new_case();
    GetParam().edit(c);
    const ojson expected = to_json(calculate(new_case()));
    EXPECT_EQ(to_json(calculate(c)), expected);
}

INSTANTIATE_TEST_SUITE_P(Settle, SettleSameAsSample, ::testing::ValuesIn(kSameAsSample),
                         [](const auto& info) { return std::string(info.param.name); });

// A padded soil name of a layer is kept trimmed in the result.
TEST(SettleAccepted, PaddedSoilNameIsTrimmed) {
    ojson c = new_case();
    c["layers"][0]["soil"] = "\t砂礫　";
    EXPECT_EQ(calculate(c).layers[0].soil, "砂礫");
}

// k counts only the kept layers: a skipped row in front leaves the numbering 2, 3, ….
TEST(SettleAccepted, KeptLayersAreNumberedFromTwo) {
    ojson c = new_case();
    c["layers"].insert(c["layers"].begin(), layer(" ", 10.0));
    const SettleResult r = calculate(c);
    ASSERT_EQ(r.layers.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.layers[i].k, i + 2);
    EXPECT_DOUBLE_EQ(r.layers[0].top_m, 20.55);  // the base
    EXPECT_DOUBLE_EQ(r.layers[1].top_m, 23.7);   // the bottom of the layer above
}

// Ten layers are the most a case holds; an eleventh row without a depth does not count.
TEST(SettleAccepted, TenLayersAndASkippedEleventh) {
    ojson c = new_case();
    c["layers"] = layers_of(10);
    c["layers"].push_back(layer("", 30.0));
    const SettleResult r = calculate(c);
    EXPECT_EQ(r.layers.size(), size_t(MAX_LAYER));
    EXPECT_EQ(r.layers.back().k, 11);
    EXPECT_TRUE(r.converged);
}

// A long side shorter than the short side is accepted: B = 29.2, L = 14.6 gives B' = 14.6,
// L' = 7.3, n = 0.5; the first layer's factors at d = 3.15/14.6 from the formulas with n = 0.5:
// F1 = 0.0152546693, F2 = 0.0382562349.
TEST(SettleAccepted, LongSideShorterThanShortSide) {
    ojson c = new_case();
    c["L"] = 14.6;
    const SettleResult r = calculate(c);
    EXPECT_DOUBLE_EQ(r.cond.n, 0.5);
    EXPECT_DOUBLE_EQ(r.cond.Lp_m, 7.3);
    EXPECT_NEAR(r.layers[0].F1, 0.015254669259706343, 1e-12);
    EXPECT_NEAR(r.layers[0].F2, 0.0382562349364852, 1e-12);
    EXPECT_TRUE(r.converged);
}

// The Poisson's ratio limits themselves are accepted: 0 (軽石) and 0.5 (シルト) are in the
// sample, and 砂礫 set to 0.5 still calculates with its F2 term gone.
TEST(SettleAccepted, PoissonRatioLimitsAccepted) {
    ojson c = new_case();
    soil_row(c, "砂礫")[2] = "0.5";
    const SettleResult r = calculate(c);
    EXPECT_DOUBLE_EQ(r.layers[0].nu, 0.5);
    EXPECT_DOUBLE_EQ(r.layers[0].Is, 0.75 * r.layers[0].F1);
}
