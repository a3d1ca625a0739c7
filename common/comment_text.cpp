/*
 * Trims a case comment, stores it with its print flag in the case's JSON record, and renders it as
 * an escaped HTML block for the report.
 */
#include "common/comment_text.h"

#include "core/text.h"

namespace torvi {

QString comment_rstrip(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text[n - 1].isSpace()) --n;
    return text.left(n);
}

// Returns true only when the record changed, so an identical comment and flag write nothing. A
// missing flag is read as true.
bool store_comment(ojson& study_case, const QString& text, bool printout) {
    if (!study_case.is_object()) return false;
    const QString stored = QString::fromStdString(get_string(study_case, "comment"));
    const bool stored_print = get_bool(study_case, "comment_print", true);
    if (stored == text && stored_print == printout) return false;
    study_case["comment"] = text.toStdString();
    study_case["comment_print"] = printout;
    return true;
}

QString comment_html(const QString& text, bool printout) {
    // Blanks go from both ends here, including the first line's indent; a comment of blanks alone
    // gives no block.
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].isSpace()) ++b;
    while (e > b && text[e - 1].isSpace()) --e;
    const QString body = text.mid(b, e - b);
    if (body.isEmpty() || !printout) return {};
    return QStringLiteral("<div class=\"cmt\" style=\"margin-top:4mm;page-break-inside:avoid\">"
                          "<div style=\"font-weight:normal\">【コメント】</div>"
                          "<div style=\"white-space:pre-wrap;margin-left:1em\">") +
           html_escape(body) + QStringLiteral("</div></div>");
}

}  // namespace torvi
