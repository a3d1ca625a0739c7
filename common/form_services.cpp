// The shared services as the form-tool frame uses them.
#include "common/form_services.h"

#include <QMainWindow>
#include <QMenuBar>

#include "common/data_sort_dialog.h"
#include "common/judge_row.h"
#include "common/print_settings.h"
#include "common/report_output.h"
#include "common/screen.h"
#include "common/theme.h"
#include "common/tool_window.h"

namespace torvi::form_services {

double judge_limit() { return judge::LIMIT; }
void judge_reset() { judge::reset(); }
void judge_from_data(const ojson& data) { judge::from_data(data); }
void add_judge_menu(ToolWindow* w, QMenuBar* bar, std::function<void()> on_change) {
    judge::add_menu(*w, bar, std::move(on_change));
}
void add_data_menu(ToolWindow* w, QMenuBar* bar) { data_sort::add_menu(*w, bar); }

std::optional<int> choose_case(QWidget* parent, const QStringList& titles, int current, const QString& title,
                               const QString& verb) {
    return screen::choose_case(parent, titles, current, title, verb);
}
std::optional<int> choose_delete(QWidget* parent, const QStringList& titles, int current, const QString& app_name) {
    return screen::choose_delete(parent, titles, current, app_name);
}
int index_after_delete(int idx, int i, int n) { return screen::index_after_delete(idx, i, n); }

void print_settings_dialog(QWidget* parent) { print_settings::dialog(parent); }

void output(ToolWindow* w, const QString& html, const QString& prefix) {
    report_output::output(w->main_window(), html, prefix);
}
void preview(ToolWindow* w, const QString& html, const QString& prefix) {
    report_output::preview(w->main_window(), html, prefix);
}
bool save_report(ToolWindow* w, const QString& html) {
    return report_output::save_report_html(w->main_window(), html, w->app_name());
}

void install_theme(QMainWindow* w, const QString& heading) { theme::install(w, heading); }

}  // namespace torvi::form_services
