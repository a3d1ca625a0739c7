// What the settlement window shows and takes, without widgets: entry texts of stored values, the
// case rebuilt from the form, the soil names of the choosers, the result texts and the chart sums.
#include <gtest/gtest.h>

#include "core/data_file.h"
#include "core/input_error.h"
#include "tests/support/test_support.h"
#include "tools/settle/settle_calc.h"
#include "tools/settle/settle_file.h"
#include "tools/settle/settle_view.h"

using namespace torvi;
using namespace torvi::settle;

namespace {

std::string message_of(const ojson& c) {
    try {
        calculate(c);
    } catch (const InputError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

struct EntryCase {
    const char* name;
    ojson value;
    bool decimal;
    const char* shown;
};

const EntryCase kEntries[] = {
    {"float", 29.2, false, "29.2"},
    {"whole_float", 227584.0, false, "227584"},
    {"integer", 9, false, "9"},
    {"many_digits", 0.1 + 0.2, false, "0.30000000000000004"},  // no rounding to six digits
    {"tiny", 1e-7, false, "1e-07"},
    {"huge", 1e20, false, "1e+20"},
    {"factor_whole", 1.0, true, "1.0"},
    {"factor_integer", 1, true, "1.0"},
    {"factor", 1.3, true, "1.3"},
    {"factor_more_digits", 1.25, true, "1.25"},  // not cut to one decimal
    {"text_as_typed", " 12a ", false, " 12a "},
    {"text_number", "1.30", true, "1.30"},
    {"null", nullptr, false, ""},
    {"boolean", true, false, "true"},
};

class SettleEntryText : public ::testing::TestWithParam<EntryCase> {};

TEST_P(SettleEntryText, ShownInFull) {
    const EntryCase& e = GetParam();
    EXPECT_EQ(entry_text(&e.value, e.decimal), QString::fromUtf8(e.shown));
}

INSTANTIATE_TEST_SUITE_P(Settle, SettleEntryText, ::testing::ValuesIn(kEntries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettleForm, MissingValueIsAnEmptyEntry) { EXPECT_EQ(entry_text(nullptr), QString()); }

// A stored value with more digits than six is shown in full, so an edit of another field stores
// it back as the same number.
TEST(SettleForm, EditOfOneFieldKeepsTheOthers) {
    ojson c = new_case("東棟");
    c["A"] = 722.4912345678;
    c["layers"][0]["Yg"] = 1.25;
    FormTexts f = form_texts(c);
    f["B"] = "30";
    apply_form(c, f);
    EXPECT_EQ(c["B"], "30");
    EXPECT_EQ(c["A"], "722.4912345678");
    EXPECT_EQ(c["layers"][0]["Yg"], "1.25");
    EXPECT_EQ(c["layers"][0]["z"], "23.7");
    EXPECT_EQ(c["layers"][0]["St"], "1.1");
    EXPECT_EQ(c["soils"][12], ojson::array({"軽石", "9", "0"}));
    EXPECT_EQ(calculate(c).cond.A_m2, 722.4912345678);
}

// A stored entry that is not a number is shown as it stands and the engine reports it.
TEST(SettleForm, TextThatIsNoNumberIsKeptAndReported) {
    ojson c = new_case();
    c["N"] = "12x";
    FormTexts f = form_texts(c);
    EXPECT_EQ(f["N"], "12x");
    apply_form(c, f);
    EXPECT_EQ(message_of(c), "支点反力 ΣN を数値で入力してください");
}

// Rows are kept unless both depth and N value are empty; the engine skips a row without a depth
// and still calculates the filled row after it.
TEST(SettleForm, LayerRowsKeptAndSkipped) {
    ojson c = new_case();
    FormTexts f = form_texts(c);
    f["z1"] = "";   // the second row keeps only its N value
    f["z2"] = " ";  // the third row: nothing left
    f["n2"] = "";
    f["n5"] = "30";  // a row with only an N value below the sample rows
    apply_form(c, f);
    ASSERT_EQ(c["layers"].size(), 4u);
    EXPECT_EQ(c["layers"][1], (ojson{{"z", ""}, {"N", "28.67"}, {"soil", "シルト"}, {"Yg", "1.3"}, {"St", "1.0"}}));
    EXPECT_EQ(c["layers"][2]["z"], "27.85");
    EXPECT_EQ(c["layers"][3], (ojson{{"z", ""}, {"N", "30"}, {"soil", ""}, {"Yg", ""}, {"St", ""}}));
    // Calculated: the first row (k=2) and the fourth sample row (k=3), whose top is then 23.7 m.
    const SettleResult r = calculate(c);
    ASSERT_EQ(r.layers.size(), 2u);
    EXPECT_EQ(r.layers[1].k, 3);
    EXPECT_DOUBLE_EQ(r.layers[1].top_m, 23.7);
    EXPECT_DOUBLE_EQ(r.layers[1].H_m, 27.85 - 23.7);
}

// A soil row whose name is cleared leaves the case and the choosers; the layer that used it
// fails with the engine's message.
TEST(SettleForm, ClearedSoilNameLeavesTheTable) {
    ojson c = new_case();
    FormTexts f = form_texts(c);
    ASSERT_EQ(f["sn8"], "砂礫");
    f["sn8"] = "";
    apply_form(c, f);
    EXPECT_EQ(c["soils"].size(), SOIL_TABLE.size() - 1);
    EXPECT_FALSE(soil_names(c).contains("砂礫"));
    EXPECT_EQ(soil_names(c).size(), 12);
    EXPECT_EQ(c["layers"][0]["soil"], "砂礫");
    EXPECT_EQ(message_of(c), "地層 k=2 の土質分類「砂礫」が土質定数表にありません");
}

// An emptied γ or νs cell is stored as "0"; γ 0 ends in the engine's γ error.
TEST(SettleForm, EmptyGammaStoredAsZero) {
    ojson c = new_case();
    FormTexts f = form_texts(c);
    f["sg8"] = "";
    f["sv9"] = " ";
    apply_form(c, f);
    EXPECT_EQ(c["soils"][8], ojson::array({"砂礫", "0", "0.3"}));
    EXPECT_EQ(c["soils"][9], ojson::array({"粘土", "16", "0"}));
    EXPECT_EQ(message_of(c), "土質定数表の「砂礫」の γ は正の数値で入力してください");
}

// A blank title is stored as "無題"; values are trimmed; unknown keys stay in place.
TEST(SettleForm, TitleAndTrimming) {
    ojson c = new_case();
    c["memo"] = "keep";
    FormTexts f = form_texts(c);
    f["title"] = "　 ";
    f["B"] = " 12.5\t";
    f["sn13"] = " 盛土 ";
    f["sg13"] = "16";
    apply_form(c, f);
    EXPECT_EQ(c["title"], "無題");
    EXPECT_EQ(c["B"], "12.5");
    EXPECT_EQ(c["soils"][13], ojson::array({"盛土", "16", "0"}));
    EXPECT_EQ(soil_names(c).back(), "盛土");
    std::vector<std::string> keys;
    for (auto it = c.begin(); it != c.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"title", "B", "L", "A", "N", "Df", "layers", "soils", "memo"}));
}

TEST(SettleForm, ResetRestoresTheThirteenRows) {
    ojson c = new_case();
    c["soils"] = ojson::array({ojson::array({"盛土", "16", "0.4"})});
    reset_soil_table(c);
    ASSERT_EQ(c["soils"].size(), 13u);
    EXPECT_EQ(c["soils"][0], ojson::array({"表土", 17.0, 0.5}));
    EXPECT_EQ(c["soils"][12], ojson::array({"軽石", 9.0, 0.0}));
}

// A case edited in the form, saved and opened, gives the same bytes again.
TEST(SettleForm, EditedCaseSavedAndOpenedGivesTheSameBytes) {
    ojson c = new_case("東棟");
    FormTexts f = form_texts(c);
    f["N"] = "200000";
    f["z4"] = "29";
    f["n4"] = "35";
    f["s4"] = "細砂";
    f["y4"] = "1.3";
    f["t4"] = "1.1";
    apply_form(c, f);
    const std::string first = dump_json(snk_envelope({c}), 1);
    std::vector<ojson> read = parse_snk(ojson::parse(first));
    ASSERT_EQ(read.size(), 1u);
    apply_form(read[0], form_texts(read[0]));
    EXPECT_EQ(dump_json(snk_envelope(read), 1), first);
}

// The history: pass 0 as "初回" with "-" for εv, Es/Es1 and the difference, the first layer's
// SE1 as "-"; the pass only in the first layer's row; the last pass styled last, odd ones band.
TEST(SettleResultTexts, HistoryRows) {
    const SettleResult r = calculate(new_case());
    const ResultTexts t = result_texts(r);
    const size_t nl = r.layers.size();
    ASSERT_EQ(t.his_rows.size(), nl * r.iters.size());
    const QStringList& first = t.his_rows[0].cells;
    EXPECT_EQ(first[0], "初回");
    EXPECT_EQ(first[1], "2");
    EXPECT_EQ(first[2], "-");
    EXPECT_EQ(first[3], "-");
    EXPECT_EQ(first[6], "-");
    EXPECT_EQ(first[9], "-");
    EXPECT_EQ(t.his_rows[1].cells[0], "");
    EXPECT_NE(t.his_rows[1].cells[6], "-");
    EXPECT_EQ(t.his_rows[nl].cells[0], "1");
    EXPECT_NE(t.his_rows[nl].cells[2], "-");
    for (size_t i = 0; i < t.his_rows.size(); ++i) {
        const int pass = int(i / nl);
        const RowStyle want = pass == r.n_iter ? RowStyle::last : (pass % 2 ? RowStyle::band : RowStyle::plain);
        EXPECT_EQ(t.his_rows[i].style, want) << i;
    }
    EXPECT_EQ(t.is_rows[0][8], "-");
    EXPECT_EQ(t.es_rows[0][4], "砂礫");
}

// Key lines of the sample: q = 227584 / 722.49 = 314.9995 kN/m2 → "315.0"; B' = 29.2 / 2.
TEST(SettleResultTexts, KeyLines) {
    const SettleResult r = calculate(new_case());
    const ResultTexts t = result_texts(r);
    EXPECT_EQ(t.q_line, "荷重度 q = ΣN / A = 315.0 kN/m2");
    EXPECT_EQ(t.cond_line, "(1) B = 29.20 m, L = 29.20 m, B' = 14.60 m, L' = 14.60 m, L'/B' = 1.000, A = 722.49 m2, "
                           "ΣN = 227584 kN, q = 315.0 kN/m2, 基礎下 GL-20.55 m");
    ASSERT_TRUE(r.converged);
    EXPECT_TRUE(t.conv_line.startsWith(QStringLiteral("収束回数 %1 回（最大差分 ").arg(r.n_iter)));
    EXPECT_TRUE(t.conv_line.endsWith(" mm < 0.0001 mm）"));
}

TEST(SettleResultTexts, NotConvergedAndEmptyKv) {
    SettleResult r = calculate(new_case());
    r.converged = false;
    r.n_iter = 100;
    r.maxdiff = 0.0123456;
    r.result.kv_c_kN_m3.reset();
    const ResultTexts t = result_texts(r);
    EXPECT_EQ(t.conv_line, "未収束：最大回数 100 回に到達（最大差分 0.012346 mm）");
    EXPECT_EQ(t.kv[0], "");
    EXPECT_FALSE(t.kv[1].isEmpty());
}

// The chart sums every pass over the layers; vmax is 1.1 × the largest sum, 1 when all are 0.
TEST(SettleChartSeries, SumsAndTop) {
    const SettleResult r = calculate(new_case());
    const ChartSeries s = chart_series(r);
    ASSERT_EQ(s.sum_dc.size(), r.iters.size());
    EXPECT_EQ(s.last_pass, r.n_iter);
    EXPECT_NEAR(s.sum_dc.back(), r.result.dc_mm, 1e-12);
    EXPECT_NEAR(s.sum_dm.back(), 4 * r.result.dc_mm, 1e-9);
    double top = 0;
    for (double v : s.sum_dm) top = std::max(top, v);
    EXPECT_DOUBLE_EQ(s.vmax, 1.1 * top);

    SettleResult zero = r;
    for (Pass& p : zero.iters)
        for (PassRow& row : p.rows) row.dc_mm = row.dm_mm = 0;
    EXPECT_EQ(chart_series(zero).vmax, 1.0);
}

TEST(SettleForm, InputKeys) {
    const QStringList k = input_keys();
    EXPECT_EQ(k.size(), 1 + 5 + 5 * 10 + 3 * 20);
    EXPECT_TRUE(k.contains("z9"));
    EXPECT_TRUE(k.contains("t0"));
    EXPECT_TRUE(k.contains("sv19"));
    EXPECT_FALSE(k.contains("sn20"));
}
