#pragma once

#include "presentation/widgets/defaults/default_folder_card.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace velmora {

// The way into the drill library for one sport: its id, how many situations it has and up to
// four of them as a preview.
struct LibraryDoorInfo {
    QString activityId {};
    int count = 0;
    std::vector<DefaultEntry> preview {};
    friend bool operator==(const LibraryDoorInfo&, const LibraryDoorInfo&) = default;
};

// Indigo, shaded until it reads on the theme's surface.
QColor libraryDoorTint();

// The grid card of the door: the door's preview and count over a footer with an open book,
// "Library", the count of situations and a forward arrow. UI thread.
class LibraryDoorCard : public DefaultPreviewCard {
public:
    LibraryDoorCard(state::ProviderContainer& container, const LibraryDoorInfo& door, double width,
        std::function<void()> onTap, QWidget* parent = nullptr);
};

// The list row of the door: an open book, "Library", the door's line with its count and a
// forward arrow. UI thread.
class LibraryDoorRow : public QWidget {
public:
    static constexpr int rowHeight = 64;
    LibraryDoorRow(
        const LibraryDoorInfo& door, std::function<void()> onTap, QWidget* parent = nullptr);
    QString subtitle() const { return m_subtitle; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_subtitle;
    std::function<void()> m_onTap;
};

} // namespace velmora
