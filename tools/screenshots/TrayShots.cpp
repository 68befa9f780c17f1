#include "ShotWorld.h"
#include "ShotWriter.h"
#include "Shots.h"

#include "ui/brand/Brand.h"
#include "ui/hub/HubSection.h"
#include "ui/tray/StatusItemController.h"
#include "ui/tray/StatusMenuActions.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>

namespace vesk {

namespace {

class NoHub final : public HubOpener {
  public:
    void show(std::optional<HubSection>) override {}
};

class NoActions final : public StatusMenuActions {
  public:
    void pasteLastTranscript() override {}
    void quit() override {}
};

// The glyph as a panel shows it, at the panel's usual 22 pixels, in each of its looks, side by
// side on the theme's panel colour, with the tooltip's text under each.
QImage glyphStrip(const QColor& panel) {
    struct Look {
        const char* caption;
        std::optional<QColor> tint;
        bool badge;
    };
    const std::vector<Look> looks = {
        {"idle", std::nullopt, false},          {"update", std::nullopt, true},
        {"listening", Brand::accentB(), false}, {"writing", Brand::accentA(), false},
        {"attention", Brand::danger(), false},  {"attention+update", Brand::danger(), true},
    };
    const int cell = 110;
    QImage image(QSize(cell * static_cast<int>(looks.size()), 64) * 2,
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(panel);
    QPainter painter(&image);
    QPalette palette;
    palette.setColor(QPalette::Window, panel);
    const QColor ink = Brand::glyphInk(palette);
    for (size_t i = 0; i < looks.size(); ++i) {
        const int x = static_cast<int>(i) * cell;
        const QIcon icon = Brand::statusIcon(looks[i].tint.value_or(ink), looks[i].badge);
        painter.drawPixmap(QPoint(x + (cell - 22) / 2, 10), icon.pixmap(QSize(22, 22), 2.0));
        painter.setPen(ink);
        QFont font = QApplication::font();
        font.setPixelSize(11);
        painter.setFont(font);
        painter.drawText(QRect(x, 38, cell, 20), Qt::AlignCenter, looks[i].caption);
    }
    return image;
}

// A menu opens at its full size hint; adjustSize() would hold a window to two thirds of the small
// offscreen screen and cut off the Spanish shortcut column.
void sizeAsOpened(QMenu& menu) {
    menu.resize(menu.sizeHint());
}

} // namespace

// The tray glyph in every tint on a light and a dark panel, and the menu as it opens.
void renderTrayShots(ShotWriter& writer) {
    const bool dark = writer.theme() == ShotWriter::Theme::dark;
    writer.write("tray-glyphs", glyphStrip(dark ? QColor(24, 24, 27) : QColor(238, 238, 240)));

    NoHub hub;
    NoActions actions;
    {
        ShotWorld world;
        StatusItemController item(*world.state, *world.prefs, hub, world.updates, actions);
        emit item.menu().aboutToShow();
        sizeAsOpened(item.menu());
        writer.write("tray-menu", item.menu());
    }
    {
        // A pinned language, the bar always shown, an update waiting.
        ShotWorld world;
        world.state->setSessionPin(QStringLiteral("en"));
        world.prefs->setShowBarAlways(true);
        world.updates.set(true, QStringLiteral("0.2.0"));
        StatusItemController item(*world.state, *world.prefs, hub, world.updates, actions);
        emit item.menu().aboutToShow();
        sizeAsOpened(item.menu());
        writer.write("tray-menu-pinned-update", item.menu());
    }
    {
        // No tray: the menu opens from the bar, which stays shown.
        ShotWorld world;
        StatusItemController item(*world.state, *world.prefs, hub, world.updates, actions);
        item.setBarKeptShown(true);
        emit item.menu().aboutToShow();
        sizeAsOpened(item.menu());
        writer.write("tray-menu-no-tray", item.menu());
    }
}

} // namespace vesk
