#pragma once

#include "presentation/widgets/holder_widget.h"

#include "data/models/video_reference.h"

#include <optional>

class QLabel;
class QVBoxLayout;

namespace velmora {

class YoutubeEmbedWidget;

// What a viewer of a read-only play sees in the video tab: the video, its trim, the frames
// linked to it (raw frame indices, as stored) and whether it sets the pace; nothing changes
// any of them. Empty while the play has no video. An end left open in the trim line reads
// "…": the panel does not know the video's length. UI thread.
class VideoReadonlyPanelWidget : public HolderWidget {
public:
    explicit VideoReadonlyPanelWidget(
        state::ProviderContainer& container, QWidget* parent = nullptr);

    YoutubeEmbedWidget* player() const { return m_player; }
    // The shown trim line ("Trimmed: 0:05.0 – 1:30.0"), or empty.
    QString trimLine() const;
    // The anchor rows' texts, in the reference's order ("1:15.3 F4 Kick-off").
    QStringList anchorLines() const;
    bool showsPaceNote() const { return m_paceNote != nullptr; }

    // "Trimmed: " start " – " end: the same in every language.
    static QString trimText(const VideoReference& reference);

protected:
    void rebuild() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build(const VideoReference& reference);
    void clearFace();
    void layoutPlayer();

    QVBoxLayout* m_column = nullptr;
    QWidget* m_face = nullptr;
    std::optional<VideoReference> m_shown;
    QWidget* m_playerBox = nullptr;
    YoutubeEmbedWidget* m_player = nullptr;
    QLabel* m_trim = nullptr;
    QWidget* m_anchors = nullptr;
    QWidget* m_paceNote = nullptr;
    QStringList m_anchorLines;
};

} // namespace velmora
