#pragma once

#include "data/models/community/default_content_models.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;

namespace velmora {

namespace state {
class ProviderContainer;
}

class DefaultEntryThumbnail;

// A card that stands for a group of built-in entries: bordered in its tint, the upper six
// tenths a tinted preview with the pictures of up to four entries and their number, the lower
// four tenths a footer with an icon, a title and a count line. A tap calls `onTap`. UI thread.
class DefaultPreviewCard : public QWidget {
public:
    struct Look {
        QColor tint;
        char32_t icon = 0;
        QString title;
        QString countLabel;
        int count = 0;
        bool forwardArrow = false;
    };

    DefaultPreviewCard(state::ProviderContainer& container, Look look,
        const std::vector<DefaultEntry>& preview, double width, std::function<void()> onTap,
        QWidget* parent = nullptr);

    const Look& look() const { return m_look; }
    const std::vector<DefaultEntryThumbnail*>& previews() const { return m_previews; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* countLabel() const { return m_count; }
    // The pill with the number of entries, kept above the pictures.
    QWidget* numberBadge() const { return m_badge; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF previewRect() const;

    Look m_look;
    std::function<void()> m_onTap;
    std::vector<DefaultEntryThumbnail*> m_previews;
    QLabel* m_title;
    QLabel* m_count;
    QWidget* m_badge;
};

// The card of one built-in folder: the kind's folder colour, name and example count, and the
// first four non-placeholder entries as its preview (placeholders count, but show no picture).
class DefaultFolderCard : public DefaultPreviewCard {
public:
    DefaultFolderCard(state::ProviderContainer& container, const DefaultFolder& folder,
        double width, std::function<void()> onTap, QWidget* parent = nullptr);

    DefaultEntryKind kind() const { return m_kind; }
    // The entries whose pictures the card shows.
    static std::vector<DefaultEntry> previewEntries(const DefaultFolder& folder);

private:
    DefaultEntryKind m_kind;
};

} // namespace velmora
