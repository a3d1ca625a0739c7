#pragma once
#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "common/html_pdf.h"

class QWidget;

namespace torvi::report_output {

// The invisible study-case heading marker, with the case's index in the case selector.
QString DATA_MARK(int index);
// The span holding the marker, invisible on paper and on screen, one word in the PDF's text.
QString marker_span(int index);

// Prints the tool's report through the print dialog, or shows it in the browser when the print
// settings name no printer. `name` defaults to tool_name(parent). All outcomes are shown.
void output(QWidget* parent, const QString& report_html, const QString& prefix = QStringLiteral("torvi_"),
            const QString& name = QString());
// Converts the report with case markers and shows it in the PDF preview window; falls back to
// the browser.
void preview(QWidget* parent, const QString& report_html, const QString& prefix = QStringLiteral("torvi_"));

// Writes the finished page into a new temporary folder and opens it in the default browser.
// False (after telling the user) when the page could not be written.
bool _show_in_browser(const QString& html_text, const QString& prefix,
                      const QString& name = QStringLiteral("計算書"), QWidget* parent = nullptr);
// The values of the window's case selector, or none.
QStringList _data_names(QWidget* parent);
// The page with each title's marker placed before the text of its heading.
QString _mark_data(const QString& html_text, const QStringList& titles);

// The tool's "計算書をHTMLで保存..." command: proposes _safe(tool_name) + ".html" and writes the
// finished report; a failed write is shown. True when written.
bool save_report_html(QWidget* parent, const QString& report_html, const QString& title);

// A new folder in the system temporary folder whose name begins with `prefix`, never deleted.
QString make_temp_dir(const QString& prefix);
// The print log written at a failed output: torvi_print_log.txt in the temporary folder.
QString print_log_path();

// The print dialog used by output (tests replace it); nullptr restores the system dialog.
using PrintDialogFn = std::function<std::optional<html_pdf::PrintRequest>(QWidget*, const QString&, int)>;
void set_print_dialog(PrintDialogFn fn);
// The output log of the last output (for diagnostics and tests).
QStringList last_output_log();

}  // namespace torvi::report_output
