#pragma once
// Printers of the system: their names, the default one, the device a report is drawn on and
// the print dialog. On Windows these are the spooler, GDI device contexts and PrintDlgW; off
// Windows they are Qt's printers (QPrinter and Qt's print dialog).
#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace torvi::platform {

// The installed printers as the system lists them (may repeat, unsorted).
QStringList printer_names();
// The system's default printer, or empty.
QString default_printer();

// The device a report is printed on: the printer device context of the system. One sheet per
// page; all values in device units.
class PrinterDevice {
public:
    virtual ~PrinterDevice() = default;
    virtual int resolution() const = 0;             // dots per inch across
    virtual QSize sheet_size() const = 0;           // physical sheet
    virtual QPoint printable_offset() const = 0;    // physical offset of the printable area
    virtual void begin(const QString& title, const QString& to_file) = 0;
    virtual void start_page() = 0;
    // Draws the image stretched into the rectangle (relative to the printable area's origin).
    virtual void draw(const QRect& target, const QImage& image) = 0;
    virtual void end_page() = 0;
    virtual void end() = 0;
    virtual void abort() = 0;
};

// A device for a named printer ("" or "*": the default printer).
std::unique_ptr<PrinterDevice> printer_device(const QString& printer);
// A device over a QPrinter the caller prepared (print dialog, or a PDF file in tests).
std::unique_ptr<PrinterDevice> qprinter_device(std::shared_ptr<QPrinter> printer);

// What the print dialog returns.
struct PrintRequest {
    std::shared_ptr<PrinterDevice> hdc;  // the device made by the dialog, or none
    QString printer;
    std::optional<std::vector<int>> pages;  // zero-based page indices, none for all
    int copies = 1;
    bool collate = true;
    bool to_file = false;
};

// The system print dialog for a stored printer ("", "*" or a name) and a page count. Nothing
// when the user cancels; throws when the dialog cannot be opened.
std::optional<PrintRequest> print_dialog(QWidget* parent, const QString& printer, int n_pages);

// Zero-based page indices of a page range entered in the print dialog (either order).
std::vector<int> page_range(int from_page, int to_page);

}  // namespace torvi::platform
