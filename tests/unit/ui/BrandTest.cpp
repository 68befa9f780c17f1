#include "ui/brand/Brand.h"

#include <QImage>
#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(BrandTest, ColoursAreTheProductsOwn) {
    EXPECT_EQ(Brand::night().name(), "#0e0f12");
    EXPECT_EQ(Brand::accentA().name(), "#2f7bff");
    EXPECT_EQ(Brand::accentB().name(), "#1aa6a0");
    EXPECT_EQ(Brand::danger().name(), "#e23b3b");
    EXPECT_EQ(Brand::paper().name(), "#f6f4f0");
}

int inkedPixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128;
    return count;
}

// Drawn at 4x so single pixels are unambiguous: the tall middle bar reaches the top and bottom
// quarters, the slash crosses the corners, and only the badge inks the top-right corner.
TEST(BrandTest, GlyphDrawsBarsSlashAndBadgeWhereTheyBelong) {
    const QImage plain = Brand::statusImage(Qt::black, 4.0);
    const QImage badged = Brand::statusImageWithBadge(Qt::black, 4.0);
    ASSERT_EQ(plain.size(), QSize(72, 64));
    const QRect middleBarTop(32, 12, 8, 4); // x 7.8–10.2, y 3–4
    const QRect slashStart(12, 10, 4, 4);   // near (3, 2.5)
    const QRect badgeCorner(56, 4, 12, 12); // the dot at (12.5..17.5, 0.5..5.5)
    const QRect bottomLeftCorner(0, 56, 8, 8);
    EXPECT_GT(inkedPixels(plain, middleBarTop), 0);
    EXPECT_GT(inkedPixels(plain, slashStart), 0);
    EXPECT_EQ(inkedPixels(plain, badgeCorner), 0);
    EXPECT_GT(inkedPixels(badged, badgeCorner), 40);
    EXPECT_EQ(inkedPixels(plain, bottomLeftCorner), 0);
    // The ink is the caller's: trays on Linux never tint the image.
    const QImage tinted = Brand::statusImage(Brand::accentB(), 4.0);
    EXPECT_EQ(QColor(tinted.pixel(36, 32)).rgb(), Brand::accentB().rgb());
}

TEST(BrandTest, IconsOfferEveryPanelSize) {
    const QIcon tray = Brand::statusIcon(Qt::white, false);
    EXPECT_EQ(tray.availableSizes().size(), 6);
    EXPECT_FALSE(Brand::applicationIcon().pixmap(48, 48).isNull());
}

} // namespace
} // namespace vesk
