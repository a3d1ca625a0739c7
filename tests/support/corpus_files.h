// A seed corpus folder as the replay tests read it: the files of one kind, by name, and the
// expect.json beside them, which states what each file must give.
#pragma once
#include <QDir>
#include <QString>
#include <QStringList>

#include "core/data_file.h"

namespace torvi::test {

struct CorpusFolder {
    ojson expect;       // file name → its outcome
    QStringList files;  // the names matching the pattern, sorted
};

inline CorpusFolder read_corpus(const QString& folder, const QString& pattern) {
    const QDir d(folder);
    return {read_json_file(d.filePath("expect.json")), d.entryList({pattern}, QDir::Files, QDir::Name)};
}

}  // namespace torvi::test
