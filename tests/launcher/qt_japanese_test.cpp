// Qt's own dialogs speak Japanese once the program has started: the standard buttons of every
// dialog (file, print, messages) come from Qt's translations.
#include <QDialogButtonBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include "launcher/main_entry.h"

TEST(QtJapanese, StandardButtonsReadJapanese) {
    ASSERT_TRUE(torvi::install_qt_japanese());
    QDialogButtonBox box(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
    EXPECT_TRUE(box.button(QDialogButtonBox::Open)->text().contains(QStringLiteral("開く")))
        << box.button(QDialogButtonBox::Open)->text().toStdString();
    // A second call keeps the one translator.
    EXPECT_TRUE(torvi::install_qt_japanese());
}
