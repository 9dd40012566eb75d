#pragma once

#include "data/services/content/default_content_service.h"

#include <QColor>
#include <QWidget>

#include <functional>

namespace velmora {

namespace state {
class ProviderContainer;
}

class DefaultEntryThumbnail;

// The list row of one built-in entry: a card bordered in the sport's colour holding the entry's
// picture in a 96 x 54 frame, its name and, below it, its description on one line ("Coming soon"
// for a placeholder). A placeholder row shows the sport's icon instead of a picture and takes no
// taps; any other row calls `onOpen` when tapped. UI thread.
class DefaultEntryRow : public QWidget {
public:
    static constexpr int rowHeight = 70;

    DefaultEntryRow(state::ProviderContainer& container, DefaultEntry entry,
        std::function<void(const DefaultEntry&)> onOpen, QWidget* parent = nullptr);

    const DefaultEntry& entry() const { return m_entry; }
    // The border's colour: the sport's primary colour, else the theme's tertiary, else secondary.
    QColor color() const;
    // The line under the name: "Coming soon", the description, or empty.
    QString subtitle() const;
    // The entry's picture, none for a placeholder.
    DefaultEntryThumbnail* thumbnail() const { return m_thumbnail; }
    // The picture's frame inside the row.
    static QRect frameRect();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    DefaultEntry m_entry;
    std::function<void(const DefaultEntry&)> m_onOpen;
    DefaultEntryThumbnail* m_thumbnail = nullptr;
};

} // namespace velmora
