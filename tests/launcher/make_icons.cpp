// Draws the product icon and the tool icons from the launcher's own emblems:
//   torvi_make_icons <source folder>
// writes torvi.png and torvi.ico there and icons/tool_<key>.png and .ico for every tool.
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <cstdio>

#include "tests/launcher/icon_set.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: torvi_make_icons <source folder>\n");
        return 2;
    }
    QString error;
    if (!torvi::test::write_icon_set(args[1], &error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    return 0;
}
