#pragma once
// The calculation-steps texts of the tool windows: a read-only text view filled with lines,
// each a block of its own with its character and block format.
#include <vector>

#include <QString>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>

class QPlainTextEdit;
class QTextEdit;

namespace torvi {

struct TextLine {
    QString text;
    QTextCharFormat chars;
    QTextBlockFormat block;
};

// Replaces the whole text of `view` by the lines in one edit: the document is laid out once and
// reports one change, however many lines there are. The text keeps no undo history, and the view
// shows its first line.
void set_text_lines(QTextEdit* view, const std::vector<TextLine>& lines);
// The same for a plain-text view, in its own font.
void set_text_lines(QPlainTextEdit* view, const QStringList& lines);

}  // namespace torvi
