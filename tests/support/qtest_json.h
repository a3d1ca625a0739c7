#pragma once
// Lets QCOMPARE take JSON values and print them as JSON text on failure. Without it, Qt Test
// asks whether the value streams into QDebug, which under the Windows headers (QDebug streams
// the Win32 MSG type there) makes nlohmann's conversion checks meet an incomplete type.
#include <QtTest>

#include <vector>

#include "core/data_file.h"

namespace QTest {
template <>
inline char* toString(const torvi::ojson& j) {
    return qstrdup(j.dump().c_str());
}
template <>
inline char* toString(const std::vector<torvi::ojson>& v) {
    return qstrdup(torvi::ojson(v).dump().c_str());
}
}  // namespace QTest
