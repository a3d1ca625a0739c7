#pragma once
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QStringList>
#include <QWidget>

#include "common/pdf_doc.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace torvi {

// The report preview: the PDF's pages in a column on a grey ground, each rendered when it comes
// near the view, with page moves, fixed zooms and a jump to each study case by its marker. The
// first pages are laid out and rendered as soon as the window has its size; the case markers are
// looked for afterwards, a few pages at a time between events, and a jump to a case whose marker
// is not found yet waits for it.
class PdfViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr int GAP = 14;
    static const QStringList& ZOOMS();
    // True when MuPDF and the image library can be used.
    static bool available();

    // Throws std::runtime_error when the PDF cannot be opened.
    PdfViewer(QWidget* master, const QString& pdf_path, const QString& title = QStringLiteral("プレビュー"),
              std::function<void(QWidget*)> on_output = nullptr, const QStringList& data_names = {});
    ~PdfViewer() override;

    int cur_page() const;
    void go_to(int p);  // the page counted from 1
    void goto_data(int i);
    void relayout(bool keep);

    // For tests and diagnostics.
    bool laid_out() const { return !tops_.empty(); }
    double scale() const { return scale_; }
    const std::vector<int>& page_tops() const { return tops_; }
    std::vector<int> rendered_pages() const;
    int render_count() const { return render_count_; }
    int layout_count() const { return layout_count_; }
    // The marker of case i: (page, top in points); looked for now when the scan has not reached it.
    std::optional<std::pair<int, double>> case_position(int i) const;
    bool markers_done() const { return scan_next_ >= int(sizes_.size()); }
    int pages_scanned() const { return scan_next_; }
    // Time the scan for markers may take between two turns of the event loop (at least a page).
    void set_scan_slice_ms(int ms) { slice_ms_ = ms; }
    void set_cache_budget(qint64 bytes) { budget_ = bytes; }
    qint64 cache_bytes() const { return cache_bytes_; }
    QScrollArea* area() const { return area_; }
    QLineEdit* page_entry() const { return entry_; }
    QComboBox* case_box() const { return cases_; }
    QComboBox* zoom_box() const { return zoom_; }
    QWidget* canvas() const { return canvas_; }
    // Renders the pages near the view now (normally done once the window is idle).
    void render_visible();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    class Canvas;
    friend class Canvas;
    double compute_scale() const;
    int reference_line() const;
    void entry_go();
    void on_scrolled();
    void sync_case_box();
    void scroll_units(int units);
    void store_image(int k, QImage img);
    void place_window(QWidget* master);
    // Looks for markers on the next page; false when every page has been scanned.
    bool scan_page() const;
    void scan_slice();
    void start_scan();

    std::unique_ptr<PdfDoc> doc_;
    std::vector<QSizeF> sizes_;
    QStringList names_;
    // Case markers found so far, and the next page to look at; filled lazily by scan_page.
    mutable std::vector<std::optional<std::pair<int, double>>> positions_;
    mutable int scan_next_ = 0;
    bool scan_started_ = false;
    int slice_ms_ = 15;
    int pending_case_ = -1;  // a case chosen before its marker was found
    std::function<void(QWidget*)> on_output_;
    double scale_ = 1.0;
    std::vector<int> tops_;
    std::vector<QRect> rects_;
    int layout_width_ = 0;
    int laid_canvas_width_ = 0;
    bool render_pending_ = false;
    bool relayout_pending_ = false;

    // Rendered pages, most recently used last, bounded by budget_ bytes.
    std::map<int, QImage> images_;
    std::list<int> lru_;
    qint64 cache_bytes_ = 0;
    qint64 budget_ = 192ll * 1024 * 1024;
    int render_count_ = 0;
    int layout_count_ = 0;

    QScrollArea* area_ = nullptr;
    QWidget* canvas_ = nullptr;
    QLineEdit* entry_ = nullptr;
    QLabel* count_ = nullptr;
    QComboBox* cases_ = nullptr;
    QComboBox* zoom_ = nullptr;
};

}  // namespace torvi
