#pragma once
#include <compare>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

namespace torvi {

// The one HTML escape for every text put in a report or an SVG: & < > " '.
QString html_escape(const QString& s);
std::string html_escape(const std::string& s);

// Natural sort key: NFKC, trimmed, lower case, cut into digit runs and other runs.
// Digit runs compare by value (by length after leading zeros, then digit by digit, so a run of
// any length never overflows); at the same place a number sorts before text; a prefix first.
struct NaturalKey {
    struct Piece {
        bool is_text = false;
        std::u32string digits_or_text;  // digit run without leading zeros, or the text run
        std::strong_ordering operator<=>(const Piece& o) const {
            if (is_text != o.is_text) return is_text ? std::strong_ordering::greater : std::strong_ordering::less;
            if (!is_text && digits_or_text.size() != o.digits_or_text.size())
                return digits_or_text.size() <=> o.digits_or_text.size();
            return digits_or_text <=> o.digits_or_text;
        }
        bool operator==(const Piece& o) const = default;
    };
    std::vector<Piece> pieces;
    std::strong_ordering operator<=>(const NaturalKey& o) const = default;
    bool operator==(const NaturalKey& o) const = default;
};

NaturalKey natural_key(const QString& s);

// Display width: a wide or full-width East Asian character counts 2, any other character 1.
int text_width(const QString& s);

// Trims white space including the ideographic space U+3000.
QString trim_blanks(const QString& s);

// A case title as a report heading shows it (not escaped): "（無題）" for a blank title, so that
// no case is printed under an empty heading.
QString heading_title(const QString& title);
std::string heading_title(const std::string& title);
// A report page: `frame` with its "{{BODY}}" replaced by the blocks joined by `sep`, put together
// once at its full size (a report of many cases runs to megabytes). A frame without the place
// holder is returned as it is.
QString fill_body(const QString& frame, const QStringList& blocks, const QString& sep);

}  // namespace torvi
