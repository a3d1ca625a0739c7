#pragma once
// What the form-tool frame takes from the judgement limit, in one place.
#include <functional>

#include "core/data_file.h"

class QMenuBar;

namespace torvi {
class ToolWindow;
}

namespace torvi::form_services {

double judge_limit();
void judge_reset();
void judge_from_data(const ojson& data);
void add_judge_menu(ToolWindow* w, QMenuBar* bar, std::function<void()> on_change);

}  // namespace torvi::form_services
