/*
 * Shows the program's message boxes, questions, file dialogs and browser openings through Qt. The
 * message and question methods hand their texts and buttons to run_box, which returns the position
 * of the clicked button, and the questions turn that number into a bool or an Answer. Callers get
 * the object from prompter(): the one given to set_prompter if there is one, else a built-in real
 * one.
 */
#include "common/prompter.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "common/screen.h"

namespace torvi {

namespace {

// Returns the index within buttons of the one clicked, so callers compare with the order they
// passed, however the platform's style arranges the roles on screen. A negative default_index or
// escape_index leaves that choice to Qt.
int run_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
            const QList<QPair<QString, QMessageBox::ButtonRole>>& buttons, int default_index, int escape_index) {
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    // Without this Qt guesses the format, and a message holding tags would be shown as rich text.
    box.setTextFormat(Qt::PlainText);
    QList<QAbstractButton*> made;
    for (const auto& b : buttons) made << box.addButton(b.first, b.second);
    if (default_index >= 0) box.setDefaultButton(qobject_cast<QPushButton*>(made[default_index]));
    // Esc and the window's close button then count as this button: in ask_yes_no that is index 1,
    // which gives false.
    if (escape_index >= 0) box.setEscapeButton(made[escape_index]);
    box.exec();
    return int(made.indexOf(box.clickedButton()));
}

// Returns a reference to the pointer, so set_prompter can assign through the same function that
// prompter() reads.
Prompter*& installed() {
    static Prompter* p = nullptr;
    return p;
}

}  // namespace

void Prompter::info(QWidget* parent, const QString& title, const QString& text) {
    run_box(parent, QMessageBox::Information, title, text, {{"OK", QMessageBox::AcceptRole}}, 0, 0);
}
void Prompter::warning(QWidget* parent, const QString& title, const QString& text) {
    run_box(parent, QMessageBox::Warning, title, text, {{"OK", QMessageBox::AcceptRole}}, 0, 0);
}
void Prompter::error(QWidget* parent, const QString& title, const QString& text) {
    run_box(parent, QMessageBox::Critical, title, text, {{"OK", QMessageBox::AcceptRole}}, 0, 0);
}
bool Prompter::ask_yes_no(QWidget* parent, const QString& title, const QString& text) {
    return run_box(parent, QMessageBox::Question, title, text,
                   {{"はい", QMessageBox::YesRole}, {"いいえ", QMessageBox::NoRole}}, 0, 1) == 0;
}
Prompter::Answer Prompter::ask_yes_no_cancel(QWidget* parent, const QString& title, const QString& text) {
    int r = run_box(parent, QMessageBox::Question, title, text,
                    {{"はい", QMessageBox::YesRole}, {"いいえ", QMessageBox::NoRole},
                     {"キャンセル", QMessageBox::RejectRole}},
                    0, 2);
    // Results other than 0 and 1 become Cancel, so closing the box is not taken for a No.
    return r == 0 ? Answer::Yes : r == 1 ? Answer::No : Answer::Cancel;
}
bool Prompter::ask_ok_cancel(QWidget* parent, const QString& title, const QString& text) {
    return run_box(parent, QMessageBox::Question, title, text,
                   {{"OK", QMessageBox::AcceptRole}, {"キャンセル", QMessageBox::RejectRole}}, 0, 1) == 0;
}
QString Prompter::open_file(QWidget* parent, const QString& title, const QString& dir, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, dir, filter);
}
QStringList Prompter::open_files(QWidget* parent, const QString& title, const QString& dir, const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, title, dir, filter);
}
QString Prompter::save_file(QWidget* parent, const QString& title, const QString& dir_or_name,
                            const QString& filter) {
    return QFileDialog::getSaveFileName(parent, title, dir_or_name, filter);
}
bool Prompter::open_url(const QUrl& url) { return QDesktopServices::openUrl(url); }
std::optional<int> Prompter::choose_case(QWidget* parent, const QStringList& titles, int current,
                                         const QString& title, const QString& verb) {
    return screen::run_case_choice(parent, titles, current, title, verb);
}

Prompter& prompter() {
    static Prompter real;
    // Looked up at every call, so an installed object must stay alive until set_prompter replaces
    // it.
    return installed() ? *installed() : real;
}

void set_prompter(Prompter* p) { installed() = p; }

}  // namespace torvi
