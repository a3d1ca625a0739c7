#pragma once
#include <exception>
#include <utility>

#include <QString>

#include "common/prompter.h"
#include "core/input_error.h"

class QWidget;

namespace torvi {

// Runs a slot's body so that no exception escapes into Qt's event loop: an input error is
// shown as it is, any other failure with its text, in an error box titled `title`.
template <class F>
void guarded(QWidget* parent, const QString& title, F&& body) noexcept {
    try {
        std::forward<F>(body)();
    } catch (const InputError& e) {
        try { prompter().error(parent, title, e.message()); } catch (...) {}
    } catch (const std::exception& e) {
        try { prompter().error(parent, title, QString::fromUtf8(e.what())); } catch (...) {}
    } catch (...) {
        try { prompter().error(parent, title, QStringLiteral("不明なエラー")); } catch (...) {}
    }
}

}  // namespace torvi
