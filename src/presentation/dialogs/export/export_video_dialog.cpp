/*
 * Lets the user choose a video's shape, framing and share link, renders it and hands the finished
 * file over. ExportVideoDialog::show() opens the dialog and waits; the export button starts the
 * controller's run, whose states come back through onProgress(), and refresh() redraws the
 * controls from them. A finished run goes to deliver(), which closes the dialog through leave().
 * leave() also serves Cancel and the request to adjust the framing, and its argument becomes
 * show()'s result. A click on the small picture opens ExportPreviewSheet, which starts with a
 * still and then plays the sequence. At the end, DesktopVideoExport offers all this to the editor
 * as its VideoExport port.
 */
#include "presentation/dialogs/export/export_video_dialog.h"
#include "presentation/theme/rounded_clip.h"

#include "presentation/dialogs/dialog_leave.h"
#include "presentation/dialogs/dialog_task.h"
#include "presentation/screens/editor/flows/editor_flows.h"
#include "presentation/services/export/export_delivery.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/export/export_preview.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/detached_task.h"
#include "presentation/widgets/foundation/eliding_button.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/page_height_scroll.h"

#include "data/providers/auth_provider.h"
#include "data/providers/export/desktop_h264_encoder_provider.h"
#include "data/services/sharing/strategy_codec.h"
#include "i18n/app_locale.h"
#include "i18n/date_skeleton.h"
#include "i18n/locale_settings.h"

#include "core/async/scheduler.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace velmora {

namespace {
// Material icons "crop", "movie", "stay_current_portrait" and "stay_current_landscape".
constexpr char32_t kCropGlyph = 0xE3BE;
constexpr char32_t kMovieGlyph = 0xE02C;
constexpr char32_t kPortraitGlyph = 0xE0D4;
constexpr char32_t kLandscapeGlyph = 0xE0D3;
// The options' greatest height before they scroll: the dialog then fits a 1280 x 800 window with
// room to spare.
constexpr int kTallestPage = 560;

// A format segment's icon: on the surface's text colour, and on the fill's when chosen.
QIcon segmentIcon(char32_t glyph)
{
    // The icon holds one picture per check state, and Qt picks the one that matches the button.
    // Both are drawn at twice the pixel density, in the colours of the theme at the time of the
    // call.
    const ColorScheme& scheme = currentTheme().scheme;
    QIcon icon;
    icon.addPixmap(iconOfGlyph(glyph, scheme.onSurface, 18).pixmap(QSize(18, 18), 2.0),
        QIcon::Normal, QIcon::Off);
    icon.addPixmap(iconOfGlyph(glyph, scheme.onPrimary, 18).pixmap(QSize(18, 18), 2.0),
        QIcon::Normal, QIcon::On);
    return icon;
}
} // namespace

namespace {

// Text at nine tenths of the label's own font size, so 10 points become 9. `muted` gives it the
// theme's quieter colour; the progress and error lines go without.
QLabel* exportSmallLabel(QWidget* parent, bool muted)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    if (muted) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, currentTheme().scheme.onSurfaceVariant);
        label->setPalette(palette);
    }
    return label;
}

void setErrorColor(QLabel* label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, currentTheme().scheme.error);
    label->setPalette(palette);
}

// The play's length in whole seconds and the format in capitals: 12600 ms and "mp4" give "13" and
// "MP4".
QString durationLineOf(const ExportPlan& plan)
{
    return editorText("export.video.durationLine",
        { { "seconds", QString::number(double(plan.durationMs()) / 1000.0, 'f', 0) },
            { "format", plan.extension.toUpper() } });
}

} // namespace

// Builds the sheet around a still of `pose`; the sequence builder is kept for settle() and not
// called here. `canAdjust` decides whether the adjust button exists at all. That button closes the
// sheet with the result true, which showExportPreviewSheet() reads as the wish to adjust.
ExportPreviewSheet::ExportPreviewSheet(const QString& durationLine, bool canAdjust,
    std::shared_ptr<const ExportFramePainter> painter, ObjectStateMap pose,
    std::function<ExportSequence()> sequenceBuilder, QWidget* parent)
    : QWidget(parent)
    , m_painter(std::move(painter))
    , m_builder(std::move(sequenceBuilder))
{
    setObjectName(QStringLiteral("ExportPreviewSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 24);
    auto* title = new QLabel(editorText("export.video.previewTitle"), this);
    QFont font = currentTheme().texts.titleMedium.font();
    font.setWeight(QFont::Bold);
    title->setFont(font);
    column->addWidget(title);
    const QWidget* screenWindow = parent ? parent->window() : nullptr;
    const int screenHeight = screenWindow ? screenWindow->height() : 800;
    // The picture takes 55 percent of the window's height within 220 to 560: a window 800 high
    // gives 440, one 300 high gives 220 instead of 165, and one 1200 high gives 560 instead of
    // 660. Without a parent, 800 is assumed.
    const int pictureHeight = std::clamp(int(0.55 * screenHeight), 220, 560);
    m_still = new ExportPreview(m_painter, std::move(pose), this);
    m_still->setFixedHeight(pictureHeight);
    m_still->setCursor(Qt::ArrowCursor);
    m_pictureSlot = new QVBoxLayout;
    m_pictureSlot->addWidget(m_still);
    column->addLayout(m_pictureSlot);
    auto* line = new QLabel(durationLine, this);
    column->addWidget(line);
    auto* caption = exportSmallLabel(this, true);
    caption->setText(editorText("export.video.previewCaption"));
    column->addWidget(caption);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    if (canAdjust) {
        auto* adjust = new QPushButton(editorText("export.video.adjustView"), this);
        adjust->setObjectName(QStringLiteral("export_preview_adjust"));
        adjust->setIcon(iconOfGlyph(kCropGlyph, currentTheme().scheme.onPrimary, 18));
        adjust->setAutoDefault(false);
        connect(adjust, &QPushButton::clicked, this, [this] { popModalOf(this, true); });
        row->addWidget(adjust);
    }
    auto* close = new QPushButton(editorText("general.close"), this);
    if (close->text().isEmpty())
        close->setText(QStringLiteral("Close"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, [this] { popModalOf(this); });
    row->addWidget(close);
    column->addLayout(row);
    // Three quarters of the picture's height, but at least 360: a height of 440 would give 330 and
    // so gets 360, while 560 gives 420.
    setMinimumWidth(std::max(360, int(pictureHeight * 0.75)));
}

// Swaps the still for the moving player. Building the sequence is put off until after a frame, so
// the sheet appears first and does not wait for it. The sheet may be closed by then, hence the
// weak pointer, which is tested before any member is touched. A sequence without frames leaves the
// still in place.
void ExportPreviewSheet::settle()
{
    const std::weak_ptr<bool> alive = m_alive;
    Scheduler::current().addPostFrameCallback([this, alive] {
        if (alive.expired() || !isVisible())
            return;
        const ExportSequence sequence = m_builder();
        if (sequence.frameCount() == 0)
            return;
        m_player = new ExportPreviewPlayer(m_painter, sequence, this);
        m_player->setFixedHeight(m_still->height());
        m_pictureSlot->replaceWidget(m_still, m_player);
        m_still->hide();
        m_still->deleteLater();
        m_player->show();
    });
}

// Shows the sheet and waits for it to close. An empty `adjust` also hides the sheet's adjust
// button. The callback runs after the wait, when the sheet has already closed, so it may close the
// dialog beneath.
Task<void> showExportPreviewSheet(QWidget* context, QString durationLine,
    std::function<void()> adjust, std::shared_ptr<const ExportFramePainter> painter,
    ObjectStateMap pose, std::function<ExportSequence()> sequenceBuilder)
{
    auto* sheet = new ExportPreviewSheet(durationLine, bool(adjust), std::move(painter),
        std::move(pose), std::move(sequenceBuilder), context);
    Task<std::any> shown = showAppSheet(context, sheet);
    // The sheet is on screen now: its moving sequence follows after the next frame.
    if (!shown.isReady())
        sheet->settle();
    const std::any result = co_await shown;
    // The pointer form of any_cast gives null when the result holds no bool, where the reference
    // form would throw.
    const bool* adjusting = std::any_cast<bool>(&result);
    if (adjusting && *adjusting && adjust)
        adjust();
}

// Reads what the export depends on (plan, first pose, sign-in, earlier choices), subscribes to the
// controller, then builds the controls. The controls get most of their texts and states from the
// refresh() at the end, which needs nearly all of them to exist and so must stay last.
ExportVideoDialog::ExportVideoDialog(
    state::ProviderContainer& container, Inputs inputs, QWidget* parent)
    : QDialog(parent)
    , m_container(&container)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("ExportVideoDialog"));
    paintRoundedDialogGround(this, 28);
    setModal(true);
    setWindowTitle(editorText("export.video.title"));
    // Escape and the close button: Cancel while idle; nothing while rendering (the export cannot
    // be cancelled half-way).
    setDialogLeave(*this,
        { .busy = [this] { return m_progress.isBusy(); },
            .leave =
                [this] {
                    // Leaving goes through the Cancel button, so the keys also reset the
                    // controller just as a click does. The leave rule is set before that button is
                    // built, hence the test of the pointer.
                    if (m_cancel && m_cancel->isEnabled())
                        m_cancel->click();
                } });
    // The caller may supply its own delivery and clock; the real ones step in where it gave none.
    if (!m_inputs.deliver)
        m_inputs.deliver = deliverExport;
    if (!m_inputs.now)
        m_inputs.now = [] { return QDateTime::currentDateTime(); };
    m_exporter = container.read(strategyVideoExporterProvider);
    m_plan = m_exporter->plan(m_inputs.asShown, m_inputs.branchId);
    const std::vector<FrameData> keyframes
        = StrategyCodec::decodeFramesForBranch(m_inputs.asShown, m_inputs.branchId);
    // The preview shows the first keyframe of the branch. Without keyframes the pose stays as it
    // was default-built.
    if (!keyframes.empty())
        m_pose = keyframes.front().objectStates();
    // A sign-in state that cannot be read counts as signed out: the dialog still opens, with the
    // link option off.
    try {
        m_signedIn = container.read(isSignedInProvider);
    } catch (...) {
        m_signedIn = false;
    }
    // A draft brings back earlier choices. Without one the dialog starts with the story shape, the
    // link on for a signed-in user, and no composed frame.
    m_format = m_inputs.draft ? m_inputs.draft->format : ExportVideoFormat::story;
    m_includeLink = m_inputs.draft ? m_inputs.draft->includeLink : m_signedIn;
    m_frame = m_inputs.draft ? m_inputs.draft->viewerFrame : std::nullopt;
    // Listening first keeps the auto-disposed controller alive for the dialog's life.
    m_watch.emplace(container.listen(exportVideoControllerProvider,
        [this](const std::optional<ExportVideoProgress>&, const ExportVideoProgress& next) {
            onProgress(next);
        }));
    m_controller = container.notifier(exportVideoControllerProvider);
    // The state already held by the controller is taken over here, so that the first refresh()
    // draws it.
    m_progress = container.read(exportVideoControllerProvider);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 16);
    auto* title = new QLabel(editorText("export.video.title"), this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(16);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    outer->addWidget(title);

    auto* content = new QWidget;
    content->setFixedWidth(360);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(10);

    auto* formatRow = new QWidget(content);
    formatRow->setObjectName(QStringLiteral("export_format"));
    auto* formats = new QHBoxLayout(formatRow);
    formats->setContentsMargins(0, 0, 0, 0);
    formats->setSpacing(0);
    m_story = new ElidingButton(editorText("export.video.formatStory"), formatRow);
    m_landscape = new ElidingButton(editorText("export.video.formatLandscape"), formatRow);
    m_story->setIcon(segmentIcon(kPortraitGlyph));
    m_landscape->setIcon(segmentIcon(kLandscapeGlyph));
    // The two segments are independent checkable buttons with no group to keep them exclusive.
    // refresh() sets both from m_format, which makes exactly one of them checked.
    for (QPushButton* segment : { m_story, m_landscape }) {
        segment->setCheckable(true);
        segment->setAutoDefault(false);
        segment->setMinimumWidth(120);
        // Each shape takes half the row however long its label; a long one is cut instead.
        segment->setSizePolicy(QSizePolicy::Ignored, segment->sizePolicy().verticalPolicy());
        // The chosen shape filled, the other outlined.
        segment->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                           " border-radius: 8px; padding: 8px; }"
                           " QPushButton:checked { background: %2; color: %3; }")
                .arg(currentTheme().scheme.onSurface.name(), currentTheme().scheme.primary.name(),
                    currentTheme().scheme.onPrimary.name()));
        formats->addWidget(segment, 1);
    }
    connect(
        m_story, &QPushButton::clicked, this, [this] { selectFormat(ExportVideoFormat::story); });
    connect(m_landscape, &QPushButton::clicked, this,
        [this] { selectFormat(ExportVideoFormat::landscape); });
    column->addWidget(formatRow);

    // Starts without a painter; refresh() supplies one and renews it whenever the shape or the
    // link changes.
    m_preview = new ExportPreview(nullptr, m_pose, content);
    m_preview->setObjectName(QStringLiteral("export_preview"));
    m_preview->setFixedHeight(150);
    m_preview->setAccessibleName(editorText("export.video.previewHint"));
    m_preview->setToolTip(editorText("export.video.previewHint"));
    m_preview->setOnClicked([this] { openPreview(); });
    column->addWidget(m_preview);

    auto* frameRow = new QHBoxLayout;
    m_frameLine = exportSmallLabel(content, true);
    frameRow->addWidget(m_frameLine, 1);
    // m_adjust exists only when the caller can compose a frame, which is why refresh() tests it
    // before use.
    if (m_inputs.canCompose) {
        m_adjust = new QPushButton(editorText("export.video.adjustView"), content);
        m_adjust->setObjectName(QStringLiteral("export_adjust_framing"));
        m_adjust->setIcon(iconOfGlyph(kCropGlyph, currentTheme().scheme.onPrimary, 18));
        m_adjust->setAutoDefault(false);
        connect(m_adjust, &QPushButton::clicked, this, [this] { adjustFraming(); });
        frameRow->addWidget(m_adjust);
    }
    column->addLayout(frameRow);

    // The link option: its text, and a switch at the row's end.
    m_linkRow = new QWidget(content);
    auto* linkLine = new QHBoxLayout(m_linkRow);
    linkLine->setContentsMargins(0, 0, 0, 0);
    linkLine->setSpacing(12);
    const QString linkText = editorText("export.video.includeLink");
    linkLine->addWidget(new QLabel(linkText, m_linkRow), 1);
    auto* linkSwitch = new ToggleSwitch(m_linkRow);
    linkSwitch->setObjectName(QStringLiteral("export_include_link"));
    linkSwitch->setAccessibleName(linkText);
    linkSwitch->setCheckable(true);
    m_link = linkSwitch;
    linkLine->addWidget(m_link, 0, Qt::AlignVCenter);
    // Takes the user's switch into m_includeLink. A guest's toggle is ignored, and so is one that
    // changes nothing.
    connect(m_link, &QAbstractButton::toggled, this, [this](bool on) {
        if (!m_signedIn || m_includeLink == on)
            return;
        m_includeLink = on;
        refresh();
    });
    column->addWidget(m_linkRow);
    m_linkHint = exportSmallLabel(content, true);
    column->addWidget(m_linkHint);

    m_duration = new QLabel(content);
    column->addWidget(m_duration);
    m_spedUp = exportSmallLabel(content, true);
    column->addWidget(m_spedUp);

    m_progressBlock = new QWidget(content);
    auto* progressColumn = new QVBoxLayout(m_progressBlock);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    m_bar = new QProgressBar(m_progressBlock);
    m_bar->setTextVisible(false);
    // A thousand steps let the bar move more finely than the whole percent in the text beside it.
    m_bar->setRange(0, 1000);
    progressColumn->addWidget(m_bar);
    m_progressText = exportSmallLabel(m_progressBlock, false);
    progressColumn->addWidget(m_progressText);
    column->addWidget(m_progressBlock);

    m_linkFailed = exportSmallLabel(content, false);
    m_linkFailed->setText(editorText("export.video.linkFailed"));
    setErrorColor(m_linkFailed);
    column->addWidget(m_linkFailed);
    m_failed = exportSmallLabel(content, false);
    setErrorColor(m_failed);
    column->addWidget(m_failed);
    column->addStretch(1);
    // As tall as the options shown, up to the room a small window gives, then scrolling.
    outer->addWidget(new PageHeightScroll(content, 380, kTallestPage, this), 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new QPushButton(editorText("general.cancel"), this);
    m_cancel->setProperty("buttonKind", QStringLiteral("text"));
    m_cancel->setAutoDefault(false);
    // Dropping the controller's state may throw; the error is swallowed so that the dialog closes
    // all the same.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        try {
            m_controller->reset();
        } catch (...) {
        }
        leave(std::nullopt);
    });
    actions->addWidget(m_cancel);
    m_export = new QPushButton(editorText("export.video.exportAction"), this);
    m_export->setObjectName(QStringLiteral("export_run"));
    m_export->setIcon(iconOfGlyph(kMovieGlyph, currentTheme().scheme.onPrimary, 18));
    // Enter triggers the export. The other buttons have autoDefault off, since a QPushButton in a
    // dialog would otherwise become the default as soon as it has the focus.
    m_export->setDefault(true);
    connect(m_export, &QPushButton::clicked, this, [this] { startExport(); });
    actions->addWidget(m_export);
    outer->addLayout(actions);

    refresh();
}

// The listener captures this dialog, so it is closed here; otherwise a later state of the
// controller would reach a destroyed object.
ExportVideoDialog::~ExportVideoDialog()
{
    *m_alive = false;
    if (m_watch)
        m_watch->close();
}

// Opens the dialog and waits for its end. The dialog deletes itself on closing, so its exit is
// copied out while `finished` is being emitted and read from the shared copy after the wait. An
// empty exit stands for both a cancelled and a delivered export.
Task<ExportDialogExit> ExportVideoDialog::show(
    state::ProviderContainer& container, Inputs inputs, QWidget* parent)
{
    auto* dialog = new ExportVideoDialog(container, std::move(inputs), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const auto exit = std::make_shared<std::optional<ExportDialogExit::AdjustFraming>>();
    QObject::connect(
        dialog, &QDialog::finished, dialog, [dialog, exit](int) { *exit = dialog->m_exit; });
    co_await openDialog(*dialog);
    co_return ExportDialogExit { *exit };
}

// Keeps letters, digits, spaces and hyphens of the play's name, joins words with underscores and
// adds the local time to the second. "Corner #2 - left" becomes "Corner_2_-_left" before the time.
// Dots and slashes drop out, and a name with nothing left, such as "***", becomes "play".
QString ExportVideoDialog::fileNameFor(
    const QString& playName, const QDateTime& localTime, const QString& extension)
{
    // By code point: letters and digits beyond the basic plane come as surrogate pairs.
    QString kept;
    for (const char32_t c : playName.toUcs4()) {
        if (QChar::isLetterOrNumber(c) || QChar::isSpace(c) || c == U'-')
            kept.append(QString::fromUcs4(&c, 1));
    }
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString stem = kept.trimmed().replace(spaces, QStringLiteral("_"));
    if (stem.isEmpty())
        stem = QStringLiteral("play");
    return stem + QLatin1Char('_') + localTime.toString(QStringLiteral("yyyyMMdd_HHmmss"))
        + QLatin1Char('.') + extension;
}

// The comparison is exact, so the extension is expected in lower case. One that is not listed is
// put after "application/": "webm" gives "application/webm".
QString ExportVideoDialog::mimeTypeFor(const QString& extension)
{
    if (extension == QStringLiteral("mp4"))
        return QStringLiteral("video/mp4");
    if (extension == QStringLiteral("gif"))
        return QStringLiteral("image/gif");
    return QStringLiteral("application/") + extension;
}

// Whether the video really carries a link. m_includeLink alone is not enough: a draft may have it
// on while the user is signed out.
bool ExportVideoDialog::linkRides() const
{
    return m_signedIn && m_includeLink;
}

// The one place where the choices are put together, so the preview, the export run and the framing
// request all work from the same values.
ExportVideoOptions ExportVideoDialog::options() const
{
    return { m_format, linkRides(), m_frame };
}

void ExportVideoDialog::selectFormat(ExportVideoFormat format)
{
    if (m_progress.isBusy())
        return;
    // A composed frame belongs to the shape it was made for, so changing the shape drops it, and
    // changing back does not restore it.
    if (format != m_format) {
        m_frame.reset();
        m_format = format;
    }
    // Runs even when the shape stays the same: clicking the chosen segment unchecks it, and
    // refresh() checks it again.
    refresh();
}

// Gives the painter of the current choices and builds a new one when the link or the shape has
// changed. The composed frame is not part of the key because it changes only together with the
// shape; code that sets m_frame on its own must also drop m_painter. If building fails the result
// is null, and the next call tries again because no painter is kept.
std::shared_ptr<const ExportFramePainter> ExportVideoDialog::painterFor()
{
    const std::pair<bool, ExportVideoFormat> key { linkRides(), m_format };
    if (m_painter && key == m_painterKey)
        return m_painter;
    try {
        // The picture shows a placeholder where the link will be. The real one belongs to the run,
        // which has a stage of its own for creating it.
        const ExportStamp stamp { key.first ? std::optional(placeholderShareLink())
                                            : std::nullopt };
        m_painter
            = StrategyVideoExporter::painter(options(), outputSize(), stamp, m_inputs.asShown);
        m_painterKey = key;
    } catch (...) {
        m_painter = nullptr;
    }
    return m_painter;
}

// Brings every control in line with m_progress and the choices. It can be called at any time after
// construction and as often as needed, so a handler just changes a member and calls it.
void ExportVideoDialog::refresh()
{
    using Kind = ExportVideoProgress::Kind;
    const bool busy = m_progress.isBusy();
    m_story->setChecked(m_format == ExportVideoFormat::story);
    m_landscape->setChecked(m_format == ExportVideoFormat::landscape);
    m_story->setEnabled(!busy);
    m_landscape->setEnabled(!busy);
    m_preview->setPainter(painterFor());
    m_preview->setEnabled(!busy);
    m_frameLine->setText(
        editorText(m_frame ? "export.video.frameComposed" : "export.video.frameOwn"));
    if (m_adjust)
        m_adjust->setEnabled(!busy);
    {
        // Setting the switch from code would emit toggled() like a click by the user, so its
        // signals are held back here. A guest sees it off even when m_includeLink is on.
        const QSignalBlocker quiet(m_link);
        m_link->setChecked(linkRides());
    }
    m_linkRow->setEnabled(m_signedIn && !busy);
    m_linkHint->setText(
        editorText(m_signedIn ? "export.video.includeLinkHint" : "export.video.linkGuestHint"));
    m_duration->setText(durationLineOf(m_plan));
    m_spedUp->setVisible(m_plan.isSpedUp());
    if (m_plan.isSpedUp())
        m_spedUp->setText(editorText("export.video.spedUp",
            { { "factor", QString::number(m_plan.speed(), 'f', 1) },
                { "seconds", QString::number(m_plan.capMs / 1000) } }));
    m_progressBlock->setVisible(busy);
    // Rendering is the stage with a known share done: 0.457 puts the bar at 457 of 1000 and the
    // text at 46 percent.
    if (m_progress.kind == Kind::rendering) {
        m_bar->setRange(0, 1000);
        m_bar->setValue(int(std::round(m_progress.progress * 1000)));
        m_progressText->setText(editorText("export.video.rendering",
            { { "percent", QString::number(std::lround(m_progress.progress * 100)) } }));
    } else if (busy) {
        // A range of 0 to 0 makes Qt show a bar that moves without a value, for the stages that
        // report no progress. The rendering branch sets the real range again.
        m_bar->setRange(0, 0);
        m_progressText->setText(
            editorText(m_progress.kind == Kind::creatingLink ? "export.video.creatingLink"
                                                             : "export.video.encoding"));
    }
    m_linkFailed->setVisible(
        m_progress.kind == Kind::done && m_progress.linkFallback == ExportLinkFallback::failed);
    m_failed->setVisible(m_progress.kind == Kind::failed);
    if (m_progress.kind == Kind::failed)
        m_failed->setText(editorText("export.video.failed", { { "error", m_progress.message } }));
    m_cancel->setEnabled(!busy);
    m_export->setEnabled(!busy);
}

// Called for each new state of the controller. The state is stored first because refresh() reads
// it. Delivery runs detached, so this call returns to the controller without waiting for the file
// to be handed over.
void ExportVideoDialog::onProgress(const ExportVideoProgress& next)
{
    m_progress = next;
    refresh();
    if (next.kind == ExportVideoProgress::Kind::done)
        runDetached(deliver(next.path));
}

// The date with year, month and day, written the way the given language does. It ends up in the
// name of the share link.
QString ExportVideoDialog::exportLinkDate(const QDateTime& localTime, QStringView languageCode)
{
    return i18n::formatDateSkeleton(
        DateTime::fromMillisecondsSinceEpoch(localTime.toMSecsSinceEpoch()), u"yMd", languageCode);
}

// Starts the run and returns at once; what becomes of it arrives through onProgress(). A second
// start during a run is ignored.
void ExportVideoDialog::startExport()
{
    if (m_progress.isBusy())
        return;
    const QString date = exportLinkDate(
        m_inputs.now(), i18n::languageCode(i18n::LocaleSettings::instance().currentLocale()));
    const QString linkName = editorText("export.video.linkName", { { "date", date } });
    runDetached(m_controller->run(m_inputs.branchId, linkName, options(), m_inputs.asShown));
}

// Hands the rendered file over under its final name, then closes the dialog whether that worked or
// not. m_delivered lets one delivery through even if the finished state is reported again.
Task<void> ExportVideoDialog::deliver(QString path)
{
    if (m_delivered)
        co_return;
    m_delivered = true;
    const std::weak_ptr<bool> alive = m_alive;
    QWidget* context = parentWidget() ? parentWidget()->window() : nullptr;
    // The parent window may go away during the wait; the QPointer then turns null instead of
    // dangling.
    const QPointer<QWidget> where(context);
    const QString filename = fileNameFor(m_inputs.asShown.name(), m_inputs.now(), m_plan.extension);
    std::optional<QString> failure;
    try {
        co_await m_inputs.deliver(context, filename, mimeTypeFor(m_plan.extension), path);
    } catch (...) {
        failure = exportFailureText(std::current_exception());
    }
    // The dialog may have been destroyed during the wait, so no member may be touched before this
    // test.
    if (alive.expired())
        co_return;
    if (failure) {
        // The message goes to the parent window where there is one, because this dialog closes a
        // few lines below.
        AppSnack::of(where ? where.data() : this)
            .show(
                AppSnackKind::error, editorText("export.video.failed", { { "error", *failure } }));
    }
    try {
        m_controller->reset();
    } catch (...) {
    }
    leave(std::nullopt);
}

// The exit must be stored before done(), which emits `finished`, the signal on which show() copies
// it.
void ExportVideoDialog::leave(std::optional<ExportDialogExit::AdjustFraming> exit)
{
    m_exit = std::move(exit);
    done(QDialog::Accepted);
}

// Closes the dialog and passes the present choices and the output size, cut to whole pixels, to
// the caller. Handed in again as a draft, those choices restore the dialog's state.
void ExportVideoDialog::adjustFraming()
{
    if (m_progress.isBusy())
        return;
    const QSizeF size = outputSize();
    leave(ExportDialogExit::AdjustFraming {
        options(), QSize(int(size.width()), int(size.height())) });
}

// Opens the large preview over this dialog, unless a run is under way or no painter could be
// built.
void ExportVideoDialog::openPreview()
{
    if (m_progress.isBusy())
        return;
    const std::shared_ptr<const ExportFramePainter> painter = painterFor();
    if (!painter)
        return;
    const Strategy play = m_inputs.asShown;
    const QString branch = m_inputs.branchId;
    const std::shared_ptr<const StrategyVideoExporter> exporter = m_exporter;
    const std::weak_ptr<bool> alive = m_alive;
    std::function<void()> adjust;
    // The sheet outlives this call, so the callback checks that the dialog still exists. Where
    // composing is not possible the callback stays empty, and the sheet then shows no adjust
    // button.
    if (m_inputs.canCompose)
        adjust = [this, alive] {
            if (!alive.expired())
                adjustFraming();
        };
    // The sequence builder captures the play, the branch and the exporter rather than this dialog,
    // so it can run without it.
    runDetached(showExportPreviewSheet(this, durationLineOf(m_plan), std::move(adjust), painter,
        m_pose, [exporter, play, branch] { return exporter->sequence(play, branch); }));
}

// ---- the editor's port

namespace {

// The editor's way to the export on the desktop. It keeps a plain pointer to the container, which
// therefore has to outlive it.
class DesktopVideoExport final : public VideoExport {
public:
    explicit DesktopVideoExport(state::ProviderContainer& container)
        : m_container(&container)
    {
    }

    // A failed probe gives none instead of an error, so the caller has no exception to handle.
    Task<std::optional<QString>> probeEncoder() override
    {
        try {
            co_return co_await m_container->readFuture(desktopH264EncoderProvider);
        } catch (...) {
            co_return std::nullopt;
        }
    }

    Task<ExportDialogExit> showExportDialog(const QString& branchId, bool canComposeFrame,
        std::optional<ExportVideoOptions> draft, const Strategy& strategy) override
    {
        // There is no active window while another application has the focus. A visible main window
        // then serves as the parent, the last one found if there are several; with none the dialog
        // opens without a parent.
        QWidget* parent = QApplication::activeWindow();
        if (!parent) {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && qobject_cast<QMainWindow*>(top))
                    parent = top;
        }
        ExportVideoDialog::Inputs inputs;
        inputs.asShown = strategy;
        inputs.branchId = branchId;
        inputs.canCompose = canComposeFrame;
        inputs.draft = std::move(draft);
        return ExportVideoDialog::show(*m_container, std::move(inputs), parent);
    }

    void paintExportStampInto(QPainter& canvas, const QRectF& window, QSize outputSize,
        const std::optional<QString>& link) const override
    {
        // The namespace is needed: without it the name would find this method instead of the free
        // function.
        velmora::paintExportStampInto(canvas, window, QSizeF(outputSize), link);
    }

private:
    state::ProviderContainer* m_container;
};

} // namespace

std::shared_ptr<VideoExport> makeDesktopVideoExport(state::ProviderContainer& container)
{
    return std::make_shared<DesktopVideoExport>(container);
}

// Reads the editor's neighbours, replaces the video export alone and writes the whole set back, so
// the other entries stay as they were.
void installVideoExport(state::ProviderContainer& container)
{
    EditorNeighbours neighbours = container.read(editorNeighboursProvider);
    neighbours.videoExport = makeDesktopVideoExport(container);
    container.notifier(editorNeighboursProvider)->setState(std::move(neighbours));
}

} // namespace velmora
