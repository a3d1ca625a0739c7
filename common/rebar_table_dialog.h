#pragma once
#include <optional>
#include <string>
#include <vector>

#include <QDialog>
#include <QString>

#include "common/materials/rebar.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace torvi {

// The dialog 鉄筋材料: the grade and pitch of every bar diameter a tool uses. It shows the
// normalised table; after OK its result is the edited table in the current form, one row per
// diameter of `dias` in that order. Callers compare the result with the table in force.
class RebarTableDialog : public QDialog {
    Q_OBJECT
public:
    RebarTableDialog(QWidget* master, const ojson& table, std::vector<std::string> dias,
                     rebar_table::PitchDefault pitch_default, const QString& pitch_note = {},
                     std::vector<std::string> grades = default_grades(),
                     const QString& title = QStringLiteral("鉄筋材料"), bool show_note = true,
                     bool show_grade = true);
    RebarTableDialog(QWidget* master, const rebar_table::Table& table, std::vector<std::string> dias,
                     rebar_table::PitchDefault pitch_default, const QString& pitch_note = {},
                     std::vector<std::string> grades = default_grades(),
                     const QString& title = QStringLiteral("鉄筋材料"), bool show_note = true,
                     bool show_grade = true);

    // The edited table after OK; nothing when cancelled or closed.
    const std::optional<rebar_table::Table>& result() const { return result_; }

    static std::vector<std::string> default_grades();

    // Widgets of row i (order of dias); grade_box is nullptr without the grade column.
    int row_count() const { return int(rows_.size()); }
    QComboBox* grade_box(int row) const;
    QLineEdit* pitch_entry(int row) const;
    QPushButton* reset_button() const { return reset_; }
    QPushButton* ok_button() const { return ok_; }
    QPushButton* cancel_button() const { return cancel_; }
    QLabel* note_label() const { return note_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    struct RowWidgets {
        rebar_table::Row shown;  // the normalised row the widgets were filled from
        QComboBox* grade = nullptr;
        QLineEdit* pitch = nullptr;
        QString pitch_text;  // the pitch as last filled in
        double pitch_value = 0;
    };
    void fill(RowWidgets& w, const std::string& grade, double pitch);
    void restore_defaults();
    void accept_entries();

    std::vector<std::string> dias_;
    rebar_table::PitchDefault pitch_default_;
    QString title_;
    std::vector<RowWidgets> rows_;
    QLabel* note_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::optional<rebar_table::Table> result_;
};

}  // namespace torvi
