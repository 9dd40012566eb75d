/*
 * Shows the account's device sessions and lets the user inspect and revoke them. rebuild() is the
 * centre: it watches the session list, this device's trust and this device's own session, then
 * chooses one of four stacked bodies. For a list, fillList() replaces the tiles; a tapped tile
 * opens showDeviceDetails(), whose sheet can answer "revoke" and so lead to revokeDevice().
 * Refreshing and revoking go through the notifier of the session provider, and the rows are
 * redrawn only by rebuild(). Both coroutines check that the screen is still shown after waiting.
 */
#include "presentation/screens/device/device_management_screen.h"

#include "core/network/error_text.h"
#include "data/providers/device_provider.h"
#include "i18n/date_skeleton.h"
#include "i18n/locale_settings.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/screens/device/device_screen_parts.h"
#include "presentation/theme/scrolled_bar_shadow.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/confirm.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/elided_label.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/pull_refresh_area.h"
#include "presentation/widgets/sync/progress_mark.h"
#include "presentation/widgets/widget_lookup.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Durations in microseconds, the unit of DateTime here. They need 64 bits: an hour is already
// 3,600,000,000, and the seven days compared below are 604,800,000,000.
constexpr int64_t kMinute = 60'000'000;
constexpr int64_t kHour = 60 * kMinute;
constexpr int64_t kDay = 24 * kHour;

// Plain digits without group separators, whatever the locale, as QString::number() ignores it.
QString count(int64_t n)
{
    return QString::number(n);
}

// Takes the colour by value, so changing the alpha leaves the caller's colour alone. HexArgb keeps
// the alpha in the text, which the default form would drop.
QString alphaName(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color.name(QColor::HexArgb);
}

// A default-constructed QLocale is the application's default locale, or the system's when none was
// set.
QLocale formattingLocale()
{
    return QLocale();
}

// A small label in the container of `color` on the `ground` it stands on.
QWidget* deviceBadge(
    const QString& text, const QColor& color, const QColor& ground, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("deviceBadge"));
    QFont font = currentTheme().texts.labelSmall.font();
    font.setBold(true);
    label->setFont(font);
    // The container colours depend on the ground, so each caller names its own: the tile passes
    // the page background, the details sheet its base surface.
    label->setStyleSheet(QStringLiteral("QLabel { %1 border-radius: 6px; padding: 1px 6px; }")
                             .arg(Tones::containerRules(Tones::containerOn(color, ground))));
    return label;
}

// A dot of the status colour.
class StatusDot : public QWidget {
public:
    // The fixed size keeps the layout from stretching the dot, which is painted over the whole
    // widget.
    StatusDot(QColor color, QWidget* parent)
        : QWidget(parent)
        , m_color(color)
    {
        setFixedSize(10, 10);
    }

protected:
    // Without a pen the ellipse has no outline and is just the filled disc; antialiasing smooths
    // its edge, which matters at ten pixels.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(rect());
    }

private:
    QColor m_color;
};

// A round avatar holding an icon.
QWidget* iconAvatar(char32_t icon, bool highlighted, QWidget* parent)
{
    // A radius of 20 on a 40 pixel square gives the circle. Highlighted avatars tint the primary
    // colour, the others use the outline colour at a higher alpha.
    const AppTheme& theme = currentTheme();
    auto* holder = new QFrame(parent);
    holder->setObjectName(QStringLiteral("deviceAvatar"));
    holder->setFixedSize(40, 40);
    const QColor fill = highlighted ? theme.scheme.primary : theme.scheme.outlineVariant;
    holder->setStyleSheet(
        QStringLiteral("QFrame#deviceAvatar { background: %1; border-radius: 20px; }")
            .arg(alphaName(fill, highlighted ? 40 : 90)));
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    auto* glyph = new IconLabel(icon, 22, holder);
    // The ink is chosen to read on the tint, so 40 / 255.0 has to stay equal to the alpha of 40
    // used for the highlighted fill above.
    glyph->setColor(highlighted ? theme.readableInkOnTint(theme.scheme.primary, 40 / 255.0)
                                : theme.scheme.onSurfaceVariant);
    line->addWidget(glyph, 0, Qt::AlignCenter);
    return holder;
}

// One label and value row of the details sheet.
void addDetail(QVBoxLayout* column, const QString& label, const QString& value, QColor color)
{
    // An invalid `color` means the value has no meaning colour and is passed on as it is; a valid
    // one is first changed to a readable shade. The labels start without a parent and get one when
    // the line is added to the column.
    const AppTheme& theme = currentTheme();
    auto* line = new QHBoxLayout;
    line->addWidget(
        deviceLabel(label, "bodyMedium", nullptr, theme.scheme.onSurfaceVariant, Qt::AlignLeft));
    // A meaning colour in its shade that reads on the sheet.
    QLabel* shown = deviceLabel(value, "bodyMedium", nullptr,
        color.isValid() ? theme.readableInk(color) : color, Qt::AlignRight);
    QFont font = shown->font();
    font.setWeight(QFont::Medium);
    shown->setFont(font);
    line->addWidget(shown, 1);
    column->addLayout(line);
}

} // namespace

// ---- the texts and marks ----

QString DeviceManagementScreen::formatLastActive(
    const DateTime& time, const DateTime& now, const QLocale& locale)
{
    // Each limit belongs to the coarser step and the division rounds down: 119 seconds is still
    // active now, 120 seconds gives "2m ago", 90 minutes "1h ago", 47 hours "1d ago". From seven
    // days on a date is shown. A time ahead of `now` gives a negative value and also counts as
    // active now.
    const int64_t elapsed = now.microsecondsSinceEpoch - time.microsecondsSinceEpoch;
    if (elapsed < 2 * kMinute)
        return deviceText("devices.activeNow");
    if (elapsed < kHour)
        return count(elapsed / kMinute) + QStringLiteral("m ago");
    if (elapsed < kDay)
        return count(elapsed / kHour) + QStringLiteral("h ago");
    if (elapsed < 7 * kDay)
        return count(elapsed / kDay) + QStringLiteral("d ago");
    // Converted to local time first, so that the day is the user's own. The skeleton has month and
    // day but no year, unlike the one in formatDateTime().
    return i18n::formatDateSkeleton(time.toLocal(), u"MMMd", locale.name());
}

QString DeviceManagementScreen::formatDateTime(
    const DateTime& time, const DateTime& now, const QLocale& locale)
{
    // The details use a finer first step than the list: an activity 90 seconds ago reads as active
    // now on the tile but as one minute ago here. A time in the future falls under just now.
    const int64_t elapsed = now.microsecondsSinceEpoch - time.microsecondsSinceEpoch;
    if (elapsed < kMinute)
        return deviceText("general.justNow");
    if (elapsed < kHour)
        return deviceText(
            "general.minutesAgo", { { QStringLiteral("n"), count(elapsed / kMinute) } });
    if (elapsed < kDay)
        return deviceText("general.hoursAgo", { { QStringLiteral("n"), count(elapsed / kHour) } });
    if (elapsed < 7 * kDay)
        return deviceText("general.daysAgo", { { QStringLiteral("n"), count(elapsed / kDay) } });
    // Older times carry the year here, since registration and revocation can lie far back.
    return i18n::formatDateSkeleton(time.toLocal(), u"yMMMd", locale.name());
}

// Compares without regard to case. A value that is not known here is returned in its stored
// spelling, so a new kind still shows something.
QString DeviceManagementScreen::authorizedByText(const QString& stored)
{
    const QString lower = stored.toLower();
    if (lower == u"email")
        return deviceText("devices.emailVerification");
    if (lower == u"trusted_device")
        return deviceText("devices.trustedDeviceQr");
    if (lower == u"password")
        return deviceText("general.password");
    return stored;
}

// The return after the switch serves only a value outside the enumerators; with no default label,
// a compiler can point out a type added later.
char32_t DeviceManagementScreen::deviceIcon(DeviceType type)
{
    switch (type) {
    case DeviceType::ios:
    case DeviceType::android:
        return DeviceIcons::phone;
    case DeviceType::web:
        return DeviceIcons::globe;
    case DeviceType::macos:
    case DeviceType::windows:
    case DeviceType::linux:
        return DeviceIcons::computer;
    }
    return DeviceIcons::globe;
}

// The revoked colour comes from the current theme at the time of the call, while the other two are
// fixed. The tile keeps the colour it got when it was built.
QColor DeviceManagementScreen::statusColor(DeviceStatus status)
{
    switch (status) {
    case DeviceStatus::active:
        return DeviceColors::green;
    case DeviceStatus::revoked:
        return currentTheme().scheme.error;
    case DeviceStatus::pending:
        return DeviceColors::orange;
    }
    return DeviceColors::orange;
}

// Gives an empty string for a value outside the enumerators.
QString DeviceManagementScreen::statusText(DeviceStatus status)
{
    switch (status) {
    case DeviceStatus::active:
        return deviceText("devices.statusActive");
    case DeviceStatus::revoked:
        return deviceText("devices.statusRevoked");
    case DeviceStatus::pending:
        return deviceText("devices.statusPending");
    }
    return {};
}

// ---- DeviceListTile ----

DeviceListTile::DeviceListTile(const DeviceSession& device, bool isThisDevice, const DateTime& now,
    std::function<void()> onTap, QWidget* parent)
    : QFrame(parent)
    , m_device(device)
    , m_statusColor(DeviceManagementScreen::statusColor(device.status))
    , m_onTap(std::move(onTap))
{
    // Everything is laid out once from the given session; a tile is not updated later but replaced
    // by fillList(). `now` comes from the caller, so all rows measure their age from the same
    // moment.
    const AppTheme& theme = currentTheme();
    setCursor(Qt::PointingHandCursor);
    // Lets the tile take the focus by Tab as well as by click; without focus keyPressEvent() would
    // get no keys.
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("deviceTile"));
    // Two devices of one machine carry the same name: the row reads as it shows, badge
    // included, so this device's row is told apart from the other's.
    setAccessibleName(isThisDevice
            ? device.deviceName + QStringLiteral(", ") + deviceText("devices.thisLabel")
            : device.deviceName);
    // The object name in the selector keeps the hover colour off the frames inside the tile.
    setStyleSheet(QStringLiteral("QFrame#deviceTile:hover { background: %1; }")
                      .arg(alphaName(theme.scheme.onSurface, 12)));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(16, 10, 16, 10);
    line->setSpacing(16);
    // The highlight marks an active device; the dot at the end of the row tells the other states
    // apart.
    line->addWidget(iconAvatar(DeviceManagementScreen::deviceIcon(device.deviceTypeEnum()),
        device.status == DeviceStatus::active, this));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    auto* name = new ElidedLabel(device.deviceName, this);
    name->setObjectName(QStringLiteral("deviceName"));
    name->setFont(theme.texts.bodyLarge.font());
    // The name takes the row's room up to its whole width, the badges right after it; only a
    // row too narrow for it cuts it.
    name->setMaximumWidth(QFontMetrics(name->font()).horizontalAdvance(device.deviceName) + 4);
    // The name and the stretch at the end share the spare room, but the maximum width above stops
    // the name from growing past its text, which keeps the badges next to it.
    titleLine->addWidget(name, 1);
    if (isThisDevice)
        titleLine->addWidget(deviceBadge(
            deviceText("devices.thisLabel"), theme.scheme.primary, theme.scaffoldBackground, this));
    if (device.isTrusted) {
        auto* verified = new IconLabel(DeviceIcons::verified, 18, this);
        verified->setColor(theme.readableInk(DeviceColors::green));
        verified->setToolTip(deviceText("devices.trusted"));
        titleLine->addWidget(verified);
    }
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    QStringList parts;
    if (device.deviceModel && !device.deviceModel->isEmpty())
        parts.append(*device.deviceModel);
    parts.append(
        DeviceManagementScreen::formatLastActive(device.lastActiveAt, now, formattingLocale()));
    m_subtitle = deviceLabel(parts.join(QStringLiteral(" \u2022 ")), "bodyMedium", this,
        theme.scheme.onSurfaceVariant, Qt::AlignLeft);
    m_subtitle->setWordWrap(false);
    texts->addWidget(m_subtitle);
    line->addLayout(texts, 1);
    auto* dot = new StatusDot(m_statusColor, this);
    // Says in words what the dot tells by colour alone.
    dot->setToolTip(DeviceManagementScreen::statusText(device.status));
    line->addWidget(dot, 0, Qt::AlignVCenter);
}

QString DeviceListTile::subtitle() const
{
    return m_subtitle->text();
}

// Remembers whether the press was a left one; the release alone does not make a tap. Accepting the
// event keeps it from travelling on to the parent.
void DeviceListTile::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

// A tap needs the left button pressed and released on the tile, so dragging off before letting go
// cancels it. The pressed state is reset before the callback, which is the last thing done here.
void DeviceListTile::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tapped
        = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->pos());
    m_pressed = false;
    if (tapped && m_onTap)
        m_onTap();
}

// Return, Enter and Space act like a tap. Other keys go to the base class, so that moving the
// focus and the parent's shortcuts keep working.
void DeviceListTile::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter
        && event->key() != Qt::Key_Space) {
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
    if (m_onTap)
        m_onTap();
}

// ---- the screen ----

DeviceManagementScreen::DeviceManagementScreen(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
{
    // Builds the four bodies and the floating button once; later changes only switch between them
    // and refill texts and rows.
    setAutoFillBackground(true);
    const AppTheme& theme = currentTheme();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new DeviceAppBar(
        DeviceIcons::arrowBack, deviceText("devices.manageDevices"),
        [this] { leaveScreen(*m_router); }, this);
    // Written as this->container() because the constructor's parameter of the same name hides the
    // member function.
    bar->addAction(DeviceIcons::refresh, deviceText("general.refresh"),
        [this] { runDetached(this->container().notifier(deviceSessionsProvider)->refresh()); });
    outer->addWidget(bar);

    auto* stackHost = new QWidget(this);
    // The loading page is added first and has no member of its own, so showBody() selects it by
    // index 0. The other pages are found by pointer and could change places.
    m_stack = new QStackedLayout(stackHost);
    outer->addWidget(stackHost, 1);

    // Loading.
    auto* loading = new QWidget(stackHost);
    auto* loadingLine = new QVBoxLayout(loading);
    m_progress = new ProgressMark(36, loading);
    loadingLine->addWidget(m_progress, 0, Qt::AlignCenter);
    m_stack->addWidget(loading);

    // Error.
    m_errorPage = new QWidget(stackHost);
    auto* errorColumn = new QVBoxLayout(m_errorPage);
    errorColumn->setContentsMargins(32, 32, 32, 32);
    errorColumn->setSpacing(12);
    errorColumn->addStretch(1);
    auto* errorIcon = new IconLabel(DeviceIcons::errorOutline, 64, m_errorPage);
    errorIcon->setColor(theme.scheme.error);
    errorColumn->addWidget(errorIcon, 0, Qt::AlignHCenter);
    errorColumn->addWidget(
        deviceLabel(deviceText("devices.failedToLoadDevices"), "titleLarge", m_errorPage));
    // Empty until fillError() sets the reason.
    m_errorText = deviceLabel({}, "bodyMedium", m_errorPage, theme.scheme.onSurfaceVariant);
    errorColumn->addWidget(m_errorText);
    QPushButton* retry
        = deviceButton(deviceText("general.retry"), DeviceButtonKind::filled, {}, m_errorPage);
    setDeviceButtonIcon(retry, DeviceIcons::refresh, Qt::white);
    connect(retry, &QPushButton::clicked, this,
        [this] { runDetached(this->container().notifier(deviceSessionsProvider)->refresh()); });
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    m_stack->addWidget(m_errorPage);

    // Empty.
    m_emptyPage = new QWidget(stackHost);
    auto* emptyColumn = new QVBoxLayout(m_emptyPage);
    emptyColumn->addStretch(1);
    auto* emptyIcon = new IconLabel(DeviceIcons::devicesOther, 72, m_emptyPage);
    emptyIcon->setColor(theme.scheme.onSurfaceVariant);
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(
        deviceLabel(deviceText("devices.noDevicesFound"), "titleLarge", m_emptyPage));
    emptyColumn->addWidget(deviceLabel(deviceText("devices.registerThisDevice"), "bodyMedium",
        m_emptyPage, theme.scheme.onSurfaceVariant));
    emptyColumn->addStretch(1);
    m_stack->addWidget(m_emptyPage);

    // The list.
    m_listPage = new QWidget(stackHost);
    auto* listColumn = new QVBoxLayout(m_listPage);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    auto* header = new QFrame(m_listPage);
    header->setObjectName(QStringLiteral("deviceSummary"));
    // An alpha of 128 is about half. The devices icon below picks its colour for a blend of 0.5
    // over the page, so the two values belong together.
    header->setStyleSheet(QStringLiteral("QFrame#deviceSummary { background: %1; }")
                              .arg(alphaName(theme.scheme.surfaceContainerHighest, 128)));
    auto* headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(16, 16, 16, 16);
    headerLine->setSpacing(16);
    auto* devicesIcon = new IconLabel(DeviceIcons::devices, 32, header);
    // On the summary's wash of the highest container over the page.
    devicesIcon->setColor(Tones::readableOn(theme.scheme.primary,
        { Tones::blend(theme.scheme.surfaceContainerHighest, 0.5, theme.scaffoldBackground) }));
    headerLine->addWidget(devicesIcon);
    auto* summary = new QVBoxLayout;
    m_activeLine = deviceLabel({}, "titleMedium", header, {}, Qt::AlignLeft);
    QFont bold = m_activeLine->font();
    bold.setBold(true);
    m_activeLine->setFont(bold);
    m_trustedLine
        = deviceLabel({}, "bodyMedium", header, theme.scheme.onSurfaceVariant, Qt::AlignLeft);
    summary->addWidget(m_activeLine);
    summary->addWidget(m_trustedLine);
    headerLine->addLayout(summary, 1);
    // Hidden or shown by fillList(), which also sets its text.
    m_revokedChip = new QFrame(header);
    m_revokedChip->setObjectName(QStringLiteral("revokedChip"));
    QColor chip = theme.scheme.error;
    chip.setAlpha(77);
    m_revokedChip->setStyleSheet(
        QStringLiteral("QFrame#revokedChip { background: %1; border-radius: 8px; }")
            .arg(chip.name(QColor::HexArgb)));
    auto* chipLine = new QHBoxLayout(m_revokedChip);
    chipLine->setContentsMargins(8, 4, 10, 4);
    chipLine->setSpacing(4);
    auto* blockIcon = new IconLabel(DeviceIcons::block, 16, m_revokedChip);
    blockIcon->setColor(theme.scheme.error);
    chipLine->addWidget(blockIcon);
    m_revokedText = deviceLabel({}, "labelLarge", m_revokedChip, {}, Qt::AlignLeft);
    m_revokedText->setWordWrap(false);
    chipLine->addWidget(m_revokedText);
    // Keeps the chip at the size of its content, while the summary beside it takes the remaining
    // width.
    m_revokedChip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    chipLine->setAlignment(blockIcon, Qt::AlignVCenter);
    chipLine->setAlignment(m_revokedText, Qt::AlignVCenter);
    headerLine->addWidget(m_revokedChip, 0, Qt::AlignVCenter);
    listColumn->addWidget(header);
    auto* divider = new QFrame(m_listPage);
    divider->setFixedHeight(dividerThickness());
    divider->setStyleSheet(
        QStringLiteral("background: %1;").arg(theme.scheme.outlineVariant.name()));
    listColumn->addWidget(divider);
    // Passes the refresh task back to the area instead of detaching it, as the two buttons do.
    m_scroll = new PullRefreshArea(
        [this] { return this->container().notifier(deviceSessionsProvider)->refresh(); },
        m_listPage);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // Needs no parent here, since setWidget() below hands it to the scroll area. fillList() and
    // tiles() reach it as the parent widget of m_rows.
    auto* rowsHost = new QWidget;
    m_rows = new QVBoxLayout(rowsHost);
    // The bottom margin lets the last row scroll clear of the floating button: 48 pixels of height
    // and 24 of distance take 72, which leaves 16.
    m_rows->setContentsMargins(0, 4, 0, 88);
    m_rows->setSpacing(0);
    // Stays the last item: fillList() inserts the tiles in front of it, and it pushes a short list
    // to the top.
    m_rows->addStretch(1);
    m_scroll->setWidget(rowsHost);
    listColumn->addWidget(m_scroll, 1);
    m_stack->addWidget(m_listPage);
    // The bar casts the theme's scrolled elevation once the list scrolls under it.
    ScrolledBarShadow::attach(bar)->follow(m_scroll);

    // A child of the screen and part of no layout, so it can float over the bodies;
    // placeAuthorizeButton() sets its position. It stays hidden until rebuild() finds this device
    // trusted.
    m_authorize
        = deviceButton(deviceText("devices.authorizeDevice"), DeviceButtonKind::filled, {}, this);
    m_authorize->setAccessibleName(deviceText("devices.authorizeDevice"));
    setDeviceButtonIcon(m_authorize, DeviceIcons::add, Qt::white);
    m_authorize->setMinimumHeight(48);
    m_authorize->hide();
    connect(m_authorize, &QPushButton::clicked, this, [this] {
        AppSnack::of(this).show(AppSnackKind::info, deviceText("devices.deviceAuthComingSoon"));
    });

    // Has to come last, because rebuild() uses the stack, the rows and the button created above.
    rebuildNow();
}

DeviceManagementScreen::~DeviceManagementScreen() = default;

// Looks the tiles up among the direct children of the rows' host, so there is no second list to
// keep in step. A tile must therefore be created with that widget as its parent.
QList<DeviceListTile*> DeviceManagementScreen::tiles() const
{
    return findWidgets<DeviceListTile>(m_rows->parentWidget(), Qt::FindDirectChildrenOnly);
}

// The one place that switches the body, which keeps m_body, the visible page and the progress
// animation in agreement.
void DeviceManagementScreen::showBody(Body body)
{
    m_body = body;
    m_progress->setRunning(body == Body::loading);
    switch (body) {
    case Body::loading:
        m_stack->setCurrentIndex(0);
        break;
    case Body::error:
        m_stack->setCurrentWidget(m_errorPage);
        break;
    case Body::empty:
        m_stack->setCurrentWidget(m_emptyPage);
        break;
    case Body::list:
        m_stack->setCurrentWidget(m_listPage);
        break;
    }
}

// Drops the old watches and takes them anew, so they do not pile up with each run. All three are
// taken before the first return; otherwise a run ending in the error or loading body would miss
// later changes of the others.
void DeviceManagementScreen::rebuild()
{
    clearWatches();
    const state::AsyncValue<DeviceSessionsState> list = watch(deviceSessionsProvider);
    const state::AsyncValue<bool> trusted = watch(isCurrentDeviceTrustedProvider);
    const state::AsyncValue<std::optional<DeviceSession>> current = watch(currentDeviceProvider);
    // The value is itself optional, so two levels are tested: that the provider has delivered, and
    // that it delivered a session. Until then no row is marked as this device.
    std::optional<QString> thisDeviceId;
    if (!current.isLoading() && !current.hasError() && current.hasValue() && *current.value())
        thisDeviceId = (*current.value())->deviceId;

    // The button appears only for a definite yes; while the answer is loading or has failed it
    // stays hidden.
    m_authorize->setVisible(
        !trusted.isLoading() && !trusted.hasError() && trusted.hasValue() && *trusted.value());
    placeAuthorizeButton();

    // An error counts only when no load is running. During a retry the code goes on to the old
    // value if there is one, and otherwise to the loading body.
    if (list.hasError() && !list.isLoading()) {
        fillError(userErrorText(list.error()));
        return;
    }
    if (!list.hasValue()) {
        showBody(Body::loading);
        return;
    }
    const DeviceSessionsState& state = *list.value();
    // A second source of errors: the provider delivered a state, but the state reports a failure.
    // It is tested before the empty list, so that a failed load does not read as having no
    // devices.
    if (state.error) {
        fillError(*state.error);
        return;
    }
    if (state.devices.empty()) {
        showBody(Body::empty);
        return;
    }
    fillList(state, thisDeviceId);
}

void DeviceManagementScreen::fillError(const QString& text)
{
    m_errorText->setText(text);
    showBody(Body::error);
}

// Renews the summary and all rows from the state, then shows the list. Nothing is carried over
// from the earlier tiles.
void DeviceManagementScreen::fillList(
    const DeviceSessionsState& state, const std::optional<QString>& thisDeviceId)
{
    // Trust is counted apart from the status, so one device can count in both sums. With three
    // devices, two active and one of these trusted, the result is 2 and 1.
    int64_t active = 0;
    int64_t trustedCount = 0;
    for (const DeviceSession& device : state.devices) {
        active += device.status == DeviceStatus::active ? 1 : 0;
        trustedCount += device.isTrusted ? 1 : 0;
    }
    const int64_t all = int64_t(state.devices.size());
    // One active device has its own sentence; every other count, zero included, the plural one.
    m_activeLine->setText(
        deviceText(active == 1 ? "devices.activeDeviceCount" : "devices.activeDevicesCount",
            { { QStringLiteral("count"), active } }));
    m_trustedLine->setText(trustedCount == 0
            ? deviceText("devices.noTrustedDevices")
            : deviceText("devices.trustedCount", { { QStringLiteral("count"), trustedCount } }));
    m_revokedChip->setVisible(active < all);
    m_revokedText->setText(
        deviceText("devices.revokedCount", { { QStringLiteral("count"), all - active } }));

    // tiles() returns a list of its own, so deleting while walking it is fine. Plain delete takes
    // each tile out of the layout and the host at once, leaving only the stretch behind for the
    // inserts below.
    for (DeviceListTile* tile : tiles())
        delete tile;
    // Read once, so that every row is measured against the same moment.
    const DateTime now = deviceClockNow();
    int index = 0;
    for (const DeviceSession& device : state.devices) {
        const bool isThis = thisDeviceId && *thisDeviceId == device.deviceId;
        // The callback captures its own copy of the session, because the state passed in need not
        // live as long as the tile.
        auto* tile = new DeviceListTile(
            device, isThis, now, [this, device] { runDetached(showDeviceDetails(device)); },
            m_rows->parentWidget());
        // The rising index keeps the order of the state and places each row before the closing
        // stretch.
        m_rows->insertWidget(index++, tile);
    }
    showBody(Body::list);
}

// The button is in no layout, so it must be moved by hand whenever the size changes.
void DeviceManagementScreen::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    placeAuthorizeButton();
}

// Puts the button 24 pixels from the right and bottom edges, at least 160 by 48 in size. On a
// screen of 800 by 600 a button of 180 by 48 gets its corner at 596, 528. Raising it keeps it
// above the stack.
void DeviceManagementScreen::placeAuthorizeButton()
{
    m_authorize->adjustSize();
    const QSize size = m_authorize->sizeHint().expandedTo(QSize(160, 48));
    m_authorize->setGeometry(
        width() - size.width() - 24, height() - size.height() - 24, size.width(), size.height());
    m_authorize->raise();
}

// Takes the session by value: the sheet stays open across a suspension, and the tile that supplied
// the session may be replaced by a rebuild meanwhile.
Task<void> DeviceManagementScreen::showDeviceDetails(DeviceSession device)
{
    const AppTheme& theme = currentTheme();
    // Reads the provider once instead of watching it, so the open sheet keeps the answer it
    // started with.
    std::optional<QString> thisDeviceId;
    const state::AsyncValue<std::optional<DeviceSession>> current
        = container().read(currentDeviceProvider);
    if (!current.isLoading() && !current.hasError() && current.hasValue() && *current.value())
        thisDeviceId = (*current.value())->deviceId;
    const bool isThis = thisDeviceId && *thisDeviceId == device.deviceId;
    const DateTime now = deviceClockNow();
    const QLocale locale = formattingLocale();

    auto* content = new QWidget;
    content->setMinimumHeight(320);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(12);
    auto* head = new QHBoxLayout;
    head->setSpacing(16);
    auto* iconBox = new QFrame(content);
    iconBox->setObjectName(QStringLiteral("detailsIcon"));
    iconBox->setFixedSize(56, 56);
    iconBox->setStyleSheet(
        QStringLiteral("QFrame#detailsIcon { background: %1; border-radius: 12px; }")
            .arg(alphaName(theme.scheme.primary, 40)));
    auto* iconLine = new QHBoxLayout(iconBox);
    iconLine->setContentsMargins(0, 0, 0, 0);
    auto* glyph = new IconLabel(deviceIcon(device.deviceTypeEnum()), 32, iconBox);
    // Must use the same 40 as the box's fill above, since the ink is chosen for that tint.
    glyph->setColor(theme.readableInkOnTint(theme.scheme.primary, 40 / 255.0));
    iconLine->addWidget(glyph, 0, Qt::AlignCenter);
    head->addWidget(iconBox);
    auto* names = new QVBoxLayout;
    auto* nameLine = new QHBoxLayout;
    QLabel* name = deviceLabel(device.deviceName, "titleLarge", content, {}, Qt::AlignLeft);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    nameLine->addWidget(name);
    if (isThis)
        nameLine->addWidget(deviceBadge(
            deviceText("devices.thisDevice"), theme.scheme.primary, theme.baseSurface, content));
    nameLine->addStretch(1);
    names->addLayout(nameLine);
    // The raw device type stands in when the model is absent or empty, so the line under the name
    // is still filled.
    names->addWidget(
        deviceLabel(device.deviceModel && !device.deviceModel->isEmpty() ? *device.deviceModel
                                                                         : device.deviceType,
            "bodyMedium", content, theme.scheme.onSurfaceVariant, Qt::AlignLeft));
    head->addLayout(names, 1);
    column->addLayout(head);
    auto* divider = new QFrame(content);
    divider->setFixedHeight(dividerThickness());
    divider->setStyleSheet(
        QStringLiteral("background: %1;").arg(theme.scheme.outlineVariant.name()));
    column->addWidget(divider);

    addDetail(column, deviceText("devices.status"), statusText(device.status),
        statusColor(device.status));
    // An invalid colour for "no" makes addDetail() leave the value in the label's default colour.
    addDetail(column, deviceText("devices.trusted"),
        device.isTrusted ? deviceText("devices.yesCanAuthorize") : deviceText("general.no"),
        device.isTrusted ? DeviceColors::green : QColor());
    // The version rows appear only when there is something to show, so the sheet has no label with
    // an empty value.
    if (device.osVersion && !device.osVersion->isEmpty())
        addDetail(column, deviceText("devices.osVersion"), *device.osVersion, {});
    if (device.appVersion && !device.appVersion->isEmpty())
        addDetail(column, deviceText("devices.appVersion"), *device.appVersion, {});
    addDetail(column, deviceText("devices.lastActive"),
        formatDateTime(device.lastActiveAt, now, locale), {});
    addDetail(column, deviceText("devices.registered"),
        formatDateTime(device.createdAt, now, locale), {});
    if (device.authorizedBy)
        addDetail(
            column, deviceText("devices.authorizedBy"), authorizedByText(*device.authorizedBy), {});
    // Depends on the date alone and not on the status shown above.
    if (device.revokedAt)
        addDetail(column, deviceText("devices.statusRevoked"),
            formatDateTime(*device.revokedAt, now, locale), theme.scheme.error);

    // Revoking is offered for an active device other than this one. This device gets an
    // explanation in its place, and another device that is not active gets neither.
    if (device.status == DeviceStatus::active && !isThis) {
        QPushButton* revoke = deviceButton(deviceText("devices.revokeDevice"),
            DeviceButtonKind::outlined, theme.scheme.error, content);
        setDeviceButtonIcon(revoke, DeviceIcons::block, theme.scheme.error);
        // The button revokes nothing itself: it closes the sheet with the answer "revoke", which
        // the code after the wait reads. The answer is stored as a QString, the very type asked
        // for there.
        connect(revoke, &QPushButton::clicked, content,
            [content] { popModalOf(content, std::any(QStringLiteral("revoke"))); });
        column->addSpacing(8);
        column->addWidget(revoke);
    } else if (isThis) {
        column->addWidget(deviceLabel(deviceText("devices.cannotRevokeCurrentDevice"), "bodyMedium",
            content, theme.scheme.onSurfaceVariant));
    }
    column->addStretch(1);

    // Taken before the wait and tested after it, since the screen can be left while the sheet is
    // open.
    const StillShown shown = stillShown();
    // The details are dragged between a third and most of the window; they open at half.
    Task<std::any> showing = showAppSheet(this, content,
        AppSheetLook { .sizes = AppSheetSizes { .initial = 0.5, .min = 0.3, .max = 0.8 } });
    const std::any answer = co_await showing;
    if (!shown)
        co_return;
    // The pointer form of any_cast gives null for an empty answer or another type instead of
    // throwing, so a sheet closed in some other way simply ends here.
    const QString* chosen = std::any_cast<QString>(&answer);
    if (chosen && *chosen == u"revoke") {
        // By now the sheet has closed, so the confirmation does not open on top of it.
        Task<void> revoking = revokeDevice(device);
        co_await revoking;
    }
}

// Asks for confirmation, revokes and reports the outcome. It changes no row itself; the list
// follows the watched provider.
Task<void> DeviceManagementScreen::revokeDevice(DeviceSession device)
{
    const StillShown shown = stillShown();
    // Shared by the warning and the success message, so both name the same device.
    const i18n::TextArgs name { { QStringLiteral("name"), device.deviceName } };
    Task<bool> asking = showConfirm(this,
        ConfirmRequest { .title = deviceText("devices.revokeDeviceQuestion"),
            .message = deviceText("devices.revokeDeviceWarning", name),
            .confirmLabel = deviceText("devices.revoke"),
            .icon = DeviceIcons::block,
            .isDestructive = true,
            .typeToConfirm = std::nullopt });
    const bool confirmed = co_await asking;
    // Tested before the notifier is called: a screen left during the question revokes nothing,
    // even if the answer was yes.
    if (!confirmed || !shown)
        co_return;
    // Obtained before the request is sent and used once the result is in.
    AppSnack snack = AppSnack::of(this);
    Task<bool> revoking
        = container().notifier(deviceSessionsProvider)->revokeDevice(device.deviceId);
    const bool revoked = co_await revoking;
    // Leaving at this point drops only the message, as the revocation has already been carried out
    // or refused.
    if (!shown)
        co_return;
    if (revoked)
        snack.showOutcome(AppSnackKind::success, deviceText("devices.deviceRevoked", name));
    else
        snack.showOutcome(AppSnackKind::error, deviceText("devices.failedToRevokeDevice"));
}

// This page takes nothing from the route's arguments, so the factory ignores them.
void DeviceManagementScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("device-management"),
        [](const routing::ScreenArguments&, routing::AppRouter& router, QWidget* parent) {
            return new DeviceManagementScreen(router.container(), router, parent);
        });
}

} // namespace velmora
