#pragma once
// Small screen services every tool window uses the same way: the compact screen scale and font
// sizes, the fonts, fixed frames and load slots, the compact toolbar, fitting a window to its
// content, the case choice and deletion dialogs, secondary panel windows, placing dialogs near
// their window, and column sorting of grouped lists.
//
// Every dialog (a QDialog, or a window of type Qt::Dialog) that has an owner and was not given a
// position of its own (QWidget::move / setGeometry; a size alone is no position) opens at its
// owner window's top-left corner plus (NEAR_DX, NEAR_DY), also on a monitor left of or above the
// main one. The placement is decided once per dialog, at its first show, before it appears. The placement is installed process-wide by theme::apply / theme::install
// and by the first use of place_near, panel_window or choose_case; install_dialog_placement()
// installs it explicitly. Qt's message boxes and file dialogs keep their own placement.
#include <functional>
#include <optional>
#include <vector>

#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QListWidget;
class QPushButton;
class QScrollArea;
class QTreeView;
class QTreeWidget;

namespace torvi::screen {

inline const QString SAMPLE_TITLE = QStringLiteral("サンプル");
inline const QString NEW_DATA_TEXT = QStringLiteral("新規");
inline constexpr double UI_SCALE = 0.7;
inline constexpr double FONT_SIZE = 8.5;        // standard compact font size, points
inline constexpr double FONT_SIZE_SMALL = 7.5;  // small compact font size, points
inline constexpr int NEAR_DX = 60;
inline constexpr int NEAR_DY = 40;
inline const QString SORT_MARK_ASC = QStringLiteral(" ▲");
inline const QString SORT_MARK_DESC = QStringLiteral(" ▼");

// A screen length scaled by UI_SCALE: v x 0.7 rounded half to even, at least 1.
int px(double v);
// A font size in pixels for `pt` points on the screen of `root` (nullptr: the primary screen):
// pt x pixels per point, rounded half to even, at least 6.
int font_px(const QWidget* root, double pt);
// The same for a given number of pixels per point (96 dpi is 96/72).
int font_px_at(double pt, double pixels_per_point);

// A button reads a single "&" as its shortcut mark: the text with every "&" doubled, so a name
// typed by the engineer shows as typed on a button.
QString button_text(const QString& typed);

// Families: the first installed of the Windows UI families, then Noto Sans CJK JP; empty when
// none is installed (the toolkit's own font then stays).
QString ui_family();
// Fixed-width family: BIZ UDGothic, MS Gothic, Noto Sans Mono CJK JP, else the UI family.
QString mono_family();
// The process's fixed-width font (what compact_fonts sizes as the "fixed" standard font).
QFont fixed_font();

// A frame of exactly w x h pixels whose size never follows its content (what does not fit is cut
// off). It carries a QVBoxLayout with `padding` on every side; `background` empty keeps the
// inherited one.
struct FrameOptions {
    QString background;
    int padding = 0;
};
QFrame* fixed_frame(QWidget* parent, int w, int h, const FrameOptions& options = {});

// The fixed size of one slot of the load-shape editor for a parameter column prm_w pixels wide.
struct SlotSize {
    int slot_w = 0, slot_h = 0, cw = 0, ch = 0;
    bool operator==(const SlotSize&) const = default;
};
SlotSize load_slot_size(const QWidget* root, int prm_w);
// The same for a standard-font line height `ls`.
SlotSize load_slot_size_for_line(int ls, int prm_w);

// Sets the standard fonts (application default, menus, list headings, the fixed-width font) to
// font_px(root, FONT_SIZE) pixels; `bold` and every font in `others` to the same size; `small` to
// font_px(root, FONT_SIZE_SMALL); the row height of lists to the standard line height + 4; and the
// padding of toolbar buttons to px(6) across and 0 down. Call it at the end of the window's own
// font setup.
void compact_fonts(QWidget* root, QFont* bold = nullptr, QFont* small = nullptr,
                   const std::vector<QFont*>& others = {});
// Row height of lists and toolbar button padding set by compact_fonts (0 / nullopt: not set).
int list_row_height();
// Sets the row height of lists to `h` pixels (a window with its own row height).
void set_list_row_height(int h);
struct ToolPadding {
    int h = 6, v = 2;
};
ToolPadding toolbar_padding();

// Every button with a text that stands directly in a toolbar of `root` (its QToolBars, and frames
// placed directly in the window or its central widget) gets a minimum width of
// 2 x characters + 1 average character widths. `combo`, when given, is set 18 characters wide.
void compact_toolbar(QWidget* root, QComboBox* combo = nullptr);
// Minimum width for a toolbar button showing `text` in `font`: (2 x characters + 1) average widths.
int toolbar_min_width(const QString& text, const QFont& font);

// Brings the layout up to date, sets the minimum size to min(requested, min_w/min_h) and the size
// to the requested size, keeping the position. (When shown, the window is held within its
// screen's available area: fit_to_area.)
void fit_window(QWidget* root, int min_w = 600, int min_h = 400);

// ---- Windows within the screen ----

// The available area (the screen without taskbars and docked bars, in the toolkit's coordinates)
// of the screen at `p`, else of the screen nearest to it; empty without any screen.
QRect available_area_at(const QPoint& p);
// The available area of the screen that holds the centre of the window of `w` (the primary
// screen's when `w` is null).
QRect available_area(const QWidget* w);
// Keeps a top-level window (tool window, dialog, panel) within the available area of its screen:
// its minimum size at least what its layout needs but never above the area, a window of one fixed
// size no larger than the area, its size at most the area and its frame inside it. On a screen
// large enough nothing changes. Every top-level window is fitted so whenever it is shown, on the
// screen it is placed on (the dialog placement of this module does it).
void fit_to_area(QWidget* window);
// Moves a top-level window's frame to `top_left`, then keeps it within the available area
// (fit_to_area): what dialogs that place themselves after they are shown use.
void move_within_area(QWidget* window, const QPoint& top_left);
// A scroll area around `content` for an input side: when the window is smaller than the content,
// the content keeps its size and scrolls instead of being squeezed. No frame; the content takes
// the whole width and height when there is room for it.
QScrollArea* scrolling(QWidget* content, QWidget* parent = nullptr);

// Modal choice of a study case (through the process's prompter, so tests can answer it).
// Returns the chosen index counted from 0, or nullopt when cancelled.
std::optional<int> choose_case(QWidget* parent, const QStringList& titles, int current = 0,
                               const QString& title = QStringLiteral("複製するデータの選択"),
                               const QString& verb = QStringLiteral("複製"));
// Choice and confirmation of the case to delete; the index, or nullopt.
std::optional<int> choose_delete(QWidget* parent, const QStringList& titles, int current,
                                 const QString& app_name);
// New index of the shown case after case i was deleted from a list that now holds n cases.
int index_after_delete(int idx, int i, int n);

// The case choice dialog itself (the real prompter runs it).
class CaseChoiceDialog : public QDialog {
    Q_OBJECT
public:
    CaseChoiceDialog(QWidget* parent, const QStringList& titles, int current, const QString& title,
                     const QString& verb);
    // Rows the list is sized for: min(12, max(4, number of titles)).
    int visible_rows() const { return rows_; }
    QListWidget* list() const { return list_; }
    QPushButton* verb_button() const { return verb_btn_; }
    QPushButton* cancel_button() const { return cancel_btn_; }
    // The index chosen when the dialog closed, or nullopt.
    std::optional<int> result_index() const { return chosen_; }

private:
    void choose();
    QListWidget* list_ = nullptr;
    QPushButton* verb_btn_ = nullptr;
    QPushButton* cancel_btn_ = nullptr;
    int rows_ = 4;
    std::optional<int> chosen_;
};
// Runs the real case choice dialog modally (used by the default prompter).
std::optional<int> run_case_choice(QWidget* parent, const QStringList& titles, int current,
                                   const QString& title, const QString& verb);

// A secondary window of the tool window: created hidden, its close button only hides it, so its
// content survives until the tool closes. Showing a hidden panel (show_panel(), or plain show())
// places it at the tool window's corner plus (40, 60) and calls on_show; show_panel() on a panel
// already shown (also minimised) only brings it back, raises it and calls on_show, so it keeps the
// place the user gave it.
class PanelWindow : public QWidget {
    Q_OBJECT
public:
    PanelWindow(QWidget* app, const QString& title, std::function<void()> on_show, const QString& size);
    // The frame that holds the panel's content.
    QFrame* holder() const { return holder_; }
    void show_panel();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QPointer<QWidget> app_;
    QFrame* holder_ = nullptr;
    std::function<void()> on_show_;
};
// `size` is a width-by-height text such as "1000x520".
PanelWindow* panel_window(QWidget* app, const QString& title, std::function<void()> on_show = {},
                          const QString& size = QStringLiteral("1000x520"));
// True when `win` still exists and is not hidden (a minimised window counts as shown).
bool shown(const QWidget* win);
bool shown(const QPointer<QWidget>& win);

// Moves `dlg` to the top-left corner of the window that contains `master` plus (dx, dy), in screen
// coordinates (negative values are valid on monitors left of or above the main one), then shows
// and raises it.
void place_near(QWidget* dlg, QWidget* master, int dx = NEAR_DX, int dy = NEAR_DY);
// Installs the automatic dialog placement (once per process; later calls do nothing).
void install_dialog_placement();

// ---- Sortable grouped lists (QTreeWidget used as a flat list of rows) ----

// One row of a grouped list: its id (kept in column 0 under Qt::UserRole), cells and tags.
struct ListRow {
    QString id;
    QStringList values;
    QStringList tags;
};
// A group: its mark (empty when the rows carry no mark), the header row's cells and tags, and
// its member rows.
struct ListGroup {
    QString mark;
    QStringList values;
    QStringList tags;
    std::vector<ListRow> rows;
};
// Where a list is sorted: no column (-1), or a column and its direction.
struct SortState {
    int column = -1;
    bool descending = false;
};
// The order insert_groups shows: for each group in display order, its index and the indices of its
// rows in display order. `columns` is the number of columns of the list.
struct GroupOrder {
    int group = 0;
    std::vector<int> rows;
    bool operator==(const GroupOrder&) const = default;
};
std::vector<GroupOrder> group_order(const std::vector<ListGroup>& groups, const SortState& state, int columns);

// Makes the headings of `tv` sort it: clicking the sorted column reverses the direction, another
// column sorts ascending; the heading of the sorted column carries " ▲" or " ▼"; then refresh()
// refills the list (with insert_groups).
void make_sortable(QTreeWidget* tv, std::function<void()> refresh);
// The list's sort state (no column when it was never made sortable or never clicked).
SortState sort_state(const QTreeWidget* tv);
// Simulates a click on heading `column` (what the header's click does).
void click_heading(QTreeWidget* tv, int column);
// Colours of rows carrying `tag` (background, foreground; invalid colours are not set). Rows take
// the colour of their last tag that has one, through the theme's colour map.
void tag_configure(QTreeWidget* tv, const QString& tag, const QColor& background, const QColor& foreground = {});
// Keeps the columns of `tv` as wide as their longest text, heading and cells: a column is never
// narrower than the width it was given or its longest text; when the columns together are wider
// than the list, the columns wider than their text give up the difference first (down to their
// text). Installed once per list, it follows every change of the list's rows, headings and size
// (and keeps a width the user drags); the call applies it at once. With `stretch` (given when it
// is first installed) a list wider than its columns widens them all in proportion.
void fit_columns(QTreeView* tv, bool stretch = false);

// Appends the header row and member rows of every group to the (emptied) list in the order of
// the list's sort state. Rows carry their id in column 0 under Qt::UserRole and their tags under
// Qt::UserRole + 1.
void insert_groups(QTreeWidget* tv, const std::vector<ListGroup>& groups);

}  // namespace torvi::screen
