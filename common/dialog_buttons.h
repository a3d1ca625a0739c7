#pragma once
// The button row of the settings dialogs: 初期値に戻す on the left, OK and キャンセル on the right.
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace torvi {

struct DialogButtons {
    QHBoxLayout* row;
    QPushButton* reset;
    QPushButton* ok;
    QPushButton* cancel;
};

DialogButtons reset_ok_cancel_row(QWidget* parent);

}  // namespace torvi
