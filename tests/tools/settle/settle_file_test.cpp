// The settlement data file: a stored case laid over the default case, the envelope read and
// written, and the failures of a file that is not one.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/data_file.h"
#include "core/input_error.h"
#include "tests/support/test_core.h"
#include "tools/settle/settle_calc.h"
#include "tools/settle/settle_file.h"

using namespace torvi;
using namespace torvi::settle;

namespace {

std::vector<std::string> keys_of(const ojson& o) {
    std::vector<std::string> keys;
    for (auto it = o.begin(); it != o.end(); ++it) keys.push_back(it.key());
    return keys;
}

}  // namespace

TEST(SettleFile, EmptyStoredCaseIsTheDefaultTitledSettlementOne) {
    EXPECT_EQ(case_from_file(ojson::object()), new_case("沈下1"));
    EXPECT_EQ(case_from_file(ojson::object())["title"], "沈下1");
}

// Stored keys replace the defaults whole (a stored layer list is not merged with the default
// one), missing keys take the defaults in the default order, unknown keys stay after them.
TEST(SettleFile, StoredKeysAreLaidOverTheDefaultCase) {
    const ojson stored = {{"memo", "keep me"},
                          {"B", "10"},
                          {"title", "東棟"},
                          {"layers", ojson::array({{{"z", "23"}, {"N", "30"}, {"soil", "砂礫"}, {"Yg", "1.0"}, {"St", "1.1"}}})}};
    const ojson c = case_from_file(stored);
    EXPECT_EQ(keys_of(c), (std::vector<std::string>{"title", "B", "L", "A", "N", "Df", "layers", "soils", "memo"}));
    EXPECT_EQ(c["title"], "東棟");
    EXPECT_EQ(c["B"], "10");            // kept as typed
    EXPECT_EQ(c["L"], 29.2);            // default
    EXPECT_EQ(c["layers"].size(), 1u);  // the stored list, not the four default rows
    EXPECT_EQ(c["soils"].size(), SOIL_TABLE.size());
    EXPECT_EQ(c["memo"], "keep me");
    // The converted case calculates: B = 10 with the default L, one layer.
    const SettleResult r = calculate(c);
    EXPECT_DOUBLE_EQ(r.cond.Bp_m, 5.0);
    EXPECT_EQ(r.layers.size(), 1u);
}

TEST(SettleFile, StoredEmptyLayerListStaysEmpty) {
    const ojson c = case_from_file(ojson{{"layers", ojson::array()}});
    EXPECT_TRUE(c["layers"].empty());
    EXPECT_THROW(calculate(c), InputError);
}

struct FileFailureCase {
    const char* name;
    const char* json;
    const char* message;
};

const FileFailureCase kFileFailures[] = {
    {"not_an_object", R"([1, 2])", "データファイルの形式が正しくありません"},
    {"no_cases", R"({"app": "Settle", "version": 1})", "検討データがありません"},
    {"cases_not_a_list", R"({"cases": {"title": "x"}})", "検討データがありません"},
    {"empty_cases", R"({"app": "Settle", "version": 1, "cases": []})", "検討データがありません"},
    {"case_not_a_record", R"({"cases": [{"title": "A"}, "B"]})", "検討データの形式が正しくありません"},
    // The window holds ten layer rows and twenty soil rows: more would be dropped by its next edit.
    {"eleven_layer_rows", R"({"cases": [{"title": "A"}, {"title": "東棟", "layers": [{},{},{},{},{},{},{},{},{},{},{}]}]})",
     "検討データ「東棟」の地層は 11 行あります（最大 10 行まで）"},
    {"twenty_one_soil_rows",
     R"({"cases": [{"soils": [[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[]]}]})",
     "検討データ「沈下1」の土質定数表は 21 行あります（最大 20 行まで）"},
};

class SettleFileFailures : public ::testing::TestWithParam<FileFailureCase> {};

TEST_P(SettleFileFailures, RefusedWithTheReason) {
    const FileFailureCase& f = GetParam();
    try {
        parse_snk(ojson::parse(f.json));
        FAIL() << "accepted";
    } catch (const InputError& e) {
        EXPECT_STREQ(e.what(), f.message);
    }
}

INSTANTIATE_TEST_SUITE_P(Settle, SettleFileFailures, ::testing::ValuesIn(kFileFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// `app` and `version` are not checked; every case is converted.
TEST(SettleFile, AppAndVersionAreNotChecked) {
    const auto cases = parse_snk(ojson::parse(R"({"app": "Other", "version": 7, "cases": [{}, {"title": "B"}]})"));
    ASSERT_EQ(cases.size(), 2u);
    EXPECT_EQ(cases[1]["title"], "B");
    EXPECT_EQ(cases[1]["layers"], new_case()["layers"]);
}

// Written with indent 1, keys app, version, cases in that order, and read back unchanged.
TEST(SettleFile, EnvelopeRoundTrip) {
    QTemporaryDir dir;
    ojson typed = new_case("入力済み");
    typed["B"] = "12.5";
    typed["soils"][0] = ojson::array({"表土", "0", "0"});
    typed["extra"] = ojson::object({{"a", 1}});
    const std::vector<ojson> cases = {new_case("サンプル"), typed};
    const QString path = dir.filePath("t.snk");
    write_json_file(path, snk_envelope(cases), 1);
    const QByteArray bytes = test::read_bytes(path);
    EXPECT_TRUE(bytes.startsWith("{\n \"app\": \"Settle\",\n \"version\": 1,\n \"cases\": [\n  {\n   \"title\": \"サンプル\","))
        << bytes.left(120).toStdString();
    EXPECT_EQ(read_snk(path), cases);
}

TEST(SettleFile, MissingFileGivesItsReason) {
    QTemporaryDir dir;
    try {
        read_snk(dir.filePath("none.snk"));
        FAIL() << "read";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("none.snk"), std::string::npos) << e.what();
    }
}

// The most the window shows opens: ten layer rows and twenty soil rows.
TEST(SettleFile, TenLayerRowsAndTwentySoilRowsOpen) {
    ojson c = ojson::object();
    c["layers"] = ojson::array();
    for (int i = 0; i < MAX_LAYER; ++i) c["layers"].push_back(ojson::object());
    c["soils"] = ojson::array();
    for (int i = 0; i < MAX_SOIL; ++i) c["soils"].push_back(ojson::array({"土" + std::to_string(i), 18.0, 0.3}));
    const ojson k = case_from_file(c);
    EXPECT_EQ(k["layers"].size(), size_t(MAX_LAYER));
    EXPECT_EQ(k["soils"].size(), size_t(MAX_SOIL));
}
