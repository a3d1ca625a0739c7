#include "common/theme.h"

#include <vector>

#include <QAbstractGraphicsShapeItem>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QApplication>
#include <QFrame>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QHash>
#include <QSet>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "common/screen.h"
#include "core/settings_dir.h"

namespace torvi::theme {

namespace {

struct MapEntry {
    std::vector<const char*> sources;
    const char* target;
};

// The colour map: plain colours of the tool windows and what they become.
const std::vector<MapEntry>& map_entries() {
    static const std::vector<MapEntry> entries = {
        {{"#d9d9d9", "#f0f0f0", "#fafafa", "systembuttonface"}, KINARI},
        {{"#dcdcdc", "#e9e9e9", "#e6e6e6", "#eeeeee", "#eee"}, KINARI_D},
        {{"white", "#ffffff", "#fff"}, SHIRO},
        {{"#f3f6fb", "#f4f6fa", "#f0f3f8", "#eef1f5"}, ROW2},
        {{"#eef5ff", "#e8ecff", "#e6f0ff"}, AI_L},
        {{"#fff4dc", "#fff5cc"}, "#F6EBD3"},
        {{"#fbf3c0"}, "#F3E6C4"},
        {{"#000", "#000000", "black", "#222", "#333", "#333333", "#223"}, SUMI},
        {{"#444"}, "#4A4740"},
        {{"#555"}, "#5E5A52"},
        {{"#666", "#666666", "#888"}, NEZUMI},
        {{"#999"}, "#A39E92"},
        {{"#1a4fb4", "#2040c0", "#2f5bd8", "#0a8a2a"}, AI},
        {{"#d00000", "#c00", "#c02020", "#d03030", "#c03030", "#d04040"}, SHU},
        {{"#e06a6a"}, "#D98A78"},
        {{"#0a7a2a", "#1a7a4a", "#0a6a2a"}, TAKE},
        {{"#c05000", "#b04000"}, "#B0652A"},
        {{"#e3f4e6"}, "#E4EAF0"},
        {{"#7a2a9a"}, "#7A5A8A"},
        {{"#7d8fd8"}, "#6F86A3"},
        {{"#bbb", "#bbbbbb", "#ccc", "#c8c8c8", "#bdbdbd", "#ddd"}, SEN},
    };
    return entries;
}

const QHash<QString, QString>& text_map() {
    static const QHash<QString, QString> m = [] {
        QHash<QString, QString> h;
        for (const auto& e : map_entries())
            for (const char* s : e.sources) h.insert(QString::fromLatin1(s), QString::fromLatin1(e.target));
        return h;
    }();
    return m;
}

const QHash<QRgb, QColor>& value_map() {
    static const QHash<QRgb, QColor> m = [] {
        QHash<QRgb, QColor> h;
        for (const auto& e : map_entries())
            for (const char* s : e.sources) {
                const QColor c(QString::fromLatin1(s));
                if (c.isValid()) h.insert(c.rgb() & 0xFFFFFF, QColor(QString::fromLatin1(e.target)));
            }
        return h;
    }();
    return m;
}

const QRegularExpression& token_re() {
    static const QRegularExpression re(QStringLiteral("#[0-9A-Fa-f]{3,8}\\b|\\b[A-Za-z]+\\b"));
    return re;
}

// Rewrites every declaration value of a style sheet with fn(name, value); selectors stay.
template <class F>
QString edit_values(const QString& css, F&& fn) {
    auto edit_block = [&](const QString& block) {
        QString out;
        int start = 0;
        while (start <= block.size()) {
            int semi = block.indexOf(QLatin1Char(';'), start);
            const int end = semi < 0 ? int(block.size()) : semi;
            const QString decl = block.mid(start, end - start);
            const int colon = decl.indexOf(QLatin1Char(':'));
            if (colon >= 0) {
                const QString name = decl.left(colon).trimmed().toLower();
                out += decl.left(colon + 1) + fn(name, decl.mid(colon + 1));
            } else {
                out += decl;
            }
            if (semi < 0) break;
            out += QLatin1Char(';');
            start = semi + 1;
        }
        return out;
    };
    if (!css.contains(QLatin1Char('{'))) return edit_block(css);
    QString out;
    int pos = 0;
    while (pos < css.size()) {
        const int open = css.indexOf(QLatin1Char('{'), pos);
        if (open < 0) {
            out += css.mid(pos);
            break;
        }
        int close = css.indexOf(QLatin1Char('}'), open);
        if (close < 0) close = int(css.size());
        out += css.mid(pos, open + 1 - pos);
        out += edit_block(css.mid(open + 1, close - open - 1));
        if (close < css.size()) out += QLatin1Char('}');
        pos = close + 1;
    }
    return out;
}

QString map_value(const QString& value) {
    if (value.contains(QStringLiteral("url("), Qt::CaseInsensitive)) return value;
    QString out;
    int last = 0;
    auto it = token_re().globalMatch(value);
    while (it.hasNext()) {
        const auto m = it.next();
        out += value.mid(last, m.capturedStart() - last);
        out += map_color(m.captured());
        last = int(m.capturedEnd());
    }
    out += value.mid(last);
    return out;
}

// The first colour token of a declaration value.
QString first_color_token(const QString& value) {
    auto it = token_re().globalMatch(value);
    while (it.hasNext()) {
        const QString t = it.next().captured();
        if (t.startsWith(QLatin1Char('#')) || QColor::isValidColorName(t)) return t;
    }
    return {};
}

bool is_background_name(const QString& n) { return n == u"background" || n == u"background-color"; }

bool whiteish(const QColor& c) {
    const QRgb v = c.rgb() & 0xFFFFFF;
    return c.isValid() && (v == 0xFFFFFF || v == (color(SHIRO).rgb() & 0xFFFFFF));
}

bool styled_ = false;
bool busy_ = false;
long long window_recolors_ = 0;

// The background a widget shows: its own style-sheet or palette background, else its parent's,
// else the application's window colour.
QColor effective_background(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        const QString bg = style_background(p->styleSheet());
        if (!bg.isEmpty() && QColor(bg).isValid()) return map_color(QColor(bg));
        if (p->testAttribute(Qt::WA_SetPalette) && p->palette().isBrushSet(QPalette::Active, QPalette::Window) &&
            (p->autoFillBackground() || p->isWindow()))
            return map_color(p->palette().color(QPalette::Window));
        if (p->isWindow()) break;
    }
    return QApplication::palette().color(QPalette::Window);
}

// A white value label on a coloured ground becomes a display field.
bool label_on_ground(const QWidget* label) {
    const QColor parent = effective_background(label->parentWidget());
    return !whiteish(parent) && (parent.rgb() & 0xFFFFFF) != (color(DISP).rgb() & 0xFFFFFF);
}

void map_item_brush(const QVariant& v, const std::function<void(const QBrush&)>& set) {
    if (!v.isValid()) return;
    QBrush b;
    if (v.userType() == QMetaType::QColor) b = QBrush(v.value<QColor>());
    else if (v.userType() == QMetaType::QBrush) b = v.value<QBrush>();
    else return;
    if (b.style() != Qt::SolidPattern) return;
    const QColor m = map_color(b.color());
    if (m != b.color()) {
        b.setColor(m);
        set(b);
    }
}

void recolor_items(QWidget* w) {
    if (auto* tv = qobject_cast<QTreeWidget*>(w)) {
        for (QTreeWidgetItemIterator it(tv); *it; ++it)
            for (int c = 0; c < (*it)->columnCount(); ++c) {
                QTreeWidgetItem* item = *it;
                map_item_brush(item->data(c, Qt::BackgroundRole), [&](const QBrush& b) { item->setBackground(c, b); });
                map_item_brush(item->data(c, Qt::ForegroundRole), [&](const QBrush& b) { item->setForeground(c, b); });
            }
    } else if (auto* tw = qobject_cast<QTableWidget*>(w)) {
        for (int r = 0; r < tw->rowCount(); ++r)
            for (int c = 0; c < tw->columnCount(); ++c)
                if (QTableWidgetItem* item = tw->item(r, c)) {
                    map_item_brush(item->data(Qt::BackgroundRole), [&](const QBrush& b) { item->setBackground(b); });
                    map_item_brush(item->data(Qt::ForegroundRole), [&](const QBrush& b) { item->setForeground(b); });
                }
    } else if (auto* lw = qobject_cast<QListWidget*>(w)) {
        for (int r = 0; r < lw->count(); ++r) {
            QListWidgetItem* item = lw->item(r);
            map_item_brush(item->data(Qt::BackgroundRole), [&](const QBrush& b) { item->setBackground(b); });
            map_item_brush(item->data(Qt::ForegroundRole), [&](const QBrush& b) { item->setForeground(b); });
        }
    } else if (auto* gv = qobject_cast<QGraphicsView*>(w)) {
        if (gv->scene()) recolor_canvas(gv->scene());
        const QBrush bb = gv->backgroundBrush();
        if (bb.style() == Qt::SolidPattern && map_color(bb.color()) != bb.color())
            gv->setBackgroundBrush(map_color(bb.color()));
    }
}

// What set_style_sheet last set on a widget, and the theme's translation of it.
constexpr char REQUESTED_CSS[] = "torvi_requested_css";
constexpr char THEMED_CSS[] = "torvi_themed_css";

// Style sheets repeat across widgets and across recolourings: each text is translated once.
QString memo_mapped_sheet(const QString& css) {
    static QHash<QString, QString> memo;
    if (const auto it = memo.constFind(css); it != memo.constEnd()) return *it;
    if (memo.size() > 4096) memo.clear();
    return *memo.insert(css, map_style_sheet(css));
}

QString memo_sheet_background(const QString& css) {
    static QHash<QString, QString> memo;
    if (const auto it = memo.constFind(css); it != memo.constEnd()) return *it;
    if (memo.size() > 4096) memo.clear();
    return *memo.insert(css, style_background(css));
}

// The palettes the theme has already brought to its colours, by their cache key (never reused
// for another palette) and the kind of widget that holds them.
QSet<qint64>& palettes_seen() {
    static QSet<qint64> seen;
    if (seen.size() > 65536) seen.clear();
    return seen;
}

qint64 palette_seen_key(const QPalette& p, bool entry, bool window) {
    return (p.cacheKey() << 2) ^ (entry ? 1 : 0) ^ (window ? 2 : 0);
}

// The colours a widget's own palette sets.
void recolor_palette(QWidget* w, bool is_label, bool is_entry) {
    QPalette p = w->palette();
    // A white value label's ground depends on its parent: it is looked at every time. Any
    // other palette the theme has seen on a widget of the same kind needs nothing more.
    const Qt::WindowType type = w->windowType();
    const bool themed_window = w->isWindow() && type != Qt::Popup && type != Qt::ToolTip;
    const bool white_label = is_label && w->autoFillBackground() && p.isBrushSet(QPalette::Active, QPalette::Window) &&
                             whiteish(p.color(QPalette::Active, QPalette::Window));
    if (!white_label && palettes_seen().contains(palette_seen_key(p, is_entry, themed_window))) return;
    bool changed = false;
    auto set = [&](QPalette::ColorGroup g, QPalette::ColorRole r, const QColor& c) {
        if (p.color(g, r) != c || !p.isBrushSet(g, r)) {
            p.setColor(g, r, c);
            changed = true;
        }
    };
    for (int gi = 0; gi < int(QPalette::NColorGroups); ++gi) {
        const auto g = QPalette::ColorGroup(gi);
        for (int ri = 0; ri < int(QPalette::NColorRoles); ++ri) {
            const auto r = QPalette::ColorRole(ri);
            if (r == QPalette::NoRole || !p.isBrushSet(g, r)) continue;
            const QBrush& b = p.brush(g, r);
            if (b.style() != Qt::SolidPattern) continue;
            const QColor m = map_color(b.color());
            if (m != b.color()) set(g, r, m);
        }
    }
    if (is_entry && (p.isBrushSet(QPalette::Active, QPalette::Base) || p.isBrushSet(QPalette::Active, QPalette::Text))) {
        for (auto g : {QPalette::Active, QPalette::Inactive}) {
            set(g, QPalette::Base, color(INPUT));
            set(g, QPalette::Text, color(SUMI));
        }
        set(QPalette::Disabled, QPalette::Base, color(INPUT_OFF));
        set(QPalette::Disabled, QPalette::Text, color(NEZUMI));
    }
    if (white_label && label_on_ground(w)) {
        for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) set(g, QPalette::Window, color(DISP));
    }
    if (themed_window && p.isBrushSet(QPalette::Active, QPalette::Window))
        for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) set(g, QPalette::Window, color(KINARI));
    if (changed) w->setPalette(p);
    if (!white_label) palettes_seen().insert(palette_seen_key(w->palette(), is_entry, themed_window));
}

// Recolours one widget (not its children).
void recolor_one(QWidget* w) {
    const bool is_label = qobject_cast<QLabel*>(w) != nullptr;
    const bool is_entry = qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w);

    const QString css = w->styleSheet();
    if (!css.isEmpty()) {
        QString mapped = memo_mapped_sheet(css);
        if (is_label && whiteish(QColor(memo_sheet_background(mapped))) && label_on_ground(w)) {
            mapped = edit_values(mapped, [](const QString& name, const QString& value) {
                if (!is_background_name(name)) return value;
                const QString tok = first_color_token(value);
                if (tok.isEmpty() || !whiteish(QColor(tok))) return value;
                QString v = value;
                v.replace(v.indexOf(tok), tok.size(), QString::fromLatin1(DISP));
                return v;
            });
        }
        if (mapped != css) {
            w->setStyleSheet(mapped);
            if (w->property(REQUESTED_CSS).isValid()) w->setProperty(THEMED_CSS, mapped);
        }
    }

    if (w->testAttribute(Qt::WA_SetPalette)) recolor_palette(w, is_label, is_entry);
    recolor_items(w);
}

void recolor_tree(QWidget* w) {
    if (!w) return;
    recolor_one(w);
    const QObjectList kids = w->children();
    for (QObject* o : kids)
        if (o->isWidgetType()) recolor_tree(static_cast<QWidget*>(o));
}

// Recolours every dialog or panel window when it is shown, and widgets whose colours change
// after they were themed (on the next turn of the event loop).
class RecolorFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (busy_ || !o->isWidgetType()) return false;
        switch (e->type()) {
        case QEvent::Show: {
            auto* w = static_cast<QWidget*>(o);
            if (!w->isWindow() || e->spontaneous()) break;
            const Qt::WindowType t = w->windowType();
            if (t == Qt::Popup || t == Qt::ToolTip || t == Qt::SplashScreen || t == Qt::Desktop) break;
            recolor(w);
            break;
        }
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
        case QEvent::Polish:
            queue(static_cast<QWidget*>(o));
            break;
        default:
            break;
        }
        return false;
    }

private:
    void queue(QWidget* w) {
        pending_.push_back(w);
        if (scheduled_) return;
        scheduled_ = true;
        QTimer::singleShot(0, this, [this] {
            scheduled_ = false;
            const auto list = std::move(pending_);
            pending_.clear();
            busy_ = true;
            try {
                for (const QPointer<QWidget>& p : list)
                    if (p) recolor_one(p);
            } catch (...) {
            }
            busy_ = false;
        });
    }
    std::vector<QPointer<QWidget>> pending_;
    bool scheduled_ = false;
};

void install_filter() {
    static QPointer<QObject> filter;
    if (filter || !qApp) return;
    filter = new RecolorFilter(qApp);
    qApp->installEventFilter(filter);
}

// Arrow images for combo and spin boxes (style sheets take arrows only as images): small
// triangles drawn once per process into a private temporary folder, at 1x and 2x.
QString arrow_image(const QString& name, bool up, const char* colour) {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/torvi_theme_XXXXXX"));
    if (!dir.isValid()) return {};
    const QString path = dir.filePath(name + QStringLiteral(".png"));
    if (QFile::exists(path)) return QDir::fromNativeSeparators(path);
    for (int scale : {1, 2}) {
        QImage img(9 * scale, 5 * scale, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color(colour));
        const double w = img.width(), h = img.height();
        const QPointF tri_down[3] = {{0, 0}, {w, 0}, {w / 2, h}};
        const QPointF tri_up[3] = {{0, h}, {w, h}, {w / 2, 0}};
        p.drawPolygon(up ? tri_up : tri_down, 3);
        p.end();
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        const QString file = scale == 1 ? path : dir.filePath(name + QStringLiteral("@2x.png"));
        if (!save_bytes(file, bytes)) return {};
    }
    return QDir::fromNativeSeparators(path);
}

QPalette app_palette() {
    QPalette p;
    auto all = [&](QPalette::ColorRole r, const char* c) { p.setColor(r, color(c)); };
    all(QPalette::Window, KINARI);
    all(QPalette::WindowText, SUMI);
    all(QPalette::Base, INPUT);
    all(QPalette::AlternateBase, ROW2);
    all(QPalette::Text, SUMI);
    all(QPalette::Button, SHIRO);
    all(QPalette::ButtonText, AI);
    all(QPalette::BrightText, SHU);
    all(QPalette::Highlight, AI_L);
    all(QPalette::HighlightedText, SUMI);
    all(QPalette::ToolTipBase, SHIRO);
    all(QPalette::ToolTipText, SUMI);
    all(QPalette::PlaceholderText, NEZUMI);
    all(QPalette::Link, AI);
    all(QPalette::Light, SHIRO);
    all(QPalette::Midlight, KINARI);
    all(QPalette::Mid, SEN);
    all(QPalette::Dark, SEN);
    all(QPalette::Shadow, NEZUMI);
    for (auto r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, r, color(NEZUMI));
    p.setColor(QPalette::Disabled, QPalette::Base, color(INPUT_OFF));
    return p;
}

}  // namespace

QString map_color(const QString& c) {
    if (c.isEmpty()) return c;
    const auto it = text_map().constFind(c.toLower());
    return it == text_map().constEnd() ? c : *it;
}

QColor map_color(const QColor& c) {
    if (!c.isValid()) return c;
    const auto it = value_map().constFind(c.rgb() & 0xFFFFFF);
    if (it == value_map().constEnd()) return c;
    QColor m = *it;
    m.setAlpha(c.alpha());
    return m;
}

QString map_style_sheet(const QString& css) {
    return edit_values(css, [](const QString& name, const QString& value) {
        // Only properties that carry colours: a font family named "White" stays.
        const bool colour = name.contains(u"color") || name.startsWith(u"background") ||
                            name.startsWith(u"border") || name.startsWith(u"outline");
        return colour ? map_value(value) : value;
    });
}

QString style_background(const QString& css) {
    QString found;
    edit_values(css, [&](const QString& name, const QString& value) {
        if (is_background_name(name)) {
            const QString t = first_color_token(value);
            if (!t.isEmpty()) found = t;
        }
        return value;
    });
    return found;
}

QString style_sheet() {
    const auto pad = screen::toolbar_padding();
    const int row = screen::list_row_height();
    QString s = QStringLiteral(R"(
QGroupBox { background: @KINARI; border: 1px solid @SEN; margin-top: 0.7em; padding-top: 0.3em; }
QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 8px; padding: 0 3px; color: @AI; background: @KINARI; }
QLineEdit, QAbstractSpinBox, QComboBox { background: @INPUT; color: @SUMI; border: 1px solid @INPUT_BD; selection-background-color: @AI_L; selection-color: @SUMI; }
QLineEdit { padding: 2px; }
QLineEdit:read-only { background: @INPUT; }
QLineEdit:focus, QAbstractSpinBox:focus, QComboBox:focus { border: 1px solid @AI; }
QLineEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled { background: @INPUT_OFF; color: @NEZUMI; border: 1px solid @INPUT_OFF_BD; }
QComboBox { padding: 1px 4px; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 16px; border: none; }
QComboBox::down-arrow { image: url("@DOWN"); width: 9px; height: 5px; }
QComboBox::down-arrow:disabled { image: url("@DOWN_OFF"); }
QAbstractSpinBox::up-button { subcontrol-origin: border; subcontrol-position: top right; width: 14px; background: @KINARI_D; border: none; border-left: 1px solid @INPUT_BD; }
QAbstractSpinBox::down-button { subcontrol-origin: border; subcontrol-position: bottom right; width: 14px; background: @KINARI_D; border: none; border-left: 1px solid @INPUT_BD; }
QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover { background: @AI_L; }
QAbstractSpinBox::up-button:disabled, QAbstractSpinBox::down-button:disabled { border-left: 1px solid @INPUT_OFF_BD; }
QAbstractSpinBox::up-arrow { image: url("@UP"); width: 7px; height: 4px; }
QAbstractSpinBox::down-arrow { image: url("@DOWN"); width: 7px; height: 4px; }
QAbstractSpinBox::up-arrow:disabled, QAbstractSpinBox::up-arrow:off { image: url("@UP_OFF"); }
QAbstractSpinBox::down-arrow:disabled, QAbstractSpinBox::down-arrow:off { image: url("@DOWN_OFF"); }
QComboBox QAbstractItemView { background: @SHIRO; color: @SUMI; border: 1px solid @SEN; selection-background-color: @AI_L; selection-color: @SUMI; }
QAbstractSpinBox { padding: 1px 16px 1px 2px; }
QPushButton { background: @SHIRO; color: @AI; border: 1px solid @SEN; padding: 2px 8px; }
QPushButton:hover { background: @AI_L; border: 1px solid @AI; }
QPushButton:pressed { background: @AI_L; }
QPushButton:disabled { color: @NEZUMI; }
QPushButton:default { border: 1px solid @AI; }
QPushButton:checked { background: @AI; color: @SHIRO; border: 1px solid @AI; }
QPushButton:checked:hover { background: #2E5A85; border: 1px solid @AI; }
QPushButton:checked:disabled { background: @SEN; color: @SHIRO; border: 1px solid @SEN; }
QToolBar { background: @KINARI; border: none; spacing: 2px; padding: 1px; }
QToolBar QToolButton, QToolBar QPushButton { background: @KINARI; color: @AI; border: 1px solid @KINARI; padding: @TVpx @THpx; }
QToolBar QToolButton:hover, QToolBar QPushButton:hover { background: @AI_L; border: 1px solid @SEN; }
QToolBar QToolButton:pressed, QToolBar QPushButton:pressed { background: @AI_L; }
QToolBar QToolButton:disabled, QToolBar QPushButton:disabled { color: @NEZUMI; }
QToolBar QToolButton:checked, QToolBar QPushButton:checked { background: @AI; color: @SHIRO; border: 1px solid @AI; }
QToolBar QToolButton:checked:hover, QToolBar QPushButton:checked:hover { background: #2E5A85; }
QToolBar#@BAND { background: @SHIRO; border: none; padding: 0; margin: 0; spacing: 0; }
QCheckBox, QRadioButton { color: @SUMI; }
QCheckBox:disabled, QRadioButton:disabled { color: @NEZUMI; }
QTabWidget::pane { background: @KINARI; border: 1px solid @SEN; top: -1px; }
QTabWidget::tab-bar { left: 2px; }
QTabBar::tab { background: @KINARI_D; color: @NEZUMI; border: 1px solid @SEN; border-bottom: none; padding: 4px 12px; margin: 4px 0 0 2px; }
QTabBar::tab:selected { background: @SHIRO; color: @AI; border-top: 2px solid @SHU; margin: 2px -1px 0 1px; }
QTabBar::tab:hover:!selected { background: @AI_L; }
QTreeView, QListView, QTableView { background: @SHIRO; color: @SUMI; border: 1px solid @SEN; selection-background-color: @AI_L; selection-color: @SUMI; alternate-background-color: @ROW2; }
QHeaderView { background: @AI; }
QHeaderView::section { background: @AI; color: white; border: none; border-right: 1px solid #2E5A85; padding: 2px 6px; }
QHeaderView::section:hover { background: #2E5A85; }
QTableCornerButton::section { background: @AI; border: none; }
QPlainTextEdit, QTextEdit { border: 1px solid @SEN; }
QSplitter::handle { background: @KINARI; }
QFrame[frameShape="4"], QFrame[frameShape="5"] { color: @SEN; }
QMenuBar { background: @KINARI; color: @SUMI; }
QMenuBar::item:selected { background: @AI_L; }
QMenu { background: @SHIRO; color: @SUMI; border: 1px solid @SEN; }
QMenu::item { padding: 3px 18px 3px 18px; }
QMenu::item:selected { background: @AI_L; color: @SUMI; }
QMenu::item:disabled { color: @NEZUMI; }
QMenu::separator { height: 1px; background: @SEN; margin: 3px 6px; }
QToolTip { background: @SHIRO; color: @SUMI; border: 1px solid @SEN; }
)");
    if (row > 0) s += QStringLiteral("QTreeView::item { min-height: %1px; }\n").arg(row - 2);
    const std::vector<std::pair<const char*, const char*>> names = {
        {"@KINARI_D", KINARI_D}, {"@KINARI", KINARI},     {"@SHIRO", SHIRO},   {"@INPUT_OFF_BD", INPUT_OFF_BD},
        {"@INPUT_OFF", INPUT_OFF}, {"@INPUT_BD", INPUT_BD}, {"@INPUT", INPUT}, {"@DISP", DISP},
        {"@SUMI", SUMI},           {"@NEZUMI", NEZUMI},     {"@SEN", SEN},     {"@AI_L", AI_L},
        {"@AI", AI},               {"@SHU", SHU},           {"@TAKE", TAKE},   {"@KIN", KIN},
        {"@ROW2", ROW2},           {"@BAND", BAND_NAME}};
    s.replace(QStringLiteral("@DOWN_OFF"), arrow_image(QStringLiteral("down_off"), false, NEZUMI));
    s.replace(QStringLiteral("@UP_OFF"), arrow_image(QStringLiteral("up_off"), true, NEZUMI));
    s.replace(QStringLiteral("@DOWN"), arrow_image(QStringLiteral("down"), false, AI));
    s.replace(QStringLiteral("@UP"), arrow_image(QStringLiteral("up"), true, AI));
    s.replace(QStringLiteral("@TV"), QString::number(pad.v));
    s.replace(QStringLiteral("@TH"), QString::number(pad.h));
    for (const auto& [k, v] : names) s.replace(QString::fromLatin1(k), QString::fromLatin1(v));
    return s;
}

QStyle* style(QApplication* app) {
    if (!app) return nullptr;
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    QApplication::setPalette(app_palette());
    QPalette bars = app_palette();
    bars.setColor(QPalette::Button, color(KINARI_D));
    bars.setColor(QPalette::Window, color(KINARI));
    bars.setColor(QPalette::ButtonText, color(AI));
    bars.setColor(QPalette::WindowText, color(AI));
    QApplication::setPalette(bars, "QScrollBar");
    styled_ = true;
    app->setStyleSheet(style_sheet());
    return QApplication::style();
}

void refresh_style() {
    if (styled_ && qApp) qApp->setStyleSheet(style_sheet());
}

void apply(QApplication*) { apply(static_cast<QWidget*>(nullptr)); }

void apply(QWidget* root) {
    if (!styled_) style(qApp);
    install_filter();
    screen::install_dialog_placement();
    recolor(root);
}

bool active() { return styled_; }

void recolor(QWidget* w) {
    if (!w || busy_) return;
    busy_ = true;
    try {
        recolor_tree(w);
    } catch (...) {
    }
    busy_ = false;
}

void recolor_window(QWidget* w) {
    if (!w) return;
    QWidget* top = w;
    while (top->parentWidget()) top = top->parentWidget();
    ++window_recolors_;
    recolor(top);
}

long long window_recolors() { return window_recolors_; }

void set_style_sheet(QWidget* w, const QString& css) {
    if (!w) return;
    const QString now = w->styleSheet();
    if (w->property(REQUESTED_CSS).toString() == css &&
        (now == css || now == w->property(THEMED_CSS).toString()))
        return;
    w->setProperty(REQUESTED_CSS, css);
    // Once the style is on, the sheet goes on in the theme's colours: the recolouring then has
    // nothing to change (a frame restyled later is polished again with all it holds).
    const QString shown = styled_ ? memo_mapped_sheet(css) : css;
    w->setProperty(THEMED_CSS, shown != css ? QVariant(shown) : QVariant());
    w->setStyleSheet(shown);
}

void set_palette_color(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    if (!w) return;
    const QByteArray key = "torvi_requested_" + QByteArray::number(int(role));
    const QVariant asked = w->property(key.constData());
    const QColor now = w->palette().color(role);
    if (asked.isValid() && asked.value<QColor>() == c && w->palette().isBrushSet(QPalette::Active, role) &&
        (now == c || now == map_color(c) || (role == QPalette::Window && whiteish(c) && now == color(DISP))))
        return;
    w->setProperty(key.constData(), c);
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
}

void recolor_canvas(QGraphicsScene* scene) {
    if (!scene) return;
    const QBrush bb = scene->backgroundBrush();
    if (bb.style() == Qt::SolidPattern && map_color(bb.color()) != bb.color())
        scene->setBackgroundBrush(map_color(bb.color()));
    for (QGraphicsItem* item : scene->items()) {
        if (auto* shape = dynamic_cast<QAbstractGraphicsShapeItem*>(item)) {
            QPen pen = shape->pen();
            if (map_color(pen.color()) != pen.color()) {
                pen.setColor(map_color(pen.color()));
                shape->setPen(pen);
            }
            QBrush br = shape->brush();
            if (br.style() != Qt::NoBrush && map_color(br.color()) != br.color()) {
                br.setColor(map_color(br.color()));
                shape->setBrush(br);
            }
        } else if (auto* line = dynamic_cast<QGraphicsLineItem*>(item)) {
            QPen pen = line->pen();
            if (map_color(pen.color()) != pen.color()) {
                pen.setColor(map_color(pen.color()));
                line->setPen(pen);
            }
        } else if (auto* text = dynamic_cast<QGraphicsTextItem*>(item)) {
            const QColor c = text->defaultTextColor();
            if (map_color(c) != c) text->setDefaultTextColor(map_color(c));
        }
    }
}

QWidget* header(QMainWindow* w, const QString& title, const QString& sub) {
    if (!w) return nullptr;
    if (auto* band = w->findChild<QToolBar*>(QString::fromLatin1(BAND_NAME), Qt::FindDirectChildrenOnly)) {
        if (auto* l = band->findChild<QLabel*>(QStringLiteral("torvi_band_title"))) l->setText(title);
        if (auto* l = band->findChild<QLabel*>(QStringLiteral("torvi_band_sub"))) {
            l->setText(sub);
            l->setVisible(!sub.isEmpty());
        }
        return band;
    }
    QToolBar* first = nullptr;
    for (QToolBar* tb : w->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (w->toolBarArea(tb) == Qt::TopToolBarArea) {
            first = tb;
            break;
        }

    auto* band = new QToolBar(w);
    band->setObjectName(QString::fromLatin1(BAND_NAME));
    band->setMovable(false);
    band->setFloatable(false);
    band->setContextMenuPolicy(Qt::PreventContextMenu);
    band->toggleViewAction()->setVisible(false);

    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("torvi_band_inner"));
    inner->setAttribute(Qt::WA_StyledBackground, true);
    inner->setStyleSheet(QStringLiteral("#torvi_band_inner { background: %1; }").arg(SHIRO));
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("torvi_band_bar"));
    bar->setFixedWidth(6);
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    bar->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AI));
    row->addWidget(bar);

    QFont f;
    const QString fam = fonts();
    if (!fam.isEmpty()) f.setFamily(fam);
    f.setPointSizeF(12.0);
    f.setBold(true);
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("torvi_band_title"));
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(f);
    heading->setStyleSheet(QStringLiteral("color: %1; background: %2; padding: 4px 12px;").arg(SUMI, SHIRO));
    row->addWidget(heading);
    row->addStretch(1);
    auto* subl = new QLabel(sub);
    subl->setObjectName(QStringLiteral("torvi_band_sub"));
    subl->setTextFormat(Qt::PlainText);
    subl->setStyleSheet(QStringLiteral("color: %1; background: %2; padding: 0 12px;").arg(NEZUMI, SHIRO));
    subl->setVisible(!sub.isEmpty());
    row->addWidget(subl);
    col->addLayout(row);
    auto* line = new QFrame;
    line->setObjectName(QStringLiteral("torvi_band_line"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(KIN));
    col->addWidget(line);
    band->addWidget(inner);

    if (first) {
        w->insertToolBar(first, band);
        w->insertToolBarBreak(first);
    } else {
        w->addToolBar(Qt::TopToolBarArea, band);
    }
    return band;
}

QString fonts() { return screen::ui_family(); }

void install(QMainWindow* w, const QString& heading) {
    if (!w) return;
    apply(nullptr);
    header(w, heading);
    screen::compact_toolbar(w);
    recolor(w);
}

}  // namespace torvi::theme
