#pragma once
// A fresh RC beam window per test: temporary settings folder, fresh tables and limit, and a
// recording prompter that answers its questions.
#include <memory>

#include <QTemporaryDir>

#include "core/data_file.h"

#include "common/conditions/judge.h"
#include "common/materials/conc_std.h"
#include "tests/support/test_support.h"
#include "tools/beam/beam_app.h"

namespace torvi::test {

// Writes a data file (indent 1) into `dir` and returns its path.
inline QString write_file(const QTemporaryDir& dir, const QString& name, const ojson& data) {
    const QString p = dir.filePath(name);
    write_bytes(p, QByteArray::fromStdString(data.dump(1)));
    return p;
}

struct BeamWindowFixture {
    std::unique_ptr<TempSettings> settings;
    std::unique_ptr<RecordingPrompter> prompter;
    std::unique_ptr<beam_app::BeamApp> w;

    void start() {
        settings = std::make_unique<TempSettings>();
        conc_std::reset_caches();
        judge::reset();
        prompter = std::make_unique<RecordingPrompter>();
        set_prompter(prompter.get());
        w.reset(new beam_app::BeamApp());
        w->init(QString());
    }
    void stop() {
        w.reset();
        set_prompter(nullptr);
        prompter.reset();
        settings.reset();
    }
};

}  // namespace torvi::test
