/*
 * Shows a coloured strip with an icon, a message and a retry button for as long as the save status
 * reads error. The constructor subscribes to the status and calls apply(); rebuild() and
 * setSuppressed() run the same method, so visibility, wording and colours are decided in one
 * place. A press of the button goes through pressRetry(), which leaves the banner as it is: it
 * changes when the status does.
 */
#include "presentation/widgets/editor/app_bar/save_error_banner.h"

#include "presentation/screens/editor/editor_types.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/foundation/icon_label.h"

#include "domain/document/live_document.h"
#include "domain/document/save_status.h"

#include "core/errors/storage_quota.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace velmora {

namespace {
constexpr char32_t kDiscFull = 0xE610;

// The error-container colour: a tint of the error over the surface.
QColor ground(const AppTheme& theme)
{
    // Shared by paintEvent() and the text colour in apply(), so the ink is picked against the very
    // colour painted behind it.
    return Tones::container(theme.scheme.error, theme.baseSurface);
}
} // namespace

SaveErrorBanner::SaveErrorBanner(state::ProviderContainer& container, QWidget* parent)
    : HolderWidget(container, parent)
    , m_icon(new IconLabel(ShellIcons::cloudOff, 20, this))
    , m_text(new QLabel(this))
    , m_button(new QPushButton(editorText("fieldEditor.saveErrorBanner.retry"), this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(m_icon);
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
    m_button->setFlat(true);
    m_button->setProperty("buttonKind", QStringLiteral("text"));
    m_button->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_button);
    QObject::connect(m_button, &QPushButton::clicked, this, [this] { pressRetry(); });
    // The returned value is not used here because apply() reads the status itself.
    watch(saveStatusProvider);
    apply();
}

QString SaveErrorBanner::text() const
{
    return m_text->text();
}

void SaveErrorBanner::pressRetry()
{
    // A handler given to setRetry() replaces the default save; the two do not both run.
    if (m_retry) {
        m_retry();
        return;
    }
    // The outcome of the save is dropped here, since a failure reaches the banner through
    // saveStatusProvider.
    container()
        .notifier(currentStrategyProvider)
        ->saveImmediately()
        .then([](const Task<void>& done) { (void)done.error(); });
}

void SaveErrorBanner::rebuild()
{
    apply();
}

void SaveErrorBanner::setSuppressed(bool suppressed)
{
    // An unchanged flag stops here, which spares the restyling and the raise() in apply().
    if (m_suppressed == suppressed)
        return;
    m_suppressed = suppressed;
    apply();
}

void SaveErrorBanner::apply()
{
    const SaveState state = container().read(saveStatusProvider);
    // Returning before the fields are touched means that text() and isStorageFull() keep
    // describing the last error shown while the banner is hidden.
    if (m_suppressed || state.status != SaveStatus::error) {
        hide();
        return;
    }
    const AppTheme& theme = currentTheme();
    m_storageFull = isStorageQuotaError(state.errorMessage.value_or(QString()));
    m_icon->setCodePoint(m_storageFull ? kDiscFull : ShellIcons::cloudOff);
    m_icon->setColor(theme.scheme.error);
    // Storage is tested first, so it wins over the unreadable case; an error that is neither gets
    // the general title. The unreadable case has its own text but shares the cloudOff icon with
    // the general one.
    m_text->setText(editorText(m_storageFull ? "fieldEditor.saveErrorBanner.storageFull"
            : isUnreadablePlaySaveError(state.errorMessage)
            ? "fieldEditor.saveErrorBanner.unreadable"
            : "fieldEditor.saveErrorBanner.title"));
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, Tones::onContainer(theme.scheme.error, ground(theme)));
    m_text->setPalette(palette);
    m_button->setStyleSheet(QStringLiteral(
        "QPushButton { color: %1; background: transparent; border: none; font-weight: 600; "
        "padding: 6px 12px; }")
                                .arg(theme.scheme.error.name()));
    // raise() puts the banner above its sibling widgets, which could otherwise cover it.
    show();
    raise();
}

void SaveErrorBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppTheme& theme = currentTheme();
    painter.fillRect(rect(), ground(theme));
}

} // namespace velmora
