/*
 * Shows a PDF as one tall scrolling column of pages and lets the user jump to a page or to a data
 * case. The constructor reads all page sizes; relayout turns them into a scale and page
 * rectangles, render_visible then fills an image cache for the pages near the view, and Canvas
 * paints either the image or a placeholder. Case positions come from markers in the page text,
 * searched in short timer slices that begin with the first painted pages. Scrolling, page jumps
 * and case jumps all meet in the vertical scroll bar, whose changes update the page field, the
 * case box and the rendering. Everything depends on a layout being present, so the methods check
 * laid_out() first.
 */
#include "common/pdf_viewer.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "common/guard.h"
#include "core/numbers.h"

namespace torvi {

// The drawing surface: page shadows and outlines with placeholders, or the rendered pages.
class PdfViewer::Canvas : public QWidget {
public:
    // Qt does not clear the background of an opaque widget, so paintEvent must cover the whole
    // exposed area itself.
    explicit Canvas(PdfViewer* v) : QWidget(nullptr), v_(v) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    // Paints only what is cached and never renders, so a repaint stays quick. A page without an
    // image shows its number until render_visible supplies one and calls update.
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.fillRect(e->rect(), QColor("#7a7f87"));
        for (size_t k = 0; k < v_->rects_.size(); ++k) {
            const QRect r = v_->rects_[k];
            // The test includes the 3 pixels of shadow at the right and bottom; otherwise a strip
            // showing only shadow would stay grey.
            if (!r.adjusted(0, 0, 3, 3).intersects(e->rect())) continue;
            p.fillRect(r.translated(3, 3), QColor("#555555"));
            auto it = v_->images_.find(int(k));
            if (it != v_->images_.end()) {
                p.fillRect(r, Qt::white);
                p.drawImage(r.topLeft(), it->second);
            } else {
                p.fillRect(r, Qt::white);
                p.setPen(QColor("#333333"));
                // drawRect with a one-pixel pen reaches one pixel beyond the rectangle at the
                // right and bottom, hence the reduction.
                p.drawRect(r.adjusted(0, 0, -1, -1));
                p.setPen(QColor("#bbbbbb"));
                p.drawText(r, Qt::AlignCenter, QString::number(k + 1) + QStringLiteral(" ページ"));
            }
        }
        // The markers are looked for once the first pages are on the screen.
        if (!v_->rects_.empty()) v_->start_scan();
    }

private:
    PdfViewer* v_;
};

// The order matters: the first two entries are the fitting modes, which compute_scale picks out by
// position and eventFilter recognises by an index of at most 1. Further percentages belong after
// them.
const QStringList& PdfViewer::ZOOMS() {
    static const QStringList z{"幅に合わせる", "ページ全体", "50%", "75%", "100%", "125%", "150%", "200%"};
    return z;
}

bool PdfViewer::available() { return PdfDoc::library_ok(); }

namespace {

QPushButton* narrow_button(const QString& text, int chars) {
    auto* b = new QPushButton(text);
    const int w = b->fontMetrics().horizontalAdvance(QString(chars, '0')) + 12;
    b->setFixedWidth(w);
    return b;
}

}  // namespace

PdfViewer::PdfViewer(QWidget* master, const QString& pdf_path, const QString& title,
                     std::function<void(QWidget*)> on_output, const QStringList& data_names)
    : QWidget(master ? master->window() : nullptr, Qt::Window), names_(data_names), on_output_(std::move(on_output)) {
    // Throws when the file cannot be opened, before any widget has been built.
    doc_ = PdfDoc::open(pdf_path);
    for (int k = 0; k < doc_->page_count(); ++k) sizes_.push_back(doc_->page_size(k));
    // One slot per case name; the slot's index is the number that a marker carries.
    positions_.assign(size_t(names_.size()), std::nullopt);
    // Without case names there is nothing to look for.
    if (names_.isEmpty()) scan_next_ = int(sizes_.size());

    // Closing the window deletes the object, so it has to be created with new and not be used
    // after it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 4, 6, 4);
    box->addLayout(bar);

    auto* first = narrow_button(QStringLiteral("|◀"), 3);
    auto* prev = narrow_button(QStringLiteral("◀"), 3);
    auto* next = narrow_button(QStringLiteral("▶"), 3);
    auto* last = narrow_button(QStringLiteral("▶|"), 3);
    entry_ = new QLineEdit(QStringLiteral("1"));
    entry_->setAlignment(Qt::AlignRight);
    entry_->setFixedWidth(entry_->fontMetrics().horizontalAdvance(QString(5, '0')) + 12);
    count_ = new QLabel(QStringLiteral("/ %1").arg(doc_->page_count()));
    auto* go = new QPushButton(QStringLiteral("移動"));
    bar->addWidget(first);
    bar->addWidget(prev);
    bar->addWidget(new QLabel(QStringLiteral("ページ")));
    bar->addWidget(entry_);
    bar->addWidget(count_);
    bar->addWidget(go);
    bar->addWidget(next);
    bar->addWidget(last);
    if (!names_.isEmpty()) {
        bar->addSpacing(12);
        bar->addWidget(new QLabel(QStringLiteral("このデータ")));
        cases_ = new QComboBox;
        cases_->addItems(names_);
        cases_->setMinimumContentsLength(24);
        cases_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        cases_->setCurrentIndex(0);
        bar->addWidget(cases_);
        // activated reports choices by the user only, even when the same entry is picked again, so
        // the box can bring a case back into view after scrolling. Updates made by the code do not
        // cause a jump.
        connect(cases_, &QComboBox::activated, this, [this](int i) { guarded(this, windowTitle(), [&] { goto_data(i); }); });
    }
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("表示")));
    zoom_ = new QComboBox;
    zoom_->addItems(ZOOMS());
    zoom_->setCurrentIndex(1);
    zoom_->setMinimumContentsLength(12);
    zoom_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    bar->addWidget(zoom_);
    bar->addStretch(1);
    if (on_output_) {
        auto* out = new QPushButton(QStringLiteral("出力"));
        bar->addWidget(out);
        connect(out, &QPushButton::clicked, this, [this] { guarded(this, QStringLiteral("出力"), [&] { on_output_(this); }); });
    }
    auto* close_b = new QPushButton(QStringLiteral("閉じる"));
    bar->addWidget(close_b);

    area_ = new QScrollArea;
    area_->setFrameShape(QFrame::NoFrame);
    area_->setFocusPolicy(Qt::StrongFocus);
    // Scroll bars that are always present keep the viewport size independent of the canvas size.
    // If they came and went, a fitting zoom would change the very width it was computed from.
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area_->setWidgetResizable(false);
    QPalette pal = area_->palette();
    // The same grey that Canvas paints, so no edge shows where the canvas ends.
    pal.setColor(QPalette::Window, QColor("#7a7f87"));
    area_->setPalette(pal);
    area_->viewport()->setPalette(pal);
    area_->viewport()->setAutoFillBackground(true);
    canvas_ = new Canvas(this);
    area_->setWidget(canvas_);
    box->addWidget(area_, 1);

    connect(first, &QPushButton::clicked, this, [this] { go_to(1); });
    connect(prev, &QPushButton::clicked, this, [this] { go_to(cur_page() - 1); });
    connect(next, &QPushButton::clicked, this, [this] { go_to(cur_page() + 1); });
    connect(last, &QPushButton::clicked, this, [this] { go_to(int(sizes_.size())); });
    connect(go, &QPushButton::clicked, this, &PdfViewer::entry_go);
    connect(entry_, &QLineEdit::returnPressed, this, &PdfViewer::entry_go);
    connect(zoom_, &QComboBox::activated, this, [this](int) { relayout(true); });
    connect(close_b, &QPushButton::clicked, this, &QWidget::close);
    connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, this, &PdfViewer::on_scrolled);
    connect(area_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // A sideways move changes neither the page nor the case, so only rendering is queued.
        if (!render_pending_) {
            render_pending_ = true;
            QTimer::singleShot(0, this, &PdfViewer::render_visible);
        }
    });

    auto key = [this](const QKeySequence& k, std::function<void()> f) {
        auto* s = new QShortcut(k, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, f);
    };
    key(QKeySequence(Qt::Key_PageDown), [this] { go_to(cur_page() + 1); });
    key(QKeySequence(Qt::Key_PageUp), [this] { go_to(cur_page() - 1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { go_to(1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_End), [this] { go_to(int(sizes_.size())); });
    key(QKeySequence(Qt::Key_Escape), [this] { close(); });

    // The filter sits on all of these widgets so that the wheel acts alike wherever the pointer is
    // over the pages; the viewport's own resize events drive the layout.
    area_->viewport()->installEventFilter(this);
    area_->installEventFilter(this);
    canvas_->installEventFilter(this);
    installEventFilter(this);

    place_window(master);
    // The first layout comes with the viewport's first size (eventFilter); this covers a
    // viewer whose viewport never resizes.
    QTimer::singleShot(0, this, [this] {
        if (!laid_out()) relayout(false);
    });
}

// Searches the next unread page for markers and returns false only when no page was left. A marker
// such as @@QLD2@@ on the second page stores page index 1 and the top of its word, in points, for
// case 2. The first find of a case counts; repeats and numbers without a case name are ignored.
bool PdfViewer::scan_page() const {
    if (scan_next_ >= int(sizes_.size())) return false;
    static const QRegularExpression mark(QStringLiteral("@@QLD(\\d+)@@"));
    // Advanced before reading, so a page that throws is not tried again and the scan always comes
    // to an end.
    const int k = scan_next_++;
    std::vector<PdfDoc::Word> words;
    try {
        words = doc_->words(k);
    } catch (...) {
        return true;  // a page whose text cannot be read is skipped
    }
    for (const auto& w : words) {
        // One word can hold several markers when no blank separates them.
        auto it = mark.globalMatch(w.text);
        while (it.hasNext()) {
            const auto m = it.next();
            bool ok = false;
            const int i = m.captured(1).toInt(&ok);
            if (ok && i >= 0 && i < names_.size() && !positions_[size_t(i)])
                positions_[size_t(i)] = std::make_pair(k, w.box.top());
        }
    }
    return true;
}

// Called from every paint but takes effect once. The zero timer lets the current paint finish
// before the first page is read.
void PdfViewer::start_scan() {
    if (scan_started_ || markers_done()) return;
    scan_started_ = true;
    QTimer::singleShot(0, this, &PdfViewer::scan_slice);
}

void PdfViewer::scan_slice() {
    QElapsedTimer t;
    t.start();
    // The page is read before the time is checked, so each slice makes progress even when one page
    // takes longer than slice_ms_.
    while (scan_page() && t.elapsed() < slice_ms_) {
    }
    if (laid_out()) sync_case_box();
    // A waiting jump is settled once its marker is found, or once the pages run out, in which case
    // goto_data beeps. The index needs no range check because goto_data stored it after checking.
    if (pending_case_ >= 0 && (positions_[size_t(pending_case_)] || markers_done())) {
        const int i = pending_case_;
        pending_case_ = -1;
        goto_data(i);
    }
    if (!markers_done()) QTimer::singleShot(0, this, &PdfViewer::scan_slice);
}

PdfViewer::~PdfViewer() = default;

// Sizes the window from the screen and centres it over the master. A screen of 1920 × 1080 gives a
// height of 990 and a width of 1000, since 0.9 × 990 is below the minimum.
void PdfViewer::place_window(QWidget* master) {
    QScreen* screen = master ? master->screen() : QGuiApplication::primaryScreen();
    const QRect sg = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    const int h = std::max(600, sg.height() - 90);
    const int w = std::min(std::max(1000, int(0.9 * h)), sg.width() - 40);
    int x = 0;
    if (master) {
        const QRect mg = master->window()->frameGeometry();
        x = mg.x() + (mg.width() - w) / 2;
        // Keeps the left edge on or right of zero and at least 100 pixels inside the master's
        // right edge; right() is the last pixel, hence the + 1.
        x = std::max(0, std::min(x, mg.right() + 1 - 100));
    }
    resize(w, h);
    move(x, 10);
}

// Returns pixels per point. The fitting modes divide the viewport, less a gap on each side, by the
// page size; a percentage counts 100% as 96 pixels per inch, so 150% gives 1.5 × 96 / 72 = 2.
double PdfViewer::compute_scale() const {
    const QSize vp = area_->viewport()->size();
    const double uw = std::max(vp.width(), 200) - 2 * GAP;
    const double uh = std::max(vp.height(), 200) - 2 * GAP;
    double widest = 0;
    for (const auto& s : sizes_) widest = std::max(widest, s.width());
    // Any positive width will do here; it prevents a division by zero.
    if (sizes_.empty()) widest = 595;
    const QString z = zoom_->currentText();
    if (z == ZOOMS()[0]) return uw / widest;
    if (z == ZOOMS()[1]) {
        if (sizes_.empty()) return 1.0;
        double s = uw / widest;
        // The smallest factor over all pages wins, so a single scale shows every page whole,
        // whatever mix of sizes the document has.
        for (const auto& p : sizes_) s = std::min(s, uh / p.height());
        return s;
    }
    QString t = z;
    t.remove('%');
    const auto p = parse_number(t);
    return (p ? *p : 100.0) / 100.0 * 96.0 / 72.0;
}

void PdfViewer::relayout(bool keep) {
    relayout_pending_ = false;
    ++layout_count_;
    // Has to be read before the scale and the page tops change, because cur_page works from the
    // old layout.
    const int page = keep && laid_out() ? cur_page() : 1;
    scale_ = compute_scale();
    // The images were rendered for the old scale. Images, use order and byte count describe the
    // same cache and must be emptied together.
    images_.clear();
    lru_.clear();
    cache_bytes_ = 0;
    tops_.clear();
    rects_.clear();
    double widest = 0;
    for (const auto& s : sizes_) widest = std::max(widest, s.width());
    if (sizes_.empty()) widest = 595;
    const int vw = area_->viewport()->width();
    // At least as wide as the viewport, so that pages narrower than the window are centred in it.
    layout_width_ = std::max(vw, int(widest * scale_) + 2 * GAP);
    int y = GAP;
    for (const auto& s : sizes_) {
        const int W = int(std::lround(s.width() * scale_)), H = int(std::lround(s.height() * scale_));
        tops_.push_back(y);
        rects_.emplace_back((layout_width_ - W) / 2, y, W, H);
        y += H + GAP;
    }
    // The scroll range follows the canvas size, so the resize has to come before go_to sets a
    // position.
    canvas_->resize(layout_width_, y);
    // Remembered for eventFilter, which compares later viewport widths with it to decide on a new
    // layout.
    laid_canvas_width_ = vw;
    canvas_->update();
    const int pending = pending_case_;  // a new layout keeps a case still waited for
    go_to(page);
    pending_case_ = pending;
}

int PdfViewer::reference_line() const {
    return area_->verticalScrollBar()->value() + int(0.3 * area_->viewport()->height());
}

// The last page starting at or above the reference line. With tops at 10, 1000 and 1990 and the
// line at 1240, this is page 2.
int PdfViewer::cur_page() const {
    if (!laid_out()) return 1;
    const int line = reference_line();
    int cur = 1;
    for (size_t k = 0; k < tops_.size(); ++k)
        if (tops_[k] <= line) cur = int(k) + 1;
    return cur;
}

// Takes a page number counted from 1 and clamps it, so callers may pass cur_page() ± 1 at either
// end.
void PdfViewer::go_to(int p) {
    pending_case_ = -1;  // a page chosen replaces a case still waited for
    if (!laid_out()) return;
    p = std::clamp(p, 1, int(tops_.size()));
    area_->verticalScrollBar()->setValue(std::max(0, tops_[size_t(p - 1)] - GAP / 2));
    // Written after scrolling on purpose: on_scrolled puts in the page at the reference line,
    // which can be another one near the end, where the bar cannot scroll far enough.
    entry_->setText(QString::number(p));
    // Called directly because the scroll bar emits nothing when its value stays the same, as after
    // a relayout at the top.
    render_visible();
}

void PdfViewer::entry_go() {
    const auto v = parse_number(entry_->text());
    if (!v) {
        entry_->setText(QString::number(cur_page()));
        return;
    }
    const double t = std::trunc(*v);
    // Bounded before the conversion, since casting a double outside the range of int is undefined;
    // go_to then clamps to real pages.
    go_to(t > 1e9 ? int(1e9) : t < -1e9 ? int(-1e9) : int(t));
}

// Finds a case at once by reading on through the pages, blocking the caller until the marker turns
// up or the pages end. It shares scan_next_ with the timed scan, so neither reads a page the other
// has done.
std::optional<std::pair<int, double>> PdfViewer::case_position(int i) const {
    if (i < 0 || i >= int(positions_.size())) return std::nullopt;
    while (!positions_[size_t(i)] && scan_page()) {
    }
    return positions_[size_t(i)];
}

// Ends in one of three ways: it jumps when the position is known, waits when pages remain to be
// scanned, or beeps when there is nothing to jump to.
void PdfViewer::goto_data(int i) {
    const bool known = i >= 0 && i < int(positions_.size()) && positions_[size_t(i)];
    if (laid_out() && !known && i >= 0 && i < int(positions_.size()) && !markers_done()) {
        // Its marker lies further on: the jump is made when the scan finds it.
        pending_case_ = i;
        start_scan();
        return;
    }
    pending_case_ = -1;
    if (!laid_out() || !known) {
        QApplication::beep();
        // The user's choice has already changed the box, so it is set back to the case in view.
        sync_case_box();
        return;
    }
    const auto [page, top] = *positions_[size_t(i)];
    // The marker's height is in points and the page top in pixels: a marker 90 points down a page
    // whose top is 1000 lies at 1120 with a scale of 4/3. Two gaps are left above it.
    const double y = tops_[size_t(page)] + top * scale_ - 2 * GAP;
    area_->verticalScrollBar()->setValue(std::max(0, int(y)));
    entry_->setText(QString::number(cur_page()));
    render_visible();
    // Scrolling may have made sync_case_box select a neighbouring case, for example near the end
    // of the document; the chosen one is put back.
    if (cases_ && cases_->currentIndex() != i) {
        QSignalBlocker b(cases_);
        cases_->setCurrentIndex(i);
    }
}

void PdfViewer::on_scrolled() {
    entry_->setText(QString::number(cur_page()));
    sync_case_box();
    // One flag serves all the places that queue rendering, so a burst of scroll steps leads to a
    // single run.
    if (!render_pending_) {
        render_pending_ = true;
        QTimer::singleShot(0, this, &PdfViewer::render_visible);
    }
}

// Selects the highest case index whose marker lies at or above the reference line. Before the
// first marker it shows the first case found so far, and index 0 while none is known.
void PdfViewer::sync_case_box() {
    if (!cases_ || !laid_out()) return;
    const int line = reference_line();
    int shown = -1, first_known = -1;
    for (size_t i = 0; i < positions_.size(); ++i) {
        if (!positions_[i]) continue;
        if (first_known < 0) first_known = int(i);
        const auto [page, top] = *positions_[i];
        if (tops_[size_t(page)] + top * scale_ <= line) shown = int(i);
    }
    if (shown < 0) shown = first_known >= 0 ? first_known : 0;
    if (cases_->currentIndex() != shown) {
        QSignalBlocker b(cases_);
        cases_->setCurrentIndex(shown);
    }
}

void PdfViewer::render_visible() {
    // Cleared first, so that a scroll arriving later can queue another run.
    render_pending_ = false;
    if (!laid_out()) return;
    // The band reaches 200 pixels beyond the view on both sides, so that a short scroll meets
    // pages already rendered.
    const int top = area_->verticalScrollBar()->value() - 200;
    const int bottom = area_->verticalScrollBar()->value() + area_->viewport()->height() + 200;
    bool changed = false;
    for (size_t k = 0; k < rects_.size(); ++k) {
        const QRect& r = rects_[k];
        if (r.bottom() < top || r.top() > bottom) continue;
        const int page = int(k);
        if (images_.count(page)) {
            // Moves the page to the back of the list, which keeps the longest unseen page at the
            // front.
            lru_.remove(page);
            lru_.push_back(page);
            continue;
        }
        QImage img;
        try {
            img = doc_->render(page, scale_);
        } catch (...) {
            // Nothing is recorded about the failure, so the page is tried again on the next run
            // while it is in the band.
            continue;  // the placeholder stays
        }
        ++render_count_;
        store_image(page, std::move(img));
        changed = true;
    }
    // Keep the rendered pages within the budget: drop the least recently seen pages outside
    // the band first; pages in view always stay.
    for (auto it = lru_.begin(); cache_bytes_ > budget_ && it != lru_.end();) {
        const QRect& r = rects_[size_t(*it)];
        if (r.bottom() >= top && r.top() <= bottom) {
            ++it;
            continue;
        }
        // The size is taken off while the image still exists, and the list node goes last because
        // it supplies the key for both steps before.
        cache_bytes_ -= images_[*it].sizeInBytes();
        images_.erase(*it);
        it = lru_.erase(it);
        changed = true;
    }
    if (changed) canvas_->update();
}

// The page must not be cached already, or its bytes and its list entry would be counted twice;
// render_visible checks this. The size is read before the image is moved away.
void PdfViewer::store_image(int k, QImage img) {
    cache_bytes_ += img.sizeInBytes();
    images_[k] = std::move(img);
    lru_.push_back(k);
}

std::vector<int> PdfViewer::rendered_pages() const {
    std::vector<int> out;
    for (const auto& [k, img] : images_) out.push_back(k);
    return out;
}

// One unit is a tenth of the view height, 80 pixels in a view of 800, and positive units go down.
// Scrolling by hand gives up a jump still waited for.
void PdfViewer::scroll_units(int units) {
    pending_case_ = -1;
    QScrollBar* v = area_->verticalScrollBar();
    const int step = std::max(1, area_->viewport()->height() / 10);
    v->setValue(v->value() + units * step);
}

bool PdfViewer::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::Wheel) {
        auto* w = static_cast<QWheelEvent*>(e);
        const int units = w->angleDelta().y() / 120 * 3;  // truncated toward zero
        // A wheel notch of 120 makes 3 units. The sign turns because a positive delta means
        // scrolling up.
        if (units != 0) scroll_units(-units);
        // Consumed here, or the scroll area would move a second time for the same event.
        return true;
    }
    if (o == area_->viewport() && e->type() == QEvent::Resize && !laid_out() && !sizes_.empty()) {
        relayout(false);  // the first layout, as soon as the view has its size
        return QWidget::eventFilter(o, e);
    }
    if (o == area_->viewport() && e->type() == QEvent::Resize && laid_out()) {
        const bool fitting = zoom_->currentIndex() <= 1;
        area_->verticalScrollBar()->setSingleStep(std::max(1, area_->viewport()->height() / 10));
        // Only the fitting modes depend on the view size, and changes of up to 4 pixels are not
        // worth a new layout. Otherwise the pages keep their places and only those newly uncovered
        // need rendering.
        if (fitting && std::abs(area_->viewport()->width() - laid_canvas_width_) > 4) {
            if (!relayout_pending_) {
                // Dragging the window edge sends many resize events; the flag gathers them into
                // one relayout, which clears it again.
                relayout_pending_ = true;
                QTimer::singleShot(0, this, [this] { relayout(true); });
            }
        } else if (!render_pending_) {
            render_pending_ = true;
            QTimer::singleShot(0, this, &PdfViewer::render_visible);
        }
    }
    return QWidget::eventFilter(o, e);
}

}  // namespace torvi
