/*
 * Stands in for a real tool behind the ToolWindow interface, keeping its state in plain members.
 * Path, dirty flag and application name feed the window title, which is rebuilt whenever the path
 * or the flag is set. Loading, recalculating and reordering do nothing, and the current case stays
 * 0 whatever the selector shows.
 */
#pragma once
#include <QComboBox>
#include <QMainWindow>
#include <QStringList>

#include "common/tool_window.h"

namespace torvi::test {

// A minimal tool window for tests: a title, a data-file path, a case selector and a bold font.
class FakeTool : public QMainWindow, public ToolWindow {
public:
    explicit FakeTool(const QString& app = QStringLiteral("小梁の設計")) : app_(app) {
        cb_ = new QComboBox(this);
        bold_ = font();
        bold_.setBold(true);
        update_title();
    }
    void init(const QString& p) override { path_ = p; update_title(); }
    QMainWindow* main_window() override { return this; }
    QString app_name() const override { return app_; }
    int case_count() const override { return int(titles.size()); }
    // An index outside the list gives an empty string, not a failure.
    QString case_title(int i) const override { return titles.value(i); }
    void reorder_cases(const std::vector<int>&) override {}
    int idx() const override { return 0; }
    void set_idx(int) override {}
    bool dirty() const override { return dirty_; }
    void set_dirty(bool d) override { dirty_ = d; update_title(); }
    QString path() const override { return path_; }
    // With with_selector off this returns null, which lets a test play a tool that has no case
    // selector.
    QComboBox* cb_case() const override { return with_selector ? cb_ : nullptr; }
    std::optional<QFont> font_bold() const override { return bold_; }
    void load_case() override {}
    void update_title() override { setWindowTitle(window_title(dirty_, path_, app_)); }
    void recalc() override {}

    void set_path(const QString& p) { path_ = p; update_title(); }
    // Keeps list and selector in step, numbering from 1: "A" and "B" show as "1. A" and "2. B".
    // Assigning titles directly leaves the selector as it was.
    void set_titles(const QStringList& t) {
        titles = t;
        cb_->clear();
        for (int i = 0; i < t.size(); ++i) cb_->addItem(QString::number(i + 1) + ". " + t[i]);
    }

    QStringList titles;
    bool with_selector = true;

private:
    QString app_, path_;
    bool dirty_ = false;
    QComboBox* cb_ = nullptr;
    QFont bold_;
};

}  // namespace torvi::test
