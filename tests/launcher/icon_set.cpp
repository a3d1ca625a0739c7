/*
 * Draws the launcher's emblems into icon files. One list, the product first and then the tools of
 * each tab, drives the writing; each entry is drawn at 256 pixels for the PNG and again at each
 * ICO size, and both files are encoded in memory before they are saved.
 */
#include "tests/launcher/icon_set.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include "core/settings_dir.h"
#include "launcher/emblems.h"
#include "launcher/suite.h"

namespace torvi::test {

std::vector<IconFile> icon_files() {
    std::vector<IconFile> out{{"torvi", emblems::PRODUCT_KIND, emblems::PRODUCT_COLOR}};
    for (const auto& tab : suite::TABS())
        for (const QString& key : tab.keys)
            out.push_back({"icons/tool_" + key, suite::find_tool(key)->kind, tab.color});
    return out;
}

QImage icon_png(const IconFile& f) { return emblems::render_kamon(f.kind, f.color, 256); }

QByteArray icon_ico(const IconFile& f) {
    std::vector<QImage> images;
    for (int px : emblems::ICO_SIZES) images.push_back(emblems::render_kamon(f.kind, f.color, px));
    return emblems::ico_file(images);
}

bool write_icon_set(const QString& root, QString* error) {
    for (const IconFile& f : icon_files()) {
        const QString base = QDir(root).filePath(f.stem);
        // A stem such as icons/tool_<key> names a subfolder, which has to exist before the save.
        QDir().mkpath(QFileInfo(base).absolutePath());
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        icon_png(f).save(&buf, "PNG");
        if (!save_bytes(base + ".png", png, error) || !save_bytes(base + ".ico", icon_ico(f), error)) return false;
    }
    return true;
}

}  // namespace torvi::test
