// The steel beam window's data file offscreen: what opening takes and what it refuses while
// keeping the open data, the values written, 新規作成 and 新規, a failed write, and the sample
// data file made by the window and calculated again by torvi-calc.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "common/conditions/fb_c.h"
#include "common/conditions/judge.h"
#include "common/pdf_doc.h"
#include "common/pdf_viewer.h"
#include "core/data_file.h"
#include "tests/tools/sbeam/steel_kinds.h"
#include "tests/tools/tool_window_test.h"
#include "tools/sbeam/sbeam_app.h"
#include "tools/sbeam/sbeam_calc.h"
#include "tools/sbeam/sbeam_file.h"

using namespace torvi;
using namespace torvi::sbeam_app;

namespace {

ojson envelope(std::vector<ojson> cases) {
    ojson d = ojson::object();
    d["app"] = "SBeam";
    d["version"] = 2;
    d["cases"] = ojson(cases);
    return d;
}

// A file cut off in its case list (kept out of the test class, whose body moc reads).
const QByteArray TRUNCATED = QByteArray("{\"cases\": [");

QByteArray bytes(const ojson& d) { return QByteArray::fromStdString(dump_json(d, 1)); }

ojson read_back(const QString& p) { return read_json_file(p); }

// The case of n spans of 4 m named `title`.
ojson spans_case(const std::string& title, int n) {
    ojson c = sbeam::new_case_multi(title);
    c["spans"] = ojson::array();
    c["axes"] = ojson::array();
    for (int i = 0; i < n; ++i) c["spans"].push_back(sbeam::new_span(4.0));
    for (int i = 0; i <= n; ++i) c["axes"].push_back(std::to_string(i + 1));
    return c;
}

// The JSON lines torvi-calc prints for a tool and file.
std::vector<ojson> calc_lines(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(TORVI_CALC_EXE), args);
    std::vector<ojson> out;
    if (!p.waitForFinished(60000)) return out;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty()) out.push_back(ojson::parse(line.toStdString()));
    return out;
}

// A file of the older single-span form: the span's fields at the case level, no version.
ojson old_single_file() {
    return ojson::parse(R"({"cases": [{"title": "旧B1", "beam_type": "単純梁", "L": 4.5, "size": "H-300x150x6.5x9",
        "loads": [{"shape": "uni", "prm": {"A": 2.0, "w": 5.0}, "both": false, "desc": ""}]}]})");
}

QString sample_path() { return test::source_dir() + "/tests/calc/data/sample.sbm"; }

// Runs the pending recalculation now, as the quiet time would.
void settle(SBeamApp& w) {
    QCoreApplication::processEvents();
    if (w._after && w._after->isActive()) {
        w._after->stop();
        w.recalc();
    }
    QCoreApplication::processEvents();
}

}  // namespace

class SbeamFilesTest : public QObject {
    Q_OBJECT
    test::WindowState<SBeamApp> s;

    // A window on a file of two cases with a limit of 0.9, fb mode auto and one load-table row.
    SBeamApp& opened_two() {
        ojson d = envelope({spans_case("A", 1), spans_case("B", 2)});
        d["floor_loads"] = ojson::array({{{"code", "S1"}, {"w", 4.0}}});
        d["judge_limit"] = 0.9;
        d["fb_c_mode"] = "auto";
        SBeamApp& w = s.open(s.file("two.sbm", bytes(d)));
        return w;
    }
    // The window kept its file after a refused open.
    void check_kept(SBeamApp& w, const QString& path) {
        QCOMPARE(w.case_count(), 2);
        QCOMPARE(w.case_title(1), QStringLiteral("B"));
        QCOMPARE(w.path(), path);
        QCOMPARE(judge::LIMIT, 0.9);
        QCOMPARE(fb_c::MODE, fb_c::Mode::auto_);
        QCOMPARE(w.floor_loads.size(), size_t(1));
        QVERIFY(!w.dirty());
    }

private slots:
    void init() {
        s.make_state();
        judge::reset();
        fb_c::reset();
        sbeam::forget_std_table();
    }
    void cleanup() {
        s.drop_state();
        judge::reset();
        fb_c::reset();
        sbeam::forget_std_table();
    }

    void opening_takes_limit_mode_and_load_table() {
        SBeamApp& w = opened_two();
        QVERIFY(s.rp->messages.empty());
        QCOMPARE(w.case_count(), 2);
        QCOMPARE(judge::LIMIT, 0.9);
        QCOMPARE(fb_c::MODE, fb_c::Mode::auto_);
        QCOMPARE(w.floor_loads, ojson::array({{{"code", "S1"}, {"w", 4.0}}}));
        QCOMPARE(w.windowTitle(), QStringLiteral("two.sbm - Ziz・間柱の設計"));
        QVERIFY(!w.dirty());
    }

    void refused_files_keep_what_was_open_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no cases") << bytes(envelope({})) << "検討データがありません";
        QTest::newRow("six spans") << bytes(envelope({spans_case("B1", 1), spans_case("長い梁", 6)}))
                                   << "検討データ「長い梁」のスパン数が 5 を超えています";
        ojson letters = envelope({spans_case("B1", 1)});
        letters["floor_loads"] = ojson::array({{{"code", "S1"}, {"w", "abc"}}});
        QTest::newRow("load table w of letters") << bytes(letters) << "荷重表 1行目（S1）の荷重 w";
        QTest::newRow("not JSON") << TRUNCATED << "";
    }
    void refused_files_keep_what_was_open() {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        SBeamApp& w = opened_two();
        const QString kept = w.path();
        w.open_file(s.file("bad.sbm", file));
        QCOMPARE(s.rp->messages.size(), size_t(1));
        QCOMPARE(s.rp->messages[0].kind, QStringLiteral("error"));
        QCOMPARE(s.rp->messages[0].title, APP_NAME);
        QVERIFY(s.rp->messages[0].text.startsWith(QStringLiteral("ファイルを開けませんでした。\n")));
        QVERIFY2(s.rp->messages[0].text.contains(reason), qPrintable(s.rp->messages[0].text));
        check_kept(w, kept);
    }

    // An .rcb file would turn its RC beams into steel sections and 上書き保存 would write the
    // steel envelope over it.
    void the_rc_sample_file_is_refused() {
        SBeamApp& w = opened_two();
        const QString kept = w.path();
        w.open_file(test::source_dir() + "/tests/calc/data/sample.rcb");
        QCOMPARE(s.rp->messages.size(), size_t(1));
        QCOMPARE(s.rp->messages[0].text, QStringLiteral("ファイルを開けませんでした。\n「小梁の設計」のデータファイルです"));
        check_kept(w, kept);
    }

    void older_single_span_file_is_written_as_version_two() {
        const ojson old = old_single_file();

        SBeamApp& w = s.open(s.file("old.sbm", bytes(old)));
        QVERIFY(s.rp->messages.empty());
        QVERIFY(w.sresult.has_value());
        const QString out = s.dir->filePath("new.sbm");
        QVERIFY(w._write(out));
        const ojson d = read_back(out);
        QCOMPARE(d["version"], ojson(2));
        QCOMPARE(d["cases"][0]["version"], ojson(2));
        QCOMPARE(d["cases"][0]["spans"].size(), size_t(1));
        QCOMPARE(d["cases"][0]["spans"][0]["L"], ojson(4.5));
        QVERIFY(!d["cases"][0].contains("L"));
    }

    void missing_limit_and_mode_read_as_defaults_and_are_written() {
        judge::set_limit(0.8);
        fb_c::set_mode(fb_c::Mode::one);
        SBeamApp& w = s.open(s.file("plain.sbm", bytes(envelope({spans_case("B1", 1)}))));
        QCOMPARE(judge::LIMIT, 1.0);
        QCOMPARE(fb_c::MODE, fb_c::Mode::simple);
        const QString out = s.dir->filePath("plain2.sbm");
        QVERIFY(w._write(out));
        const ojson d = read_back(out);
        QVERIFY(d["judge_limit"].is_number_float());
        QCOMPARE(d["judge_limit"].get<double>(), 1.0);
        QCOMPARE(d["fb_c_mode"], ojson("simple"));
        QVERIFY(d["std_joint"].is_object());
        std::vector<std::string> keys;
        for (auto it = d.begin(); it != d.end(); ++it) keys.push_back(it.key());
        QCOMPARE(keys, (std::vector<std::string>{"app", "version", "cases", "floor_loads", "std_joint", "judge_limit", "fb_c_mode"}));
        QCOMPARE(w.windowTitle(), QStringLiteral("plain2.sbm - Ziz・間柱の設計"));
    }

    void new_data_empties_the_load_table_and_keeps_the_joint_table() {
        sbeam::StdTable mine = sbeam::std_defaults();
        mine["H-200x100x5.5x8"] = {3, "M16"};
        QVERIFY(sbeam::save_std_table(mine));
        const QByteArray on_disk = test::read_bytes(sbeam::std_joint_path());
        SBeamApp& w = opened_two();
        w.new_file();
        QCOMPARE(w.case_count(), 1);
        QCOMPARE(w.case_title(0), QString());
        QVERIFY(w.path().isEmpty());
        QVERIFY(w.floor_loads.is_array() && w.floor_loads.empty());
        QCOMPARE(judge::LIMIT, 1.0);
        QCOMPARE(fb_c::MODE, fb_c::Mode::simple);
        QCOMPARE(w.windowTitle(), QStringLiteral("無題 - Ziz・間柱の設計"));
        QVERIFY(!w.dirty());
        QCOMPARE(test::read_bytes(sbeam::std_joint_path()), on_disk);
        QCOMPARE(sbeam::std_table().at("H-200x100x5.5x8"), (sbeam::StdJoint{3, "M16"}));
    }

    void a_failed_write_keeps_the_path_and_the_mark() {
        SBeamApp& w = opened_two();
        const QString kept = w.path();
        w.add_case();
        QVERIFY(w.dirty());
        QVERIFY(w.windowTitle().startsWith("*"));
        // A folder that cannot be made: its parent is a file (refused even to an administrator).
        const QString blocker = s.file("blocker", "x");
        QVERIFY(!w._write(blocker + "/sub/out.sbm"));
        QCOMPARE(s.rp->messages.size(), size_t(1));
        QVERIFY(s.rp->messages[0].text.startsWith(QStringLiteral("保存できませんでした。\n")));
        QCOMPARE(s.rp->messages[0].title, APP_NAME);
        QCOMPARE(w.path(), kept);
        QVERIFY(w.dirty());
        QCOMPARE(w.windowTitle(), QStringLiteral("*two.sbm - Ziz・間柱の設計"));
        // A folder without write permission, where the permission holds (not for root).
        QDir(s.dir->path()).mkdir("ro");
        const QString ro = s.dir->filePath("ro");
        QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (QFileInfo(ro).isWritable()) return;
        QVERIFY(!w._write(ro + "/out.sbm"));
        QCOMPARE(s.rp->messages.size(), size_t(2));
        QVERIFY(w.dirty());
        QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void add_case_carries_the_common_conditions() {
        SBeamApp& w = s.open();
        w.case_()["weak_comb"] = sbeam::WEAK_AT_STRONG;
        w.case_()["defl_limit"] = 250.0;
        w.case_()["spans"].push_back(sbeam::new_span(3.0));
        w.cur = 1;
        w.add_case();
        QCOMPARE(w.case_count(), 2);
        QCOMPARE(w.idx(), 1);
        QCOMPARE(w.cur, 0);
        QCOMPARE(w.case_()["weak_comb"], ojson(sbeam::WEAK_AT_STRONG));
        QCOMPARE(w.case_()["defl_limit"], ojson(250.0));
        QCOMPARE(w.case_()["title"], ojson(""));
        QCOMPARE(w.case_()["spans"].size(), size_t(1));
        QVERIFY(w.dirty());
        QCOMPARE(w.windowTitle(), QStringLiteral("*無題 - Ziz・間柱の設計"));
    }
    // The sample data file is the window's own: built with its commands from the start-up case
    // and the other kinds, written by it; the file kept in the tests is that file.
    void sample_file_is_written_by_the_window() {
        SBeamApp& w = s.open();
        QCOMPARE(w.case_title(0), QStringLiteral("サンプル"));
        const std::vector<ojson> kinds = test::steel_sample_kinds();
        for (size_t k = 1; k < kinds.size(); ++k) {
            w.add_case();
            w.case_() = kinds[k];
            w.load_case();
        }
        // The load table: the three-span case takes its floor load from it.
        w.floor_loads = ojson::array({{{"code", "S1"}, {"w", 5.0}}});
        for (ojson& sp : w.cases[1]["spans"]) sp["loads"][0]["ltab"] = "S1";
        w._sync_ltab();
        w.goto_case(0);
        const QString out = s.dir->filePath("sample.sbm");
        s.rp->file_answers = {out};
        QVERIFY(w.save_as());
        for (const auto& m : s.rp->messages) QVERIFY2(m.kind != "error", qPrintable(m.text));
        const QByteArray written = test::read_bytes(out);
        test::write_bytes(test::screenshot_path("sample.sbm"), written);
        QCOMPARE(written, test::read_bytes(sample_path()));
    }

    // torvi-calc on the sample file says what the window shows for every case and span.
    void torvi_calc_gives_the_windows_verdicts() {
        const std::vector<ojson> lines = calc_lines({"sbeam", sample_path()});
        SBeamApp& w = s.open(sample_path());
        for (const auto& m : s.rp->messages) QVERIFY2(m.kind != "error", qPrintable(m.text));
        QCOMPARE(int(lines.size()), w.case_count());
        QCOMPARE(w.case_count(), 4);
        bool some_ng = false, some_ok = false;
        for (int i = 0; i < w.case_count(); ++i) {
            w.goto_case(i);
            settle(w);
            QVERIFY2(w.sresult.has_value(), qPrintable(w.case_title(i)));
            const ojson& line = lines[size_t(i)];
            QCOMPARE(QString::fromStdString(line["title"].get<std::string>()), w.case_title(i));
            QCOMPARE(line["all_ok"].get<bool>(), w.sresult->all_ok);
            QCOMPARE(line["spans"].size(), w.sresult->spans.size());
            for (size_t j = 0; j < w.sresult->spans.size(); ++j) {
                const sbeam::SpanCheck& k = w.sresult->spans[j].chk;
                QCOMPARE(line["spans"][j]["ok"].get<bool>(), k.ok);
                QCOMPARE(QString::fromStdString(line["spans"][j]["label"].get<std::string>()), QString::fromStdString(k.label));
                QCOMPARE(line["spans"][j]["rM"].get<double>(), k.rM);
            }
            (w.sresult->all_ok ? some_ok : some_ng) = true;
        }
        QVERIFY(some_ok);
        QVERIFY(some_ng);  // the start-up sample fails its deflection
    }

    // As a new user would: the launcher starts the tool on a .sbm file, a slot load is edited and
    // a span added, the file saved, opened again and saved again with the same bytes; then the
    // report goes to PDF through the preview by the real browser, every page saved as PNG.
    void end_to_end_from_the_launcher_to_the_pdf() {
        test::check_launcher_starts(QStringLiteral("sbeam"), QStringLiteral("現場.sbm"));
        if (QTest::currentTestFailed()) return;
        const QString p = s.dir->filePath("現場.sbm");
        QVERIFY(QFile::copy(sample_path(), p));
        test::build_from_registry<SBeamApp>(QStringLiteral("sbeam"), p, s.w);
        if (QTest::currentTestFailed()) return;
        SBeamApp& w = *s.w;
        w.show();
        QCOMPARE(w.path(), p);
        QCOMPARE(w.case_count(), 4);
        // The first strong-axis slot of the sample gets 2.5 kN/m2 over 1.2 m.
        w.load_editor = [](QWidget*, const beam_app::LoadEditRequest& r) -> std::optional<ojson> {
            ojson l = r.load.value_or(ojson::object());
            l["prm"] = ojson{{"A", 1.2}, {"w", 2.5}};
            return l;
        };
        w.edit_slot(false, 0);
        settle(w);
        QCOMPARE(w.case_()["spans"][0]["loads"][0]["prm"]["w"], ojson(2.5));
        QVERIFY(w.dirty());
        w.sp_nspan->findChild<QLineEdit*>()->setText("2");
        w._on_nspan_s();
        settle(w);
        QCOMPARE(w.nspans(), 2);
        QVERIFY(w.sresult.has_value());
        QVERIFY(w.save());
        QVERIFY(!w.dirty());
        QCOMPARE(w.windowTitle(), QStringLiteral("現場.sbm - Ziz・間柱の設計"));
        const QByteArray once = test::read_bytes(p);
        QVERIFY(once != test::read_bytes(sample_path()));

        s.w.reset();
        test::build_from_registry<SBeamApp>(QStringLiteral("sbeam"), p, s.w);
        if (QTest::currentTestFailed()) return;
        SBeamApp& again = *s.w;
        again.show();
        QCOMPARE(again.case_()["spans"].size(), size_t(2));
        QCOMPARE(again.case_()["spans"][0]["loads"][0]["prm"]["w"], ojson(2.5));
        QVERIFY(again.save());
        QCOMPARE(test::read_bytes(p), once);
        for (const auto& m : s.rp->messages) QVERIFY2(m.kind != "error", qPrintable(m.text));

        if (QStandardPaths::findExecutable("chromium").isEmpty() && QStandardPaths::findExecutable("google-chrome").isEmpty())
            QSKIP("no Chromium on this machine");
        QTemporaryDir tmp;
        test::ScopedEnv tmpdir("TMPDIR", tmp.path());
        again.preview_report();
        PdfViewer* viewer = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* v = qobject_cast<PdfViewer*>(t)) viewer = v;
            return viewer != nullptr;
        }(), 60000);
        std::unique_ptr<PdfViewer> hold(viewer);
        for (const auto& m : s.rp->messages) QVERIFY2(m.kind != "error", qPrintable(m.text));
        QString pdf, html;
        for (QDirIterator it(tmp.path(), QDirIterator::Subdirectories); it.hasNext();) {
            const QString f = it.next();
            if (!QFileInfo(f).dir().dirName().startsWith("beam_")) continue;
            if (f.endsWith(".pdf")) pdf = f;
            if (f.endsWith(".html")) html = f;
        }
        QVERIFY2(!pdf.isEmpty() && !html.isEmpty(), "no beam_ preview folder");
        const QString page = QString::fromUtf8(test::read_bytes(html));
        QCOMPARE(page.count(QStringLiteral("<div class=\"case\">")), 4);
        QCOMPARE(page.count(QStringLiteral("断面検定")), 4);
        QVERIFY(!page.contains(QStringLiteral("入力エラー")));
        auto doc = PdfDoc::open(pdf);
        QVERIFY(doc);
        QVERIFY(doc->page_count() >= 3);
        for (int i = 0; i < doc->page_count(); ++i)
            QVERIFY(doc->render(i, 1.5).save(test::screenshot_path(QString("sbeam_road_p%1.png").arg(i + 1))));
        viewer->grab().save(test::screenshot_path("sbeam_road_preview.png"));
    }
};

QTEST_MAIN(SbeamFilesTest)
#include "sbeam_files_test.moc"
