#pragma once
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include "core/settings_dir.h"

namespace torvi::test {

// Writes an executable shell script (a fake browser) into dir.
inline QString write_script(const QString& dir, const QString& name, const QString& body) {
    const QString path = QDir(dir).filePath(name);
    save_bytes(path, ("#!/bin/sh\n" + body + "\n").toUtf8());
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

// A PDF of A4 pages; page i carries a black block whose top lies at 100 + 150 i points, and
// pages listed in `landscape` are landscape with the block in their top-left corner.
inline void write_block_pdf(const QString& path, int pages, const QList<int>& landscape = {}) {
    QPdfWriter w(path);
    w.setResolution(72);
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    auto orient = [&](int i) {
        w.setPageOrientation(landscape.contains(i) ? QPageLayout::Landscape : QPageLayout::Portrait);
    };
    orient(0);
    QPainter p(&w);
    for (int i = 0; i < pages; ++i) {
        if (i > 0) {
            orient(i);
            w.newPage();
        }
        if (landscape.contains(i)) p.fillRect(QRectF(20, 20, 120, 80), Qt::black);
        else p.fillRect(QRectF(200, 100 + 150 * i, 150, 60), Qt::black);
    }
}

// A long report: `pages` A4 pages with a heading and body lines, case i's marker (the marker
// span's text @@QLDi@@) on page pages_per_case·i at 100 + 50·(i mod 3) points from the top.
inline void write_marked_pdf(const QString& path, int pages, int pages_per_case) {
    QPdfWriter w(path);
    w.setResolution(72);
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&w);
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    for (int k = 0; k < pages; ++k) {
        if (k > 0) w.newPage();
        if (k % pages_per_case == 0) {
            const int i = k / pages_per_case;
            p.drawText(QPointF(60, 100 + 50 * (i % 3)), QStringLiteral("@@QLD%1@@").arg(i));
        }
        for (int line = 0; line < 40; ++line)
            p.drawText(QPointF(60, 260 + 14 * line), QStringLiteral("page %1 line %2 M = %3 kN·m").arg(k + 1).arg(line + 1).arg(12.5 * line));
    }
}

// Centre of the dark pixels of an image, as fractions of its width and height.
inline QPointF dark_centre(const QImage& img) {
    double sx = 0, sy = 0;
    long n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 96) {
                sx += x;
                sy += y;
                ++n;
            }
    if (n == 0) return {-1, -1};
    return {sx / n / img.width(), sy / n / img.height()};
}

}  // namespace torvi::test
