/*
 * Lists the printers, shows the print dialog and draws page images on a printer through the
 * PrinterDevice interface. One implementation paints on a QPrinter, the other, on Windows, draws
 * with GDI on a device context. A job runs begin, then start_page, draw and end_page for each
 * sheet, then end; abort drops it instead. A device comes from printer_device by name, or from
 * print_dialog already set up with the user's choices. Failing steps throw std::runtime_error,
 * while a cancelled dialog gives an empty optional.
 */
#include "platform/printing.h"

#include <algorithm>
#include <stdexcept>

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QWidget>

#include "platform/os.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commdlg.h>
#include <winspool.h>
#include <cwchar>
#endif

namespace torvi::platform {

QStringList printer_names() {
    QStringList out;
#ifdef _WIN32
    DWORD needed = 0, count = 0;
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    // The first call has no buffer and only reports the bytes needed. Zero bytes without an error
    // means there are no printers, which is a valid empty list and does not start the PowerShell
    // fallback.
    EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count);
    bool ok = false;
    if (needed > 0) {
        std::vector<BYTE> buf(needed);
        // This can still fail, for instance when a printer was added since the size was asked; ok
        // then stays false and PowerShell is tried. The names point into buf, so they are copied
        // while it is alive.
        if (EnumPrintersW(flags, nullptr, 4, buf.data(), needed, &needed, &count)) {
            ok = true;
            auto* info = reinterpret_cast<PRINTER_INFO_4W*>(buf.data());
            for (DWORD i = 0; i < count; ++i)
                if (info[i].pPrinterName) out << QString::fromWCharArray(info[i].pPrinterName);
        }
    } else if (GetLastError() == ERROR_SUCCESS || GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        ok = true;
    }
    if (!ok) {
        QProcess ps;
        ps.setProgram(QStringLiteral("powershell"));
        ps.setArguments({"-NoProfile", "-Command", "Get-CimInstance Win32_Printer | ForEach-Object { $_.Name }"});
        ps.setStandardInputFile(QProcess::nullDevice());
        start_without_console(ps);
        ps.start();
        // Blocks the caller for up to 15 seconds. After a timeout or a crash no partial output is
        // used and the list stays empty.
        if (ps.waitForFinished(15000) && ps.exitStatus() == QProcess::NormalExit) {
            for (const QString& l : QString::fromLocal8Bit(ps.readAllStandardOutput()).split('\n'))
                if (!l.trimmed().isEmpty()) out << l.trimmed();
        } else {
            ps.kill();
        }
    }
#else
    out = QPrinterInfo::availablePrinterNames();
#endif
    return out;
}

QString default_printer() {
#ifdef _WIN32
    DWORD size = 0;
    // Asks for the length in characters, terminator included. It stays 0 when no default printer
    // is set, which becomes an empty name.
    GetDefaultPrinterW(nullptr, &size);
    if (size == 0) return {};
    std::vector<wchar_t> buf(size);
    if (!GetDefaultPrinterW(buf.data(), &size)) return {};
    return QString::fromWCharArray(buf.data());
#else
    return QPrinterInfo::defaultPrinterName();
#endif
}

namespace {

// Paints on a QPrinter it shares with whoever created it, so the settings made in Qt's dialog stay
// in force for the job.
class QPrinterDevice : public PrinterDevice {
public:
    explicit QPrinterDevice(std::shared_ptr<QPrinter> p) : printer_(std::move(p)) {}
    int resolution() const override { return printer_->resolution(); }
    QSize sheet_size() const override { return printer_->paperRect(QPrinter::DevicePixel).size().toSize(); }
    // The distance from the paper's corner to the corner of the printable area, in device pixels.
    // With the paper at (0, 0) and the printable area at (100, 80) it is (100, 80).
    QPoint printable_offset() const override {
        return (printer_->pageRect(QPrinter::DevicePixel).topLeft() - printer_->paperRect(QPrinter::DevicePixel).topLeft())
            .toPoint();
    }
    void begin(const QString& title, const QString& to_file) override {
        printer_->setDocName(title);
        // The sheets are already repeated for the copies.
        printer_->setCopyCount(1);
        if (!to_file.isEmpty()) {
            printer_->setOutputFileName(to_file);
#ifndef _WIN32
            printer_->setOutputFormat(QPrinter::PdfFormat);
#endif
        }
        // The document name, copy count and output file have to be set before this, as a QPrinter
        // does not take such changes once printing has begun.
        if (!painter_.begin(printer_.get())) throw std::runtime_error("印刷を開始できません");
        pages_ = 0;
    }
    void start_page() override {
        // Beginning the painter already opens the first page, so newPage is asked for from the
        // second call on: pages_ is 0 on the first call and 1 on the second. Without the test each
        // job would start with a blank sheet.
        if (pages_++ > 0 && !printer_->newPage()) throw std::runtime_error("ページを送れません");
    }
    void draw(const QRect& target, const QImage& image) override {
        painter_.setRenderHint(QPainter::SmoothPixmapTransform);
        painter_.drawImage(target, image);
    }
    // Nothing to do here: a page is closed by the next newPage or by the end of the painter.
    void end_page() override {}
    void end() override {
        if (!painter_.end()) throw std::runtime_error("印刷を終了できません");
    }
    void abort() override {
        // The job is aborted before the painter ends, since ending it first would complete the
        // job. The painter is inactive if begin failed, hence the test.
        printer_->abort();
        if (painter_.isActive()) painter_.end();
    }

private:
    std::shared_ptr<QPrinter> printer_;
    // Declared after printer_ and so destroyed before it: a painter still active at that point
    // ends while its printer exists.
    QPainter painter_;
    int pages_ = 0;
};

#ifdef _WIN32
// The printer device context of a named printer, drawn on with GDI.
class GdiDevice : public PrinterDevice {
public:
    explicit GdiDevice(const QString& name) {
        const std::wstring w = name.toStdWString();
        // With no device settings passed, the context takes the printer's own defaults.
        dc_ = CreateDCW(L"WINSPOOL", w.c_str(), nullptr, nullptr);
        if (!dc_) throw std::runtime_error(("プリンターを開けません：" + name).toStdString());
    }
    // Takes over a device context made by the print dialog.
    explicit GdiDevice(HDC adopt) : dc_(adopt) {
        // From here on this object owns the context and the destructor deletes it, so the caller
        // must not.
        if (!dc_) throw std::runtime_error("プリンターのデバイスコンテキストがありません");
    }
    ~GdiDevice() override {
        if (dc_) DeleteDC(dc_);
    }
    int resolution() const override { return GetDeviceCaps(dc_, LOGPIXELSX); }
    QSize sheet_size() const override { return {GetDeviceCaps(dc_, PHYSICALWIDTH), GetDeviceCaps(dc_, PHYSICALHEIGHT)}; }
    // The distance from the sheet's edge to the printable corner, which is where GDI places (0, 0)
    // of the context.
    QPoint printable_offset() const override {
        return {GetDeviceCaps(dc_, PHYSICALOFFSETX), GetDeviceCaps(dc_, PHYSICALOFFSETY)};
    }
    void begin(const QString& title, const QString& to_file) override {
        const std::wstring t = title.toStdWString(), f = to_file.toStdWString();
        DOCINFOW di{};
        di.cbSize = sizeof di;
        di.lpszDocName = t.c_str();
        // A null output sends the job to the printer's port; a name sends it to that file. The
        // strings t and f are locals because the structure only points at them during the call.
        di.lpszOutput = to_file.isEmpty() ? nullptr : f.c_str();
        if (StartDocW(dc_, &di) <= 0) throw std::runtime_error("印刷を開始できません");
    }
    void start_page() override {
        if (StartPage(dc_) <= 0) throw std::runtime_error("ページを開始できません");
    }
    void draw(const QRect& r, const QImage& image) override {
        // This format takes four bytes per pixel with no padding between rows, matching the 32-bit
        // bitmap described below, so the pixels can be passed without copying row by row.
        const QImage img = image.convertToFormat(QImage::Format_RGB32);
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = img.width();
        bmi.bmiHeader.biHeight = -img.height();  // top-down rows
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        // Averages source pixels when the image is scaled down; other modes drop or combine whole
        // rows and columns, which harms thin lines and small text.
        SetStretchBltMode(dc_, HALFTONE);
        const int lines = StretchDIBits(dc_, r.x(), r.y(), r.width(), r.height(), 0, 0, img.width(), img.height(),
                                        img.constBits(), &bmi, DIB_RGB_COLORS, SRCCOPY);
        if (lines == 0 || lines == int(GDI_ERROR))
            throw std::runtime_error("ページを描けません");
    }
    void end_page() override {
        if (EndPage(dc_) <= 0) throw std::runtime_error("ページを終了できません");
    }
    void end() override {
        if (EndDoc(dc_) <= 0) throw std::runtime_error("印刷を終了できません");
    }
    void abort() override { AbortDoc(dc_); }

private:
    HDC dc_ = nullptr;
};
#endif

}  // namespace

std::unique_ptr<PrinterDevice> qprinter_device(std::shared_ptr<QPrinter> printer) {
    return std::make_unique<QPrinterDevice>(std::move(printer));
}

std::unique_ptr<PrinterDevice> printer_device(const QString& printer) {
    // An empty name and "*" both stand for the default printer. On Windows it is looked up here
    // and its absence is an error; elsewhere a QPrinter without a set name is left to pick it.
    const bool use_default = printer.isEmpty() || printer == QStringLiteral("*");
#ifdef _WIN32
    const QString name = use_default ? default_printer() : printer;
    if (name.isEmpty()) throw std::runtime_error("通常使うプリンターがありません");
    return std::make_unique<GdiDevice>(name);
#else
    auto p = std::make_shared<QPrinter>(QPrinter::HighResolution);
    if (!use_default) p->setPrinterName(printer);
    return qprinter_device(std::move(p));
#endif
}

#ifdef _WIN32
namespace {

// A nonzero answer to WM_INITDIALOG lets the dialog set its initial focus; zero for other messages
// leaves them to the dialog's own handling.
UINT_PTR CALLBACK print_hook(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? 1 : 0; }

// A DEVNAMES block naming the printer, its driver and its port, for the dialog's first choice.
HGLOBAL devnames_for(const QString& printer) {
    std::wstring name = printer.toStdWString(), driver = L"winspool", port;
    HANDLE h = nullptr;
    // If the printer cannot be opened or queried, the block is still built, with the driver name
    // "winspool" and an empty port.
    if (OpenPrinterW(name.data(), &h, nullptr)) {
        DWORD need = 0;
        GetPrinterW(h, 2, nullptr, 0, &need);
        if (need > 0) {
            std::vector<BYTE> buf(need);
            if (GetPrinterW(h, 2, buf.data(), need, &need)) {
                auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
                if (pi->pDriverName) driver = pi->pDriverName;
                if (pi->pPortName) port = pi->pPortName;
            }
        }
        ClosePrinter(h);
    }
    // Four 16-bit header fields, then three strings with their terminators. For the driver
    // winspool, the printer Office and the port LPT1: this is 4 + 9 + 7 + 6 = 26 units, and the
    // strings start at units 4, 13 and 20.
    const size_t units = 4 + driver.size() + 1 + name.size() + 1 + port.size() + 1;
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, units * sizeof(wchar_t));
    if (!mem) return nullptr;
    auto* dn = static_cast<DEVNAMES*>(GlobalLock(mem));
    if (!dn) {
        GlobalFree(mem);
        return nullptr;
    }
    // The offsets in the header count characters from the start of the block, not bytes, so the
    // copying goes through a wchar_t pointer.
    wchar_t* base = reinterpret_cast<wchar_t*>(dn);
    WORD off = 4;  // the strings begin at the fifth 16-bit unit
    dn->wDriverOffset = off;
    std::wmemcpy(base + off, driver.c_str(), driver.size() + 1);
    off = WORD(off + driver.size() + 1);
    dn->wDeviceOffset = off;
    std::wmemcpy(base + off, name.c_str(), name.size() + 1);
    off = WORD(off + name.size() + 1);
    dn->wOutputOffset = off;
    std::wmemcpy(base + off, port.c_str(), port.size() + 1);
    dn->wDefault = 0;
    GlobalUnlock(mem);
    // The caller owns the handle. A null result from the exits above just lets the dialog open on
    // the default printer.
    return mem;
}

}  // namespace

std::optional<PrintRequest> print_dialog(QWidget* parent, const QString& printer, int n_pages) {
    // The dialog's page fields are 16 bits wide, so the count is limited to fit: 0 becomes 1, and
    // 70000 becomes 65535.
    const int n = std::clamp(n_pages, 1, 65535);
    PRINTDLGW pd{};
    pd.lStructSize = sizeof pd;
    QWidget* top = parent ? parent->window() : nullptr;
    pd.hwndOwner = top ? reinterpret_cast<HWND>(top->winId()) : nullptr;
    // PD_RETURNDC makes the dialog return a context that already carries the chosen paper,
    // orientation and other settings; it is the one printed on later.
    pd.Flags = PD_NOSELECTION | PD_RETURNDC | PD_ENABLEPRINTHOOK;
    pd.lpfnPrintHook = print_hook;
    pd.nMinPage = 1;
    pd.nFromPage = 1;
    pd.nMaxPage = WORD(n);
    pd.nToPage = WORD(n);
    pd.nCopies = 1;
    if (!printer.isEmpty() && printer != QStringLiteral("*")) pd.hDevNames = devnames_for(printer);
    const BOOL ok = PrintDlgW(&pd);
    QString chosen = printer;
    // The dialog may have replaced the block passed in, so the handle is read back from pd.
    // Without one, the requested name is kept.
    if (pd.hDevNames) {
        if (auto* dn = static_cast<DEVNAMES*>(GlobalLock(pd.hDevNames))) {
            chosen = QString::fromWCharArray(reinterpret_cast<const wchar_t*>(dn) + dn->wDeviceOffset);
            GlobalUnlock(pd.hDevNames);
        }
    }
    // Both blocks are freed before any return or throw below, so no exit leaks them. The chosen
    // name has been copied out by then.
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    if (!ok) {
        if (pd.hDC) DeleteDC(pd.hDC);
        // The dialog returns false both for a cancel and for a failure. An error code of 0 means
        // the user cancelled, which is not reported as an error.
        const DWORD err = CommDlgExtendedError();
        if (err != 0)
            throw std::runtime_error(
                QStringLiteral("印刷ダイアログを開けませんでした（エラー 0x%1）").arg(qulonglong(err), 0, 16).toStdString());
        return std::nullopt;
    }
    PrintRequest r;
    r.hdc = std::make_shared<GdiDevice>(pd.hDC);
    r.printer = chosen;
    // Without a page range chosen by the user, r.pages is left as it was constructed.
    if (pd.Flags & PD_PAGENUMS) r.pages = page_range(pd.nFromPage, pd.nToPage);
    r.copies = pd.nCopies ? int(pd.nCopies) : 1;
    r.collate = (pd.Flags & PD_COLLATE) != 0;
    r.to_file = (pd.Flags & PD_PRINTTOFILE) != 0;
    return r;
}
#else
// Off Windows the printer device context is a QPrinter set up through Qt's print dialog.
std::optional<PrintRequest> print_dialog(QWidget* parent, const QString& printer, int n_pages) {
    // The same limit as in the Windows dialog, so the page choice behaves alike on both.
    const int n = std::clamp(n_pages, 1, 65535);
    auto qp = std::make_shared<QPrinter>(QPrinter::HighResolution);
    if (!printer.isEmpty() && printer != QStringLiteral("*")) qp->setPrinterName(printer);
    qp->setCopyCount(1);
    qp->setFromTo(1, n);
    QPrintDialog dlg(qp.get(), parent ? parent->window() : nullptr);
    dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dlg.setMinMax(1, n);
    // A cancel leaves before any device is made, and the QPrinter is released with its last shared
    // pointer.
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    PrintRequest r;
    r.printer = qp->printerName().isEmpty() ? printer : qp->printerName();
    if (qp->printRange() == QPrinter::PageRange) r.pages = page_range(qp->fromPage(), qp->toPage());
    r.copies = std::max(1, qp->copyCount());
    r.collate = qp->collateCopies();
    r.to_file = !qp->outputFileName().isEmpty();
    // The device shares this same QPrinter, so paper, orientation and output file chosen in the
    // dialog apply to the job.
    r.hdc = qprinter_device(qp);
    return r;
}
#endif

std::vector<int> page_range(int from_page, int to_page) {
    std::vector<int> pages;
    // Turns the dialog's page numbers, counted from 1, into indexes counted from 0, with both ends
    // included. The order of the ends does not matter: 3 to 5 and 5 to 3 both give 2, 3, 4.
    for (int i = std::min(from_page, to_page) - 1; i <= std::max(from_page, to_page) - 1; ++i) pages.push_back(i);
    return pages;
}

}  // namespace torvi::platform
