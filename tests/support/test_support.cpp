/*
 * Lets tests run code that asks questions, makes PDFs or paints, without a person at the screen.
 * RecordingPrompter puts itself in place as the prompter while it lives, notes each dialog and
 * replies from queues that the test fills beforehand. The remaining helpers turn a report page
 * into an opened PDF and check how widgets repaint.
 */
#include "tests/support/test_support.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>

#include "common/html_pdf.h"

namespace torvi::test {

RecordingPrompter::RecordingPrompter() { set_prompter(this); }
// Clears the prompter instead of bringing back an earlier one, so two recorders should not
// overlap.
RecordingPrompter::~RecordingPrompter() { set_prompter(nullptr); }

// Shared by the three kinds of question, which therefore use up one queue in the order they are
// asked. The message is noted first, so it is there even when the default Yes is given.
Prompter::Answer RecordingPrompter::next(const QString& kind, const QString& title, const QString& text) {
    messages.push_back({kind, title, text});
    if (answers.empty()) return Answer::Yes;
    Answer a = answers.front();
    answers.pop_front();
    return a;
}

void RecordingPrompter::info(QWidget*, const QString& t, const QString& x) { messages.push_back({"info", t, x}); }
void RecordingPrompter::warning(QWidget*, const QString& t, const QString& x) { messages.push_back({"warning", t, x}); }
void RecordingPrompter::error(QWidget*, const QString& t, const QString& x) { messages.push_back({"error", t, x}); }
bool RecordingPrompter::ask_yes_no(QWidget*, const QString& t, const QString& x) { return next("yes_no", t, x) == Answer::Yes; }
Prompter::Answer RecordingPrompter::ask_yes_no_cancel(QWidget*, const QString& t, const QString& x) {
    return next("yes_no_cancel", t, x);
}
// OK is queued as Yes; No and Cancel both count as cancelled.
bool RecordingPrompter::ask_ok_cancel(QWidget*, const QString& t, const QString& x) { return next("ok_cancel", t, x) == Answer::Yes; }
// Takes from the same queue as save_file, so a test that opens and then saves must queue the paths
// in that order. An empty queue acts like a cancelled dialog.
QString RecordingPrompter::open_file(QWidget*, const QString& t, const QString&, const QString&) {
    messages.push_back({"open_file", t, {}});
    if (file_answers.empty()) return {};
    QString f = file_answers.front();
    file_answers.pop_front();
    return f;
}
// Recorded with its filter as the text, so that tests see the offered file types.
QStringList RecordingPrompter::open_files(QWidget*, const QString& t, const QString&, const QString& filter) {
    messages.push_back({"open_files", t, filter});
    if (files_answers.empty()) return {};
    QStringList f = files_answers.front();
    files_answers.pop_front();
    return f;
}
QString RecordingPrompter::save_file(QWidget*, const QString& t, const QString&, const QString&) {
    messages.push_back({"save_file", t, {}});
    if (file_answers.empty()) return {};
    QString f = file_answers.front();
    file_answers.pop_front();
    return f;
}
bool RecordingPrompter::open_url(const QUrl& url) {
    opened_urls.push_back(url);
    return true;
}

std::optional<int> RecordingPrompter::choose_case(QWidget*, const QStringList& titles, int current,
                                                  const QString& title, const QString& verb) {
    messages.push_back({"choose_case", title, verb});
    // The list and the current index are kept apart from the message; both are added in the same
    // call, so the nth choice belongs to the nth "choose_case" message.
    choices.push_back({titles, current});
    if (choice_answers.empty()) return std::nullopt;
    // A queued nullopt is a cancelled choice, just as an empty queue is.
    auto a = choice_answers.front();
    choice_answers.pop_front();
    return a;
}

std::unique_ptr<PdfDoc> report_pdf(const QString& page, const QTemporaryDir& dir, const QString& stem) {
    const QString hp = dir.filePath(stem + ".html"), pp = dir.filePath(stem + ".pdf");
    if (!write_bytes(hp, page.toUtf8())) return nullptr;
    // Success is not checked here; whether a PDF came out shows when it is opened on the next
    // line.
    html_pdf::html_to_pdf(hp, pp);
    return PdfDoc::open(pp);
}

}  // namespace torvi::test

namespace torvi::test {

// Filters the whole application, so it sees the paints of every tab widget, including those
// created later. Qt drops the filter when this object is destroyed.
WholeTabPaints::WholeTabPaints() { qApp->installEventFilter(this); }

bool WholeTabPaints::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::Paint)
        if (auto* tabs = qobject_cast<QTabWidget*>(o); tabs && static_cast<QPaintEvent*>(e)->rect() == tabs->rect()) ++n;
    // Only watches: returning false lets each event go on to its widget.
    return false;
}

bool shows_as_repainted(QWidget* window) {
    // Reads what is on the screen now, while the grab below paints the window afresh. Both are
    // brought to one format without transparency, so that only colours are compared.
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage full = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Two null images would compare as equal, so a failed screen grab has to be ruled out first.
    return !shown.isNull() && shown == full;
}

}  // namespace torvi::test
