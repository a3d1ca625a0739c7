#pragma once
// The one look of every window: a warm paper ground, ink-coloured text, indigo accents and
// vermilion for warnings, with flat borders. It changes colours, fonts and borders only.
//
// Tool windows are written with ordinary plain colours (white, light greys, black, pure reds,
// blues, greens) in their style sheets, palettes and item colours; the theme translates them
// through a fixed colour map.
//
// What a tool window does:
//   * As the last step of its construction (after menus, toolbar, inputs, the first case and the
//     title), one call:
//         theme::install(this, QStringLiteral("RCスラブの設計"));
//     It applies the style to the application (once per process), inserts the title band above
//     the first toolbar (the band first, the toolbar second, both under the menu bar), narrows the
//     toolbar buttons to their text and recolours the whole window.
//   * Every refresh operation (recalc, load_case, the _draw... and _show... operations) ends with
//         theme::recolor(this);
//     A refresh that fails (throws) does not recolour. Widgets whose style sheet or palette is
//     changed later are also recoloured by the theme shortly after (the next event-loop turn), and
//     every dialog or panel window is recoloured whenever it is shown (first show, and again after
//     hide + show), so dialogs built anywhere need no call at all.
//   * Canvases paint their own colours through theme::map_color(QColor) (or a palette name).
//     Report HTML and SVG are never themed.
#include <cstddef>
#include <type_traits>
#include <utility>

#include <QColor>
#include <QPalette>
#include <QString>

class QApplication;
class QGraphicsScene;
class QStyle;
class QMainWindow;
class QWidget;

namespace torvi::theme {

// Palette.
inline constexpr char KINARI[] = "#EFEAE0";        // window ground, frames, labels, toolbar buttons
inline constexpr char KINARI_D[] = "#E5DDCC";      // darker ground: unselected tabs, scroll bars, troughs
inline constexpr char SHIRO[] = "#FCFBF7";         // paper: title band, buttons, lists, selected tab
inline constexpr char INPUT[] = "#FFFFFF";         // input fields
inline constexpr char INPUT_BD[] = "#8E8676";      // border of input fields
inline constexpr char INPUT_OFF[] = "#E2DCCF";     // disabled input fields
inline constexpr char INPUT_OFF_BD[] = "#C9C1B0";  // border of disabled input fields
inline constexpr char DISP[] = "#F7F3EA";          // display (read-only value) fields
inline constexpr char SUMI[] = "#2B2A28";          // text
inline constexpr char NEZUMI[] = "#8A8578";        // secondary and disabled text
inline constexpr char SEN[] = "#D8D1C2";           // lines and borders
inline constexpr char AI[] = "#23476B";            // accent: button text, focus, list headings
inline constexpr char AI_L[] = "#E3EAF1";          // light accent: selection, hover
inline constexpr char SHU[] = "#C2462E";           // warning and NG colour
inline constexpr char TAKE[] = "#3F7D58";          // green
inline constexpr char KIN[] = "#B08A3E";           // thin gold line under the title band
inline constexpr char ROW2[] = "#F7F3EA";          // banded rows

// Object name of the title band (a QToolBar at the top of the main window).
inline constexpr char BAND_NAME[] = "torvi_title_band";

// The colour map on colour texts: looked up in lower case; an empty text or one not in the map is
// returned unchanged. Mapping twice gives the same as mapping once.
QString map_color(const QString& color);
// The colour map on colour values (the alpha is kept); a colour not in the map is unchanged.
QColor map_color(const QColor& color);
inline QColor color(const char* name) { return QColor(QString::fromLatin1(name)); }

// Translates the colours in the values of a widget style sheet ("color:#d00000; background:white"
// or rule blocks); selectors are left alone.
QString map_style_sheet(const QString& css);
// The background colour a style sheet sets (background or background-color), if any.
QString style_background(const QString& css);

// The application style sheet for every widget class.
QString style_sheet();
// Installs the flat base style, the palette and the style sheet on the application; returns the
// base style.
QStyle* style(QApplication* app);
// Re-applies the style sheet after the compact list row height or toolbar padding changed (only
// when the style was installed).
void refresh_style();
// Style (once per process), colour defaults, the recolouring of dialogs when shown, the dialog
// placement, then recolor(root) (root may be nullptr).
void apply(QWidget* root);
// The same for the whole application, without recolouring a window.
void apply(QApplication* app);
inline void apply(std::nullptr_t) { apply(static_cast<QWidget*>(nullptr)); }
// Whether the style is installed in this process (apply or install has run).
bool active();
// Recolours a widget and all its descendants (dialogs and panels owned by it included).
void recolor(QWidget* w);
// Recolours the whole tool window that holds `w`: its outermost owner with every dialog and
// panel it owns.
void recolor_window(QWidget* w);
// How many whole-window recolourings (recolor_window) the process has run.
long long window_recolors();
// Runs a refresh operation's body, then recolours the whole window (recolor_window) and passes the
// body's result on. A body that throws passes the error on and recolours nothing:
//     void recalc() { theme::refreshed(this, [&] { ...; }); }
template <class F>
decltype(auto) refreshed(QWidget* w, F&& body) {
    if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
        std::forward<F>(body)();
        recolor_window(w);
    } else {
        auto result = std::forward<F>(body)();
        recolor_window(w);
        return result;
    }
}
// Sets a widget's style sheet to `css` unless `css` is what was set on it through here last time
// and the widget still shows it (as set, or as the theme translated it): the widget is then
// neither restyled nor repainted. Once the style is installed the sheet goes on translated.
// Refresh operations that colour a widget by its state each time (an OK/NG line, a value cell)
// and frames that hold many widgets set their sheets through here.
void set_style_sheet(QWidget* w, const QString& css);
// The same for one colour of a widget's own palette (all colour groups).
void set_palette_color(QWidget* w, QPalette::ColorRole role, const QColor& c);
// Recolours the items of one scene.
void recolor_canvas(QGraphicsScene* scene);
// Adds the title band above the window's first toolbar (at the top when it has none); `sub`, when
// given, stands at the band's right. Returns the band; a second call replaces the heading.
QWidget* header(QMainWindow* w, const QString& title, const QString& sub = {});
// The family of the standard font, or empty.
QString fonts();
// Dresses a finished tool window: apply, header, compact toolbar, recolour.
void install(QMainWindow* w, const QString& heading);

}  // namespace torvi::theme
