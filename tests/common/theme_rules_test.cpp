// Table tests of the theme's colour rules and the screen services' pure rules.
#include <QFrame>
#include <QLabel>
#include <gtest/gtest.h>

#include "common/comment_tab.h"
#include "common/screen.h"
#include "common/theme.h"
#include "tests/support/test_support.h"

using namespace torvi;
namespace th = torvi::theme;
namespace sc = torvi::screen;

namespace {

struct MapCase {
    const char* source;
    const char* expected;
};

const MapCase kMapCases[] = {
    {"#d9d9d9", th::KINARI},     {"#f0f0f0", th::KINARI},    {"SystemButtonFace", th::KINARI},
    {"#eee", th::KINARI_D},      {"#eeeeee", th::KINARI_D},  {"white", th::SHIRO},
    {"#ffffff", th::SHIRO},      {"#FFFFFF", th::SHIRO},     {"#fff", th::SHIRO},
    {"#f4f6fa", th::ROW2},       {"#e6f0ff", th::AI_L},      {"#fff5cc", "#F6EBD3"},
    {"#fbf3c0", "#F3E6C4"},      {"black", th::SUMI},        {"#000", th::SUMI},
    {"#223", th::SUMI},          {"#444", "#4A4740"},        {"#555", "#5E5A52"},
    {"#666", th::NEZUMI},        {"#888", th::NEZUMI},       {"#999", "#A39E92"},
    {"#1a4fb4", th::AI},         {"#0a8a2a", th::AI},        {"#d00000", th::SHU},
    {"#C00", th::SHU},           {"#e06a6a", "#D98A78"},     {"#0a7a2a", th::TAKE},
    {"#0a6a2a", th::TAKE},       {"#c05000", "#B0652A"},     {"#e3f4e6", "#E4EAF0"},
    {"#7a2a9a", "#7A5A8A"},      {"#7d8fd8", "#6F86A3"},     {"#ccc", th::SEN},
    {"#bdbdbd", th::SEN},        {"#ddd", th::SEN},
    // Unknown and empty values are left as they are.
    {"#123456", "#123456"},      {"", ""},                   {"red", "red"},
    {"#0a8a2b", "#0a8a2b"},
};

}  // namespace

TEST(ColorMap, TextTable) {
    for (const auto& c : kMapCases) {
        SCOPED_TRACE(c.source);
        const QString got = th::map_color(QString::fromLatin1(c.source));
        EXPECT_EQ(got, QString::fromLatin1(c.expected));
        // Mapping twice gives what mapping once gave.
        EXPECT_EQ(th::map_color(got), got);
        // The value map agrees with the text map wherever the text names a colour.
        const QColor src(QString::fromLatin1(c.source));
        if (src.isValid()) {
            EXPECT_EQ(th::map_color(src), QColor(got));
        }
    }
}

TEST(ColorMap, ValueMapKeepsAlphaAndUnknownColours) {
    QColor half(0xd0, 0, 0, 128);
    const QColor m = th::map_color(half);
    EXPECT_EQ(m.rgb() & 0xFFFFFF, th::color(th::SHU).rgb() & 0xFFFFFF);
    EXPECT_EQ(m.alpha(), 128);
    EXPECT_EQ(th::map_color(QColor("#123456")), QColor("#123456"));
    EXPECT_FALSE(th::map_color(QColor()).isValid());
    // No palette colour is itself a source of the map.
    for (const char* p : {th::KINARI, th::KINARI_D, th::SHIRO, th::INPUT_BD, th::INPUT_OFF, th::INPUT_OFF_BD, th::DISP,
                          th::SUMI, th::NEZUMI, th::SEN, th::AI, th::AI_L, th::SHU, th::TAKE, th::KIN, th::ROW2})
        EXPECT_EQ(th::map_color(th::color(p)), th::color(p)) << p;
}

TEST(ColorMap, StyleSheetValuesOnly) {
    struct Case {
        const char* css;
        QString expected;
    };
    const Case cases[] = {
        {"color:#d00000", QStringLiteral("color:%1").arg(th::SHU)},
        {"color: #666; background: white;", QStringLiteral("color: %1; background: %2;").arg(th::NEZUMI, th::SHIRO)},
        {"border: 1px solid #CCC", QStringLiteral("border: 1px solid %1").arg(th::SEN)},
        // Selectors (an object name that looks like a colour) stay; values inside blocks are mapped.
        {"QLabel#fff { color: black } QLabel:hover { color:#123456 }",
         QStringLiteral("QLabel#fff { color: %1 } QLabel:hover { color:#123456 }").arg(th::SUMI)},
        {"font-weight: bold", QStringLiteral("font-weight: bold")},
        {"font-family: White; selection-background-color: #eef5ff",
         QStringLiteral("font-family: White; selection-background-color: %1").arg(th::AI_L)},
        {"", QString()},
    };
    for (const auto& c : cases) {
        const QString got = th::map_style_sheet(QString::fromLatin1(c.css));
        EXPECT_EQ(got, c.expected) << c.css;
        EXPECT_EQ(th::map_style_sheet(got), got) << c.css;
    }
    EXPECT_EQ(th::style_background("color:#000; background-color: #fff"), "#fff");
    EXPECT_EQ(th::style_background("color:#000"), QString());
}

// A white value label over a coloured ground becomes a display field; over a white ground it is
// only mapped to the paper colour.
TEST(Recolor, LabelRuleOverColouredParents) {
    struct Case {
        const char* parent_css;
        bool parent_palette;  // the parent's colour set in its palette instead of its style sheet
        const char* parent_color;
        const char* label_bg;
        const char* expected;
    };
    const Case cases[] = {
        {"background:#f0f0f0", false, nullptr, "#ffffff", th::DISP},
        {"background:white", false, nullptr, "#ffffff", th::SHIRO},
        {"background:#FCFBF7", false, nullptr, "white", th::SHIRO},
        {"background:#F7F3EA", false, nullptr, "#fff", th::SHIRO},
        {nullptr, true, "#f0f0f0", "#ffffff", th::DISP},
        {nullptr, true, "#ffffff", "#ffffff", th::SHIRO},
        {"background:#f0f0f0", false, nullptr, "#eef5ff", th::AI_L},  // not white: only mapped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.parent_css ? c.parent_css : c.parent_color) + " / " + c.label_bg);
        QWidget window;  // the window itself always takes the ground colour
        auto& frame = *new QFrame(&window);
        if (c.parent_css) frame.setStyleSheet(QString::fromLatin1(c.parent_css));
        if (c.parent_palette) {
            QPalette p = frame.palette();
            p.setColor(QPalette::Window, QColor(c.parent_color));
            frame.setPalette(p);
            frame.setAutoFillBackground(true);
        }
        auto* label = new QLabel("12.5", &frame);
        label->setStyleSheet(QStringLiteral("background:%1; color:#000").arg(c.label_bg));
        th::recolor(&window);
        EXPECT_EQ(QColor(th::style_background(label->styleSheet())), th::color(c.expected));
        const QString once = label->styleSheet();
        th::recolor(&window);
        EXPECT_EQ(label->styleSheet(), once);
    }
}

TEST(Recolor, LabelRuleWithPalette) {
    QFrame frame;
    frame.setStyleSheet("background:#d9d9d9");
    auto* label = new QLabel("x", &frame);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, QColor("#d00000"));
    label->setPalette(p);
    label->setAutoFillBackground(true);
    th::recolor(&frame);
    EXPECT_EQ(label->palette().color(QPalette::Window), th::color(th::DISP));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), th::color(th::SHU));
}

TEST(Screen, PxRoundsHalfToEven) {
    struct Case {
        double v;
        int expected;
    };
    // 5 x 0.7 = 3.5 -> 4, 15 x 0.7 = 10.5 -> 10, 25 x 0.7 = 17.5 -> 18: halves go to the even side.
    const Case cases[] = {{4, 3},  {5, 4},   {6, 4},   {8, 6},    {10, 7}, {15, 10}, {25, 18},
                          {104, 73}, {70, 49}, {2, 1}, {0, 1},    {-3, 1}, {0.4, 1}, {35, 24}};
    for (const auto& c : cases) EXPECT_EQ(sc::px(c.v), c.expected) << c.v;
}

TEST(Screen, FontPxRoundsHalfToEven) {
    struct Case {
        double pt, ppp;
        int expected;
    };
    const Case cases[] = {
        {8.5, 96.0 / 72, 11}, {7.5, 96.0 / 72, 10}, {10.5, 1.0, 10}, {11.5, 1.0, 12},
        {12.5, 1.0, 12},      {8.5, 1.0, 8},        {2.0, 96.0 / 72, 6}, {8.5, 144.0 / 72, 17},
    };
    for (const auto& c : cases) EXPECT_EQ(sc::font_px_at(c.pt, c.ppp), c.expected) << c.pt << " " << c.ppp;
}

TEST(Screen, LoadSlotSize) {
    for (int ls : {12, 15, 19})
        for (int prm : {0, 60, 131}) {
            const auto s = sc::load_slot_size_for_line(ls, prm);
            EXPECT_EQ(s, (sc::SlotSize{prm + 94, 4 * ls + 64, 73, 49})) << ls << " " << prm;
        }
    const auto live = sc::load_slot_size(nullptr, 50);
    EXPECT_EQ(live.slot_w, 144);
    EXPECT_EQ((live.slot_h - 64) % 4, 0);
}

TEST(Screen, IndexAfterDelete) {
    struct Case {
        int idx, i, n, expected;
    };
    const Case cases[] = {{3, 1, 4, 2}, {1, 3, 4, 1}, {3, 3, 3, 2}, {0, 0, 0, 0}, {0, 0, 3, 0},
                          {2, 2, 5, 2}, {5, 0, 2, 1}, {-1, 0, 3, 0}, {4, 4, 4, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(sc::index_after_delete(c.idx, c.i, c.n), c.expected) << c.idx << " " << c.i << " " << c.n;
}

namespace {

sc::ListGroup group(const QString& mark, std::vector<QStringList> rows) {
    sc::ListGroup g;
    g.mark = mark;
    g.values = {mark.isEmpty() ? QStringLiteral("(なし)") : mark};
    int k = 0;
    for (auto& r : rows) g.rows.push_back({mark + QString::number(k++), r, {}});
    return g;
}

}  // namespace

TEST(Screen, GroupOrder) {
    // Marks G10, G2, (none), G1; column 1 numeric with dashes, column 2 text.
    const std::vector<sc::ListGroup> groups = {
        group("G10", {{"", "3.5", "b"}, {"", "—", "a"}, {"", "1.0", "c"}}),
        group("G2", {{"", "2", "x"}, {"", "2", "y"}}),
        group("", {{"", "0.5", "z"}}),
        group("G1", {{"", "—", "a"}, {"", " ", "b"}}),
        group("g3", {}),
    };
    using GO = sc::GroupOrder;
    struct Case {
        sc::SortState state;
        std::vector<GO> expected;
    };
    const std::vector<Case> cases = {
        // Not sorted, or a column the list does not have: the given order.
        {{-1, false}, {{0, {0, 1, 2}}, {1, {0, 1}}, {2, {0}}, {3, {0, 1}}, {4, {}}}},
        {{7, false}, {{0, {0, 1, 2}}, {1, {0, 1}}, {2, {0}}, {3, {0, 1}}, {4, {}}}},
        // By mark, natural order; the group without mark last in both directions.
        {{0, false}, {{3, {0, 1}}, {1, {0, 1}}, {4, {}}, {0, {0, 1, 2}}, {2, {0}}}},
        {{0, true}, {{0, {0, 1, 2}}, {4, {}}, {1, {0, 1}}, {3, {0, 1}}, {2, {0}}}},
        // By a numeric column: dashes and blanks last in each group; equal values keep their order
        // in both directions; groups whose first row is blank (G1), without rows (g3) or without
        // mark follow in their given order.
        {{1, false}, {{0, {2, 0, 1}}, {1, {0, 1}}, {2, {0}}, {3, {0, 1}}, {4, {}}}},
        {{1, true}, {{0, {0, 2, 1}}, {1, {0, 1}}, {2, {0}}, {3, {0, 1}}, {4, {}}}},
        // Text column: G10 and G1 both start with "a" and keep their given order.
        {{2, false}, {{0, {1, 0, 2}}, {3, {0, 1}}, {1, {0, 1}}, {2, {0}}, {4, {}}}},
        {{2, true}, {{1, {1, 0}}, {0, {2, 0, 1}}, {3, {1, 0}}, {2, {0}}, {4, {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.state.column) + (c.state.descending ? " desc" : " asc"));
        EXPECT_EQ(sc::group_order(groups, c.state, 3), c.expected);
    }
}

TEST(Screen, NumbersSortBeforeText) {
    const std::vector<sc::ListGroup> groups = {group("A", {{"", "abc"}, {"", "10"}, {"", "9"}, {"", "x2"}, {"", "x10"}})};
    EXPECT_EQ(sc::group_order(groups, {1, false}, 2), (std::vector<sc::GroupOrder>{{0, {2, 1, 0, 3, 4}}}));
    EXPECT_EQ(sc::group_order(groups, {1, true}, 2), (std::vector<sc::GroupOrder>{{0, {4, 3, 0, 1, 2}}}));
}

TEST(Comment, HtmlBlock) {
    EXPECT_EQ(comment_html("a<b"),
              QStringLiteral("<div class=\"cmt\" style=\"margin-top:4mm;page-break-inside:avoid\">"
                             "<div style=\"font-weight:normal\">【コメント】</div>"
                             "<div style=\"white-space:pre-wrap;margin-left:1em\">a&lt;b</div></div>"));
    EXPECT_EQ(comment_html("  \n \t"), QString());
    EXPECT_EQ(comment_html(""), QString());
    EXPECT_EQ(comment_html("text", false), QString());
    const QString multi = comment_html("\n 1行目 & 'x'\n\"2\" > 1\n\n");
    EXPECT_TRUE(multi.contains(QStringLiteral(">1行目 &amp; &#x27;x&#x27;\n&quot;2&quot; &gt; 1</div></div>")))
        << multi.toStdString();
}

TEST(Comment, StoreOnlyRealChanges) {
    ojson c = {{"title", "A"}};
    // An absent comment is empty and printed: an empty report changes nothing.
    EXPECT_FALSE(store_comment(c, "", true));
    EXPECT_FALSE(c.contains("comment"));
    EXPECT_TRUE(store_comment(c, "abc", true));
    EXPECT_EQ(c["comment"], "abc");
    // The tab reports text without trailing blanks, so a blank typed at the end changes nothing.
    EXPECT_FALSE(store_comment(c, comment_rstrip("abc \n\u3000"), true));
    EXPECT_TRUE(store_comment(c, "abc", false));
    EXPECT_EQ(c["comment_print"], false);
    EXPECT_EQ(comment_rstrip("x\n y \t\n"), "x\n y");
}
