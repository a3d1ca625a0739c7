#include "common/busy_work.h"

#include <algorithm>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressDialog>

#include "common/tool_window.h"

namespace torvi {

namespace {

BusyWork* g_current = nullptr;

// The dialog and the band are painted at most this often: every step of a thousand would cost
// more than the work it shows.
constexpr int PAINT_EVERY_MS = 40;

QElapsedTimer& last_paint() {
    static QElapsedTimer t;
    return t;
}

}  // namespace

BusyWork::BusyWork(QWidget* window, const QString& status)
    : window_(window ? window->window() : nullptr), status_(status), outer_(g_current) {
    g_current = this;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (window_) {
        // The title band has a place for a second text at its right: the status goes there.
        if (auto* sub = window_->findChild<QLabel*>(QStringLiteral("torvi_band_sub"))) {
            band_ = sub;
            band_was_ = sub->text();
            band_shown_ = !sub->isHidden();
            sub->setText(status_);
            sub->setVisible(true);
            // The work runs on this thread: the text is painted now, not after it.
            sub->repaint();
        }
    }
}

BusyWork::~BusyWork() {
    dialog_.reset();
    if (band_) {
        band_->setText(band_was_);
        band_->setVisible(band_shown_);
    }
    QApplication::restoreOverrideCursor();
    g_current = outer_;
}

void BusyWork::set_steps(int total) {
    if (total <= 0) return;
    if (dialog_) {
        dialog_->setMaximum(total);
        return;
    }
    dialog_ = std::make_unique<QProgressDialog>(status_, QString(), 0, total, window_);
    auto* tool = window_ ? dynamic_cast<ToolWindow*>(window_.data()) : nullptr;
    dialog_->setWindowTitle(tool ? tool->app_name() : QStringLiteral("TORVI"));
    dialog_->setCancelButton(nullptr);
    dialog_->setMinimumDuration(DIALOG_AFTER_MS);
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setValue(0);
    last_paint().start();
}

void BusyWork::step(int done) {
    if (!dialog_) return;
    const int total = dialog_->maximum();
    if (done < total && last_paint().isValid() && last_paint().elapsed() < PAINT_EVERY_MS && dialog_->isVisible()) return;
    last_paint().start();
    dialog_->setLabelText(QStringLiteral("%1（%2 / %3）").arg(status_).arg(done).arg(total));
    dialog_->setValue(std::min(done, total));
}

BusyWork* BusyWork::current() { return g_current; }

void busy_step(int done, int total) {
    BusyWork* w = BusyWork::current();
    if (!w) return;
    if (!w->dialog() || w->dialog()->maximum() != total) w->set_steps(total);
    w->step(done);
}

}  // namespace torvi
