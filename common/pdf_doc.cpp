/*
 * Opens a document with MuPDF and hands out its page sizes, page images and words as Qt values.
 * Each instance owns a context and a document through Impl, and every page is loaded for one call
 * and dropped again, so only the page count is kept. MuPDF reports errors by jumping to fz_catch;
 * the methods note the failure in a flag there and turn it into a C++ exception once the block is
 * over. The results are copies and do not depend on MuPDF's memory.
 */
#include "common/pdf_doc.h"

#include <stdexcept>

extern "C" {
#include <mupdf/fitz.h>
}

namespace torvi {

struct PdfDoc::Impl {
    fz_context* ctx = nullptr;
    fz_document* doc = nullptr;
    int pages = 0;
    // The document goes first because dropping it needs a living context. Either pointer may still
    // be null when open fails part way.
    ~Impl() {
        if (ctx) {
            if (doc) fz_drop_document(ctx, doc);
            fz_drop_context(ctx);
        }
    }
};

namespace {

// Joins our text with MuPDF's own reason, if it has one. The reason is copied into a std::string
// before the throw, since unwinding out of open destroys Impl and with it the context that holds
// the message.
[[noreturn]] void fail(fz_context* ctx, const char* what) {
    std::string msg = what;
    if (ctx) {
        const char* m = fz_caught_message(ctx);
        if (m && *m) msg += std::string("：") + m;
    }
    throw std::runtime_error(msg);
}

}  // namespace

PdfDoc::PdfDoc(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
PdfDoc::~PdfDoc() = default;

std::unique_ptr<PdfDoc> PdfDoc::open(const QString& path) {
    auto impl = std::make_unique<Impl>();
    // No lock functions are passed, so this context must not be cloned to share work between
    // threads.
    impl->ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!impl->ctx) throw std::runtime_error("MuPDF を初期化できません");
    fz_context* ctx = impl->ctx;
    // Without callbacks MuPDF does not print its messages to stderr; the text of a caught error is
    // still available to fail.
    fz_set_warning_callback(ctx, nullptr, nullptr);
    fz_set_error_callback(ctx, nullptr, nullptr);
    // A return or a C++ throw inside fz_try would skip MuPDF's own unwinding of its exception
    // stack, so the outcome leaves the block as a flag.
    bool ok = true;
    fz_try(ctx) {
        // The handlers have to be registered before opening, or MuPDF knows no document type.
        fz_register_document_handlers(ctx);
        // Stored in impl at once, so that its destructor drops the document if counting the pages
        // then fails.
        impl->doc = fz_open_document(ctx, path.toUtf8().constData());
        impl->pages = fz_count_pages(ctx, impl->doc);
    }
    fz_catch(ctx) { ok = false; }
    if (!ok) fail(ctx, "PDF を開けません");
    if (impl->pages < 1) throw std::runtime_error("PDF にページがありません");
    // The constructor is private, which rules out std::make_unique here.
    return std::unique_ptr<PdfDoc>(new PdfDoc(std::move(impl)));
}

bool PdfDoc::library_ok() {
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!ctx) return false;
    fz_drop_context(ctx);
    return true;
}

// Opens the whole document and discards it again, so a caller that goes on to use the file pays
// for opening it twice.
bool PdfDoc::readable(const QString& path) {
    try {
        return open(path)->page_count() > 0;
    } catch (...) {
        return false;
    }
}

int PdfDoc::page_count() const { return d_->pages; }

QSizeF PdfDoc::page_size(int index) const {
    if (index < 0 || index >= d_->pages) throw std::runtime_error("ページ番号が範囲外です");
    fz_context* ctx = d_->ctx;
    fz_rect r{};
    bool ok = true;
    fz_page* page = nullptr;
    fz_try(ctx) {
        page = fz_load_page(ctx, d_->doc, index);
        r = fz_bound_page(ctx, page);
    }
    fz_always(ctx) { fz_drop_page(ctx, page); }
    fz_catch(ctx) { ok = false; }
    if (!ok) fail(ctx, "ページを読めません");
    return QSizeF(r.x1 - r.x0, r.y1 - r.y0);
}

QImage PdfDoc::render(int index, double zoom, int rotate) const {
    if (index < 0 || index >= d_->pages) throw std::runtime_error("ページ番号が範囲外です");
    fz_context* ctx = d_->ctx;
    QImage out;
    bool ok = true;
    fz_page* page = nullptr;
    fz_pixmap* pix = nullptr;
    fz_try(ctx) {
        page = fz_load_page(ctx, d_->doc, index);
        // A zoom of 1 is 72 pixels per inch. At 96/72 a page 595 points wide becomes about 793
        // pixels wide.
        const fz_matrix ctm = fz_pre_rotate(fz_scale(float(zoom), float(zoom)), float(rotate));
        pix = fz_new_pixmap_from_page(ctx, page, ctm, fz_device_rgb(ctx), 0);
        const int w = fz_pixmap_width(ctx, pix), h = fz_pixmap_height(ctx, pix);
        const int stride = int(fz_pixmap_stride(ctx, pix));
        // Copy out of MuPDF's buffer: the image must outlive the pixmap.
        out = QImage(fz_pixmap_samples(ctx, pix), w, h, stride, QImage::Format_RGB888).copy();
    }
    fz_always(ctx) {
        fz_drop_pixmap(ctx, pix);
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx) { ok = false; }
    if (!ok) fail(ctx, "ページを描画できません");
    // QImage signals a failed allocation by a null image instead of an exception, so it is tested
    // separately.
    if (out.isNull()) throw std::runtime_error("ページの画像を作れません（メモリー不足）");
    return out;
}

std::vector<PdfDoc::Word> PdfDoc::words(int index) const {
    if (index < 0 || index >= d_->pages) throw std::runtime_error("ページ番号が範囲外です");
    fz_context* ctx = d_->ctx;
    std::vector<Word> out;
    bool ok = true;
    fz_page* page = nullptr;
    fz_stext_page* text = nullptr;
    fz_try(ctx) {
        page = fz_load_page(ctx, d_->doc, index);
        fz_stext_options opts{};
        text = fz_new_stext_page_from_page(ctx, page, &opts);
        for (fz_stext_block* b = text->first_block; b; b = b->next) {
            // Only text blocks have lines; for other types the union member read below would not
            // be valid.
            if (b->type != FZ_STEXT_BLOCK_TEXT) continue;
            for (fz_stext_line* l = b->u.t.first_line; l; l = l->next) {
                // The word starts afresh on each line, so a word broken across two lines comes out
                // as two.
                Word cur;
                bool has_box = false;
                // Closes the current word. An empty one is not stored, so several blanks in a row
                // produce nothing.
                auto flush = [&] {
                    if (!cur.text.isEmpty()) out.push_back(cur);
                    cur = Word{};
                    has_box = false;
                };
                for (fz_stext_char* c = l->first_char; c; c = c->next) {
                    const char32_t u = char32_t(c->c);
                    // Besides space and tab, the ideographic space (U+3000) and the no-break space
                    // (U+00A0) separate words.
                    if (u == U' ' || u == U'\t' || u == 0x3000 || u == 0xA0) {
                        flush();
                        continue;
                    }
                    const fz_rect r = fz_rect_from_quad(c->quad);
                    const QRectF box(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
                    QString ch = QString::fromUcs4(&u, 1);
                    // CJK fonts often map ideographs to the look-alike Kangxi radicals in
                    // their text; give back the ideograph so that searches find the word.
                    if (u >= 0x2E80 && u <= 0x2FDF) ch = ch.normalized(QString::NormalizationForm_KC);
                    cur.text += ch;
                    // The first character sets the box and later ones widen it: boxes from x 10 to
                    // 16 and 16 to 22 give one from 10 to 22.
                    cur.box = has_box ? cur.box.united(box) : box;
                    has_box = true;
                }
                // No blank need follow the last word of a line, so it is closed here.
                flush();
            }
        }
    }
    fz_always(ctx) {
        fz_drop_stext_page(ctx, text);
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx) { ok = false; }
    if (!ok) fail(ctx, "ページの文字を読めません");
    return out;
}

}  // namespace torvi
