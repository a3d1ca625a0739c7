#pragma once
// The modal dialog 自動配筋: the auto-rebar setting (bars per layer by beam width, marks per
// section, mark prefixes and first number, target cases), running the arrangement through the
// window, undoing the last run, and handing the setting back on OK.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include <QDialog>

#include "core/data_file.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace torvi::beam_app {

class AutoRebarDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int NROWS = 12;
    using Undo = std::map<int, ojson>;
    // What the window provides: the run (arrangement result and undo data) and the undo.
    struct Hooks {
        std::function<std::pair<ojson, Undo>(const ojson& setting, bool all_cases)> run;
        std::function<void(const Undo&)> undo;
    };
    AutoRebarDialog(QWidget* master, const ojson& setting, Hooks hooks);

    // The setting read when OK was pressed or a run succeeded; none at the start and after
    // キャンセル. `changed`: an arrangement has run.
    std::optional<ojson> setting;
    bool changed = false;

    // Reads the inputs; an InputError with the message of the first failure.
    ojson read_inputs() const;
    void run();
    void undo();
    void ok();
    void cancel();

    QLineEdit* width_entry(int r) const { return rows_[size_t(r)].first; }
    QLineEdit* count_entry(int r) const { return rows_[size_t(r)].second; }
    QSpinBox* kinds_box() const { return kinds_; }
    QSpinBox* start_box() const { return start_; }
    QLineEdit* prefix_entry() const { return prefix_; }
    QLineEdit* prefix_cant_entry() const { return prefix_cant_; }
    QRadioButton* all_button() const { return all_; }
    QLabel* result_label() const { return result_; }
    QPushButton* undo_button() const { return undo_btn_; }

protected:
    void reject() override;

private:
    Hooks hooks_;
    std::array<std::pair<QLineEdit*, QLineEdit*>, NROWS> rows_{};
    QSpinBox* kinds_ = nullptr;
    QSpinBox* start_ = nullptr;
    QLineEdit* prefix_ = nullptr;
    QLineEdit* prefix_cant_ = nullptr;
    QRadioButton* this_ = nullptr;
    QRadioButton* all_ = nullptr;
    QLabel* result_ = nullptr;
    QPushButton* undo_btn_ = nullptr;
    std::optional<Undo> undo_data_;
};

}  // namespace torvi::beam_app
