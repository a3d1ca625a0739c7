/*
 * Turns a report's HTML into a saved file, a printout or a preview. output() and preview() first
 * give the page its print settings and title. output() then makes or reuses a PDF, asks for the
 * print options and prints, offering the browser if that fails; with no printer chosen it goes
 * straight to the browser. preview() adds invisible data markers, shows the PDF in the viewer and
 * falls back to a browser window. The installed print dialog and the log of the last output are
 * shared through function-local statics.
 */
#include "common/report_output.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include "common/guard.h"
#include "common/pdf_doc.h"
#include "common/pdf_viewer.h"
#include "common/print_settings.h"
#include "common/prompter.h"
#include "common/tool_window.h"
#include "core/settings_dir.h"
#include "core/text.h"
#include "platform/os.h"

namespace torvi::report_output {

namespace ps = print_settings;
namespace hp = html_pdf;

namespace {

// Returns a reference to the stored function; while it is empty output() uses hp::print_dialog.
PrintDialogFn& dialog_fn() {
    static PrintDialogFn f;
    return f;
}

QStringList& last_log() {
    static QStringList l;
    return l;
}

const QString kOut = QStringLiteral("出力");

}  // namespace

// Index 3 gives "@@QLD3@@". The index is the position in the list of titles, counted from 0.
QString DATA_MARK(int index) { return QStringLiteral("@@QLD%1@@").arg(index); }

// White with !important: a report that forces every text black must not darken the marker.
QString marker_span(int index) {
    return QStringLiteral("<span style=\"position:absolute;font-size:2px;color:#fff !important;white-space:nowrap\">") +
           DATA_MARK(index) + QStringLiteral("</span>");
}

// Passing an empty function restores the built-in dialog. On systems other than Windows an
// installed dialog is also what lets output() print at all.
void set_print_dialog(PrintDialogFn fn) { dialog_fn() = std::move(fn); }
QStringList last_output_log() { return last_log(); }

// Qt replaces the XXXXXX with random characters, so two outputs do not share a folder. Throws when
// the folder cannot be created.
QString make_temp_dir(const QString& prefix) {
    QTemporaryDir d(QDir(QDir::tempPath()).filePath(prefix + QStringLiteral("XXXXXX")));
    if (!d.isValid())
        throw std::runtime_error((QStringLiteral("一時フォルダーを作成できません：") + d.errorString()).toStdString());
    // The folder must outlive this function, since the caller writes into it and a browser or
    // viewer reads it later.
    d.setAutoRemove(false);
    return d.path();
}

QString print_log_path() { return QDir(QDir::tempPath()).filePath(QStringLiteral("torvi_print_log.txt")); }

// Writes the page to a temporary folder of its own and opens it. A failure to create the folder or
// to write the file is shown to the user and gives false.
bool _show_in_browser(const QString& html_text, const QString& prefix, const QString& name, QWidget* parent) {
    QString file, err;
    try {
        file = QDir(make_temp_dir(prefix)).filePath(ps::_safe(name) + QStringLiteral(".html"));
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    // The default browser is not ours to lock down: the page carries its own policy.
    if (err.isEmpty() && !save_bytes(file, hp::lock_page(html_text).toUtf8(), &err) && err.isEmpty())
        err = QStringLiteral("書き込みエラー");
    if (!err.isEmpty()) {
        prompter().error(parent, kOut, QStringLiteral("保存できませんでした。\n") + err);
        return false;
    }
    // A file URL with every special character encoded: "#" and "%" in a name must survive.
    prompter().open_url(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    return true;
}

// False means either that the user cancelled, which shows nothing, or that writing failed, which
// shows the reason.
bool save_report_html(QWidget* parent, const QString& report_html, const QString& title) {
    const QString name = ps::_safe(ps::tool_name(parent)) + QStringLiteral(".html");
    QString path = prompter().save_file(parent, title, name, QStringLiteral("HTML (*.html)"));
    if (path.isEmpty()) return false;
    // "report" becomes "report.html", while a name that already has a suffix, such as
    // "report.htm", stays as typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".html");
    QString err;
    if (!save_bytes(path, ps::apply(report_html).toUtf8(), &err)) {
        prompter().error(parent, title, QStringLiteral("保存できませんでした。\n") + err);
        return false;
    }
    return true;
}

// The entries of the tool window's case list, in order. Empty when there is no parent, when its
// window is not a ToolWindow or when it has no such list.
QStringList _data_names(QWidget* parent) {
    QStringList out;
    if (!parent) return out;
    auto* tw = dynamic_cast<ToolWindow*>(parent->window());
    if (!tw) return out;
    if (QComboBox* cb = tw->cb_case())
        for (int i = 0; i < cb->count(); ++i) out << cb->itemText(i);
    return out;
}

// Puts an invisible marker at the start of the heading that belongs to each title. Titles are
// looked for in list order, and each search starts behind the previous marker, so two equal titles
// go to two successive headings. A title that is not found leaves the position unchanged and gets
// no marker.
QString _mark_data(const QString& html_text, const QStringList& titles) {
    // Captures the tag name, its attributes and the text up to the next tag. A heading that begins
    // with a nested tag therefore has empty text and is skipped below.
    static const QRegularExpression candidate(QStringLiteral("<(h[1-4]|div)(?=[\\s>/])([^>]*)>([^<]*)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression body(QStringLiteral("<body"), QRegularExpression::CaseInsensitiveOption);
    QString html = html_text;
    const auto b = body.match(html);
    // Starts at the body so that text in the head, such as the style sheet, is not searched.
    qsizetype pos = b.hasMatch() ? b.capturedStart() : 0;
    for (int i = 0; i < titles.size(); ++i) {
        const QString t = titles[i].trimmed();
        if (t.isEmpty()) continue;
        // The report writers escape with the one report escape (quotes included); a writer that
        // left quotes bare is matched too.
        const QString esc = html_escape(t);
        QString bare = t;
        // The ampersand is replaced first; otherwise the & of a new "&lt;" would be escaped again.
        bare.replace('&', QLatin1String("&amp;")).replace('<', QLatin1String("&lt;")).replace('>', QLatin1String("&gt;"));
        auto it = candidate.globalMatch(html, pos);
        while (it.hasNext()) {
            const auto m = it.next();
            // h1 to h4 count as they are, a div just when its attributes contain "ttl".
            if (m.captured(1).compare(QLatin1String("div"), Qt::CaseInsensitive) == 0 &&
                !m.captured(2).contains(QLatin1String("ttl")))
                continue;
            const QString own = m.captured(3).trimmed();
            if (own.isEmpty()) continue;
            // Start and end matches allow for numbering or additions around the title: "A-1" fits
            // a heading "1. A-1".
            auto fits = [&](const QString& x) { return own == x || own.startsWith(x) || own.endsWith(x); };
            if (!fits(esc) && !fits(bare)) continue;
            const QString span = marker_span(i);
            html.insert(m.capturedStart(3), span);
            // The opening tag now lies behind pos, so the same heading cannot be matched for the
            // next title. The iterator still works on the old text, which is why the loop ends
            // here and a new search begins.
            pos = m.capturedStart(3) + span.size();
            break;
        }
    }
    return html;
}

namespace {

// Sets *written to whether the file could be saved, so the caller names the log file to the user
// just when it exists.
void write_print_log(const QString& display, const QString& error, const QStringList& log, bool* written) {
    const QString text = QStringLiteral("プリンター：") + display + "\n" + QStringLiteral("エラー：") + error + "\n\n" +
                         log.join('\n') + "\n\n";
    *written = save_bytes(print_log_path(), text.toUtf8());
}

}  // namespace

// Settings are read once into s0 and used for the whole run. The ways out after the browser
// shortcut copy the log to last_log(), whether printing succeeds, is cancelled or fails with a
// std::exception.
void output(QWidget* parent, const QString& report_html, const QString& prefix, const QString& name_in) {
    const ojson s0 = ps::load();
    const QString name = name_in.isEmpty() ? ps::tool_name(parent) : name_in;
    const QString page = ps::_with_title(ps::apply(report_html, s0), name);
    const QString stored = QString::fromStdString(get_string(s0, "printer"));
    // Cleared before the browser shortcut, so that path does not leave the log of an earlier
    // output behind.
    last_log().clear();
    // Printing goes through the Windows print dialog; elsewhere (no such dialog, Qt's would ask
    // for a .prn file) the finished page opens in the browser. An installed print dialog stands
    // in for the Windows one.
    if (stored.isEmpty() || (!platform::is_windows() && !dialog_fn())) {
        _show_in_browser(page, prefix, name, parent);
        return;
    }
    QString display = stored == QStringLiteral("*") ? ps::DEFAULT_PRN : stored;
    auto log = std::make_shared<hp::Log>();
    std::unique_ptr<hp::Busy> busy;
    auto finish_log = [&] { last_log() = log->lines(); };
    try {
        QString pdf;
        // The lookup uses the finished page, settings and title included, so a changed setting
        // gives a different page to look up.
        if (auto cached = hp::_cached_pdf(page)) {
            log->append(QStringLiteral("PDF（作成済みを使用）：") + *cached);
            pdf = *cached;
        } else {
            const QDir dir(make_temp_dir(QStringLiteral("torvi_print_")));
            const QString base = ps::_safe(name);
            busy = std::make_unique<hp::Busy>(parent, kOut + QStringLiteral("中"), name + QStringLiteral("\n計算書を作成中…"));
            const bool made = hp::_make_pdf(*busy, page, dir.filePath(base + ".html"), dir.filePath(base + ".pdf"), log);
            // The progress window is closed before the print dialog or a question appears.
            busy->close_busy();
            busy.reset();
            if (!made) {
                finish_log();
                return;
            }
            pdf = dir.filePath(base + ".pdf");
        }
        // The page count goes to the print dialog, so the PDF has to exist before the dialog
        // opens.
        const int n = PdfDoc::open(pdf)->page_count();

        std::optional<hp::PrintRequest> req;
        bool dialog_failed = false;
        // A failing dialog does not end the output: it is logged, and after a plain yes/no
        // question the job goes to the stored printer with a default request.
        try {
            req = dialog_fn() ? dialog_fn()(parent, stored, n) : hp::print_dialog(parent, stored, n);
        } catch (const std::exception& e) {
            dialog_failed = true;
            log->append(QStringLiteral("印刷ダイアログ：") + QString::fromUtf8(e.what()));
        }
        if (dialog_failed) {
            if (!prompter().ask_yes_no(parent, kOut, QStringLiteral("印刷しますか？（") + display + QStringLiteral("）"))) {
                finish_log();
                return;
            }
            req = hp::PrintRequest{};
            req->printer = stored;
        }
        // No request without an exception means the user cancelled the dialog.
        if (!req) {
            finish_log();
            return;
        }
        if (!req->printer.isEmpty()) display = req->printer == QStringLiteral("*") ? ps::DEFAULT_PRN : req->printer;

        QString to_file;
        if (req->to_file) {
            to_file = prompter().save_file(parent, QStringLiteral("ファイルへ出力"), ps::_safe(name) + ".prn",
                                           QStringLiteral("印刷ファイル (*.prn);;すべて (*.*)"));
            if (to_file.isEmpty()) {
                // Cancelling the file choice gives up the device context held by the request, as
                // nothing will be printed with it.
                req->hdc.reset();
                finish_log();
                return;
            }
        }
        if (!req->printer.isEmpty()) {
            // The current default printer is stored as "*", not by name. If the default is "P1"
            // and "P1" is picked, keep is "*"; with "*" already stored nothing is written.
            const QString keep = req->printer == hp::_default_printer() ? QStringLiteral("*") : req->printer;
            if (keep != stored) {
                ojson s = s0;
                s["printer"] = keep.toStdString();
                QString err;
                // Failing to remember the printer is logged and reported, but printing goes on.
                if (!ps::save(s, &err)) {
                    log->append(QStringLiteral("出力設定を保存できませんでした：") + err);
                    prompter().warning(parent, kOut, QStringLiteral("出力設定を保存できませんでした。\n") + err);
                }
            }
        }

        busy = std::make_unique<hp::Busy>(parent, kOut + QStringLiteral("中"), name + QStringLiteral("\n印刷の準備中…"));
        // The plain pointer is for the progress callback; busy keeps the object alive until
        // print_pdf has returned.
        hp::Busy* b = busy.get();
        hp::print_pdf(pdf, req->printer.isEmpty() ? stored : req->printer, name, req->hdc, req->pages, req->copies,
                      req->collate, to_file, get_number(s0, "dpi", 200), [b, name](int k, int total) {
                          return b->set(name + QStringLiteral("\n出力中　%1 / %2 ページ").arg(k).arg(total));
                      });
        busy->close_busy();
        finish_log();
    } catch (const std::exception& e) {
        // Closed first so that the progress window does not stand over the question below.
        if (busy) busy->close_busy();
        finish_log();
        const QString error = QString::fromUtf8(e.what());
        bool written = false;
        write_print_log(display, error, log->lines(), &written);
        const QString joined = log->lines().join('\n');
        // The message holds the last 700 characters of the log at most; the log file gets all of
        // it.
        QString q = QStringLiteral("プリンターに出力できませんでした。\n") + error + "\n\n" + joined.right(700) + "\n\n";
        if (written) q += QStringLiteral("詳細：") + print_log_path() + "\n\n";
        q += QStringLiteral("ブラウザで表示しますか？");
        if (prompter().ask_yes_no(parent, kOut, q)) _show_in_browser(page, prefix, name, parent);
    }
}

// Tries the built-in viewer, then a browser window with its own profile, then the default browser.
// The HTML file is written before any of them, so each fallback has a page to open.
void preview(QWidget* parent, const QString& report_html, const QString& prefix) {
    const QString name = ps::tool_name(parent);
    const QString page = ps::_with_title(ps::apply(report_html), name);
    const QStringList names = _data_names(parent);
    QString marked = page;
    if (!names.isEmpty()) {
        QStringList titles;
        for (const QString& n : names) {
            // Cuts the list number off: in "1. Foo" the separator is at 1, so the title starts at
            // 3 and is "Foo". Later ". " pairs remain part of the title.
            const int at = int(n.indexOf(QStringLiteral(". ")));
            titles << (at >= 0 ? n.mid(at + 2) : n);
        }
        marked = _mark_data(page, titles);
    }
    QString hpath, err;
    QString dir;
    try {
        dir = make_temp_dir(prefix + QStringLiteral("preview_"));
        hpath = QDir(dir).filePath(ps::_safe(name) + ".html");
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    if (err.isEmpty() && !save_bytes(hpath, hp::lock_page(marked).toUtf8(), &err) && err.isEmpty())
        err = QStringLiteral("書き込みエラー");
    if (!err.isEmpty()) {
        prompter().error(parent, QStringLiteral("プレビュー"), QStringLiteral("保存できませんでした。\n") + err);
        return;
    }
    if (PdfViewer::available()) {
        try {
            const QString pdf = QDir(dir).filePath(ps::_safe(name) + ".pdf");
            hp::Busy busy(parent, QStringLiteral("プレビュー"), name + QStringLiteral("\nプレビューを作成中…"));
            // The unmarked page is passed too; output() looks for a finished PDF by that form,
            // without the markers.
            const bool made = hp::_make_pdf(busy, marked, hpath, pdf, nullptr, page);
            busy.close_busy();
            // A false result ends the preview here, whereas an exception goes on to the browser.
            if (!made) return;
            // The print action holds its own copies, because the viewer stays open after this
            // function returns. It passes the original report, so output() applies the settings in
            // force at that time.
            auto* v = new PdfViewer(parent, pdf, QStringLiteral("プレビュー - ") + name,
                                    [report_html, prefix, name](QWidget* w) { output(w, report_html, prefix, name); },
                                    names);
            v->show();
            return;
        } catch (...) {
            // falls back to the browser without a message
        }
    }
    const QString url = QUrl::fromLocalFile(QFileInfo(hpath).absoluteFilePath()).toString(QUrl::FullyEncoded);
    // The browser gets a profile of its own in the report's folder, as the conversion does, never
    // the user's: the report page must not reach the user's sessions and stored data. The folder
    // stays with the report, since the browser outlives this call.
    // It is locked down as the conversion is.
    const QString profile = QDir(dir).filePath(QStringLiteral("browser_profile"));
    const bool locked = hp::lock_profile(profile);
    // When the profile could not be locked the list is empty, and the page goes to the default
    // browser at the end.
    for (const QString& browser : locked ? hp::_browser_list() : QStringList()) {
        QStringList args{QStringLiteral("--app=") + url, QStringLiteral("--window-size=900,1000"),
                         QStringLiteral("--user-data-dir=") + QDir::toNativeSeparators(profile),
                         QStringLiteral("--no-first-run"), QStringLiteral("--no-default-browser-check")};
        args << hp::lockdown_switches();
        // Chromium-based browsers refuse to start as root with their sandbox on.
        if (platform::running_as_root()) args << QStringLiteral("--no-sandbox");
        QProcess p;
        p.setProgram(browser);
        p.setArguments(args);
        p.setStandardInputFile(QProcess::nullDevice());
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        // Detached, so the browser goes on running without this process. The first one that starts
        // ends the search.
        if (p.startDetached()) return;
    }
    prompter().open_url(QUrl::fromLocalFile(QFileInfo(hpath).absoluteFilePath()));
}

}  // namespace torvi::report_output
