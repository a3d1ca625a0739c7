/*
 * Caches label heights by width, for as long as what they were measured from stays the same.
 */
#include "common/wrap_label.h"

namespace torvi {

WrapLabel::WrapLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { setWordWrap(true); }

int WrapLabel::heightForWidth(int width) const {
    // A change of text, font or margins makes every stored height stale, so all are dropped
    // together.
    if (text() != text_ || font() != font_ || contentsMargins() != margins_) {
        heights_.clear();
        text_ = text();
        font_ = font();
        margins_ = contentsMargins();
    }
    if (const auto it = heights_.find(width); it != heights_.end()) return it->second;
    if (heights_.size() >= 16) heights_.clear();
    const int h = QLabel::heightForWidth(width);
    heights_[width] = h;
    return h;
}

}  // namespace torvi
