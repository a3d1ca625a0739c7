#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <deque>
#include <memory>
#include <optional>

#include "common/pdf_doc.h"
#include "common/prompter.h"
#include "tests/support/test_core.h"

namespace torvi::test {

// A prompter that records every message and answers from queues (defaults: yes / OK / "").
class RecordingPrompter : public Prompter {
public:
    struct Message {
        QString kind, title, text;
    };
    RecordingPrompter();
    ~RecordingPrompter() override;

    std::vector<Message> messages;
    std::deque<Answer> answers;        // for ask_yes_no / ask_yes_no_cancel / ask_ok_cancel
    std::deque<QString> file_answers;  // for open_file / save_file
    std::deque<QStringList> files_answers;  // for open_files
    std::vector<QUrl> opened_urls;
    // Case choices: each call is recorded (kind "choose_case", its title, the verb as text) with
    // its list; answers come from choice_answers (default: cancelled).
    struct Choice {
        QStringList titles;
        int current = 0;
    };
    std::vector<Choice> choices;
    std::deque<std::optional<int>> choice_answers;

    void info(QWidget*, const QString& title, const QString& text) override;
    void warning(QWidget*, const QString& title, const QString& text) override;
    void error(QWidget*, const QString& title, const QString& text) override;
    bool ask_yes_no(QWidget*, const QString& title, const QString& text) override;
    Answer ask_yes_no_cancel(QWidget*, const QString& title, const QString& text) override;
    bool ask_ok_cancel(QWidget*, const QString& title, const QString& text) override;
    QString open_file(QWidget*, const QString& title, const QString&, const QString&) override;
    QStringList open_files(QWidget*, const QString& title, const QString&, const QString& filter) override;
    QString save_file(QWidget*, const QString& title, const QString&, const QString&) override;
    bool open_url(const QUrl& url) override;
    std::optional<int> choose_case(QWidget*, const QStringList& titles, int current, const QString& title,
                                   const QString& verb) override;

private:
    Answer next(const QString& kind, const QString& title, const QString& text);
};

// The finished report page written into `dir` as <stem>.html and made into <stem>.pdf by headless
// Chromium, opened; null when no PDF was made.
std::unique_ptr<PdfDoc> report_pdf(const QString& page, const QTemporaryDir& dir, const QString& stem);

// Counts, while it lives, the repaints of a tab widget's whole area. A tab widget paints the
// background under every child that repaints; only a repaint of all of it repaints all it holds.
class WholeTabPaints : public QObject {
public:
    WholeTabPaints();
    int n = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

// Whether a shown window's pixels, as painted so far, are what a full repaint paints now: nothing
// on it is left stale.
bool shows_as_repainted(QWidget* window);

}  // namespace torvi::test
