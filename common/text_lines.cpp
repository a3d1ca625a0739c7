#include "common/text_lines.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace torvi {

namespace {

void fill(QTextDocument* doc, const std::vector<TextLine>& lines) {
    // A text refilled after every calculation would otherwise keep each old text for undo.
    doc->setUndoRedoEnabled(false);
    QTextCursor cur(doc);
    cur.beginEditBlock();
    cur.select(QTextCursor::Document);
    cur.removeSelectedText();
    if (lines.empty()) {
        cur.setBlockFormat(QTextBlockFormat());
        cur.setBlockCharFormat(QTextCharFormat());
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const TextLine& l = lines[i];
        if (i) {
            cur.insertBlock(l.block, l.chars);
        } else {
            // The first block keeps the text's own format, as an emptied text has it.
            cur.setBlockFormat(l.block);
            cur.setBlockCharFormat(QTextCharFormat());
        }
        cur.insertText(l.text, l.chars);
    }
    cur.endEditBlock();
}

// The view shows the text from its start, as an emptied and refilled view does.
void to_start(QAbstractScrollArea* view) {
    view->verticalScrollBar()->setValue(0);
    view->horizontalScrollBar()->setValue(0);
}

}  // namespace

void set_text_lines(QTextEdit* view, const std::vector<TextLine>& lines) {
    if (!view) return;
    fill(view->document(), lines);
    view->moveCursor(QTextCursor::Start);
    to_start(view);
}

void set_text_lines(QPlainTextEdit* view, const QStringList& lines) {
    if (!view) return;
    std::vector<TextLine> plain;
    plain.reserve(size_t(lines.size()));
    for (const QString& l : lines) plain.push_back({l, {}, {}});
    fill(view->document(), plain);
    view->moveCursor(QTextCursor::Start);
    to_start(view);
}

}  // namespace torvi
