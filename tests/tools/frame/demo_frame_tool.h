#pragma once
// A small tool on the tool frame: the product of two numbers. Its inputs are stored in the shown
// case only at the recalculation or when a command leaves the case (form_to_case, which counts
// its calls), like the slab window; it keeps one per-process value, the factor, in its file.
#include <cmath>

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/screen.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "core/text.h"
#include "tools/frame/tool_frame.h"

// The per-process value the demo reads from, writes into and resets with its data file.
inline double demo_factor = 1.0;

class DemoFrameTool : public torvi::ToolFrame {
public:
    DemoFrameTool() {
        settings.APP_NAME = "積の計算";
        settings.WA_TITLE = "二数の積";
        settings.FILE_EXT = ".prd";
        settings.APP_KEY = "Product";
        settings.FILE_VERSION = 2;
        settings.REPORT_PREFIX = "prd_";
        settings.GEOMETRY = QSize(1000, 420);
        settings.MIN_SIZE = QSize(900, 360);
        settings.CASE_CHARS = 20;
        settings.FONT_BIG_PT = 12;
    }

    static torvi::ojson default_case(const QString& title) {
        return {{"title", title.toStdString()}, {"a", 3.0}, {"b", 4.0}};
    }

    // Stores the form in the shown case; an entry that is not a number stops the storing there.
    void form_to_case() override {
        ++stores;
        store_form();
    }

    int stores = 0;
    QLabel* lbl_err = nullptr;
    QLabel* lbl_res = nullptr;

protected:
    std::vector<torvi::ojson> _initial_cases() override { return {default_case(torvi::screen::SAMPLE_TITLE)}; }
    torvi::ojson _added_case() override { return default_case(QString("積%1").arg(case_count() + 1)); }
    std::vector<torvi::ojson> _new_file_cases() override { return {default_case("積1")}; }
    // Laid key by key over the default case; `a` and `b` must be numbers.
    torvi::ojson _convert_stored(const torvi::ojson& stored) override {
        torvi::ojson c = default_case("積1");
        for (auto it = stored.begin(); it != stored.end(); ++it) c[it.key()] = it.value();
        for (const char* k : {"a", "b"})
            if (!c[k].is_number()) throw torvi::InputError(QString("%1 が数値ではありません").arg(k));
        return c;
    }
    void _reset_file_values() override { demo_factor = 1.0; }
    void _read_file_values(const torvi::ojson& data) override {
        demo_factor = data.contains("factor") && data["factor"].is_number() ? data["factor"].get<double>() : 1.0;
    }
    void _write_file_values(torvi::ojson& data) override { data["factor"] = demo_factor; }
    // Written with the inputs first, whatever order the case holds them in.
    torvi::ojson _case_to_file(const torvi::ojson& c) override {
        torvi::ojson out = torvi::ojson::object();
        for (const char* k : {"title", "a", "b"})
            if (c.contains(k)) out[k] = c[k];
        for (auto it = c.begin(); it != c.end(); ++it)
            if (!out.contains(it.key())) out[it.key()] = it.value();
        return out;
    }

    void _build_input_area(QWidget* parent) override {
        auto* col = new QVBoxLayout(parent);
        for (const char* key : {"title", "a", "b"}) {
            auto* e = _var(key, new QLineEdit(parent));
            e->setMinimumWidth(160);
            col->addWidget(new QLabel(QString(key) == "title" ? "表題" : key, parent));
            col->addWidget(e);
        }
        col->addStretch(1);
    }
    void _build_result_area(QWidget* parent) override {
        auto* col = new QVBoxLayout(parent);
        lbl_res = new QLabel(parent);
        lbl_res->setFont(font_big_);
        lbl_err = new QLabel(parent);
        lbl_err->setStyleSheet("color:#d00000");
        col->addWidget(lbl_res);
        col->addWidget(lbl_err);
        col->addStretch(1);
    }
    void _fill_inputs() override {
        const torvi::ojson& c = case_();
        show_var("title", QString::fromStdString(c.value("title", "")));
        for (const char* k : {"a", "b"})
            show_var(k, c.contains(k) && c[k].is_number() ? torvi::qfmt_g(c[k].get<double>()) : QString());
    }
    void _recalc_body() override {
        store_form();
        lbl_err->clear();
        const double p = product(case_());
        result = {{"product", p}};
        lbl_res->setText(QString("a × b × 係数 = %1").arg(torvi::qfmt_g(p)));
    }
    void _show_input_error(const QString& message) override {
        lbl_res->clear();
        lbl_err->setText("入力エラー：" + message);
    }
    QString _report_case(const torvi::ojson& c) override {
        const double p = product(c);
        const QString title = QString::fromStdString(c.value("title", ""));
        return QString("<h2>積の計算　%1</h2>\n<p>%2</p>").arg(torvi::html_escape(title), torvi::qfmt_g(p));
    }

private:
    static double product(const torvi::ojson& c) {
        const double a = c.at("a").get<double>();
        if (a < 0) throw torvi::InputError("a は 0 以上にしてください");
        const double p = a * c.at("b").get<double>() * demo_factor;
        if (!std::isfinite(p)) throw torvi::InputError("積が大きすぎます");
        return p;
    }
    void store_form() {
        torvi::ojson& c = case_();
        c["title"] = var_text("title").trimmed().toStdString();
        for (const char* k : {"a", "b"}) {
            const auto x = torvi::parse_number(var_text(k));
            if (!x) throw torvi::InputError(QString("%1 を数値で入力してください").arg(k));
            c[k] = *x;
        }
        _refresh_case_list();
    }
};
