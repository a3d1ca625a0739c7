/*
 * Builds a button row whose layout has no parent, so the caller must place it and connect the
 * buttons.
 */
#include "common/dialog_buttons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace torvi {

DialogButtons reset_ok_cancel_row(QWidget* parent) {
    DialogButtons b;
    b.row = new QHBoxLayout;
    b.reset = new QPushButton(QStringLiteral("初期値に戻す"), parent);
    b.ok = new QPushButton(QStringLiteral("OK"), parent);
    b.cancel = new QPushButton(QStringLiteral("キャンセル"), parent);
    // Push buttons in a QDialog are auto-default; without this, Enter would press them when
    // focused.
    b.reset->setAutoDefault(false);
    b.cancel->setAutoDefault(false);
    b.ok->setDefault(true);
    b.row->addWidget(b.reset);
    b.row->addStretch(1);
    b.row->addWidget(b.ok);
    b.row->addWidget(b.cancel);
    return b;
}

}  // namespace torvi
