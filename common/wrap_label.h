#pragma once
// A word-wrapped label that remembers its height for the widths it was asked about. A window
// lays itself out again whenever a label's text changes, and asks every wrapped label of every
// tab page for its height at several widths each time; a plain wrapped label lays its text out
// for each question.
#include <map>

#include <QFont>
#include <QLabel>
#include <QMargins>

namespace torvi {

class WrapLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrapLabel(const QString& text = {}, QWidget* parent = nullptr);
    int heightForWidth(int width) const override;

private:
    mutable std::map<int, int> heights_;
    mutable QString text_;
    mutable QFont font_;
    mutable QMargins margins_;
};

}  // namespace torvi
