#include "tools/settle/settle_app.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/screen.h"
#include "core/text.h"
#include "tools/settle/settle_chart.h"
#include "tools/settle/settle_file.h"
#include "tools/settle/settle_inputs.h"
#include "tools/settle/settle_report.h"
#include "tools/settle/settle_results.h"
#include "tools/settle/settle_view.h"

namespace torvi::settle {

SettleApp::SettleApp() {
    settings.APP_NAME = QStringLiteral("沈下量算定");
    settings.FILE_EXT = QStringLiteral(".snk");
    settings.FILE_TYPES = QStringLiteral("沈下量データ (*.snk);;JSON (*.json);;すべて (*.*)");
    settings.APP_KEY = QString::fromLatin1(APP);
    settings.FILE_VERSION = VERSION;
    settings.FILE_INDENT = 1;
    settings.REPORT_PREFIX = QStringLiteral("settle_");
    settings.WA_TITLE = QStringLiteral("即時沈下量の算定");
    settings.GEOMETRY = QSize(1280, 780);
    settings.MIN_SIZE = QSize(1150, 700);
    settings.CASE_CHARS = 28;
    settings.RECALC_DELAY_MS = 400;
    settings.FONT_BIG_PT = 13;
}

SettleApp::~SettleApp() = default;

std::vector<ojson> SettleApp::_initial_cases() { return {new_case(screen::SAMPLE_TITLE.toStdString())}; }

ojson SettleApp::_added_case() {
    // The foundation values and the soil table of the default case stay; the layers are the user's.
    ojson c = new_case("沈下" + std::to_string(case_count() + 1));
    c["layers"] = ojson::array();
    return c;
}

std::vector<ojson> SettleApp::_new_file_cases() { return {new_case("沈下1")}; }

ojson SettleApp::_convert_stored(const ojson& stored) { return case_from_file(stored); }

void SettleApp::_build_input_area(QWidget* parent) { _build_inputs(parent); }

void SettleApp::_build_result_area(QWidget* parent) { _build_results(parent); }

void SettleApp::_build_inputs(QWidget* parent) {
    auto* col = new QVBoxLayout(parent);
    col->setContentsMargins(0, 0, 0, 0);
    inputs = new SettleInputs(font_bold_, font_small_, parent);
    col->addWidget(inputs);
    for (const QString& k : input_keys()) _var(k, inputs->input(k));
    _register_entries();
    lbl_q = inputs->lbl_q;
    cb_soil = inputs->cb_soil;
    connect(inputs->btn_reset, &QPushButton::clicked, this, [this] { guarded(this, app_name(), [this] { reset_soils(); }); });
}

void SettleApp::_build_results(QWidget* parent) {
    auto* col = new QVBoxLayout(parent);
    col->setContentsMargins(8, 0, 0, 0);
    results = new SettleResults(font_bold_, font_big_, font_small_, parent);
    col->addWidget(results);
    lbl_conv = results->lbl_conv;
    lbl_cond = results->lbl_cond;
    tv_es = results->tv_es;
    tv_is = results->tv_is;
    tv_his = results->tv_his;
    cv = results->cv;
    res = results->res;
}

void SettleApp::_register_entries() {
    // The labels are the engine's names of the values, so that the window and the report say the same.
    const std::pair<const char*, const char*> foundation[] = {
        {"B", "短辺 B"}, {"L", "長辺 L"}, {"A", "基礎底面積 A"}, {"N", "支点反力 ΣN"}, {"Df", "基礎下端深度 Df"}};
    for (const auto& [key, label] : foundation) number_entry(inputs->input(QString::fromLatin1(key)), QString::fromUtf8(label), entry_rule::REQUIRED);
    for (int r = 0; r < MAX_LAYER; ++r) {
        const QString k = QString::number(r + 2);
        QWidget* z = inputs->input(QStringLiteral("z%1").arg(r));
        number_entry(z, QStringLiteral("地層 k=%1 の下端深度").arg(k));
        // A row without a depth is not calculated: its other values are not read either.
        const std::pair<const char*, const char*> rest[] = {{"n", " N値"}, {"y", " Yg"}, {"t", " St"}};
        for (const auto& [prefix, what] : rest) {
            QWidget* w = inputs->input(QString::fromLatin1(prefix) + QString::number(r));
            number_entry(w, QStringLiteral("地層 k=%1 の%2").arg(k, QString::fromUtf8(what)), entry_rule::REQUIRED).in_use =
                [z] { return !trim_blanks(entry_text(z)).isEmpty(); };
        }
    }
    for (int r = 0; r < MAX_SOIL; ++r) {
        QWidget* name = inputs->input(QStringLiteral("sn%1").arg(r));
        for (const auto& [prefix, what] : {std::pair{"sg", " γ"}, std::pair{"sv", " νs"}}) {
            QWidget* w = inputs->input(QString::fromLatin1(prefix) + QString::number(r));
            // An emptied value is stored as 0, which the engine refuses as it stands.
            number_entry(w, [name, what] { return QStringLiteral("土質定数表の「%1」の%2").arg(trim_blanks(entry_text(name)), QString::fromUtf8(what)); })
                .in_use = [name] { return !trim_blanks(entry_text(name)).isEmpty(); };
        }
    }
}

// Every entry is stored as typed (the engine reports what does not read), so every edit is taken.
bool SettleApp::_take_edit(const QString&) {
    _apply();
    return true;
}

void SettleApp::_apply() {
    apply_form(case_(), inputs->texts());
    _refresh_soil_list();
    _refresh_case_list();
}

void SettleApp::_refresh_soil_list() {
    // Rebuilding the choosers writes their texts back: not an edit.
    LoadingGuard loading(_loading);
    inputs->set_soil_names(soil_names(case_()));
}

void SettleApp::_fill_inputs() {
    inputs->show_texts(form_texts(case_()));
    _refresh_soil_list();
}

void SettleApp::reset_soils() {
    reset_soil_table(case_());
    dirty_ = true;
    _update_title();
    load_case();
}

void SettleApp::_recalc_body() {
    // The views are written once, with the new values (an input error empties them): a value
    // that stays is not laid out and painted again.
    calc_.reset();
    SettleResult r = calculate(case_());
    const ResultTexts t = result_texts(r);
    lbl_q->setText(t.q_line);
    results->show_result(t, chart_series(r));
    result = to_json(r, false);
    calc_ = std::move(r);
    // recalc recolours once its body is done; the chart paints its own colours.
    cv->update();
}

void SettleApp::_show_input_error(const QString& message) {
    calc_.reset();
    lbl_q->clear();
    results->show_error(message);
}

void SettleApp::_draw_chart() {
    refresh([this] { cv->update(); });
}

QString SettleApp::_report_page() { return REPORT_HTML; }

QString SettleApp::_report_case(const ojson& c) { return report_case(c); }

}  // namespace torvi::settle

torvi::ToolWindow* torvi_create_settle_app() { return new torvi::settle::SettleApp(); }
