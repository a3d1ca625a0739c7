#pragma once
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include "platform/printing.h"

class QLabel;
class QPushButton;
class QPrinter;

namespace torvi::html_pdf {

// ---- Browser conversion ----------------------------------------------------------------------

// The browsers tried, in order, each path once. On Windows: msedge.exe, then chrome.exe, under
// ProgramFiles(x86), ProgramFiles and LOCALAPPDATA, then msedge and chrome on PATH. Elsewhere:
// the print setting "browser" when it names an existing program, then chromium,
// chromium-browser, google-chrome, google-chrome-stable, microsoft-edge and msedge on PATH.
QStringList _browser_list();

// The headless launch variants for one browser, in order. The variant without the sandbox is
// used only when running with root rights, where every variant needs it; otherwise the sandbox
// stays on.
std::vector<QStringList> launch_variants(bool as_root);

// ---- Lock-down -------------------------------------------------------------------------------
// A report needs neither scripts nor the network, and a report page may carry text from a file
// received from someone else: every browser that shows or converts a report is cut off.

// The switches that leave the browser no network: no host name resolves, and every request,
// loopback included, goes to a proxy that does not exist.
QStringList lockdown_switches();
// Writes into a new profile folder the preferences that turn JavaScript off. (The blink
// setting that would do the same stops the headless browser from printing at all.)
bool lock_profile(const QString& profile_dir);
// The content security policy that a report page carries in front of everything else of it:
// no script, no request, no frame and no other file; inline styles, inline SVG and data: images
// and fonts stay, and so do the installed fonts.
extern const char* const REPORT_CSP;
// The page with the policy as the first element of its head.
QString lock_page(const QString& html);

// Time limits of one attempt (shortened by tests).
struct Limits {
    int run_ms = 90000;       // the browser is killed after this
    int wait_ok_ms = 30000;   // wait for the PDF after exit code 0
    int wait_fail_ms = 3000;  // wait for the PDF after another exit code
    int poll_ms = 300;
};
Limits limits();
void set_limits(const Limits& l);

// A list of log lines that a worker thread extends and the GUI thread reads.
class Log {
public:
    void append(const QString& line);
    QStringList lines() const;

private:
    mutable std::mutex m_;
    QStringList lines_;
};

// Makes the PDF of one HTML file with a headless browser and returns the path of the browser
// that succeeded. An attempt succeeds only when the browser exited normally and the PDF it wrote
// opens in MuPDF. Each attempt runs locked down, with a private profile folder of its own. `cancel`, when
// set, stops the attempts (the running browser is killed). Throws std::runtime_error with a
// Japanese message when every attempt failed.
QString html_to_pdf(const QString& html_path, const QString& pdf_path, Log* log = nullptr,
                    std::shared_ptr<std::atomic_bool> cancel = nullptr);

// ---- PDF cache -------------------------------------------------------------------------------

// SHA-1 of the page's UTF-8 bytes, 40 lower-case hexadecimal characters.
QString _pdf_key(const QString& html_text);
// The cached PDF of this finished page while its file exists and is not empty.
std::optional<QString> _cached_pdf(const QString& html_text);
void cache_pdf(const QString& html_text, const QString& pdf_path);
void clear_cache();

// ---- Progress window -------------------------------------------------------------------------

// A small modal progress window with a cancel button, centred over the parent's window.
class Busy : public QWidget {
    Q_OBJECT
public:
    explicit Busy(QWidget* parent, const QString& title = QStringLiteral("出力中"),
                  const QString& text = QString());
    ~Busy() override;

    // Changes the text, processes pending events; true while not cancelled.
    bool set(const QString& text);
    void cancel();
    bool cancelled() const { return *cancelled_; }
    // The flag a worker may watch to stop early.
    std::shared_ptr<std::atomic_bool> cancel_flag() const { return cancelled_; }
    void close_busy();

    QLabel* label() const { return label_; }
    QPushButton* button() const { return button_; }

    // Runs func on a worker thread while the GUI thread keeps processing events. Returns the
    // result, or the error the worker raised; returns (nothing, nothing) as soon as the window
    // is cancelled, leaving the worker to finish on its own.
    template <class R>
    std::pair<std::optional<R>, std::exception_ptr> wait_thread(std::function<R()> func);

    // Poll interval of wait_thread (milliseconds).
    static constexpr int POLL_MS = 50;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QLabel* label_ = nullptr;
    QPushButton* button_ = nullptr;
    std::shared_ptr<std::atomic_bool> cancelled_ = std::make_shared<std::atomic_bool>(false);
    bool closing_ = false;
};

template <class R>
std::pair<std::optional<R>, std::exception_ptr> Busy::wait_thread(std::function<R()> func) {
    struct Shared {
        std::mutex m;
        bool done = false;
        std::optional<R> result;
        std::exception_ptr error;
    };
    auto sh = std::make_shared<Shared>();
    std::thread([sh, func = std::move(func)] {
        std::optional<R> r;
        std::exception_ptr e;
        try {
            r = func();
        } catch (...) {
            e = std::current_exception();
        }
        std::lock_guard<std::mutex> g(sh->m);
        sh->result = std::move(r);
        sh->error = e;
        sh->done = true;
    }).detach();
    for (;;) {
        if (cancelled()) return {std::nullopt, nullptr};
        {
            std::lock_guard<std::mutex> g(sh->m);
            if (sh->done) return {std::move(sh->result), sh->error};
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, POLL_MS);
        QThread::msleep(POLL_MS);
    }
}

// Writes html_text locked (lock_page) to hp (UTF-8), logs "HTML：{hp}", converts it to pp on a
// worker thread under `busy`. False when cancelled (the cache untouched); a failed conversion
// throws; otherwise pp is cached under the key of key_html (or html_text) and true is returned.
// Output and preview both convert through here.
bool _make_pdf(Busy& busy, const QString& html_text, const QString& hp, const QString& pp,
               std::shared_ptr<Log> log, const std::optional<QString>& key_html = std::nullopt);

// The converter used by _make_pdf (tests replace it).
using Converter = std::function<QString(const QString& html_path, const QString& pdf_path, Log* log,
                                        std::shared_ptr<std::atomic_bool> cancel)>;
void set_converter(Converter c);

// ---- Printers --------------------------------------------------------------------------------

// The installed printers, sorted, without repeats.
QStringList list_printers();
// The system's default printer, or empty.
QString _default_printer();

// The printer device, the print dialog's answer and page ranges are the platform's.
using platform::PrinterDevice;
using platform::PrintRequest;
using platform::page_range;

// A device for a named printer ("" or "*": the default printer).
std::unique_ptr<PrinterDevice> make_printer_device(const QString& printer);
// A device over a QPrinter the caller prepared (print dialog, or a PDF file in tests).
std::unique_ptr<PrinterDevice> make_qprinter_device(std::shared_ptr<QPrinter> printer);

// The system print dialog for a stored printer ("", "*" or a name) and a page count. Nothing
// when the user cancels; throws when the dialog cannot be opened.
std::optional<PrintRequest> print_dialog(QWidget* parent, const QString& printer, int n_pages);

// The order of the sheets: collated, the page list once per copy; not collated, each page
// `copies` times before the next.
std::vector<int> sheet_order(const std::vector<int>& pages, int copies, bool collate);

// Prints the PDF's pages as images and returns the number of sheets printed, or -1 when
// `progress` asked to stop. A device of none is made for `printer`.
int print_pdf(const QString& pdf_path, const QString& printer, const QString& title,
              std::shared_ptr<PrinterDevice> hdc = nullptr,
              const std::optional<std::vector<int>>& pages = std::nullopt, int copies = 1,
              bool collate = true, const QString& to_file = QString(), double dpi = 200,
              const std::function<bool(int, int)>& progress = nullptr);

}  // namespace torvi::html_pdf
