// The slab window offscreen: start-up and the launcher's table, typing and leaving a case,
// storing the form (every field that reads, the first failure named), the values shown from a
// stored case (empty zeros, the older E, spacings and counts the lists lack), the grey-out rules,
// the derived second-layer distances, the debounced recalculation and the data file.
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include "common/conditions/judge.h"
#include "common/materials/conc_std.h"
#include "common/judge_row.h"
#include "common/rebar_table_dialog.h"
#include "common/std_props_dialog.h"
#include "common/theme.h"
#include "core/data_file.h"
#include "core/numbers.h"
#include "launcher/tool_mode.h"
#include "tests/support/test_support.h"
#include "tests/tools/slab_app/slab_window_test.h"
#include "tests/tools/tool_window_test.h"
#include "tools/slab/slab_app.h"
#include "tools/slab/slab_file.h"
#include "tools/slab/slab_results.h"

using namespace torvi;
using namespace torvi::slab;

class SlabAppTest : public QObject, test::SlabWindowState {
    Q_OBJECT

    template <class W = QWidget>
    W* input(const QString& key) const {
        return w->findChild<W*>(QStringLiteral("var:") + key);
    }
    QLineEdit* entry(const QString& key) const { return input<QLineEdit>(key); }
    QComboBox* combo(const QString& key) const { return input<QComboBox>(key); }
    void type(const QString& key, const QString& text) {
        QLineEdit* e = entry(key);
        e->setFocus();
        e->selectAll();
        bool ascii = true;
        for (QChar ch : text) ascii = ascii && ch.unicode() < 0x7f;
        if (ascii) QTest::keyClicks(e, text);
        else e->insert(text);
    }
    QPushButton* button(const QString& text) const {
        for (QPushButton* b : w->toolbar->findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
    QString file(const QString& name, const ojson& data) const {
        return WindowState::file(name, QByteArray::fromStdString(data.dump(2)));
    }
    // A file of the given cases in key-value form, without a bar table unless one is given.
    QString file_of(const QString& name, const std::vector<SlabInput>& cs, const ojson& table = ojson()) const {
        ojson d = {{"app", "ZIVuvi"}, {"version", 1}};
        if (!table.is_null()) d["rebar_table"] = table;
        d["cases"] = ojson::array();
        for (const auto& c : cs) {
            ojson r = c.to_dict();
            r.erase("rebar_table");
            d["cases"].push_back(r);
        }
        return file(name, d);
    }
    double num(int i, const char* key) const { return w->cases[size_t(i)].at(key).get<double>(); }

private slots:
    void init() { make_slab_state(); }
    void cleanup() { drop_slab_state(); }

    // The launcher's table builds the window; it opens with the sample case calculated.
    void opensWithTheSample() {
        QVERIFY(tool_mode::registry().count("slab"));
        QMainWindow* built = tool_mode::build_tool("slab", {}, tool_mode::registry().at("slab"));
        QVERIFY(built);
        auto* app = qobject_cast<SlabApp*>(built);
        QVERIFY(app);
        QCOMPARE(app->windowTitle(), QStringLiteral("無題 - スラブの設計"));
        QCOMPARE(app->cb_case()->currentText(), QStringLiteral("1. サンプル"));
        QVERIFY(app->last_result().has_value());
        // At least 1200 × 640, raised to what the content needs so that shrinking squeezes nothing.
        QVERIFY(app->minimumWidth() >= 1200);
        QCOMPARE(app->minimumHeight(), 640);
        QVERIFY(app->minimumWidth() >= app->minimumSizeHint().width());
        delete built;

        open();
        QCOMPARE(entry("title")->text(), QStringLiteral("サンプル"));
        QCOMPARE(entry("Lx")->text(), QStringLiteral("3"));
        QCOMPARE(entry("t")->text(), QStringLiteral("180"));
        QCOMPARE(combo("sp_短辺端部")->currentText(), QStringLiteral("@200"));
        QCOMPARE(w->nb->tabText(0), QStringLiteral("基本入力"));
        QCOMPARE(w->nb->tabText(1), QStringLiteral("計算過程"));
        QCOMPARE(w->nb->tabText(2), QStringLiteral("コメント"));
        QVERIFY(!w->result.is_null());
        QVERIFY(!w->txt_info->toPlainText().startsWith(QStringLiteral("入力エラー")));
    }

    // A broken file given at start: the box, and the sample case stays.
    void brokenFileAtStart() {
        const QString p = dir->filePath("broken.rcs");
        test::write_bytes(p, "{ not json");
        open(p);
        QCOMPARE(int(rp->messages.size()), 1);
        QVERIFY(rp->messages[0].text.startsWith(QStringLiteral("ファイルを開けませんでした。\n")));
        QCOMPARE(rp->messages[0].title, QStringLiteral("スラブの設計"));
        QCOMPARE(w->case_count(), 1);
        QCOMPARE(w->case_title(0), QStringLiteral("サンプル"));
        QVERIFY(w->path().isEmpty());
    }

    // Typing and pressing ▶ before the recalculation keeps the typed value in the case shown.
    void typingThenNextKeepsTheValue() {
        open();
        w->add_case();
        w->goto_case(0);
        type("Lx", "4.2");
        button(QStringLiteral("▶"))->click();
        QCOMPARE(w->idx(), 1);
        QCOMPARE(num(0, "Lx"), 4.2);
    }

    // Letters in t, then 新規: t keeps its stored value, the other edits are stored, and the
    // recalculation names the entry.
    void lettersInTThenNew() {
        open();
        type("Lx", "4.5");
        type("t", "abc");
        w->recalc();
        QCOMPARE(w->txt_info->toPlainText(), QStringLiteral("入力エラー：t の値が不正です：abc"));
        QVERIFY(w->result.is_null());
        button(QStringLiteral("新規"))->click();
        QCOMPARE(w->case_count(), 2);
        QCOMPARE(num(0, "t"), 180.0);
        QCOMPARE(num(0, "Lx"), 4.5);
        QCOMPARE(entry("title")->text(), QString());
    }

    // Storing goes on past an entry that does not read: each good entry is stored, each bad one
    // keeps its value, and the message names the first bad one in reading order.
    void storingKeepsEveryGoodField_data() {
        QTest::addColumn<QString>("bad_key");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("also_bad");
        QTest::newRow("t") << "t" << "t の値が不正です：x" << "";
        QTest::newRow("w then t") << "w" << "t の値が不正です：x" << "t";
        QTest::newRow("dt_bot") << "dt_bot" << "下1段の dt の値が不正です：x" << "";
        QTest::newRow("beta") << "stress_factor" << "β の値が不正です：x" << "";
    }
    void storingKeepsEveryGoodField() {
        QFETCH(QString, bad_key);
        QFETCH(QString, message);
        QFETCH(QString, also_bad);
        open();
        const ojson before = w->case_();
        type("Lx", "4.5");
        type("Ly", "6");
        type(bad_key, "x");
        if (!also_bad.isEmpty()) type(also_bad, "x");
        QString got;
        try {
            w->form_to_case();
        } catch (const std::exception& e) {
            got = QString::fromUtf8(e.what());
        }
        QCOMPARE(got, message);
        QCOMPARE(num(0, "Lx"), 4.5);
        QCOMPARE(num(0, "Ly"), 6.0);
        QCOMPARE(w->case_().at(bad_key.toStdString()), before.at(bad_key.toStdString()));
    }

    // Zeros of Lx, Ly, t, w are shown empty; an empty Lx is stored as 0 and the engine refuses it.
    void zeroLxShownEmpty() {
        SlabInput c = sample_case();
        c.Lx = 0;
        open(file_of("zero.rcs", {c}));
        QCOMPARE(entry("Lx")->text(), QString());
        QCOMPARE(entry("Ly")->text(), QStringLiteral("3.5"));
        QCOMPARE(num(0, "Lx"), 0.0);
        QCOMPARE(w->txt_info->toPlainText(), QStringLiteral("入力エラー：Lx は正の値を入力してください"));
    }

    // An older case with E 0: the derived value shown (33500 × (24/24)² × (21/60)^(1/3) = 23569
    // → 2.36), kept at 0 when stored unchanged, replaced when typed.
    void olderEShownKeptReplaced() {
        SlabInput c = sample_case();
        c.prop_auto = false;
        c.E = 0;
        c.gamma = 24;
        c.Fc = 21;
        open(file_of("olde.rcs", {c}));
        QCOMPARE(entry("E")->text(), QStringLiteral("2.36"));
        w->form_to_case();
        QCOMPARE(num(0, "E"), 0.0);
        type("E", "2.2");
        w->form_to_case();
        QCOMPARE(num(0, "E"), 2.2);
    }

    // 自動計算 greys γ, κ and E and fills them from the slab table (Fc21: 24, 16, 2.17).
    void autoPropsGreyAndFill() {
        SlabInput c = sample_case();
        c.prop_auto = false;
        c.gamma = 23;
        c.deform_factor = 8;
        c.E = 2.0;
        open(file_of("props.rcs", {c}));
        QVERIFY(entry("gamma")->isEnabled());
        QCOMPARE(entry("gamma")->text(), QStringLiteral("23"));
        input<QCheckBox>("v_auto")->setChecked(true);
        for (const char* k : {"gamma", "deform_factor", "E"}) QVERIFY(!entry(k)->isEnabled());
        QCOMPARE(entry("gamma")->text(), QStringLiteral("24"));
        QCOMPARE(entry("deform_factor")->text(), QStringLiteral("16"));
        QCOMPARE(entry("E")->text(), QStringLiteral("2.17"));
        QVERIFY(w->dirty());
        w->form_to_case();
        QCOMPARE(num(0, "gamma"), 24.0);
        QCOMPARE(num(0, "deform_factor"), 16.0);
        QCOMPARE(num(0, "E"), 2.17);
    }

    // The derived second-layer distances: dt plus the default pitch of the bar's larger size.
    void secondLayerDistances_data() {
        QTest::addColumn<QString>("bar_end");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("bottom");
        QTest::newRow("sample: D10D13 on top, D10 below") << "" << "54" << "51";  // 40+14, 40+11
        QTest::newRow("D16 at 短辺端部") << "D16" << "58" << "51";                  // 40+18
        QTest::newRow("D25 at 短辺端部") << "D25" << "68" << "51";                  // 40+28
    }
    void secondLayerDistances() {
        QFETCH(QString, bar_end);
        QFETCH(QString, top);
        QFETCH(QString, bottom);
        open();
        if (!bar_end.isEmpty()) {
            combo("bar_短辺端部")->setCurrentText(bar_end);
            w->recalc();
        }
        QCOMPARE(entry("dt2_top")->text(), top);
        QCOMPARE(entry("dt2_bot")->text(), bottom);
        QVERIFY(!entry("dt2_top")->isEnabled());
    }

    // The grey-out rules of the bar table follow the two flags; a stored second layer stays.
    void multiOffKeepsTheSecondLayer() {
        SlabInput c = sample_case();
        c.bars2["短辺端部"].bar = "D10";
        c.use_multi = false;
        open(file_of("multi.rcs", {c}));
        QVERIFY(!combo("bar2_短辺端部")->isEnabled());
        QVERIFY(!input<QSpinBox>("n_短辺端部")->isEnabled());
        QCOMPARE(combo("bar2_短辺端部")->currentText(), QStringLiteral("D10"));
        w->recalc();
        QCOMPARE(w->case_()["bars2"]["短辺端部"][0], ojson("D10"));
        input<QCheckBox>("use_multi")->setChecked(true);
        QVERIFY(combo("bar2_短辺端部")->isEnabled());
        QVERIFY(input<QCheckBox>("dt2_top_manual")->isEnabled());
        QVERIFY(!input<QSpinBox>("n2_短辺端部")->isEnabled());
        input<QCheckBox>("use_count")->setChecked(true);
        QVERIFY(input<QSpinBox>("n2_短辺端部")->isEnabled());
        input<QCheckBox>("dt2_top_manual")->setChecked(true);
        QVERIFY(entry("dt2_top")->isEnabled());
    }

    // A spacing of 120 and a count of 12 read from a file are shown and stored back as they are.
    void valuesTheListsLackAreKept() {
        SlabInput c = sample_case();
        c.bars["短辺中央"].spacing = 120;
        c.bars["短辺中央"].count = 12;
        c.bars["短辺中央"].has_count = true;
        c.use_count = true;
        open(file_of("odd.rcs", {c}));
        QCOMPARE(combo("sp_短辺中央")->currentText(), QStringLiteral("@120"));
        QCOMPARE(input<QSpinBox>("n_短辺中央")->value(), 12);
        type("w", "5");
        w->recalc();
        QCOMPARE(w->case_()["bars"]["短辺中央"][1], ojson(120));
        QCOMPARE(w->case_()["bars"]["短辺中央"][2], ojson(12));
    }

    // A burst of edits gives one recalculation after the quiet time.
    void burstGivesOneRecalculation() {
        open();
        const int before = w->recalc_count;
        for (const char* t : {"4", "4.", "4.5"}) type("Lx", QString::fromLatin1(t));
        type("w", "6");
        QCOMPARE(w->recalc_count, before);
        QTRY_COMPARE(w->recalc_count, before + 1);
        QTest::qWait(400);
        QCOMPARE(w->recalc_count, before + 1);
        QCOMPARE(num(0, "Lx"), 4.5);
        QCOMPARE(num(0, "w"), 6.0);
    }

    // p and Ly enabled by the support condition at the recalculation.
    void pAndLyBySupport_data() {
        QTest::addColumn<QString>("support");
        QTest::addColumn<bool>("p_on");
        QTest::addColumn<bool>("ly_on");
        QTest::newRow("四辺固定(略算)") << "四辺固定(略算)" << false << true;
        QTest::newRow("四辺ピン") << "四辺ピン" << false << true;
        QTest::newRow("片持ち版") << "片持ち版" << true << false;
        QTest::newRow("一方向版(両端固定)") << "一方向版(両端固定)" << false << false;
        QTest::newRow("一方向版(両端ピン)") << "一方向版(両端ピン)" << false << false;
    }
    void pAndLyBySupport() {
        QFETCH(QString, support);
        QFETCH(bool, p_on);
        QFETCH(bool, ly_on);
        open();
        combo("support")->setCurrentText(support);
        w->recalc();
        QCOMPARE(entry("p")->isEnabled(), p_on);
        QCOMPARE(entry("Ly")->isEnabled(), ly_on);
    }

    // The change mark shows at once after 新規, 複製 and 削除.
    void changeMarkAfterCaseCommands_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("新規") << "新規";
        QTest::newRow("複製") << "複製";
        QTest::newRow("削除") << "削除";
    }
    void changeMarkAfterCaseCommands() {
        QFETCH(QString, command);
        open();
        if (command == QStringLiteral("削除")) {
            w->add_case();
            w->set_dirty(false);
            w->update_title();
            QCOMPARE(w->case_count(), 2);
        }
        rp->choice_answers.push_back(0);
        button(command)->click();
        QCOMPARE(w->windowTitle(), QStringLiteral("*無題 - スラブの設計"));
        if (command == QStringLiteral("複製")) QCOMPARE(w->case_title(1), QStringLiteral("サンプル(複製)"));
    }

    // Save, open, save: the same bytes; the envelope keys in order, indent 2, the table twice.
    void saveOpenSaveSameBytes() {
        open();
        w->add_case();
        type("title", "検討2");
        type("Lx", "2.7");
        const QString a = dir->filePath("a.rcs"), b = dir->filePath("b.rcs");
        QVERIFY(w->_write(a));
        QVERIFY(!w->dirty());
        QCOMPARE(w->windowTitle(), QStringLiteral("a.rcs - スラブの設計"));
        const ojson d = read_json_file(a);
        std::vector<std::string> keys;
        for (const auto& [k, v] : d.items()) keys.push_back(k);
        QCOMPARE(keys, (std::vector<std::string>{"app", "version", "rebar_table", "cases", "judge_limit"}));
        QCOMPARE(d["cases"][1]["title"], ojson("検討2"));
        QCOMPARE(d["cases"][1]["Lx"], ojson(2.7));
        QCOMPARE(d["cases"][1]["rebar_table"], d["rebar_table"]);
        QVERIFY(test::read_bytes(a).startsWith("{\n  \"app\": \"ZIVuvi\",\n  \"version\": 1,\n  \"rebar_table\": ["));
        open(a);
        QCOMPARE(w->case_count(), 2);
        QVERIFY(rp->messages.empty());
        QVERIFY(w->_write(b));
        QCOMPARE(test::read_bytes(b), test::read_bytes(a));
    }

    // Only the top table of a written file counts: a different table inside a case is replaced.
    void onlyTheTopTableIsRead() {
        ojson top = default_rebar_table();
        ojson inner = default_rebar_table();
        inner[0][1] = "SD390";
        SlabInput c = sample_case();
        ojson d = {{"app", "ZIVuvi"}, {"version", 1}, {"rebar_table", top}, {"cases", ojson::array()}};
        ojson r = c.to_dict();
        r["rebar_table"] = inner;
        d["cases"].push_back(r);
        open(file("twice.rcs", d));
        QVERIFY(rp->messages.empty());
        QCOMPARE(w->case_()["rebar_table"], top);
        QCOMPARE(w->rebar_table, top);
    }

    // The notice on the grades of older files: one line per case, cut to 15 and "…".
    void oldGradeNotice_data() {
        QTest::addColumn<int>("cases");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("cut");
        QTest::newRow("one case") << 1 << 1 << false;
        QTest::newRow("15 cases") << 15 << 15 << false;
        QTest::newRow("20 cases") << 20 << 15 << true;
    }
    void oldGradeNotice() {
        QFETCH(int, cases);
        QFETCH(int, lines);
        QFETCH(bool, cut);
        std::vector<SlabInput> cs;
        for (int i = 0; i < cases; ++i) {
            SlabInput c = sample_case();
            c.title = "検討" + std::to_string(i + 1);
            c.grade = "SD345";
            for (auto& [pos, b] : c.bars) b.bar = "D10";
            cs.push_back(c);
        }
        open(file_of("old.rcs", cs));
        QCOMPARE(int(rp->messages.size()), 1);
        QCOMPARE(rp->messages[0].kind, QStringLiteral("info"));
        QCOMPARE(rp->messages[0].title, QStringLiteral("スラブの設計"));
        const QString head = QStringLiteral(
            "鉄筋材料は「鉄筋材料」メニューで全検討データに一律設定します。\n"
            "旧データの次の設定は一律設定の種別で計算します（必要に応じて設定を変更してください）。\n\n");
        const QString text = rp->messages[0].text;
        QVERIFY(text.startsWith(head));
        const QStringList got = text.mid(head.size()).split(QLatin1Char('\n'));
        QCOMPARE(int(got.size()), lines + (cut ? 1 : 0));
        QCOMPARE(got[0], QStringLiteral("検討1：D10 SD345 → SD295"));
        QCOMPARE(got.last(), cut ? QStringLiteral("…") : QStringLiteral("検討%1：D10 SD345 → SD295").arg(lines));
        QCOMPARE(w->case_count(), cases);
        QVERIFY(!w->dirty());
    }

    // An older range-form table is read without the notice; each size takes its range's grade.
    void rangeFormTableWithoutNotice() {
        SlabInput c = sample_case();
        c.grade = "SD345";
        open(file_of("range.rcs", {c}, ojson::parse(R"([["D10", "D16", "SD345"], ["D19", "D32", "SD390"]])")));
        QVERIFY(rp->messages.empty());
        QCOMPARE(w->rebar_table[0][1], ojson("SD345"));
        QCOMPARE(w->rebar_table[2][1], ojson("SD345"));
        QCOMPARE(w->rebar_table[3][1], ojson("SD390"));
    }

    // Each refusal of the reader keeps the open data, its path and its change mark.
    void refusedFileKeepsTheOpenData_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not json") << QByteArray("{ x") << "";
        QTest::newRow("no cases") << QByteArray(R"({"app": "ZIVuvi"})") << "検討データがありません";
        QTest::newRow("empty list") << QByteArray(R"({"cases": []})") << "検討データがありません";
        QTest::newRow("case not a record") << QByteArray(R"({"cases": [3]})") << "1番目の検討データの形式が正しくありません";
        QTest::newRow("Lx text") << QByteArray(R"({"cases": [{"title": "A", "Lx": "abc"}]})") << "";
    }
    void refusedFileKeepsTheOpenData() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        open();
        const QString good = dir->filePath("good.rcs");
        QVERIFY(w->_write(good));
        type("Lx", "5");
        QVERIFY(w->dirty());
        const QString bad = dir->filePath("bad.rcs");
        test::write_bytes(bad, bytes);
        w->open_file(bad);
        QCOMPARE(int(rp->messages.size()), 1);
        QVERIFY(rp->messages[0].text.startsWith(QStringLiteral("ファイルを開けませんでした。\n")));
        if (!reason.isEmpty()) QVERIFY2(rp->messages[0].text.endsWith(reason), qPrintable(rp->messages[0].text));
        QCOMPARE(w->path(), good);
        QVERIFY(w->dirty());
        QCOMPARE(entry("Lx")->text(), QStringLiteral("5"));
    }

    // A form input error at saving: its box, nothing written, the change mark kept.
    void inputErrorAtSave() {
        open();
        type("t", "abc");
        const QString p = dir->filePath("x.rcs");
        QVERIFY(!w->_write(p));
        QCOMPARE(int(rp->messages.size()), 1);
        QCOMPARE(rp->messages[0].text, QStringLiteral("t の値が不正です：abc"));
        QVERIFY(!QFile::exists(p));
        QVERIFY(w->dirty());
        QVERIFY(w->path().isEmpty());
    }

    // A folder that cannot be written: "保存できませんでした。" and the mark kept.
    void unwritableFolder() {
        open();
        type("Lx", "4");
        const QString p = dir->filePath("no/such/folder/x.rcs");
        QFile blocker(dir->filePath("no"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!w->_write(p));
        QCOMPARE(int(rp->messages.size()), 1);
        QVERIFY(rp->messages[0].text.startsWith(QStringLiteral("保存できませんでした。\n")));
        QVERIFY(w->dirty());
    }

    // 新規作成: one blank case, the default table and limit, clean.
    void newFileResets() {
        open();
        judge::set_limit(0.9);
        type("Lx", "4");
        rp->answers.push_back(test::RecordingPrompter::Answer::No);
        w->new_file();
        QCOMPARE(w->case_count(), 1);
        QCOMPARE(w->case_title(0), QString());
        QCOMPARE(judge::LIMIT, 1.0);
        QCOMPARE(w->rebar_table, default_rebar_table());
        QVERIFY(!w->dirty());
        QCOMPARE(entry("Lx")->text(), QString());
    }

    // The used grades: sizes by number, grouped by grade in the order of first use.
    void usedGrades() {
        SlabInput c = sample_case();
        c.rebar_table = default_rebar_table();
        QCOMPARE(SlabApp::_used_grades(c), QStringLiteral("D10・D13 SD295"));
        c.bars["短辺端部"].bar = "D19";
        c.bars2["長辺中央"].bar = "D16";
        QCOMPARE(SlabApp::_used_grades(c), QStringLiteral("D10・D13・D16 SD295，D19 SD345"));
    }

    // ---- the result panel ----

    QLabel* bend(const char* row, const char* pos) const { return w->cell.at({QString::fromUtf8(row), QString::fromUtf8(pos)}); }
    // Red as the window paints it, or as the theme recolours it.
    static bool red(const QWidget* l) {
        return l->styleSheet().contains(SlabApp::FG_NG, Qt::CaseInsensitive) ||
               l->styleSheet().contains(QLatin1String(theme::SHU), Qt::CaseInsensitive);
    }
    // Sets w so that τmax/fs of the sample becomes `target` (τ grows linearly with w).
    void shear_ratio(double target) {
        const double r0 = w->last_result()->tau / w->last_result()->fs;
        type("w", QString::number(4.0 * target / r0, 'f', 6));
        w->recalc();
        const double r = w->last_result()->tau / w->last_result()->fs;
        QVERIFY(std::abs(r - target) < 1e-4);
    }

    // The sample in the panel: the hand values of its geometry and the bars in their rows.
    void samplePanel() {
        open();
        const SlabResult& R = *w->last_result();
        QCOMPARE(bend("M", "短辺端部")->text(), QString::fromStdString(fmt_fixed(R.pos[0].M, 1)));
        QCOMPARE(bend("上端筋", "短辺端部")->text(), QStringLiteral("D10D13\n@200"));
        QCOMPARE(bend("下端筋", "短辺端部")->text(), QString());
        QCOMPARE(bend("下端筋", "短辺中央")->text(), QStringLiteral("D10\n@200"));
        QCOMPARE(w->lbl_judge->text(), R.all_ok ? QStringLiteral("OK") : QStringLiteral("NG"));
        QCOMPARE(w->val.at("必要スラブ厚")->text(), QString::fromStdString(fmt_fixed(R.t_req, 0)));
        QVERIFY(w->rule.at("必要スラブ厚")->text().endsWith(QStringLiteral("t＝180")));
        QCOMPARE(w->lbl_grade->text(), QStringLiteral("D10・D13 SD295"));
    }

    // The 計算過程 text of the sample against the checked-in file. Hand values of its geometry:
    // λ = 3.5/3 = 1.167; d = 180 − 40 = 140 and 140 − 10 = 130; j = 7/8·d = 122.50 and 113.75.
    void sampleStepsGolden() {
        open();
        const QString text = w->txt_steps->toPlainText();
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines[1], QStringLiteral("辺長比 λ      : 1.167"));
        QCOMPARE(lines[2], QStringLiteral("有効せい d    : 短辺 140 / 長辺 130 mm"));
        QCOMPARE(lines[3], QStringLiteral("j = 7/8·d     : 短辺 122.50 / 長辺 113.75 mm"));
        QVERIFY(text.endsWith(calc_notes(1.0).join(QLatin1Char('\n'))));
        const QString golden_path = test::source_dir() + "/tests/tools/slab_app/data/sample_steps.txt";
        // TORVI_UPDATE_GOLDEN=1 writes the file afresh (then read it line by line before committing).
        if (qEnvironmentVariableIsSet("TORVI_UPDATE_GOLDEN")) QVERIFY(test::write_bytes(golden_path, text.toUtf8() + '\n'));
        const QByteArray golden = test::read_bytes(golden_path);
        QVERIFY(!golden.isEmpty());
        QCOMPARE(text, QString::fromUtf8(golden).chopped(golden.endsWith('\n') ? 1 : 0));
    }

    // The shear row at the limits 0.90 and 1.10 with τmax/fs of 0.95 and 1.05.
    void shearAtLimits_data() {
        QTest::addColumn<double>("limit");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QString>("rule_head");
        QTest::addColumn<bool>("ok");
        QTest::newRow("0.90, 0.95") << 0.90 << 0.95 << "≦ fs" << false;
        QTest::newRow("1.10, 1.05") << 1.10 << 1.05 << "> fs" << true;
    }
    void shearAtLimits() {
        QFETCH(double, limit);
        QFETCH(double, ratio);
        QFETCH(QString, rule_head);
        QFETCH(bool, ok);
        open();
        judge::set_limit(limit);
        shear_ratio(ratio);
        QLabel* v = w->val.at("せん断応力度");
        QCOMPARE(red(v), !ok);
        QVERIFY(w->rule.at("せん断応力度")->text().startsWith(rule_head));
        QCOMPARE(w->verdict.at("せん断応力度")->text(), ok ? QStringLiteral("OK") : QStringLiteral("NG"));
        if (!ok) {
            QCOMPARE(w->lbl_judge->text(), QStringLiteral("NG"));
            QVERIFY(red(w->lbl_judge));
            // The other checks of so heavy a load fail too; the shear check is among the NG items.
            const QString ng_line = w->txt_info->toPlainText().split(QLatin1Char('\n')).last();
            QVERIFY(ng_line.startsWith(QStringLiteral("NG項目：")));
            QVERIFY(ng_line.contains(QStringLiteral("せん断 τmax≦fs")));
            QVERIFY(w->txt_info->toHtml().contains(QStringLiteral("#d00000")));
        }
    }

    // Deflection beyond Lx/250 but passed by t/Lx: δ and δ/Lx in black, the rule and OK.
    void deflectionPassedByThickness() {
        open();
        input<QCheckBox>("v_auto")->setChecked(false);
        type("deform_factor", "2000");
        w->recalc();
        const SlabResult& R = *w->last_result();
        QVERIFY(!R.delta_ok);
        QVERIFY(R.tl_omit);
        QVERIFY(!red(w->val.at("変位量 δ")));
        QVERIFY(!red(w->val.at("δ / Lx")));
        QCOMPARE(w->rule.at("δ / Lx")->text(), QStringLiteral("> 1/250（t/Lx で OK）"));
        QCOMPARE(w->verdict.at("δ / Lx")->text(), QStringLiteral("OK"));
    }

    // An upward load: the end bars in the row 下端筋, the mid-span bars in 上端筋.
    void upwardLoadRows() {
        open();
        type("w", "-4");
        w->recalc();
        QCOMPARE(bend("下端筋", "短辺端部")->text(), QStringLiteral("D10D13\n@200"));
        QCOMPARE(bend("上端筋", "短辺端部")->text(), QString());
        QCOMPARE(bend("上端筋", "長辺中央")->text(), QStringLiteral("D10\n@200"));
        QVERIFY(w->txt_info->toPlainText().contains(QStringLiteral("上向き荷重")));
    }

    // A position that even @50 cannot carry: "不足" in red and "—" as its ratio.
    void shortOfSteel() {
        open();
        combo("sp_短辺端部")->setCurrentText(SlabApp::AUTO_LABEL);
        type("w", "400");
        w->recalc();
        QCOMPARE(bend("上端筋", "短辺端部")->text(), QStringLiteral("不足"));
        QVERIFY(red(bend("上端筋", "短辺端部")));
        QCOMPARE(bend("検定比", "短辺端部")->text(), QStringLiteral("—"));
        QVERIFY(red(bend("検定比", "短辺端部")));
        QCOMPARE(w->lbl_judge->text(), QStringLiteral("NG"));
    }

    // Message colours: failing lines red, the line of success and an input error as they are told.
    void messageLines() {
        SlabResult r;
        QCOMPARE(info_lines(r), (std::vector<std::pair<QString, QString>>{{QStringLiteral("すべての検討項目を満足しています。"), QString()}}));
        r.info = {"NG項目：たわみ", "係数表エラー", "上向き荷重：端部下端・中央上端引張"};
        const auto lines = info_lines(r);
        QCOMPARE(lines[0].second, QStringLiteral("ng"));
        QCOMPARE(lines[1].second, QStringLiteral("ng"));
        QCOMPARE(lines[2].second, QString());
        open();
        type("t", "x");
        w->recalc();
        QVERIFY(w->txt_info->toHtml().contains(QStringLiteral("#d00000")));
        QCOMPARE(w->txt_info->toPlainText(), QStringLiteral("入力エラー：t の値が不正です：x"));
        QCOMPARE(bend("M", "短辺端部")->text(), QString());
        QCOMPARE(w->lbl_judge->text(), QString());
        QCOMPARE(w->txt_steps->toPlainText(), QString());
    }

    // A panel entered with Ly < Lx: both warning lines red, the steps name the spans used.
    void turnedPanelWarnsInRed() {
        open();
        type("Lx", "6");
        type("Ly", "4");
        w->recalc();
        QVERIFY(w->txt_info->toPlainText().startsWith(QString::fromUtf8(LY_LT_LX.data(), qsizetype(LY_LT_LX.size()))));
        auto red_at = [&](const QString& what) {
            const QTextCursor cur = w->txt_info->document()->find(what);
            return !cur.isNull() && cur.charFormat().foreground().color().name() == QStringLiteral("#d00000");
        };
        QVERIFY(red_at(QStringLiteral("入力を確認してください")));
        QVERIFY(red_at(QStringLiteral("短辺 Ly を lx として計算：lx = 4.00m，ly = 6.00m")));
        QVERIFY(w->txt_steps->toPlainText().contains(
            QStringLiteral("スパン        : lx = 4.00 m / ly = 6.00 m（Ly<Lx のため短辺 Ly を lx として計算）")));
        QVERIFY(w->grab().save(test::screenshot_path(QStringLiteral("slab_turned_window.png"))));
    }

    // The note on the automatic spacing says the limit it was chosen by.
    void autoSpacingNote_data() {
        QTest::addColumn<double>("limit");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("below");
        QTest::newRow("1.00") << 1.0 << QStringLiteral("上限以下で as≧at（検定比が判定条件以内）を満たす最大間隔。") << false;
        QTest::newRow("1.10") << 1.1 << QStringLiteral("上限以下で 検定比 at/as ≦ 1.10（判定条件）を満たす最大間隔。") << true;
        QTest::newRow("0.90") << 0.9 << QStringLiteral("上限以下で 検定比 at/as ≦ 0.90（判定条件）を満たす最大間隔。") << false;
    }
    void autoSpacingNote() {
        QFETCH(double, limit);
        QFETCH(QString, rule);
        QFETCH(bool, below);
        const QString notes = calc_notes(limit).join(QLatin1Char('\n'));
        QVERIFY2(notes.contains(rule), qPrintable(notes));
        QCOMPARE(notes.contains(QStringLiteral("as＜at")), below);
        QCOMPARE(notes.contains(QStringLiteral("as≧at（")), limit == 1.0);
        // the steps of the window follow the limit in force
        QVERIFY(judge::set_limit(limit));
        open();
        w->recalc();
        QVERIFY(w->txt_steps->toPlainText().endsWith(notes));
        judge::reset();
    }

    // ---- the dialogs and the common conditions ----

    // The bar dialog confirmed unchanged leaves the data clean; one pitch changed marks it
    // changed and moves the derived second-layer distance (D13 pitch 20: 40 + 20 = 60 on top,
    // the larger part of D10D13).
    void barDialog_data() {
        QTest::addColumn<QString>("pitch");
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<QString>("dt2_top");
        QTest::newRow("unchanged") << "" << false << "54";
        QTest::newRow("D13 at 20") << "20" << true << "60";
    }
    void barDialog() {
        QFETCH(QString, pitch);
        QFETCH(bool, dirty);
        QFETCH(QString, dt2_top);
        open();
        const ojson before = w->rebar_table;
        QTimer::singleShot(0, [pitch] {
            auto* dlg = qobject_cast<RebarTableDialog*>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            if (!pitch.isEmpty()) dlg->pitch_entry(1)->setText(pitch);
            dlg->ok_button()->click();
        });
        w->edit_rebar_table();
        QCOMPARE(w->dirty(), dirty);
        QCOMPARE(entry("dt2_top")->text(), dt2_top);
        if (dirty) {
            QVERIFY(w->rebar_table != before);
            for (const ojson& c : w->cases) QCOMPARE(c["rebar_table"], w->rebar_table);
        } else {
            QCOMPARE(w->rebar_table, before);
        }
    }

    // A settings folder that cannot be written: the warning, and the automatic case still takes
    // the new γ of Fc21.
    void stdPropsUnwritable() {
        open();
        const QString folder = QFileInfo(conc_std::SLAB.path()).absolutePath();
        QDir(folder).removeRecursively();
        QDir().mkpath(QFileInfo(folder).absolutePath());
        QVERIFY(test::write_bytes(folder, "not a folder"));
        const int row = int(conc_std::SLAB.labels().indexOf(QStringLiteral("Fc21")));
        QVERIFY(row >= 0);
        QTimer::singleShot(0, [row] {
            auto* dlg = qobject_cast<StdPropsDialog*>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            dlg->entry(row, 0)->setText("25");
            dlg->ok_button()->click();
        });
        w->edit_std_props();
        QCOMPARE(int(rp->messages.size()), 1);
        QCOMPARE(rp->messages[0].kind, QStringLiteral("warning"));
        QCOMPARE(rp->messages[0].text, QStringLiteral("標準性能を保存できませんでした（このPCの設定フォルダ）。"));
        QCOMPARE(num(0, "gamma"), 25.0);
        QCOMPARE(entry("gamma")->text(), QStringLiteral("25"));
        QVERIFY(w->dirty());
        conc_std::reset_caches();
    }

    // 共通条件: its panel's title; a limit of 0.90 marks the data changed and recalculates.
    void commonConditions() {
        open();
        QWidget* win = judge::judge_win(*w);
        QVERIFY(win);
        QCOMPARE(win->windowTitle(), QStringLiteral("共通条件 - スラブの設計"));
        QLineEdit* e = win->findChild<QLineEdit*>();
        QVERIFY(e);
        const int before = w->recalc_count;
        e->selectAll();
        QTest::keyClicks(e, "0.90");
        QTRY_VERIFY(w->recalc_count > before);
        QCOMPARE(judge::LIMIT, 0.9);
        QVERIFY(w->dirty());
    }

    // Once laid out, the first entry of every value line starts at the bar table's short-direction
    // column and the second at its long-direction column.
    void valueEntriesAlignWithTheBarTable() {
        open();
        QCoreApplication::processEvents();
        auto x = [](const QWidget* wd) { return wd->mapToGlobal(QPoint(0, 0)).x(); };
        const int short_x = x(input<QSpinBox>("n_短辺端部")->parentWidget());
        const int long_x = x(input<QSpinBox>("n_長辺端部")->parentWidget());
        for (const char* k : {"Lx", "t", "w", "stress_factor", "gamma", "E"}) QCOMPARE(x(entry(k)), short_x);
        for (const char* k : {"Ly", "p", "alpha_s", "deform_factor"}) QCOMPARE(x(entry(k)), long_x);
    }

    // The window keeps the width it was fitted to once it is idle: the comment page, wider than
    // the form, does not widen it.
    void idleKeepsTheWidth() {
        open();
        w->resize(1300, 700);
        QCoreApplication::processEvents();
        QCOMPARE(w->width(), 1300);
    }

    void screenshots() {
        open();
        w->resize(1300, 700);
        QCoreApplication::processEvents();
        shot(w.get(), QStringLiteral("slab_window_sample.png"));
        w->nb->setCurrentIndex(1);
        shot(w.get(), QStringLiteral("slab_window_steps.png"));
        w->nb->setCurrentIndex(0);
        input<QCheckBox>("use_count")->setChecked(true);
        input<QCheckBox>("use_multi")->setChecked(true);
        type("w", "-9");
        combo("bar2_短辺中央")->setCurrentText(QStringLiteral("D13"));
        input<QSpinBox>("n_短辺中央")->setValue(2);
        w->recalc();
        shot(w.get(), QStringLiteral("slab_window_upward_two_layers.png"));
    }
};

QTEST_MAIN(SlabAppTest)
#include "slab_app_test.moc"
