/*
 * Builds a notebook tab that edits one case's comment and its print flag, and passes user edits to
 * a callback. Typing and clicks on the check box both end in report(), which hands over the
 * trimmed text and the flag. load() fills the same widgets from a case with loading_ set, so that
 * showing a case is not taken for an edit.
 */
#include "common/comment_tab.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/text.h"

namespace torvi {

namespace {

// A text box asking for 80 characters by 16 lines at first.
class CommentEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        const int frame = 2 * frameWidth();
        // The 12 and 8 pixels match the style sheet's padding: 6 on the left and right, 4 above
        // and below.
        return {80 * fm.averageCharWidth() + frame + 12 + verticalScrollBar()->sizeHint().width(),
                16 * fm.lineSpacing() + frame + 8};
    }
};

// Ends by clearing the flag, not by restoring its earlier value, so guards on one flag must not be
// nested.
struct LoadingGuard {
    bool& flag;
    explicit LoadingGuard(bool& f) : flag(f) { flag = true; }
    ~LoadingGuard() { flag = false; }
};

}  // namespace

CommentTab::CommentTab(QTabWidget* nb, OnChange on_change, const QString& after)
    : QWidget(nullptr), on_change_(std::move(on_change)) {
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(10, 10, 10, 10);
    lay->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    top->addWidget(new QLabel(QStringLiteral("この検討データのコメント"), this));
    top->addSpacing(16);
    print_ = new QCheckBox(QStringLiteral("出力に記載する"), this);
    print_->setChecked(true);
    top->addWidget(print_);
    top->addStretch(1);
    lay->addLayout(top);

    auto* note = new QLabel(QStringLiteral("※ 記載する場合、計算書の各検討データの一番下に記載します"), this);
    note->setStyleSheet(QStringLiteral("color: #666;"));
    lay->addWidget(note);
    lay->addSpacing(4);

    text_ = new CommentEdit(this);
    text_->setWordWrapMode(QTextOption::WrapAnywhere);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setUndoRedoEnabled(true);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A selector keeps the colours off the text box's own scroll bar.
    text_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; padding: 4px 6px; }"));
    lay->addWidget(text_, 1);

    // The signal comes only when the modified state flips, so the flag is cleared at once to let
    // the next edit signal again; otherwise only the first would be reported. Clearing it
    // re-enters here with false, which returns.
    connect(text_->document(), &QTextDocument::modificationChanged, this, [this](bool on) {
        if (!on) return;
        text_->document()->setModified(false);
        report();
    });
    // clicked, unlike toggled, is not emitted by setChecked().
    connect(print_, &QCheckBox::clicked, this, [this] { report(); });

    if (nb) {
        int at = -1;
        for (int i = 0; i < nb->count(); ++i)
            if (nb->tabText(i) == after) {
                at = i;
                break;
            }
        if (at >= 0 && at + 1 < nb->count()) nb->insertTab(at + 1, this, QStringLiteral("コメント"));
        else nb->addTab(this, QStringLiteral("コメント"));
    }
}

void CommentTab::report() {
    if (loading_ || !on_change_) return;
    on_change_(text(), printout());
}

void CommentTab::load(const QString& text, bool printout) {
    LoadingGuard guard(loading_);
    // Compared without trailing blanks: with "abc " in the box and "abc" stored, the text stays,
    // so a reload does not disturb typing.
    if (comment_rstrip(text_->toPlainText()) != text) text_->setPlainText(text);
    print_->setChecked(printout);
    text_->document()->setModified(false);
}

QString CommentTab::text() const { return comment_rstrip(text_->toPlainText()); }
bool CommentTab::printout() const { return print_->isChecked(); }

}  // namespace torvi
