#pragma once

#include "presentation/widgets/holder_widget.h"

#include "core/async/scheduler.h"
#include "core/subscription.h"

#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace velmora {

class SnackBar;

class BrowserElidedLabel;
class ToggleSwitch;
class EdgeFadeScrollHint;
class VideoLinkDialog;
class VideoReference;
class VideoTimestamp;
class YoutubeEmbedWidget;

// The editor's panel for the open play's reference video. Without a video: the address form
// ("Attach Video", paste, the tutorial's sample clip). With one: the embedded player, the follow
// switch, the trim strip, the linked frames with "Link" for the current frame at the video's time,
// the pace switch and "Remove Video". Owns no video data: every change goes to the reference state.
// UI thread.
class VideoPanelWidget : public HolderWidget {
public:
    explicit VideoPanelWidget(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~VideoPanelWidget() override;

    // What the address form does with a text: "Please enter a URL", "Not a valid YouTube URL",
    // or the video attached.
    void submitUrl(const QString& text);
    std::optional<QString> urlError() const { return m_urlError; }
    YoutubeEmbedWidget* player() const { return m_player; }
    // What "Link" does: opens the link dialog for the current frame at the video's position.
    void linkCurrentFrame();
    VideoLinkDialog* linkDialog() const;
    QString notice() const;

    // The header under 120 px: no title, an icon-only Link.
    bool compactHeader() const { return m_compact; }

protected:
    void rebuild() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();
    void buildVideoView();
    void clearFace();
    void refreshVideoView();
    void rebuildRows(const VideoReference& reference, const QStringList& rowTexts);
    // Goes to the anchored frame, on its branch.
    void navigateTo(const VideoTimestamp& anchor);
    void storeLink(const VideoTimestamp& anchor, int64_t frameNumber);
    void removeVideo();
    void layoutPlayer();
    void applyCompact();
    // The player gives way to a black box while a dialog is over it or the panel moves.
    void coverPlayer();
    void followPanelMotion();

    QVBoxLayout* m_column = nullptr;
    QWidget* m_face = nullptr;
    bool m_faceHasVideo = false;
    QLineEdit* m_url = nullptr;
    QLabel* m_urlErrorLabel = nullptr;
    std::optional<QString> m_urlError;
    std::optional<QString> m_seededSample;
    // The sample the shown form was built for: a sample that comes or goes builds it again.
    std::optional<QString> m_formSample;
    QWidget* m_playerRow = nullptr;
    YoutubeEmbedWidget* m_player = nullptr;
    QToolButton* m_follow = nullptr;
    QWidget* m_followRow = nullptr;
    EdgeFadeScrollHint* m_fade = nullptr;
    BrowserElidedLabel* m_linksTitle = nullptr;
    QPushButton* m_linkButton = nullptr;
    bool m_compact = false;
    QLabel* m_noLinks = nullptr;
    QWidget* m_paceRow = nullptr;
    bool m_dialogCovers = false;
    bool m_panelMoving = false;
    Subscription m_motionWatch;
    // The PanelMotion the watch is on.
    QPointer<QWidget> m_motionHost;
    QWidget* m_links = nullptr;
    QVBoxLayout* m_linksColumn = nullptr;
    // What the rows show now; none before they are first built.
    std::optional<QStringList> m_rowTexts;
    ToggleSwitch* m_pace = nullptr;
    BrowserElidedLabel* m_paceTitle = nullptr;
    QLabel* m_paceStatus = nullptr;
    // The floating message about the last link, while it shows.
    QPointer<SnackBar> m_notice;
    QPointer<VideoLinkDialog> m_linkDialog;
};

} // namespace velmora
