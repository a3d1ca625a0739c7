/*
 * Gives an entry widget a warning look and takes it away again, with all state in dynamic
 * properties of the widget itself. set() saves the entry's own look and clear() puts it back.
 */
#include "common/entry_mark.h"

#include <QVariant>
#include <QWidget>

#include "common/theme.h"

namespace torvi::entry_mark {

namespace {

constexpr char MARKED[] = "torvi_unread";
constexpr char OWN_CSS[] = "torvi_unread_css";
constexpr char OWN_TIP[] = "torvi_unread_tip";
// A pale ground of the NG colour, light enough for the text to stay readable.
constexpr char NG_GROUND[] = "#FBE8E2";

QString mark_css() {
    const QString ng = QString::fromLatin1(theme::SHU);
    return QStringLiteral("QLineEdit, QComboBox, QAbstractSpinBox { border: 1px solid %1; background: %2; }\n"
                          "QLineEdit:focus, QComboBox:focus, QAbstractSpinBox:focus { border: 2px solid %1; }")
        .arg(ng, QString::fromLatin1(NG_GROUND));
}

}  // namespace

bool is_marked(const QWidget* entry) { return entry && entry->property(MARKED).toBool(); }

void set(QWidget* entry, const QString& reason) {
    if (!entry) return;
    // Saved on the first mark only: a second set() would otherwise store the marked look as the
    // entry's own. Later calls just change the tooltip.
    if (!is_marked(entry)) {
        entry->setProperty(OWN_CSS, entry->styleSheet());
        entry->setProperty(OWN_TIP, entry->toolTip());
        entry->setProperty(MARKED, true);
        const QString own = entry->styleSheet();
        // The mark's rules come last, so they win over equally specific rules of the entry's own.
        entry->setStyleSheet(own.isEmpty() ? mark_css() : own + QLatin1Char('\n') + mark_css());
    }
    if (entry->toolTip() != reason) entry->setToolTip(reason);
}

void clear(QWidget* entry) {
    if (!is_marked(entry)) return;
    entry->setProperty(MARKED, false);
    entry->setStyleSheet(entry->property(OWN_CSS).toString());
    entry->setToolTip(entry->property(OWN_TIP).toString());
}

}  // namespace torvi::entry_mark
