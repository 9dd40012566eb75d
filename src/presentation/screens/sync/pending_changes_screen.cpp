/*
 * Draws a page that lists the sync operations still waiting in the queue and lets the user start a
 * sync by hand. The screen watches the list, the sync status and the online status; a change in
 * them runs rebuild(), which updates the sync button and calls showBody() only when the list or
 * the syncing flag differs from what is on screen. showBody() replaces the whole body with a
 * loading, failed, empty or list view, and the list view makes one expandable tile per operation.
 * refresh() and a completed syncNow() change nothing on screen themselves: they invalidate the
 * list provider, and the new list comes back through rebuild(). The text lists kept by tile and
 * screen are filled while the widgets are built, so they match what was drawn.
 */
#include "presentation/screens/sync/pending_changes_screen.h"

#include "data/providers/network_providers.h"
#include "data/providers/sync/active_sync_engine_provider.h"
#include "data/services/sync/sync_engine_service.h"
#include "presentation/routing/leave_keys.h"
#include "presentation/routing/navigator.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/scrolled_bar_shadow.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/pull_refresh_area.h"
#include "presentation/widgets/sync/progress_mark.h"

#include "core/network/error_text.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// A code in the icon font, drawn through mark() beside the count at the top of the list.
constexpr char32_t pendingActions = 0xF1BB;

// HexArgb keeps the alpha channel, which the plain name() would drop, so a translucent colour
// stays translucent in the style sheet.
QString colourStyle(const QColor& color)
{
    return QStringLiteral("color: %1").arg(color.name(QColor::HexArgb));
}

// An icon is a text label with a glyph of the icon font, so `size` is a font size. The style sheet
// sets only the colour and leaves that font alone.
QLabel* mark(char32_t code, int size, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(glyphText(code), parent);
    label->setFont(iconFont(size));
    label->setStyleSheet(colourStyle(color));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* styledLabel(const QString& value, const ThemeTextStyle& style, QWidget* parent)
{
    auto* label = new QLabel(value, parent);
    label->setFont(style.font());
    return label;
}

// The colour is a base tone: the tile passes it through Tones::containerOn() to get the disc's
// fill and the ink of the icon, and does not paint with it directly.
struct EntityLook {
    char32_t icon;
    QColor color;
};

EntityLook entityLookOf(SyncEntityType type)
{
    // The last kind breaks out to the return below the switch, which also gives a value outside
    // the enum a look. With no default label, a compiler that warns about unhandled enumerators
    // can point here when a kind is added.
    switch (type) {
    case SyncEntityType::strategy:
        return { 0xEA2F, QColor(0xFF2196F3) };
    case SyncEntityType::templateItem:
        return { 0xE99B, QColor(0xFF9C27B0) };
    case SyncEntityType::templateGroup:
        return { 0xE2C7, QColor(0xFFFF9800) };
    case SyncEntityType::strategyGroup:
        return { 0xE2C7, QColor(0xFF009688) };
    case SyncEntityType::receivedShare:
        return { 0xE2C0, QColor(0xFF4CAF50) };
    case SyncEntityType::teamStrategy:
        return { 0xF233, QColor(0xFF3F51B5) };
    case SyncEntityType::teamTrainingPlan:
        break;
    }
    return { 0xEBCC, QColor(0xFF673AB7) };
}

// Gives the chip's label and its base colour. Delete takes the theme's error colour, while the
// other operations have fixed colours that are the same in every theme.
std::pair<QString, QColor> operationOf(SyncOperationType type)
{
    switch (type) {
    case SyncOperationType::create:
        return { browserText("pendingChanges.opCreate"), QColor(0xFF4CAF50) };
    case SyncOperationType::update:
        return { browserText("pendingChanges.opUpdate"), QColor(0xFF2196F3) };
    case SyncOperationType::remove:
        return { browserText("pendingChanges.opDelete"), currentTheme().scheme.error };
    case SyncOperationType::restore:
        return { browserText("strategies.restore"), QColor(0xFF009688) };
    case SyncOperationType::permanentDelete:
        break;
    }
    return { browserText("strategies.deleteForever"), QColor(0xFFB71C1C) };
}

// A chip in the container of `color` on the tile's ground.
QLabel* pendingChip(const QString& label, const QColor& color, QWidget* parent)
{
    auto* chip = new QLabel(label, parent);
    chip->setFont(currentTheme().texts.labelSmall.font());
    // The chip's colours are worked out against surfaceContainer, the background the tile paints
    // for itself. If the tile's background changes, this argument has to change with it.
    chip->setStyleSheet(QStringLiteral("%1 border-radius: 4px; padding: 1px 6px;")
                            .arg(Tones::containerRules(Tones::containerOn(
                                color, currentTheme().scheme.surfaceContainer))));
    return chip;
}

// The text behind `key` receives the number under the name "count", so its placeholder must have
// that name.
QString counted(const char* key, int64_t count)
{
    return browserText(key, { { QStringLiteral("count"), count } });
}

} // namespace

QString PendingOperationTile::entityTypeLabel(SyncEntityType type)
{
    switch (type) {
    case SyncEntityType::strategy:
        return browserText("pendingChanges.strategy");
    case SyncEntityType::templateItem:
        return browserText("pendingChanges.templateLabel");
    case SyncEntityType::templateGroup:
        return browserText("pendingChanges.templateGroup");
    case SyncEntityType::strategyGroup:
        return browserText("pendingChanges.strategyGroup");
    case SyncEntityType::receivedShare:
        return browserText("pendingChanges.receivedShare");
    case SyncEntityType::teamStrategy:
        return browserText("pendingChanges.teamStrategy");
    case SyncEntityType::teamTrainingPlan:
        break;
    }
    return browserText("pendingChanges.trainingPlan");
}

// Each unit is a whole division of the microsecond difference, so ages round down: 90 seconds
// gives 1 minute, 23 h 59 min gives 23 hours and 24 h gives 1 day. A `queuedAt` later than `now`
// gives a negative difference, which passes the first test and reads as just now.
QString PendingOperationTile::formatTimeAgo(const DateTime& queuedAt, const DateTime& now)
{
    const int64_t difference = now.microsecondsSinceEpoch - queuedAt.microsecondsSinceEpoch;
    const int64_t seconds = difference / 1'000'000;
    const int64_t minutes = difference / 60'000'000;
    const int64_t hours = difference / 3'600'000'000;
    if (seconds < 60)
        return browserText("general.justNow");
    if (minutes < 60)
        return browserText("general.minutesAgo", { { QStringLiteral("n"), minutes } });
    if (hours > 23)
        return browserText(
            "general.daysAgo", { { QStringLiteral("n"), difference / 86'400'000'000 } });
    return browserText("general.hoursAgo", { { QStringLiteral("n"), hours } });
}

QString PendingOperationTile::formatDateTime(const DateTime& time)
{
    // Microseconds are cut to the milliseconds Qt takes. The time is shown in the zone the value
    // itself carries: UTC values stay in UTC and the others appear in local time.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(
        time.microsecondsSinceEpoch / 1000, time.isUtc ? Qt::UTC : Qt::LocalTime);
    // Pads to two digits with a zero, so 7 March at 9:05 ends in "-03-07 09:05".
    const auto two
        = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return QString::number(at.date().year()) + QLatin1Char('-') + two(at.date().month())
        + QLatin1Char('-') + two(at.date().day()) + QLatin1Char(' ') + two(at.time().hour())
        + QLatin1Char(':') + two(at.time().minute());
}

// Builds both the header and the details once, from a copy the tile owns. The age is computed here
// and does not advance while the tile exists; a new body makes new tiles with new ages. The
// argument is moved into m_item first, so the code below reads m_item and not `item`.
PendingOperationTile::PendingOperationTile(EnrichedPendingOperation item, QWidget* parent)
    : QFrame(parent)
    , m_item(std::move(item))
{
    setObjectName(QStringLiteral("pendingOperation"));
    setCursor(Qt::PointingHandCursor);
    const AppTheme& theme = currentTheme();
    const SyncOperation& operation = m_item.operation;
    // The rule is bound to the object name so that background and border apply to this frame and
    // are not picked up by the labels and frames inside it.
    setStyleSheet(QStringLiteral("#pendingOperation { background: %1; border-radius: 12px;%2 }")
                      .arg(theme.scheme.surfaceContainer.name(), cardBorderRule()));
    raiseContrastCard(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    const EntityLook kind = entityLookOf(operation.entityType);
    auto* leading = new QLabel(this);
    leading->setObjectName(QStringLiteral("operationKind"));
    leading->setFixedSize(40, 40);
    // The kind's disc in its container on the tile, its icon in the ink that reads on it.
    const ContainerColours disc = Tones::containerOn(kind.color, theme.scheme.surfaceContainer);
    // A radius of 20 is half of the fixed 40 pixel side, which turns the square label into a disc.
    leading->setStyleSheet(
        QStringLiteral("%1 border-radius: 20px;").arg(Tones::containerRules(disc)));
    auto* icon = mark(kind.icon, 22, disc.ink, leading);
    // The icon is a child placed by hand, not through a layout. It covers the whole disc, and the
    // centred alignment from mark() puts the glyph in the middle.
    icon->setGeometry(0, 0, 40, 40);
    if (operation.lastError) {
        auto* failed = mark(ShellIcons::error, 14, theme.scheme.error, leading);
        failed->setObjectName(QStringLiteral("failedMark"));
        // 26 + 14 = 40, so the error mark sits flush in the lower right corner of the disc. It is
        // created after the icon and therefore lies on top of it.
        failed->setGeometry(26, 26, 14, 14);
    }
    top->addWidget(leading, 0, Qt::AlignTop);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    QFont titleFont = theme.texts.titleSmall.font();
    titleFont.setWeight(QFont::DemiBold);
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("operationTitle"));
    title->setFont(titleFont);
    // The name is cut to 420 pixels, measured with the same font the label uses; the tooltip keeps
    // it in full.
    title->setText(QFontMetrics(titleFont).elidedText(m_item.displayName, Qt::ElideRight, 420));
    title->setToolTip(m_item.displayName);
    titles->addWidget(title);
    auto* subtitle = new QHBoxLayout;
    subtitle->setSpacing(8);
    const auto [operationLabel, operationColor] = operationOf(operation.type);
    // m_subtitle takes the same strings as the widgets, in the order they are shown: operation,
    // age, then the retries if there were some.
    m_subtitle.append(operationLabel);
    subtitle->addWidget(pendingChip(operationLabel, operationColor, this));
    const QString age = formatTimeAgo(operation.queuedAt, DateTime::now());
    m_subtitle.append(age);
    auto* ageLabel = styledLabel(age, theme.texts.bodySmall, this);
    ageLabel->setStyleSheet(colourStyle(browserMutedColor()));
    subtitle->addWidget(ageLabel);
    if (operation.retryCount > 0) {
        const QString retries = counted("pendingChanges.retriesCount", operation.retryCount);
        m_subtitle.append(retries);
        subtitle->addWidget(pendingChip(retries, theme.scheme.error, this));
    }
    subtitle->addStretch(1);
    titles->addLayout(subtitle);
    top->addLayout(titles, 1);
    column->addLayout(top);

    m_details = new QWidget(this);
    m_details->setObjectName(QStringLiteral("operationDetails"));
    auto* details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(6);
    auto* divider = new QFrame(m_details);
    divider->setFixedHeight(dividerThickness());
    divider->setStyleSheet(
        QStringLiteral("background: %1").arg(theme.scheme.outlineVariant.name()));
    details->addWidget(divider);
    // Adds one line of label and value to the details and records it as "label: value" in
    // m_detailTexts. It holds `theme` by reference and is used only inside this constructor.
    const auto row
        = [this, details, &theme](const QString& label, const QString& value, bool monospace) {
              m_detailTexts.append(label + QStringLiteral(": ") + value);
              auto* line = new QHBoxLayout;
              auto* name = styledLabel(label, theme.texts.bodySmall, m_details);
              name->setStyleSheet(colourStyle(browserMutedColor()));
              // One fixed width for the labels makes the values of all rows start at the same x
              // position.
              name->setFixedWidth(110);
              line->addWidget(name, 0, Qt::AlignTop);
              auto* shown = styledLabel(value, theme.texts.bodySmall, m_details);
              if (monospace) {
                  QFont font = shown->font();
                  font.setFamilies({ QStringLiteral("monospace") });
                  // The hint lets Qt choose another fixed-pitch font where no family is called
                  // "monospace".
                  font.setStyleHint(QFont::Monospace);
                  shown->setFont(font);
              }
              shown->setWordWrap(true);
              shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
              line->addWidget(shown, 1);
              details->addLayout(line);
          };
    row(browserText("pendingChanges.entityType"), entityTypeLabel(operation.entityType), false);
    row(browserText("pendingChanges.entityId"), operation.entityId, true);
    row(browserText("pendingChanges.version"),
        QStringLiteral("v") + QString::number(operation.version), false);
    row(browserText("pendingChanges.queued"), formatDateTime(operation.queuedAt), false);
    if (m_item.description && !m_item.description->isEmpty())
        row(browserText("pendingChanges.description"), *m_item.description, false);
    if (operation.lastError) {
        // The error box is not built by row(), so its text is recorded here by hand in the same
        // "label: value" form.
        m_detailTexts.append(
            browserText("pendingChanges.lastError") + QStringLiteral(": ") + *operation.lastError);
        auto* box = new QFrame(m_details);
        box->setObjectName(QStringLiteral("lastError"));
        box->setStyleSheet(
            QStringLiteral("#lastError { background: %1; border-radius: 8px; }")
                .arg(Tones::containerOn(theme.scheme.error, theme.scaffoldBackground).fill.name()));
        auto* boxRow = new QHBoxLayout(box);
        boxRow->setContentsMargins(10, 8, 10, 8);
        boxRow->addWidget(mark(ShellIcons::error, 16, theme.scheme.error, box), 0, Qt::AlignTop);
        auto* lines = new QVBoxLayout;
        QFont bold = theme.texts.bodySmall.font();
        bold.setBold(true);
        auto* heading = new QLabel(browserText("pendingChanges.lastError"), box);
        heading->setFont(bold);
        lines->addWidget(heading);
        auto* message = styledLabel(*operation.lastError, theme.texts.bodySmall, box);
        message->setWordWrap(true);
        lines->addWidget(message);
        boxRow->addLayout(lines, 1);
        details->addWidget(box);
    }
    column->addWidget(m_details);
    // Tiles start collapsed. The detail texts are already recorded, so detailTexts() returns them
    // whether or not the details are visible.
    m_details->setVisible(false);
}

void PendingOperationTile::setExpanded(bool expanded)
{
    m_expanded = expanded;
    m_details->setVisible(expanded);
}

QStringList PendingOperationTile::subtitleTexts() const
{
    return m_subtitle;
}

QStringList PendingOperationTile::detailTexts() const
{
    return m_detailTexts;
}

void PendingOperationTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        setExpanded(!m_expanded);
}

// Builds the bar and an empty body layout, then fills the body through the first rebuild. The
// bar's widgets live as long as the screen, while the body is replaced again and again.
PendingChangesScreen::PendingChangesScreen(state::ProviderContainer& container, QWidget* parent)
    : HolderWidget(container, parent)
{
    setObjectName(QStringLiteral("pendingChangesScreen"));
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* barWidget = new QWidget(this);
    auto* bar = new QHBoxLayout(barWidget);
    bar->setContentsMargins(8, 8, 8, 8);
    // A plain page outside the router's locations: its back control pops the page itself.
    bar->addWidget(makeBackButton(this, [this] {
        if (routing::Navigator* navigator = routing::navigatorOf(this))
            navigator->popRoute(this);
    }));
    auto* title = styledLabel(browserText("pendingChanges.title"), theme.texts.titleLarge, this);
    title->setObjectName(QStringLiteral("screenTitle"));
    title->setAlignment(Qt::AlignCenter);
    bar->addWidget(title, 1);
    m_sync = new QToolButton(this);
    m_sync->setObjectName(QStringLiteral("syncNow"));
    m_sync->setAutoRaise(true);
    m_sync->setFixedSize(40, 40);
    m_sync->setFont(iconFont(22));
    m_sync->setText(glyphText(ShellIcons::sync));
    // The task is kept in m_lastSync instead of being dropped when the click handler returns.
    QObject::connect(m_sync, &QToolButton::clicked, this, [this] { m_lastSync = syncNow(); });
    m_spinner = new ProgressMark(18, m_sync);
    m_spinner->setObjectName(QStringLiteral("syncSpinner"));
    m_spinner->setGeometry(0, 0, 40, 40);
    // The spinner covers the whole button, so mouse events must pass through it to reach the
    // button below.
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    bar->addWidget(m_sync);
    column->addWidget(barWidget);
    m_barShadow = ScrolledBarShadow::attach(barWidget);
    m_bodyLayout = new QVBoxLayout;
    column->addLayout(m_bodyLayout, 1);
    // Held for the screen's life, so that a rebuild's fresh watch finds the list it built.
    listen(enrichedPendingOperationsProvider, [](const auto&, const auto&) {});
    // Has to come last: rebuild() uses m_sync and m_spinner, and showBody() uses m_bodyLayout and
    // m_barShadow.
    rebuildNow();
}

// Drops the old watches and sets them anew on each run. The button is updated every time, but the
// body is not: a change of the online status alone keeps the tiles, and with them the expanded
// state and the scroll position, which a new body would lose.
void PendingChangesScreen::rebuild()
{
    clearWatches();
    const auto list = watch(enrichedPendingOperationsProvider);
    const bool syncing = watch(syncStatusProvider).state == SyncState::syncing;
    const bool online = watch(onlineStatusProvider);
    // A sync can be started from the button only while none is running and the device is online.
    // In the tooltip below, syncing is tested first, so it wins when both syncing and offline
    // hold.
    m_sync->setEnabled(!syncing && online);
    m_sync->setToolTip(browserText(syncing ? "pendingChanges.syncingTooltip"
            : online                       ? "pendingChanges.syncNowTooltip"
                                           : "pendingChanges.offlineTooltip"));
    m_sync->setText(syncing ? QString() : glyphText(ShellIcons::sync));
    m_spinner->setVisible(syncing);
    m_spinner->setRunning(syncing);
    // m_shown is empty before the first run, which forces the first body. That test must stay in
    // front, because the next one dereferences m_shown. The syncing flag counts too, since the
    // list view shows an extra line during a sync.
    if (!m_shown || !(*m_shown == list) || m_shownSyncing != syncing)
        showBody(list, syncing);
}

// Throws the current body away and builds a new one for the state of `list`. What it was built
// from is stored first, for the comparison in rebuild().
void PendingChangesScreen::showBody(
    const state::AsyncValue<std::vector<EnrichedPendingOperation>>& list, bool syncing)
{
    m_shown = list;
    m_shownSyncing = syncing;
    // These pointers refer to tiles inside the old content, which is about to be deleted, so they
    // are cleared before it goes.
    m_tiles.clear();
    m_bodyTexts.clear();
    if (m_content) {
        m_bodyLayout->removeWidget(m_content);
        // Deletion waits for the event loop, so a rebuild that starts inside a handler of one of
        // the old widgets does not destroy that widget while its handler still runs.
        m_content->deleteLater();
    }
    const AppTheme& theme = currentTheme();
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    // Besides placing a label, this records its text in m_bodyTexts. Icons are labels as well, so
    // they are added to the column directly to keep their glyphs out of those texts.
    const auto centred = [&](QWidget* widget) {
        if (auto* label = dynamic_cast<QLabel*>(widget)) {
            label->setAlignment(Qt::AlignCenter);
            label->setWordWrap(true);
            m_bodyTexts.append(label->text());
            // A wrapped label takes the column's width and its height for it: placed by its
            // own hint it was cut top and bottom.
            column->addWidget(label);
            return;
        }
        column->addWidget(widget, 0, Qt::AlignHCenter);
    };
    // The loading view appears only when there is nothing else to show. A reload that still holds
    // the previous value falls through to the empty or list view, so the page does not flash a
    // spinner on refresh. An error is tested before the value and hides a list that is still held.
    if (list.isLoading() && !list.hasValue() && !list.hasError()) {
        m_body = Body::loading;
        column->addStretch(1);
        auto* spinner = new ProgressMark(32, content);
        spinner->setObjectName(QStringLiteral("loading"));
        spinner->setRunning(true);
        column->addWidget(spinner, 0, Qt::AlignCenter);
        column->addStretch(1);
    } else if (list.hasError()) {
        m_body = Body::failed;
        column->addStretch(1);
        column->addWidget(
            mark(ShellIcons::error, 48, theme.scheme.error, content), 0, Qt::AlignHCenter);
        centred(styledLabel(
            browserText("pendingChanges.failedToLoad"), theme.texts.titleMedium, content));
        auto* detail = styledLabel(userErrorText(list.error()), theme.texts.bodySmall, content);
        detail->setStyleSheet(colourStyle(browserMutedColor()));
        centred(detail);
        column->addStretch(1);
    } else if (list.value()->empty()) {
        m_body = Body::empty;
        column->addStretch(1);
        column->addWidget(
            mark(ShellIcons::cloudDone, 72, QColor(0xFF4CAF50), content), 0, Qt::AlignHCenter);
        QFont bold = theme.texts.headlineSmall.font();
        bold.setBold(true);
        auto* headline = new QLabel(browserText("pendingChanges.allSynced"), content);
        headline->setFont(bold);
        centred(headline);
        auto* explanation = styledLabel(
            browserText("pendingChanges.allChangesSynced"), theme.texts.bodyMedium, content);
        explanation->setStyleSheet(colourStyle(browserMutedColor()));
        centred(explanation);
        column->addStretch(1);
    } else {
        m_body = Body::list;
        column->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea(content);
        // A queue drained in the background is read again by a pull or F5.
        new PullRefreshWatch(*scroll, [this] {
            // refresh() only invalidates the list, and the task returned is already complete. The
            // pull therefore ends at once and does not wait for the new list.
            refresh();
            return Task<void>::ready();
        });
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        // Made without a parent, because setWidget() below hands it to the scroll area, which then
        // owns it.
        auto* rows = new QWidget;
        auto* rowsColumn = new QVBoxLayout(rows);
        rowsColumn->setContentsMargins(16, 8, 16, 16);
        rowsColumn->setSpacing(8);
        const std::vector<EnrichedPendingOperation>& items = *list.value();
        auto* header = new QHBoxLayout;
        header->addWidget(mark(pendingActions, 22, theme.accentText(), rows), 0, Qt::AlignTop);
        auto* headerLines = new QVBoxLayout;
        QFont bold = theme.texts.titleSmall.font();
        bold.setBold(true);
        const auto count = int64_t(items.size());
        auto* countLabel
            = new QLabel(counted("pendingChanges.changesPendingCountPlural", count), rows);
        countLabel->setFont(bold);
        m_bodyTexts.append(countLabel->text());
        headerLines->addWidget(countLabel);
        // The line appears and disappears through a new body, as rebuild() calls showBody() when
        // the flag flips.
        if (syncing) {
            auto* progress = styledLabel(
                browserText("pendingChanges.syncingInProgress"), theme.texts.bodySmall, rows);
            progress->setStyleSheet(colourStyle(browserMutedColor()));
            m_bodyTexts.append(progress->text());
            headerLines->addWidget(progress);
        }
        header->addLayout(headerLines, 1);
        rowsColumn->addLayout(header);
        for (const EnrichedPendingOperation& item : items) {
            auto* tile = new PendingOperationTile(item, rows);
            // The rows widget owns the tile. m_tiles only points to it and is valid until the next
            // showBody().
            m_tiles.push_back(tile);
            rowsColumn->addWidget(tile);
        }
        // Takes up the spare height, so a few tiles stay at the top instead of spreading over the
        // page.
        rowsColumn->addStretch(1);
        // Called after the layout is in place and filled, as QScrollArea expects the widget's
        // layout to exist by then.
        scroll->setWidget(rows);
        column->addWidget(scroll);
    }
    m_content = content;
    m_bodyLayout->addWidget(content);
    // The shadow has to be pointed at each new body, since the one it followed before is on its
    // way to deletion.
    m_barShadow->followIn(content);
}

// The texts of the current body from top to bottom. Tiles are not included; they report their own
// through subtitleTexts() and detailTexts().
QStringList PendingChangesScreen::bodyTexts() const
{
    return m_bodyTexts;
}

// Marks the list as outdated. The screen listens to and watches this provider, so the new list
// arrives through rebuild() and not from this call.
void PendingChangesScreen::refresh()
{
    container().invalidate(enrichedPendingOperationsProvider);
}

// Runs one manual sync. The user may leave the page while it is under way, so all that is needed
// from the screen is taken before the first co_await, and after it the code works with these
// locals and does not touch members.
Task<void> PendingChangesScreen::syncNow()
{
    const StillShown shown = stillShown();
    state::ProviderContainer* holders = &container();
    AppSnack snack = AppSnack::of(this);
    std::exception_ptr failure;
    try {
        Task<std::shared_ptr<SyncEngineService>> reading
            = holders->readFuture(activeSyncEngineProvider);
        const std::shared_ptr<SyncEngineService> engine = co_await reading;
        // Without an engine the method ends quietly, with no message and no reload of the list.
        if (!engine)
            co_return;
        Task<SyncResult> syncing = engine->performManualSync();
        co_await syncing;
        // Reached only when the sync did not throw. After an exception the list on screen stays as
        // it was.
        holders->invalidate(enrichedPendingOperationsProvider);
    } catch (...) {
        failure = std::current_exception();
    }
    // The error is shown only if the screen is still there; after the user has left, the failure
    // is dropped without a message.
    if (failure && shown)
        snack.show(AppSnackKind::error,
            browserText("pendingChanges.syncFailedError",
                { { QStringLiteral("error"), userErrorText(failure) } }));
}

} // namespace velmora
