/*
 * Gives the form frame one complete tool to run. A new case supplies the starting values, the
 * input rows edit them under the same keys, and calculate reduces a and b to one ratio. The
 * summary, the table and the steps read only that stored "ratio" or the case, so its key must stay
 * the same in all of them.
 */
#pragma once
// A small tool on the form-tool frame: two numbers, their ratio, one table and the steps.
#include "common/form_app.h"
#include "core/input_error.h"

class DemoFormTool : public torvi::FormApp {
public:
    DemoFormTool() {
        settings.APP_NAME = "デモ検討";
        settings.FILE_EXT = ".dmo";
        settings.APP_KEY = "Demo";
        settings.WA_TITLE = "デモの検討";
    }
    torvi::ojson new_case(const QString& title) override {
        return {{"title", title.toStdString()}, {"a", 10.0}, {"b", 4.0}, {"n", 2}, {"bar", "D13"}, {"on", true}};
    }
    void build_inputs(QWidget*) override {
        section("寸法");
        field("分子 a", "a", "num", "kN");
        field("分母 b", "b", "num", "kN");
        note("a / b を検定比とします。");
        field("本数", "n", "int", "本");
        field("鉄筋", "bar", "combo", {}, {"D10", "D13", "D16"});
        field("考慮する", "on", "check", {}, {}, 8, "考慮する");
    }
    torvi::ojson calculate(const torvi::ojson& c) override {
        const double b = c.value("b", 0.0);
        // A missing b also falls back to 0.0 and stops here.
        if (b == 0.0) throw torvi::InputError("分母が0です");
        return {{"ratio", c.value("a", 0.0) / b}};
    }
    torvi::form::Summary summary(const torvi::ojson&, const torvi::ojson& r) override {
        const double x = r["ratio"].get<double>();
        // The verdict uses the unrounded ratio: 1.0 passes, while 1.004 reads "1.00 NG".
        return {QString("検定比 %1 %2").arg(x, 0, 'f', 2).arg(x <= 1.0 ? "OK" : "NG"), x <= 1.0};
    }
    std::vector<torvi::form::Table> result_tables(const torvi::ojson& c, const torvi::ojson& r) override {
        const double x = r["ratio"].get<double>();
        // The last member lists the NG rows: row 0 above 1.0, otherwise none.
        return {{"検定", {"項目", "a", "b", "検定比"}, {{"比", c["a"], c["b"], x}}, x > 1.0 ? std::vector<int>{0} : std::vector<int>{}}};
    }
    std::vector<torvi::form::Step> steps(const torvi::ojson&, const torvi::ojson& r) override {
        return {{"■ 検定比", "h"}, {QString("a / b = %1").arg(r["ratio"].get<double>()), ""}};
    }
};
