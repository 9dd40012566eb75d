#include "presentation/widgets/video/video_panel_widget.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/edge_fade_scroll_hint.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/tap_row.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/tutorial/tutorial_sample_video.h"
#include "presentation/widgets/video/video_filmstrip_widget.h"
#include "presentation/widgets/video/video_link_dialog.h"
#include "presentation/widgets/video/youtube_embed_widget.h"

#include "domain/document/live_document.h"
#include "domain/editor/editor_history_hook.h"
#include "domain/neighbours/analytics.h"
#include "domain/neighbours/video_anchors.h"
#include "domain/neighbours/video_transport.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"
#include "domain/video/video_pace.h"
#include "domain/video/youtube_playback.h"

#include "core/text.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

constexpr char32_t linkOffGlyph = 0xE16F;

QLabel* dimmed(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 1); font-size: 12px;"));
    return label;
}

EmbeddedVideoSource sourceOf(const VideoReference& reference)
{
    return { reference.videoId(), reference.startSeconds(), reference.endSeconds(), false };
}

} // namespace

VideoPanelWidget::VideoPanelWidget(state::ProviderContainer& container, QWidget* parent)
    : HolderWidget(container, parent)
{
    setObjectName(QStringLiteral("video_panel"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(12, 12, 12, 12);
    m_column->setSpacing(8);
    watch(videoReferenceProvider);
    watch(youtubePlaybackProvider);
    watch(currentTimelineFrameProvider);
    watch(tutorialSampleVideoProvider);
    rebuild();
}

void VideoPanelWidget::rebuild()
{
    const std::optional<VideoReference> reference = container().read(videoReferenceProvider);
    if (!m_face || m_faceHasVideo != reference.has_value()) {
        clearFace();
        if (reference)
            buildVideoView();
        else
            buildForm();
    }
    if (reference) {
        m_player->setSource(sourceOf(*reference));
        refreshVideoView();
    }
}

void VideoPanelWidget::clearFace()
{
    if (m_face) {
        m_column->removeWidget(m_face);
        m_face->hide();
        m_face->deleteLater();
    }
    m_face = nullptr;
    m_url = nullptr;
    m_urlErrorLabel = nullptr;
    m_player = nullptr;
    m_playerRow = nullptr;
    m_follow = nullptr;
    m_links = nullptr;
    m_rowTexts.reset();
    m_pace = nullptr;
    m_paceStatus = nullptr;
    m_notice = nullptr;
    m_noticeTimer.cancel();
}

void VideoPanelWidget::buildForm()
{
    m_faceHasVideo = false;
    m_face = new QWidget(this);
    auto* column = new QVBoxLayout(m_face);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* icon = new IconLabel(ShellIcons::videocam, 40, m_face);
    icon->setColor(withAlpha(editorAccent(currentTheme()), 0.5));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = new QLabel(editorText("fieldEditor.videoReferenceTitle"), m_face);
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addWidget(dimmed(editorText("fieldEditor.videoReference.lead"), m_face));

    auto* row = new QHBoxLayout;
    m_url = new QLineEdit(m_face);
    m_url->setObjectName(QStringLiteral("video_url_input"));
    m_url->setPlaceholderText(QStringLiteral("https://www.youtube.com/watch?v=..."));
    m_url->setAccessibleName(m_url->placeholderText());
    row->addWidget(m_url, 1);
    auto* paste = new QToolButton(m_face);
    paste->setText(QString(QChar(static_cast<char16_t>(ShellIcons::contentPaste))));
    paste->setFont(iconFont(18));
    paste->setToolTip(editorText("fieldEditor.videoReference.pasteFromClipboard"));
    paste->setAccessibleName(paste->toolTip());
    row->addWidget(paste);
    column->addLayout(row);
    m_urlErrorLabel = new QLabel(m_face);
    m_urlErrorLabel->setStyleSheet(QStringLiteral("color: #d32f2f; font-size: 12px;"));
    m_urlErrorLabel->setVisible(m_urlError.has_value());
    m_urlErrorLabel->setText(m_urlError.value_or(QString()));
    column->addWidget(m_urlErrorLabel);

    if (const auto sample = tutorialSampleVideo(container())) {
        column->addWidget(
            dimmed(editorText("fieldEditor.videoReference.sample",
                       { { "title", sample->title }, { "channel", sample->channel } }),
                m_face));
        // Put into the empty field once per sample, after the form is drawn.
        if (m_seededSample != sample->videoId) {
            m_seededSample = sample->videoId;
            const QString address = sample->url();
            const StillShown shown = stillShown();
            Scheduler::current().addPostFrameCallback([this, shown, address] {
                if (shown && m_url && m_url->text().isEmpty())
                    m_url->setText(address);
            });
        }
    }
    auto* attach = new QPushButton(editorText("fieldEditor.videoReference.attach"), m_face);
    attach->setObjectName(QStringLiteral("video_attach_button"));
    attach->setDefault(true);
    column->addWidget(attach);
    column->addStretch(1);
    connect(attach, &QPushButton::clicked, this, [this] { submitUrl(m_url->text()); });
    connect(m_url, &QLineEdit::returnPressed, this, [this] { submitUrl(m_url->text()); });
    connect(paste, &QToolButton::clicked, this, [this] {
        const QString text = QApplication::clipboard()->text();
        if (text.isEmpty())
            return;
        m_url->setText(text);
        submitUrl(text);
    });
    m_column->addWidget(m_face);
}

void VideoPanelWidget::submitUrl(const QString& text)
{
    const QString trimmed = trimText(text);
    if (trimmed.isEmpty()) {
        m_urlError = editorText("fieldEditor.videoReference.enterUrl");
    } else if (QLineEdit* field = m_url; editorVideoReference(container()).setUrl(trimmed)) {
        // The new reference rebuilds the panel at once: the old field lives until the next
        // turn of the event loop, without the panel's pointer to it.
        m_urlError.reset();
        if (field) {
            field->clear();
            field->clearFocus();
        }
    } else {
        m_urlError = editorText("fieldEditor.videoReference.invalidUrl");
    }
    if (m_urlErrorLabel) {
        m_urlErrorLabel->setText(m_urlError.value_or(QString()));
        m_urlErrorLabel->setVisible(m_urlError.has_value());
    }
}

void VideoPanelWidget::buildVideoView()
{
    m_faceHasVideo = true;
    const VideoReference reference = *container().read(videoReferenceProvider);
    m_face = new QWidget(this);
    auto* column = new QVBoxLayout(m_face);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_playerRow = new QWidget(m_face);
    m_player = new YoutubeEmbedWidget(container(), sourceOf(reference), true, m_playerRow);
    m_player->setObjectName(QStringLiteral("video_player"));
    column->addWidget(m_playerRow);

    auto* followRow = new QHBoxLayout;
    followRow->addStretch(1);
    m_follow = new QToolButton(m_face);
    m_follow->setObjectName(QStringLiteral("video_follow_toggle"));
    m_follow->setFixedSize(28, 28);
    m_follow->setFont(iconFont(18));
    m_follow->setAutoRaise(true);
    followRow->addWidget(m_follow);
    column->addLayout(followRow);
    column->addSpacing(4);
    // Below the player the rest scrolls, faded at its edges: a long list of links stays reachable.
    auto* scroll = new QScrollArea(m_face);
    scroll->setObjectName(QStringLiteral("video_panel_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("video_panel_content"));
    scroll->setWidget(content);
    auto* faded = new EdgeFadeScrollHint(scroll,
        { .color = currentTheme().scheme.surface, .axis = Qt::Vertical, .depth = 24 }, m_face);
    column->addWidget(faded, 1);
    QWidget* face = m_face;
    m_face = content;
    column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The part of the video the play uses.
    auto* trim = new VideoFilmstripWidget(container(), m_face);
    column->addWidget(trim);
    column->addSpacing(10);
    connect(m_follow, &QToolButton::clicked, this, [this] {
        const auto transport = container().read(videoTransportProvider);
        transport->setFollow(!transport->state().follow);
        refreshVideoView();
    });

    auto* linksTitle = new QLabel(editorText("fieldEditor.videoReference.linkedFrames"), m_face);
    linksTitle->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(linksTitle);
    m_links = new QWidget(m_face);
    m_links->setObjectName(QStringLiteral("video_links"));
    m_linksColumn = new QVBoxLayout(m_links);
    m_linksColumn->setContentsMargins(0, 0, 0, 0);
    m_linksColumn->setSpacing(2);
    column->addWidget(m_links);
    auto* link = new QPushButton(editorText("fieldEditor.videoReference.link"), m_face);
    link->setObjectName(QStringLiteral("video_link_button"));
    column->addWidget(link);
    connect(link, &QPushButton::clicked, this, [this] { linkCurrentFrame(); });
    m_notice = new QLabel(m_face);
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("font-size: 12px;"));
    m_notice->hide();
    column->addWidget(m_notice);

    m_pace = new QPushButton(editorText("fieldEditor.videoReference.pace"), m_face);
    m_pace->setObjectName(QStringLiteral("video_pace_switch"));
    m_pace->setCheckable(true);
    column->addWidget(m_pace);
    connect(m_pace, &QPushButton::clicked, this, [this](bool on) {
        editorVideoReference(container()).setSyncPace(on);
        tellLesson(container(), AutoAdvanceCondition::videoPaceToggled,
            on ? QStringLiteral("on") : QStringLiteral("off"));
    });
    m_paceStatus = new QLabel(m_face);
    m_paceStatus->setObjectName(QStringLiteral("video_pace_caption"));
    m_paceStatus->setStyleSheet(QStringLiteral("font-size: 12px;"));
    column->addWidget(m_paceStatus);

    auto* remove = new QPushButton(editorText("fieldEditor.videoReference.remove"), m_face);
    remove->setObjectName(QStringLiteral("video_remove_button"));
    // A text button in the error colour: removing is not the panel's main action.
    remove->setProperty("buttonKind", QStringLiteral("text"));
    remove->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().scheme.error.name()));
    column->addSpacing(4);
    column->addWidget(remove);
    column->addStretch(1);
    connect(remove, &QPushButton::clicked, this, [this] { removeVideo(); });
    m_face = face;
    m_column->addWidget(m_face);
    layoutPlayer();
}

void VideoPanelWidget::refreshVideoView()
{
    const std::optional<VideoReference> reference = container().read(videoReferenceProvider);
    if (!reference || !m_face)
        return;
    const VideoTransportState transport = container().read(videoTransportProvider)->state();
    m_follow->setVisible(transport.attached);
    m_follow->setText(
        QString(QChar(static_cast<char16_t>(transport.follow ? ShellIcons::link : linkOffGlyph))));
    m_follow->setToolTip(editorText(transport.follow ? "fieldEditor.videoReference.follow"
                                                     : "fieldEditor.videoReference.followOff"));
    m_follow->setAccessibleName(m_follow->toolTip());

    // The rows as they read; rebuilt only when that changes, not on every playback report, so
    // hover and clicks stay on the same widgets while the video plays.
    const auto rowStore = container().read(frameStoreProvider);
    QStringList rowTexts;
    for (const VideoTimestamp& anchor : reference->timestamps()) {
        const QString branch = anchor.branchId().value_or(BranchNode::mainId);
        int64_t number = anchor.frameIndex();
        if (rowStore) {
            const FrameList frames = rowStore->getResolvedFrames(branch);
            if (anchor.frameIndex() >= 0
                && anchor.frameIndex() < static_cast<int64_t>(frames.size()))
                number = frames[static_cast<size_t>(anchor.frameIndex())].frameNumber();
        }
        // The time, the frame ("F4", with a fork sign for an anchor on a branch), its label.
        QString frame = QStringLiteral("F") + QString::number(number);
        if (branch != BranchNode::mainId)
            frame += QStringLiteral(" ⑂");
        rowTexts.append(formatVideoTime(anchor.videoPositionMs()) + u'\n' + frame + u'\n'
            + anchor.label().value_or(QString()) + u'\n' + branch + u'\n'
            + QString::number(anchor.frameIndex()));
    }
    if (!m_rowTexts || *m_rowTexts != rowTexts) {
        m_rowTexts = rowTexts;
        rebuildRows(*reference, rowTexts);
    }

    const auto store = container().read(frameStoreProvider);
    const video_pace::PaceView view
        = store ? video_pace::paceViewOfStore(*store, reference) : video_pace::PaceView {};
    m_pace->setEnabled(view.window.has_value());
    // Locked, the switch reads off whatever is stored: the stored choice applies once two
    // links count again.
    m_pace->setChecked(reference->syncPace() && view.window.has_value());
    if (!view.window) {
        m_paceStatus->setText(editorText("fieldEditor.videoReference.paceLocked"));
    } else if (view.paced) {
        m_paceStatus->setText(editorText("fieldEditor.videoReference.paceOn",
            { { "from", QString::number(view.window->firstFrame) },
                { "to", QString::number(view.window->lastFrame) },
                { "seconds",
                    QString::number(
                        static_cast<double>(view.window->lastVideoMs - view.window->firstVideoMs)
                            / 1000.0,
                        'f', 1) } }));
    } else {
        m_paceStatus->setText(editorText("fieldEditor.videoReference.paceOff"));
    }
}

void VideoPanelWidget::rebuildRows(const VideoReference& reference, const QStringList& rowTexts)
{
    while (QLayoutItem* item = m_linksColumn->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (reference.timestamps().empty())
        m_linksColumn->addWidget(dimmed(editorText("fieldEditor.videoReference.noLinks"), m_links));
    int64_t index = 0;
    for (const VideoTimestamp& anchor : reference.timestamps()) {
        const QString time = rowTexts[qsizetype(index)].section(u'\n', 0, 0);
        const QString frame = rowTexts[qsizetype(index)].section(u'\n', 1, 1);
        // A tap anywhere but on its unlink button goes to the linked frame.
        auto* row = new TapRow([this, anchor] { navigateTo(anchor); }, m_links);
        row->setObjectName(QStringLiteral("video_anchor_%1").arg(index));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        const QColor accent = editorAccent(currentTheme());
        const QColor muted = withAlpha(currentTheme().scheme.onSurface, 0.5);
        auto* play = new IconLabel(ShellIcons::playArrow, 12, row);
        play->setColor(accent);
        line->addWidget(play);
        auto* timeLabel = new QLabel(time, row);
        QFont timeFont = timeLabel->font();
        timeFont.setPixelSize(11);
        timeFont.setWeight(QFont::DemiBold);
        timeLabel->setFont(timeFont);
        timeLabel->setStyleSheet(QStringLiteral("color: %1;").arg(accent.name()));
        line->addWidget(timeLabel);
        auto* arrow = new IconLabel(ShellIcons::arrowForward, 10, row);
        arrow->setColor(muted);
        line->addWidget(arrow);
        auto* grid = new IconLabel(ShellIcons::gridOn, 12, row);
        grid->setColor(muted);
        line->addWidget(grid);
        line->addWidget(new QLabel(frame, row));
        if (anchor.label() && !anchor.label()->isEmpty()) {
            auto* label = new QLabel(*anchor.label(), row);
            label->setStyleSheet(QStringLiteral("font-style: italic; font-size: 10px;"));
            line->addWidget(label, 1);
        } else {
            line->addStretch(1);
        }
        auto* unlink = new QToolButton(row);
        unlink->setObjectName(QStringLiteral("video_anchor_remove_%1").arg(index));
        unlink->setText(QString(QChar(static_cast<char16_t>(ShellIcons::close))));
        unlink->setFont(iconFont(12));
        unlink->setAutoRaise(true);
        unlink->setFixedSize(24, 24);
        unlink->setToolTip(editorText("general.remove"));
        unlink->setAccessibleName(unlink->toolTip() + u' ' + time + u' ' + frame);
        unlink->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().scheme.error.name()));
        line->addWidget(unlink);
        connect(unlink, &QToolButton::clicked, this,
            [this, index] { editorVideoReference(container()).removeTimestamp(index); });
        m_linksColumn->addWidget(row);
        ++index;
    }
}

void VideoPanelWidget::navigateTo(const VideoTimestamp& anchor)
{
    const QString branch = anchor.branchId().value_or(BranchNode::mainId);
    const auto timeline = container().notifier(timelineControllerProvider);
    const StillShown shown = stillShown();
    const int64_t frame = anchor.frameIndex();
    const auto scrub = [timeline, frame] { timeline->scrubToFrame(static_cast<int>(frame)); };
    const auto store = container().read(frameStoreProvider);
    if (store && store->currentBranchId() != branch) {
        timeline->switchToBranch(branch).then([shown, scrub](const Task<void>& done) {
            if (!done.error() && shown)
                scrub();
        });
        return;
    }
    scrub();
}

void VideoPanelWidget::linkCurrentFrame()
{
    const auto store = container().read(frameStoreProvider);
    if (!store || !m_player || m_linkDialog)
        return;
    const QString branch = store->currentBranchId();
    const int frame = store->currentFrameIndex();
    const YoutubePlaybackState playback = container().read(youtubePlaybackProvider);
    const std::optional<int64_t> captured
        = playback.ready ? std::optional<int64_t>(playback.positionMs) : std::nullopt;
    const FrameList frames = store->getResolvedFrames(branch);
    const int64_t n = frame >= 0 && frame < static_cast<int>(frames.size())
        ? frames[static_cast<size_t>(frame)].frameNumber()
        : frame;
    // The player stays out of the dialog's way while it is open.
    m_player->setCovered(true);
    m_linkDialog = new VideoLinkDialog(n, captured, window());
    m_linkDialog->setAttribute(Qt::WA_DeleteOnClose);
    // Stored whether or not the panel is on screen then; the connection ends with the panel.
    connect(m_linkDialog, &QDialog::finished, this, [this, frame, branch, n] {
        const std::optional<VideoLinkDialog::Link> link
            = m_linkDialog ? m_linkDialog->link() : std::nullopt;
        // Deleted on the next turn of the event loop; a new Link may open another at once.
        m_linkDialog = nullptr;
        if (m_player)
            m_player->setCovered(false);
        if (!link)
            return;
        storeLink(VideoTimestamp({ .videoPositionMs = link->videoMs,
                      .frameIndex = frame,
                      .label = link->label,
                      .branchId = branch == BranchNode::mainId ? std::nullopt
                                                               : std::optional<QString>(branch) }),
            n);
    });
    m_linkDialog->open();
}

void VideoPanelWidget::storeLink(const VideoTimestamp& anchor, int64_t frameNumber)
{
    const std::optional<VideoTimestamp> replaced
        = editorVideoReference(container()).addTimestamp(anchor);
    const auto store = container().read(frameStoreProvider);
    const std::optional<VideoReference> after = container().read(videoReferenceProvider);
    bool usable = false;
    if (after && store) {
        for (const video_pace::ResolvedAnchor& a :
            video_pace::paceViewOfStore(*store, after).anchors)
            usable = usable || a.frameIndex == anchor.frameIndex();
    }
    if (m_notice) {
        const QString n = QString::number(frameNumber);
        m_notice->setText(usable
                ? (replaced ? editorText("fieldEditor.videoReference.linkReplaced", { { "n", n } })
                            : QString())
                : editorText("fieldEditor.videoReference.linkIgnored", { { "n", n } }));
        m_notice->setVisible(!m_notice->text().isEmpty());
        m_noticeTimer.cancel();
        const StillShown shown = stillShown();
        m_noticeTimer = Scheduler::current().singleShot(
            Scheduler::Milliseconds(usable ? 2000 : 4000), [this, shown] {
                if (shown && m_notice)
                    m_notice->hide();
            });
    }
    tellLesson(container(), AutoAdvanceCondition::videoAnchorLinked,
        usable ? QStringLiteral("usable") : QStringLiteral("ignored"));
}

VideoLinkDialog* VideoPanelWidget::linkDialog() const
{
    return m_linkDialog.data();
}

QString VideoPanelWidget::notice() const
{
    return m_notice && !m_notice->isHidden() ? m_notice->text() : QString();
}

void VideoPanelWidget::removeVideo()
{
    editorVideoReference(container()).clear();
    container().notifier(youtubePlaybackProvider)->reset();
    m_urlError.reset();
}

void VideoPanelWidget::layoutPlayer()
{
    if (!m_playerRow || !m_player)
        return;
    const int w = std::max(0, width() - 24);
    const int h = std::clamp(height() - 24 - 150, 0, w * 9 / 16);
    m_playerRow->setFixedHeight(h);
    const int pw = h * 16 / 9;
    m_player->setGeometry((w - pw) / 2, 0, pw, h);
}

void VideoPanelWidget::resizeEvent(QResizeEvent*)
{
    layoutPlayer();
}

} // namespace velmora
