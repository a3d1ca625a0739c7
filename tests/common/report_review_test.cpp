// Report finishing with the process's own judgement limit.
#include <gtest/gtest.h>

#include "common/conditions/judge.h"
#include "common/print_settings.h"
#include "tests/support/test_support.h"

using namespace torvi;
namespace ps = torvi::print_settings;

// The limit lives in the process, not in the settings, so the test brackets its change with
// resets: default limit, no note; 0.95, note printed.
TEST(ReportJudgeNote, ApplyTakesTheNoteOfTheCurrentLimit) {
    test::TempSettings home;
    // With no provider installed, apply has to take the note from the judge limit itself.
    ps::set_judge_note_provider(nullptr);
    ojson s = ps::DEFAULT();
    s["header"] = "物件";
    const QString page = "<html><head></head><body><p>x</p></body></html>";

    judge::reset();
    EXPECT_FALSE(ps::apply(page, s).contains("判定条件")) << "no note while the limit is 1.00";

    ASSERT_TRUE(judge::set_limit(0.95));
    const QString out = ps::apply(page, s);
    // Reset comes before the checks, so a failing expectation cannot leave 0.95 behind for later
    // tests; out is already built.
    judge::reset();
    const QString note = "判定条件：検定比 ≦ 0.95（超える場合は NG）";
    EXPECT_TRUE(out.contains("<body><div style=\"font-size:9pt;margin-bottom:2mm\">" + note +
                             "</div><div style=\"text-align:right;font-size:9pt;margin-bottom:2mm\">物件</div><p>x</p>"))
        << out.toStdString();
}

// ---- The output settings dialog keeps what its spin boxes cannot show --------------------------

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include "core/settings_dir.h"

TEST(ReportSettingsDialog, OkWithoutTouchingKeepsStoredNumbersTheSpinBoxesCannotShow) {
    test::TempSettings home;
    ASSERT_TRUE(ensure_settings_dir());
    ASSERT_TRUE(save_bytes(ps::settings_path(), R"({"scale":300,"top":12.5,"left":60,"header":"A"})"));
    // The dialog call below blocks in its own event loop, so the click on OK must be queued before
    // it opens.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        for (auto* b : d->findChildren<QPushButton*>())
            if (b->text() == "OK") b->click();
    });
    EXPECT_TRUE(ps::dialog(nullptr));
    const ojson s = read_json_file(ps::settings_path());
    EXPECT_EQ(s.at("scale"), 300.0);
    EXPECT_EQ(s.at("top"), 12.5);
    EXPECT_EQ(s.at("left"), 60.0);
    // JSON equality treats 60 and 60.0 as equal, so the stored type needs its own check.
    EXPECT_TRUE(s.at("left").is_number_float());
    EXPECT_EQ(s.at("bottom"), 15.0);
    // CSS margins run top, right, bottom, left; right and bottom, absent from the stored file,
    // come out as 15.0.
    EXPECT_EQ(ps::css(s).split('\n')[0], "@page { size: A4 portrait; margin: 12.5mm 15.0mm 15.0mm 60.0mm; }");
}
