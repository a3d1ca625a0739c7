/*
 * Builds the launcher window and runs it: a tile click, the file dialog or a data file given at
 * start ends in a tool process, which the window tracks so that it can refuse to close while one
 * runs. The constructor lays out the tabs, measures them, then adds the news panel and shows the
 * window at a fixed size. The news arrives later through the event loop and may make the window
 * taller. Widths and heights are computed by hand from fixed_w_, base_h_ and want_h_, so the
 * measuring steps depend on their order.
 */
#include "launcher/suite_window.h"

#include "common/theme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

#include "common/guard.h"
#include "common/prompter.h"
#include "common/screen.h"
#include "core/build_cfg.h"
#include "launcher/emblems.h"
#include "launcher/site_settings.h"
#include "launcher/startup.h"
#include "launcher/suite.h"

namespace torvi {

namespace {

// The launcher's colours of the shared palette (kept apart so the theme's names cannot clash).
// The launcher's colours come from the suite's palette.
namespace pal {
const QColor KINARI{theme::KINARI};
const QColor SUMI{theme::SUMI};
const QColor NEZUMI{theme::NEZUMI};
const QColor AI{theme::AI};
const QColor AI_L{theme::AI_L};
const QColor KIN{theme::KIN};
const QColor SHU{theme::SHU};
const QColor DATE_FG{"#5E5A52"};  // news dates: between SUMI and NEZUMI
}  // namespace pal

const QString HINT = QStringLiteral("アイコンをクリックするとツールが起動します（複数同時に起動できます）");
const QString RUNNING = QStringLiteral("起動中のツールがあります。\nツールをすべて閉じてから終了してください。");

// Read when a fetch begins, and the Suite constructor begins one, so a new limit has to be set
// before the window is built.
int g_news_time_limit_ms = 5000;

// A function-local static is built on first use, so the slot is ready whatever the order in which
// other globals are initialised.
ToolStarter& starter_slot() {
    static ToolStarter s;
    return s;
}

QProcess* start_tool(const QString& key, const QString& path, const std::optional<tool_mode::Near>& near,
                     QObject* parent) {
    const ToolStarter& s = starter_slot();
    if (s) return s(key, path, near, parent);
    return tool_mode::launch(key, path, near, parent);
}

// A child widget does not fill its background by itself, so the palette colour would not show
// without autoFillBackground.
void set_ground(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// The height of a word-wrapped label's text at width w, as it is painted.
int wrapped_height(const QLabel* l, int w) {
    const QMargins m = l->contentsMargins();
    // The rectangle is 1 << 20 high so that the width alone decides the wrapping. Side margins are
    // taken off the width first, and the top and bottom ones are added to the result.
    const QRect r = QFontMetrics(l->font()).boundingRect(QRect(0, 0, w - m.left() - m.right(), 1 << 20),
                                                         int(Qt::TextWordWrap | l->alignment()), l->text());
    return r.height() + m.top() + m.bottom();
}

void set_fg(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

// A label that shows outside text as plain text and may react to a click.
class ClickLabel : public QLabel {
public:
    explicit ClickLabel(const QString& text, QWidget* parent = nullptr) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setText(text);
    }
    std::function<void()> on_click;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Accepting the press keeps it from passing to the parent and makes this label receive the
        // release. Without a handler the label behaves like a plain QLabel.
        if (on_click && e->button() == Qt::LeftButton) e->accept();
        else QLabel::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The click counts on release inside the label, so moving the pointer off before letting
        // go cancels it.
        if (on_click && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
            // The copy keeps the function alive while it runs, even if the handler replaces
            // on_click or the label is deleted.
            auto f = on_click;
            guarded(window(), build_cfg::app_title(), [&] { f(); });
            return;
        }
        QLabel::mouseReleaseEvent(e);
    }
};

// The tile's emblem canvas.
class Emblem : public QWidget {
public:
    Emblem(const QString& kind, const QColor& color, QWidget* parent) : QWidget(parent), kind_(kind), color_(color) {
        setFixedSize(Suite::ICON, Suite::ICON);
        setFocusPolicy(Qt::NoFocus);
        // Mouse events pass through to the tile underneath, so a press on the emblem counts as a
        // press on the tile. The caption label does the same.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QColor ground = pal::KINARI;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ground);
        emblems::draw_kamon(p, kind_, color_, Suite::ICON);
    }

private:
    QString kind_;
    QColor color_;
};

}  // namespace

// One tool tile: the emblem over the label; the whole tile reacts to the pointer and the click.
class Tile : public QFrame {
public:
    Tile(const suite::Tool& tool, const QColor& color, const QFont& cell_font, std::function<void()> start,
         QWidget* parent)
        : QFrame(parent), start_(std::move(start)) {
        setObjectName("tile_" + tool.key);
        setCursor(Qt::PointingHandCursor);
        auto* lay = new QVBoxLayout(this);
        lay->setContentsMargins(2, 2, 2, 2);
        lay->setSpacing(2);
        emblem_ = new Emblem(tool.kind, color, this);
        lay->addWidget(emblem_, 0, Qt::AlignHCenter);
        QString text = tool.label;
        // Puts a bracketed remark on its own line to keep the tile narrow: "液状化（開発中）" becomes
        // "液状化" above "（開発中）".
        text.replace(QStringLiteral("（"), QStringLiteral("\n（"));
        label_ = new QLabel(this);
        label_->setObjectName("caption");
        label_->setTextFormat(Qt::PlainText);
        label_->setText(text);
        label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label_->setFont(cell_font);
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        set_fg(label_, pal::SUMI);
        lay->addWidget(label_, 0, Qt::AlignHCenter);
        // Has to come after emblem_ and label_ are created, since set_hover writes to both.
        set_hover(false);
    }
    QColor ground() const { return emblem_->ground; }
    QString label_text() const { return label_->text(); }

    void set_hover(bool on) {
        const QColor c = on ? pal::AI_L : pal::KINARI;
        // The emblem paints its own ground instead of using the palette, so it needs the colour
        // handed over and an explicit update().
        emblem_->ground = c;
        set_ground(this, c);
        set_ground(label_, c);
        emblem_->update();
    }

protected:
    void enterEvent(QEnterEvent* e) override {
        set_hover(true);
        QFrame::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        set_hover(false);
        QFrame::leaveEvent(e);
    }
    // Other buttons are left unaccepted and go on to the parent widget.
    void mousePressEvent(QMouseEvent* e) override { e->setAccepted(e->button() == Qt::LeftButton); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            guarded(window(), build_cfg::app_title(), [this] { start_(); });
    }

private:
    std::function<void()> start_;
    Emblem* emblem_;
    QLabel* label_;
};

void set_tool_starter(ToolStarter starter) { starter_slot() = std::move(starter); }

QString file_type_filter() {
    static const QMap<QString, QString> names = {
        {"slab", "RCスラブ"},     {"beam", "VAro"},   {"sbeam", "Ziz"},
        {"crane", "クレーン"},    {"settle", "沈下量"}, {"liq", "液状化（開発中）"},
        {"bond", "RC付着"},       {"stiff", "RC剛度増大率"}, {"rcjoint", "RC柱梁接合部（開発中）"},
    };
    // Taken from the filtered list, so hidden tools appear neither in the combined entry nor on
    // their own. A key without an entry in names falls back to the tile label.
    const auto tools = suite::TOOLS();
    QStringList all, entries;
    for (const auto& t : tools) {
        all << "*" + t.ext;
        entries << QString("%1 (*%2)").arg(names.value(t.key, t.label), t.ext);
    }
    QStringList out;
    // The combined entry comes first, with patterns separated by spaces, as in "検討データ (*.rcs *.rcb
    // ...)". Qt expects ";;" between entries, as in "RCスラブ (*.rcs)" and those after it.
    out << QString("検討データ (%1)").arg(all.join(' '));
    out << entries;
    out << QStringLiteral("すべて (*.*)");
    return out.join(";;");
}

void Suite::set_news_time_limit(int ms) { g_news_time_limit_ms = ms; }

// The order matters: tiles are measured with the fonts set here, fix_size() needs the finished
// tabs, and the news panel needs the width and base height that fix_size() leaves.
// build_news_panel() also shows the window, so the window is visible when the constructor returns.
// The timer for the notice has the window as its context and does not fire once the window is
// gone.
Suite::Suite(const QString& notice, QWidget* parent) : QMainWindow(parent) {
    setObjectName("Suite");
    tool_mode::set_icon(this, {});
    setWindowTitle(build_cfg::app_title());
    build_fonts();
    theme::style(qApp);
    set_ground(this, pal::KINARI);
    build_menu();
    build_tabs();
    fix_size();
    build_news_panel();
    if (!notice.isEmpty())
        QTimer::singleShot(300, this, [this, notice] { prompter().info(this, build_cfg::app_title(), notice); });
}

void Suite::build_fonts() {
    static const char* const families[] = {"Yu Gothic UI", "Meiryo UI", "Meiryo", "Noto Sans CJK JP"};
    QString family;
    const QStringList installed = QFontDatabase::families();
    // The first installed family in list order wins. If none is installed, the window's default
    // family stays and only the sizes and styles are set.
    for (const char* f : families)
        if (installed.contains(QString::fromUtf8(f))) {
            family = QString::fromUtf8(f);
            break;
        }
    font_std_ = font();
    if (!family.isEmpty()) font_std_.setFamily(family);
    font_std_.setPointSize(10);
    font_heading_ = font_std_;
    font_heading_.setBold(true);
    font_cell_ = font_std_;
    font_cell_.setPointSize(9);
    font_news_ = font_std_;
    font_news_link_ = font_std_;
    font_news_link_.setUnderline(true);
    setFont(font_std_);
    setAttribute(Qt::WA_WindowPropagation);  // menus and boxes of the launcher take the font too
}

void Suite::build_menu() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    file->addAction(QStringLiteral("データファイルを開く..."), this, [this] {
        guarded(this, build_cfg::app_title(), [this] { open_file(); });
    });
    file->addSeparator();
    // Goes through close() and so through closeEvent(), which means the check for running tools
    // applies here as well.
    file->addAction(QStringLiteral("終了"), this, [this] { on_close(); });
    menuBar()->addAction(QStringLiteral("利用規約(&T)"), this, [this] {
        guarded(this, build_cfg::app_title(), [] {
            const QString url = site::TERMS_URL();
            if (site::is_web_url(url)) prompter().open_url(QUrl(url));
        });
    });
}

void Suite::build_tabs() {
    auto* central = new QWidget(this);
    set_ground(central, pal::KINARI);
    auto* col = new QVBoxLayout(central);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* tab_box = new QWidget(central);
    auto* tab_lay = new QVBoxLayout(tab_box);
    tab_lay->setContentsMargins(6, 6, 6, 6);
    tabs_ = new QTabWidget(tab_box);
    tabs_->setObjectName("tabs");
    tab_lay->addWidget(tabs_);
    col->addWidget(tab_box);

    for (const auto& tab : suite::TABS()) {
        auto* page = new QFrame;
        page->setObjectName("page");
        set_ground(page, pal::KINARI);
        auto* grid = new QGridLayout(page);
        grid->setContentsMargins(4, 8, 4, 8);
        grid->setSpacing(0);
        int i = 0;
        for (const QString& key : tab.keys) {
            const suite::Tool* t = suite::find_tool(key);
            // A key without a table row is skipped before i is raised, so it leaves no gap in the
            // grid.
            if (!t) continue;
            auto* tile = new Tile(*t, tab.color, font_cell_, [this, key] { _start(key); }, page);
            // Tiles fill the grid row by row: with GRID_N = 5, the seventh tile (i = 6) lands in
            // row 1, column 1.
            grid->addWidget(tile, i / GRID_N, i % GRID_N, Qt::AlignTop | Qt::AlignHCenter);
            tiles_.push_back(tile);
            ++i;
        }
        tabs_->addTab(page, tab.name);
    }

    hint_ = new QLabel(central);
    hint_->setObjectName("hint");
    hint_->setTextFormat(Qt::PlainText);
    hint_->setText(HINT);
    hint_->setFont(font_cell_);
    hint_->setWordWrap(true);
    hint_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The window width is not known yet, so the hint takes its 200 pixel minimum. That keeps a
    // long hint from widening the window in the first measurement of fix_size().
    wrap_hint(0);
    set_fg(hint_, pal::NEZUMI);
    auto* hint_box = new QWidget(central);
    auto* hint_lay = new QVBoxLayout(hint_box);
    hint_lay->setContentsMargins(8, 0, 0, 4);
    hint_lay->addWidget(hint_, 0, Qt::AlignLeft);
    col->addWidget(hint_box);
    // On a screen lower than the window the content scrolls (set_fixed_height).
    content_ = central;
    // content_ keeps the inner widget because centralWidget() now returns what scrolling() made
    // around it.
    setCentralWidget(screen::scrolling(central, this));
}

void Suite::fix_size() {
    // The constants are lower limits. The widest and the tallest tile raise the cell size for all
    // tabs, so tiles line up alike on each tab.
    int cell_w = CELL_W, cell_h = CELL_H;
    for (Tile* t : tiles_) {
        cell_w = std::max(cell_w, t->sizeHint().width());
        cell_h = std::max(cell_h, t->sizeHint().height());
    }
    // Every tab reserves room for GRID_N x GRID_N tiles, however many tools it holds.
    for (int i = 0; i < tabs_->count(); ++i) {
        // The cast holds because build_tabs() gives each page a QGridLayout.
        auto* grid = static_cast<QGridLayout*>(tabs_->widget(i)->layout());
        for (int k = 0; k < GRID_N; ++k) {
            grid->setColumnMinimumWidth(k, cell_w + 4);
            grid->setRowMinimumHeight(k, cell_h + 4);
            grid->setColumnStretch(k, 1);
            grid->setRowStretch(k, 1);
        }
    }
    // Two passes are needed because width and height depend on each other. The first finds the
    // width with the hint at its minimum. The hint is then wrapped at that width, which changes
    // its height, and the second pass reads the final height. base_h_ is the height without the
    // news panel, which does not exist yet.
    relayout();
    fixed_w_ = sizeHint().width();
    wrap_hint(fixed_w_);
    relayout();
    fixed_w_ = std::max(fixed_w_, sizeHint().width());
    base_h_ = sizeHint().height();
}

void Suite::relayout() {
    // Every widget and nested layout forgets its cached sizes, then the window is laid out anew.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget* w : findChildren<QWidget*>()) w->updateGeometry();
    for (QLayout* l : findChildren<QLayout*>()) l->invalidate();
    if (layout()) {
        layout()->invalidate();
        // Activating at once, rather than waiting for the event loop, lets callers read a fresh
        // sizeHint() right after relayout().
        layout()->activate();
    }
}

void Suite::build_news_panel() {
    // The cast relies on build_tabs() having set content_ with its QVBoxLayout.
    auto* col = static_cast<QVBoxLayout*>(content_->layout());
    news_panel_ = new QFrame(content_);
    news_panel_->setObjectName("news_panel");
    set_ground(news_panel_, pal::KINARI);
    auto* lay = new QVBoxLayout(news_panel_);
    lay->setContentsMargins(8, 0, 8, 6);
    lay->setSpacing(0);

    auto* top = new QHBoxLayout;
    auto* heading = new QLabel(QStringLiteral("TORVI からのお知らせ"), news_panel_);
    heading->setFont(font_heading_);
    set_fg(heading, pal::SUMI);
    top->addWidget(heading);
    top->addStretch(1);
    auto* site_link = new ClickLabel(QStringLiteral("公式サイト"), news_panel_);
    site_link->setObjectName("site_link");
    site_link->setFont(font_cell_);
    site_link->setCursor(Qt::PointingHandCursor);
    set_fg(site_link, pal::AI);
    site_link->on_click = [] {
        const QString url = site::SITE_URL();
        if (site::is_web_url(url)) prompter().open_url(QUrl(url));
    };
    top->addWidget(site_link);
    lay->addLayout(top);

    auto* rule = new QFrame(news_panel_);
    rule->setFixedHeight(1);
    set_ground(rule, pal::KIN);
    lay->addSpacing(2);
    lay->addWidget(rule);
    lay->addSpacing(2);

    // Plain notices do nothing on a click; the new-version line opens its page.
    auto* notice = new ClickLabel(QString(), news_panel_);
    notice->setObjectName("notice");
    notice->setFont(font_cell_);
    notice->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    notice->setWordWrap(true);
    notice->on_click = [this] {
        // set_notice() sets both values, so a link is opened just when the current text is a
        // version line with a usable address.
        if (notice_clickable_ && notice_link_.isValid() && !notice_link_.isEmpty()) prompter().open_url(notice_link_);
    };
    notice_ = notice;
    lay->addWidget(notice_);

    news_list_ = new QFrame(news_panel_);
    news_list_->setObjectName("news_list");
    set_ground(news_list_, pal::KINARI);
    line_h_ = QFontMetrics(font_std_).lineSpacing();
    // Reserves room for NEWS_ROWS lines from the start, so a short list does not change the window
    // height. The 8 is the grid's top and bottom margin, 4 each.
    list_h_ = NEWS_ROWS * line_h_ + 8;
    news_list_->setFixedHeight(list_h_);
    news_grid_ = new QGridLayout(news_list_);
    news_grid_->setContentsMargins(2, 4, 2, 4);
    news_grid_->setHorizontalSpacing(0);
    news_grid_->setVerticalSpacing(0);
    news_grid_->setColumnStretch(1, 1);
    // The stretch in the row after the reserved ones takes up spare height and keeps a short list
    // at the top.
    news_grid_->setRowStretch(NEWS_ROWS, 1);
    lay->addWidget(news_list_);
    col->addWidget(news_panel_);
    col->addStretch(1);  // room left by a notice that went away stays below the news

    // The loading text has to be set before the panel is measured, so that its line is part of the
    // first height. The window is still hidden, so set_notice() does not resize it here.
    set_notice(news::LOADING);
    relayout();
    set_fixed_height(base_h_ + news_panel_->sizeHint().height());
    show();
    // Shown, the window knows its frame: the height is held within the screen with it.
    set_fixed_height(want_h_);
    fetch_news();
}

// Non-empty text replaces the notice and leaves the news rows alone. Empty text hides the notice
// and also deletes the rows, so it has to be set before new rows are added.
void Suite::set_notice(const QString& text, bool version_line, const QUrl& link) {
    notice_->setText(text);
    if (fixed_w_ > 0) {
        // A notice longer than the panel wraps, and the window grows to show it whole.
        const int w = std::max(120, fixed_w_ - 16);
        notice_->setFixedSize(w, wrapped_height(notice_, w));
    }
    notice_clickable_ = version_line;
    notice_link_ = link;
    set_fg(notice_, version_line ? pal::SHU : pal::NEZUMI);
    notice_->setCursor(version_line ? Qt::PointingHandCursor : Qt::ArrowCursor);
    notice_->setVisible(!text.isEmpty());
    if (text.isEmpty()) {
        // Deleting a widget also takes it out of the grid, so the row numbers can be used again
        // from 0.
        for (QWidget* w : news_rows_) delete w;
        news_rows_.clear();
    }
    // Before the window is shown, build_news_panel() sets the height itself.
    if (isVisible()) grow_to_panel();
}

void Suite::grow_to_panel() {
    relayout();
    const int h = base_h_ + news_panel_->sizeHint().height();
    // Compares with the height asked for last, not the one on screen, so a notice that goes away
    // leaves the window as tall as it was.
    set_fixed_height(std::max(h, want_h_));
}

void Suite::set_fixed_height(int h) {
    // Kept before the limit below is applied. grow_to_panel() would otherwise compare against a
    // height already cut to the screen.
    want_h_ = h;
    // There is no window handle before the window is first shown. The margins then count as zero,
    // so the height may come out too large by the frame.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // For example, an available height of 700 with frame margins of 30 and 10 leaves room for 660.
    // A wanted height of 800 then gives a window 660 high, widened by the scroll bar.
    const int room = screen::available_area(this).height() - frame.top() - frame.bottom();
    if (room > 0 && h > room) {
        // As high as the screen allows, and wide enough for the scroll bar beside the content.
        auto* area = qobject_cast<QScrollArea*>(centralWidget());
        const int bar = area ? area->verticalScrollBar()->sizeHint().width() : 0;
        setFixedSize(fixed_w_ + bar, room);
    } else {
        setFixedSize(fixed_w_, h);
    }
    screen::fit_to_area(this);
}

void Suite::fetch_news() {
    const QString url = site::NEWS_URL();
    if (!site::is_web_url(url)) {
        // Reports the failure through the event loop, so this path, like a real reply, runs after
        // the constructor has finished.
        QTimer::singleShot(0, this, [this] { show_news(std::nullopt); });
        return;
    }
    QNetworkRequest req{QUrl(url)};
    req.setHeader(QNetworkRequest::UserAgentHeader, QString("TORVI/" + build_cfg::version()));
    QNetworkReply* reply = nam_.get(req);
    // As a child of the reply the timer goes with it and cannot fire on a deleted reply. On
    // timeout, abort() makes the reply finish with an error, so a timeout takes the same path as a
    // failed transfer.
    auto* limit = new QTimer(reply);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, reply, &QNetworkReply::abort);
    limit->start(g_news_time_limit_ms);
    // The reply belongs to this window's network manager: when the window goes, so does the
    // reply and its result.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // deleteLater() is needed because the reply is still emitting the signal that runs this
        // function.
        reply->deleteLater();
        std::optional<QByteArray> body;
        // On an error body stays without a value, which show_news() turns into the failure notice.
        // An empty but successful reply still goes to the feed reader.
        if (reply->error() == QNetworkReply::NoError) body = reply->readAll();
        guarded(this, build_cfg::app_title(), [&] { show_news(body); });
    });
}

void Suite::show_news(const std::optional<QByteArray>& body) {
    std::optional<news::Feed> feed;
    if (body) feed = news::read_feed(*body, site::SITE_URL(), build_cfg::version());
    if (!feed) {
        set_notice(news::FAILED);
        return;
    }
    // Removes the rows of an earlier feed and hides the loading text before new rows are added.
    set_notice({});
    const QFontMetrics fm(font_news_);
    const int date_w = fm.horizontalAdvance(QStringLiteral("2026/10/06")) + 10;
    // What is left for a title after the panel margins (16), the date column and the grid's side
    // margins (4). With fixed_w_ = 500 and date_w = 80 this gives 400.
    const int wrap = std::max(120, fixed_w_ - 16 - date_w - 4);
    int lines = 0;
    int k = 0;
    for (const news::Item& item : feed->items) {
        auto* date = new ClickLabel(item.date, news_list_);
        date->setObjectName(QString("news_date_%1").arg(k));
        date->setFont(font_news_);
        date->setFixedWidth(date_w);
        date->setContentsMargins(0, 0, 6, 2);
        date->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        set_fg(date, pal::DATE_FG);
        auto* title = new ClickLabel(item.title, news_list_);
        title->setObjectName(QString("news_title_%1").arg(k));
        title->setWordWrap(true);
        title->setFixedWidth(wrap);
        title->setContentsMargins(0, 0, 0, 2);
        title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const bool linked = !item.link.isEmpty();
        title->setFont(linked ? font_news_link_ : font_news_);
        set_fg(title, linked ? pal::AI : pal::SUMI);
        if (linked) {
            // The handlers outlive this call while feed does not, so each takes its own copy of
            // the link.
            const QUrl link = item.link;
            for (ClickLabel* l : {date, title}) {
                l->setCursor(Qt::PointingHandCursor);
                l->on_click = [link] { prompter().open_url(link); };
            }
        }
        news_grid_->addWidget(date, k, 0, Qt::AlignTop | Qt::AlignLeft);
        news_grid_->addWidget(title, k, 1, Qt::AlignTop | Qt::AlignLeft);
        news_rows_ << date << title;
        // Estimates the wrapped lines from the unwrapped text width: 850 pixels at a wrap of 400
        // count as 3 lines. An empty title still counts as one because its date needs the row.
        lines += std::max(1, int(std::ceil(double(fm.horizontalAdvance(item.title)) / wrap)));
        ++k;
    }
    fit_news(lines);
    if (feed->items.empty()) set_notice(news::NO_NEWS);
    // Comes last so that the version line replaces the notice about missing news when both apply.
    if (!feed->latest.isEmpty()) set_notice(news::new_version_line(feed->latest), true, feed->download);
}

void Suite::fit_news(int lines) {
    // The 2 is the bottom margin of a row's labels and the 8 the grid margins. With line_h_ = 18,
    // seven lines need 7 * 20 + 8 = 148. The list keeps its height when less is needed.
    const int need = lines * (line_h_ + 2) + 8;
    if (need <= list_h_) return;
    list_h_ = need;
    news_list_->setFixedHeight(list_h_);
    grow_to_panel();
}

void Suite::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    // The width beside a scroll bar is the fixed width.
    if (hint_ && fixed_w_ > 0) wrap_hint(std::min(width(), fixed_w_));
}

void Suite::wrap_hint(int window_w) {
    const int w = std::max(200, window_w - 20);
    // Fixing both dimensions gives the layout a height that matches the wrapping at this width.
    hint_->setFixedSize(w, wrapped_height(hint_, w));
}

void Suite::open_file() {
    const QString path = prompter().open_file(this, QStringLiteral("データファイルを開く"), QString(), file_type_filter());
    if (path.isEmpty()) return;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The map leaves out hidden tools, so a file of a hidden tool gets the same message as an
    // unknown type.
    const QString key = suffix.isEmpty() ? QString() : suite::EXT_TOOL().value("." + suffix);
    if (key.isEmpty()) {
        prompter().error(this, build_cfg::app_title(), QStringLiteral("対応していないファイルです。"));
        return;
    }
    _start(key, path);
}

void Suite::_start(const QString& key, const QString& path) {
    // Sent before the start is tried, so a tool that then fails to start is reported too.
    startup::send_usage("tool_open", key);
    // Taken at the moment of the start, so the tool gets the window's current place and size even
    // after the launcher was moved.
    const std::optional<tool_mode::Near> near = tool_mode::Near{x(), y(), width(), height()};
    try {
        QProcess* p = start_tool(key, path, near, this);
        // QPointer turns null when the process object is deleted elsewhere, so procs_ does not
        // keep a dangling pointer.
        if (p) procs_.append(QPointer<QProcess>(p));
    } catch (const std::exception& e) {
        prompter().error(this, build_cfg::app_title(), "起動できませんでした。\n" + QString::fromUtf8(e.what()));
    }
}

bool Suite::_tools_running() {
    QList<QPointer<QProcess>> alive;
    for (const auto& p : procs_) {
        if (!p) continue;
        // Ended processes are deleted later, through the event loop, and dropped from the list.
        // One that is still starting is not NotRunning and therefore counts as running.
        if (p->state() == QProcess::NotRunning) p->deleteLater();
        else alive.append(p);
    }
    procs_ = alive;
    return !procs_.isEmpty();
}

void Suite::on_close() { close(); }

void Suite::closeEvent(QCloseEvent* e) {
    // Preset to true so that a check that does not complete keeps the window open instead of
    // leaving tools behind.
    bool running = true;
    guarded(this, build_cfg::app_title(), [&] { running = _tools_running(); });
    if (running) {
        // The event is refused before the message box opens.
        e->ignore();
        prompter().info(this, build_cfg::app_title(), RUNNING);
        return;
    }
    e->accept();
}

namespace startup {

QWidget* build_launcher(const QString& notice) {
    auto* w = new Suite(notice);
    // Closing deletes the window, and with it the network manager and any news reply under way.
    // Callers should not keep a plain pointer beyond that.
    w->setAttribute(Qt::WA_DeleteOnClose);
    return w;
}

void start_tool_for_file(QWidget* launcher, const QString& key, const QString& path) {
    // A Suite records the process itself, so the close check sees it. For any other widget, or
    // null, the process is started here without being tracked, and null also means no position is
    // passed.
    if (auto* s = qobject_cast<Suite*>(launcher)) {
        s->_start(key, path);
        return;
    }
    guarded(launcher, build_cfg::app_title(), [&] {
        send_usage("tool_open", key);
        std::optional<tool_mode::Near> near;
        if (launcher) near = tool_mode::Near{launcher->x(), launcher->y(), launcher->width(), launcher->height()};
        start_tool(key, path, near, launcher);
    });
}

QWidget* open_launcher(const QString& notice, const QString& data_file) {
    QWidget* launcher = build_launcher(notice);
    send_usage("app_launch");
    if (!data_file.isEmpty()) {
        // A file without a suffix looks up ".", which matches no tool, so nothing is started and
        // no message appears. The timer has the launcher as its context, so a launcher closed
        // during the delay starts nothing.
        const QString key = suite::EXT_TOOL().value("." + QFileInfo(data_file).suffix().toLower());
        if (!key.isEmpty())
            QTimer::singleShot(DATA_FILE_DELAY_MS, launcher,
                               [launcher, key, data_file] {
                                   guarded(launcher, build_cfg::app_title(),
                                           [&] { start_tool_for_file(launcher, key, data_file); });
                               });
    }
    return launcher;
}

}  // namespace startup

}  // namespace torvi
