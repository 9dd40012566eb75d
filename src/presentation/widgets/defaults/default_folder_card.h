#pragma once

#include "data/models/community/default_content_models.h"
#include "presentation/widgets/common/painted_parts.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <vector>

namespace velmora {

namespace state {
class ProviderContainer;
}

class DefaultEntryThumbnail;

// A card that stands for a group of built-in entries, with the face of a browser's folder card:
// bordered in its tint on the tint's container colour, the upper six tenths the folder preview
// (the pictures of up to four entries, "+N" for the entries not shown, the open-folder icon when
// none has a picture), the lower four tenths the folder footer (icon and title, then the count
// line). A tap calls `onTap`. UI thread.
class DefaultPreviewCard : public QWidget, public PaintedParts {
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
    // The "+N" pill of the entries without a picture here, kept above the pictures; hidden when
    // every entry shows.
    QWidget* restBadge() const { return m_badge; }
    // Where the pictures go in the card.
    QRectF previewRect() const;
    // The footer's title and count line, by the texts a user reads.
    int paintedPartCount() const override { return 2; }
    QString paintedPartName(int index) const override;
    QRect paintedPartRect(int index) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF footerRect() const;

    Look m_look;
    std::function<void()> m_onTap;
    std::vector<DefaultEntryThumbnail*> m_previews;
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
