#pragma once
// The icon files drawn from the launcher's emblems, shared by the generator and its test.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <vector>

namespace torvi::test {

struct IconFile {
    QString stem;  // "torvi" or "icons/tool_<key>", relative to the source folder
    QString kind;
    QColor color;
};
// The product icon and one per tool key, each in its tile colour.
std::vector<IconFile> icon_files();
// The 256-pixel PNG image and the ICO bytes of one icon.
QImage icon_png(const IconFile& f);
QByteArray icon_ico(const IconFile& f);
// Writes every icon's .png and .ico under `root`.
bool write_icon_set(const QString& root, QString* error);

}  // namespace torvi::test
