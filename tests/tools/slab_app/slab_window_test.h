// The per-test state of the slab window tests: the shared window-test state with the concrete
// tables and the judgement words set back before each test and the judgement words after it.
#pragma once
#include <QString>
#include <QWidget>
#include <QtTest>

#include "common/conditions/judge.h"
#include "common/materials/conc_std.h"
#include "tests/support/test_support.h"
#include "tests/tools/tool_window_test.h"
#include "tools/slab/slab_app.h"

namespace torvi::test {

struct SlabWindowState : WindowState<slab::SlabApp> {
    void make_slab_state() {
        make_state();
        conc_std::reset_caches();
        judge::reset();
    }
    void drop_slab_state() {
        drop_state();
        judge::reset();
    }
    // Saves a picture of the widget as the screenshot `name`.
    void shot(QWidget* widget, const QString& name) { QVERIFY(widget->grab().save(screenshot_path(name))); }
};

}  // namespace torvi::test
