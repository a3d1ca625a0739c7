#include "common/still_tabs.h"

#include <array>

#include <QEvent>
#include <QPointer>
#include <QRect>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

namespace torvi {

namespace {

const char* const KEPT = "torvi_tab_kept_still";

class StillTab : public QObject {
public:
    explicit StillTab(QTabWidget* tabs) : QObject(tabs), tabs_(tabs) {
        stack_ = tabs->findChild<QStackedWidget*>(QStringLiteral("qt_tabwidget_stackedwidget"), Qt::FindDirectChildrenOnly);
    }

    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != tabs_ || e->type() != QEvent::LayoutRequest || inside_) return false;
        // A tab widget whose updates are off already, or one not shown, is left to itself.
        if (!tabs_->isVisible() || !tabs_->updatesEnabled()) return false;
        const auto before = places();
        {
            // Its own repaint is held back while it lays itself out; moved children still mark
            // the places they left and took.
            struct Hold {
                StillTab& t;
                explicit Hold(StillTab& s) : t(s) {
                    t.inside_ = true;
                    t.tabs_->setAttribute(Qt::WA_UpdatesDisabled, true);
                }
                ~Hold() {
                    t.tabs_->setAttribute(Qt::WA_UpdatesDisabled, false);
                    t.inside_ = false;
                }
                Hold(const Hold&) = delete;
                Hold& operator=(const Hold&) = delete;
            } hold(*this);
            static_cast<QObject*>(tabs_)->event(e);
        }
        if (places() != before) tabs_->update();
        return true;
    }

private:
    // Where the parts the tab widget paints around are, in its own coordinates.
    std::array<QRect, 5> places() const {
        auto at = [](const QWidget* w) { return w && w->isVisible() ? w->geometry() : QRect(); };
        return {tabs_->rect(), at(tabs_->tabBar()), at(stack_), at(tabs_->cornerWidget(Qt::TopLeftCorner)),
                at(tabs_->cornerWidget(Qt::TopRightCorner))};
    }

    QTabWidget* tabs_;
    QPointer<QStackedWidget> stack_;
    bool inside_ = false;
};

}  // namespace

void keep_tab_still(QTabWidget* tabs) {
    if (!tabs || tabs->property(KEPT).toBool()) return;
    tabs->setProperty(KEPT, true);
    tabs->installEventFilter(new StillTab(tabs));
}

void keep_tabs_still(QWidget* root) {
    if (!root) return;
    if (auto* t = qobject_cast<QTabWidget*>(root)) keep_tab_still(t);
    for (QTabWidget* t : root->findChildren<QTabWidget*>()) keep_tab_still(t);
}

}  // namespace torvi
