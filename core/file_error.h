#pragma once
// Why a file could not be opened, in the user's words: the kind of failure (not found, a folder,
// no permission, in use or locked) named in Japanese, the system's own text kept only as detail.
#include <QString>

class QFileDevice;

namespace torvi {

// For a file that failed to open for reading: "ファイルが見つかりません（…）" and the like, the
// system's text in the brackets.
QString read_failure(const QFileDevice& f);

}  // namespace torvi
