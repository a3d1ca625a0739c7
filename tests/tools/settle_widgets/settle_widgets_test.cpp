// The settlement window's widgets offscreen: the input area filled from a case and read back, the
// soil choosers following the table, the result area with its styled history, and the chart at
// two sizes. Screenshots go to <build>/screenshots.
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include "tests/support/test_support.h"
#include "tools/settle/settle_calc.h"
#include "tools/settle/settle_chart.h"
#include "tools/settle/settle_inputs.h"
#include "tools/settle/settle_results.h"
#include "tools/settle/settle_view.h"

using namespace torvi;
using namespace torvi::settle;

namespace {

QFont with(double pt, bool bold) {
    QFont f;
    f.setPointSizeF(pt);
    f.setBold(bold);
    return f;
}

// Counts the pixels of one colour (to within a small tolerance) in an image.
int pixels_near(const QImage& img, const QColor& c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) < 24 && std::abs(p.green() - c.green()) < 24 && std::abs(p.blue() - c.blue()) < 24)
                ++n;
        }
    return n;
}

}  // namespace

class SettleWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void inputs_fill_and_read_back();
    void soil_chooser_keeps_a_removed_name();
    void results_show_and_error();
    void chart_at_two_sizes();
};

void SettleWidgetsTest::inputs_fill_and_read_back() {
    SettleInputs in(with(10, true), with(9, false));
    in.resize(520, 760);
    const ojson c = new_case("サンプル");
    in.set_soil_names(soil_names(c));
    in.show_texts(form_texts(c));
    for (const QString& k : input_keys()) QVERIFY2(in.input(k), qPrintable(k));
    QCOMPARE(in.text("B"), QStringLiteral("29.2"));
    QCOMPARE(in.text("N"), QStringLiteral("227584"));
    QCOMPARE(in.text("s0"), QStringLiteral("砂礫"));
    QCOMPARE(in.text("y0"), QStringLiteral("1.3"));
    QCOMPARE(in.text("t1"), QStringLiteral("1.0"));
    QCOMPARE(in.text("z4"), QString());
    QCOMPARE(in.text("sn12"), QStringLiteral("軽石"));
    QCOMPARE(in.text("sv12"), QStringLiteral("0"));
    QCOMPARE(in.text("sn13"), QString());
    QCOMPARE(in.layer_note->text(), QStringLiteral("※地層k=1は基礎下端。下端深度が空欄の行は計算対象外。"));
    // The form read back gives the case as texts with the same values.
    ojson back = c;
    apply_form(back, in.texts());
    QCOMPARE(back["layers"].size(), size_t(4));
    QCOMPARE(QString::fromStdString(back["layers"][3]["soil"].get<std::string>()), QStringLiteral("シルト質細砂"));
    QCOMPARE(calculate(back).result.dc_mm, calculate(c).result.dc_mm);
    in.lbl_q->setText(result_texts(calculate(c)).q_line);
    QVERIFY(in.grab().save(test::screenshot_path("settle_inputs_conditions.png")));
    in.nb->setCurrentIndex(1);
    QVERIFY(in.grab().save(test::screenshot_path("settle_inputs_soils.png")));
}

void SettleWidgetsTest::soil_chooser_keeps_a_removed_name() {
    SettleInputs in(with(10, true), with(9, false));
    ojson c = new_case();
    in.set_soil_names(soil_names(c));
    in.show_texts(form_texts(c));
    QCOMPARE(in.cb_soil[0]->count(), 14);  // the empty entry and the 13 names
    FormTexts f = in.texts();
    f["sn8"] = "";  // 砂礫 leaves the table
    apply_form(c, f);
    in.set_soil_names(soil_names(c));
    for (QComboBox* b : in.cb_soil) {
        const bool shows = b->currentText() == QStringLiteral("砂礫");
        QCOMPARE(b->findText(QStringLiteral("砂礫")) >= 0, shows);
    }
    QCOMPARE(in.cb_soil[0]->currentText(), QStringLiteral("砂礫"));
    QCOMPARE(in.cb_soil[1]->findText(QStringLiteral("砂礫")), -1);
    QCOMPARE(in.cb_soil[1]->count(), 13);
    // Once the layer takes another name, the removed one is gone from its list too.
    in.cb_soil[0]->setCurrentText(QStringLiteral("細砂"));
    in.set_soil_names(soil_names(c));
    QCOMPARE(in.cb_soil[0]->findText(QStringLiteral("砂礫")), -1);
}

void SettleWidgetsTest::results_show_and_error() {
    SettleResults res(with(10, true), with(13, true), with(9, false));
    res.resize(860, 700);
    const SettleResult r = calculate(new_case());
    res.show_result(result_texts(r), chart_series(r));
    QCOMPARE(res.tv_es->topLevelItemCount(), 4);
    QCOMPARE(res.tv_is->topLevelItemCount(), 4);
    QCOMPARE(res.tv_his->topLevelItemCount(), int(r.iters.size() * 4));
    QCOMPARE(res.tv_his->topLevelItem(0)->text(0), QStringLiteral("初回"));
    QCOMPARE(res.tv_his->topLevelItem(0)->text(2), QStringLiteral("-"));
    QCOMPARE(res.tv_his->topLevelItem(0)->text(6), QStringLiteral("-"));
    const int n = res.tv_his->topLevelItemCount();
    QCOMPARE(res.tv_his->topLevelItem(n - 1)->background(3).color(), QColor(KEY_BG));
    QCOMPARE(res.tv_his->topLevelItem(n - 4)->data(0, Qt::UserRole).toString(), QStringLiteral("last"));
    QCOMPARE(res.tv_his->topLevelItem(4)->data(0, Qt::UserRole).toString(), QStringLiteral("band"));
    QCOMPARE(res.tv_his->topLevelItem(4)->background(0).color(), QColor(BAND_BG));
    QCOMPARE(res.res.at({"d", "c"})->text(), result_texts(r).d[0]);
    QVERIFY(!res.res.at({"kv", "avg"})->text().isEmpty());
    QVERIFY(res.lbl_conv->text().startsWith(QStringLiteral("収束回数")));
    QVERIFY(res.cv->series().has_value());
    res.show();
    for (int t = 0; t < 3; ++t) {
        res.nb->setCurrentIndex(t);
        QVERIFY(res.grab().save(test::screenshot_path(QStringLiteral("settle_results_tab%1.png").arg(t + 1))));
    }
    // An error: the message after "入力エラー：", shown literally, everything else empty.
    res.show_error(QStringLiteral("地層 k=2 の土質分類「<b>x</b>」が土質定数表にありません"));
    QCOMPARE(res.lbl_conv->text(), QStringLiteral("入力エラー：地層 k=2 の土質分類「<b>x</b>」が土質定数表にありません"));
    QCOMPARE(res.lbl_conv->textFormat(), Qt::PlainText);
    QCOMPARE(res.tv_his->topLevelItemCount(), 0);
    QVERIFY(res.res.at({"d", "c"})->text().isEmpty());
    QVERIFY(res.lbl_cond->text().isEmpty());
    QVERIFY(!res.cv->series().has_value());
}

// The plot box follows the canvas: the series colours are drawn further right on a wider canvas,
// and below 400 × 300 px the plot keeps its least size.
void SettleWidgetsTest::chart_at_two_sizes() {
    const SettleResult r = calculate(new_case());
    SettleChart cv;
    cv.set_series(chart_series(r));
    auto rightmost = [](const QImage& img, const QColor& c) {
        int x_max = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor p = img.pixelColor(x, y);
                if (std::abs(p.red() - c.red()) < 30 && std::abs(p.green() - c.green()) < 30 && std::abs(p.blue() - c.blue()) < 30)
                    x_max = std::max(x_max, x);
            }
        return x_max;
    };
    cv.resize(520, 340);
    const QImage small = cv.grab().toImage();
    QVERIFY(small.save(test::screenshot_path("settle_chart_520x340.png")));
    cv.resize(900, 560);
    const QImage big = cv.grab().toImage();
    QVERIFY(big.save(test::screenshot_path("settle_chart_900x560.png")));
    const QColor blue("#1a4fb4"), red("#c03030");
    QVERIFY(pixels_near(small, blue) > 50);
    QVERIFY(pixels_near(small, red) > 50);
    // The last point lies at x1 = W − 30.
    QVERIFY(std::abs(rightmost(small, blue) - (520 - 30)) <= 4);
    QVERIFY(std::abs(rightmost(big, blue) - (900 - 30)) <= 4);

    cv.set_series(std::nullopt);
    const QImage empty = cv.grab().toImage();
    QCOMPARE(pixels_near(empty, QColor(Qt::white)), empty.width() * empty.height());
}

QTEST_MAIN(SettleWidgetsTest)
#include "settle_widgets_test.moc"
