// The crane window's result views offscreen: the check table, the reaction lines, the steps by
// span and the jump controls; the charts through the primitives their canvases record (no
// pixels); the moving-load simulation and its playback; texts of the case shown as typed; and
// screenshots of every result tab for people to look at.
#include <algorithm>
#include <memory>
#include <set>

#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

#include "common/conditions/judge.h"
#include "common/theme.h"
#include "core/numbers.h"
#include "tests/support/test_support.h"
#include "tools/crane/crane_app.h"

using namespace torvi;
using namespace torvi::crane;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }
QString painted(const char* c) { return theme::map_color(QColor(QString::fromUtf8(c))).name(); }

std::vector<DrawOp> texts(const ChartCanvas* cv) {
    std::vector<DrawOp> out;
    for (const DrawOp& op : cv->ops())
        if (op.kind == DrawOp::Text) out.push_back(op);
    return out;
}
QStringList texts_of(const ChartCanvas* cv, const QString& color = {}, const QString& anchor = {}) {
    QStringList out;
    for (const DrawOp& op : texts(cv))
        if ((color.isEmpty() || op.color == color) && (anchor.isEmpty() || op.anchor == anchor)) out << op.text;
    return out;
}
std::vector<DrawOp> polys(const ChartCanvas* cv, const QString& fill) {
    std::vector<DrawOp> out;
    for (const DrawOp& op : cv->ops())
        if (op.kind == DrawOp::Polygon && op.color == fill) out.push_back(op);
    return out;
}
std::vector<DrawOp> lines(const ChartCanvas* cv, const QString& color, double width) {
    std::vector<DrawOp> out;
    for (const DrawOp& op : cv->ops())
        if (op.kind == DrawOp::Line && op.color == color && op.width == width) out.push_back(op);
    return out;
}
// The y of the zero line: where the value label "0" stands.
double zero_y(const ChartCanvas* cv) {
    for (const DrawOp& op : texts(cv))
        if (op.anchor == QLatin1String("e") && op.text == QLatin1String("0")) return op.pts[0].y();
    return -1;
}
double max_y(const std::vector<DrawOp>& ops) {
    double y = -1e9;
    for (const DrawOp& op : ops)
        for (const QPointF& p : op.pts) y = std::max(y, p.y());
    return y;
}
double min_y(const std::vector<DrawOp>& ops) {
    double y = 1e9;
    for (const DrawOp& op : ops)
        for (const QPointF& p : op.pts) y = std::min(y, p.y());
    return y;
}

// Three spans of 6, 8 and 6 m, two weak-axis supports in the middle span and one in each other,
// the left end fixed; axis names Y1 … Y4.
ojson three_spans(bool fix_R = false) {
    ojson c = sample_case();
    c["title"] = "三スパン";
    ojson spans = ojson::array();
    const double Ls[] = {6.0, 8.0, 6.0};
    const int ns[] = {1, 2, 1};
    for (int k = 0; k < 3; ++k) {
        ojson s = c["spans"][0];
        s["L"] = Ls[k];
        s["n"] = ns[k];
        spans.push_back(s);
    }
    c["spans"] = spans;
    c["axes"] = ojson::array({"Y1", "Y2", "Y3", "Y4"});
    c["fix_L"] = true;
    c["fix_R"] = fix_R;
    return c;
}

}  // namespace

class CraneViewsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempSettings> home;
    std::unique_ptr<CraneApp> w;

    // The window on the given cases (none: the sample), shown on 断面算定 so that it calculates.
    CraneApp& open(std::vector<ojson> cases = {}) {
        w = std::make_unique<CraneApp>();
        w->init({});
        // No tick runs by itself: the tests call the ticks.
        w->tick_ms = 1000000;
        if (!cases.empty()) {
            w->cases = std::move(cases);
            w->set_idx(0);
            w->load_case();
        }
        w->resize(1180, 720);
        w->show();
        w->nb->setCurrentIndex(3);
        return *w;
    }
    // The check table's cells by grid position, with their spans.
    struct Cell {
        QLabel* l;
        int row, col, rs, cs;
    };
    std::vector<Cell> cells() const {
        std::vector<Cell> out;
        QGridLayout* g = w->check_grid;
        for (int k = 0; k < g->count(); ++k) {
            int r, c, rs, cs;
            g->getItemPosition(k, &r, &c, &rs, &cs);
            out.push_back({qobject_cast<QLabel*>(g->itemAt(k)->widget()), r, c, rs, cs});
        }
        return out;
    }
    QLabel* at(int row, int col) const {
        for (const Cell& c : cells())
            if (c.row == row && c.col == col) return c.l;
        return nullptr;
    }
    // The text colour of a cell as the theme paints it (the theme may have mapped it already).
    QString fg(QLabel* l) const {
        const QString css = l->styleSheet();
        const int at = css.indexOf(QStringLiteral(" color: "));
        const QString token = css.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed();
        return theme::map_color(QColor(token)).name();
    }
    void grab(QWidget* x, const QString& name) { QVERIFY(x->grab().save(test::screenshot_path(name))); }

private slots:
    void init() {
        home = std::make_unique<test::TempSettings>();
        judge::reset();
    }
    void cleanup() {
        w.reset();
        home.reset();
        judge::reset();
    }

    // ---- 断面算定 ----

    void theSampleWithFlangeOnlyHasEightColumnsAndSixRows() {
        open();
        QVERIFY(w->crane_result);
        QCOMPARE(w->check_grid->columnCount(), 8);
        QCOMPARE(w->check_grid->rowCount(), 8);
        QCOMPARE(at(0, 2)->text(), u("弱軸：フランジのみ"));
        QVERIFY(at(0, 2)->font().bold());
        QCOMPARE(at(1, 3)->text(), u("応力\n(kN·m, kN)"));
        // The two reference rows: grey, with "—" as their verdict.
        for (int r : {6, 7}) {
            QCOMPARE(at(r, 7)->text(), u("—"));
            for (int c = 0; c < 8; ++c) QCOMPARE(fg(at(r, c)), painted("#666666"));
        }
        QCOMPARE(at(2, 0)->text(), u("曲げ\nσbx/fb＋σby/ft"));
        QVERIFY(w->lbl_member->text().startsWith(u("部材 H-588x300x12x20")));
        QVERIFY(w->lbl_member->text().endsWith(u("　鋼材 SS400（長期）")));
        QVERIFY(w->lbl_props->text().startsWith(u("A=")));
        QVERIFY(w->lbl_props->text().contains(u("（フランジのみ ")));
        // The first body row's position: the governing span and its x.
        const Governing g = governing(*w->crane_result);
        QCOMPARE(at(2, 2)->text(), QString::fromStdString(span_name(w->case_(), g.main.span)) +
                                       QStringLiteral("\nx=") + qfmt_fixed(g.main.chk.x, 2) + QStringLiteral(" m"));
    }

    void aRatioShownAsOneIsNgAtTheLimitAndOkAtOnePointOhOne() {
        open();
        // The sample's result with the governing combined ratio set a little above 1.
        auto R = std::make_shared<CraneResult>(*w->crane_result);
        for (SpanResult& s : R->spans)
            for (auto& [o, ck] : s.chk) ck.r = 1.003;
        w->crane_result = R;
        w->_show_check(*R);
        QVERIFY(at(2, 6)->text().endsWith(u("\n＝1.00")));
        QCOMPARE(at(2, 7)->text(), QStringLiteral("NG"));
        QCOMPARE(fg(at(2, 7)), painted(FG_NG));
        QVERIFY(judge::set_limit(1.01));
        w->_show_check(*R);
        QCOMPARE(at(2, 7)->text(), QStringLiteral("OK"));
        QCOMPARE(fg(at(2, 7)), painted("#000000"));
    }

    void aNegativeReactionIsShownFromMinusPointOhFiveOn() {
        open();
        auto R = std::make_shared<CraneResult>(*w->crane_result);
        R->strong.supports[0].Rmin = -0.04;
        R->strong.supports[1].Rmin = -0.06;
        w->_show_reactions(*R);
        const QStringList parts = w->lbl_react_strong->text().split(QStringLiteral("   "));
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts[0], u("X1：") + qfmt_fixed(R->strong.supports[0].Rmax, 1));
        QCOMPARE(parts[1], u("X2：") + qfmt_fixed(R->strong.supports[1].Rmax, 1) + u("（最小 -0.1）"));
    }

    void weakSupportsAddTheirPartsToTheWeakReactions() {
        // One 6 m span with two weak supports: x = 0, 2, 4, 6 m.
        ojson c = sample_case();
        c["spans"] = ojson::array({c["spans"][0]});
        c["spans"][0]["n"] = 2;
        c["axes"] = ojson::array({"X1", "X2"});
        open({c});
        QVERIFY(w->crane_result);
        const QStringList parts = w->lbl_react_weak->text().split(QStringLiteral("   "));
        QCOMPARE(parts.size(), 4);
        QVERIFY(parts[1].startsWith(u("x=2.00m：")));
        QVERIFY(parts[2].startsWith(u("x=4.00m：")));
        QCOMPARE(w->lbl_react_strong->text().split(QStringLiteral("   ")).size(), 2);
    }

    void bothWeakOptionsGiveFourteenColumnsWithSameAsLeftCells() {
        // A case held with both options (the reader of a file turns such a pair into flanges
        // only; the table still takes several).
        ojson c = sample_case();
        c["weak_full"] = true;
        c["weak_flange"] = true;
        open({c});
        QCOMPARE(w->check_grid->columnCount(), 14);
        QCOMPARE(at(0, 2)->text(), u("弱軸：全断面"));
        QCOMPARE(at(0, 8)->text(), u("弱軸：フランジのみ"));
        QStringList same;
        for (const Cell& x : cells())
            if (x.l->text() == u("同左")) {
                QCOMPARE(x.col, 8);
                QCOMPARE(x.cs, 6);
                same << QString::number(x.row);
            }
        // Strong shear and the three deflection rows show their first option only.
        QCOMPARE(same, QStringList({"3", "5", "6", "7"}));
        QVERIFY(!at(4, 8)->text().isEmpty());
    }

    void aFileWithBothWeakOptionsReadsAsFlangesOnly() {
        // The reader's rule for such a record: the table then has the one option.
        ojson c = sample_case();
        c["weak_full"] = true;
        c["weak_flange"] = true;
        const ojson data{{"app", "ZovivAviz"}, {"version", 2}, {"cases", ojson::array({c})}};
        QTemporaryDir dir;
        const QString path = dir.filePath("both.crn");
        QVERIFY(test::write_bytes(path, QByteArray::fromStdString(data.dump(1))));
        open();
        w->open_file(path);
        QCOMPARE(w->path(), path);
        QTRY_VERIFY(!w->stale());
        QCOMPARE(w->check_grid->columnCount(), 8);
        QCOMPARE(at(0, 2)->text(), u("弱軸：フランジのみ"));
    }

    // ---- 計算過程 ----

    void threeSpanButtonsAndTheFirstSpanAfterASwitchToTwoSpans() {
        open({three_spans(), sample_case()});
        QCOMPARE(int(w->span_buttons.size()), 3);
        QCOMPARE(w->span_buttons[0]->text(), u("Y1-Y2"));
        QCOMPARE(w->span_buttons[2]->text(), u("Y3-Y4"));
        w->span_buttons[2]->click();
        QCOMPARE(w->sel_span, 2);
        QVERIFY(w->span_buttons[2]->isChecked());
        QVERIFY(!w->span_buttons[0]->isChecked());
        // Showing a case calculates it 10 ms later.
        w->goto_case(1);
        QTRY_COMPARE(int(w->span_buttons.size()), 2);
        QCOMPARE(w->sel_span, 0);
        QStringList want;
        for (const auto& [t, tag] : process_lines(w->case_(), *w->crane_result, std::vector<size_t>{0}))
            want << QString::fromStdString(t);
        QCOMPARE(w->txt_process->toPlainText(), want.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }

    // ---- jumps ----

    void theJumpsMoveTheTrainToTheGoverningAndTheHoggingPositions() {
        open();
        const CraneResult& R = *w->crane_result;
        QVERIFY(w->btn_jump);
        QVERIFY(w->cb_jump);
        w->btn_jump->click();
        const PosTag main = governing(R).main.chk.pos;
        QCOMPARE(w->sim_pos, main.pos);
        QCOMPARE(w->sim_dir, u(main.train == 1 ? DIR_REVERSED : DIR_FORWARD));
        QCOMPARE(w->nb->currentIndex(), 1);
        QCOMPARE(w->nb_stress->currentIndex(), 0);
        QCOMPARE(w->cb_jump->currentIndex(), -1);
        const int k = w->cb_jump->findText(u("スパン2 M−"));
        QVERIFY(k >= 0);
        w->nb->setCurrentIndex(3);
        w->cb_jump->setCurrentIndex(k);
        emit w->cb_jump->activated(k);
        QCOMPARE(w->sim_pos, R.spans[1].Mmin_pos.pos);
        QCOMPARE(w->nb->currentIndex(), 1);
        // An index outside the entries does nothing.
        w->_on_jump_list(99);
        QCOMPARE(w->sim_pos, R.spans[1].Mmin_pos.pos);
    }

    // ---- chart parts ----

    void niceStepsAndTheFrameOfMinus120To450On12m() {
        QCOMPARE(CraneApp::_nice_step(570), 200.0);
        QCOMPARE(CraneApp::_nice_step(12, 4), 5.0);
        QCOMPARE(CraneApp::_nice_step(4.37), 1.0);
        QCOMPARE(CraneApp::_nice_step(0), 1.0);
        QCOMPARE(CraneApp::_nice_step(0.3), 0.1);
        QCOMPARE(CraneApp::_nice_step(12), 2.5);
        open();
        ChartCanvas cv(nullptr, {});
        const ChartFrame f = w->_chart(&cv, 70, 28, 670, 328, 12, -120, 450, QStringLiteral("M (kNm)"));
        QCOMPARE(f.vmin, -200.0);
        QCOMPARE(f.vmax, 600.0);
        QCOMPARE(texts_of(&cv, QStringLiteral("#555555"), QStringLiteral("e")), QStringList({"-200", "0", "200", "400", "600"}));
        QCOMPARE(texts_of(&cv, QStringLiteral("#555555"), QStringLiteral("center")), QStringList({"0", "5", "10", "12"}));
        // Inverted: −200 at the top of the box, 600 at the bottom.
        QCOMPARE(f.fy(-200), 28.0);
        QCOMPARE(f.fy(600), 328.0);
        cv.clear();
        w->_chart(&cv, 70, 30, 670, 330, 12, 0, 4.37, QStringLiteral("δ (mm)"));
        QCOMPARE(texts_of(&cv, QStringLiteral("#555555"), QStringLiteral("e")), QStringList({"0", "1", "2", "3", "4", "5"}));
        cv.clear();
        const ChartFrame z = w->_chart(&cv, 70, 30, 670, 330, 12, 0, 0, QStringLiteral("δ (mm)"));
        QCOMPARE(z.vmax - z.vmin, 1.0);
        QCOMPARE(texts_of(&cv, QStringLiteral("#555555"), QStringLiteral("e")), QStringList({"0", "1"}));
        // Steps below 1 give one decimal; thousands are grouped.
        cv.clear();
        w->_chart(&cv, 70, 30, 670, 330, 12, 0, 0.3, QStringLiteral("δ (mm)"));
        QCOMPARE(texts_of(&cv, QStringLiteral("#555555"), QStringLiteral("e")), QStringList({"0.0", "0.1", "0.2", "0.3"}));
        cv.clear();
        w->_chart(&cv, 70, 30, 670, 330, 12, 0, 4500, QStringLiteral("M"));
        QCOMPARE(texts_of(&cv, QStringLiteral("#555555"), QStringLiteral("e")).last(), QStringLiteral("5,000"));
    }

    void textsStandAtTheirAnchors_data() {
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QPointF>("offset");
        // A text 40 wide with ascent 10 and descent 4: where its baseline starts.
        QTest::newRow("nw") << QStringLiteral("nw") << QPointF(0, 10);
        QTest::newRow("n") << QStringLiteral("n") << QPointF(-20, 10);
        QTest::newRow("ne") << QStringLiteral("ne") << QPointF(-40, 10);
        QTest::newRow("w") << QStringLiteral("w") << QPointF(0, 3);
        QTest::newRow("center") << QStringLiteral("center") << QPointF(-20, 3);
        QTest::newRow("e") << QStringLiteral("e") << QPointF(-40, 3);
        QTest::newRow("s") << QStringLiteral("s") << QPointF(-20, -4);
        QTest::newRow("se") << QStringLiteral("se") << QPointF(-40, -4);
    }
    void textsStandAtTheirAnchors() {
        QFETCH(QString, anchor);
        QFETCH(QPointF, offset);
        QCOMPARE(ChartCanvas::anchor_offset(anchor, 40, 10, 4), offset);
    }

    void theCanvasPaintsTheThemesColoursAndRedrawsAtANewSize() {
        open();
        ChartCanvas cv(nullptr, {});
        cv.rect(0, 0, 20, 20, QStringLiteral("#e9e9e9"), QString());
        QImage img(20, 20, QImage::Format_ARGB32);
        img.fill(Qt::black);
        {
            QPainter p(&img);
            cv.paint_ops(p);
        }
        QCOMPARE(img.pixelColor(10, 10).name(), painted("#e9e9e9"));
        QVERIFY(painted("#e9e9e9") != QStringLiteral("#e9e9e9"));
        // A wider envelope canvas draws its box to the new right edge (W − 30).
        w->nb->setCurrentIndex(1);
        w->nb_stress->setCurrentIndex(1);
        ChartCanvas* env = w->cv_env[0][0];
        env->resize(900, 300);
        double right = 0;
        for (const DrawOp& op : env->ops())
            if (op.kind == DrawOp::Polygon && op.outline == QLatin1String("#bdbdbd")) right = op.pts[1].x();
        QCOMPARE(right, 870.0);
        // Below the least size the chart is laid out at 300 × 200 and clipped.
        env->resize(120, 80);
        for (const DrawOp& op : env->ops())
            if (op.kind == DrawOp::Polygon && op.outline == QLatin1String("#bdbdbd")) right = op.pts[1].x();
        QCOMPARE(right, 270.0);
    }

    void legendItemsFollowEachOtherAndTheMarkTurnsLeftNearTheRightEdge() {
        open();
        ChartCanvas cv(nullptr, {});
        w->_legend(&cv, 150, 14,
                   {{QStringLiteral("dash"), QStringLiteral("#e06a6a"), QStringLiteral("最大包絡線")},
                    {QStringLiteral("sup"), QStringLiteral("#7a8599"), QStringLiteral("支点")}});
        const std::vector<DrawOp> t = texts(&cv);
        QCOMPARE(int(t.size()), 2);
        QCOMPARE(t[0].pts[0], QPointF(182, 14));
        const double next = 150 + 32 + cv.text_width(QStringLiteral("最大包絡線"), CanvasFont::Small) + 16;
        QCOMPARE(t[1].pts[0].x(), next + 32);
        QCOMPARE(cv.ops()[0].dash, std::vector<double>({4, 3}));
        // The support item: an up-pointing triangle from (x + 13, y − 5).
        QCOMPARE(cv.ops()[2].pts[0], QPointF(next + 13, 9));
        ChartFrame f{70, 30, 570, 230, 10, -100, 100, true};
        cv.clear();
        w->_gov_mark(&cv, f, 600, 400, -50, QStringLiteral("検定位置"));
        QCOMPARE(texts(&cv)[0].anchor, QStringLiteral("nw"));
        QCOMPARE(texts(&cv)[0].pts[0], QPointF(407, f.fy(-50) + 2));
        cv.clear();
        w->_gov_mark(&cv, f, 600, 490, -50, QStringLiteral("検定位置"));
        QCOMPARE(texts(&cv)[0].anchor, QStringLiteral("ne"));
        QCOMPARE(texts(&cv)[0].pts[0], QPointF(483, f.fy(-50) + 2));
    }

    void withoutAResultEveryCanvasIsEmptyAndPlayMovesNothing() {
        open();
        w->add_case();
        w->recalc();
        QVERIFY(!w->crane_result);
        // The moment and deflection simulations, the four envelopes and the two deflection
        // envelopes.
        std::vector<ChartCanvas*> all{w->cv_sim[0], w->cv_sim[1], w->cv_dsim[0], w->cv_dsim[1],
                                      w->cv_defl[0], w->cv_defl[1]};
        for (auto& row : w->cv_env)
            for (ChartCanvas* cv : row) all.push_back(cv);
        QCOMPARE(int(all.size()), 10);
        for (ChartCanvas* cv : all) QVERIFY(cv->ops().empty());
        QCOMPARE(w->check_grid->count(), 0);
        QVERIFY(w->lbl_react_strong->text().isEmpty());
        // The tick stops for want of a result, and both buttons show play again.
        w->sim_sets[1].play->click();
        QCOMPARE(w->sim_pos, 0.0);
        QVERIFY(!w->playing());
        for (const auto& s : w->sim_sets) QCOMPARE(s.play->text(), u("▶"));
    }

    void momentAndDeflectionAreDrawnDownwardAndShearUpward() {
        open();
        const double m0 = zero_y(w->cv_env[0][0]);
        QVERIFY(max_y(lines(w->cv_env[0][0], QStringLiteral("#e06a6a"), 2)) > m0 + 20);
        const double q0 = zero_y(w->cv_env[0][1]);
        QVERIFY(min_y(lines(w->cv_env[0][1], QStringLiteral("#e06a6a"), 2)) < q0 - 20);
        const double d0 = zero_y(w->cv_defl[0]);
        QVERIFY(max_y(lines(w->cv_defl[0], QStringLiteral("#1a7a4a"), 2)) > d0 + 20);
        // The simulation at mid-span of the first span: sagging below, deflection below.
        w->set_position(3.0 + 1.6);
        w->_draw_sims();
        QVERIFY(max_y(lines(w->cv_sim[0], QStringLiteral("#333333"), 2)) > zero_y(w->cv_sim[0]) + 20);
        QVERIFY(max_y(lines(w->cv_dsim[0], QStringLiteral("#333333"), 2)) > zero_y(w->cv_dsim[0]) + 20);
        QCOMPARE(texts_of(w->cv_env[0][0]).first(), u("曲げモーメント包絡線　強軸（鉛直 P）"));
        QCOMPARE(texts_of(w->cv_env[1][1]).first(), u("せん断力包絡線　弱軸（水平 Pw）"));
    }

    void weakSupportsAreUnnamedTrianglesWithHoggingLabelsAndFixedEndsBarsOnStrongCharts() {
        open({three_spans(true)});
        const CraneResult& R = *w->crane_result;
        const size_t weak_supports = R.weak.beam->x0.size();
        QCOMPARE(weak_supports, size_t(4 + 4));
        const QString sup = QStringLiteral("#7a8599");
        // Weak M envelope: a triangle at every weak support, names at the four girder supports.
        ChartCanvas* wm = w->cv_env[1][0];
        QCOMPARE(polys(wm, sup).size(), weak_supports);
        QCOMPARE(lines(wm, sup, 4).size(), size_t(0));
        QCOMPARE(texts_of(wm, QStringLiteral("#444444"), QStringLiteral("n")), QStringList({"Y1", "Y2", "Y3", "Y4"}));
        QCOMPARE(texts_of(wm, QStringLiteral("#3050b0"), QStringLiteral("s")).size(), qsizetype(weak_supports - 2));
        // Strong charts: bars at both fixed ends, triangles at the two inner supports.
        for (ChartCanvas* cv : {w->cv_env[0][0], w->cv_env[0][1], w->cv_defl[0], w->cv_sim[0], w->cv_dsim[0]}) {
            QCOMPARE(lines(cv, sup, 4).size(), size_t(2));
            QCOMPARE(polys(cv, sup).size() - (cv == w->cv_sim[0] || cv == w->cv_dsim[0] ? 1 : 0), size_t(2));
        }
        for (ChartCanvas* cv : {w->cv_env[1][1], w->cv_defl[1], w->cv_sim[1], w->cv_dsim[1]})
            QCOMPARE(lines(cv, sup, 4).size(), size_t(0));
    }

    void aDeflectionOfFiveThousandthsOfAMillimetreGetsNoLabel() {
        open();
        auto R = std::make_shared<CraneResult>(*w->crane_result);
        R->spans[0].D = 0.005;
        R->spans[1].D = 0.0051;
        w->crane_result = R;
        w->_draw_defl(0);
        const QStringList labels = texts_of(w->cv_defl[0], QStringLiteral("#222222"), QStringLiteral("n"));
        QCOMPARE(labels.size(), 1);
        QVERIFY(labels[0].startsWith(u("0.01 mm（")));
        QCOMPARE(texts_of(w->cv_defl[0], QStringLiteral("#666666"), QStringLiteral("ne")), QStringList({u("制限 δ/L ≦ 1/1000")}));
    }

    // ---- simulation ----

    void theSampleAdvancesByItsScaleOverTwoHundredTicks() {
        open();
        QCOMPARE(w->sim_sets[0].pos_label->text(), u("-3.20 m（最後尾車輪の位置）"));
        w->sim_sets[0].play->click();
        QVERIFY(w->playing());
        QVERIFY(std::fabs(w->sim_pos - 0.076) < 1e-12);
        for (const auto& s : w->sim_sets) QCOMPARE(s.play->text(), u("❚❚"));
        w->_tick();
        QVERIFY(std::fabs(w->sim_pos - 0.152) < 1e-12);
        w->sim_sets[1].play->click();
        QVERIFY(!w->playing());
        for (const auto& s : w->sim_sets) QCOMPARE(s.play->text(), u("▶"));
        QSlider* sc = w->sim_sets[0].scale;
        QCOMPARE(sc->maximum(), 15200);
        sc->setValue(sc->maximum());
        QCOMPARE(w->sim_sets[1].pos_label->text(), u("12.00 m（最後尾車輪の位置）"));
        // Past the end the train starts again from 0.
        w->toggle_play();
        QCOMPARE(w->sim_pos, 0.0);
        w->stop_reset();
    }

    void aPassTakesTheTicksItIsGiven() {
        open();
        w->ticks_per_pass = 4;
        w->toggle_play();
        QVERIFY(std::fabs(w->sim_pos - 3.8) < 1e-12);
        w->stop_reset();
        QCOMPARE(w->sim_pos, 0.0);
        // A real timer at a short tick moves the train by itself.
        w->tick_ms = 5;
        w->toggle_play();
        QTRY_VERIFY(w->sim_pos > 3.9);
        w->toggle_play();
    }

    void wheelsOfNoLoadOrOffTheGirderGetNoMark() {
        ojson c = sample_case();
        c["pw_auto"] = false;
        c["wheels"][0]["Pw"] = 12.0;
        c["wheels"][1]["Pw"] = 0.0;
        open({c});
        const QString red = QStringLiteral("#d03030");
        w->set_position(5.0);
        w->_draw_sims();
        // Strong: both wheels (the legend's mark is one more); weak: the loaded wheel only.
        QCOMPARE(polys(w->cv_sim[0], red).size(), size_t(2 + 1));
        QCOMPARE(polys(w->cv_sim[1], red).size(), size_t(1));
        QCOMPARE(polys(w->cv_dsim[1], red).size(), size_t(1));
        QCOMPARE(texts_of(w->cv_sim[1], QStringLiteral("#c02020"), QStringLiteral("s")), QStringList({"12kN"}));
        // At 1 m only the leading wheel stands on the girder.
        w->set_position(1.0);
        w->_draw_sims();
        QCOMPARE(polys(w->cv_sim[0], red).size(), size_t(1 + 1));
    }

    void pauseKeepsThePositionOverATabChangeAndPlayResetsIt() {
        open();
        w->nb->setCurrentIndex(1);
        w->toggle_play();
        w->toggle_play();
        QVERIFY(std::fabs(w->sim_pos - 0.076) < 1e-12);
        w->nb->setCurrentIndex(2);
        QVERIFY(std::fabs(w->sim_pos - 0.076) < 1e-12);
        // The deflection simulation stands at the same position.
        const QString red = QStringLiteral("#d03030");
        QCOMPARE(polys(w->cv_dsim[0], red).size(), size_t(1 + 1));
        w->toggle_play();
        QVERIFY(w->playing());
        w->nb_defl->setCurrentIndex(1);
        QVERIFY(!w->playing());
        QCOMPARE(w->sim_pos, 0.0);
        w->toggle_play();
        w->nb->setCurrentIndex(1);
        QCOMPARE(w->sim_pos, 0.0);
        for (const auto& s : w->sim_sets) QCOMPARE(s.play->text(), u("▶"));
    }

    void theScaleRedrawsBothAxesAndBothLabels() {
        open();
        ChartCanvas* four[] = {w->cv_sim[0], w->cv_sim[1], w->cv_dsim[0], w->cv_dsim[1]};
        // The wheel marks' x on a canvas (the legend's mark stands above y 20).
        auto wheels = [](ChartCanvas* cv) {
            std::set<int> xs;
            for (const DrawOp& op : polys(cv, QStringLiteral("#d03030")))
                if (op.pts[0].y() > 20) xs.insert(int(std::lround(op.pts[0].x())));
            return xs;
        };
        for (ChartCanvas* cv : four) QCOMPARE(int(wheels(cv).size()), 1);
        w->sim_sets[1].scale->setValue(5000);
        QCOMPARE(w->sim_pos, 5.0);
        QCOMPARE(w->sim_sets[0].scale->value(), 5000);
        for (const auto& s : w->sim_sets) QCOMPARE(s.pos_label->text(), u("1.80 m（最後尾車輪の位置）"));
        // Every chart shows both wheels now, at 5 m and 1.8 m.
        for (ChartCanvas* cv : four) QCOMPARE(int(wheels(cv).size()), 2);
        // The moment simulation writes the reactions at this position under every support.
        const std::vector<double> r = reactions_at(w->crane_result->strong, 0, 5.0);
        QStringList want;
        for (double x : r) want << QStringLiteral("R=") + qfmt_fixed(x, 1);
        QCOMPARE(texts_of(w->cv_sim[0], QStringLiteral("#7a2a9a"), QStringLiteral("n")), want);
        QVERIFY(texts_of(w->cv_dsim[0], QStringLiteral("#7a2a9a")).isEmpty());
    }

    void theReversedTrainIsOfferedOnlyWhenItReadsOtherwise() {
        ojson three = sample_case();
        three["wheels"] = ojson::array({ojson{{"P", 100.0}, {"Pw", 10.0}, {"a", 0.0}}, ojson{{"P", 100.0}, {"Pw", 10.0}, {"a", 2.0}},
                                        ojson{{"P", 100.0}, {"Pw", 10.0}, {"a", 3.0}}});
        open({three, sample_case()});
        QComboBox* dir = w->sim_sets[0].dir;
        QCOMPARE(dir->count(), 2);
        QCOMPARE(dir->itemText(1), u("逆方向"));
        QCOMPARE(w->sim_sets[1].dir->count(), 2);
        dir->setCurrentIndex(1);
        emit dir->activated(1);
        QCOMPARE(w->sim_dir, u("逆方向"));
        QCOMPARE(w->sim_sets[1].dir->currentText(), u("逆方向"));
        QCOMPARE(w->sim_train(w->crane_result->strong), 1);
        // Two equal wheels read the same both ways: forward only, and the choice goes back.
        w->goto_case(1);
        QTRY_COMPARE(dir->count(), 1);
        QCOMPARE(dir->itemText(0), u("正方向"));
        QCOMPARE(w->sim_dir, u("正方向"));
    }

    // ---- texts shown as typed ----

    void markupInTheCaseIsShownAsTyped() {
        ojson c = three_spans();
        c["axes"][0] = "<b>1</b>";
        c["mark"] = "<i>G1</i>";
        c["title"] = "<b>表題</b>";
        open({c});
        const QString b = QStringLiteral("<b>1</b>");
        QVERIFY(w->lbl_react_strong->text().startsWith(b + u("：")));
        QVERIFY(w->lbl_member->text().contains(QStringLiteral("<i>G1</i>")));
        QCOMPARE(w->span_buttons[0]->text(), b + QStringLiteral("-Y2"));
        QVERIFY(w->txt_process->toPlainText().contains(b));
        QVERIFY(w->txt_process->document()->toHtml().contains(QStringLiteral("&lt;b&gt;1&lt;/b&gt;")));
        // Every label that shows a text of the case is plain text.
        int shown = 0;
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->text().contains(QStringLiteral("<b>")) || l->text().contains(QStringLiteral("<i>"))) {
                QCOMPARE(l->textFormat(), Qt::PlainText);
                ++shown;
            }
        QVERIFY(shown >= 3);
        QVERIFY(texts_of(w->cv_env[0][0], QStringLiteral("#444444"), QStringLiteral("n")).contains(b));
        grab(w.get(), "crane_views_markup.png");
    }

    // A button takes a single "&" as the mark of its shortcut key: it would swallow the "&" of an
    // axis name, underline the next character and bind Alt+B. The span button shows the name as
    // typed and has no shortcut.
    void anAmpersandInAnAxisNameIsShownOnTheSpanButton() {
        ojson c = three_spans();
        c["axes"][1] = "A&B";
        open({c});
        QCOMPARE(int(w->span_buttons.size()), 3);
        for (int i : {0, 1}) {
            QPushButton* b = w->span_buttons[size_t(i)];
            QVERIFY(b->shortcut().isEmpty());
            QCOMPARE(b->text().replace(QStringLiteral("&&"), QStringLiteral("&")),
                     i == 0 ? u("Y1-A&B") : u("A&B-Y3"));
        }
        w->span_buttons[1]->click();
        QVERIFY(w->txt_process->toPlainText().contains(u("A&B-Y3")));
    }

    // ---- screenshots ----

    void screenshotsOfEveryResultTab_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("sample") << 0;
        QTest::newRow("three_spans") << 1;
    }
    void screenshotsOfEveryResultTab() {
        QFETCH(int, which);
        if (which == 0) open();
        else open({three_spans()});
        const QString tag = which == 0 ? QStringLiteral("sample") : QStringLiteral("three");
        w->set_position(which == 0 ? 7.8 : 10.4);
        struct Shot {
            int tab, sub;
            const char* name;
        };
        const Shot shots[] = {{1, 0, "stress_sim"}, {1, 1, "stress_env"}, {2, 0, "defl_sim"},
                              {2, 1, "defl_max"},   {3, -1, "check"},     {4, -1, "process"}};
        for (const Shot& s : shots) {
            w->nb->setCurrentIndex(s.tab);
            if (s.tab == 1) w->nb_stress->setCurrentIndex(s.sub);
            if (s.tab == 2) w->nb_defl->setCurrentIndex(s.sub);
            QApplication::processEvents();
            w->_draw_all();
            grab(w.get(), QStringLiteral("crane_%1_%2.png").arg(tag, QString::fromUtf8(s.name)));
        }
    }
};

QTEST_MAIN(CraneViewsTest)
#include "crane_views_test.moc"
