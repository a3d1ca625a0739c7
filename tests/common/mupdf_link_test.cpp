// Proves the static MuPDF link: a PDF written by QPdfWriter opens and counts its pages.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

extern "C" {
#include <mupdf/fitz.h>
}

// Draws two pages with Qt's PDF writer, opens the file through the MuPDF C API and expects a page
// count of 2.
TEST(MuPdfLink, OpensAPdfMadeByQt) {
    QTemporaryDir d;
    const QString path = d.filePath("two.pdf");
    {
        // This scope destroys the painter first and then the writer, so the file is complete
        // before MuPDF opens it.
        QPdfWriter w(path);
        QPainter p(&w);
        p.drawText(100, 100, "page 1");
        w.newPage();
        p.drawText(100, 100, "page 2");
    }
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    ASSERT_NE(ctx, nullptr);
    fz_register_document_handlers(ctx);
    int pages = -1;
    fz_try(ctx) {
        fz_document* doc = fz_open_document(ctx, path.toUtf8().constData());
        pages = fz_count_pages(ctx, doc);
        fz_drop_document(ctx, doc);
    }
    fz_catch(ctx) { pages = -2; }
    fz_drop_context(ctx);
    EXPECT_EQ(pages, 2);
}
