#pragma once
// The launcher window: tool tiles on three tabs, the hint line and the news panel.
#include <QFont>
#include <QList>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QProcess>
#include <functional>
#include <optional>
#include <vector>

#include "launcher/news.h"
#include "launcher/tool_mode.h"

class QFrame;
class QGridLayout;
class QLabel;
class QTabWidget;

namespace torvi {

// Starts a tool process for the launcher; throws std::exception when it cannot.
using ToolStarter = std::function<QProcess*(const QString& key, const QString& path,
                                            const std::optional<tool_mode::Near>& near, QObject* parent)>;
// The starter every launcher window uses: tool_mode::launch unless a test set its own
// (an empty function restores it).
void set_tool_starter(ToolStarter starter);

// The open-file dialog's type list, from TOOLS() in table order.
QString file_type_filter();

class Tile;

class Suite : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int GRID_N = 5;    // tiles per row and rows reserved per tab
    static constexpr int ICON = 40;     // edge of a tile emblem
    static constexpr int CELL_W = 76;   // smallest tile cell width
    static constexpr int CELL_H = 60;   // smallest tile cell height
    static constexpr int NEWS_ROWS = news::NEWS_ROWS;

    // Builds and shows the launcher; `notice` (the update notice) is shown 300 ms later.
    explicit Suite(const QString& notice = {}, QWidget* parent = nullptr);

    // The file menu's "データファイルを開く...".
    void open_file();
    // Usage event, then the tool process; an error box when it cannot start.
    void _start(const QString& key, const QString& path = {});
    // The close request (also "終了").
    void on_close();
    // True while a tool started here still runs; forgets the ended ones.
    bool _tools_running();

    // The news fetch's time limit (tests shorten it).
    static void set_news_time_limit(int ms);

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void build_fonts();
    void build_menu();
    void build_tabs();
    void fix_size();
    void build_news_panel();
    void fetch_news();
    void show_news(const std::optional<QByteArray>& body);
    void set_notice(const QString& text, bool version_line = false, const QUrl& link = {});
    void fit_news(int lines);
    // The window grows (never shrinks) to the height without news plus the panel's height.
    void grow_to_panel();
    // Fixes the window at its width and the height `h`, held within the screen's available area
    // (the content then scrolls).
    void set_fixed_height(int h);
    void relayout();
    // The hint wraps at the window's width minus 20, at least 200 pixels.
    void wrap_hint(int window_w);

    QFont font_std_, font_heading_, font_cell_, font_news_, font_news_link_;
    QTabWidget* tabs_ = nullptr;
    QLabel* hint_ = nullptr;
    QFrame* news_panel_ = nullptr;
    QLabel* notice_ = nullptr;
    QFrame* news_list_ = nullptr;
    QGridLayout* news_grid_ = nullptr;
    QList<QWidget*> news_rows_;
    std::vector<Tile*> tiles_;
    int fixed_w_ = 0, base_h_ = 0, line_h_ = 0, list_h_ = 0, want_h_ = 0;
    QWidget* content_ = nullptr;  // the window's content, inside the scroll area
    QUrl notice_link_;
    bool notice_clickable_ = false;
    QNetworkAccessManager nam_;
    QList<QPointer<QProcess>> procs_;
};

}  // namespace torvi
