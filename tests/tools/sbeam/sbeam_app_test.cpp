// The steel beam window offscreen: construction and launcher start, the common conditions, the
// basic and member inputs, the load slots, the span transfer and the input faults.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "common/conditions/fb_c.h"
#include "common/conditions/judge.h"
#include "common/screen.h"
#include "common/theme.h"
#include "tests/tools/tool_window_test.h"
#include "tools/sbeam/sbeam_app.h"
#include "tools/sbeam/sbeam_calc.h"

using namespace torvi;
using namespace torvi::sbeam_app;

namespace {

// Replaces an entry's text in one edit (a paste), so no intermediate text is applied.
void put(QLineEdit* e, const QString& text) {
    e->setText(text);
    emit e->textEdited(text);
}
// Chooses a text in a read-only choice as the user does.
void choose(QComboBox* c, const QString& text) {
    const int i = c->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    c->setCurrentIndex(i);
    emit c->activated(i);
}
// Whether a label is in the colour (as themed).
bool coloured(const QLabel* l, const char* colour) {
    const QString css = l->styleSheet();
    return css.contains(colour, Qt::CaseInsensitive) ||
           css.contains(theme::map_color(QString(colour)), Qt::CaseInsensitive);
}
QLineEdit* bline(SBeamApp& w, const QString& key) { return qobject_cast<QLineEdit*>(w.bvar(key)->widget); }
QCheckBox* bcheck(SBeamApp& w, const QString& key) { return qobject_cast<QCheckBox*>(w.bvar(key)->widget); }
// Runs the pending recalculation now, as the quiet time would.
void settle(SBeamApp& w) {
    QCoreApplication::processEvents();
    if (w._after && w._after->isActive()) {
        w._after->stop();
        w.recalc();
    }
    QCoreApplication::processEvents();
}
ojson uni(double w, bool weak = false) {
    ojson l = ojson::object();
    l["shape"] = "uni";
    l["prm"] = ojson{{"A", 1.0}, {"w", w}};
    l["both"] = false;
    l["desc"] = weak ? "W" : "S";
    if (weak) l["weak"] = true;
    return l;
}
// A case of n spans of 4 m with one strong-axis load each.
ojson spans_case(int n) {
    ojson c = sbeam::blank_case();
    c["title"] = "連続";
    c["spans"] = ojson::array();
    c["axes"] = ojson::array();
    for (int i = 0; i < n; ++i) {
        ojson s = sbeam::new_span(4.0);
        s["lb"] = 4.0;
        s["loads"] = ojson::array({uni(3.0)});
        c["spans"].push_back(s);
    }
    for (int i = 0; i <= n; ++i) c["axes"].push_back(std::to_string(i + 1));
    return c;
}

}  // namespace

class SBeamAppTest : public QObject {
    Q_OBJECT
    test::WindowState<SBeamApp> st;

    SBeamApp& open() { return st.open(); }
    // Shows `c` as the only case of the window.
    SBeamApp& open_with(const ojson& c) {
        SBeamApp& w = open();
        w.cases = {c};
        w.set_idx(0);
        w.cur = 0;
        w.load_case();
        return w;
    }

private slots:
    void init() {
        st.make_state();
        judge::reset();
        fb_c::reset();
        sbeam::forget_std_table();
    }
    void cleanup() { st.drop_state(); }

    void starts_with_the_sample_case() {
        SBeamApp& w = open();
        QCOMPARE(w.windowTitle(), QStringLiteral("無題 - Ziz・間柱の設計"));
        QCOMPARE(w.case_count(), 1);
        QCOMPARE(w.case_title(0), QStringLiteral("サンプル"));
        QStringList tabs;
        for (int i = 0; i < w.nb->count(); ++i) tabs << w.nb->tabText(i);
        QCOMPARE(tabs, (QStringList{"基本条件", "計算結果", "計算過程", "コメント"}));
        QStringList menus;
        for (QAction* a : w.menuBar()->actions()) menus << a->text();
        for (const char* m : {"共通条件", "整合確認(&K)", "標準仕口", "仕口調整(&J)", "荷重表"})
            QVERIFY2(menus.contains(QString::fromUtf8(m)), m);
        // The shown case was calculated: one span with its check record.
        QVERIFY(w.sresult);
        QCOMPARE(w.sresult->spans.size(), size_t(1));
        QCOMPARE(QString::fromStdString(w.sresult->spans[0].chk.label), QStringLiteral("H-248x124x5x8"));
        // The sample's weak-axis point load fails bending and deflection: one NG span.
        QCOMPARE(w.lbl_info->text(), QStringLiteral("NG 1件（クリックで一覧）"));
        QVERIFY(w.case_()["spans"][0]["w_auto"].is_number());
        QCOMPARE(w.mv_size->currentText(), QStringLiteral("H-248x124x5x8"));
        QVERIFY(!w.dirty());
    }

    void the_launcher_starts_it() {
        std::unique_ptr<SBeamApp> w;
        test::build_from_registry<SBeamApp>("sbeam", QString(), w);
        QVERIFY(w);
        QCOMPARE(w->case_title(0), QStringLiteral("サンプル"));
        w.reset();
        test::check_launcher_starts("sbeam");
    }

    // ---- common conditions ----

    void common_conditions_data() {
        QTest::addColumn<QList<double>>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<double>>("after");
        QTest::addColumn<bool>("notice_before");
        QTest::addColumn<bool>("notice_after");
        QTest::addColumn<bool>("dirty");
        using L = QList<double>;
        QTest::newRow("three cases set at once") << L{300, 300, 300} << "250" << L{250, 250, 250} << false << false << true;
        QTest::newRow("differing cases: notice cleared by the edit")
            << L{300, 200, 300} << "400" << L{400, 400, 400} << true << false << true;
        QTest::newRow("blank gives 300") << L{250, 250, 250} << "" << L{300, 300, 300} << false << false << true;
        QTest::newRow("0 refused") << L{250, 200, 250} << "0" << L{250, 200, 250} << true << true << false;
        QTest::newRow("-100 refused") << L{250, 250, 250} << "-100" << L{250, 250, 250} << false << false << false;
    }
    void common_conditions() {
        QFETCH(QList<double>, before);
        QFETCH(QString, typed);
        QFETCH(QList<double>, after);
        QFETCH(bool, notice_before);
        QFETCH(bool, notice_after);
        QFETCH(bool, dirty);
        SBeamApp& w = open();
        w.cases.clear();
        for (double d : before) {
            ojson c = sbeam::sample_case_weak();
            c["defl_limit"] = d;
            w.cases.push_back(c);
        }
        w.set_idx(0);
        w.load_case();
        w._common_win->show_panel();
        QCOMPARE(w.e_defl->text(), QString::number(before[0]));
        QCOMPARE(!w.lbl_common_note->text().isEmpty(), notice_before);
        const int calcs = w.recalc_count;
        put(w.e_defl, typed);
        for (int i = 0; i < after.size(); ++i) QCOMPARE(w.cases[size_t(i)]["defl_limit"].get<double>(), after[i]);
        QCOMPARE(!w.lbl_common_note->text().isEmpty(), notice_after);
        QCOMPARE(w.dirty(), dirty);
        QCOMPARE(w._after->isActive(), dirty);
        QCOMPARE(w.recalc_count, calcs);
        QCOMPARE(w.e_defl->text(), typed);
    }

    // The two fields apply each on its own: a refused deflection limit does not hold back the
    // combination rule, and the info line names the entry until it reads again.
    void common_fields_apply_each_on_its_own() {
        SBeamApp& w = open();
        w.cases.push_back(w.cases[0]);
        w._common_win->show_panel();
        put(w.e_defl, "abc");
        QVERIFY(!w.dirty());
        QCOMPARE(w.lbl_info->text(), QStringLiteral("入力エラー：たわみ δ/L を確認してください"));
        QVERIFY(!w.sresult);
        choose(w.cb_weak_comb, QString::fromUtf8(sbeam::WEAK_AT_STRONG));
        for (const ojson& c : w.cases) QCOMPARE(c["weak_comb"], ojson(sbeam::WEAK_AT_STRONG));
        QVERIFY(w.dirty());
        QVERIFY(!w._after->isActive());
        put(w.e_defl, "250");
        QVERIFY(w._after->isActive());
        settle(w);
        QVERIFY(w.sresult);
        QCOMPARE(w.sresult->spans[0].chk.dlim, 250.0);
    }

    // ---- basic and member inputs ----

    void member_kind_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("stored");
        QTest::newRow("小梁") << 0 << "梁";
        QTest::newRow("耐風梁") << 1 << "耐風梁";
        QTest::newRow("間柱") << 2 << "柱";
    }
    void member_kind() {
        QFETCH(int, button);
        QFETCH(QString, stored);
        SBeamApp& w = open();
        if (button == 0) w._member_rbs[2]->click();
        w._member_rbs[size_t(button)]->click();
        QCOMPARE(QString::fromStdString(w.case_()["member"].get<std::string>()), stored);
        QVERIFY(w.dirty());
        QVERIFY(w._member_rbs[size_t(button)]->isChecked());
    }

    void family_rules_data() {
        QTest::addColumn<QStringList>("families");  // chosen in order
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("size_open");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("open_dims");
        QTest::newRow("H-細幅 → H-中幅") << QStringList{"H-中幅"} << "自動設定" << true << QStringList{"", "", "", ""} << 0;
        QTest::newRow("H-細幅 → H-中幅 → H-細幅")
            << QStringList{"H-中幅", "H-細幅"} << "自動設定" << true << QStringList{"", "", "", ""} << 0;
        QTest::newRow("BH") << QStringList{"BH"} << "寸法を入力" << false << QStringList{"H", "B", "tw", "tf"} << 4;
        QTest::newRow("円形鋼管") << QStringList{"円形鋼管"} << "寸法を入力" << false << QStringList{"D", "t", "", ""} << 2;
    }
    void family_rules() {
        QFETCH(QStringList, families);
        QFETCH(QString, size);
        QFETCH(bool, size_open);
        QFETCH(QStringList, captions);
        QFETCH(int, open_dims);
        SBeamApp& w = open();
        QCOMPARE(w.mv_size->currentText(), QStringLiteral("H-248x124x5x8"));
        for (const QString& f : families) choose(w.mv_family, f);
        QCOMPARE(QString::fromStdString(w.case_()["spans"][0]["family"].get<std::string>()), families.last());
        QCOMPARE(w.mv_size->currentText(), size);
        QCOMPARE(w.mv_size->isEnabled(), size_open);
        int open_n = 0;
        for (int j = 0; j < 4; ++j) {
            QCOMPARE(w.mv_dim_caps[size_t(j)]->text(), captions[j]);
            if (w.mv_dims[size_t(j)]->isEnabled()) ++open_n;
        }
        QCOMPARE(open_n, open_dims);
        // The catalogue size stays in the span while a family without a catalogue is chosen.
        const std::string stored = w.case_()["spans"][0]["size"].get<std::string>();
        QCOMPARE(QString::fromStdString(stored), size_open ? size : QStringLiteral("H-248x124x5x8"));
    }

    void scallop_radius_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("error");
        QTest::newRow("blank gives 35") << "" << 35.0 << false;
        QTest::newRow("a number") << "20" << 20.0 << false;
        QTest::newRow("letters keep the stored radius") << "ab" << 28.0 << true;
    }
    void scallop_radius() {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(bool, error);
        ojson c = sbeam::sample_case_weak();
        c["spans"][0]["scallop"] = true;
        c["spans"][0]["scallop_r"] = 28.0;
        SBeamApp& w = open_with(c);
        QVERIFY(w.mv_scallop_r->isEnabled());
        put(w.mv_scallop_r, typed);
        QCOMPARE(w.case_()["spans"][0]["scallop_r"].get<double>(), stored);
        QCOMPARE(w.lbl_info->text().startsWith(QStringLiteral("入力エラー：スカラップ 半径 r")), error);
        QCOMPARE(w._after->isActive(), !error);
    }

    void bolt_inputs_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("shown");      // count-size shown
        QTest::addColumn<QString>("open");       // n size kind skip double std: 1 open, 0 locked
        QTest::newRow("registered section under 標準仕口") << "std" << "3-M20" << "001111";
        QTest::newRow("標準仕口 unticked") << "own" << "2-M20" << "111111";
        QTest::newRow("end moments at both ends") << "middle" << "2-M20" << "000000";
        QTest::newRow("cantilever") << "cant" << "2-M20" << "000000";
        QTest::newRow("ボルト検討省略") << "skip" << "2-M20" << "111100";
    }
    void bolt_inputs() {
        QFETCH(QString, setup);
        QFETCH(QString, shown);
        QFETCH(QString, open);
        ojson c = sbeam::sample_case_weak();
        c["spans"][0]["bolt_n"] = 2;
        if (setup == "own" || setup == "skip") c["bolt_std"] = false;
        if (setup == "skip") c["bolt_skip"] = true;
        int span = 0;
        if (setup == "middle") {
            c = spans_case(3);
            c["bolt_std"] = false;
            span = 1;
        }
        if (setup == "cant") {
            c["beam_type"] = sbeam::BT_CANT;
            c["bolt_std"] = false;
        }
        SBeamApp& w = open_with(c);
        w.select_span(span);
        QCOMPARE(QStringLiteral("%1-%2").arg(w.mv_bolt_n->value()).arg(w.mv_bolt_size->currentText()), shown);
        const QWidget* ws[] = {w.mv_bolt_n, w.mv_bolt_size, w.cb_bolt, w.cb_bolt_skip, w.cb_bolt_double, w.cb_bolt_std};
        QString got;
        for (const QWidget* x : ws) got += x->isEnabled() ? '1' : '0';
        QCOMPARE(got, open);
        // Showing the table's joint never changes the span.
        QCOMPARE(w.case_()["spans"][size_t(span)]["bolt_n"], ojson(2));
    }

    void case_level_fields_reach_every_span() {
        SBeamApp& w = open_with(spans_case(2));
        w.select_span(1);
        choose(w.cb_steel, "SN490B");
        choose(w.cb_bolt, "F8T");
        QCOMPARE(w.case_()["steel"], ojson("SN490B"));
        QCOMPARE(w.case_()["bolt"], ojson("F8T"));
        settle(w);
        for (const auto& s : w.sresult->spans) QCOMPARE(s.chk.F, 325.0);
    }

    // ---- faults mended ----

    // While θ holds letters the fields after it still apply: the tick and the support type are
    // stored (with the support-type rules), the info line names θ in red and no result shows.
    // The edit that makes θ read again recalculates.
    void an_unread_entry_does_not_hold_back_the_others() {
        SBeamApp& w = open_with(spans_case(3));
        QVERIFY(w.sresult);
        put(bline(w, "theta"), "abc");
        QCOMPARE(w.lbl_info->text(), QStringLiteral("入力エラー：主軸の傾斜角 θ を確認してください"));
        QVERIFY(coloured(w.lbl_info, FG_NG));
        QVERIFY(!w.sresult);
        bcheck(w, "bolt_skip")->click();
        QCOMPARE(w.case_()["bolt_skip"], ojson(true));
        choose(w.cb_type, QString::fromUtf8(sbeam::BT_CANT));
        QCOMPARE(w.case_()["beam_type"], ojson(sbeam::BT_CANT));
        QCOMPARE(w.nspans(), 1);
        QVERIFY(w.dirty());
        settle(w);
        QVERIFY(!w.sresult);
        QCOMPARE(w.lbl_info->text(), QStringLiteral("入力エラー：主軸の傾斜角 θ を確認してください"));
        QCOMPARE(w.case_()["theta"], ojson(0.0));
        put(bline(w, "theta"), "");
        QVERIFY(w._after->isActive());
        settle(w);
        QVERIFY(w.sresult);
        QCOMPARE(w.sresult->spans.size(), size_t(1));
        for (const auto& p : w.sresult->spans[0].chk.pos) QVERIFY(!p.r_bolt);
    }

    void screenshots() {
        SBeamApp& w = open();
        w.resize(1180, 760);
        QVERIFY(w.grab().save(test::screenshot_path("sbeam_basic_sample.png")));
        w.nb->setCurrentIndex(1);
        QCoreApplication::processEvents();
        QVERIFY(w.grab().save(test::screenshot_path("sbeam_result_sample.png")));
        w._common_win->show_panel();
        QCoreApplication::processEvents();
        QVERIFY(w._common_win->grab().save(test::screenshot_path("sbeam_common_sample.png")));
        w._common_win->hide();
        ojson c = spans_case(3);
        c["spans"][1]["loads"].push_back(uni(1.0, true));
        c["spans"][1]["family"] = "BH";
        c["spans"][1]["dims"] = ojson::array({"400", "200", "9", "12"});
        w.cases.push_back(c);
        w.goto_case(1);
        w.select_span(1);
        w.nb->setCurrentIndex(0);
        QCoreApplication::processEvents();
        QVERIFY(w.grab().save(test::screenshot_path("sbeam_basic_3span.png")));
        w.nb->setCurrentIndex(1);
        QCoreApplication::processEvents();
        QVERIFY(w.grab().save(test::screenshot_path("sbeam_result_3span.png")));
        w._common_win->show_panel();
        QCoreApplication::processEvents();
        QVERIFY(w._common_win->grab().save(test::screenshot_path("sbeam_common_3span.png")));
    }
};

QTEST_MAIN(SBeamAppTest)
#include "sbeam_app_test.moc"
