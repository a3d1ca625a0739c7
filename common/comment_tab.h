#pragma once
// The case comment: the notebook tab in which the RC beam, steel beam and slab windows edit the
// comment of the shown case, and the report block printed at the bottom of each case.
#include <functional>

#include <QString>
#include <QWidget>

#include "common/comment_text.h"
#include "core/data_file.h"

class QCheckBox;
class QPlainTextEdit;
class QTabWidget;

namespace torvi {

class CommentTab : public QWidget {
    Q_OBJECT
public:
    // Called on every user edit with the comment (trailing blanks removed) and the print flag.
    using OnChange = std::function<void(const QString& text, bool printout)>;

    // Builds the tab "コメント" in `nb`, directly after the first tab titled `after` (at the end
    // when there is none or it is the last).
    CommentTab(QTabWidget* nb, OnChange on_change, const QString& after = QStringLiteral("計算過程"));

    // Shows a case's comment; never reports a change. An unchanged comment keeps the cursor, the
    // scroll position and the undo history; another one replaces the text and clears the history.
    void load(const QString& text, bool printout = true);

    QString text() const;
    bool printout() const;
    QPlainTextEdit* editor() const { return text_; }
    QCheckBox* print_box() const { return print_; }

private:
    void report();
    OnChange on_change_;
    bool loading_ = false;
    QPlainTextEdit* text_ = nullptr;
    QCheckBox* print_ = nullptr;
};

}  // namespace torvi
