/*
 * Holds the window plumbing shared by the tools: scaled sizes and fonts, placement of windows
 * inside the screen, the case choice dialogs, reusable panels, and sorted, colour-tagged tree
 * lists. An event filter on the application sees each window being shown, sets new dialogs beside
 * their owner and then cuts and shifts the window to fit its screen. The lists keep their sort
 * state and column widths in helper objects that are children of the tree, so a heading click runs
 * the caller's refresh, which can refill the list through insert_groups in the new order.
 * compact_fonts sets the process-wide font sizes, row height and toolbar padding that the getters
 * here return.
 */
#include "common/screen.h"

#include "common/conditions/data_sort.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCloseEvent>
#include <QShowEvent>
#include <QTimer>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include "common/prompter.h"
#include "common/theme.h"
#include "common/wheel_scroll.h"
#include "core/numbers.h"
#include "core/text.h"

namespace torvi::screen {

namespace {

// Ties go to the even neighbour.
long long round_even(double x) { return std::llround(round_half_even(x, 0)); }

// Zero until compact_fonts or set_list_row_height has run.
int g_row_height = 0;
ToolPadding g_tool_padding;

// One shared font, built at first use and resized in place by compact_fonts. fixed_font hands out
// copies, so a copy taken before a resize keeps its old pixel size.
QFont& fixed_font_ref() {
    static QFont f = [] {
        QFont m = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        const QString fam = mono_family();
        if (!fam.isEmpty()) m.setFamily(fam);
        return m;
    }();
    return f;
}

// The order of the argument is the order of preference. The name comes back in the spelling of the
// argument, since the match ignores case; an empty string means that none is installed.
QString first_installed(const QStringList& families) {
    const QStringList have = QFontDatabase::families();
    for (const QString& f : families)
        if (have.contains(f, Qt::CaseInsensitive)) return f;
    return {};
}

// Counts code points, not UTF-16 units: a kanji stored as a surrogate pair counts once, where
// size() would give 2.
int char_count(const QString& s) { return int(s.toUcs4().size()); }

// The automatic placement of dialogs: at their first show, a dialog that was not moved by its
// code goes to its owner window's corner plus (NEAR_DX, NEAR_DY). The Show event reaches this
// filter before QDialog's own centring, which then sees the dialog as positioned.
class PlacementFilter : public QObject {
public:
    using QObject::QObject;
    // Returns false on every path, so the widget still gets its Show event. Spontaneous events
    // come from the window system, for instance when a minimised window is restored, and must not
    // move anything. Placement comes before the fit, because the fit corrects the position that
    // placement chose.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Show || !o->isWidgetType() || e->spontaneous()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow()) return false;
        place(w);
        // Every window, dialog and panel of the suite shown stays within its screen's available
        // area; Qt's own dialogs (message boxes, file and print dialogs) keep themselves there.
        if (w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip && !is_toolkit_dialog(w)) fit_to_area(w);
        return false;
    }

private:
    static void place(QWidget* w) {
        if (!is_placed_kind(w) || w->property("torvi_placed").toBool()) return;
        // Set before the remaining checks, so a dialog is considered at its first show only; a
        // later show leaves it where the user dragged it.
        w->setProperty("torvi_placed", true);
        // Qt sets WA_Moved on an explicit move(), which marks a position chosen by the dialog's
        // own code.
        if (w->testAttribute(Qt::WA_Moved)) return;
        QWidget* owner = w->parentWidget();
        if (!owner) return;
        QWidget* top = owner->window();
        if (!top || top == w) return;
        w->move(top->geometry().topLeft() + QPoint(NEAR_DX, NEAR_DY));
    }

    // Compares class names along the inheritance chain, so subclasses of these dialogs match too
    // and their headers are not needed here.
    static bool is_toolkit_dialog(QWidget* w) {
        for (const char* cls : {"QMessageBox", "QFileDialog", "QColorDialog", "QFontDialog", "QAbstractPrintDialog",
                                "QPageSetupDialog", "QPrintPreviewDialog"})
            if (w->inherits(cls)) return true;
        return false;
    }
    // Accepts QDialog objects and also plain widgets given the Qt::Dialog window type.
    static bool is_placed_kind(QWidget* w) {
        if (!qobject_cast<QDialog*>(w) && w->windowType() != Qt::Dialog) return false;
        return !is_toolkit_dialog(w);
    }
};

// A scroll area that asks for the whole size of its content (QScrollArea's own request is cut
// at 36 × 24 lines): a window with room shows the content whole, a smaller one scrolls it. While
// it is lower than its content it also asks for the width of its vertical bar, so that the bar
// does not cover the content's right edge where the window has that room.
class SideScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        if (!widget()) return QScrollArea::sizeHint();
        QSize s = content_size();
        // bar_ comes from the last resize, so the extra width is requested only while the area is
        // lower than its content.
        if (bar_) s.rwidth() += verticalScrollBar()->sizeHint().width();
        return s;
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QScrollArea::resizeEvent(e);
        const bool bar = widget() && height() < content_size().height();
        // Only a change of state invalidates the hint. updateGeometry makes the surrounding layout
        // ask for sizeHint again, and doing so at each resize would cause needless layout passes.
        if (bar != bar_) {
            bar_ = bar;
            updateGeometry();
        }
    }

private:
    QSize content_size() const {
        const int f = 2 * frameWidth();
        // The larger of the hint and the minimum hint counts in each direction; the frame is added
        // on both sides.
        return widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) + QSize(f, f);
    }
    bool bar_ = false;
};

// The sort data of one tree, kept as its direct child under a fixed object name and deleted with
// it. `headings` holds the texts without sort marks, from which click_heading rebuilds the header.
class SortHelper : public QObject {
public:
    explicit SortHelper(QObject* parent) : QObject(parent) { setObjectName("torvi_sort"); }
    SortState state;
    QStringList headings;
    std::function<void()> refresh;
};

// Null for a null tree and for one that has not been through make_sortable; callers treat both as
// unsorted.
SortHelper* sort_helper(const QTreeWidget* tv) {
    if (!tv) return nullptr;
    return dynamic_cast<SortHelper*>(tv->findChild<QObject*>("torvi_sort", Qt::FindDirectChildrenOnly));
}

// A row with fewer values than the list has columns counts as blank in the columns it lacks, and
// so does a lone dash. group_order relies on this check before it reads values[j].
bool blank_cell(const QStringList& values, int j) {
    if (j < 0 || j >= values.size()) return true;
    const QString t = trim_blanks(values[j]);
    return t.isEmpty() || t == QStringLiteral("—");
}

}  // namespace

// Qt takes a single ampersand in a button text as the mark of a shortcut key. Doubled, it is drawn
// as typed: "A&B" becomes "A&&B" and shows as A&B.
QString button_text(const QString& typed) {
    QString t = typed;
    return t.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The negated comparison also catches NaN, which fails every comparison. The result is at least 1,
// so a scaled gap or size does not vanish.
int px(double v) {
    if (!(v > 0) || !finite(v)) return 1;
    return int(std::max<long long>(1, round_even(v * UI_SCALE)));
}

// At 96 dpi a point is 96/72 pixels, so 9 pt gives 12 pixels. Results below 6, and values that are
// not finite, become 6.
int font_px_at(double pt, double pixels_per_point) {
    const double v = pt * pixels_per_point;
    if (!finite(v)) return 6;
    return int(std::max<long long>(6, round_even(v)));
}

// A window has a handle, and with it a screen of its own, only once its native window exists.
// Before that the primary screen's dpi is used, and 96 when there is no screen at all.
int font_px(const QWidget* root, double pt) {
    double dpi = 96.0;
    QScreen* s = nullptr;
    if (root && root->window() && root->window()->windowHandle()) s = root->window()->windowHandle()->screen();
    if (!s) s = QGuiApplication::primaryScreen();
    if (s) dpi = s->logicalDotsPerInchY();
    return font_px_at(pt, dpi / 72.0);
}

// The installed families do not change while the program runs: looked up once.
QString ui_family() {
    static const QString f =
        first_installed({"Yu Gothic UI", "Meiryo UI", "Meiryo", "MS UI Gothic", "Noto Sans CJK JP"});
    return f;
}

// Falls back to the interface font when no fixed-width family is installed; the result is empty
// when that one is missing too, and fixed_font_ref then keeps the system's fixed font.
QString mono_family() {
    static const QString f = [] {
        const QString m = first_installed({"BIZ UDGothic", "MS Gothic", "Noto Sans Mono CJK JP"});
        return m.isEmpty() ? ui_family() : m;
    }();
    return f;
}

QFont fixed_font() { return fixed_font_ref(); }

QFrame* fixed_frame(QWidget* parent, int w, int h, const FrameOptions& options) {
    auto* f = new QFrame(parent);
    // Negative sizes count as 0.
    f->setFixedSize(std::max(0, w), std::max(0, h));
    if (!options.background.isEmpty()) {
        QPalette pal = f->palette();
        pal.setColor(QPalette::Window, QColor(options.background));
        f->setPalette(pal);
        // A child widget does not paint its palette's window colour by itself; without this flag
        // the background would not appear.
        f->setAutoFillBackground(true);
    }
    auto* lay = new QVBoxLayout(f);
    lay->setContentsMargins(options.padding, options.padding, options.padding, options.padding);
    lay->setSpacing(0);
    return f;
}

// Adds up the parts of a slot from the line spacing ls. With a scale of 1, ls = 16 and prm_w =
// 100, the width is 16 + 104 + 2 + 6 + 100 + 4 = 232 and the height 8 + 20 + 70 + 2 + 18 + 32 + 2
// = 152. prm_w is taken as pixels already scaled.
SlotSize load_slot_size_for_line(int ls, int prm_w) {
    SlotSize s;
    s.cw = px(104);
    s.ch = px(70);
    s.slot_w = 2 * px(8) + s.cw + 2 + px(6) + prm_w + px(4);
    s.slot_h = 2 * px(4) + (ls + 4) + s.ch + 2 + (ls + 2) + 2 * ls + px(2);
    return s;
}

SlotSize load_slot_size(const QWidget* root, int prm_w) {
    const QFont f = root ? root->font() : QApplication::font();
    return load_slot_size_for_line(QFontMetrics(f).lineSpacing(), prm_w);
}

// Sets one pixel size for the whole program and for the fonts passed in; any of the pointers may
// be null. The size follows the dpi of root's screen. The style is refreshed last, after the row
// height and padding have their new values.
void compact_fonts(QWidget* root, QFont* bold, QFont* small, const std::vector<QFont*>& others) {
    const int size = font_px(root, FONT_SIZE);
    QFont f = QApplication::font();
    f.setPixelSize(size);
    QApplication::setFont(f);
    // These classes can have fonts of their own from the platform, which the general application
    // font does not replace, so each is set by name.
    for (const char* cls : {"QMenu", "QMenuBar", "QHeaderView", "QTextEdit", "QPlainTextEdit"}) {
        QFont c = QApplication::font(cls);
        c.setPixelSize(size);
        QApplication::setFont(c, cls);
    }
    fixed_font_ref().setPixelSize(size);
    if (root) {
        QFont rf = root->font();
        rf.setPixelSize(size);
        root->setFont(rf);
    }
    if (bold) bold->setPixelSize(size);
    for (QFont* o : others)
        if (o) o->setPixelSize(size);
    if (small) small->setPixelSize(font_px(root, FONT_SIZE_SMALL));
    // One text line plus 4 pixels: a line spacing of 16 gives rows of 20.
    g_row_height = QFontMetrics(f).lineSpacing() + 4;
    g_tool_padding = {px(6), 0};
    theme::refresh_style();
}

int list_row_height() { return g_row_height; }
// The given height lasts until the next compact_fonts call, which computes it anew.
void set_list_row_height(int h) {
    g_row_height = h;
    theme::refresh_style();
}
ToolPadding toolbar_padding() { return g_tool_padding; }

// Room for two average characters per character of text, as full-width Japanese characters need,
// plus one. A two-character label in a font averaging 6 pixels gets (2 * 2 + 1) * 6 = 30.
int toolbar_min_width(const QString& text, const QFont& font) {
    return (2 * char_count(text) + 1) * QFontMetrics(font).averageCharWidth();
}

// Gives text buttons a minimum width from their label. It looks two levels deep only: the bars are
// direct children of root or of its central widget, and the buttons direct children of a bar.
// Buttons without text, such as icon buttons, keep their size.
void compact_toolbar(QWidget* root, QComboBox* combo) {
    if (!root) return;
    std::vector<QWidget*> bars;
    for (QToolBar* tb : root->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (tb->objectName() != theme::BAND_NAME) bars.push_back(tb);
    QWidget* body = root;
    // In a main window the tool's own rows sit in the central widget, not directly under the
    // window.
    if (auto* mw = qobject_cast<QMainWindow*>(root); mw && mw->centralWidget()) body = mw->centralWidget();
    for (QWidget* w : body->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!qobject_cast<QAbstractButton*>(w) && !w->isWindow()) bars.push_back(w);
    for (QWidget* bar : bars) {
        for (QAbstractButton* b : bar->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
            if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b)) continue;
            if (b->text().isEmpty()) continue;
            b->setMinimumWidth(toolbar_min_width(b->text(), b->font()));
        }
    }
    if (combo) {
        combo->setMinimumContentsLength(18);
        // With this policy the width follows the 18 characters set above and not the longest
        // entry, so a long case title cannot push the toolbar wider.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
}

// Sizes the window to what its layout asks for. The minimum is the smaller of the request and the
// given limits: a request of 500 × 300 with limits 600 × 200 gives a minimum of 500 × 200.
void fit_window(QWidget* root, int min_w, int min_h) {
    if (!root) return;
    root->ensurePolished();
    // Brings the layout up to date, so that sizeHint reflects the present fonts and contents.
    if (root->layout()) root->layout()->activate();
    const QSize req = root->sizeHint().expandedTo(QSize(1, 1));
    root->setMinimumSize(std::min(req.width(), min_w), std::min(req.height(), min_h));
    root->resize(req);
}

// ---- Windows within the screen ----

QRect available_area_at(const QPoint& p) {
    QScreen* s = QGuiApplication::screenAt(p);
    if (!s) {
        // Off every screen: the nearest one.
        long long best = -1;
        for (QScreen* c : QGuiApplication::screens()) {
            const QRect g = c->geometry();
            // Distance to the screen's rectangle, 0 along an axis where the point lies within it.
            // For a screen starting at (0, 0), the point (-30, 40) has dx = 30, dy = 0 and d =
            // 900. Squares are enough for comparing, and on a tie the screen listed first stays.
            const long long dx = p.x() < g.left() ? g.left() - p.x() : p.x() > g.right() ? p.x() - g.right() : 0;
            const long long dy = p.y() < g.top() ? g.top() - p.y() : p.y() > g.bottom() ? p.y() - g.bottom() : 0;
            const long long d = dx * dx + dy * dy;
            if (best < 0 || d < best) {
                best = d;
                s = c;
            }
        }
    }
    // Empty when there is no screen; fit_to_area then leaves the window alone.
    return s ? s->availableGeometry() : QRect();
}

// The centre of the window's frame decides which screen counts when it spans two. Without a widget
// the primary screen is used.
QRect available_area(const QWidget* w) {
    if (!w) {
        QScreen* s = QGuiApplication::primaryScreen();
        return s ? s->availableGeometry() : QRect();
    }
    const QWidget* top = w->window();
    return available_area_at(top->frameGeometry().center());
}

// Shrinks a top-level window to its screen's available area, then shifts it inside. Limits are
// worked out first, then the size, then the position, since each step uses the result of the one
// before. Child widgets are ignored.
void fit_to_area(QWidget* w) {
    if (!w || !w->isWindow()) return;
    const QRect area = available_area(w);
    if (area.isEmpty()) return;
    QMargins m;
    // Before the native window exists there is no handle, and the frame counts as 0 wide.
    if (const QWindow* h = w->windowHandle()) m = h->frameMargins();
    const QSize frame(m.left() + m.right(), m.top() + m.bottom());
    // The largest client size that still leaves room for the title bar and borders.
    const QSize room = (area.size() - frame).expandedTo(QSize(1, 1));

    // A layout that fixes the window at its requested size would put a larger size back: the
    // window keeps one size, the room's at most.
    if (QLayout* l = w->layout(); l && l->sizeConstraint() == QLayout::SetFixedSize) {
        w->ensurePolished();
        l->activate();
        if (w->width() > room.width() || w->height() > room.height()) {
            l->setSizeConstraint(QLayout::SetDefaultConstraint);
            w->setFixedSize(w->size().boundedTo(room));
        }
    }

    // What the layout needs keeps widgets at their size, but never more than the room: content
    // taller or wider than that scrolls where the window offers scroll areas.
    QSize min = w->minimumSize();
    if (w->layout()) {
        w->ensurePolished();
        w->layout()->activate();
        min = min.expandedTo(w->minimumSizeHint().boundedTo(w->maximumSize()));
    }
    min = min.boundedTo(room);
    QSize max = w->maximumSize();
    // An equal minimum and maximum means a fixed width. With 900 fixed and 800 of room, min is
    // already 800 here and max follows it down, so the width stays fixed, now at 800. The widget's
    // own minimum is still the old one, as nothing has been set yet.
    if (w->minimumWidth() == max.width()) max.setWidth(std::min(max.width(), room.width()));
    if (w->minimumHeight() == max.height()) max.setHeight(std::min(max.height(), room.height()));
    // Keeps the limits consistent: a minimum raised by the layout may exceed the maximum.
    max = max.expandedTo(min);
    if (min != w->minimumSize()) w->setMinimumSize(min);
    if (max != w->maximumSize()) w->setMaximumSize(max);

    // min is applied last and wins; it was cut to the room above, so the size stays within the
    // room.
    const QSize size = w->size().boundedTo(room).boundedTo(max).expandedTo(min);
    if (size != w->size()) w->resize(size);

    // The frame inside the area; a frame as large as the area starts at its corner.
    const QPoint at = w->pos();  // the frame's top-left corner
    const int fw = size.width() + frame.width(), fh = size.height() + frame.height();
    // The inner min pulls the right edge in, the outer max then keeps the left edge inside. In an
    // area from 0 to 1920 wide, a frame of 800 at x = 1500 moves to 1120.
    const int x = std::max(area.left(), std::min(at.x(), area.x() + area.width() - fw));
    const int y = std::max(area.top(), std::min(at.y(), area.y() + area.height() - fh));
    if (QPoint(x, y) != at) {
        // Moving a dialog here is no position of its own: the owner placement still applies.
        const bool moved = w->testAttribute(Qt::WA_Moved);
        w->move(x, y);
        w->setAttribute(Qt::WA_Moved, moved);
    }
}

// The move comes first because fit_to_area picks the screen from where the window then stands.
void move_within_area(QWidget* w, const QPoint& top_left) {
    if (!w) return;
    w->move(top_left);
    fit_to_area(w);
}

// The scroll area takes ownership of content. Being resizable, it stretches content to the visible
// size and shows bars only when content cannot shrink that far.
QScrollArea* scrolling(QWidget* content, QWidget* parent) {
    auto* area = new SideScroll(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidget(content);
    // The wheel over one of its combo or spin boxes scrolls the side too (tool mode's wheel guard).
    wheel::mark_scroll_area(area);
    return area;
}

// ---- Case choice ----

CaseChoiceDialog::CaseChoiceDialog(QWidget* parent, const QStringList& titles, int current, const QString& title,
                                   const QString& verb)
    : QDialog(parent) {
    setWindowTitle(title);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(12, 12, 12, 12);
    lay->setSpacing(0);
    lay->setSizeConstraint(QLayout::SetFixedSize);  // not resizable
    auto* prompt = new QLabel(verb + QStringLiteral("するデータを選択してください"), this);
    // Keeps Qt from reading markup characters in the text as rich text.
    prompt->setTextFormat(Qt::PlainText);
    lay->addWidget(prompt);
    lay->addSpacing(4);

    list_ = new QListWidget(this);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (int i = 0; i < titles.size(); ++i) list_->addItem(QString::number(i + 1) + QStringLiteral(". ") + titles[i]);
    // Between 4 and 12 rows are visible: 2 titles give 4, 30 titles give 12 and scrolling.
    rows_ = std::min(12, std::max(4, int(titles.size())));
    const QFontMetrics fm(list_->font());
    // An empty list has no row to measure, so the height is estimated from the font.
    const int row_h = titles.isEmpty() ? fm.height() + 2 : std::max(list_->sizeHintForRow(0), fm.height());
    const int frame = 2 * list_->frameWidth();
    list_->setFixedSize(40 * fm.averageCharWidth() + list_->verticalScrollBar()->sizeHint().width() + frame,
                        rows_ * row_h + frame);
    lay->addWidget(list_);
    if (!titles.isEmpty()) {
        // An index out of range selects the nearest row instead of none.
        const int c = std::clamp(current, 0, int(titles.size()) - 1);
        list_->setCurrentRow(c);
        list_->scrollToItem(list_->item(c));
    }

    lay->addSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addStretch(1);
    verb_btn_ = new QPushButton(verb, this);
    cancel_btn_ = new QPushButton(QStringLiteral("中止"), this);
    verb_btn_->setDefault(true);
    row->addWidget(verb_btn_);
    row->addWidget(cancel_btn_);
    lay->addLayout(row);

    connect(verb_btn_, &QPushButton::clicked, this, [this] { choose(); });
    connect(cancel_btn_, &QPushButton::clicked, this, [this] {
        chosen_.reset();
        reject();
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { choose(); });

    if (parent && parent->window())
        move(parent->window()->geometry().topLeft() + QPoint(120, 80));
    list_->setFocus();
}

// Serves the verb button and the double click. It accepts even with nothing selected and leaves
// the choice empty, so the answer is in result_index and not in the return value of exec.
void CaseChoiceDialog::choose() {
    const auto sel = list_->selectionModel() ? list_->selectionModel()->selectedRows() : QModelIndexList{};
    if (sel.isEmpty()) chosen_.reset();
    else chosen_ = sel.first().row();
    accept();
}

std::optional<int> run_case_choice(QWidget* parent, const QStringList& titles, int current, const QString& title,
                                   const QString& verb) {
    // Must be in place before exec shows the dialog, for the filter acts on the Show event.
    install_dialog_placement();
    CaseChoiceDialog dlg(parent, titles, current, title, verb);
    dlg.setWindowModality(Qt::ApplicationModal);
    dlg.exec();
    return dlg.result_index();
}

// Asks through the prompter and turns an index outside titles into no choice, so a caller can use
// the result as an index directly. The index counts from 0, though the dialog numbers its rows
// from 1.
std::optional<int> choose_case(QWidget* parent, const QStringList& titles, int current, const QString& title,
                               const QString& verb) {
    auto r = prompter().choose_case(parent, titles, current, title, verb);
    if (r && (*r < 0 || *r >= titles.size())) return std::nullopt;
    return r;
}

// Only asks; the caller does the deleting. The last remaining entry is refused before any choice
// is offered, and either a cancelled choice or a "no" to the question yields no index.
std::optional<int> choose_delete(QWidget* parent, const QStringList& titles, int current, const QString& app_name) {
    if (titles.size() <= 1) {
        prompter().info(parent, app_name, QStringLiteral("最後の1件は削除できません。"));
        return std::nullopt;
    }
    auto i = choose_case(parent, titles, current, QStringLiteral("削除するデータの選択"), QStringLiteral("削除"));
    if (!i) return std::nullopt;
    const QString q = QStringLiteral("「") + titles[*i] + QStringLiteral("」を削除しますか？");
    if (!prompter().ask_yes_no(parent, app_name, q)) return std::nullopt;
    return i;
}

// The selection after removing entry i, with n entries left. With idx = 3 and i = 1 the selected
// entry slides to 2. When the selected last entry goes, idx = i = 4 and n = 4, the clamp gives 3,
// the new last one.
int index_after_delete(int idx, int i, int n) {
    if (n <= 0) return 0;
    const int j = i < idx ? idx - 1 : idx;
    return std::clamp(j, 0, n - 1);
}

// ---- Panels and placement ----

PanelWindow::PanelWindow(QWidget* app, const QString& title, std::function<void()> on_show, const QString& size)
    : QWidget(app, Qt::Window), app_(app), on_show_(std::move(on_show)) {
    setWindowTitle(title);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    holder_ = new QFrame(this);
    lay->addWidget(holder_);
    // Expects a form such as "640x480". With anything else, or a size that is not positive, the
    // window keeps its default size.
    const QStringList wh = size.split(QLatin1Char('x'));
    if (wh.size() == 2) {
        bool ok_w = false, ok_h = false;
        const int w = wh[0].trimmed().toInt(&ok_w), h = wh[1].trimmed().toInt(&ok_h);
        if (ok_w && ok_h && w > 0 && h > 0) resize(w, h);
    }
    setAttribute(Qt::WA_DeleteOnClose, false);
}

// Closing only hides the panel, so its widgets and their contents are still there for the next
// show_panel.
void PanelWindow::closeEvent(QCloseEvent* e) {
    e->ignore();
    hide();
}

// Each show made by the program puts the panel back beside the application window and runs the
// callback, so a place the user dragged it to lasts until it is hidden. Restoring it from the
// taskbar does neither.
void PanelWindow::showEvent(QShowEvent* e) {
    if (!e->spontaneous()) {
        if (app_ && app_->window()) move_within_area(this, app_->window()->geometry().topLeft() + QPoint(40, 60));
        if (on_show_) on_show_();
    }
    QWidget::showEvent(e);
}

// A visible panel gets no new Show event, so the callback is run here to update it. For a hidden
// one, show() leads to showEvent, which runs it.
void PanelWindow::show_panel() {
    if (isVisible()) {
        if (isMinimized()) showNormal();
        raise();
        activateWindow();
        if (on_show_) on_show_();
        return;
    }
    show();
    raise();
    activateWindow();
}

// The panel comes back hidden, to be opened with show_panel; app owns it as its parent.
PanelWindow* panel_window(QWidget* app, const QString& title, std::function<void()> on_show, const QString& size) {
    install_dialog_placement();
    auto* p = new PanelWindow(app, title, std::move(on_show), size);
    p->hide();
    return p;
}

bool shown(const QWidget* win) { return win && win->isVisible(); }
// The pointer turns null when the window is deleted, so this form also works for a window that may
// be gone.
bool shown(const QPointer<QWidget>& win) { return !win.isNull() && win->isVisible(); }

// Shows dlg at an offset from master's window, or from (0, 0) without a master. It is hidden
// first, so that the later show() sends a Show event.
void place_near(QWidget* dlg, QWidget* master, int dx, int dy) {
    if (!dlg) return;
    install_dialog_placement();
    dlg->hide();
    dlg->ensurePolished();
    if (dlg->layout()) dlg->layout()->activate();
    QPoint corner;
    if (master && master->window()) corner = master->window()->geometry().topLeft();
    dlg->move(corner + QPoint(dx, dy));
    // Tells the placement filter that the position is settled; its fit to the screen still runs.
    dlg->setProperty("torvi_placed", true);
    dlg->show();
    dlg->raise();
}

// May be called any number of times: the filter is installed once. It belongs to the application,
// and the QPointer clears when that is destroyed, so a new application gets a new filter. Before
// an application exists the call does nothing.
void install_dialog_placement() {
    static QPointer<QObject> filter;
    if (filter || !qApp) return;
    filter = new PlacementFilter(qApp);
    qApp->installEventFilter(filter);
}

// ---- Sortable grouped lists ----

std::vector<GroupOrder> group_order(const std::vector<ListGroup>& groups, const SortState& state, int columns) {
    // Returns indices into groups and leaves the data untouched. Rows stay with their group in any
    // order. A column outside the list gives the original order; column 0 orders groups by their
    // mark and keeps their rows as they are.
    std::vector<GroupOrder> out;
    for (int g = 0; g < int(groups.size()); ++g) {
        GroupOrder go{g, {}};
        for (int r = 0; r < int(groups[g].rows.size()); ++r) go.rows.push_back(r);
        out.push_back(std::move(go));
    }
    const int j = state.column;
    if (j < 0 || j >= columns) return out;
    const bool desc = state.descending;

    if (j == 0) {
        std::vector<GroupOrder> marked, unmarked;
        // Groups without a mark come last in both directions, in their original order.
        for (auto& go : out) (trim_blanks(groups[go.group].mark).isEmpty() ? unmarked : marked).push_back(go);
        std::stable_sort(marked.begin(), marked.end(), [&](const GroupOrder& a, const GroupOrder& b) {
            const NaturalKey ka = natural_key(groups[a.group].mark), kb = natural_key(groups[b.group].mark);
            // Descending swaps the operands instead of negating the result, which keeps the
            // comparison strict, as std::stable_sort requires, and leaves equal marks in their
            // original order.
            return desc ? kb < ka : ka < kb;
        });
        marked.insert(marked.end(), unmarked.begin(), unmarked.end());
        return marked;
    }

    // Rows inside every group: non-blank cells by value, blanks after them.
    for (auto& go : out) {
        const auto& rows = groups[go.group].rows;
        std::vector<int> filled, blank;
        for (int r : go.rows) (blank_cell(rows[r].values, j) ? blank : filled).push_back(r);
        // Indexed by row number, not by sorted position. Blank rows keep an empty key, which is
        // not compared.
        std::vector<data_sort::ValueKey> keys(rows.size());
        for (int r : filled) keys[r] = data_sort::value_key(QVariant(rows[r].values[j]));
        std::stable_sort(filled.begin(), filled.end(),
                         [&](int a, int b) { return desc ? keys[b] < keys[a] : keys[a] < keys[b]; });
        // Blanks stay last in both directions: for cells a, blank, b with b ranking above a,
        // descending order gives b, a, blank.
        filled.insert(filled.end(), blank.begin(), blank.end());
        go.rows = std::move(filled);
    }
    // Groups by their first row's cell; groups without mark, rows or such a cell follow.
    std::vector<GroupOrder> keyed, rest;
    std::vector<data_sort::ValueKey> gkeys(groups.size());
    // Needs the rows already sorted: the front row then holds the group's lowest value when
    // ascending and its highest when descending, and that value ranks the group.
    for (auto& go : out) {
        const auto& g = groups[go.group];
        if (!trim_blanks(g.mark).isEmpty() && !go.rows.empty() && !blank_cell(g.rows[go.rows.front()].values, j)) {
            gkeys[go.group] = data_sort::value_key(QVariant(g.rows[go.rows.front()].values[j]));
            keyed.push_back(go);
        } else {
            rest.push_back(go);
        }
    }
    std::stable_sort(keyed.begin(), keyed.end(), [&](const GroupOrder& a, const GroupOrder& b) {
        return desc ? gkeys[b.group] < gkeys[a.group] : gkeys[a.group] < gkeys[b.group];
    });
    keyed.insert(keyed.end(), rest.begin(), rest.end());
    return keyed;
}

// Can be called again for the same tree: the click is connected once, while the callback and
// heading texts are replaced and the sort state is kept. The header's texts at the call become the
// plain headings to which marks are added.
void make_sortable(QTreeWidget* tv, std::function<void()> refresh) {
    if (!tv) return;
    SortHelper* h = sort_helper(tv);
    if (!h) {
        h = new SortHelper(tv);
        QObject::connect(tv->header(), &QHeaderView::sectionClicked, h, [tv](int col) { click_heading(tv, col); });
    }
    h->refresh = std::move(refresh);
    h->headings.clear();
    if (QTreeWidgetItem* head = tv->headerItem())
        for (int c = 0; c < tv->columnCount(); ++c) h->headings << head->text(c);
    // Qt's own sorting would order each line by itself and tear rows away from their group line.
    tv->setSortingEnabled(false);
    tv->header()->setSectionsClickable(true);
    tv->header()->setSortIndicatorShown(false);
}

SortState sort_state(const QTreeWidget* tv) {
    const SortHelper* h = sort_helper(tv);
    return h ? h->state : SortState{};
}

// A click on the current column reverses it, one on another column starts ascending. From an
// unsorted list, clicks on 2, 2, 1 give 2 ascending, 2 descending, 1 ascending.
void click_heading(QTreeWidget* tv, int column) {
    SortHelper* h = sort_helper(tv);
    if (!h || column < 0) return;
    if (h->state.column == column) h->state.descending = !h->state.descending;
    else h->state = {column, false};
    if (QTreeWidgetItem* head = tv->headerItem()) {
        for (int c = 0; c < h->headings.size() && c < tv->columnCount(); ++c) {
            // Starting from the stored text removes the mark of the column sorted before.
            QString t = h->headings[c];
            if (c == h->state.column) t += h->state.descending ? SORT_MARK_DESC : SORT_MARK_ASC;
            head->setText(c, t);
        }
    }
    // Comes last, because a refill through insert_groups reads the state just set.
    if (h->refresh) h->refresh();
}

// Stores the colours on the tree itself, where insert_groups looks them up while adding lines.
// Lines already in the list keep their colours. An invalid colour means that this part is left at
// the default.
void tag_configure(QTreeWidget* tv, const QString& tag, const QColor& background, const QColor& foreground) {
    if (!tv) return;
    QVariantMap m = tv->property("torvi_tag_colors").toMap();
    m.insert(tag, QVariantList{background, foreground});
    tv->setProperty("torvi_tag_colors", m);
}

// ---- Columns as wide as their text ----

namespace {

// Keeps the columns of one tree wide enough for their text. Changes of the model, the column count
// or the view's size each request a fit, and requests are gathered into one run of apply.
class ColumnFitter : public QObject {
public:
    ColumnFitter(QTreeView* tv, bool stretch) : QObject(tv), tv_(tv), stretch_(stretch) {
        setObjectName(QStringLiteral("torvi_columns"));
        tv->installEventFilter(this);
        QHeaderView* h = tv->header();
        connect(h, &QHeaderView::sectionResized, this, [this](int c, int, int size) {
            // A width the user drags is the column's width from then on.
            if (!applying_ && c >= 0 && c < int(given_.size())) given_[size_t(c)] = size;
        });
        connect(h, &QHeaderView::sectionCountChanged, this, [this] { later(); });
        // The signals come from the model the view has at this moment, so the model has to be set
        // before the first fit_columns.
        if (QAbstractItemModel* m = tv->model()) {
            connect(m, &QAbstractItemModel::modelReset, this, [this] { later(); });
            connect(m, &QAbstractItemModel::layoutChanged, this, [this] { later(); });
            connect(m, &QAbstractItemModel::rowsInserted, this, [this] { later(); });
            connect(m, &QAbstractItemModel::dataChanged, this, [this] { later(); });
            connect(m, &QAbstractItemModel::headerDataChanged, this, [this] { later(); });
        }
    }

    // Computes for each visible column the width its text needs and the width it should have, fits
    // the sum to the view, and only then resizes the sections. Hidden columns count as 0
    // throughout. Only top-level rows are measured.
    void apply() {
        QHeaderView* h = tv_->header();
        QAbstractItemModel* m = tv_->model();
        if (!m) return;
        const int n = h->count();
        while (int(given_.size()) < n) given_.push_back(h->sectionSize(int(given_.size())));
        std::vector<int> need(size_t(n), 0), width(size_t(n), 0);
        const QFontMetrics hf(h->font()), cf(tv_->font());
        const int rows = m->rowCount();
        long long total = 0;
        for (int c = 0; c < n; ++c) {
            if (h->isSectionHidden(c)) continue;
            int w = 0;
            for (const QString& line : m->headerData(c, Qt::Horizontal).toString().split(QLatin1Char('\n')))
                w = std::max(w, hf.horizontalAdvance(line) + HEAD_PAD);
            for (int r = 0; r < rows; ++r)
                w = std::max(w, cf.horizontalAdvance(m->index(r, c).data().toString()) + CELL_PAD);
            need[size_t(c)] = w;
            // The wanted width is a lower limit here; longer text widens the column without
            // changing given_, so the column can shrink again once that text is gone.
            width[size_t(c)] = std::max(given_[size_t(c)], w);
            total += width[size_t(c)];
        }
        const int view = tv_->viewport()->width();
        if (stretch_ && view > 0 && total > 0 && total < view) {
            // Wider than its columns, the list widens every column in proportion.
            const double k = double(view) / double(total);
            // Columns of 100 and 200 in a view of 600 become 200 and 400. Rounding down keeps the
            // sum from exceeding the view.
            for (int c = 0; c < n; ++c) width[size_t(c)] = int(width[size_t(c)] * k);
        } else if (view > 0 && total > view) {
            long long slack = 0;
            for (int c = 0; c < n; ++c) slack += width[size_t(c)] - need[size_t(c)];
            // Columns give up only what they have beyond their text. Widths 200 and 150 with needs
            // of 100 each, in a view of 300, have a slack of 150 and a cut of 50: the shares are
            // 33 and 16, and the 1 left over comes from the first, giving 166 and 134. When the
            // slack is too small, columns end at their text width and the list stays wider than
            // the view.
            const long long cut = std::min<long long>(total - view, slack);
            long long done = 0;
            for (int c = 0; c < n && slack > 0; ++c) {
                const long long share = (width[size_t(c)] - need[size_t(c)]) * cut / slack;
                width[size_t(c)] -= int(share);
                done += share;
            }
            // What the rounding left over comes from the first columns that still have room.
            for (int c = 0; c < n && done < cut; ++c)
                while (done < cut && width[size_t(c)] > need[size_t(c)]) {
                    --width[size_t(c)];
                    ++done;
                }
        }
        // Resizing a section emits sectionResized; the flag keeps these widths from being recorded
        // in given_ as the user's.
        applying_ = true;
        for (int c = 0; c < n; ++c) {
            // The header itself sizes sections in these modes, and likewise a stretched last
            // section.
            if (h->isSectionHidden(c) || h->sectionResizeMode(c) == QHeaderView::Stretch ||
                h->sectionResizeMode(c) == QHeaderView::ResizeToContents)
                continue;
            if (h->stretchLastSection() && c == n - 1) continue;
            if (h->sectionSize(c) != width[size_t(c)]) h->resizeSection(c, width[size_t(c)]);
        }
        applying_ = false;
    }

    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == tv_ && e->type() == QEvent::Resize) later();
        return false;
    }

private:
    // The padding of a heading (the theme's section padding) and of a cell, with room for a sort
    // mark's neighbour and the focus frame.
    static constexpr int HEAD_PAD = 16, CELL_PAD = 12;
    // Waits for the event loop, so filling a list with many rows causes one fit after the last row
    // instead of one per row. With this object as its context, the timer's call is dropped if the
    // tree has been deleted by then.
    void later() {
        if (pending_) return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            apply();
        });
    }
    QTreeView* tv_;
    bool stretch_ = false;
    // The wanted width per column: its size when first seen, then whatever the user drags it to.
    std::vector<int> given_;
    bool applying_ = false, pending_ = false;
};

}  // namespace

// Fits at once, creating the helper at the first call. stretch takes effect only then, so a caller
// who wants a particular value has to call this before insert_groups does.
void fit_columns(QTreeView* tv, bool stretch) {
    if (!tv) return;
    auto* f = dynamic_cast<ColumnFitter*>(tv->findChild<QObject*>(QStringLiteral("torvi_columns"), Qt::FindDirectChildrenOnly));
    if (!f) f = new ColumnFitter(tv, stretch);
    f->apply();
}

// Appends the groups in the current sort order and does not clear the list first. Group lines and
// rows are all top-level items, with no nesting, so the column fit measures every one of them.
void insert_groups(QTreeWidget* tv, const std::vector<ListGroup>& groups) {
    if (!tv) return;
    const QVariantMap colors = tv->property("torvi_tag_colors").toMap();
    auto add = [&](const QString& id, const QStringList& values, const QStringList& tags) {
        auto* it = new QTreeWidgetItem(tv, values);
        // A row carries its id here; a group line carries an empty string, which tells the two
        // apart when a line is selected.
        it->setData(0, Qt::UserRole, id);
        it->setData(0, Qt::UserRole + 1, tags);
        for (const QString& t : tags) {
            const auto c = colors.value(t).toList();
            // A tag without configured colours yields an empty list and is skipped. With several
            // coloured tags, a later one overrides the valid colours of an earlier one.
            if (c.size() != 2) continue;
            const QColor bg = c[0].value<QColor>(), fg = c[1].value<QColor>();
            for (int col = 0; col < tv->columnCount(); ++col) {
                if (bg.isValid()) it->setBackground(col, theme::map_color(bg));
                if (fg.isValid()) it->setForeground(col, theme::map_color(fg));
            }
        }
    };
    for (const GroupOrder& go : group_order(groups, sort_state(tv), tv->columnCount())) {
        const ListGroup& g = groups[go.group];
        add(QString(), g.values, g.tags);
        for (int r : go.rows) add(g.rows[r].id, g.rows[r].values, g.rows[r].tags);
    }
    fit_columns(tv);
}

}  // namespace torvi::screen
