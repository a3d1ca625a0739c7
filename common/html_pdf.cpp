/*
 * Converts report HTML to PDF by running an installed browser headless, and prints PDF pages to a
 * printer device. _make_pdf writes the locked page, runs the converter through the Busy window and
 * enters the result in the cache, where _cached_pdf finds it by the HTML text. Unless another
 * converter is set, html_to_pdf does the work, trying browsers and launch variants until one
 * leaves a readable PDF. The window and the conversion share an atomic cancel flag; the limits and
 * the converter sit behind mutexes, the cache does not. print_pdf is independent of all this and
 * takes any PDF path.
 */
#include "common/html_pdf.h"

#include <algorithm>
#include <map>

#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

#include "common/pdf_doc.h"
#include "common/print_settings.h"
#include "core/settings_dir.h"
#include "platform/os.h"
#include "platform/printing.h"

namespace torvi::html_pdf {

namespace {

// The shared values are statics inside functions, so each exists from its first use, whatever
// order the program's other statics are built in.
std::mutex& limits_mutex() {
    static std::mutex m;
    return m;
}
Limits& limits_value() {
    static Limits l;
    return l;
}

std::mutex& converter_mutex() {
    static std::mutex m;
    return m;
}
Converter& converter_value() {
    static Converter c;
    return c;
}

// Maps the hash of an HTML text to the path of its PDF. There is no lock, so all cache calls must
// come from one thread; _make_pdf writes here itself, not from within the conversion it hands
// over.
std::map<QString, QString>& cache() {
    static std::map<QString, QString> c;
    return c;
}

}  // namespace

// ---- Browser conversion ----------------------------------------------------------------------

QStringList _browser_list() {
    // Keeps the order given by the platform, which is the order html_to_pdf tries. Repeats are
    // dropped so that a browser that failed is not run again under the same path.
    QStringList out;
    auto add = [&](const QString& p) {
        if (!p.isEmpty() && !out.contains(p)) out << p;
    };
    for (const QString& p : platform::installed_browsers(QString::fromStdString(get_string(print_settings::load(), "browser"))))
        add(p);
    return out;
}

QStringList lockdown_switches() {
    // The resolver rule makes every host name lookup fail. An address written as numbers needs no
    // lookup, so the proxy switch covers that case by sending requests to a host under .invalid, a
    // domain reserved never to resolve.
    return {QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND"),
            QStringLiteral("--proxy-server=http://torvi-no-proxy.invalid:9"),
            // Without this the loopback addresses would bypass the proxy.
            QStringLiteral("--proxy-bypass-list=<-loopback>")};
}

// Must run before the browser starts, since the preferences are read at start. False means that
// the folder or the file could not be written, and the caller then skips the attempt.
bool lock_profile(const QString& profile_dir) {
    const QDir dir(profile_dir);
    if (!dir.mkpath(QStringLiteral("Default"))) return false;
    return save_bytes(dir.filePath(QStringLiteral("Default/Preferences")),
                      R"({"profile":{"default_content_setting_values":{"javascript":2}}})");
}

// Inline styles and data: images and fonts are all that loads. A report that needs a picture has
// to embed it; a linked style sheet or image file will not appear.
const char* const REPORT_CSP =
    "default-src 'none'; style-src 'unsafe-inline'; img-src data:; font-src data:; base-uri 'none'; form-action 'none'";

// The policy goes right after the head tag, else after the doctype, else at the very start. The
// doctype has to stay first, or the browser lays the page out in quirks mode. The head pattern
// wants a space or ">" after the name, so a header element does not match.
QString lock_page(const QString& html) {
    const QString meta = QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"") +
                         QString::fromLatin1(REPORT_CSP) + QStringLiteral("\">");
    // Before anything of the page's own: a policy applies only to what follows it.
    static const QRegularExpression head(QStringLiteral("<head(?:\\s[^>]*)?>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression doctype(QStringLiteral("^\\s*<!doctype[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    QString out = html;
    if (const auto m = head.match(html); m.hasMatch()) out.insert(m.capturedEnd(), meta);
    else if (const auto d = doctype.match(html); d.hasMatch()) out.insert(d.capturedEnd(), meta);
    else out.prepend(meta);
    return out;
}

// Chromium browsers refuse to start as root with their sandbox on, hence the extra switch there.
// The plain headless form is the fallback when the new mode gives no PDF.
std::vector<QStringList> launch_variants(bool as_root) {
    if (as_root)
        return {{"--headless=new", "--no-sandbox"}, {"--headless", "--no-sandbox"}};
    return {{"--headless=new"}, {"--headless"}};
}

// Gives a copy, so a conversion under way keeps the limits it started with when set_limits is
// called.
Limits limits() {
    std::lock_guard<std::mutex> g(limits_mutex());
    return limits_value();
}
void set_limits(const Limits& l) {
    std::lock_guard<std::mutex> g(limits_mutex());
    limits_value() = l;
}

void Log::append(const QString& line) {
    std::lock_guard<std::mutex> g(m_);
    lines_ << line;
}
QStringList Log::lines() const {
    std::lock_guard<std::mutex> g(m_);
    return lines_;
}

namespace {

// Without a flag the conversion simply cannot be cancelled.
bool is_cancelled(const std::shared_ptr<std::atomic_bool>& c) { return c && c->load(); }

// Blank lines are dropped before counting: of five remaining lines with n = 3, the last three are
// kept; with fewer than n, all are.
QStringList last_lines(const QByteArray& bytes, int n) {
    QStringList lines;
    for (QString l : QString::fromUtf8(bytes).split('\n')) {
        l = l.trimmed();
        if (!l.isEmpty()) lines << l;
    }
    return lines.mid(std::max<qsizetype>(0, lines.size() - n));
}

bool pdf_ready(const QString& path) {
    const QFileInfo fi(path);
    return fi.isFile() && fi.size() > 0 && PdfDoc::readable(path);
}

}  // namespace

// Blocks until a PDF is ready and returns the path of the browser that made it. Throws when no
// browser is found, on cancelling, and when every attempt fails; the exception then has only a
// general text, and the reason of each attempt is in the log. Both log and cancel may be null.
QString html_to_pdf(const QString& html_path, const QString& pdf_path, Log* log,
                    std::shared_ptr<std::atomic_bool> cancel) {
    const QStringList browsers = _browser_list();
    if (browsers.isEmpty())
        throw std::runtime_error("Microsoft Edge（または Google Chrome）が見つかりません。");
    const Limits lim = limits();
    const QString url = QUrl::fromLocalFile(QFileInfo(html_path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    const QString pdf_abs = QFileInfo(pdf_path).absoluteFilePath();
    for (const QString& browser : browsers) {
        for (const QStringList& variant : launch_variants(platform::running_as_root())) {
            // Checked before every attempt, so a cancel that killed one browser does not start the
            // next.
            if (is_cancelled(cancel)) throw std::runtime_error("中止しました");
            // A PDF left from an earlier run or attempt would otherwise pass pdf_ready as the
            // result of this one.
            QFile::remove(pdf_abs);
            // A private profile per conversion: concurrent conversions never share one.
            QTemporaryDir profile(QDir(QDir::tempPath()).filePath(QStringLiteral("torvi_print_profile_XXXXXX")));
            // A browser that would run the page's scripts is not started at all.
            if (!profile.isValid() || !lock_profile(profile.path())) {
                if (log)
                    log->append(QFileInfo(browser).fileName() + " " + variant.join(' ') +
                                QStringLiteral("：失敗（起動できません：プロファイルを作成できません）"));
                continue;
            }
            QStringList args = variant;
            args << lockdown_switches();
            // With its own user-data-dir the browser runs as a separate instance; on the user's
            // normal profile, a browser already open could take over the call and this process
            // would end at once.
            args << "--disable-gpu" << "--no-first-run" << "--no-default-browser-check"
                 << "--disable-extensions" << "--disable-background-networking"
                 << "--disable-component-update" << "--disable-sync" << "--disable-default-apps"
                 << "--mute-audio" << "--no-pdf-header-footer" << "--print-to-pdf-no-header"
                 << "--user-data-dir=" + QDir::toNativeSeparators(profile.path())
                 << "--print-to-pdf=" + QDir::toNativeSeparators(pdf_abs) << url;
            QProcess proc;
            proc.setProgram(browser);
            proc.setArguments(args);
            proc.setStandardInputFile(QProcess::nullDevice());
            platform::start_without_console(proc);
            proc.start();

            QString result;
            bool exited = false, normal = false;
            int code = -1;
            if (!proc.waitForStarted(30000)) {
                result = QStringLiteral("起動できません：") + proc.errorString();
            } else {
                QElapsedTimer t;
                t.start();
                // Waits in steps of 100 ms, so the time limit and the cancel flag are noticed soon
                // after they take effect. The limit counts from the successful start.
                while (!(exited = proc.waitForFinished(100))) {
                    // waitForFinished also returns false when the process has already ended;
                    // without this test such a run would be taken for one that is still going and
                    // wait out the limit.
                    if (proc.state() == QProcess::NotRunning) {
                        exited = true;
                        break;
                    }
                    if (t.elapsed() >= lim.run_ms || is_cancelled(cancel)) break;
                }
                if (!exited) {
                    // The killed browser gets up to 5 s to end, because its profile folder is
                    // removed when this attempt goes out of scope.
                    proc.kill();
                    proc.waitForFinished(5000);
                    // Seconds are rounded up for the message: 1500 ms is reported as 2.
                    result = is_cancelled(cancel)
                                 ? QStringLiteral("起動できません：中止しました")
                                 : QStringLiteral("起動できません：%1 秒以内に終了しませんでした")
                                       .arg((lim.run_ms + 999) / 1000);
                } else {
                    normal = proc.exitStatus() == QProcess::NormalExit;
                    code = proc.exitCode();
                    result = normal ? QStringLiteral("終了コード %1").arg(code)
                                    : QStringLiteral("異常終了：") + proc.errorString();
                }
            }
            const QStringList err_lines = exited ? last_lines(proc.readAllStandardError(), 3) : QStringList();

            // A browser that was killed or crashed may leave a partial file: only a normal exit
            // followed by a PDF that MuPDF opens is a success.
            bool ok = false;
            if (normal) {
                QElapsedTimer w;
                w.start();
                // The PDF can appear shortly after the process has ended, so the file is polled
                // for a while, with a separate limit for a non-zero exit code. Such a code does
                // not rule out success: a readable PDF still counts. The file is tested once
                // before the time is, even with a limit of 0.
                const int wait = code == 0 ? lim.wait_ok_ms : lim.wait_fail_ms;
                for (;;) {
                    if (pdf_ready(pdf_abs)) {
                        ok = true;
                        break;
                    }
                    if (w.elapsed() >= wait || is_cancelled(cancel)) break;
                    QThread::msleep(lim.poll_ms);
                }
            }
            if (log) {
                QString line = QFileInfo(browser).fileName() + " " + variant.join(' ') + "：" +
                               (ok ? QStringLiteral("成功") : QStringLiteral("失敗")) + "（" + result + "）";
                if (!ok)
                    for (const QString& e : err_lines) line += "\n    " + e;
                log->append(line);
            }
            if (ok) return browser;
        }
    }
    throw std::runtime_error("計算書の PDF を作成できませんでした。");
}

// ---- PDF cache -------------------------------------------------------------------------------

QString _pdf_key(const QString& html_text) {
    // Any change of the text, even one character, gives another key, so an edited case never finds
    // the PDF of its former state.
    return QString::fromLatin1(QCryptographicHash::hash(html_text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// The file may have been deleted since it was entered. That reads as not cached, and the caller
// can make it again.
std::optional<QString> _cached_pdf(const QString& html_text) {
    auto it = cache().find(_pdf_key(html_text));
    if (it == cache().end()) return std::nullopt;
    const QFileInfo fi(it->second);
    if (!fi.isFile() || fi.size() == 0) return std::nullopt;
    return it->second;
}

// Stores only the path, so the PDF must stay where it is. clear_cache forgets the paths and leaves
// the files.
void cache_pdf(const QString& html_text, const QString& pdf_path) { cache()[_pdf_key(html_text)] = pdf_path; }
void clear_cache() { cache().clear(); }

// ---- Progress window -------------------------------------------------------------------------

Busy::Busy(QWidget* parent, const QString& title, const QString& text)
    : QWidget(parent ? parent->window() : nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    // The window centres itself on its parent and is held at 0 or more: a parent at x = 0 and 400
    // wide with a 600 wide box would give -100, which becomes 0. Events are processed at the end
    // so that the window is painted before the work begins.
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(24, 18, 24, 12);
    box->setSpacing(0);
    label_ = new QLabel(text);
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignCenter);
    label_->setMinimumWidth(label_->fontMetrics().horizontalAdvance(QString(36, '0')));
    label_->setContentsMargins(0, 4, 0, 16);
    box->addWidget(label_);
    button_ = new QPushButton(QStringLiteral("キャンセル"));
    box->addWidget(button_, 0, Qt::AlignHCenter);
    connect(button_, &QPushButton::clicked, this, &Busy::cancel);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // The modal window holds the input: the tool window cannot be used until the work ends.
    setWindowModality(Qt::ApplicationModal);
    adjustSize();
    if (QWidget* w = parentWidget()) {
        const QRect g = w->frameGeometry();
        move(std::max(0, g.x() + (g.width() - width()) / 2), std::max(0, g.y() + (g.height() - height()) / 2));
    }
    show();
    raise();
    QCoreApplication::processEvents();
}

Busy::~Busy() = default;

// Handling events here lets a waiting click on the cancel button take effect before the answer;
// false tells the caller to stop.
bool Busy::set(const QString& text) {
    label_->setText(text);
    QCoreApplication::processEvents();
    return !cancelled();
}

// Only raises the flag; the work ends when it next looks at it. The changed button shows the wait,
// and further calls do nothing.
void Busy::cancel() {
    if (cancelled()) return;
    cancelled_->store(true);
    button_->setEnabled(false);
    button_->setText(QStringLiteral("中止しています…"));
}

void Busy::close_busy() {
    closing_ = true;
    hide();
}

// Closing by the title bar counts as a cancel request, and the window stays until close_busy, so
// the input remains held while the work winds down.
void Busy::closeEvent(QCloseEvent* e) {
    if (closing_) {
        e->accept();
        return;
    }
    cancel();
    e->ignore();
}

namespace {
// Returns a copy, so the lock is not held during a conversion. Setting an empty converter brings
// back html_to_pdf.
Converter current_converter() {
    std::lock_guard<std::mutex> g(converter_mutex());
    if (converter_value()) return converter_value();
    return [](const QString& h, const QString& p, Log* l, std::shared_ptr<std::atomic_bool> c) {
        return html_to_pdf(h, p, l, std::move(c));
    };
}
}  // namespace

void set_converter(Converter c) {
    std::lock_guard<std::mutex> g(converter_mutex());
    converter_value() = std::move(c);
}

// Returns false when cancelled and throws on failure; only a finished PDF enters the cache.
// key_html serves a caller that looks the PDF up by another text than the one converted.
bool _make_pdf(Busy& busy, const QString& html_text, const QString& hp, const QString& pp,
               std::shared_ptr<Log> log, const std::optional<QString>& key_html) {
    if (!log) log = std::make_shared<Log>();
    QString err;
    if (!save_bytes(hp, lock_page(html_text).toUtf8(), &err))
        throw std::runtime_error((QStringLiteral("HTML を書き込めません：") + err).toStdString());
    log->append(QStringLiteral("HTML：") + hp);
    Converter conv = current_converter();
    auto flag = busy.cancel_flag();
    // The lambda holds its own copies, the log and flag as shared pointers, and so refers to
    // nothing on this stack frame.
    auto [result, error] = busy.wait_thread<QString>([conv, hp, pp, log, flag] { return conv(hp, pp, log.get(), flag); });
    // Tested before the error, because a cancelled conversion ends with an exception of its own
    // that must not be reported as a failure.
    if (busy.cancelled()) return false;
    if (error) std::rethrow_exception(error);
    // The key is the text as passed in, not the locked page, so a caller can look it up without
    // calling lock_page.
    cache_pdf(key_html ? *key_html : html_text, pp);
    return true;
}

// ---- Printers --------------------------------------------------------------------------------

QStringList list_printers() {
    QStringList out = platform::printer_names();
    out.removeDuplicates();
    out.sort();
    return out;
}

QString _default_printer() { return platform::default_printer(); }

std::unique_ptr<PrinterDevice> make_qprinter_device(std::shared_ptr<QPrinter> printer) {
    return platform::qprinter_device(std::move(printer));
}

std::unique_ptr<PrinterDevice> make_printer_device(const QString& printer) { return platform::printer_device(printer); }

std::optional<PrintRequest> print_dialog(QWidget* parent, const QString& printer, int n_pages) {
    return platform::print_dialog(parent, printer, n_pages);
}

// Pages 0 and 1 in two copies give 0, 1, 0, 1 when collated and 0, 0, 1, 1 otherwise. Fewer than
// one copy counts as one.
std::vector<int> sheet_order(const std::vector<int>& pages, int copies, bool collate) {
    std::vector<int> out;
    copies = std::max(1, copies);
    if (collate) {
        for (int c = 0; c < copies; ++c) out.insert(out.end(), pages.begin(), pages.end());
    } else {
        for (int p : pages)
            for (int c = 0; c < copies; ++c) out.push_back(p);
    }
    return out;
}

// Returns the number of sheets printed, 0 when no page is left to print, or -1 when progress
// returns false. Pages count from 0 and those outside the document are dropped. Copies are sent as
// separate sheets, so the device must not multiply them again.
int print_pdf(const QString& pdf_path, const QString& printer, const QString& title,
              std::shared_ptr<PrinterDevice> hdc, const std::optional<std::vector<int>>& pages, int copies,
              bool collate, const QString& to_file, double dpi, const std::function<bool(int, int)>& progress) {
    auto doc = PdfDoc::open(pdf_path);
    std::shared_ptr<PrinterDevice> dev = hdc ? hdc : std::shared_ptr<PrinterDevice>(make_printer_device(printer));
    const int n = doc->page_count();
    std::vector<int> list;
    if (!pages) {
        for (int i = 0; i < n; ++i) list.push_back(i);
    } else {
        for (int p : *pages)
            if (p >= 0 && p < n) list.push_back(p);
    }
    const std::vector<int> sheets = sheet_order(list, copies, collate);
    if (sheets.empty()) return 0;
    // A dpi that is zero, negative, huge or not a number becomes 200, which also keeps the cast to
    // int in range.
    const int want = (dpi > 0 && dpi < 1e6) ? int(dpi) : 200;
    // The lowest of printer, wish and 300 wins: a 600 dpi printer with 400 asked renders at 300. A
    // value below 1, cut to 0 above, becomes 200.
    const int r = std::min({dev->resolution() > 0 ? dev->resolution() : want, want > 0 ? want : 200, 300});
    const QSize sheet = dev->sheet_size();
    const QPoint off = dev->printable_offset();
    const int total = int(sheets.size());
    bool started = false;
    try {
        dev->begin(title, to_file);
        // Set only once begin has returned, so the handler below does not abort a job that never
        // started.
        started = true;
        int last = -1;
        QImage img;
        for (int k = 0; k < total; ++k) {
            if (progress && !progress(k + 1, total)) {
                try { dev->abort(); } catch (...) {}
                return -1;
            }
            const int p = sheets[size_t(k)];
            // Uncollated copies follow each other and reuse the image; collated ones render the
            // page again for each copy.
            if (p != last) {
                img = QImage();  // only one page image is held at a time
                const QSizeF ps = doc->page_size(p);
                const bool page_wide = ps.width() > ps.height(), sheet_wide = sheet.width() > sheet.height();
                // PDF sizes are in points of 1/72 inch, so 200 dpi is a scale of about 2.78. The
                // page is turned by 90 degrees when one of page and sheet is wide and the other is
                // not.
                img = doc->render(p, r / 72.0, page_wide != sheet_wide ? 90 : 0);
                last = p;
            }
            // The smaller ratio fits the whole page: a 1000 x 1400 image on a 2000 x 3000 sheet is
            // doubled to 2000 x 2800, leaving 100 above and below. The printable offset is
            // subtracted because drawing starts at the printable corner, not at the paper's edge.
            const double kf = std::min(double(sheet.width()) / img.width(), double(sheet.height()) / img.height());
            const int dw = int(img.width() * kf), dh = int(img.height() * kf);
            const QRect target((sheet.width() - dw) / 2 - off.x(), (sheet.height() - dh) / 2 - off.y(), dw, dh);
            dev->start_page();
            dev->draw(target, img);
            dev->end_page();
        }
        dev->end();
    } catch (...) {
        if (started) {
            // An exception from abort is dropped so that the caller receives the one that stopped
            // the printing.
            try { dev->abort(); } catch (...) {}
        }
        throw;
    }
    return total;
}

}  // namespace torvi::html_pdf
