#include "launcher/startup.h"

namespace torvi::startup {

bool check_and_update(const QString&, const QStringList&, QString* notice) {
    if (notice) notice->clear();
    return false;
}

}  // namespace torvi::startup
