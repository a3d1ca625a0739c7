// Report finishing with the process's own judgement limit.
#include <gtest/gtest.h>

#include "common/conditions/judge.h"
#include "common/print_settings.h"
#include "tests/support/test_support.h"

using namespace torvi;
namespace ps = torvi::print_settings;

TEST(ReportJudgeNote, ApplyTakesTheNoteOfTheCurrentLimit) {
    test::TempSettings home;
    ps::set_judge_note_provider(nullptr);
    ojson s = ps::DEFAULT();
    s["header"] = "物件";
    const QString page = "<html><head></head><body><p>x</p></body></html>";

    judge::reset();
    EXPECT_FALSE(ps::apply(page, s).contains("判定条件")) << "no note while the limit is 1.00";

    ASSERT_TRUE(judge::set_limit(0.95));
    const QString out = ps::apply(page, s);
    judge::reset();
    const QString note = "判定条件：検定比 ≦ 0.95（超える場合は NG）";
    EXPECT_TRUE(out.contains("<body><div style=\"font-size:9pt;margin-bottom:2mm\">" + note +
                             "</div><div style=\"text-align:right;font-size:9pt;margin-bottom:2mm\">物件</div><p>x</p>"))
        << out.toStdString();
}
