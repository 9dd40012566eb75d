#pragma once

#include "data/models/community/default_content_models.h"

#include <QColor>
#include <QPainterPath>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace velmora {

namespace state {
class ProviderContainer;
}

class DefaultEntryThumbnail;

// The small "Example" tag: the text in black or white, whichever reads on `color`. UI thread.
class DefaultExampleTag : public QWidget {
public:
    explicit DefaultExampleTag(QColor color, QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    QColor textColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// The grid card of one built-in entry: bordered in the sport's colour, the entry's picture on
// the dark ground in the upper six tenths ("Coming soon" for a placeholder) and its name on at
// most two lines below; the badge `example` adds the example tag in the upper right. A
// placeholder card takes no taps; any other calls `onOpen`. UI thread.
class DefaultEntryCard : public QWidget {
public:
    DefaultEntryCard(state::ProviderContainer& container, DefaultEntry entry,
        std::optional<DefaultEntryBadge> badge, std::function<void(const DefaultEntry&)> onOpen,
        QWidget* parent = nullptr);

    const DefaultEntry& entry() const { return m_entry; }
    // The sport's primary colour, else the theme's primary.
    QColor color() const;
    DefaultEntryThumbnail* thumbnail() const { return m_thumbnail; }
    DefaultExampleTag* tag() const { return m_tag; }
    // The picture's part of the card.
    QRectF pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    DefaultEntry m_entry;
    std::function<void(const DefaultEntry&)> m_onOpen;
    DefaultEntryThumbnail* m_thumbnail = nullptr;
    DefaultExampleTag* m_tag = nullptr;
};

// Paints the ground of a built-in card `area` wide and high: the rounded card in the theme's
// surface with its upper part (`upper`, clipped to the corners) in `upperFill`. Returns the
// card's outline for its border, drawn last.
QPainterPath paintDefaultCardGround(
    QPainter& painter, const QRectF& area, const QRectF& upper, const QColor& upperFill);

// The colour of a sport's built-in entries: its primary colour, else none.
std::optional<QColor> defaultSportColor(const QString& activityId);

} // namespace velmora
