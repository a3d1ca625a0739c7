#include "launcher/startup.h"

namespace torvi::startup {

bool relocate(const QString&, const QStringList&) { return false; }

}  // namespace torvi::startup
