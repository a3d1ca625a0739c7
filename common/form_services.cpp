// The judgement limit as the form-tool frame uses it.
#include "common/form_services.h"

#include "common/judge_row.h"
#include "common/tool_window.h"

namespace torvi::form_services {

double judge_limit() { return judge::LIMIT; }
void judge_reset() { judge::reset(); }
void judge_from_data(const ojson& data) { judge::from_data(data); }
void add_judge_menu(ToolWindow* w, QMenuBar* bar, std::function<void()> on_change) {
    judge::add_menu(*w, bar, std::move(on_change));
}

}  // namespace torvi::form_services
