#pragma once
#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "core/data_file.h"

class QWidget;

namespace torvi::print_settings {

// The per-PC print settings record (print.json), shared by every tool and tool process.
// Keys in this order: font, scale, paper, orient, top, bottom, left, right, avoid_break,
// case_break, header, printer, dpi.
const ojson& DEFAULT();
// Paper sizes offered, the printing resolutions offered and the families offered first.
const QStringList& PAPERS();
const QStringList& DPIS();
const QStringList& FONTS();
// The fallback families written after the chosen one: the gothic list for a family whose name
// holds "ゴシック" or "メイリオ", else the mincho list.
QString FALLBACK(const QString& family);
extern const QString FALLBACK_MINCHO;
extern const QString FALLBACK_GOTHIC;
// The two fixed entries of the printer list: stored printer "" and "*".
extern const QString BROWSER;
extern const QString DEFAULT_PRN;

// The print.json file in the settings folder.
QString settings_path();
// The defaults with every key of print.json laid over them; keys the program does not use are
// kept. A known key whose stored value has the wrong type keeps its default. A missing or
// unreadable file gives the defaults.
ojson load();
// Writes the whole record (settings folder created when missing). False, with the reason in
// *error, when the file could not be written.
bool save(const ojson& s, QString* error = nullptr);

// The style sheet for the settings (read from print.json when not given).
QString css(const std::optional<ojson>& s = std::nullopt);
// The finished report page: style sheet before </head>, judgement-limit note and header after
// <body>.
QString apply(const QString& html_text, const std::optional<ojson>& s = std::nullopt);
// The page with its first title element replaced by the escaped report document name (or one
// inserted after <head>).
QString _with_title(const QString& html_text, const QString& name);
// The report document name of the tool window that holds `parent`.
QString tool_name(QWidget* parent);
// The document name made usable as a file name.
QString _safe(const QString& name);

// The judgement-limit note for reports (judge::note() unless a provider is set, as tests do);
// empty while the limit is 1.00. Any failure counts as an empty note.
void set_judge_note_provider(std::function<QString()> provider);
QString judge_note();

// The output settings dialog "出力設定". True when OK saved the settings.
bool dialog(QWidget* parent);

// Installed families of the dialog's font list: members of FONTS that are installed, in FONTS
// order (all of them when none is), then the other families sorted, without "@" names, at most
// 200 of those.
QStringList font_choices(const QStringList& installed);

// The shortest text of a number ("100", "20", "12.5").
QString short_number(double v);

}  // namespace torvi::print_settings
