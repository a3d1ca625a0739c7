// The slab window's result panel: the bending grid, the second grid of shear, thickness,
// deflection and bar ratio, the overall verdict and the messages, and the 計算過程 tab.
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "common/conditions/judge.h"
#include "common/guard.h"
#include "common/theme.h"
#include "core/numbers.h"
#include "tools/slab/slab_app.h"
#include "tools/slab/slab_results.h"

namespace torvi::slab {

namespace {

QString f(double x, int decimals) { return QString::fromStdString(fmt_fixed(x, decimals)); }
QString q(const std::string& s) { return QString::fromStdString(s); }
// A string_view need not end in a null character, so its length is passed along.
QString q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// These texts are both the row labels and half of the key into `cell`. _show_results finds the
// labels by the same literals, so a text changed here must be changed there too. Rows 2 and 3 are
// treated as the bar rows by index when the grid is built.
const char* const BEND_ROWS[] = {"M", "at", "上端筋", "下端筋", "検定比"};
const char* const BEND_UNITS[] = {"kN.m", "mm2", "", "", ""};
struct Item {
    const char* name;
    const char* unit;
};
// The names are the keys of `val`, `rule` and `verdict`, and the `put` calls in _show_results must
// spell them identically.
const Item ITEMS[] = {{"せん断力 Q", "kN"}, {"せん断応力度", "N/mm²"}, {"必要スラブ厚", "mm"}, {"t / Lx", ""},
                      {"変位量 δ", "mm"},   {"δ / Lx", ""},         {"鉄筋比 pt 短辺", "%"}, {"鉄筋比 pt 長辺", "%"}};

void colour(QLabel* l, const QString& c) {
    theme::set_style_sheet(l, QStringLiteral("background: white; color: %1; padding: 1px 4px").arg(c));
}

}  // namespace

// Creates the labels once and stores them in `cell`, `val`, `rule`, `verdict` and `lbl_judge`;
// later updates change just their text and colour. It must therefore run before _clear_cells or
// _show_results, which use the stored pointers without a null check.
void SlabApp::_build_result_panel(QWidget* parent) {
    parent->setAutoFillBackground(true);
    QPalette pal = parent->palette();
    pal.setColor(QPalette::Window, Qt::white);
    parent->setPalette(pal);
    auto* col = new QVBoxLayout(parent);
    col->setContentsMargins(8, 4, 8, 4);

    auto* head = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("検討結果"), parent);
    title->setFont(font_bold_);
    head->addWidget(title);
    head->addStretch(1);
    lnk_ratio = link(parent, QStringLiteral("検定比一覧"));
    connect(lnk_ratio, &QPushButton::clicked, this, [this] { guarded(this, APP_NAME, [this] { show_ratio_list(); }); });
    head->addWidget(lnk_ratio);
    auto* total = new QLabel(QStringLiteral("総合判定"), parent);
    total->setStyleSheet(QStringLiteral("color: #666"));
    head->addWidget(total);
    lbl_judge = new QLabel(parent);
    // QFont::pointSizeF() is -1 for a font sized in pixels, which is how the two branches below
    // are told apart.
    QFont fj = font_bold_;
    // The compact fonts are sized in pixels: 4 points are 16/3 pixels at 96 dpi.
    if (fj.pointSizeF() > 0) fj.setPointSizeF(fj.pointSizeF() + 4);
    else fj.setPixelSize(fj.pixelSize() + 5);
    lbl_judge->setFont(fj);
    // Room for four digits keeps the heading from shifting when the verdict changes between empty,
    // OK and NG.
    lbl_judge->setMinimumWidth(QFontMetrics(fj).horizontalAdvance(QStringLiteral("0000")));
    lbl_judge->setAlignment(Qt::AlignCenter);
    head->addWidget(lbl_judge);
    col->addLayout(head);

    auto heading = [&](const QString& text) {
        auto* l = new QLabel(text, parent);
        l->setFont(font_bold_);
        col->addWidget(l);
    };
    // Adds the frame to the column at once, so the order of the heading and grid_frame calls is
    // the order on screen.
    auto grid_frame = [&] {
        auto* fr = new QFrame(parent);
        fr->setAutoFillBackground(true);
        QPalette p = fr->palette();
        p.setColor(QPalette::Window, QColor(BG_RESULT));
        fr->setPalette(p);
        auto* g = new QGridLayout(fr);
        g->setContentsMargins(6, 4, 6, 4);
        g->setSpacing(2);
        col->addWidget(fr);
        return g;
    };
    auto white = [&](Qt::Alignment a) {
        auto* l = new QLabel(parent);
        l->setAlignment(a | Qt::AlignVCenter);
        colour(l, QStringLiteral("black"));
        return l;
    };

    heading(QStringLiteral("◆ 曲げ・配筋"));
    {
        QGridLayout* g = grid_frame();
        // A long two-layer text sets the minimum column width, so ordinary bar texts do not make
        // the columns jump between results.
        const int w = QFontMetrics(font()).horizontalAdvance(QStringLiteral("1段 2-D16D19@200")) + 12;
        for (int i = 0; i < 4; ++i) {
            // The label starts under `parent`; addWidget moves it under the frame, because the
            // grid is the frame's layout.
            auto* h = new QLabel(q(POSITIONS[size_t(i)]), parent);
            h->setAlignment(Qt::AlignCenter);
            g->addWidget(h, 0, i + 1);
            g->setColumnMinimumWidth(i + 1, w);
            g->setColumnStretch(i + 1, 1);
        }
        for (int r = 0; r < 5; ++r) {
            const QString row = QString::fromUtf8(BEND_ROWS[r]);
            auto* name = new QLabel(row, parent);
            g->addWidget(name, r + 1, 0);
            const bool bars = r == 2 || r == 3;
            for (int i = 0; i < 4; ++i) {
                QLabel* c = white(bars ? Qt::AlignHCenter : Qt::AlignRight);
                // Bar cells hold two lines, either two layers or a bar above its spacing, so the
                // height for both is reserved even while the cell is empty.
                if (bars) c->setMinimumHeight(2 * QFontMetrics(c->font()).height() + 4);
                cell[{row, q(POSITIONS[size_t(i)])}] = c;
                g->addWidget(c, r + 1, i + 1);
            }
            auto* unit = new QLabel(QString::fromUtf8(BEND_UNITS[r]), parent);
            unit->setStyleSheet(QStringLiteral("color: #666"));
            g->addWidget(unit, r + 1, 5);
        }
    }
    heading(QStringLiteral("◆ せん断・スラブ厚・たわみ・鉄筋比"));
    {
        QGridLayout* g = grid_frame();
        const QStringList heads = {QStringLiteral("検討項目"), QStringLiteral("値"), QString(), QStringLiteral("規定"), QStringLiteral("判定")};
        for (int i = 0; i < heads.size(); ++i) {
            auto* h = new QLabel(heads[i], parent);
            h->setStyleSheet(QStringLiteral("color: #555"));
            g->addWidget(h, 0, i);
        }
        const int digit = QFontMetrics(font()).horizontalAdvance(QLatin1Char('0'));
        // Row 0 holds the headings.
        int r = 1;
        for (const Item& it : ITEMS) {
            const QString name = QString::fromUtf8(it.name);
            g->addWidget(new QLabel(name, parent), r, 0);
            QLabel* v = white(Qt::AlignRight);
            v->setMinimumWidth(9 * digit + 8);
            g->addWidget(v, r, 1);
            auto* unit = new QLabel(QString::fromUtf8(it.unit), parent);
            unit->setStyleSheet(QStringLiteral("color: #666"));
            g->addWidget(unit, r, 2);
            auto* ru = new QLabel(parent);
            g->addWidget(ru, r, 3);
            QLabel* ju = white(Qt::AlignHCenter);
            ju->setMinimumWidth(4 * digit + 8);
            g->addWidget(ju, r, 4);
            val[name] = v;
            rule[name] = ru;
            verdict[name] = ju;
            ++r;
        }
        // The rule column takes the spare width, as its texts vary most in length.
        g->setColumnStretch(3, 1);
    }
    heading(QStringLiteral("◆ メッセージ"));
    txt_info = new QTextEdit(parent);
    txt_info->setReadOnly(true);
    txt_info->setLineWrapMode(QTextEdit::WidgetWidth);
    txt_info->setMinimumHeight(4 * QFontMetrics(font()).lineSpacing() + 8);
    txt_info->setMinimumWidth(36 * QFontMetrics(font()).horizontalAdvance(QLatin1Char('0')));
    // The stretch of 1 gives the spare height of the panel to the messages.
    col->addWidget(txt_info, 1);
}

void SlabApp::_clear_results() {
    _clear_cells();
    txt_info->clear();
    txt_steps->clear();
}

// Resets colours as well as texts, so a red value of the previous result cannot carry over to the
// next one.
void SlabApp::_clear_cells() {
    for (auto& [k, c] : cell) {
        c->clear();
        colour(c, QStringLiteral("black"));
    }
    for (auto* m : {&val, &rule, &verdict})
        for (auto& [k, c] : *m) {
            c->clear();
            // The rule labels are plain ones, not made by `white`, so giving them the cell style
            // would add a white box.
            if (m != &rule) colour(c, QStringLiteral("black"));
        }
    lbl_judge->clear();
    theme::set_style_sheet(lbl_judge, QStringLiteral("color: black"));
}

void SlabApp::_judge_cell(QLabel* c, bool ok) {
    c->setText(ok ? QStringLiteral("OK") : QStringLiteral("NG"));
    colour(c, ok ? QStringLiteral("black") : FG_NG);
}

// Each text is escaped before it is placed in the HTML, so a message with "<" or "&" shows as
// written. Lines tagged "ng" are coloured; any other tag leaves the line plain.
void SlabApp::_set_info(const std::vector<std::pair<QString, QString>>& lines) {
    QStringList html;
    for (const auto& [text, tag] : lines) {
        const QString t = text.toHtmlEscaped();
        html << (tag == QLatin1String("ng") ? QStringLiteral("<span style=\"color:%1\">%2</span>").arg(FG_NG, t) : t);
    }
    txt_info->setHtml(html.join(QStringLiteral("<br>")));
}

// Widens the window when its content asks for more than it has, and never narrows it. The height
// stays, and a maximised or minimised window is left alone.
void SlabApp::_fit_width() {
    try {
        if (isMaximized() || isMinimized() || width() <= 1) return;
        const int want = sizeHint().width();
        if (want > width()) resize(want, height());
    } catch (const std::exception&) {
        // A window that cannot be resized keeps its size.
    }
}

// Clears the cells first, then fills them from the result. The clearing matters because rows
// without a verdict do not write their verdict cell, which would otherwise keep its old text.
void SlabApp::_show_results(const SlabResult& R) {
    refresh([&] {
        // The two texts are replaced as a whole below.
        _clear_cells();
        const SlabInput c = shown();
        const QString black = QStringLiteral("black");
        for (size_t i = 0; i < R.pos.size(); ++i) {
            const PosResult& P = R.pos[i];
            const QString pos = q(POSITIONS[i]);
            cell[{QStringLiteral("M"), pos}]->setText(f(P.M, 1));
            cell[{QStringLiteral("at"), pos}]->setText(f(P.at, 0));
            QLabel* ratio = cell[{QStringLiteral("検定比"), pos}];
            // With no bar area there is no meaningful ratio, so a dash is shown; the colour still
            // follows P.ok.
            ratio->setText(P.as_ == 0 ? QStringLiteral("—") : f(P.ratio, 2));
            colour(ratio, P.ok ? black : FG_NG);
            QString bars;
            // The order of the tests matters: a spacing of 0 or less means no workable arrangement
            // and wins over the layer texts. A value in dt2 marks a second layer. Otherwise n = 2,
            // bar D13 and spacing 200 give "2-D13" above "@200", and n = 1 drops the "2-" prefix.
            if (P.spacing <= 0) bars = QStringLiteral("不足");
            else if (P.dt2) bars = QStringLiteral("1段 ") + q(P.lab1) + QStringLiteral("\n2段 ") + q(P.lab2);
            else
                bars = (P.n > 1 ? QString::number(P.n) + QLatin1Char('-') : QString()) + q(P.bar) + QStringLiteral("\n@") +
                       QString::number(trunc_to_int(P.spacing));
            // Each position has its bars on one side, so the text goes to that row and the
            // opposite cell is emptied.
            const bool top = P.side == "上端";
            QLabel* b = cell[{top ? QStringLiteral("上端筋") : QStringLiteral("下端筋"), pos}];
            b->setText(bars);
            colour(b, P.spacing <= 0 ? FG_NG : black);
            cell[{top ? QStringLiteral("下端筋") : QStringLiteral("上端筋"), pos}]->clear();
        }
        // Fills one row of the second grid. An `ok` of nullopt means the row has no verdict, and
        // its cell stays blank.
        auto put = [&](const char* name, const QString& value, bool red, const QString& rule_text,
                       std::optional<bool> ok) {
            const QString n = QString::fromUtf8(name);
            val[n]->setText(value);
            colour(val[n], red ? FG_NG : black);
            rule[n]->setText(rule_text);
            if (ok) _judge_cell(verdict[n], *ok);
        };
        // The value is the larger of the two shears. The rule column lists both, but leaves out
        // the long side when Qy is 0.
        put("せん断力 Q", f(std::max(R.Qx, R.Qy), 1), false,
            QStringLiteral("短辺 ") + f(R.Qx, 1) + (R.Qy > 0 ? QStringLiteral("／長辺 ") + f(R.Qy, 1) : QString()), std::nullopt);
        // The verdict is taken from the calculation's list of checks by its exact name. If that
        // name is not in the list, the row shows NG, so renaming the check means changing this
        // text too.
        bool shear_ok = false;
        for (const auto& [name, ok] : R.checks)
            if (name == "せん断 τmax≦fs") shear_ok = ok;
        put("せん断応力度", f(R.tau, 2), !shear_ok,
            (R.tau <= R.fs ? QStringLiteral("≦ fs ") : QStringLiteral("> fs ")) + f(R.fs, 2) +
                (R.alpha_s != 1 ? QStringLiteral("（α=") + qfmt_g(R.alpha_s) + QStringLiteral("）") : QString()),
            shear_ok);
        put("必要スラブ厚", f(R.t_req, 0), !R.t_ok,
            (R.t_ok ? QStringLiteral("≦ ") : QStringLiteral("> ")) + QStringLiteral("t＝") + f(c.t, 0), R.t_ok);
        put("t / Lx", q(R.tl_str), false, R.tl_omit ? QStringLiteral("たわみ検討省略可") : QStringLiteral("要たわみ検討"), std::nullopt);
        // A deflection beyond the limit still passes when t/Lx allows the check to be omitted.
        // With delta_ok false and tl_omit true the row reads "> 1/250（t/Lx で OK）" and its verdict
        // is OK.
        const bool d_ok = R.delta_ok || R.tl_omit;
        put("変位量 δ", f(R.delta, 2), !d_ok, QString(), std::nullopt);
        put("δ / Lx", q(R.delta_ratio), !d_ok,
            (R.delta_ok ? QStringLiteral("≦ ") : QStringLiteral("> ")) + QStringLiteral("1/250") +
                (!R.delta_ok && R.tl_omit ? QStringLiteral("（t/Lx で OK）") : QString()),
            d_ok);
        // pt is a fraction and is shown in percent: 0.0025 appears as 0.25 with "≧ 0.20" and OK.
        // The limit 0.002 is tested on the unrounded fraction, so the verdict does not depend on
        // the two decimals shown.
        for (auto [name, pt] : {std::pair{"鉄筋比 pt 短辺", R.pt_x}, std::pair{"鉄筋比 pt 長辺", R.pt_y}})
            put(name, f(pt * 100, 2), pt < 0.002, pt >= 0.002 ? QStringLiteral("≧ 0.20") : QStringLiteral("< 0.20"), pt >= 0.002);
        lbl_judge->setText(R.all_ok ? QStringLiteral("OK") : QStringLiteral("NG"));
        lbl_judge->setStyleSheet(QStringLiteral("color: %1").arg(R.all_ok ? QStringLiteral("#23476B") : FG_NG));
        _set_info(info_lines(R));
        _set_detail(R);
        lbl_grade->setText(_used_grades(c));
    });
    // Runs once control is back in the event loop, when the new texts can count in the size hint.
    // Passing `this` as context drops the call if the window is destroyed first.
    QTimer::singleShot(0, this, [this] { _fit_width(); });
}

void SlabApp::_set_detail(const SlabResult& R) { txt_steps->setPlainText(detail_text(shown(), R)); }

}  // namespace torvi::slab
