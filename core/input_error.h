#pragma once
#include <stdexcept>
#include <string>

#include <QString>

namespace torvi {

// Bad input found by an engine or a reader. The message is Japanese and is shown to the user
// after "入力エラー：" (or inside a file error box).
class InputError : public std::runtime_error {
public:
    explicit InputError(const std::string& msg) : std::runtime_error(msg) {}
    explicit InputError(const QString& msg) : std::runtime_error(msg.toStdString()) {}
    explicit InputError(const char* msg) : std::runtime_error(msg) {}
    QString message() const { return QString::fromUtf8(what()); }
};

}  // namespace torvi
