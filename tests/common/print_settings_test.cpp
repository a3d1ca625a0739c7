// Print settings: the style sheet, finishing a report page, document names, print.json.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "common/print_settings.h"
#include "core/settings_dir.h"
#include "tests/support/fake_tool.h"
#include "tests/support/test_support.h"

using namespace torvi;
namespace ps = torvi::print_settings;

namespace {

// Follows the print settings from print.json through the style sheet and the finished page to the
// dialog that edits them. Tests that read or write the stored record first create a TempSettings,
// which starts them without a print.json, and this helper then plants the text to be loaded. The
// judge note comes from a process-wide provider, so tests set it through a guard. Dialog tests
// must queue their step before they open the modal dialog, because that call blocks until the
// dialog closes.
void write_print_json(const QByteArray& text) {
    ASSERT_TRUE(ensure_settings_dir());
    ASSERT_TRUE(save_bytes(ps::settings_path(), text));
}

// Sets the note for one test. The provider outlives a test, so the destructor clears it and later
// pages do not pick up this note. The lambda holds its own copy of the text.
struct NoteGuard {
    explicit NoteGuard(QString note) { ps::set_judge_note_provider([note] { return note; }); }
    ~NoteGuard() { ps::set_judge_note_provider(nullptr); }
};

}  // namespace

// css() without an argument uses the stored settings, and with none stored these are the defaults.
// The lines are joined by newlines with none after the last, and the margins keep their decimal,
// as in 20.0mm.
TEST(PrintCss, DefaultWithoutPrintJsonIsTheEightLines) {
    test::TempSettings home;
    const QString expected =
        "@page { size: A4 portrait; margin: 20.0mm 15.0mm 15.0mm 15.0mm; }\n"
        "@page land { size: A4 landscape; margin: 20.0mm 15.0mm 15.0mm 15.0mm; }\n"
        "html body { margin: 0 !important; }\n"
        "@media screen { html body { margin: 8mm !important; } }\n"
        "body, body * { font-family: \"ＭＳ 明朝\", \"MS Mincho\",\"Yu Mincho\",\"Hiragino Mincho ProN\",serif !important; }\n"
        "body { zoom: 1.0; }\n"
        "table, svg, pre, .blk, .grp, .ld, .fig, tr, h3, h4 { page-break-inside: avoid; break-inside: avoid; } "
        "h2, h3, h4 { page-break-after: avoid; break-after: avoid; }\n"
        ".case + .case, .blk.case + .blk.case { page-break-before: always; break-before: page; }";
    EXPECT_EQ(ps::css(), expected);
}

struct CssCase {
    const char* settings;  // JSON laid over the defaults
    const char* expect;    // a line the style sheet must hold
    // False turns the check round: the line must be missing.
    bool present = true;
};

class PrintCssVariant : public ::testing::TestWithParam<CssCase> {};

TEST_P(PrintCssVariant, LineFollowsTheSetting) {
    ojson s = ps::DEFAULT();
    const ojson over = ojson::parse(GetParam().settings);
    // Overwrites key by key, so a case names just what it changes. The JSON number type is carried
    // along, which is why 20 gives 20mm while 12.0 gives 12.0mm.
    for (auto it = over.begin(); it != over.end(); ++it) s[it.key()] = it.value();
    const QStringList lines = ps::css(s).split('\n');
    // The sheet was split into lines, so the expected text must equal a whole line; a fragment of
    // one does not count.
    EXPECT_EQ(lines.contains(QString::fromUtf8(GetParam().expect)), GetParam().present) << ps::css(s).toStdString();
}

// The scale is a percentage held between 50 and 200: 300 gives 2.0, 10 gives 0.5 and 85.0 gives
// 0.85. Zero counts as not set and gives 1.0, not the lower bound. The font name decides whether
// the Mincho or the Gothic fallbacks follow it. An empty font or an unknown paper size goes back
// to the default.
INSTANTIATE_TEST_SUITE_P(
    Settings, PrintCssVariant,
    ::testing::Values(
        CssCase{R"({"scale":300})", "body { zoom: 2.0; }"}, CssCase{R"({"scale":10})", "body { zoom: 0.5; }"},
        CssCase{R"({"scale":0})", "body { zoom: 1.0; }"}, CssCase{R"({"scale":85.0})", "body { zoom: 0.85; }"},
        CssCase{R"({"scale":150})", "body { zoom: 1.5; }"},
        CssCase{R"({"orient":"横"})", "@page { size: A4 landscape; margin: 20.0mm 15.0mm 15.0mm 15.0mm; }"},
        CssCase{R"({"orient":"横","paper":"A3"})", "@page land { size: A3 landscape; margin: 20.0mm 15.0mm 15.0mm 15.0mm; }"},
        CssCase{R"({"paper":"B5"})", "@page { size: B5 portrait; margin: 20.0mm 15.0mm 15.0mm 15.0mm; }"},
        // margins in the order top, right, bottom, left, each as stored
        CssCase{R"({"top":20,"right":7.5,"bottom":0,"left":12.0})", "@page { size: A4 portrait; margin: 20mm 7.5mm 0mm 12.0mm; }"},
        CssCase{R"({"font":"游ゴシック"})", "body, body * { font-family: \"游ゴシック\", \"MS Gothic\",\"Yu Gothic\",\"Meiryo\",\"Hiragino Sans\",sans-serif !important; }"},
        CssCase{R"({"font":"メイリオ"})", "body, body * { font-family: \"メイリオ\", \"MS Gothic\",\"Yu Gothic\",\"Meiryo\",\"Hiragino Sans\",sans-serif !important; }"},
        CssCase{R"({"font":"BIZ UD明朝"})", "body, body * { font-family: \"BIZ UD明朝\", \"MS Mincho\",\"Yu Mincho\",\"Hiragino Mincho ProN\",serif !important; }"},
        CssCase{R"({"font":""})", "body, body * { font-family: \"ＭＳ 明朝\", \"MS Mincho\",\"Yu Mincho\",\"Hiragino Mincho ProN\",serif !important; }"},
        // a font name must not leave its CSS string or close the style element
        CssCase{R"({"font":"X\"; } </style><script>alert(1)</script>"})", "body, body * { font-family: \"X  stylescriptalert(1)script\", \"MS Mincho\",\"Yu Mincho\",\"Hiragino Mincho ProN\",serif !important; }"},
        CssCase{R"({"paper":"A4; } body { display:none"})", "@page { size: A4 portrait; margin: 20.0mm 15.0mm 15.0mm 15.0mm; }"},
        CssCase{R"({"avoid_break":false})", "table, svg, pre, .blk, .grp, .ld, .fig, tr, h3, h4 { page-break-inside: avoid; break-inside: avoid; } h2, h3, h4 { page-break-after: avoid; break-after: avoid; }", false},
        CssCase{R"({"case_break":false})", ".case + .case, .blk.case + .blk.case { page-break-before: always; break-before: page; }", false}));

TEST(PrintSettingsFile, WrongTypesFallBackKeyByKeyAndUnknownKeysStay) {
    test::TempSettings home;
    // font, scale, top and case_break hold the wrong type, while left, header and the unknown key
    // are good. One bad value must not cost the good ones.
    write_print_json(R"({"font":12,"scale":"x","top":true,"left":30,"case_break":"no","header":"物件A","extra":{"a":1}})");
    const ojson s = ps::load();
    EXPECT_EQ(s.at("font"), "ＭＳ 明朝");
    EXPECT_EQ(s.at("scale"), 100);
    // JSON true must not pass as the number 1.
    EXPECT_EQ(s.at("top"), 20.0);
    // An integer is accepted where the default is a float.
    EXPECT_EQ(s.at("left"), 30);
    EXPECT_EQ(s.at("case_break"), true);
    EXPECT_EQ(s.at("header"), "物件A");
    EXPECT_EQ(s.at("extra").at("a"), 1);
    // the key order of the defaults is kept, unknown keys follow
    EXPECT_EQ(s.begin().key(), "font");
    ASSERT_TRUE(ps::save(s));
    // Reads the raw file, bypassing load(), to show that the unknown key was really written back.
    EXPECT_EQ(read_json_file(ps::settings_path()).at("extra").at("a"), 1);
}

// Covers a missing file, text that does not parse, and valid JSON that is an array instead of an
// object.
TEST(PrintSettingsFile, MissingOrBrokenFileGivesDefaults) {
    test::TempSettings home;
    EXPECT_EQ(ps::load(), ps::DEFAULT());
    write_print_json("{not json");
    EXPECT_EQ(ps::load(), ps::DEFAULT());
    write_print_json("[1,2]");
    EXPECT_EQ(ps::load(), ps::DEFAULT());
}

TEST(PrintSettingsFile, FailedSaveIsReported) {
    test::TempSettings home;
    // A file where the settings folder should be: the folder cannot be made.
    QDir().mkpath(QFileInfo(settings_dir()).path());
    ASSERT_TRUE(save_bytes(settings_dir(), "x"));
    QString err;
    EXPECT_FALSE(ps::save(ps::DEFAULT(), &err));
    EXPECT_FALSE(err.isEmpty());
}

TEST(PrintSettingsFile, SavedRecordIsIndentOneWithJapaneseKept) {
    test::TempSettings home;
    ASSERT_TRUE(ps::save(ps::DEFAULT()));
    QFile f(ps::settings_path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith("{\n \"font\": \"ＭＳ 明朝\",\n \"scale\": 100,")) << text.toStdString();
}

// Both insertions have a fixed place: the style directly before the closing head tag, the note and
// then the header directly after the opening body tag. The header is trimmed and escaped, so "
// A&B <物件>  " becomes "A&amp;B &lt;物件&gt;".
TEST(PrintApply, StyleBeforeHeadEndThenNoteAboveHeaderAfterBody) {
    NoteGuard note("判定条件：検定比 ≦ 0.95（超える場合は NG）");
    ojson s = ps::DEFAULT();
    s["header"] = "  A&B <物件>  ";
    const QString out = ps::apply("<html><head><title>t</title></head><body><p>x</p></body></html>", s);
    const QString style = "<style>/* 出力設定 */\n" + ps::css(s) + "\n</style></head>";
    EXPECT_TRUE(out.contains(style));
    const QString after_body = "<body><div style=\"font-size:9pt;margin-bottom:2mm\">判定条件：検定比 ≦ 0.95（超える場合は NG）</div>"
                               "<div style=\"text-align:right;font-size:9pt;margin-bottom:2mm\">A&amp;B &lt;物件&gt;</div><p>x</p>";
    EXPECT_TRUE(out.contains(after_body)) << out.toStdString();
    EXPECT_LT(out.indexOf("</style>"), out.indexOf("<body>"));
}

TEST(PrintApply, BlankHeaderAndLimitOneAddNothing) {
    NoteGuard note("");
    ojson s = ps::DEFAULT();
    s["header"] = "   ";
    const QString out = ps::apply("<head></head><body>x</body>", s);
    // Nothing may stand between the body tag and its text, so not even an empty block is added.
    EXPECT_TRUE(out.endsWith("</head><body>x</body>"));
}

TEST(PrintApply, PageWithoutHeadOrBodyIsFinishedAsFarAsPossible) {
    NoteGuard note("N");
    ojson s = ps::DEFAULT();
    s["header"] = "H";
    const QString out = ps::apply("<p>only</p>", s);
    EXPECT_TRUE(out.startsWith("<style>/* 出力設定 */\n"));
    // Without a head the style goes to the very front. Without a body there is no place for the
    // note and the header, so both are left out.
    EXPECT_TRUE(out.endsWith("</style><p>only</p>"));
    // a failing note provider counts as no note
    ps::set_judge_note_provider([]() -> QString { throw std::runtime_error("no judge"); });
    // The exception must stay inside judge_note(). The guard made above also clears this
    // replacement provider when the test ends.
    EXPECT_EQ(ps::judge_note(), QString());
}

TEST(PrintTitle, ReplacesOrInsertsTheEscapedName) {
    // The first title is replaced even though it spans two lines, and the second stays. Both kinds
    // of quote are escaped.
    EXPECT_EQ(ps::_with_title("<head><title>old\nline</title></head><title>2</title>", "a<b\"'"),
              "<head><title>a&lt;b&quot;&#x27;</title></head><title>2</title>");
    // With no title present, one is inserted right after the head tag; with no head, the page
    // comes back unchanged.
    EXPECT_EQ(ps::_with_title("<html><head><meta></head>", "計算"), "<html><head><title>計算</title><meta></head>");
    EXPECT_EQ(ps::_with_title("<p>x</p>", "計算"), "<p>x</p>");
}

TEST(PrintNames, SafeFileNames) {
    EXPECT_EQ(ps::_safe("a/b:c"), "a_b_c");
    // Each of the nine characters becomes one underscore, so the length is kept. Blank text gives
    // the default name instead.
    EXPECT_EQ(ps::_safe("\\/:*?\"<>|"), "_________");
    EXPECT_EQ(ps::_safe("   "), "計算書");
    EXPECT_EQ(ps::_safe(" 603_Ziz "), "603_Ziz");
}

TEST(PrintNames, ToolNameFromDataFileElseTitle) {
    test::FakeTool w;
    w.set_path("/data/603_Ziz.sbm");
    // The folder and the extension are dropped from the data path.
    EXPECT_EQ(ps::tool_name(&w), "603_Ziz");
    w.set_path("");
    w.set_dirty(true);
    EXPECT_EQ(w.windowTitle(), "*無題 - 小梁の設計");
    // With no data file the part of the window title after " - " is used, so the unsaved mark and
    // 無題 do not get into the name.
    EXPECT_EQ(ps::tool_name(&w), "小梁の設計");
    // a child widget names the window that holds it
    EXPECT_EQ(ps::tool_name(w.cb_case()), "小梁の設計");
    QWidget plain;
    EXPECT_EQ(ps::tool_name(&plain), "計算書");
    plain.setWindowTitle("x - スラブの設計 ");
    EXPECT_EQ(ps::tool_name(&plain), "スラブの設計");
}

TEST(PrintDialogLists, FontChoices) {
    // Known fonts come first in their own fixed order, then the others sorted. Names starting with
    // @ are left out.
    EXPECT_EQ(ps::font_choices({"Noto", "@Hidden", "メイリオ", "ＭＳ 明朝", "Arial"}),
              (QStringList{"ＭＳ 明朝", "メイリオ", "Arial", "Noto"}));
    // If no known font is installed, all nine are offered anyway, ahead of the installed one.
    EXPECT_EQ(ps::font_choices({"Zed"}).mid(0, 9), ps::FONTS());
}

// ---- The output settings dialog ----------------------------------------------------------------

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace {

// Finds a button by its visible text, or returns null if there is none. The texts must match the
// dialog's labels exactly.
QPushButton* button(QWidget* w, const QString& text) {
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Runs `step` on the dialog once it is shown.
void on_dialog(std::function<void(QDialog*)> step) {
    // The zero timer fires inside the dialog's own event loop, so on_dialog() has to be called
    // before ps::dialog(). The step is copied because this function returns before it runs.
    QTimer::singleShot(0, [step] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        step(d);
    });
}

}  // namespace

TEST(PrintDialog, UninstalledPrinterShownAtTheEndAndStoredAgainWithFloats) {
    test::TempSettings home;
    write_print_json(R"({"printer":"Old PR","scale":120,"extra":5})");
    QString shown;
    int index = -1, count = 0;
    on_dialog([&](QDialog* d) {
        auto* p = d->findChild<QComboBox*>("printer");
        shown = p->currentText();
        // The values are read out before OK is clicked and compared after the dialog has closed.
        index = p->currentIndex();
        count = p->count();
        d->findChild<QSpinBox*>("top")->setValue(25);
        button(d, "OK")->click();
    });
    EXPECT_TRUE(ps::dialog(nullptr));
    EXPECT_EQ(shown, "Old PR");
    EXPECT_EQ(index, count - 1);
    const ojson s = read_json_file(ps::settings_path());
    EXPECT_EQ(s.at("printer"), "Old PR");
    // The file held the integer 120; the dialog writes its numbers back as floats, also for dpi,
    // which the file did not contain.
    EXPECT_TRUE(s.at("scale").is_number_float());
    EXPECT_EQ(s.at("scale"), 120.0);
    EXPECT_EQ(s.at("top"), 25.0);
    EXPECT_EQ(s.at("dpi"), 200.0);
    EXPECT_EQ(s.at("extra"), 5);
}

TEST(PrintDialog, ResetThenOkStoresDefaultsWithTheDefaultPrinter) {
    test::TempSettings home;
    write_print_json(R"({"printer":"","header":"H","case_break":false})");
    on_dialog([&](QDialog* d) {
        EXPECT_EQ(d->findChild<QComboBox*>("printer")->currentText(), ps::BROWSER);
        // Reset changes the fields but leaves the dialog open, and OK then stores them. An empty
        // printer stands for the browser and "*" for the default printer.
        button(d, "初期値に戻す")->click();
        EXPECT_EQ(d->findChild<QComboBox*>("printer")->currentText(), ps::DEFAULT_PRN);
        button(d, "OK")->click();
    });
    EXPECT_TRUE(ps::dialog(nullptr));
    const ojson s = ps::load();
    EXPECT_EQ(s.at("printer"), "*");
    EXPECT_EQ(s.at("header"), "");
    EXPECT_EQ(s.at("case_break"), true);
}

TEST(PrintDialog, FailedSaveIsShownAndNotTakenAsSuccess) {
    test::TempSettings home;
    test::RecordingPrompter rec;
    QDir().mkpath(QFileInfo(settings_dir()).path());
    ASSERT_TRUE(save_bytes(settings_dir(), "x"));
    on_dialog([&](QDialog* d) {
        // The failed save must leave the dialog open, so Cancel is needed to end it. Without that
        // second click ps::dialog() would go on blocking.
        button(d, "OK")->click();
        button(d, "キャンセル")->click();
    });
    EXPECT_FALSE(ps::dialog(nullptr));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].title, "出力設定");
    EXPECT_TRUE(rec.messages[0].text.startsWith("保存できませんでした。\n"));
}
