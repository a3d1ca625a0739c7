#pragma once
#include <optional>
#include <vector>

#include <QFont>
#include <QString>
#include <QStringList>

class QComboBox;
class QMainWindow;

namespace torvi {

// What the common services use on any tool window. A tool's main window is a QMainWindow that
// also derives from ToolWindow. Windows with hooks are built in two phases: the factory
// constructs the object, then calls init(path), so the tool's overrides are the ones called.
class ToolWindow {
public:
    virtual ~ToolWindow() = default;

    // Second construction phase: builds the whole window, shows the first case, opens `path`
    // when given, sets the title and installs the visual theme. Does not run the event loop.
    virtual void init(const QString& path) = 0;
    virtual QMainWindow* main_window() = 0;

    // The tool's name: the text after " - " in the title.
    virtual QString app_name() const = 0;

    // Study cases, in the order of the case selector and of the report.
    virtual int case_count() const = 0;
    virtual QString case_title(int i) const = 0;
    // Reorders the cases in place: the new list is the old cases at `order` (indices into the
    // current list; missing ones are deleted). The window keeps the same list object.
    virtual void reorder_cases(const std::vector<int>& order) = 0;

    virtual int idx() const = 0;
    virtual void set_idx(int i) = 0;
    // Shown span (beam windows only).
    virtual bool has_cur() const { return false; }
    virtual void set_cur(int) {}

    virtual bool dirty() const = 0;
    virtual void set_dirty(bool d) = 0;
    virtual QString path() const = 0;

    // The "このデータ" case selector, or nullptr.
    virtual QComboBox* cb_case() const = 0;
    virtual std::optional<QFont> font_bold() const { return std::nullopt; }

    // Fills every input from the shown case, refreshes the selector and recalculates.
    virtual void load_case() = 0;
    // Stores pending edits of the form in the shown case (optional).
    virtual void form_to_case() {}
    // Rewrites the title from dirty, path and app_name.
    virtual void update_title() = 0;
    // Recalculates the shown case and refreshes its results.
    virtual void recalc() = 0;
};

// The title rule: "*" while dirty, the data file's name (or 無題), " - ", the tool's name.
QString window_title(bool dirty, const QString& path, const QString& app_name);

}  // namespace torvi
