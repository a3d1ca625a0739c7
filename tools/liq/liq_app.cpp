/*
 * Builds the liquefaction window and moves values between its form and the shown case. An edit
 * goes through _take_edit to _apply, which copies all inputs into the case; _recalc_body then
 * takes a numeric copy, calculates, and fills the grid's computed columns, the tables, the process
 * text and the charts. liq_result is shared by these steps and is empty after a failed
 * calculation, which the charts rely on. The engine counts layers while the user sees grid rows,
 * so layer_grid_nos supplies the mapping wherever a layer is named or a result is put back in its
 * row.
 */
#include "tools/liq/liq_app.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/screen.h"
#include "core/input_error.h"
#include "core/numbers.h"
#include "core/text.h"
#include "tools/liq/liq_charts.h"
#include "tools/liq/liq_file.h"
#include "tools/liq/liq_report.h"
#include "tools/liq/liq_results.h"
#include "tools/liq/liq_tables.h"
#include "tools/liq/soil_grid.h"

namespace torvi::liq {

namespace {

QLabel* label(const QString& text, QWidget* parent, const QFont& font, const QString& color = {}) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    if (!color.isEmpty()) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor(color));
        l->setPalette(p);
    }
    return l;
}

int chars(const QWidget* w, int n) { return w->fontMetrics().horizontalAdvance(QLatin1Char('0')) * n + 10; }

QLineEdit* value_entry(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(chars(e, 9));
    return e;
}

// One check box stands for each value. sel_accels accepts the same three by exact comparison, so a
// value added here alone would be dropped on reading.
const double ACCS[] = {150.0, 200.0, 300.0};

// Registering, filling and reading the boxes all build the key here, so the three always agree.
QString acc_key(double a) { return QStringLiteral("acc") + qfmt_g(a); }

}  // namespace

LiqApp::LiqApp() {
    settings.APP_NAME = QStringLiteral("液状化判定");
    settings.WA_TITLE = QStringLiteral("液状化判定");
    settings.FILE_EXT = QStringLiteral(".liq");
    settings.FILE_TYPES = QStringLiteral("液状化判定データ (*.liq);;JSON (*.json);;すべて (*.*)");
    settings.APP_KEY = QString::fromUtf8(APP_NAME_IN_FILE);
    settings.FILE_VERSION = FILE_VERSION;
    settings.FILE_INDENT = 1;
    settings.REPORT_PREFIX = QStringLiteral("liq_");
    settings.GEOMETRY = QSize(1320, 800);
    settings.MIN_SIZE = QSize(1180, 700);
    settings.CASE_CHARS = 28;
    settings.RECALC_DELAY_MS = 300;
    settings.FONT_BIG_PT = 12;
}

void LiqApp::_setup_fonts() {
    // The frame's fonts without its list row height: the window has no tree views.
    CaseWindow::_setup_fonts();
    // Since the frame's own version is skipped, the big and the mono font have to be set here.
    font_big_ = font_bold_;
    font_big_.setPointSizeF(settings.FONT_BIG_PT);
    QString mono = font_bold_.family();
    const QStringList families = QFontDatabase::families();
    // The first installed family in this order wins; with none of them the bold font's family is
    // used.
    for (const char* f : {"BIZ UDGothic", "MS Gothic", "Noto Sans Mono CJK JP"})
        if (families.contains(QString::fromUtf8(f))) {
            mono = QString::fromUtf8(f);
            break;
        }
    font_mono_ = QFont(mono, 10);
}

std::vector<ojson> LiqApp::_initial_cases() { return {new_case(screen::SAMPLE_TITLE.toStdString())}; }

// The number is the case count plus one, so the third case becomes 液状化3. Unlike the cases made at
// start and for a new file, which carry the sample layers, this one has an empty layer list.
ojson LiqApp::_added_case() {
    ojson c = blank_case();
    c["title"] = QStringLiteral("液状化%1").arg(case_count() + 1).toStdString();
    return c;
}

std::vector<ojson> LiqApp::_new_file_cases() { return {new_case("液状化1")}; }

ojson LiqApp::_convert_stored(const ojson& stored) { return convert_stored(stored); }

ojson LiqApp::_case_to_file(const ojson& c) { return file_case(c); }

QString LiqApp::_report_page() { return REPORT_HTML(); }

QString LiqApp::_report_case(const ojson& c) { return report_block(c); }

// ---- body -------------------------------------------------------------------------------

void LiqApp::_build_body() {
    auto* body_w = new QWidget(central);
    auto* col = new QVBoxLayout(body_w);
    col->setContentsMargins(8, 0, 8, 8);
    col->setSpacing(4);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("表題"), body_w));
    ent_title = _var(QStringLiteral("title"), new QLineEdit(body_w));
    ent_title->setFixedWidth(chars(ent_title, 36));
    row->addWidget(ent_title);
    row->addSpacing(12);
    lbl_err = label(QString(), body_w, font(), FG_NG);
    lbl_err->setObjectName(QStringLiteral("lbl_err"));
    lbl_err->setTextFormat(Qt::PlainText);
    lbl_err->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Without this the label would ask for the width of its whole text, and a long message could
    // push the window wider.
    lbl_err->setMinimumWidth(1);
    row->addWidget(lbl_err, 1);
    col->addLayout(row);

    nb = new QTabWidget(body_w);
    col->addWidget(nb, 1);
    grid = new SoilGrid(font_bold_, font_small_, nb);
    grid->app_name = settings.APP_NAME;
    nb->addTab(grid, QStringLiteral("土質データ"));
    nb->addTab(build_conditions(nb), QStringLiteral("計算条件"));
    res = new LiqResults(nb, font_bold_, font_small_, font_mono_);

    // Every row of the grid, also one added later, has its four entries checked.
    for (int k = 0; k < grid->count(); ++k) _register_row(k);
    connect(grid, &SoilGrid::row_added, this, [this](int k) { _register_row(k); });
    connect(grid, &SoilGrid::edited, this, [this](const QString& key) { _changed(key); });
    connect(grid, &SoilGrid::rows_replaced, this, [this] { _changed(QStringLiteral("rows")); });
    connect(grid, &SoilGrid::row_inserted, this, [this] { row_inserted(); });
    // The zero timer puts the redraw off until the event loop runs again, after the tab change
    // itself has been handled.
    connect(nb, &QTabWidget::currentChanged, this, [this] { QTimer::singleShot(0, this, [this] { _draw_charts(); }); });
    static_cast<QVBoxLayout*>(central->layout())->addWidget(body_w, 1);
}

// Inputs made here reach the case through _var, so each key must match the one _fill_inputs and
// _apply use.
QWidget* LiqApp::build_conditions(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(10, 10, 10, 10);
    col->setSpacing(4);
    col->addWidget(label(QStringLiteral("■ 計算条件"), page, font_bold_));
    auto* g = new QGridLayout;
    g->setHorizontalSpacing(8);
    struct Row {
        const char* name;
        const char* symbol;
        const char* key;
        const char* unit;
        const char* note;
    };
    int r = 0;
    for (const Row& row : {Row{"マグニチュード", "M", "M", "", "通常 7.5"},
                           Row{"地下水位", "", "gwl", "m", "地表面からの深さ（GL−）"}}) {
        g->addWidget(new QLabel(QString::fromUtf8(row.name), page), r, 0);
        auto* sym = new QLabel(QString::fromUtf8(row.symbol), page);
        sym->setFixedWidth(chars(sym, 4));
        sym->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(sym, r, 1);
        QLineEdit* e = value_entry(page);
        g->addWidget(_var(QString::fromUtf8(row.key), e), r, 2);
        // A blank value is the engine's to name ("…を入力してください").
        number_entry(e, QString::fromUtf8(row.name) + (*row.symbol ? QStringLiteral(" ") + QString::fromUtf8(row.symbol) : QString()));
        g->addWidget(label(QString::fromUtf8(row.unit), page, font(), QStringLiteral("#666666")), r, 3);
        g->addWidget(label(QString::fromUtf8(row.note), page, font(), GRAY), r, 4);
        ++r;
    }
    g->setColumnStretch(5, 1);
    col->addLayout(g);
    col->addWidget(_var(QStringLiteral("split_gwl"),
                        new QCheckBox(QStringLiteral("有効土被り圧 σ'z を地下水位の位置で層を分けて計算する"), page)));
    QLabel* split_note = label(QStringLiteral("（チェックなし：下端が地下水位より深い層は、層全体を γ' ＝ γ − 9.8 として計算）"), page,
                               font_small_, GRAY);
    split_note->setContentsMargins(22, 0, 0, 0);
    col->addWidget(split_note);
    col->addSpacing(8);
    col->addWidget(label(QStringLiteral("■ 水平加速度"), page, font_bold_));
    col->addWidget(new QLabel(QStringLiteral("地表面における設計用水平加速度 αmax（チェックした加速度で判定します）"), page));
    auto* accs = new QHBoxLayout;
    accs->setSpacing(16);
    for (double a : ACCS) accs->addWidget(_var(acc_key(a), new QCheckBox(qfmt_g(a) + QStringLiteral(" gal"), page)));
    accs->addStretch(1);
    col->addLayout(accs);
    col->addSpacing(8);
    col->addWidget(label(QStringLiteral("■ 判定の方法"), page, font_bold_));
    for (const char* t : {"FL法：土質データの各深度で FL ＝ (τL/σ'z)/(τd/σ'z) を算定（FL ≦ 1 で液状化の可能性あり）",
                          "Dcy法：Dcy ＝ Σ γcy・H（FL ≦ 1 の層の合計）。繰返しせん断ひずみ γcy は Na と τd/σ'z から図を読み取って自動で算定",
                          "PL法：PL ＝ Σ (1 − FL)・W(z)・H、W(z) ＝ 10 − 0.5z（H：各層の層厚）",
                          "低減率 β：各層の Na と深さから β ＝ a/(b − Na)^c − d、E0 ＝ 700・N・β"}) {
        QLabel* l = label(QStringLiteral("・") + QString::fromUtf8(t), page, font(), INK);
        l->setWordWrap(true);
        l->setFixedWidth(470);
        col->addWidget(l);
    }
    col->addSpacing(8);
    QLabel* target = label(TARGET_NOTE(), page, font_small_, GRAY);
    target->setWordWrap(true);
    target->setFixedWidth(480);
    col->addWidget(target);
    col->addStretch(1);
    return page;
}

// ---- form and case ----------------------------------------------------------------------

void LiqApp::_register_row(int k) {
    static const char* const names[] = {"深度", "N 値", "γ", "Fc"};
    // QPointer turns null when an entry is deleted, so the closure kept by the rules never touches
    // a dead widget.
    std::array<QPointer<GridEntry>, 4> row;
    for (int j = 0; j < 4; ++j) row[size_t(j)] = grid->entry(k, j);
    // One non-blank text out of four puts the row in use; a wholly blank row, like the last one
    // _fill_inputs adds, is not.
    auto filled = [row] {
        for (const auto& e : row)
            if (e && !trim_blanks(e->text()).isEmpty()) return true;
        return false;
    };
    for (int j = 0; j < 4; ++j) {
        // A filled row needs its depth, N and γ; Fc may stay blank.
        NumberEntry& e = number_entry(grid->entry(k, j), QStringLiteral("土質データ No.%1 %2").arg(k + 1).arg(QString::fromUtf8(names[j])),
                                      j == 3 ? entry_rule::NUMBER : entry_rule::REQUIRED);
        e.in_use = filled;
        e.message = [k](const QString&) { return row_error(k + 1); };
    }
}

// Reads the stored texts or numbers back into the inputs. sel_accels decides the check boxes, so a
// case without an accels entry shows 150 and 200 checked, and one with an empty list shows none.
void LiqApp::_fill_inputs() {
    const ojson& c = case_();
    show_var(QStringLiteral("title"), QString::fromStdString(get_string(c, "title")));
    show_var(QStringLiteral("M"), shown_value(c, "M"));
    show_var(QStringLiteral("gwl"), shown_value(c, "gwl"));
    show_var(QStringLiteral("split_gwl"), get_bool(c, "split_gwl", false) ? QStringLiteral("1") : QStringLiteral("0"));
    const std::vector<double> sel = sel_accels(c);
    for (double a : ACCS)
        show_var(acc_key(a), std::find(sel.begin(), sel.end(), a) != sel.end() ? QStringLiteral("1") : QStringLiteral("0"));
    GridRows rows;
    if (auto it = c.find("layers"); it != c.end() && it->is_array())
        for (const auto& l : *it)
            rows.push_back({shown_value(l, "z"), shown_value(l, "N"), shown_value(l, "g"), shown_value(l, "Fc")});
    // A full grid has no blank row to type a layer beyond the limit into.
    if (int(rows.size()) < MAX_SOIL_ROWS) rows.push_back(GridRow{});
    grid->write_rows(rows);
}

// The key does not matter because _apply copies the whole form. Half-typed numbers are accepted
// too, so typing is never blocked and the recalculation reports what cannot be read.
bool LiqApp::_take_edit(const QString&) {
    // Every text is stored as typed; the numeric copy judges it.
    _apply();
    return true;
}

void LiqApp::_apply() {
    ojson& c = case_();
    c["title"] = stored_title(var_text(QStringLiteral("title"))).toStdString();
    // Kept as text, so a half-typed entry stays in the case as it is instead of being turned into
    // a number.
    c["M"] = trim_blanks(var_text(QStringLiteral("M"))).toStdString();
    c["gwl"] = trim_blanks(var_text(QStringLiteral("gwl"))).toStdString();
    c["split_gwl"] = var_text(QStringLiteral("split_gwl")) == QLatin1String("1");
    ojson accels = ojson::array();
    for (double a : ACCS)
        if (var_text(acc_key(a)) == QLatin1String("1")) accels.push_back(a);
    // With no box checked this is an empty list, not a missing key: sel_accels would answer a
    // missing key with 150 and 200, while the empty list makes parse_case ask for an acceleration.
    c["accels"] = std::move(accels);
    c["layers"] = form_layers(grid->rows_get());
    _refresh_case_list();
}

// The shown case is recognised by its address. A caller must pass that very object, since an equal
// copy would be numbered like any other case.
std::optional<QString> LiqApp::unread_error(const ojson& c) const {
    // The shown case's layers are numbered as its grid shows them; another case's as it will be.
    const std::vector<int> nos = &c == &case_() ? layer_grid_nos(grid->rows_get()) : std::vector<int>{};
    try {
        numeric_copy(c, nos);
    } catch (const InputError& e) {
        return e.message();
    }
    return std::nullopt;
}

ojson LiqApp::_case_num() const { return numeric_copy(case_(), layer_grid_nos(grid->rows_get())); }

// Stores, marks and retitles as an edit does, but calls recalc directly instead of scheduling it.
// _apply comes first because the recalculation takes its values from the case, not from the form.
void LiqApp::row_inserted() {
    guarded(this, app_name(), [this] {
        _apply();
        dirty_ = true;
        _update_title();
        recalc();
    });
}

// ---- recalculation ----------------------------------------------------------------------

void LiqApp::_err(const QString& text) {
    QStringList lines = text.split(u'\n');
    if (text.isEmpty()) lines.clear();
    lbl_err->setText(lines.join(QStringLiteral(" ／ ")));
}

void LiqApp::_recalc_body() {
    // Dropped before anything can throw, so a failed run never leaves an older result for the
    // charts to draw.
    liq_result.reset();
    const std::vector<int> nos = layer_grid_nos(grid->rows_get());
    ojson n;
    LiqResult R;
    // The views keep what they show until the new result replaces it, each written once; a
    // calculation that fails empties them.
    auto empty_views = [this] {
        grid->clear_computed();
        res->fill_judge(nullptr);
        res->fill_beta(nullptr);
    };
    try {
        n = numeric_copy(case_(), nos);
        R = calculate(n);
    } catch (const InputError& e) {
        // Only the grid columns and the two tables are emptied here; the process text and charts
        // are cleared by _show_input_error.
        empty_views();
        // The engine counts layers; the user sees grid rows.
        throw InputError(grid_message(e.message(), nos));
    } catch (...) {
        empty_views();
        throw;
    }
    liq_result = R;
    result = ojson::object();
    QStringList warn;
    for (const auto& w : R.warn) warn << QStringLiteral("※") + QString::fromStdString(w);
    // With no warnings this writes an empty text, which also removes the message of an earlier
    // error.
    _err(warn.join(u'\n'));
    std::map<int, SoilColumns> computed;
    // Results go back by grid row: if layers stand in rows 1, 2 and 4, nos is {1, 2, 4} and the
    // third result lands at index 3. The second bound keeps nos from being read past its end.
    for (size_t k = 0; k < R.rows.size() && k < nos.size(); ++k) computed[nos[k] - 1] = soil_columns(R.rows[k]);
    grid->show_computed(computed);
    res->fill_judge(&R);
    res->fill_beta(&R);
    res->set_text(process_lines(n, R));
    // recalc recolours the window once when it is done.
    draw_charts_now();
}

void LiqApp::_show_input_error(const QString& message) {
    liq_result.reset();
    grid->clear_computed();
    res->fill_judge(nullptr);
    res->fill_beta(nullptr);
    _err(QStringLiteral("入力エラー：") + message);
    res->set_text({});
    draw_charts_now();
}

void LiqApp::_draw_charts() {
    refresh([this] { draw_charts_now(); });
}

// Charts need numbers, so a case that does not convert is replaced by the default case without
// layers and with the water level at 0. Other keys, such as M and the accelerations, then come
// from new_case.
void LiqApp::draw_charts_now() {
    ojson c;
    try {
        c = _case_num();
    } catch (const std::exception&) {
        c = new_case();
        c["layers"] = ojson::array();
        c["gwl"] = 0.0;
    }
    // The result pointer is null when the last calculation failed; it points into liq_result and
    // is valid only until that is reset.
    res->draw_charts(c, liq_result ? &*liq_result : nullptr);
}

}  // namespace torvi::liq

torvi::ToolWindow* torvi_create_liq_app() { return new torvi::liq::LiqApp(); }
