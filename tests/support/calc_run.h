// Runs the test calculator torvi-calc as a child process, for the tests of its tool runners.
#pragma once
#include <vector>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "core/data_file.h"

namespace torvi::test {

struct CalcRun {
    int code = -1;
    std::vector<ojson> lines;  // one JSON record per line of the standard output
};

// Runs the program with the arguments, waits a minute at most (a longer run fails the test) and
// reads every non-blank output line as one record.
inline CalcRun run_torvi_calc(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    CalcRun r;
    r.code = p.exitCode();
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty()) r.lines.push_back(ojson::parse(line.toStdString()));
    return r;
}

}  // namespace torvi::test
