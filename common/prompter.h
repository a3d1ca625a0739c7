#pragma once
#include <functional>
#include <optional>

#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace torvi {

// Every message box, question, file dialog and browser opening of the program goes through
// this one interface, so that tests can answer them offscreen.
class Prompter {
public:
    enum class Answer { Yes, No, Cancel };
    virtual ~Prompter() = default;

    virtual void info(QWidget* parent, const QString& title, const QString& text);
    virtual void warning(QWidget* parent, const QString& title, const QString& text);
    virtual void error(QWidget* parent, const QString& title, const QString& text);
    // はい / いいえ
    virtual bool ask_yes_no(QWidget* parent, const QString& title, const QString& text);
    // はい / いいえ / キャンセル
    virtual Answer ask_yes_no_cancel(QWidget* parent, const QString& title, const QString& text);
    // OK / キャンセル
    virtual bool ask_ok_cancel(QWidget* parent, const QString& title, const QString& text);
    // File dialogs; an empty result means cancelled.
    virtual QString open_file(QWidget* parent, const QString& title, const QString& dir, const QString& filter);
    // Several files at once, in the dialog's order; empty when cancelled.
    virtual QStringList open_files(QWidget* parent, const QString& title, const QString& dir, const QString& filter);
    virtual QString save_file(QWidget* parent, const QString& title, const QString& dir_or_name,
                              const QString& filter);
    // Opens a URL in the default web browser.
    virtual bool open_url(const QUrl& url);
    // Modal choice of one study case among `titles` (listed from 1): the chosen index, or nullopt
    // when cancelled. The real one is screen's case choice dialog.
    virtual std::optional<int> choose_case(QWidget* parent, const QStringList& titles, int current,
                                           const QString& title, const QString& verb);
};

// The process's prompter (a real one unless a test installed its own).
Prompter& prompter();
// Installs p (not owned); nullptr restores the real one.
void set_prompter(Prompter* p);

}  // namespace torvi
