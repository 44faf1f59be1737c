// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "app/DesktopIdentity.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <gtest/gtest.h>

// The icon reads on light and on dark panels: a dark outline inside a light rim. The small
// sizes are drawings of their own, and the window shows the same pixels as the theme's PNGs.
namespace {

QImage themeIcon(int size)
{
    return QImage(QStringLiteral(CORVANTIMBLE_BINARY_DIR
                                 "/packaging/icons/%1x%1/apps/corvantimble.png")
                      .arg(size))
        .convertToFormat(QImage::Format_ARGB32);
}

int lightness(QRgb pixel)
{
    return QColor(pixel).lightness();
}

struct Edge
{
    int outer = 0, outerLight = 0, dark = 0;
};

// The outermost visible pixels (next to a transparent one) and how many of them are light;
// and how many pixels are dark and solid (the outline).
Edge edgeOf(const QImage &image)
{
    Edge edge;
    auto transparent = [&](int x, int y) {
        return x < 0 || y < 0 || x >= image.width() || y >= image.height() ||
               qAlpha(image.pixel(x, y)) < 40;
    };
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) < 128)
                continue;
            if (lightness(p) < 90 && qAlpha(p) > 200)
                ++edge.dark;
            if (transparent(x - 1, y) || transparent(x + 1, y) || transparent(x, y - 1) ||
                transparent(x, y + 1)) {
                ++edge.outer;
                if (lightness(p) > 170)
                    ++edge.outerLight;
            }
        }
    return edge;
}

} // namespace

TEST(Icon, TheOutlineIsDarkInsideALightRimAtEverySize)
{
    for (const int size : {16, 22, 24, 32, 48, 256}) {
        const QImage image = themeIcon(size);
        ASSERT_EQ(image.width(), size) << size;
        const Edge edge = edgeOf(image);
        EXPECT_GT(edge.dark, size / 2) << size << " px: the outline is not dark";
        EXPECT_GT(edge.outerLight * 10, edge.outer * 7)
            << size << " px: " << edge.outerLight << " of " << edge.outer << " edge pixels light";
    }
}

TEST(Icon, TheWindowShowsTheHandDrawnSmallSizes)
{
    const QIcon icon = applicationIcon();
    for (const int size : {16, 24, 48}) {
        const QImage shown =
            icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(shown, themeIcon(size)) << size;
    }
    // The 16 px drawing is not the large one scaled down.
    const QImage scaled =
        themeIcon(256).scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_NE(themeIcon(16), scaled);
}
