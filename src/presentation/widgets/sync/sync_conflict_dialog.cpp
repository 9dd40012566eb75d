/*
 * Lays out a conflict's two versions and drives the chosen resolution from click to confirmation.
 * The constructor builds the body once; after that setResolving() and setError() only show, hide
 * or refill its parts, and each ends in fitHeight() because the body's height has changed.
 * resolve() is a coroutine that may outlast the dialog, so it works on local copies and touches
 * members again only after checking that the dialog is still shown. Success closes the dialog
 * first, then confirms, then calls back; failure puts the choices back on screen with the error
 * above them.
 */
#include "presentation/widgets/sync/sync_conflict_dialog.h"

#include "data/providers/sync/active_sync_engine_provider.h"
#include "data/services/sync/conflict_resolver_service.h"
#include "data/services/sync/sync_engine_service.h"
#include "presentation/routing/navigator.h"
#include "presentation/theme/rounded_clip.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/one_line_label.h"
#include "presentation/widgets/still_shown.h"
#include "presentation/widgets/sync/progress_mark.h"

#include "core/network/error_text.h"
#include "core/platform_errors.h"
#include "core/state/provider_container.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr char32_t framesGlyph = 0xE3B6;
constexpr char32_t objectsGlyph = 0xE574;
// Two chips and the 8 pixel gap of their row come to 348, which is what a dialog 420 wide leaves
// inside the body padding and the card margins: 420 - 2 * 24 - 2 * 12.
constexpr int kChipWidth = 170;
constexpr int kConflictPadding = 24;

QLabel* iconLabel(char32_t code, int size, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(glyphText(code), parent);
    label->setFont(iconFont(size));
    // HexArgb keeps the alpha of a translucent colour; plain name() would write it as opaque.
    label->setStyleSheet(QStringLiteral("color: %1").arg(color.name(QColor::HexArgb)));
    return label;
}

// One line of a version card: a small mark and a text cut with an ellipsis.
QWidget* infoChip(char32_t code, const QString& text, QWidget* parent)
{
    auto* chip = new QWidget(parent);
    chip->setObjectName(QStringLiteral("infoChip"));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const QColor muted = browserMutedColor();
    row->addWidget(iconLabel(code, 14, muted, chip));
    auto* label = new OneLineLabel(text, chip);
    label->setObjectName(QStringLiteral("chipText"));
    label->setFont(currentTheme().texts.bodySmall.font());
    label->setStyleSheet(QStringLiteral("color: %1").arg(muted.name(QColor::HexArgb)));
    row->addWidget(label, 1);
    // Up to its own width; in a narrow window the chips of a row share what it has.
    chip->setMaximumWidth(kChipWidth);
    // Expanding lets the chip grow past the width of its text, up to the maximum set above, so the
    // chips of different rows line up.
    chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return chip;
}

// Looks up a text that has a single named parameter and fills it with `value`; `param` must be the
// name the text itself uses, such as "n" or "error".
QString nameFor(const char* key, const i18n::TextArg& value, const char* param)
{
    return browserText(key, { { QString::fromLatin1(param), value } });
}

} // namespace

// The order at the end matters: buildBody() creates the widgets that setResolving() and setError()
// change, and both of them call fitHeight(), which reads m_scroll. Calling either one earlier
// would go through a null pointer.
SyncConflictDialog::SyncConflictDialog(state::ProviderContainer& container, SyncConflict conflict,
    std::function<void()> onResolved, QWidget* parent)
    : QWidget(parent)
    , m_container(&container)
    , m_conflict(std::move(conflict))
    , m_onResolved(std::move(onResolved))
{
    setObjectName(QStringLiteral("syncConflictDialog"));
    setMaximumWidth(kMaxWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The dialog's surface is the rounded rectangle drawn in paintEvent(); an opaque scroll area
    // would cover it, corners included.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->setWidget(buildBody());
    leaveScrollUnpainted(scroll);
    outer->addWidget(scroll);
    m_scroll = scroll;
    setResolving(false);
    setError(std::nullopt);
    fitHeight();
}

SyncConflictDialog::~SyncConflictDialog() = default;

// Creates the column from top to bottom and fills m_close, m_errorBox, m_errorLabel, m_buttons and
// m_progress on the way. The body is made without a parent; QScrollArea::setWidget() in the
// constructor takes ownership of it.
QWidget* SyncConflictDialog::buildBody()
{
    const AppTheme& theme = currentTheme();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(
        kConflictPadding, kConflictPadding, kConflictPadding, kConflictPadding);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(iconLabel(ShellIcons::warning, 24, QColor(0xFFFF9800), body));
    auto* title = new QLabel(browserText("syncConflict.title"), body);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(theme.texts.titleLarge.font());
    header->addWidget(title, 1);
    m_close = new QToolButton(body);
    m_close->setObjectName(QStringLiteral("closeConflict"));
    m_close->setAutoRaise(true);
    m_close->setFont(iconFont(20));
    m_close->setText(glyphText(ShellIcons::close));
    m_close->setCursor(Qt::PointingHandCursor);
    // The flag is tested here as well as the button being disabled by setResolving(), so a click
    // cannot close the dialog while a choice is running.
    QObject::connect(m_close, &QToolButton::clicked, this, [this] {
        if (!m_resolving)
            popModalOf(this);
    });
    header->addWidget(m_close);
    column->addLayout(header);

    auto* name = new OneLineLabel(m_conflict.strategyName, body);
    name->setObjectName(QStringLiteral("conflictPlayName"));
    name->setFont(theme.texts.titleMedium.font());
    column->addWidget(name);
    auto* explanation = new QLabel(browserText("syncConflict.multiDeviceModified"), body);
    explanation->setWordWrap(true);
    explanation->setStyleSheet(
        QStringLiteral("color: %1").arg(browserMutedColor().name(QColor::HexArgb)));
    column->addWidget(explanation);

    column->addWidget(versionCard(true));
    auto* divider = new QHBoxLayout;
    // Both rules beside "VS" come from this lambda and get the same stretch, which keeps the word
    // centred between the two cards.
    const auto line = [body, &theme] {
        auto* rule = new QFrame(body);
        rule->setFixedHeight(dividerThickness());
        rule->setStyleSheet(
            QStringLiteral("background: %1").arg(theme.scheme.outlineVariant.name()));
        return rule;
    };
    divider->addWidget(line(), 1);
    auto* versus = new QLabel(QStringLiteral("VS"), body);
    versus->setFont(theme.texts.labelMedium.font());
    versus->setStyleSheet(
        QStringLiteral("color: %1").arg(browserMutedColor().name(QColor::HexArgb)));
    divider->addWidget(versus);
    divider->addWidget(line(), 1);
    column->addLayout(divider);
    column->addWidget(versionCard(false));

    m_errorBox = new QFrame(body);
    m_errorBox->setObjectName(QStringLiteral("conflictError"));
    // The id selector limits the fill and the rounding to the box itself; a bare declaration would
    // cascade to the icon and the label inside it.
    m_errorBox->setStyleSheet(
        QStringLiteral("#conflictError { background: %1; border-radius: 8px; }")
            .arg(Tones::containerOn(theme.scheme.error, theme.baseSurface).fill.name()));
    auto* errorRow = new QHBoxLayout(m_errorBox);
    errorRow->setContentsMargins(12, 8, 12, 8);
    errorRow->addWidget(
        iconLabel(ShellIcons::error, 18, theme.scheme.error, m_errorBox), 0, Qt::AlignTop);
    m_errorLabel = new QLabel(m_errorBox);
    m_errorLabel->setObjectName(QStringLiteral("conflictErrorText"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1").arg(theme.scheme.error.name()));
    errorRow->addWidget(m_errorLabel, 1);
    column->addWidget(m_errorBox);

    m_buttons = new QWidget(body);
    auto* buttons = new QVBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(8);
    // One row per button: text key, object name, glyph, the resolution it runs and its visual
    // kind. The kind also selects the icon colour below, where anything other than "filled" or
    // "tonal" gets onSurface.
    struct Choice {
        const char* key;
        const char* name;
        char32_t mark;
        ConflictResolution resolution;
        const char* kind;
    };
    const Choice choices[] = {
        { "syncConflict.keepMine", "keepMine", ShellIcons::smartphone,
            ConflictResolution::keepLocal, "filled" },
        { "syncConflict.keepCloud", "keepCloud", ShellIcons::cloud, ConflictResolution::keepCloud,
            "tonal" },
        { "syncConflict.keepBoth", "keepBoth", ShellIcons::contentCopy,
            ConflictResolution::keepBoth, "outlined" },
    };
    for (const Choice& choice : choices) {
        auto* button = new QPushButton(browserText(choice.key), m_buttons);
        button->setObjectName(QString::fromLatin1(choice.name));
        button->setProperty("glyph", static_cast<uint>(choice.mark));
        button->setCursor(Qt::PointingHandCursor);
        button->setAutoDefault(false);
        button->setMinimumHeight(40);
        const QString kind = QString::fromLatin1(choice.kind);
        button->setProperty("buttonKind", kind);
        // The mark is the icon font's glyph, drawn beside the text: in the text's own font its
        // code point is some other character. It takes the kind's text colour.
        const QColor ink = kind == QLatin1String("filled") ? theme.scheme.onPrimary
            : kind == QLatin1String("tonal")               ? theme.scheme.onSecondary
                                                           : theme.scheme.onSurface;
        button->setIcon(iconOfGlyph(choice.mark, ink, 18));
        button->setIconSize(QSize(18, 18));
        button->setStyleSheet(QStringLiteral("QPushButton { border-radius: 20px; }"));
        // Copied out so that the lambda holds a value: `choice` refers to an array local to this
        // function, which is gone by the time a button is clicked.
        const ConflictResolution resolution = choice.resolution;
        QObject::connect(button, &QPushButton::clicked, this, [this, resolution] {
            // Nobody awaits this task, so resolve() reports a failed resolution in the error box
            // instead of leaving it to the caller.
            Task<void> running = resolve(resolution);
            (void)running;
        });
        buttons->addWidget(button);
    }
    column->addWidget(m_buttons);
    // Takes the place of the buttons while a choice runs. At diameter 28 the stroke is 28 / 9, so
    // 3 pixels.
    m_progress = new ProgressMark(28, body);
    m_progress->setObjectName(QStringLiteral("resolvingProgress"));
    m_progress->setFixedHeight(48);
    column->addWidget(m_progress);
    return body;
}

// Builds the card of one side from the local or the cloud fields of m_conflict. The card has no
// parent until buildBody() adds it to the column, whose layout then reparents it to the body.
QWidget* SyncConflictDialog::versionCard(bool local)
{
    const AppTheme& theme = currentTheme();
    QColor accent = theme.scheme.primary;
    // The tertiary colour is optional in a scheme; without a valid one the cloud card falls back
    // to secondary, so it does not get an invalid accent.
    if (!local)
        accent = theme.scheme.tertiary.isValid() ? theme.scheme.tertiary : theme.scheme.secondary;
    auto* card = new QFrame;
    card->setObjectName(local ? QStringLiteral("localVersion") : QStringLiteral("cloudVersion"));
    card->setProperty("accent", accent);
    // The selector is made from the object name, so the name has to be set before this line. It
    // also keeps the border off the labels inside the card.
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; "
                                       "border-radius: 12px; }")
                            .arg(card->objectName(),
                                Tones::container(accent, theme.baseSurface).name(), accent.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(iconLabel(local ? ShellIcons::smartphone : ShellIcons::cloud, 18,
        Tones::onContainer(accent, Tones::container(accent, theme.baseSurface)), card));
    auto* label
        = new QLabel(browserText(local ? "syncConflict.thisDevice" : "syncConflict.cloud"), card);
    label->setFont(theme.texts.titleSmall.font());
    label->setStyleSheet(
        QStringLiteral("color: %1")
            .arg(Tones::onContainer(accent, Tones::container(accent, theme.baseSurface)).name()));
    top->addWidget(label, 1);
    auto* badge = new QLabel(
        QStringLiteral("v%1").arg(local ? m_conflict.localVersion : m_conflict.cloudVersion), card);
    badge->setObjectName(QStringLiteral("versionBadge"));
    badge->setFont(theme.texts.labelSmall.font());
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; "
                                        "padding: 1px 6px;")
                             .arg(accent.name(), Tones::onColor(accent).name()));
    top->addWidget(badge);
    column->addLayout(top);

    const DateTime now = DateTime::now();
    std::vector<QWidget*> chips;
    chips.push_back(infoChip(ShellIcons::schedule,
        formatDate(local ? m_conflict.localModifiedAt : m_conflict.cloudModifiedAt, now), card));
    // Frame and object counts are shown for the local copy only, so the cloud card has at most two
    // chips (time and device) and the local one at most four.
    if (local) {
        chips.push_back(infoChip(framesGlyph,
            browserText("syncConflict.frames") + QStringLiteral(": ")
                + QString::number(m_conflict.localFrameCount),
            card));
        chips.push_back(infoChip(objectsGlyph,
            browserText("syncConflict.objects") + QStringLiteral(": ")
                + QString::number(m_conflict.localObjectCount),
            card));
    }
    // A missing id and an empty one are treated alike: the card simply gets no device chip.
    const QString device
        = (local ? m_conflict.localDeviceId : m_conflict.cloudDeviceId).value_or(QString());
    if (!device.isEmpty())
        chips.push_back(infoChip(ShellIcons::fingerprint, deviceIdText(device), card));
    // Two chips to a row. A local card without a device id has three, so its second row holds the
    // object count alone; the bounds test on i + 1 covers that odd last chip.
    for (std::size_t i = 0; i < chips.size(); i += 2) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(chips[i], 1);
        if (i + 1 < chips.size())
            row->addWidget(chips[i + 1], 1);
        // With factor 0 this stretch takes only the width the chips cannot use once they reach
        // their maximum, which keeps them to the left.
        row->addStretch(0);
        column->addLayout(row);
    }
    return card;
}

// Measured again on showing, because the earlier calls assumed the full 420 width and may have run
// before the dialog had a surrounding window to limit its height.
void SyncConflictDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fitHeight();
}

// The height is the one fitHeight() fixed last, so a layout asking for the hint gets the fitted
// size and not that of the scroll area.
QSize SyncConflictDialog::sizeHint() const
{
    return { kMaxWidth, height() };
}

// A new width wraps the texts differently and so changes the height needed. Fixing the height can
// send another resize event, but the wanted height depends on the width alone, so the second pass
// finds the same value and stops.
void SyncConflictDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitHeight();
}

void SyncConflictDialog::fitHeight()
{
    // As tall as the body at the dialog's width (the error box and the progress change it);
    // taller than the window, the body scrolls inside it.
    QWidget* body = static_cast<QScrollArea*>(m_scroll)->widget();
    // Until the dialog is visible its width has not been settled by a layout, so the widest case
    // stands in for it.
    const int across = isVisible() ? width() : kMaxWidth;
    const int wanted
        = body->hasHeightForWidth() ? body->heightForWidth(across) : body->sizeHint().height();
    // Leaves 48 pixels of the surrounding window free. A dialog that is its own window has nothing
    // to fit into and takes the full wanted height.
    const int room = window() && window() != this ? window()->height() - 48 : wanted;
    // In a window 600 high a body wanting 700 gets 552 and scrolls. The lower bound wins over the
    // room: a window 150 high leaves 102, yet the dialog stays at 120.
    setFixedHeight(std::max(120, std::min(wanted, room)));
}

void SyncConflictDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(currentTheme().baseSurface);
    painter.drawRoundedRect(QRectF(rect()), 28, 28);
}

// Swaps the choice buttons for the progress ring and back, and locks the close button meanwhile.
// The constructor calls it with false to establish the idle state.
void SyncConflictDialog::setResolving(bool resolving)
{
    m_resolving = resolving;
    m_close->setEnabled(!resolving);
    m_buttons->setVisible(!resolving);
    m_progress->setVisible(resolving);
    m_progress->setRunning(resolving);
    fitHeight();
}

// nullopt clears the message and hides the box. Visibility follows has_value(), not the text, so
// an empty string would still show the box.
void SyncConflictDialog::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorBox->setVisible(m_error.has_value());
    fitHeight();
}

// Everything needed after a suspension is copied or captured before the first co_await, since the
// dialog may be gone on resumption. Setting the flag before that point is also what turns a second
// click into a no-op.
Task<void> SyncConflictDialog::resolve(ConflictResolution choice)
{
    if (m_resolving)
        co_return;
    const StillShown shown(this);
    state::ProviderContainer* container = m_container;
    const SyncConflict conflict = m_conflict;
    setResolving(true);
    setError(std::nullopt);
    // Captured now: the dialog is gone when the confirmation shows.
    AppSnack snack = AppSnack::of(this);
    // The exception is kept rather than handled in the catch block, so that success and failure
    // both pass the check below before any member is touched.
    std::exception_ptr failure;
    try {
        Task<std::shared_ptr<ConflictResolverService>> finding
            = container->readFuture(activeConflictResolverProvider);
        const std::shared_ptr<ConflictResolverService> resolver = co_await finding;
        // Having no resolver is raised as an exception so that it takes the same path to the error
        // box as a failed resolution.
        if (!resolver)
            throw StateError(QStringLiteral("Conflict resolver not available"));
        Task<std::optional<Strategy>> resolving = resolver->resolve(conflict, choice);
        co_await resolving;
        Task<std::shared_ptr<SyncEngineService>> engineReading
            = container->readFuture(activeSyncEngineProvider);
        const std::shared_ptr<SyncEngineService> engine = co_await engineReading;
        // Reached only once the resolver has finished without throwing, so a failed choice leaves
        // the conflict listed in the engine. Without an active engine there is nothing to clear
        // and the choice still counts as done.
        if (engine)
            engine->clearConflict(conflict.strategyId);
    } catch (...) {
        failure = std::current_exception();
    }
    // If the dialog went away in the meantime, neither the confirmation nor the callback follows;
    // the resolution itself is not undone.
    if (!shown)
        co_return;
    if (failure) {
        setError(nameFor("syncConflict.failedToResolve", velmora::userErrorText(failure), "error"));
        setResolving(false);
        co_return;
    }
    // Copied before the pop, which may destroy the dialog along with m_onResolved. From there on
    // only locals, static functions and free functions are used.
    const std::function<void()> onResolved = m_onResolved;
    popModalOf(this);
    snack.show(AppSnackKind::success,
        nameFor("syncConflict.conflictResolved", resolutionMessage(choice), "message"), {},
        Scheduler::Milliseconds(3000));
    if (onResolved)
        onResolved();
}

QString SyncConflictDialog::formatDate(const DateTime& time, const DateTime& now)
{
    const QDateTime at
        = QDateTime::fromMSecsSinceEpoch(time.microsecondsSinceEpoch / 1000).toLocalTime();
    const QDateTime today
        = QDateTime::fromMSecsSinceEpoch(now.microsecondsSinceEpoch / 1000).toLocalTime();
    // Counts calendar dates and not elapsed hours: 23:50 seen at 0:10 is already one day back,
    // though only 20 minutes have passed.
    const qint64 days = at.date().daysTo(today.date());
    // Only the minute is padded to two digits, so five past nine reads 9:05.
    const QString clock = QString::number(at.time().hour()) + QLatin1Char(':')
        + QStringLiteral("%1").arg(at.time().minute(), 2, 10, QLatin1Char('0'));
    if (days == 0)
        return browserText("syncConflict.today") + QLatin1Char(' ') + clock;
    if (days == 1)
        return browserText("syncConflict.yesterday") + QLatin1Char(' ') + clock;
    if (days >= 2 && days <= 6)
        return nameFor("general.daysAgo", days, "n");
    // Takes dates a week or more back and also dates after today, whose day count is negative. Day
    // comes before month and there is no year: 3 November is 3/11.
    return QStringLiteral("%1/%2 ").arg(at.date().day()).arg(at.date().month()) + clock;
}

// An id of exactly 12 characters is left whole; one of 13 becomes 15 characters long with the
// dots.
QString SyncConflictDialog::deviceIdText(const QString& id)
{
    return id.size() > 12 ? id.left(12) + QStringLiteral("...") : id;
}

QString SyncConflictDialog::resolutionMessage(ConflictResolution choice)
{
    switch (choice) {
    case ConflictResolution::keepLocal:
        return browserText("syncConflict.keptYourVersion");
    case ConflictResolution::keepCloud:
        return browserText("syncConflict.keptCloudVersion");
    // Leaves the switch for the final return, which also serves any value without a case of its
    // own, so the function has a result on every path.
    case ConflictResolution::keepBoth:
        break;
    }
    return browserText("syncConflict.keptBothVersions");
}

// The navigator is looked up before the dialog is created, so the failing path has no widget to
// dispose of. The dialog keeps a pointer to `container`, which must therefore outlive it.
Task<void> SyncConflictDialog::show(QWidget* context, state::ProviderContainer& container,
    SyncConflict conflict, std::function<void()> onResolved)
{
    routing::Navigator* navigator = navigatorOf(context);
    if (!navigator)
        throw StateError(QStringLiteral("No navigator shows the dialog's context"));
    auto* dialog = new SyncConflictDialog(container, std::move(conflict), std::move(onResolved));
    Task<std::any> shown = navigator->showModal(
        routing::Navigator::ModalKind::dialog, QStringLiteral("syncConflict"), dialog, true);
    co_await shown;
}

} // namespace velmora
