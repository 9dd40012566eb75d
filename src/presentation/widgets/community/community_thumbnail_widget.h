#pragma once

#include "data/models/strategy.h"
#include "presentation/widgets/holder_widget.h"

#include <QImage>
#include <QSizeF>

#include <optional>

class QPainter;

namespace velmora {

class BusyRing;

// Paints the still of a community play: the dark ground, and the play's first frame framed the
// way its author framed it for the community (a portrait 9:16 view centred in `size`).
void paintCommunityStill(QPainter& painter, QSizeF size, const Strategy& play);

// The 9:16 frame centred in a card of `size` ("the frame"); what lies outside it is veiled.
QRectF communityFrameRect(QSizeF size);

// A still picture of a community post's play, loaded by post id through the thumbnail play
// holder: a dim placeholder with a small turning ring while it loads, the sport's icon when the
// play cannot be had, else the play's first frame, with the title over the lower edge when one is
// given. A new post or a changed play repaints, also for the same sport. UI thread.
class CommunityThumbnailWidget : public HolderWidget {
public:
    enum class Shows { loading, placeholder, play };

    CommunityThumbnailWidget(state::ProviderContainer& container, QString postId,
        QString activityId, std::optional<QString> title = {}, QWidget* parent = nullptr);

    // Shows another post (keeps the widget).
    void setPost(QString postId, QString activityId);
    Shows shows() const { return m_shows; }
    // The title laid over its bottom edge, when it carries one.
    const std::optional<QString>& title() const { return m_title; }
    const std::optional<Strategy>& play() const { return m_play; }
    // The small ring turning while the play loads.
    BusyRing* spinner() const { return m_spinner; }

    // The play of a loaded map, read through string keys at every depth; none when unreadable.
    static std::optional<Strategy> playOf(const Json& map);

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_postId;
    QString m_activityId;
    std::optional<QString> m_title;
    BusyRing* m_spinner = nullptr;
    Shows m_shows = Shows::loading;
    std::optional<Strategy> m_play;
    // The painted still and what it was painted from.
    QImage m_still;
    std::optional<Strategy> m_stillPlay;
    QSize m_stillSize;
};

} // namespace velmora
