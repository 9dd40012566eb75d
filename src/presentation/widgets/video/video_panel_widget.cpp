/*
 * Shows one of two faces in a single column: a form that attaches a video address, or the player
 * with its trim strip, frame links and pace switch. The constructor's watches lead to rebuild(),
 * which makes a new face only when the kind of face or the form's sample changes and otherwise
 * refreshes the one in place. User actions write to the reference state or the transport, and the
 * widgets are then set from what is stored there. The face's member pointers are null while their
 * face is absent, so code that runs late tests them first.
 */
#include "presentation/widgets/video/video_panel_widget.h"

#include "presentation/widgets/foundation/app_snack_bar.h"

#include "presentation/dialogs/dialog_task.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_elided_label.h"
#include "presentation/widgets/common/edge_fade_scroll_hint.h"
#include "presentation/widgets/editor/chrome/editor_chrome.h"
#include "presentation/widgets/editor/chrome/panel_motion.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/foundation/eliding_button.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/tabular_label.h"
#include "presentation/widgets/foundation/tap_row.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/tutorial/tutorial_sample_video.h"
#include "presentation/widgets/tutorial/tutorial_targets.h"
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

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

constexpr char32_t linkOffGlyph = 0xE16F;
// Used on the link button when the header is too narrow for text. Both codes lie below 0x10000;
// refreshVideoView() casts its glyph to a single char16_t, which would cut off a larger one.
constexpr char32_t addLinkGlyph = 0xE178;

QLabel* dimmed(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // The theme's text colour dimmed to 60 %.
    label->setStyleSheet(
        QStringLiteral("color: %1; font-size: 12px;")
            .arg(withAlpha(currentTheme().scheme.onSurface, 0.6).name(QColor::HexArgb)));
    return label;
}

// The nearest enclosing PanelMotion, as PanelMotion itself finds it.
QWidget* enclosingMotion(const QWidget* widget)
{
    // The cast looks at what the parent is at this moment. A PanelMotion whose own destructor has
    // already run is only its base class by then and fails the cast, which is what the panel's
    // destructor relies on.
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (dynamic_cast<PanelMotion*>(w))
            return w;
    return nullptr;
}

// Used when the player is built and again on each rebuild, so both give the player the video id
// and the trimmed range in the same form.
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
    // The watches stand before the first rebuild(). The transport is not among them, so code that
    // changes it has to refresh the view itself, as the follow button does.
    watch(videoReferenceProvider);
    watch(youtubePlaybackProvider);
    watch(currentTimelineFrameProvider);
    watch(tutorialSampleVideoProvider);
    rebuild();
}

VideoPanelWidget::~VideoPanelWidget()
{
    // A PanelMotion being destroyed deletes its contents after its own members are gone, and
    // then is a PanelMotion no more: the watch must not reach back into it.
    if (m_motionHost && enclosingMotion(this) != m_motionHost.data())
        m_motionWatch.release();
}

// Runs for each watched change, playback reports included, so the usual pass must leave the
// widgets alone: with a video attached it only hands the source to the player and refreshes the
// texts.
void VideoPanelWidget::rebuild()
{
    const std::optional<VideoReference> reference = container().read(videoReferenceProvider);
    std::optional<TutorialReferenceVideo> sample;
    // The sample matters only to the form, so with a reference attached it is not looked up and
    // sampleId stays empty.
    if (!reference)
        sample = tutorialSampleVideo(container());
    const std::optional<QString> sampleId
        = sample ? std::optional<QString>(sample->videoId) : std::nullopt;
    // A new face is needed the first time, when a video was attached or removed, and when the
    // form's sample changed: a form built for one sample is built again once that sample is gone
    // or another takes its place. While a video is attached the sample has no say.
    if (!m_face || m_faceHasVideo != reference.has_value()
        || (!reference && sampleId != m_formSample)) {
        // A form built again keeps what the user typed and where the keys went.
        const QString typed = !m_faceHasVideo && m_url ? m_url->text() : QString();
        // Both values are read before clearFace(), which sets m_url to null. They are taken only
        // from a form, since the video view has no address field.
        const bool focused = !m_faceHasVideo && m_url && m_url->hasFocus();
        clearFace();
        if (reference) {
            buildVideoView();
        } else {
            buildForm();
            m_formSample = sampleId;
            // The text goes back at once, while buildForm() leaves its sample address to a later
            // callback. That callback then finds the field filled and does not overwrite what the
            // user typed.
            if (m_url && !typed.isEmpty())
                m_url->setText(typed);
            if (m_url && focused)
                m_url->setFocus();
        }
    }
    if (reference) {
        // Done on each pass and not only for a new player: a drag on the trim strip changes the
        // start or end in the reference, and this is how the new range reaches the player.
        m_player->setSource(sourceOf(*reference));
        refreshVideoView();
    }
}

// Takes the present face down and forgets each pointer into it. Other methods use these pointers
// to tell which face stands, so a widget pointer added to a face belongs in this list too.
void VideoPanelWidget::clearFace()
{
    if (m_face) {
        m_column->removeWidget(m_face);
        m_face->hide();
        // Deletion waits for the event loop because the call often comes from a signal of a widget
        // inside this very face, such as the attach or the remove button. Hiding it first keeps
        // the old face from showing next to the new one until then.
        m_face->deleteLater();
    }
    m_face = nullptr;
    m_url = nullptr;
    m_urlErrorLabel = nullptr;
    m_player = nullptr;
    m_playerRow = nullptr;
    m_follow = nullptr;
    m_followRow = nullptr;
    m_fade = nullptr;
    m_links = nullptr;
    m_linksTitle = nullptr;
    m_linkButton = nullptr;
    m_noLinks = nullptr;
    m_paceRow = nullptr;
    m_motionWatch = {};
    // Without this, a new video view with the same links as the last one would find its row texts
    // unchanged and leave its empty list unfilled.
    m_rowTexts.reset();
    m_pace = nullptr;
    m_paceTitle = nullptr;
    m_paceStatus = nullptr;
}

void VideoPanelWidget::buildForm()
{
    m_faceHasVideo = false;
    // The form scrolls as one column: a short panel still reaches the attach button.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("video_form_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    // While the form is built, m_face is the scrolled content, so that the widgets get it as their
    // parent. At the end it is set to the scroll area, the widget that sits in the panel's column
    // and that clearFace() must remove.
    m_face = new QWidget(scroll);
    m_face->setAutoFillBackground(false);
    scroll->setWidget(m_face);
    auto* column = new QVBoxLayout(m_face);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* icon = new IconLabel(outlined(ShellIcons::videocam), 40, m_face);
    icon->setColor(withAlpha(editorAccent(currentTheme()), 0.5));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = new QLabel(editorText("fieldEditor.videoReferenceTitle"), m_face);
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addWidget(dimmed(editorText("fieldEditor.videoReference.lead"), m_face));

    const AppTheme& theme = currentTheme();
    m_url = new QLineEdit(m_face);
    m_url->setObjectName(QStringLiteral("video_url_input"));
    m_url->setPlaceholderText(QStringLiteral("https://www.youtube.com/watch?v=..."));
    m_url->setAccessibleName(m_url->placeholderText());
    // The paste button is the field's trailing icon.
    QAction* paste
        = m_url->addAction(iconOfGlyph(ShellIcons::contentPaste, theme.scheme.onSurfaceVariant, 18),
            QLineEdit::TrailingPosition);
    paste->setToolTip(editorText("fieldEditor.videoReference.pasteFromClipboard"));
    paste->setText(paste->toolTip());
    column->addWidget(m_url);
    m_urlErrorLabel = new QLabel(m_face);
    m_urlErrorLabel->setStyleSheet(QStringLiteral("color: #d32f2f; font-size: 12px;"));
    // The error is kept in the panel and not only in the label, so a form that is built again
    // still shows it.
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
            // Noted before the callback runs and kept when the face is rebuilt. A user who empties
            // the field does not get the same address back with the next form; only a sample with
            // another id is filled in.
            m_seededSample = sample->videoId;
            const QString address = sample->url();
            const StillShown shown = stillShown();
            // By the time this runs the panel may be gone or the form replaced. The token is
            // tested first, and m_url is read only then, so the address goes to the field that
            // stands at that moment, and only if it is empty.
            Scheduler::current().addPostFrameCallback([this, shown, address] {
                if (shown && m_url && m_url->text().isEmpty())
                    m_url->setText(address);
            });
        }
    }
    // A full-width filled button with a plus icon.
    auto* attach = new QPushButton(editorText("fieldEditor.videoReference.attach"), m_face);
    attach->setObjectName(QStringLiteral("video_attach_button"));
    attach->setProperty("buttonKind", QStringLiteral("filled"));
    attach->setDefault(true);
    attach->setIcon(iconOfGlyph(ShellIcons::add, theme.scheme.onPrimary, 18));
    attach->setCursor(Qt::PointingHandCursor);
    attach->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                         "border-radius: 20px; padding: 10px 18px; "
                                         "font-weight: 600; }")
                              .arg(editorAccent(theme).name(QColor::HexArgb),
                                  theme.scheme.onPrimary.name(QColor::HexArgb)));
    column->addWidget(attach);
    column->addStretch(1);
    connect(attach, &QPushButton::clicked, this, [this] { submitUrl(m_url->text()); });
    connect(m_url, &QLineEdit::returnPressed, this, [this] { submitUrl(m_url->text()); });
    // Pasting replaces the whole text and submits it in one step. A clipboard without text changes
    // nothing, not even an error already shown.
    connect(paste, &QAction::triggered, this, [this] {
        const QString text = QApplication::clipboard()->text();
        if (text.isEmpty())
            return;
        m_url->setText(text);
        submitUrl(text);
    });
    m_face = scroll;
    m_column->addWidget(m_face);
}

// Ends in one of three ways: blank text asks for an address, an accepted address switches the
// panel to the video view, and a refused one reports an error and leaves the text in the field for
// correction. Spaces around the address do not count.
void VideoPanelWidget::submitUrl(const QString& text)
{
    const QString trimmed = trimText(text);
    if (trimmed.isEmpty()) {
        m_urlError = editorText("fieldEditor.videoReference.enterUrl");
    } else if (QLineEdit* field = m_url; editorVideoReference(container()).setUrl(trimmed)) {
        // The new reference rebuilds the panel at once: the old field lives until the next
        // turn of the event loop, without the panel's pointer to it.
        m_urlError.reset();
        // The pointer was copied before setUrl(), because the rebuild inside that call sets m_url
        // to null.
        if (field) {
            field->clear();
            field->clearFocus();
        }
    } else {
        m_urlError = editorText("fieldEditor.videoReference.invalidUrl");
    }
    // After an accepted address the form has been replaced and this label is null, so there is
    // nothing to update. The label exists only while the form stands.
    if (m_urlErrorLabel) {
        m_urlErrorLabel->setText(m_urlError.value_or(QString()));
        m_urlErrorLabel->setVisible(m_urlError.has_value());
    }
}

// Builds the widgets and their connections but leaves the changing parts, such as link rows, pace
// texts and the look of the follow button, to refreshVideoView(), which rebuild() calls right
// after. The caller must have seen a reference, since it is dereferenced here without a test.
void VideoPanelWidget::buildVideoView()
{
    m_faceHasVideo = true;
    const VideoReference reference = *container().read(videoReferenceProvider);
    m_face = new QWidget(this);
    auto* column = new QVBoxLayout(m_face);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_playerRow = new QWidget(m_face);
    // The row has no layout: layoutPlayer() places the player in it by hand, because its width
    // follows from its height when the panel is short.
    m_player = new YoutubeEmbedWidget(container(), sourceOf(reference), true, m_playerRow);
    m_player->setObjectName(QStringLiteral("video_player"));
    column->addWidget(m_playerRow);

    // The follow switch's row; a 6 px gap while no player is attached.
    m_followRow = new QWidget(m_face);
    m_followRow->setObjectName(QStringLiteral("video_follow_row"));
    m_followRow->setFixedHeight(6);
    auto* followRow = new QHBoxLayout(m_followRow);
    followRow->setContentsMargins(0, 0, 0, 0);
    followRow->addStretch(1);
    m_follow = new QToolButton(m_followRow);
    m_follow->setObjectName(QStringLiteral("video_follow_toggle"));
    m_follow->setFixedSize(28, 28);
    m_follow->setFont(iconFont(18));
    m_follow->setAutoRaise(true);
    followRow->addWidget(m_follow);
    column->addWidget(m_followRow);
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
    m_fade = faded;
    column->addWidget(faded, 1);
    // From here on m_face is the scrolled content, so that the widgets below get it as their
    // parent. The outer widget is kept in this variable and put back before it joins the panel's
    // column.
    QWidget* face = m_face;
    m_face = content;
    column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The part of the video the play uses.
    auto* trim = new VideoFilmstripWidget(container(), m_face);
    column->addWidget(trim);
    column->addSpacing(10);
    // The new state is the opposite of what the transport holds at the click, not of what the
    // button shows. The panel does not watch the transport, so without the refresh the button
    // would keep its old icon and tooltip.
    connect(m_follow, &QToolButton::clicked, this, [this] {
        const auto transport = container().read(videoTransportProvider);
        transport->setFollow(!transport->state().follow);
        refreshVideoView();
    });

    // The list: its header (what it is, and Link), the rows or the empty text, the pace row.
    const ColorScheme& scheme = currentTheme().scheme;
    auto* list = new QWidget(m_face);
    list->setObjectName(QStringLiteral("video_links"));
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 8, 0);
    header->setSpacing(6);
    auto* linkIcon = new IconLabel(ShellIcons::link, 14, list);
    linkIcon->setColor(withAlpha(scheme.onSurface, 0.6));
    header->addWidget(linkIcon);
    m_linksTitle
        = new BrowserElidedLabel(editorText("fieldEditor.videoReference.linkedFrames"), list);
    // This font is used again for the pace title below, so the two headings of the list match.
    QFont titleFont = m_linksTitle->font();
    titleFont.setPixelSize(12);
    titleFont.setWeight(QFont::DemiBold);
    m_linksTitle->setObjectName(QStringLiteral("video_links_title"));
    m_linksTitle->setAccessibleName(m_linksTitle->text());
    m_linksTitle->setFont(titleFont);
    m_linksTitle->setColor(withAlpha(scheme.onSurface, 0.6));
    header->addWidget(m_linksTitle, 1);
    // Keeps the link button at the far end when the title folds away; while the title shows,
    // its stretch takes the room.
    header->addStretch(0);
    // Left without text and icon on purpose: applyCompact() takes a bare button as the sign that
    // it has not been dressed yet.
    m_linkButton = new QPushButton(list);
    m_linkButton->setObjectName(QStringLiteral("video_anchor_link"));
    // The tutorials point at it by their own anchor name.
    m_linkButton->setProperty(
        tutorial_targets::targetsProperty, QStringList { QStringLiteral("video_link_button") });
    m_linkButton->setProperty("buttonKind", QStringLiteral("text"));
    m_linkButton->setFixedHeight(28);
    // A small header button: the theme's padding would make it 44 px tall.
    m_linkButton->setStyleSheet(QStringLiteral(
        "QPushButton { padding: 0px 8px; min-width: 0px; min-height: 28px; max-height: 28px; }"));
    m_linkButton->setToolTip(editorText("fieldEditor.videoReference.link"));
    m_linkButton->setAccessibleName(m_linkButton->toolTip());
    header->addWidget(m_linkButton);
    connect(m_linkButton, &QPushButton::clicked, this, [this] { linkCurrentFrame(); });
    listColumn->addLayout(header);
    listColumn->addSpacing(4);
    m_links = new QWidget(list);
    m_links->setObjectName(QStringLiteral("video_link_rows"));
    m_linksColumn = new QVBoxLayout(m_links);
    m_linksColumn->setContentsMargins(0, 0, 0, 0);
    m_linksColumn->setSpacing(2);
    listColumn->addWidget(m_links);
    m_noLinks = new QLabel(editorText("fieldEditor.videoReference.noLinks"), list);
    m_noLinks->setObjectName(QStringLiteral("video_no_links"));
    m_noLinks->setAlignment(Qt::AlignHCenter);
    m_noLinks->setWordWrap(true);
    m_noLinks->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;")
                                 .arg(withAlpha(scheme.onSurface, 0.4).name(QColor::HexArgb)));
    listColumn->addWidget(m_noLinks);

    m_paceRow = new QWidget(list);
    auto* paceColumn = new QVBoxLayout(m_paceRow);
    paceColumn->setContentsMargins(8, 6, 8, 0);
    paceColumn->setSpacing(2);
    // The row and its switch share one key: the lesson's spotlight takes the first in tree
    // order, the whole row; the switch's own lookups go by its class.
    auto* paceLine = new QWidget(m_paceRow);
    paceLine->setObjectName(QStringLiteral("video_pace_switch"));
    auto* paceLayout = new QHBoxLayout(paceLine);
    paceLayout->setContentsMargins(0, 0, 0, 0);
    paceLayout->setSpacing(6);
    auto* speedIcon = new IconLabel(ShellIcons::speed, 14, paceLine);
    speedIcon->setColor(withAlpha(scheme.onSurface, 0.6));
    paceLayout->addWidget(speedIcon);
    const QString paceText = editorText("fieldEditor.videoReference.pace");
    m_paceTitle = new BrowserElidedLabel(paceText, paceLine);
    m_paceTitle->setObjectName(QStringLiteral("video_pace_title"));
    m_paceTitle->setFont(titleFont);
    paceLayout->addWidget(m_paceTitle, 1);
    m_pace = new ToggleSwitch(paceLine);
    m_pace->setObjectName(QStringLiteral("video_pace_switch"));
    // The switch shows no text; it goes by the row's, so it is found by what the row says.
    m_pace->setAccessibleName(paceText);
    m_pace->setFixedSize(44, 24);
    paceLayout->addWidget(m_pace);
    paceColumn->addWidget(paceLine);
    // clicked comes only from the user, while toggled would also fire for the setChecked() in
    // refreshVideoView(). Connected to that, a switch shown as off because it is locked would
    // overwrite the stored choice.
    connect(m_pace, &QAbstractButton::clicked, this, [this](bool on) {
        editorVideoReference(container()).setSyncPace(on);
        tellLesson(container(), AutoAdvanceCondition::videoPaceToggled,
            on ? QStringLiteral("on") : QStringLiteral("off"));
    });
    m_paceStatus = new QLabel(m_paceRow);
    m_paceStatus->setObjectName(QStringLiteral("video_pace_caption"));
    m_paceStatus->setWordWrap(true);
    m_paceStatus->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;")
                                    .arg(withAlpha(scheme.onSurface, 0.5).name(QColor::HexArgb)));
    paceColumn->addWidget(m_paceStatus);
    listColumn->addWidget(m_paceRow);
    column->addWidget(list);

    // Full width and outlined in the error colour: removing is not the panel's main action.
    auto* remove = new ElidingButton(editorText("fieldEditor.videoReference.remove"), m_face);
    remove->setObjectName(QStringLiteral("video_remove_button"));
    remove->setIcon(iconOfGlyph(ShellIcons::close, scheme.error, 18));
    remove->setProperty("buttonKind", QStringLiteral("outlined"));
    remove->setMinimumHeight(36);
    remove->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    remove->setStyleSheet(
        QStringLiteral(
            "QPushButton { color: %1; border: 1px solid %2; "
            "border-radius: 18px; background: transparent; min-width: 0px; padding: 12px 8px; }")
            .arg(scheme.error.name(), withAlpha(scheme.error, 0.5).name(QColor::HexArgb)));
    column->addSpacing(4);
    column->addWidget(remove);
    column->addStretch(1);
    connect(remove, &QPushButton::clicked, this, [this] { removeVideo(); });
    m_face = face;
    m_column->addWidget(m_face);
    m_compact = false;
    m_dialogCovers = false;
    // A face can be built without any change of the panel's size, and then no resize event comes.
    // The player and the link button must therefore get their first layout here.
    layoutPlayer();
    followPanelMotion();
}

// Sets everything in the video view that can change while it stands, from the reference, the
// transport and the frame store. It runs on each playback report, so the link rows, the costly
// part, are compared before they are touched.
void VideoPanelWidget::refreshVideoView()
{
    const std::optional<VideoReference> reference = container().read(videoReferenceProvider);
    if (!reference || !m_face)
        return;
    const VideoTransportState transport = container().read(videoTransportProvider)->state();
    m_follow->setVisible(transport.attached);
    // The row keeps its gap of 6 px when the button is hidden; with the button it has to be as
    // tall as the button's 28 px.
    m_followRow->setFixedHeight(transport.attached ? 28 : 6);
    m_follow->setText(
        QString(QChar(static_cast<char16_t>(transport.follow ? ShellIcons::link : linkOffGlyph))));
    // On: the link in the accent colour; off: the broken link at half opacity.
    const AppTheme& theme = currentTheme();
    const QColor ink
        = transport.follow ? editorAccent(theme) : withAlpha(theme.scheme.onSurface, 0.5);
    m_follow->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; }").arg(ink.name(QColor::HexArgb)));
    m_follow->setToolTip(editorText(transport.follow ? "fieldEditor.videoReference.follow"
                                                     : "fieldEditor.videoReference.followOff"));
    m_follow->setAccessibleName(m_follow->toolTip());

    // The rows as they read; rebuilt only when that changes, not on every playback report, so
    // hover and clicks stay on the same widgets while the video plays.
    const auto rowStore = container().read(frameStoreProvider);
    QStringList rowTexts;
    for (const VideoTimestamp& anchor : reference->timestamps()) {
        // A link without a branch id belongs to the main branch. Its frame index counts in that
        // branch's own frame list, which need not be the one now on screen.
        const QString branch = anchor.branchId().value_or(BranchNode::mainId);
        // The index is the fallback when there is no store or the frame no longer exists. Index 3
        // on a frame numbered 4 reads "F4"; index 12 in a list of ten frames reads "F12".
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
        // One string per link, in five parts: time, frame, label, branch and index. The last two
        // are not displayed, but a tap goes to them, so a link that reads the same and points
        // elsewhere must still count as changed. Time and frame stand first because rebuildRows()
        // cuts them out by position, and a line break inside a label then cannot shift them.
        rowTexts.append(formatVideoTime(anchor.videoPositionMs()) + u'\n' + frame + u'\n'
            + anchor.label().value_or(QString()) + u'\n' + branch + u'\n'
            + QString::number(anchor.frameIndex()));
    }
    // No stored texts means a new face, whose list is filled whatever it holds. The texts are
    // stored along with the rebuild so that the next report compares equal.
    if (!m_rowTexts || *m_rowTexts != rowTexts) {
        m_rowTexts = rowTexts;
        rebuildRows(*reference, rowTexts);
    }

    // Without links only the empty text shows: no rows, no pace switch to turn.
    const bool anyLinks = !reference->timestamps().empty();
    m_links->setVisible(anyLinks);
    m_paceRow->setVisible(anyLinks);
    m_noLinks->setVisible(!anyLinks);

    const auto store = container().read(frameStoreProvider);
    const video_pace::PaceView view
        = store ? video_pace::paceViewOfStore(*store, reference) : video_pace::PaceView {};
    // The window's ends as the frames are numbered on the current branch, not as list indices.
    const auto numberOf = [&store](int64_t index) {
        // Without a store, or with an index outside the current branch's list, the index itself is
        // shown, as in the rows above.
        if (!store)
            return index;
        const FrameList frames = store->getResolvedFrames(store->currentBranchId());
        return index >= 0 && index < static_cast<int64_t>(frames.size())
            ? frames[static_cast<size_t>(index)].frameNumber()
            : index;
    };
    // The switch can be turned only while there is a window, the stretch between a first and a
    // last link that count. Without one the caption says that the pace is locked.
    m_pace->setEnabled(view.window.has_value());
    m_paceTitle->setColor(withAlpha(currentTheme().scheme.onSurface, view.window ? 1.0 : 0.6));
    // Locked, the switch reads off whatever is stored: the stored choice applies once two
    // links count again.
    m_pace->setChecked(reference->syncPace() && view.window.has_value());
    if (!view.window) {
        m_paceStatus->setText(editorText("fieldEditor.videoReference.paceLocked"));
    } else if (view.paced) {
        // The seconds are the length of video between the window's two ends, not a position: from
        // 5,000 ms to 17,340 ms is 12,340 ms and reads "12.3".
        m_paceStatus->setText(editorText("fieldEditor.videoReference.paceOn",
            { { "from", QString::number(numberOf(view.window->firstFrame)) },
                { "to", QString::number(numberOf(view.window->lastFrame)) },
                { "seconds",
                    QString::number(
                        static_cast<double>(view.window->lastVideoMs - view.window->firstVideoMs)
                            / 1000.0,
                        'f', 1) } }));
    } else {
        m_paceStatus->setText(editorText("fieldEditor.videoReference.paceOff"));
    }
}

// Replaces all rows. rowTexts must hold one entry for each timestamp in the same order, as
// refreshVideoView() has just made them, since entries are looked up by the timestamp's position.
void VideoPanelWidget::rebuildRows(const VideoReference& reference, const QStringList& rowTexts)
{
    // takeAt() hands over the layout item only, so it is deleted here and its widget separately.
    // The widget has to wait for the event loop, because a click on its own unlink button can be
    // what led here; hidden, it does not linger over the new rows.
    while (QLayoutItem* item = m_linksColumn->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    int64_t index = 0;
    for (const VideoTimestamp& anchor : reference.timestamps()) {
        const QString time = rowTexts[qsizetype(index)].section(u'\n', 0, 0);
        const QString frame = rowTexts[qsizetype(index)].section(u'\n', 1, 1);
        // A tap anywhere but on its unlink button goes to the linked frame.
        auto* row = new TapRow([this, anchor] { navigateTo(anchor); }, m_links);
        row->setObjectName(QStringLiteral("video_anchor_%1").arg(index));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        // Icons hug their texts and the gaps stay small, so a row fits the narrowest panel; the
        // unlink button's own margin keeps it clear of the label.
        line->setSpacing(0);
        const QColor accent = editorAccent(currentTheme());
        const QColor muted = withAlpha(currentTheme().scheme.onSurface, 0.5);
        auto* play = new IconLabel(ShellIcons::playArrow, 12, row);
        play->setColor(accent);
        line->addWidget(play);
        line->addSpacing(2);
        auto* timeLabel = new TabularLabel(time, row);
        QFont timeFont = timeLabel->font();
        timeFont.setPixelSize(11);
        timeFont.setWeight(QFont::DemiBold);
        timeLabel->setFont(timeFont);
        timeLabel->setStyleSheet(QStringLiteral("color: %1;").arg(accent.name()));
        line->addWidget(timeLabel);
        line->addSpacing(3);
        auto* arrow = new IconLabel(ShellIcons::arrowForward, 10, row);
        arrow->setColor(muted);
        line->addWidget(arrow);
        line->addSpacing(3);
        auto* grid = new IconLabel(ShellIcons::gridOn, 12, row);
        grid->setColor(muted);
        line->addWidget(grid);
        line->addSpacing(2);
        line->addWidget(new QLabel(frame, row));
        line->addSpacing(3);
        if (anchor.label() && !anchor.label()->isEmpty()) {
            // A long label is cut, never widening the row past the panel.
            auto* label = new BrowserElidedLabel(*anchor.label(), row);
            QFont italic = label->font();
            italic.setPixelSize(10);
            italic.setItalic(true);
            label->setFont(italic);
            label->setColor(muted);
            line->addWidget(label, 1);
        } else {
            // Takes the room a label would have, so that the unlink buttons of rows with and
            // without labels line up at the far end.
            line->addStretch(1);
        }
        auto* unlink = new QToolButton(row);
        unlink->setObjectName(QStringLiteral("video_anchor_remove_%1").arg(index));
        unlink->setText(QString(QChar(static_cast<char16_t>(ShellIcons::close))));
        unlink->setFont(iconFont(12));
        unlink->setAutoRaise(true);
        unlink->setFixedSize(24, 24);
        unlink->setToolTip(editorText("general.remove"));
        // The button shows only an icon, the same one in each row. Its spoken name therefore adds
        // the time and the frame of the link it removes.
        unlink->setAccessibleName(unlink->toolTip() + u' ' + time + u' ' + frame);
        unlink->setStyleSheet(
            QStringLiteral("color: %1;")
                .arg(withAlpha(currentTheme().scheme.error, 0.6).name(QColor::HexArgb)));
        line->addWidget(unlink);
        // Removes by position in the list. The position holds only until the list changes, but a
        // removal leaves fewer row texts than before, so the rows are rebuilt with new positions.
        connect(unlink, &QToolButton::clicked, this,
            [this, index] { editorVideoReference(container()).removeTimestamp(index); });
        m_linksColumn->addWidget(row);
        ++index;
    }
}

// Goes to the linked frame, changing to its branch first when another one is current. The frame
// index counts in the link's branch, so scrubbing before the switch is done could land on a
// different frame.
void VideoPanelWidget::navigateTo(const VideoTimestamp& anchor)
{
    const QString branch = anchor.branchId().value_or(BranchNode::mainId);
    const auto timeline = container().notifier(timelineControllerProvider);
    const StillShown shown = stillShown();
    const int64_t frame = anchor.frameIndex();
    const auto scrub = [timeline, frame] { timeline->scrubToFrame(static_cast<int>(frame)); };
    const auto store = container().read(frameStoreProvider);
    if (store && store->currentBranchId() != branch) {
        // The switch finishes later. If it failed, the index would be applied to the wrong branch,
        // and if the panel is no longer shown, the user has moved on: in both cases the frame
        // stays where it is.
        timeline->switchToBranch(branch).then([shown, scrub](const Task<void>& done) {
            if (!done.error() && shown)
                scrub();
        });
        return;
    }
    scrub();
}

// Fixes the branch, the frame and the video position at the moment of the click, and only then
// asks for the time and label. The link is thus for the frame the user was on, even if the
// timeline or the video has moved while the dialog was open. One dialog at a time: a second click
// does nothing.
void VideoPanelWidget::linkCurrentFrame()
{
    const auto store = container().read(frameStoreProvider);
    if (!store || !m_player || m_linkDialog)
        return;
    const QString branch = store->currentBranchId();
    const int frame = store->currentFrameIndex();
    const YoutubePlaybackState playback = container().read(youtubePlaybackProvider);
    // Until the player is ready its position means nothing, so the dialog starts with an empty
    // time field instead of a made-up zero.
    const std::optional<int64_t> captured
        = playback.ready ? std::optional<int64_t>(playback.positionMs) : std::nullopt;
    const FrameList frames = store->getResolvedFrames(branch);
    // The number is only for the user to read, in the dialog and the messages; the link itself
    // stores the index. An index outside the list stands in for its own number.
    const int64_t n = frame >= 0 && frame < static_cast<int>(frames.size())
        ? frames[static_cast<size_t>(frame)].frameNumber()
        : frame;
    // The player stays out of the dialog's way while it is open.
    m_dialogCovers = true;
    coverPlayer();
    // The parent is the window and not the panel, so the dialog does not go away with a panel that
    // is closed or rebuilt elsewhere.
    m_linkDialog = new VideoLinkDialog(n, captured, window());
    m_linkDialog->setAttribute(Qt::WA_DeleteOnClose);
    // Stored whether or not the panel is on screen then; the connection ends with the panel.
    connect(m_linkDialog, &QDialog::finished, this, [this, frame, branch, n] {
        const std::optional<VideoLinkDialog::Link> link
            = m_linkDialog ? m_linkDialog->link() : std::nullopt;
        // Deleted on the next turn of the event loop; a new Link may open another at once.
        m_linkDialog = nullptr;
        // The player is uncovered before the result is looked at, so a cancelled dialog gives it
        // back as well.
        m_dialogCovers = false;
        coverPlayer();
        if (!link)
            return;
        // The main branch is stored as no branch id, the form that navigateTo() and the rows read
        // back as main.
        storeLink(VideoTimestamp({ .videoPositionMs = link->videoMs,
                      .frameIndex = frame,
                      .label = link->label,
                      .branchId = branch == BranchNode::mainId ? std::nullopt
                                                               : std::optional<QString>(branch) }),
            n);
    });
    (void)openDialog(*m_linkDialog);
}

// Stores the link, then works out whether the pace can use it. Stored and usable are separate
// things: a link the pace ignores still gets its row, and the user is told why it has no effect.
void VideoPanelWidget::storeLink(const VideoTimestamp& anchor, int64_t frameNumber)
{
    const std::optional<VideoTimestamp> replaced
        = editorVideoReference(container()).addTimestamp(anchor);
    const auto store = container().read(frameStoreProvider);
    // Read after the link was added, because the pace view must be worked out from a reference
    // that already holds it.
    const std::optional<VideoReference> after = container().read(videoReferenceProvider);
    bool usable = false;
    if (after && store) {
        for (const video_pace::ResolvedAnchor& a :
            video_pace::paceViewOfStore(*store, after).anchors)
            usable = usable || a.frameIndex == anchor.frameIndex();
    }
    // A floating message, while the list is still shown.
    if (m_links) {
        const QString n = QString::number(frameNumber);
        // A new usable link shows no message, since its row is answer enough. One that replaced
        // another says so for 2 seconds, and one that the pace ignores gets 4 seconds.
        const QString text = usable
            ? (replaced ? editorText("fieldEditor.videoReference.linkReplaced", { { "n", n } })
                        : QString())
            : editorText("fieldEditor.videoReference.linkIgnored", { { "n", n } });
        if (!text.isEmpty())
            m_notice = AppSnack::of(this).show(AppSnackKind::info, text, std::nullopt,
                Scheduler::Milliseconds(usable ? 2000 : 4000));
    }
    // Told for each stored link, with or without a message and whether or not the list is still
    // there, so a lesson can tell the two outcomes apart.
    tellLesson(container(), AutoAdvanceCondition::videoAnchorLinked,
        usable ? QStringLiteral("usable") : QStringLiteral("ignored"));
}

VideoLinkDialog* VideoPanelWidget::linkDialog() const
{
    return m_linkDialog.data();
}

QString VideoPanelWidget::notice() const
{
    // Tests isHidden() and not isVisible(): a message counts as shown until it is hidden itself,
    // even while the window around it is not on screen.
    return m_notice && !m_notice->isHidden() ? m_notice->text() : QString();
}

void VideoPanelWidget::removeVideo()
{
    // Clearing the reference brings the form back at once. The playback state is reset as well,
    // because its ready flag and position belong to the removed video and linkCurrentFrame() would
    // offer them for the next one.
    editorVideoReference(container()).clear();
    container().notifier(youtubePlaybackProvider)->reset();
    m_urlError.reset();
}

// Sizes the player to 16:9 within the panel, less its margins of 12 px on each side, and leaves
// 150 px of height for what lies below. It also settles the header's form and the fade colour,
// which depend on width too, and so it runs on each resize.
void VideoPanelWidget::layoutPlayer()
{
    applyCompact();
    // The fade ends in the panel's background: the sheet's below 600 px, else the surface.
    if (m_fade) {
        const AppTheme& theme = currentTheme();
        m_fade->setColor(window()->width() >= 600 ? theme.scheme.surface
                                                  : EditorChrome::editorSheetColor(theme));
    }
    if (!m_playerRow || !m_player)
        return;
    const int w = std::max(0, width() - 24);
    // In a panel of 344 by 600, w is 320 and the height stops at 180, the full 16:9. At 344 by 294
    // only 120 px are left, so the player is 213 wide and starts 53 px in. Below a height of 174
    // nothing is left and it gets 0. The upper bound must not drop below 0, which the max() above
    // ensures.
    const int h = std::clamp(height() - 24 - 150, 0, w * 9 / 16);
    m_playerRow->setFixedHeight(h);
    const int pw = h * 16 / 9;
    m_player->setGeometry((w - pw) / 2, 0, pw, h);
    // The player box has corners of radius 8.
    QPainterPath box;
    box.addRoundedRect(QRectF(0, 0, pw, h), 8, 8);
    // A mask, as the player is a widget of its own and not painted by the panel: outside the
    // rounded box it neither shows nor takes the mouse. It is tied to the size and has to be made
    // again with it.
    m_player->setMask(QRegion(box.toFillPolygon().toPolygon()));
}

void VideoPanelWidget::resizeEvent(QResizeEvent*)
{
    layoutPlayer();
}

void VideoPanelWidget::showEvent(QShowEvent* event)
{
    HolderWidget::showEvent(event);
    // The panel may have moved into the editor's side panel since it was built.
    followPanelMotion();
    layoutPlayer();
}

// Switches the header between title with a text button and a lone icon button. It runs on each
// resize but acts only when the width crosses the limit, or when the button is still bare.
void VideoPanelWidget::applyCompact()
{
    if (!m_linkButton)
        return;
    // The header's own width: the panel's less its margins and the header's.
    const bool compact = width() - 24 - 16 < 120;
    // m_compact alone cannot tell that the button is new, as it starts out false like a wide
    // header. Both forms set an icon, so this holds only once for each button.
    const bool first = m_linkButton->text().isEmpty() && m_linkButton->icon().isNull();
    if (compact == m_compact && !first)
        return;
    m_compact = compact;
    // Its style sheet sizes it when first polished, past the frame; the header's 28 px come after.
    m_linkButton->ensurePolished();
    const QColor accent = editorAccent(currentTheme());
    m_linksTitle->setVisible(!compact);
    if (compact) {
        m_linkButton->setText(QString());
        m_linkButton->setIcon(iconOfGlyph(addLinkGlyph, accent, 18));
        m_linkButton->setFixedSize(28, 28);
    } else {
        m_linkButton->setText(editorText("fieldEditor.videoReference.link"));
        m_linkButton->setIcon(iconOfGlyph(ShellIcons::add, accent, 18));
        // The compact form fixed both the least and the greatest width at 28 px. Both have to be
        // released, or the button would stay that narrow with its text cut off.
        m_linkButton->setMinimumWidth(0);
        m_linkButton->setMaximumWidth(QWIDGETSIZE_MAX);
        m_linkButton->setFixedHeight(28);
    }
}

void VideoPanelWidget::coverPlayer()
{
    // The two reasons are kept in separate flags, so that closing the dialog while the panel still
    // moves does not uncover the player, nor the other way round. Code that changes either flag
    // calls this afterwards.
    if (m_player)
        m_player->setCovered(m_dialogCovers || m_panelMoving);
}

// Ties the panel to the PanelMotion that encloses it now. The old watch is dropped first, as it
// may belong to a host the panel has left, and the new host is remembered for the destructor to
// compare with.
void VideoPanelWidget::followPanelMotion()
{
    m_motionWatch = {};
    m_motionHost = enclosingMotion(this);
    // The present state is asked for directly, since the panel may be shown in the middle of a
    // movement; the watch then brings the changes that follow.
    m_panelMoving = PanelMotion::of(this);
    m_motionWatch = PanelMotion::watch(this, [this](bool moving) {
        m_panelMoving = moving;
        coverPlayer();
    });
    coverPlayer();
}

} // namespace velmora
