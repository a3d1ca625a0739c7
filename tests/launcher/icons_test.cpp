// The committed icons are the current drawings of the emblems, as PNG and as ICO.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include "launcher/emblems.h"
#include "tests/launcher/icon_set.h"
#include "tests/support/test_support.h"

using namespace torvi;

namespace {

// Takes the worst difference in red, green, blue or alpha at one pixel, not a sum or a mean. The
// loops run over the size of `a`, so `b` must be at least as large.
int max_channel_difference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

// Reads n bytes at `at` as a little-endian number, last byte first: 01 00 gives 0 * 256 + 1 = 1. n
// is at most 4, and the caller must make sure that the bytes exist.
quint32 le(const QByteArray& b, int at, int n) {
    quint32 v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | quint8(b[at + i]);
    return v;
}

}  // namespace

TEST(Icons, ProductAndNineToolIconsMatchTheEmblems) {
    const auto files = test::icon_files();
    // One product icon and nine tools; adding a tool changes this count.
    ASSERT_EQ(files.size(), 10u);
    for (const auto& f : files) {
        const QString base = QDir(test::source_dir()).filePath(f.stem);
        const QImage png(base + ".png");
        ASSERT_FALSE(png.isNull()) << base.toStdString() << ".png";
        EXPECT_EQ(png.size(), QSize(256, 256));
        // Regenerate with build/tests/torvi_make_icons <source folder> after changing a drawing.
        EXPECT_LE(max_channel_difference(png.convertToFormat(QImage::Format_ARGB32), test::icon_png(f)), 2)
            << base.toStdString();

        QFile ico(base + ".ico");
        ASSERT_TRUE(ico.open(QIODevice::ReadOnly)) << base.toStdString() << ".ico";
        const QByteArray b = ico.readAll();
        // The fixed ICO header takes 6 bytes: a zero word, type 1 for icons, and the number of
        // images.
        ASSERT_GE(b.size(), 6);
        EXPECT_EQ(le(b, 0, 2), 0u);
        EXPECT_EQ(le(b, 2, 2), 1u);
        ASSERT_EQ(le(b, 4, 2), emblems::ICO_SIZES.size());
        for (size_t i = 0; i < emblems::ICO_SIZES.size(); ++i) {
            // Directory entries of 16 bytes follow the header, so the second one starts at 22.
            const int at = 6 + 16 * int(i);
            const int edge = emblems::ICO_SIZES[i];
            // The width field is one byte, so 256 is stored as 0.
            EXPECT_EQ(int(le(b, at, 1)), edge >= 256 ? 0 : edge);
            const quint32 size = le(b, at + 8, 4), offset = le(b, at + 12, 4);
            // The sum is taken in 64 bits; in 32 bits a large offset could wrap and pass.
            ASSERT_LE(qint64(offset) + size, b.size());
            const QImage img = QImage::fromData(b.mid(int(offset), int(size)), "PNG");
            EXPECT_EQ(img.size(), QSize(edge, edge)) << base.toStdString() << " entry " << i;
        }
    }
}
