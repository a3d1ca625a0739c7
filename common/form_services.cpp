// The shared services as the form-tool frame uses them.
#include "common/form_services.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>

#include "common/data_sort_dialog.h"
#include "common/judge_row.h"
#include "common/prompter.h"
#include "common/tool_window.h"
#include "core/data_file.h"

namespace torvi::form_services {

double judge_limit() { return judge::LIMIT; }
void judge_reset() { judge::reset(); }
void judge_from_data(const ojson& data) { judge::from_data(data); }
void add_judge_menu(ToolWindow* w, QMenuBar* bar, std::function<void()> on_change) {
    judge::add_menu(*w, bar, std::move(on_change));
}
void add_data_menu(ToolWindow* w, QMenuBar* bar) { data_sort::add_menu(*w, bar); }

std::optional<int> choose_case(QWidget*, const QStringList& titles, int current, const QString&, const QString&) {
    if (titles.isEmpty()) return std::nullopt;
    return std::clamp(current, 0, int(titles.size()) - 1);
}

std::optional<int> choose_delete(QWidget* parent, const QStringList& titles, int current, const QString& app_name) {
    if (titles.size() <= 1) {
        prompter().info(parent, app_name, "最後の1件は削除できません。");
        return std::nullopt;
    }
    auto i = choose_case(parent, titles, current, "削除するデータの選択", "削除");
    if (!i) return std::nullopt;
    if (!prompter().ask_yes_no(parent, app_name, "「" + titles[*i] + "」を削除しますか？")) return std::nullopt;
    return i;
}

int index_after_delete(int idx, int i, int n) {
    if (i < idx) --idx;
    return std::max(0, std::min(idx, n - 1));
}

void print_settings_dialog(QWidget*) {}

QString finish_report(const QString& html, const QString&) { return html; }

QString document_name(const ToolWindow* w) {
    if (!w->path().isEmpty()) return QFileInfo(w->path()).completeBaseName();
    return w->app_name();
}

QString safe_file_name(const QString& name) {
    QString s = name;
    for (QChar c : QString("\\/:*?\"<>|")) s.replace(c, '_');
    return s.trimmed().isEmpty() ? QString("report") : s;
}

void output(ToolWindow*, const QString&, const QString&) {}
void preview(ToolWindow*, const QString&, const QString&) {}

void install_theme(QMainWindow*, const QString&) {}

}  // namespace torvi::form_services
