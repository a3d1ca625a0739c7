/*
 * Checks HTML escaping, the placeholder for blank headings, and the sort key that orders names by
 * the value of their digit runs. Keys are only compared with each other, so the tests fix the
 * ordering and not the key's form.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace torvi;

TEST(HtmlEscape, EscapesTheFiveCharacters) {
    EXPECT_EQ(html_escape(QString("<a href=\"x\">'&'</a>")),
              QString("&lt;a href=&quot;x&quot;&gt;&#x27;&amp;&#x27;&lt;/a&gt;"));
    EXPECT_EQ(html_escape(QString("検討１")), QString("検討１"));
    EXPECT_EQ(html_escape(std::string("a&b")), "a&amp;b");
}

TEST(HeadingTitle, BlankTitlesAreUntitled) {
    // Blank includes the ideographic space U+3000. Other titles come back unchanged, outer spaces
    // and markup characters included, so escaping is a separate step.
    const std::pair<QString, QString> cases[] = {
        {"", "（無題）"}, {" \u3000\t", "（無題）"}, {"G1", "G1"}, {" G1 ", " G1 "}, {"<&>", "<&>"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(heading_title(in), out) << in.toStdString();
    EXPECT_EQ(heading_title(std::string()), "（無題）");
    EXPECT_EQ(heading_title(std::string("小梁")), "小梁");
}

TEST(NaturalKey, OrdersLikeAPerson) {
    EXPECT_LT(natural_key("検討2"), natural_key("検討10"));
    EXPECT_LT(natural_key("A2"), natural_key("a10"));
    EXPECT_EQ(natural_key("ＡＢ１"), natural_key("ab1"));
    EXPECT_EQ(natural_key(" x1 "), natural_key("x1"));
    EXPECT_LT(natural_key("1"), natural_key("a"));   // a number sorts before text at the same place
    EXPECT_LT(natural_key("b"), natural_key("b1"));  // a prefix sorts first
    EXPECT_EQ(natural_key("G007"), natural_key("g7"));
    EXPECT_LT(natural_key("0"), natural_key("1"));
}

TEST(NaturalKey, LongDigitRunsDoNotOverflow) {
    // 10^30 - 1 against 10^30: neighbours too large for a 64-bit integer, and text order would put
    // the 9s last.
    const QString a = "B" + QString(30, '9');
    const QString b = "B1" + QString(30, '0');
    EXPECT_LT(natural_key(a), natural_key(b));
    // 26 digits worth 5 sort before 6, so leading zeros must not count towards a number's length.
    EXPECT_LT(natural_key("B" + QString(25, '0') + "5"), natural_key("B6"));
}

TEST(NaturalKey, SortsAList) {
    std::vector<QString> v{"G10", "g2", "G1", "検討", "G1a"};
    std::stable_sort(v.begin(), v.end(), [](const QString& a, const QString& b) { return natural_key(a) < natural_key(b); });
    EXPECT_EQ(v, (std::vector<QString>{"G1", "G1a", "g2", "G10", "検討"}));
}
