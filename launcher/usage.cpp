#include "launcher/startup.h"

namespace torvi::startup {

void send_usage(const QString&, const QString&) {}

}  // namespace torvi::startup
