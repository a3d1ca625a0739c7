#pragma once
// The modal editor 荷重形の編集 of one load of a span: a legend of shape tiles, the parameter
// entries of the chosen shape, the both-sides flag, the description, the optional load-table
// code that supplies w, a live preview and the input warnings.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>
#include <QFont>
#include <QString>

#include "core/data_file.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace torvi::beam {

class LoadDialog : public QDialog {
    Q_OBJECT
public:
    // load: the load being edited, or nullptr for a new one. L: span length for the preview and
    // the warnings. load_table: the window's table of {code, w}; when given (even empty) the
    // dialog offers the load-table choice.
    LoadDialog(QWidget* master, const ojson* load, double L, bool cantilever = false, char fixed = 'L',
               bool weak_option = false, bool default_both = false, bool annotate = false,
               const QString& cant_word = {}, const std::optional<ojson>& load_table = std::nullopt);

    // The confirmed load shape; nothing when cancelled or closed.
    const std::optional<ojson>& result() const { return result_; }

    // The hint of a shape with the caller's cantilever word; empty for shapes without one.
    static QString hint(const std::string& shape, const QString& cant_word = {});

    const std::vector<std::string>& offered() const { return keys_; }
    const std::string& selected() const { return selected_; }
    void select_shape(const std::string& key);
    // Confirms as 完了 does; false (and the error box) when an entry is not a number.
    bool confirm();

    QLineEdit* entry(const std::string& key) const;
    bool row_shown(const std::string& key) const;
    QComboBox* table_choice() const { return table_; }
    bool table_row_shown() const;
    QLineEdit* desc_entry() const { return desc_; }
    QCheckBox* both_box() const { return both_; }
    QCheckBox* weak_box() const { return weak_; }
    QLabel* hint_label() const { return hint_; }
    QLabel* warning_label() const { return warn_; }
    QLabel* name_label() const { return name_; }
    QPushButton* ok_button() const { return ok_; }
    QPushButton* cancel_button() const { return cancel_; }
    QWidget* preview() const { return preview_; }
    QWidget* legend() const { return legend_; }
    QWidget* tile(const std::string& key) const;
    // What the preview draws: false when an entry is not a number (the preview is then empty).
    bool preview_ok() const { return preview_ok_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    struct Row {
        QLabel* label = nullptr;
        QLineEdit* edit = nullptr;
        QLabel* unit = nullptr;
    };
    void apply_table_choice();
    void refresh_preview();
    // The parameters of the selected shape; nothing when an entry is not a number.
    std::optional<ojson> read_params() const;
    std::optional<std::string> code_in_force() const;
    void paint_preview(QWidget* w);
    void paint_tile(QWidget* w, const std::string& key);

    double L_;
    char fixed_;
    bool annotate_;
    QString cant_word_;
    std::vector<std::string> keys_;
    std::string selected_;
    bool has_table_ = false;
    std::vector<std::string> codes_;
    std::map<std::string, double> table_w_;
    QString hand_desc_;
    bool preview_ok_ = true;
    ojson preview_prm_;
    QFont font_bold_, font_small_;

    std::map<std::string, Row> rows_;
    QLabel* table_label_ = nullptr;
    QComboBox* table_ = nullptr;
    QLabel* table_unit_ = nullptr;
    QCheckBox* both_ = nullptr;
    QCheckBox* weak_ = nullptr;
    QLineEdit* desc_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* warn_ = nullptr;
    QLabel* name_ = nullptr;
    QWidget* preview_ = nullptr;
    QWidget* legend_ = nullptr;
    std::map<std::string, QWidget*> tiles_;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::optional<ojson> result_;
};

}  // namespace torvi::beam
