/*
 * Connects the bond engine to the form-tool frame: it declares the input form, supplies new,
 * sample and upgraded cases, and turns each case into a summary, tables and steps. The field keys
 * are those the engine reads from the case, so a key renamed here must be renamed there too. The
 * frame gets its result as JSON, but the views take the typed result, which typed() keeps in last_
 * so that one recalculation serves them all.
 */
#include "tools/bond/bond_app.h"

#include "common/conditions/judge.h"
#include "common/screen.h"
#include "tools/bond/bond_views.h"

namespace torvi::bond {

namespace {

template <size_t N>
QStringList names(const std::array<std::string_view, N>& list) {
    QStringList out;
    for (std::string_view s : list) out << QString::fromUtf8(s.data(), qsizetype(s.size()));
    return out;
}

}  // namespace

BondApp::BondApp(QWidget* parent) : FormApp(parent) {
    settings.APP_NAME = "RC梁 付着の検討";
    settings.WA_TITLE = "梁主筋の付着";
    settings.FILE_EXT = ".rcf";
    settings.APP_KEY = "RCBond";
}

ojson BondApp::new_case(const QString& title) { return form_new_case(title.toStdString()); }

std::vector<ojson> BondApp::sample_cases() {
    ojson c = sample_case();
    c["title"] = screen::SAMPLE_TITLE.toStdString();
    return {c};
}

void BondApp::build_inputs(QWidget*) {
    section("部材・断面");
    field("梁幅 b", "b", "num", "mm");
    field("梁成 D", "D", "num", "mm");
    field("Fc", "Fc", "num", "N/mm2");
    field("主筋", "main", "combo", {}, names(MAIN_BARS), 6);
    field("主筋の材質", "grade", "combo", {}, names(GRADES), 8);
    field("あばら筋 組数 n", "st_n", "int", "組");
    field("あばら筋", "st", "combo", {}, names(ST_BARS), 6);
    field("あばら筋 ピッチ s", "st_s", "num", "mm");
    section("スパン");
    field("梁長さ L0（節点間）", "L0", "num", "mm");
    field("I端の柱せい Dci", "Dci", "num", "mm");
    field("J端の柱せい Dcj", "Dcj", "num", "mm");
    section("主筋位置・本数");
    field("dt 上端1（主筋重心）", "dt_top", "num", "mm");
    field("dt 下端1（主筋重心）", "dt_bot", "num", "mm");
    note("2段目・3段目の dt は 1段目＋段差（Rebar_P）×(段−1) で自動設定します。");
    grid_field(names(POS), {"左端", "中央", "右端"}, "bars.{label}.{c}", "iopt", 5);
    note("本数：空欄＝主筋なし");
    section("その他");
    field("主筋の有効かぶり用 かぶり", "cover", "num", "mm（Cs = かぶり＋dw/2）");
    field("カットオフ長さの切上げ単位", "round_unit", "int", "mm");
}

const Result& BondApp::typed(const ojson& c) {
    // The returned reference points into last_, so the next recalculation or reset invalidates it.
    // The limit is compared as well as the input, because a verdict depends on both.
    if (!last_ || last_->limit != judge::LIMIT || last_->input != c)
        last_ = Last{c, judge::LIMIT, bond::calculate(c)};
    return last_->result;
}

const Result* BondApp::typed_result() {
    if (result.is_null()) return nullptr;
    try {
        return &typed(current());
    } catch (const std::exception&) {
        return nullptr;  // edited since into an input error; the next recalculation shows it
    }
}

ojson BondApp::calculate(const ojson& c) {
    // Cleared first, so that an input error thrown below leaves no earlier result in last_.
    last_.reset();
    return to_json(typed(c));
}

form::Summary BondApp::summary(const ojson& c, const ojson&) { return bond::summary(typed(c)); }

std::vector<form::Table> BondApp::result_tables(const ojson& c, const ojson&) { return bond::result_tables(typed(c)); }

std::vector<form::Step> BondApp::steps(const ojson& c, const ojson&) { return bond::steps(typed(c)); }

ojson BondApp::upgrade_case(const ojson& c) { return bond::upgrade_case(c); }

}  // namespace torvi::bond

// Created without a parent, so no parent widget deletes it.
torvi::ToolWindow* torvi_create_bond_app() { return new torvi::bond::BondApp(); }
