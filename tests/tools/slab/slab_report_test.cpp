// The slab report without widgets, checked on its structure: the page template, the heading with
// and without mark, the condition lines (second-layer note, the cantilever's p, ly/lx only for the
// plate methods), the bar rows of an upward load, the verdict line OK and NG with the failing
// labels, a failing case between two good ones, escaping, and every file of the seed corpus.
#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "common/conditions/judge.h"
#include "tests/support/test_core.h"
#include "tools/slab/slab_file.h"
#include "tools/slab/slab_report.h"

using namespace torvi;
using namespace torvi::slab;

namespace {

SlabInput named(const std::string& title, const std::string& mark = {}) {
    SlabInput c = sample_case();
    c.title = title;
    c.mark = mark;
    return c;
}

QString block(const SlabInput& c) { return report_block(c, calculate(c)); }

// The cells of the table row that begins with `label`.
QStringList row_cells(const QString& html, const QString& label) {
    const qsizetype at = html.indexOf(QStringLiteral("<tr><td") );
    QRegularExpression row(QStringLiteral("<tr><td[^>]*>") + QRegularExpression::escape(label) + QStringLiteral("</td>(.*?)</tr>"));
    const auto m = row.match(html, at < 0 ? 0 : at);
    QStringList cells;
    if (!m.hasMatch()) return cells;
    QRegularExpression cell(QStringLiteral("<td[^>]*>(.*?)</td>"));
    for (auto it = cell.globalMatch(m.captured(1)); it.hasNext();) cells << it.next().captured(1);
    return cells;
}

QStringList cond_lines(const QString& html) {
    QStringList out;
    QRegularExpression re(QStringLiteral("<tr class=\"cond\"><td colspan=\"5\">(.*?)</td></tr>"));
    for (auto it = re.globalMatch(html); it.hasNext();) out << it.next().captured(1);
    return out;
}

}  // namespace

class SlabReport : public ::testing::Test {
protected:
    void SetUp() override { judge::reset(); }
    void TearDown() override { judge::reset(); }
};

// The template: the title, one style block in the told order and {{BODY}} on a line of its own.
TEST_F(SlabReport, Template) {
    EXPECT_TRUE(REPORT_HTML.startsWith(QStringLiteral("<!DOCTYPE html>")));
    EXPECT_TRUE(REPORT_HTML.contains(QStringLiteral("<html lang=\"ja\">")));
    EXPECT_TRUE(REPORT_HTML.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    EXPECT_TRUE(REPORT_HTML.contains(QStringLiteral("<title>スラブの設計 計算書</title>")));
    EXPECT_TRUE(REPORT_HTML.contains(QStringLiteral("\n{{BODY}}\n")));
    EXPECT_EQ(REPORT_HTML.count(QStringLiteral("<style>")), 1);
    const QStringList order = {"body {", ".blk {", "h3 {", "table {", "col.c0", "col.cp", "td {", ".cond td { padding",
                               ".cond:first-child td { padding", "td.n", ".hd td", ".ng {", ".cond td { border",
                               ".cond:first-child td { border", "@media print"};
    qsizetype last = -1;
    for (const QString& sel : order) {
        const qsizetype at = REPORT_HTML.indexOf(sel);
        EXPECT_GT(at, last) << sel.toStdString();
        last = at;
    }
    EXPECT_TRUE(REPORT_HTML.contains(QStringLiteral(".blk { page-break-inside: avoid;")));
    EXPECT_TRUE(REPORT_HTML.contains(QStringLiteral("col.c0 { width: 16%; }")));
    EXPECT_TRUE(REPORT_HTML.contains(QStringLiteral("col.cp { width: 21%; }")));
}

// The sample block: heading, the four condition lines with their numbers, five columns declared,
// the head row, and the verdict line OK. ly/lx = 3.5 / 3 = 1.1667 → "1.17".
TEST_F(SlabReport, SampleBlock) {
    const QString h = block(named("S1"));
    EXPECT_TRUE(h.startsWith(QStringLiteral("<div class=\"blk\">\n<h3>S1</h3>\n<table>")));
    EXPECT_EQ(h.count(QStringLiteral("<col class=\"c0\">")), 1);
    EXPECT_EQ(h.count(QStringLiteral("<col class=\"cp\">")), 4);
    const QStringList c = cond_lines(h);
    ASSERT_EQ(c.size(), 6);
    EXPECT_EQ(c[0], QStringLiteral("lx = 3.00m,&nbsp; ly = 3.50m,&nbsp; t = 180mm,&nbsp; dt 上端 40mm・下端 40mm"));
    EXPECT_EQ(c[1], QStringLiteral("w = 4kN/m2&nbsp; &rarr;&nbsp; ly/lx = 1.17"));
    EXPECT_EQ(c[2], QStringLiteral("支持条件：四辺固定(略算)，使用材料：Fc21，D10・D13 SD295"));
    EXPECT_EQ(c[3], QStringLiteral("荷重の種別：長期，応力の割増率：1.00，変形増大係数：16"));
    EXPECT_TRUE(c[4].startsWith(QStringLiteral("必要スラブ厚：")));
    EXPECT_TRUE(c[4].contains(QStringLiteral("N/mm2 &lt; ")));
    EXPECT_TRUE(c[5].startsWith(QStringLiteral("最大変位量：")));
    EXPECT_TRUE(c[5].contains(QStringLiteral("鉄筋比 pt：短辺 ")));
    EXPECT_TRUE(h.contains(QStringLiteral("<tr class=\"hd\"><td></td><td>短辺端部</td><td>短辺中央</td><td>長辺端部</td><td>長辺中央</td></tr>")));
    EXPECT_EQ(row_cells(h, QStringLiteral("上端筋")), (QStringList{"D10D13@200", "&nbsp;", "D10D13@200", "&nbsp;"}));
    EXPECT_EQ(row_cells(h, QStringLiteral("下端筋")), (QStringList{"&nbsp;", "D10@200", "&nbsp;", "D10@200"}));
    EXPECT_EQ(row_cells(h, QStringLiteral("検定比")).size(), 4);
    EXPECT_TRUE(h.contains(QStringLiteral("<tr><td colspan=\"5\">総合判定：OK</td></tr>")));
    EXPECT_TRUE(h.endsWith(QStringLiteral("</table>\n</div>")));
}

// Heading and escaping: with a mark, without one, and "<&>" in title, mark and comment.
struct HeadCase {
    const char* title;
    const char* mark;
    const char* comment;
    const char* heading;
};
class SlabReportHead : public SlabReport, public ::testing::WithParamInterface<HeadCase> {};
const HeadCase HEADS[] = {
    {"S1", "A", "", "<h3>S1　【符号：A】</h3>"},
    {"S1", "", "", "<h3>S1</h3>"},
    {"<&>", "<&>", "<&>", "<h3>&lt;&amp;&gt;　【符号：&lt;&amp;&gt;】</h3>"},
};
TEST_P(SlabReportHead, HeadingAndEscaping) {
    SlabInput c = named(GetParam().title, GetParam().mark);
    c.comment = GetParam().comment;
    const QString h = block(c);
    EXPECT_TRUE(h.contains(QString::fromUtf8(GetParam().heading))) << h.left(200).toStdString();
    EXPECT_FALSE(h.contains(QStringLiteral("<&>")));
    if (*GetParam().comment) {
        EXPECT_TRUE(h.contains(QStringLiteral("&lt;&amp;&gt;</")));
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, SlabReportHead, ::testing::ValuesIn(HEADS));

// A four-edge panel entered with Ly < Lx is calculated turned: the report prints the spans it
// used, beside the λ, t/lx and δ/lx of those, and the warning in the NG style under them.
struct TurnCase {
    const char* what;
    const char* support;
    double Lx, Ly;
    const char* line0;
    const char* warning;  // the third condition line, or "" when there is none
};
class SlabReportTurn : public SlabReport, public ::testing::WithParamInterface<TurnCase> {};
const TurnCase TURNS[] = {
    {"entered turned", "四辺固定(略算)", 6, 4, "lx = 4.00m,&nbsp; ly = 6.00m",
     "<span class=\"ng\">※Ly&lt;Lx：入力を確認してください<br>※Ly&lt;Lx のため短辺 Ly を lx として計算：lx = 4.00m，ly = 6.00m</span>"},
    {"entered as it stands", "四辺固定(精算)", 4, 6, "lx = 4.00m,&nbsp; ly = 6.00m", ""},
    {"a one-way slab is never turned", "一方向版(両端固定)", 6, 4, "lx = 6.00m,&nbsp; ly = 4.00m", ""},
};
TEST_P(SlabReportTurn, SpansAsUsed) {
    const TurnCase& p = GetParam();
    SlabInput c = named("S1");
    c.support = p.support;
    c.Lx = p.Lx;
    c.Ly = p.Ly;
    const SlabResult R = calculate(c);
    const QStringList lines = cond_lines(report_block(c, R));
    ASSERT_GE(lines.size(), 6) << p.what;
    EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8(p.line0))) << p.what << " " << lines[0].toStdString();
    const bool warned = *p.warning;
    EXPECT_EQ(lines.size(), warned ? 7 : 6) << p.what;
    if (warned) {
        EXPECT_EQ(lines[2], QString::fromUtf8(p.warning));
        EXPECT_TRUE(lines[1].endsWith(QStringLiteral("ly/lx = 1.50")));
        EXPECT_TRUE(lines[5].contains(QStringLiteral("t/lx = ") + QString::fromStdString(R.tl_str)));
        EXPECT_EQ(R.tl_str, "1/22");  // 180 / 4000, the short span
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, SlabReportTurn, ::testing::ValuesIn(TURNS));

// A comment not to be printed leaves no trace; one to be printed stands after the table.
TEST_F(SlabReport, Comment) {
    SlabInput c = named("S1");
    c.comment = "検討メモ";
    EXPECT_GT(block(c).indexOf(QStringLiteral("検討メモ")), block(c).indexOf(QStringLiteral("</table>")));
    c.comment_print = false;
    EXPECT_FALSE(block(c).contains(QStringLiteral("検討メモ")));
}

// The second-layer note: D10D13 in the first layer at 短辺端部 with a D10 second layer, default
// pitches: 40 + the D13 pitch 14 = 54 mm above. The bars read as two layers.
TEST_F(SlabReport, SecondLayerNote) {
    SlabInput c = named("S1");
    c.rebar_table = default_rebar_table();
    c.use_multi = true;
    c.bars2["短辺端部"] = BarValue{"D10", 200, ojson(), false};
    const QString h = block(c);
    EXPECT_TRUE(cond_lines(h)[0].endsWith(QStringLiteral("・下端 40mm（上2段 54mm）"))) << cond_lines(h)[0].toStdString();
    EXPECT_TRUE(row_cells(h, QStringLiteral("上端筋"))[0].startsWith(QStringLiteral("1段：D10D13@200<br>2段：D10@200")));
}

// An upward load: the end bars stand in the row 下端筋, the mid-span bars in 上端筋.
TEST_F(SlabReport, UpwardLoad) {
    SlabInput c = named("上向き");
    c.w = -4;
    const QString h = block(c);
    EXPECT_EQ(row_cells(h, QStringLiteral("上端筋")), (QStringList{"&nbsp;", "D10@200", "&nbsp;", "D10@200"}));
    EXPECT_EQ(row_cells(h, QStringLiteral("下端筋")), (QStringList{"D10D13@200", "&nbsp;", "D10D13@200", "&nbsp;"}));
}

// The second condition line by support: p only for the cantilever, ly/lx only for the plate
// methods (codes 1 and 2).
struct SupportCase {
    const char* support;
    const char* line;
};
class SlabReportSupport : public SlabReport, public ::testing::WithParamInterface<SupportCase> {};
const SupportCase SUPPORTS_[] = {
    {"片持ち版", "w = 4kN/m2,&nbsp; p = 1.5kN/m"},
    {"一方向版(両端固定)", "w = 4kN/m2"},
    {"一方向版(両端ピン)", "w = 4kN/m2"},
    {"四辺固定(略算)", "w = 4kN/m2&nbsp; &rarr;&nbsp; ly/lx = 1.17"},
};
TEST_P(SlabReportSupport, SecondLine) {
    SlabInput c = named("S1");
    c.support = GetParam().support;
    c.p = 1.5;
    c.Lx = std::string(GetParam().support) == "片持ち版" ? 1.0 : 3.0;
    EXPECT_EQ(cond_lines(block(c))[1], QString::fromUtf8(GetParam().line));
}
INSTANTIATE_TEST_SUITE_P(Cases, SlabReportSupport, ::testing::ValuesIn(SUPPORTS_));

// The verdict line of a case whose only failing check is the shear check; the shear's rule then
// reads "&gt;" and a failing position's ratio carries the class ng.
TEST_F(SlabReport, VerdictNg) {
    const SlabInput c = named("S1");
    SlabResult r = calculate(c);
    for (auto& [label, ok] : r.checks) ok = label != "せん断 τmax≦fs";
    r.all_ok = false;
    r.tau = r.fs * 1.2;
    r.pos[1].ok = false;
    const QString h = report_block(c, r);
    EXPECT_TRUE(h.contains(QStringLiteral("<tr><td colspan=\"5\">総合判定：<span class=\"ng\">NG</span>　せん断 τmax≦fs</td></tr>")));
    EXPECT_TRUE(cond_lines(h)[4].contains(QStringLiteral("N/mm2 &gt; ")));
    EXPECT_TRUE(row_cells(h, QStringLiteral("検定比"))[1].size() > 0);
    EXPECT_TRUE(h.contains(QStringLiteral("<td class=\"n ng\">")));
}

// A failing case between two good ones keeps its place with its heading and message; the blocks
// are joined by line breaks only (no page-break block).
TEST_F(SlabReport, FailingCaseBetweenGoodOnes) {
    SlabInput bad = named("不備");
    bad.Lx = 0;
    const QString page = build_report(std::vector<SlabInput>{named("A"), bad, named("C")});
    EXPECT_EQ(page.count(QStringLiteral("<div class=\"blk\">")), 3);
    const qsizetype a = page.indexOf(QStringLiteral("<h3>A</h3>")), b = page.indexOf(QStringLiteral("<h3>不備</h3>")),
                    c = page.indexOf(QStringLiteral("<h3>C</h3>"));
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_TRUE(page.contains(QStringLiteral("<h3>不備</h3>\n<p>入力エラー：Lx は正の値を入力してください</p>")));
    EXPECT_EQ(page.count(QStringLiteral("総合判定：")), 2);
    EXPECT_FALSE(page.contains(QStringLiteral("class=\"pg\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("</div>\n<div class=\"blk\">")));
}

// A stored record that does not read gives its error block with the reader's message.
TEST_F(SlabReport, UnreadableRecord) {
    ojson bad = named("壊れ").to_dict();
    bad["t"] = "厚い";
    const QString page = build_report(std::vector<ojson>{named("A").to_dict(), bad});
    EXPECT_TRUE(page.contains(QStringLiteral("<h3>壊れ</h3>\n<p>入力エラー：")));
    EXPECT_EQ(page.count(QStringLiteral("<h3>")), 2);
}

// Every file of the corpus that reads gives one heading per case, a block or the case's error.
TEST_F(SlabReport, EveryReadableCorpusFile) {
    int files = 0;
    const QString folder = test::source_dir() + QStringLiteral("/tests/fuzz/slab");
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.rcs")}, QDir::Files)) {
        slab_file::RcsData d;
        try {
            d = slab_file::read_rcs(folder + QLatin1Char('/') + name);
        } catch (const std::exception&) {
            continue;  // the reader's own test checks its messages
        }
        ++files;
        QString page;
        ASSERT_NO_THROW(page = build_report(d.cases)) << name.toStdString();
        EXPECT_EQ(page.count(QStringLiteral("<h3>")), qsizetype(d.cases.size())) << name.toStdString();
        EXPECT_EQ(page.count(QStringLiteral("総合判定：")) + page.count(QStringLiteral("<p>入力エラー：")), qsizetype(d.cases.size()))
            << name.toStdString();
    }
    EXPECT_GE(files, 5);
}
