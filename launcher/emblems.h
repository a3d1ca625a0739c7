#pragma once
// The launcher's drawn emblems: a pictogram per tool kind on a 48-unit square, and the tile
// emblem (kamon) that frames it. The same drawings make the tool and product icons.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <vector>

class QPainter;

namespace torvi::emblems {

// The ring colour of a tile emblem.
inline const QColor RING{"#E9E2D2"};
// The product emblem's kind and colour (not a tool: the product icon).
inline const QString PRODUCT_KIND{"torvi"};
inline const QColor PRODUCT_COLOR{"#23476B"};

// The pictogram of `kind` on its background square in `color`, the 48-unit square drawn with
// edge `s` pixels from the painter's origin. An unknown kind draws the background only.
void draw_icon(QPainter& cv, const QString& kind, const QColor& color, double s = 48);

// The tile emblem of edge S: the square in `color`, the ring outline, and the pictogram scaled
// by 0.62 S / 48 and shifted by 0.19 S without its background; line widths and arrowheads are
// kept unscaled.
void draw_kamon(QPainter& cv, const QString& kind, const QColor& color, double S = 40, const QColor& ring = RING);

// The tile emblem drawn at `px` pixels (the 40-pixel drawing scaled whole, widths included)
// on a transparent ground: the picture of the tool and product icons.
QImage render_kamon(const QString& kind, const QColor& color, int px);
// Edges of the images in an icon file.
inline const std::vector<int> ICO_SIZES{16, 24, 32, 48, 64, 128, 256};
// An ICO file holding the images as PNG entries.
QByteArray ico_file(const std::vector<QImage>& images);

}  // namespace torvi::emblems
