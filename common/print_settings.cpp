/*
 * Turns the stored print settings into CSS and page text for HTML reports, and lets the user edit
 * them in a modal dialog. The record is a JSON object in print.json; load() runs it through
 * normalised(), so later code finds every known key with a value of the expected kind. css()
 * builds the page rules from such a record, and apply() inserts them into a report together with
 * the header and the judge note. dialog() loads the record, fills its widgets from it and writes a
 * changed copy back through save(). The one piece of mutable shared state is the judge note
 * provider, which is reached under a mutex.
 */
#include "common/print_settings.h"

#include "common/conditions/judge.h"

#include <cmath>
#include <mutex>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>

#include "common/html_pdf.h"
#include "common/prompter.h"
#include "common/tool_window.h"
#include "core/numbers.h"
#include "core/settings_dir.h"
#include "core/text.h"

namespace torvi::print_settings {

// Both lists are finished CSS: names already quoted, the generic family last. css() pastes them in
// after the chosen family without further quoting, so a new entry needs its own quotes.
const QString FALLBACK_MINCHO = QStringLiteral("\"MS Mincho\",\"Yu Mincho\",\"Hiragino Mincho ProN\",serif");
const QString FALLBACK_GOTHIC =
    QStringLiteral("\"MS Gothic\",\"Yu Gothic\",\"Meiryo\",\"Hiragino Sans\",sans-serif");
// These two labels also serve as keys. dialog() compares the chosen printer text with them to
// decide between "" (browser), "*" (default printer) and a printer name, so the same constants
// must be used for filling the box and for reading it.
const QString BROWSER = QStringLiteral("ブラウザで表示して印刷（従来どおり）");
const QString DEFAULT_PRN = QStringLiteral("通常使うプリンター（Windows の既定）");

// Besides giving the defaults, the values fix the kind each key must have, since same_kind()
// compares stored values with them. Giving a key a default of another kind would make normalised()
// discard the values users have already saved for it.
const ojson& DEFAULT() {
    static const ojson d = [] {
        ojson j = ojson::object();
        j["font"] = "ＭＳ 明朝";
        j["scale"] = 100;
        j["paper"] = "A4";
        j["orient"] = "縦";
        j["top"] = 20.0;
        j["bottom"] = 15.0;
        j["left"] = 15.0;
        j["right"] = 15.0;
        j["avoid_break"] = true;
        j["case_break"] = true;
        j["header"] = "";
        j["printer"] = "*";
        j["dpi"] = 200;
        return j;
    }();
    return d;
}

const QStringList& PAPERS() {
    static const QStringList p{"A4", "A3", "B5", "B4", "Letter"};
    return p;
}
// Kept as text because they fill a combo box; dialog() parses the chosen one back to a number
// before saving.
const QStringList& DPIS() {
    static const QStringList p{"150", "200", "300"};
    return p;
}
// The order matters: font_choices() offers the installed ones in this order, ahead of the other
// fonts.
const QStringList& FONTS() {
    static const QStringList p{"ＭＳ 明朝", "ＭＳ ゴシック", "游明朝", "游ゴシック", "BIZ UD明朝",
                               "BIZ UDゴシック", "メイリオ", "ＭＳ Ｐ明朝", "ＭＳ Ｐゴシック"};
    return p;
}

// Chosen by a piece of the name: "游ゴシック" contains ゴシック and gets the Gothic list, while a family
// matching neither word, such as "Arial", gets the Mincho list and so ends in serif.
QString FALLBACK(const QString& family) {
    return family.contains(QStringLiteral("ゴシック")) || family.contains(QStringLiteral("メイリオ"))
               ? FALLBACK_GOTHIC
               : FALLBACK_MINCHO;
}

namespace {

// A stored value keeps its place only when it has the default's kind: a number for a number
// (a boolean is not one), a boolean for a boolean, a text for a text.
bool same_kind(const ojson& stored, const ojson& def) {
    // Integers and floats count as one kind, so a stored 20 is accepted where the default is 20.0.
    // It keeps its integer form, and stored_number() then writes it as "20".
    if (def.is_number()) return stored.is_number();
    if (def.is_boolean()) return stored.is_boolean();
    if (def.is_string()) return stored.is_string();
    return true;
}

// The record with every known key of the right kind (wrong ones back to their defaults);
// unknown keys stay.
ojson normalised(const ojson& s) {
    // Starting from the defaults fills in keys the stored record lacks, and a record that is not
    // an object at all yields the plain defaults. For example {"scale":"90","x":1} gives scale
    // 100, because a text is not a number, and keeps x as 1.
    ojson out = DEFAULT();
    if (!s.is_object()) return out;
    for (auto it = s.begin(); it != s.end(); ++it) {
        auto d = DEFAULT().find(it.key());
        if (d != DEFAULT().end() && !same_kind(it.value(), *d)) continue;
        out[it.key()] = it.value();
    }
    return out;
}

QString str(const ojson& s, const char* key) { return QString::fromStdString(get_string(s, key, get_string(DEFAULT(), key))); }

// A number as stored: a whole number written without a point, a float in its shortest form
// with ".0" for whole values (20.0 stays "20.0").
QString stored_number(const ojson& s, const char* key) {
    auto it = s.find(key);
    // The type is checked here as well, so a record that has not been through normalised() still
    // gives a number.
    const ojson& v = (it != s.end() && it->is_number()) ? *it : DEFAULT().at(key);
    if (v.is_number_integer()) return QString::number(v.get<long long>());
    if (v.is_number_unsigned()) return QString::number(v.get<unsigned long long>());
    return QString::fromStdString(float_text(v.get<double>()));
}

// A family name that cannot leave its CSS string: quotes, backslashes, markup and rule
// characters and control characters are dropped.
QString css_family(const QString& family) {
    QString out;
    for (QChar c : family) {
        if (c == '"' || c == '\'' || c == '\\' || c == '<' || c == '>' || c == ';' || c == '{' ||
            c == '}' || c == '/' || c.category() == QChar::Other_Control)
            continue;
        out += c;
    }
    out = out.trimmed();
    // A name made up only of dropped characters or spaces ends up empty, and the default font
    // takes its place, so the CSS string is not left blank.
    return out.isEmpty() ? QString::fromStdString(DEFAULT().at("font").get<std::string>()) : out;
}

// A paper keyword for the page rule: letters and digits only, else A4.
QString css_paper(const QString& paper) {
    // "Letter" passes, while "A4 landscape" fails on its space and becomes A4. This matters
    // because css() adds the orientation itself after the keyword.
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9]{1,16}$"));
    return ok.match(paper).hasMatch() ? paper : QStringLiteral("A4");
}

// Guards note_provider(). Both are function-local statics, created at first use, so a provider can
// be registered while other static objects are still being initialised.
std::mutex& note_mutex() {
    static std::mutex m;
    return m;
}
std::function<QString()>& note_provider() {
    static std::function<QString()> p;
    return p;
}

}  // namespace

QString settings_path() { return settings_file(QStringLiteral("print.json")); }

// Any exception while reading leads to the defaults, so callers need no error handling and receive
// a complete record in either case.
ojson load() {
    try {
        return normalised(read_json_file(settings_path()));
    } catch (...) {
        return DEFAULT();
    }
}

// Writes the record as given, without normalising it; wrong kinds are sorted out on the next
// load(). On failure it returns false and, when error is not null, leaves a message there for the
// user.
bool save(const ojson& s, QString* error) {
    if (!ensure_settings_dir()) {
        if (error) *error = QStringLiteral("設定フォルダーを作成できません：") + settings_dir();
        return false;
    }
    try {
        write_json_file(settings_path(), s, 1);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
}

// Without a given record the saved settings are read from disk on each call. A given record is
// normalised too, so a partial one is enough: the keys it lacks take their defaults.
QString css(const std::optional<ojson>& given) {
    const ojson s = normalised(given ? *given : load());
    const QString paper = css_paper(str(s, "paper"));
    const QString orient = str(s, "orient") == QStringLiteral("横") ? "landscape" : "portrait";
    // The CSS shorthand runs clockwise: top, right, bottom, left. This differs from the dialog's
    // order of top, bottom, left, right. The defaults give "20.0mm 15.0mm 15.0mm 15.0mm".
    const QString margin = stored_number(s, "top") + "mm " + stored_number(s, "right") + "mm " +
                           stored_number(s, "bottom") + "mm " + stored_number(s, "left") + "mm";
    const QString family = css_family(str(s, "font"));
    double scale = get_number(s, "scale", 100);
    // Zero is taken as not set and becomes 100; without this line the clamp would turn it into 50.
    // The clamp is wider than the dialog's spin box (60 to 160), so a stored 180 still takes
    // effect as zoom 1.8.
    if (scale == 0) scale = 100;
    scale = std::clamp(scale, 50.0, 200.0);

    QStringList lines;
    lines << "@page { size: " + paper + " " + orient + "; margin: " + margin + "; }";
    // A named page: content whose own style selects the page "land" is printed landscape whatever
    // orientation the settings hold, with the same paper and margins.
    lines << "@page land { size: " + paper + " landscape; margin: " + margin + "; }";
    lines << "html body { margin: 0 !important; }";
    // On paper the @page margins do the work, so the body has none; on screen it gets 8mm instead.
    // Both rules are !important with equal specificity, so this one must come after the zero
    // margin to win.
    lines << "@media screen { html body { margin: 8mm !important; } }";
    lines << "body, body * { font-family: \"" + family + "\", " + FALLBACK(family) + " !important; }";
    lines << "body { zoom: " + QString::fromStdString(float_text(scale / 100.0)) + "; }";
    if (get_bool(s, "avoid_break", true))
        lines << "table, svg, pre, .blk, .grp, .ld, .fig, tr, h3, h4 { page-break-inside: avoid; "
                 "break-inside: avoid; } h2, h3, h4 { page-break-after: avoid; break-after: avoid; }";
    // The + selector matches only a case that directly follows another case, so the first one does
    // not start a new page.
    if (get_bool(s, "case_break", true))
        lines << ".case + .case, .blk.case + .blk.case { page-break-before: always; break-before: page; }";
    return lines.join('\n');
}

// Replaces the earlier provider; an empty function brings judge_note() back to judge::note().
void set_judge_note_provider(std::function<QString()> provider) {
    std::lock_guard<std::mutex> g(note_mutex());
    note_provider() = std::move(provider);
}

QString judge_note() {
    // The provider is copied under the lock and called after its release. A provider that itself
    // calls set_judge_note_provider() would otherwise deadlock, because std::mutex is not
    // recursive.
    std::function<QString()> p;
    {
        std::lock_guard<std::mutex> g(note_mutex());
        p = note_provider();
    }
    if (!p) return judge::note();
    try {
        return p();
    } catch (...) {
        // A provider that throws yields an empty note, which apply() leaves out, so the report is
        // still produced.
        return {};
    }
}

// Works on a copy of the text by plain string search, not by parsing the HTML. The settings are
// resolved once at the top, so the style and the header come from the same record even if the file
// changes meanwhile.
QString apply(const QString& html_text, const std::optional<ojson>& given) {
    const ojson s = normalised(given ? *given : load());
    QString html = html_text;
    const QString style = QStringLiteral("<style>/* 出力設定 */\n") + css(s) + QStringLiteral("\n</style>");
    // Placed just before the closing head tag, the style follows the report's own head styles and
    // wins over them at equal specificity and importance. Text without that tag gets the style at
    // its very start.
    const int head_end = int(html.indexOf(QStringLiteral("</head>")));
    if (head_end >= 0) html.insert(head_end, style);
    else html.prepend(style);

    const QString body = QStringLiteral("<body>");
    const QString header = str(s, "header").trimmed();
    if (!header.isEmpty()) {
        // The header needs a literal <body> tag without attributes; otherwise it is left out and
        // the rest of the text is unaffected.
        const int at = int(html.indexOf(body));
        if (at >= 0)
            html.insert(at + body.size(), "<div style=\"text-align:right;font-size:9pt;margin-bottom:2mm\">" +
                                              html_escape(header) + "</div>");
    }
    // The note goes in at the same point as the header, directly after the body tag, and so pushes
    // the header down: the note ends up above it. Swapping the two blocks would swap them on the
    // page.
    const QString note = judge_note();
    if (!note.isEmpty()) {
        const int at = int(html.indexOf(body));
        if (at >= 0)
            html.insert(at + body.size(),
                        "<div style=\"font-size:9pt;margin-bottom:2mm\">" + html_escape(note) + "</div>");
    }
    return html;
}

// Replaces the first title element, or adds one right after <head> when there is no complete
// title. With neither tag present the text comes back unchanged.
QString _with_title(const QString& html_text, const QString& name) {
    const QString element = "<title>" + html_escape(name) + "</title>";
    QString html = html_text;
    const int open = int(html.indexOf(QStringLiteral("<title>")));
    if (open >= 0) {
        const int close = int(html.indexOf(QStringLiteral("</title>"), open));
        if (close >= 0) {
            // The 8 is the length of "</title>", so the whole element is replaced. In
            // "<title>a</title>" at position 0, close is 8 and 8 + 8 - 0 covers all 16 characters.
            html.replace(open, close + 8 - open, element);
            return html;
        }
    }
    const int head = int(html.indexOf(QStringLiteral("<head>")));
    if (head >= 0) html.insert(head + 6, element);
    return html;
}

// Tries the names in order: the base name of the tool window's file, then the part of the window
// title after the last " - ", then a fixed default. Blank results fall through to the next choice.
QString tool_name(QWidget* parent) {
    if (!parent) return QStringLiteral("計算書");
    QWidget* win = parent->window();
    if (auto* tw = dynamic_cast<ToolWindow*>(win)) {
        const QString p = tw->path();
        if (!p.isEmpty()) {
            // completeBaseName() removes only the last suffix, so "a.b.json" gives "a.b".
            const QString base = QFileInfo(p).completeBaseName().trimmed();
            if (!base.isEmpty()) return base;
        }
    }
    const QString title = win->windowTitle();
    const int at = int(title.lastIndexOf(QStringLiteral(" - ")));
    if (at >= 0) {
        const QString tail = title.mid(at + 3).trimmed();
        if (!tail.isEmpty()) return tail;
    }
    return QStringLiteral("計算書");
}

// Replaces the characters Windows forbids in file names, so "a/b:c" becomes "a_b_c". A name that
// is blank after trimming becomes the default one.
QString _safe(const QString& name) {
    QString out = name;
    for (QChar& c : out)
        if (QStringLiteral("\\/:*?\"<>|").contains(c)) c = '_';
    out = out.trimmed();
    return out.isEmpty() ? QStringLiteral("計算書") : out;
}

QString short_number(double v) { return QString::fromStdString(fmt_g(v, 15)); }

QStringList font_choices(const QStringList& installed) {
    QStringList out;
    for (const QString& f : FONTS())
        if (installed.contains(f)) out << f;
    // When none of the preferred fonts is installed, all of them are offered anyway, so the list
    // does not begin empty.
    if (out.isEmpty()) out = FONTS();
    QStringList others;
    // On Windows a leading @ marks the variant of a font for vertical writing, which is of no use
    // here. The remaining fonts are sorted first and then cut to 200, so the cut falls at the end
    // of the sort order.
    for (const QString& f : installed)
        if (!f.startsWith('@') && !FONTS().contains(f) && !others.contains(f)) others << f;
    others.sort();
    out += others.mid(0, 200);
    return out;
}

// ---- The output settings dialog --------------------------------------------------------------

namespace {

QLabel* grey(const QString& text) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(QStringLiteral("color:#666;"));
    return l;
}

QSpinBox* spin(int lo, int hi, int step, int chars) {
    auto* s = new QSpinBox;
    s->setRange(lo, hi);
    s->setSingleStep(step);
    s->setMinimumWidth(s->fontMetrics().horizontalAdvance(QString(chars + 3, '0')));
    return s;
}

// Rounds for display only: a margin of 12.5 is shown as 13. The Shown records in dialog() keep the
// exact value.
int number_or(const ojson& s, const char* key) {
    return int(std::lround(get_number(s, key, get_number(DEFAULT(), key, 0))));
}

}  // namespace

// Returns true only when OK was pressed and the file was written. The widgets live in layouts
// owned by dlg, which is on the stack, so they are destroyed with it. The handlers capture locals
// by reference, which holds because exec() returns before those locals end.
bool dialog(QWidget* parent) {
    ojson s = load();
    QDialog dlg(parent ? parent->window() : nullptr);
    dlg.setWindowTitle(QStringLiteral("出力設定"));
    dlg.setModal(true);
    auto* grid = new QGridLayout(&dlg);
    grid->setContentsMargins(14, 14, 14, 14);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    int row = 0;
    auto section = [&](const QString& text) {
        auto* l = new QLabel(text);
        QFont f = l->font();
        f.setBold(true);
        f.setPointSize(10);
        l->setFont(f);
        if (row > 0) l->setContentsMargins(0, 6, 0, 0);
        grid->addWidget(l, row++, 0, 1, 2);
    };
    // Fills column 0 without advancing row; the line() or box that follows fills column 1 and
    // moves on. A label without such a partner would share its cell with the next one.
    auto label = [&](const QString& text) {
        auto* l = new QLabel(text);
        l->setContentsMargins(0, 3, 0, 3);
        grid->addWidget(l, row, 0, Qt::AlignLeft);
    };
    auto line = [&](std::initializer_list<QWidget*> ws) {
        auto* box = new QHBoxLayout;
        box->setContentsMargins(0, 0, 0, 0);
        for (QWidget* w : ws) box->addWidget(w);
        box->addStretch(1);
        grid->addLayout(box, row++, 1);
    };

    section(QStringLiteral("文字"));
    label(QStringLiteral("文字フォント"));
    auto* font = new QComboBox;
    font->setObjectName("font");
    font->setEditable(true);
    font->addItems(font_choices(QFontDatabase::families()));
    font->setMinimumContentsLength(24);
    line({font});
    label(QStringLiteral("文字の大きさ"));
    auto* scale = spin(60, 160, 5, 6);
    scale->setObjectName("scale");
    line({scale, grey(QStringLiteral("%（100＝標準）"))});
    auto* sample = new QLabel(QStringLiteral("計算書の表示例 ABC 123 ＝ 0.87 ＜ 1.00 OK"));
    sample->setObjectName("sample");
    sample->setStyleSheet(QStringLiteral("background:white;border:1px solid #888;padding:4px 6px;"));
    sample->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(sample, row++, 0, 1, 2);
    grid->setRowMinimumHeight(row, 8);

    section(QStringLiteral("用紙・余白"));
    label(QStringLiteral("用紙サイズ"));
    auto* paper = new QComboBox;
    paper->setObjectName("paper");
    paper->addItems(PAPERS());
    paper->setMinimumContentsLength(8);
    line({paper});
    label(QStringLiteral("印刷の向き"));
    auto* portrait = new QRadioButton(QStringLiteral("縦"));
    auto* landscape = new QRadioButton(QStringLiteral("横"));
    portrait->setObjectName("portrait");
    landscape->setObjectName("landscape");
    auto* orient_group = new QButtonGroup(&dlg);
    orient_group->addButton(portrait);
    orient_group->addButton(landscape);
    line({portrait, landscape, grey(QStringLiteral("（計算図表・諸元表などは常に横）"))});
    label(QStringLiteral("余白"));
    QSpinBox* margins[4];
    const char* margin_keys[4] = {"top", "bottom", "left", "right"};
    const QString margin_names[4] = {"上", "下", "左", "右"};
    {
        auto* box = new QHBoxLayout;
        box->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < 4; ++i) {
            box->addWidget(new QLabel(margin_names[i]));
            margins[i] = spin(0, 50, 1, 5);
            margins[i]->setObjectName(margin_keys[i]);
            box->addWidget(margins[i]);
        }
        box->addWidget(grey(QStringLiteral("mm")));
        box->addStretch(1);
        grid->addLayout(box, row++, 1);
    }

    section(QStringLiteral("ページ割"));
    auto* avoid = new QCheckBox(QStringLiteral("表・図・計算のまとまりの途中で改ページしない"));
    avoid->setObjectName("avoid_break");
    grid->addWidget(avoid, row++, 0, 1, 2);
    auto* cbreak = new QCheckBox(QStringLiteral("検討データごとに改ページする"));
    cbreak->setObjectName("case_break");
    grid->addWidget(cbreak, row++, 0, 1, 2);
    label(QStringLiteral("ヘッダー（物件名など）"));
    auto* header = new QLineEdit;
    header->setObjectName("header");
    header->setMinimumWidth(header->fontMetrics().horizontalAdvance(QString(30, '0')));
    line({header});

    section(QStringLiteral("出力先"));
    label(QStringLiteral("プリンター"));
    auto* printer = new QComboBox;
    printer->setObjectName("printer");
    printer->addItem(BROWSER);
    printer->addItem(DEFAULT_PRN);
    printer->addItems(html_pdf::list_printers());
    printer->setMinimumContentsLength(40);
    line({printer});
    label(QStringLiteral("出力の解像度"));
    auto* dpi = new QComboBox;
    dpi->setObjectName("dpi");
    dpi->addItems(DPIS());
    dpi->setMinimumContentsLength(6);
    line({dpi, grey(QStringLiteral("dpi（低いほど出力が速い。300＝従来の画質）"))});
    auto* note = grey(QStringLiteral(
        "※ 設定は全ツール共通です。プリンターを選ぶと、ツールバーの「出力」で印刷画面を開きます（このプリンターを初期選択）。"
        "「ブラウザで表示して印刷」はブラウザの印刷（PDF 保存）で反映されます。"));
    note->setWordWrap(true);
    note->setMaximumWidth(520);
    grid->addWidget(note, row++, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 12, 0, 0);
    buttons->addStretch(1);
    auto* reset = new QPushButton(QStringLiteral("初期値に戻す"));
    auto* ok = new QPushButton(QStringLiteral("OK"));
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"));
    ok->setDefault(true);
    buttons->addWidget(reset);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, row++, 0, 1, 2);

    auto refresh_sample = [=] {
        QFont f(font->currentText());
        // At 85% this gives 8 points, as the fraction is cut off.
        f.setPointSize(std::max(6, int(10.0 * scale->value() / 100.0)));
        sample->setFont(f);
    };
    QObject::connect(font, &QComboBox::currentTextChanged, &dlg, refresh_sample);
    QObject::connect(scale, &QSpinBox::valueChanged, &dlg, refresh_sample);

    // A stored number a spin box cannot show (a fraction, or beyond its range) is kept when its
    // box is left as it was shown.
    struct Shown {
        double stored = 0;
        int shown = 0;
    };
    Shown shown_scale, shown_margins[4];
    auto show_number = [&](QSpinBox* box, const ojson& v, const char* key, Shown& keep) {
        // setValue() limits the number to the box's range, so the value is read back from the box
        // for comparison on OK. A stored scale of 180 is shown as 160 and recorded as {180, 160}.
        box->setValue(number_or(v, key));
        keep = {get_number(v, key, get_number(DEFAULT(), key, 0)), box->value()};
    };

    // Fills the widgets and the Shown records together, at opening and on reset. Nothing is saved
    // here, so a reset followed by cancel leaves the file as it was.
    auto show = [&](const ojson& v, bool printer_default) {
        font->setCurrentText(str(v, "font"));
        show_number(scale, v, "scale", shown_scale);
        const QString p = str(v, "paper");
        // A box that is not editable ignores setCurrentText() for a text it does not list.
        // Unlisted stored values are therefore added first; otherwise pressing OK would replace
        // them with whatever was selected. The printer and dpi boxes do the same.
        if (paper->findText(p) < 0) paper->addItem(p);
        paper->setCurrentText(p);
        (str(v, "orient") == QStringLiteral("横") ? landscape : portrait)->setChecked(true);
        for (int i = 0; i < 4; ++i) show_number(margins[i], v, margin_keys[i], shown_margins[i]);
        avoid->setChecked(get_bool(v, "avoid_break", true));
        cbreak->setChecked(get_bool(v, "case_break", true));
        header->setText(str(v, "header"));
        const QString stored = printer_default ? QStringLiteral("*") : str(v, "printer");
        const QString shown = stored.isEmpty() ? BROWSER : stored == "*" ? DEFAULT_PRN : stored;
        if (printer->findText(shown) < 0) printer->addItem(shown);
        printer->setCurrentText(shown);
        const double d = get_number(v, "dpi", 0);
        const QString dt = d == 0 ? QStringLiteral("200") : QString::number(trunc_to_int(d));
        if (dpi->findText(dt) < 0) dpi->addItem(dt);
        dpi->setCurrentText(dt);
        // Needed even with the signals connected, because setting a widget to the value it already
        // has emits no change signal.
        refresh_sample();
    };
    show(s, false);
    QObject::connect(reset, &QPushButton::clicked, &dlg, [&] { show(DEFAULT(), true); });
    QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);

    bool saved = false;
    QObject::connect(ok, &QPushButton::clicked, &dlg, [&] {
        // Starts from the loaded record so that keys this dialog does not know survive the save,
        // even after a reset.
        ojson out = s;
        auto num = [](const QString& text, const char* key) {
            auto v = parse_number(text);
            return v ? *v : get_number(DEFAULT(), key, 0);
        };
        out["font"] = font->currentText().toStdString();
        auto spin_value = [&](QSpinBox* box, const char* key, const Shown& keep) {
            // With 12.5 stored and 13 shown, leaving 13 saves 12.5 again, while choosing 14 saves
            // 14. The test compares values, so changing the box and returning to 13 also keeps
            // 12.5.
            return box->value() == keep.shown ? keep.stored : num(box->cleanText(), key);
        };
        out["scale"] = spin_value(scale, "scale", shown_scale);
        out["paper"] = paper->currentText().toStdString();
        out["orient"] = landscape->isChecked() ? "横" : "縦";
        for (int i = 0; i < 4; ++i) out[margin_keys[i]] = spin_value(margins[i], margin_keys[i], shown_margins[i]);
        out["avoid_break"] = avoid->isChecked();
        out["case_break"] = cbreak->isChecked();
        out["header"] = header->text().toStdString();
        const QString p = printer->currentText();
        out["printer"] = (p == BROWSER ? QString() : p == DEFAULT_PRN ? QStringLiteral("*") : p).toStdString();
        out["dpi"] = num(dpi->currentText(), "dpi");
        QString err;
        if (!save(out, &err)) {
            prompter().error(&dlg, QStringLiteral("出力設定"), QStringLiteral("保存できませんでした。\n") + err);
            // A failed save leaves the dialog open with the entries intact, so the user can try
            // again or cancel.
            return;
        }
        saved = true;
        dlg.accept();
    });

    // Ties the dialog to its size hint, so it cannot be resized by hand and follows the sample
    // text as its font changes.
    dlg.layout()->setSizeConstraint(QLayout::SetFixedSize);
    if (parent) {
        const QPoint tl = parent->window()->frameGeometry().topLeft();
        dlg.move(tl + QPoint(80, 60));
    }
    dlg.exec();
    return saved;
}

}  // namespace torvi::print_settings
