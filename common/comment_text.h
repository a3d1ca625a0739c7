#pragma once
// The case comment without widgets: its stored form and its report block (the comment tab edits
// it, the reports print it).
#include <QString>

#include "core/data_file.h"

namespace torvi {

// The comment text without trailing blanks and line breaks.
QString comment_rstrip(const QString& text);

// What the beam and slab windows do with an edit of the shown case's comment: when the text and
// flag equal the case's `comment` and `comment_print` (absent: empty and true), nothing; else both
// are stored. Returns whether the case changed (the window then marks itself changed; a comment
// edit never recalculates).
bool store_comment(ojson& study_case, const QString& text, bool printout);

// The report block of a comment: empty when the comment is blank or not to be printed.
QString comment_html(const QString& text, bool printout = true);

}  // namespace torvi
