#pragma once
// What the form-tool frame takes from the other common services, in one place.
#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "core/data_file.h"

class QMainWindow;
class QMenuBar;
class QWidget;

namespace torvi {
class ToolWindow;
}

namespace torvi::form_services {

double judge_limit();
void judge_reset();
void judge_from_data(const ojson& data);
void add_judge_menu(ToolWindow* w, QMenuBar* bar, std::function<void()> on_change);
void add_data_menu(ToolWindow* w, QMenuBar* bar);

std::optional<int> choose_case(QWidget* parent, const QStringList& titles, int current,
                               const QString& title = "複製するデータの選択", const QString& verb = "複製");
std::optional<int> choose_delete(QWidget* parent, const QStringList& titles, int current, const QString& app_name);
int index_after_delete(int idx, int i, int n);

void print_settings_dialog(QWidget* parent);
void output(ToolWindow* w, const QString& html, const QString& prefix);
void preview(ToolWindow* w, const QString& html, const QString& prefix);
// 計算書をHTMLで保存...: asks for a file and writes the finished report; true when written.
bool save_report(ToolWindow* w, const QString& html);

void install_theme(QMainWindow* w, const QString& heading);

}  // namespace torvi::form_services
