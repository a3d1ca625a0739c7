/*
 * Builds the result pages of a tab widget once and refills them after each calculation. The
 * constructor creates the tables, the text view and five chart canvases, and files each canvas
 * under a key. The fill methods then replace table cells, `set_text` replaces the calculation
 * steps, and `draw_charts` finds the canvases by the same keys. A null result stands for "nothing
 * calculated": the tables are emptied, while the charts are still drawn from specs made without a
 * result.
 */
#include "tools/liq/liq_results.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "tools/liq/cell_table.h"
#include "tools/liq/liq_canvas.h"
#include "tools/liq/liq_charts.h"
#include "tools/liq/liq_tables.h"

namespace torvi::liq {

namespace {

QLabel* gray_note(const QString& text, const QFont& small, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(small);
    QPalette p = l->palette();
    // Only the text colour role is changed, on a copy of the label's own palette, so its other
    // colours stay as they were.
    p.setColor(QPalette::WindowText, QColor(GRAY));
    l->setPalette(p);
    return l;
}

// Tabs appear in the order of these calls, so the order of the blocks in the constructor is the
// order the user sees.
QWidget* page(QTabWidget* nb, const QString& name) {
    auto* w = new QWidget(nb);
    nb->addTab(w, name);
    return w;
}

}  // namespace

LiqResults::LiqResults(QTabWidget* nb, const QFont& bold, const QFont& small, const QFont& mono)
    : QObject(nb), bold_(bold), small_(small) {
    // Creates a canvas, names it after its key ("cvs_prof") and registers it in `cvs`. A chart
    // made without this helper would be missing when `draw_charts` looks it up.
    auto canvas = [&](const QString& key, QWidget* parent) {
        auto* c = new plot::ChartCanvas(parent);
        c->setObjectName(QStringLiteral("cvs_") + key);
        cvs[key] = c;
        return c;
    };

    QWidget* judge = page(nb, QStringLiteral("判定一覧"));
    auto* jrow = new QHBoxLayout(judge);
    jrow->setContentsMargins(6, 6, 6, 6);
    jrow->setSpacing(8);
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    jd = new CellTable(judge);
    jd->setObjectName(QStringLiteral("jd"));
    // The table takes the spare height and the note below keeps its natural size; in the row, the
    // chart takes the spare width.
    left->addWidget(jd, 1);
    left->addWidget(gray_note(QStringLiteral("色付きの欄：FL ≦ 1（液状化の可能性あり）。γcy：Na と τd/σ'z から図を読み取った値\n"
                                             "（( ) は FL＞1 の参考値、<0.5：0.5% 未満、≧8：8% 以上）。τd/σ'z は「計算過程」に表示"),
                              small_, judge));
    jrow->addLayout(left);
    jrow->addWidget(canvas(QStringLiteral("prof"), judge), 1);

    QWidget* steps = page(nb, QStringLiteral("計算過程"));
    auto* scol = new QVBoxLayout(steps);
    scol->setContentsMargins(6, 6, 6, 6);
    txt = new QPlainTextEdit(steps);
    txt->setObjectName(QStringLiteral("txt"));
    txt->setReadOnly(true);
    txt->setFrameShape(QFrame::NoFrame);
    txt->setFont(mono);
    txt->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Formula lines may have no spaces to break at, so wrapping is allowed at any character.
    txt->setWordWrapMode(QTextOption::WrapAnywhere);
    // Inner margins of 8 x 6 px: the document margin is one value for all sides.
    txt->document()->setDocumentMargin(7);
    QPalette tp = txt->palette();
    tp.setColor(QPalette::Base, Qt::white);
    txt->setPalette(tp);
    // A bar that is always present keeps the wrapping width constant, whether the text is short or
    // long.
    txt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scol->addWidget(txt);

    // Three pages that differ only in key and tab name; each holds a single chart.
    for (auto [key, name] : {std::pair{"resist", "液状化抵抗比"}, {"gcy", "γcy"}, {"dnf", "ΔNf"}}) {
        QWidget* w = page(nb, QString::fromUtf8(name));
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(6, 6, 6, 6);
        l->addWidget(canvas(QString::fromUtf8(key), w));
    }

    QWidget* beta = page(nb, QStringLiteral("低減率β"));
    auto* brow = new QHBoxLayout(beta);
    brow->setContentsMargins(6, 6, 6, 6);
    brow->setSpacing(8);
    auto* bleft = new QVBoxLayout;
    bleft->setSpacing(0);
    bt = new CellTable(beta);
    bt->setObjectName(QStringLiteral("bt"));
    bleft->addWidget(bt, 1);
    bleft->addSpacing(8);
    bt_coef = new CellTable(beta);
    bt_coef->setObjectName(QStringLiteral("bt_coef"));
    bt_coef->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The coefficients are constant, so this table is filled here and `fill_beta` leaves it alone.
    // The cells must be set before the next line, which fixes the height to the size hint they
    // produce; with all rows showing, the scroll bar can stay off.
    bt_coef->set_cells(coef_cells(), small_, bold_);
    bt_coef->setFixedHeight(bt_coef->cell_frame()->sizeHint().height());
    bleft->addWidget(bt_coef);
    bleft->addSpacing(4);
    bleft->addWidget(gray_note(QStringLiteral("β ＝ a/(b − Na)^c − d（0 ≦ β ≦ 1、Na ≧ b は β ＝ 1）、E0 ＝ 700・N・β\n"
                                              "孔内水平載荷試験（LLT）の E0 と比較し、小さい方を採用してください。"),
                               small_, beta));
    brow->addLayout(bleft);
    brow->addWidget(canvas(QStringLiteral("beta"), beta), 1);
}

void LiqResults::fill_judge(const LiqResult* R) {
    // An empty cell list clears the rows of the previous calculation, so stale values do not
    // remain on screen.
    if (R == nullptr) jd->set_cells({}, small_, bold_);
    else jd->set_cells(judge_cells(*R), small_, bold_);
}

void LiqResults::fill_beta(const LiqResult* R) {
    if (R == nullptr) bt->set_cells({}, small_, bold_);
    else bt->set_cells(beta_cells(*R), small_, bold_);
}

void LiqResults::set_text(const QStringList& lines) { txt->setPlainText(lines.join(u'\n')); }

void LiqResults::draw_charts(const ojson& c, const LiqResult* R) {
    // `at` throws for a key that the constructor did not register, so keys must be changed in both
    // places. Only the profile also takes the case, which lets it draw soil data when there is no
    // result.
    plot::draw_canvas(cvs.at(QStringLiteral("prof")), spec_profile(c, R), bold_, small_);
    plot::draw_canvas(cvs.at(QStringLiteral("resist")), spec_resist(R), bold_, small_);
    plot::draw_canvas(cvs.at(QStringLiteral("gcy")), spec_gcy(R), bold_, small_);
    plot::draw_canvas(cvs.at(QStringLiteral("dnf")), spec_dnf(R), bold_, small_);
    plot::draw_canvas(cvs.at(QStringLiteral("beta")), spec_beta(R), bold_, small_);
}

}  // namespace torvi::liq
