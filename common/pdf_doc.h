#pragma once
#include <memory>
#include <vector>

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace torvi {

// A small wrapper over MuPDF for one open PDF: page count and sizes, page images, and the words
// of a page with their boxes. Each document has its own MuPDF context, so documents may be used
// on different threads, each document on one thread at a time. Failures throw std::runtime_error.
class PdfDoc {
public:
    struct Word {
        QString text;
        QRectF box;  // points from the page's top-left corner
    };

    // Opens the PDF; throws when it cannot be opened or has no pages.
    static std::unique_ptr<PdfDoc> open(const QString& path);
    // True when a MuPDF context can be made (the library is usable).
    static bool library_ok();
    // True when the file opens as a PDF with at least one page.
    static bool readable(const QString& path);

    ~PdfDoc();
    PdfDoc(const PdfDoc&) = delete;
    PdfDoc& operator=(const PdfDoc&) = delete;

    int page_count() const;
    // Page size in points (1/72 in), as shown (the page's own rotation applied).
    QSizeF page_size(int index) const;
    // The page in RGB without alpha at `zoom` pixels per point, turned clockwise by
    // `rotate` degrees (0, 90, 180, 270).
    QImage render(int index, double zoom, int rotate = 0) const;
    // The page's words: runs of characters between blanks, each with the union of its boxes.
    std::vector<Word> words(int index) const;

private:
    struct Impl;
    explicit PdfDoc(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d_;
};

}  // namespace torvi
