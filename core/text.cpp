/*
 * Prepares text for display, sorting and report pages. The std::string overloads convert to
 * QString and call the QString versions, so a rule changed there holds for both. The functions
 * share no state and can be called in any order.
 */
#include "core/text.h"

#include <unicode/uchar.h>

namespace torvi {

QString html_escape(const QString& s) {
    QString out;
    // An eighth is spare room for the longer entities; text with more of them still fits, as the
    // string grows.
    out.reserve(s.size() + s.size() / 8);
    for (QChar c : s) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#x27;"); break;
        default: out += c;
        }
    }
    return out;
}

std::string html_escape(const std::string& s) {
    return html_escape(QString::fromStdString(s)).toStdString();
}

int text_width(const QString& s) {
    int w = 0;
    // UTF-32 makes a character outside the basic plane count once, not as two surrogates.
    for (char32_t c : s.toStdU32String()) {
        const int ea = u_getIntPropertyValue(UChar32(c), UCHAR_EAST_ASIAN_WIDTH);
        w += (ea == U_EA_WIDE || ea == U_EA_FULLWIDTH) ? 2 : 1;
    }
    return w;
}

QString trim_blanks(const QString& s) { return s.trimmed(); }

NaturalKey natural_key(const QString& s) {
    NaturalKey key;
    const QString t = s.normalized(QString::NormalizationForm_KC).trimmed().toLower();
    const std::u32string u = t.toStdU32String();
    size_t i = 0;
    while (i < u.size()) {
        const bool digit = u[i] >= U'0' && u[i] <= U'9';
        size_t j = i;
        while (j < u.size() && ((u[j] >= U'0' && u[j] <= U'9') == digit)) ++j;
        NaturalKey::Piece p;
        p.is_text = !digit;
        if (digit) {
            // Stops before the run's last digit, so "007" gives "7" and "000" gives "0".
            size_t k = i;
            while (k + 1 < j && u[k] == U'0') ++k;
            p.digits_or_text = u.substr(k, j - k);
            // Zero becomes an empty run, whose length 0 sorts it before "1".
            if (p.digits_or_text == U"0") p.digits_or_text.clear();
        } else {
            p.digits_or_text = u.substr(i, j - i);
        }
        key.pieces.push_back(std::move(p));
        i = j;
    }
    return key;
}

QString heading_title(const QString& title) {
    return trim_blanks(title).isEmpty() ? QStringLiteral("（無題）") : title;
}

std::string heading_title(const std::string& title) {
    return heading_title(QString::fromStdString(title)).toStdString();
}

QString fill_body(const QString& frame, const QStringList& blocks, const QString& sep) {
    const qsizetype at = frame.indexOf(QLatin1String("{{BODY}}"));
    if (at < 0) return frame;
    qsizetype size = frame.size();
    // Counts one separator too many and the place holder as well, so the reserved size is never
    // too small.
    for (const QString& b : blocks) size += b.size() + sep.size();
    QString page;
    page.reserve(size);
    page += QStringView(frame).first(at);
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (i) page += sep;
        page += blocks[i];
    }
    // 8 is the length of "{{BODY}}". Only its first occurrence in the frame is replaced, and the
    // blocks are not searched for it.
    page += QStringView(frame).sliced(at + 8);
    return page;
}

}  // namespace torvi
