#pragma once
// The input area of the settlement window: the title line and the notebook with the tabs
// 設計条件 (foundation and the ten layer rows) and 土質定数表 (the twenty soil rows). It only holds
// the widgets and their texts; the window registers every input and decides what an edit does.
#include <map>
#include <vector>

#include <QWidget>

#include "tools/settle/settle_view.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace torvi::settle {

class SettleInputs : public QWidget {
    Q_OBJECT
public:
    SettleInputs(const QFont& bold, const QFont& small, QWidget* parent = nullptr);

    // The widget of every key of input_keys(): an entry, or a combo box (soil kind, Yg, St).
    QWidget* input(const QString& key) const;
    QString text(const QString& key) const;
    // Writes an input; a read-only chooser given a name it does not list shows it as an extra entry.
    void set_text(const QString& key, const QString& text);
    FormTexts texts() const;
    void show_texts(const FormTexts& texts);
    // Every layer's soil chooser lists an empty entry and `names`; each keeps the name it shows.
    void set_soil_names(const QStringList& names);

    QTabWidget* nb = nullptr;
    QLabel* lbl_q = nullptr;
    QLabel* layer_note = nullptr;
    QPushButton* btn_reset = nullptr;  // 初期値に戻す
    std::vector<QComboBox*> cb_soil;   // the ten soil-kind choosers

private:
    QWidget* build_conditions(const QFont& bold, const QFont& small);
    QWidget* build_soils(const QFont& bold, const QFont& small);
    std::map<QString, QWidget*> inputs_;
};

}  // namespace torvi::settle
