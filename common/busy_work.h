#pragma once
// What a command that may take longer than about half a second (open, save, import, report,
// preview, print) shows while it works, the same in every window: the wait cursor, a status text
// at the right of the window's title band, and, for work of countable steps (cases, pages), a
// progress dialog that appears once the work has lasted half a second. One scope per command,
// ended before the command's own messages:
//
//     BusyWork work(this, QStringLiteral("保存しています…"));
//     work.set_steps(n);
//     for (int i = 0; i < n; ++i) { ...; work.step(i + 1); }
//
// Code that cannot see the scope (a report writer's per-case callback) steps the innermost one
// with busy_step(). While the dialog is shown the window is painted and takes no input.
#include <memory>

#include <QPointer>
#include <QString>

class QLabel;
class QProgressDialog;
class QWidget;

namespace torvi {

class BusyWork {
public:
    // Time the work may take before the progress dialog shows, milliseconds.
    static constexpr int DIALOG_AFTER_MS = 500;

    BusyWork(QWidget* window, const QString& status);
    ~BusyWork();
    BusyWork(const BusyWork&) = delete;
    BusyWork& operator=(const BusyWork&) = delete;

    // The work has `total` steps (0: none to count).
    void set_steps(int total);
    // `done` of the steps are done.
    void step(int done);

    // The innermost work under way, or null.
    static BusyWork* current();
    // The status text shown while the work lasts (tests look at it).
    QString status() const { return status_; }
    // The progress dialog, once the steps are set (tests look at it).
    QProgressDialog* dialog() const { return dialog_.get(); }

private:
    QPointer<QWidget> window_;
    QString status_;
    QPointer<QLabel> band_;
    QString band_was_;
    bool band_shown_ = false;
    std::unique_ptr<QProgressDialog> dialog_;
    BusyWork* outer_ = nullptr;
};

// Steps the innermost work under way, setting its number of steps first when they differ; does
// nothing without one.
void busy_step(int done, int total);

}  // namespace torvi
