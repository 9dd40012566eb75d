/*
 * Builds the full-window screens that take the place of the application when it cannot run
 * normally. Each constructor fills the column inherited from StartupColumnScreen from top to
 * bottom, so the order of the calls is the order on screen. Button clicks start tasks that nobody
 * awaits, and runReportingFailure() passes their errors on. Only the update action rebuilds
 * itself, as the update status changes; the other contents are built once, with the texts current
 * at that moment.
 */
#include "presentation/widgets/common/fallback_screens.h"

#include "core/async/unhandled_error.h"
#include "data/providers/update/app_update_controller.h"
#include "i18n/error_texts.h"
#include "presentation/dialogs/dialog_task.h"
#include "presentation/theme/rounded_clip.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/holder_widget.h"
#include "presentation/widgets/still_shown.h"
#include "presentation/widgets/update/update_widgets.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {
QString tr18(const char* key)
{
    return i18n::currentText(QString::fromLatin1(key));
}

// Runs a task that nobody awaits; its failure goes to the unhandled-error handler.
void runReportingFailure(Task<void> task)
{
    // Without this continuation an error stored in the finished task would go unnoticed, because
    // the click handlers that start these tasks drop the result.
    task.then([](const Task<void>& done) {
        if (const auto error = done.error())
            reportUnhandledError(error);
    });
}
} // namespace

namespace {

// The force-update screen's action, following the controller's status.
class ForceUpdateAction final : public HolderWidget {
public:
    // The layout has to exist before rebuildNow(), because rebuild() fetches it through layout()
    // and uses it unchecked. The fixed width keeps the column steady while buttons and progress
    // bar replace one another.
    ForceUpdateAction(state::ProviderContainer& container, QWidget* parent)
        : HolderWidget(container, parent)
    {
        setFixedWidth(420);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        rebuildNow();
    }

protected:
    void rebuild() override
    {
        // Drops the watches of the previous pass before watch() registers the status again, so
        // that repeated rebuilds do not pile them up.
        clearWatches();
        const AppUpdateStatus status = watch(appUpdateControllerProvider).status;
        QLayout* layout = this->layout();
        // takeAt() hands over ownership of the layout item but not of its widget, so the two are
        // disposed of separately: the item is deleted below, the widget through deleteLater().
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* widget = item->widget()) {
                widget->hide();
                // Out of the tree at once, so that no lookup finds the old controls.
                widget->setParent(nullptr);
                // Deferred deletion keeps a button alive until control returns to the event loop,
                // which matters if its own click handler is what led to this rebuild.
                widget->deleteLater();
            }
            delete item;
        }
        // The click handlers capture this plain pointer, so the container must outlive the
        // buttons.
        state::ProviderContainer* held = &container();
        // Shared by the restart and check buttons, which never appear together. The key becomes
        // the object name, by which a lookup can tell them apart.
        const auto filled = [this](const QString& key, char32_t icon, const QString& label) {
            auto* button = new QPushButton(label, this);
            button->setObjectName(key);
            button->setProperty("buttonKind", QStringLiteral("filled"));
            button->setIcon(iconOfGlyph(icon, QColor(0xFF0D0B1F), 20));
            button->setIconSize(QSize(20, 20));
            button->setStyleSheet(QStringLiteral(
                "QPushButton { background: #29B6F6; color: #0D0B1F; border: none; border-radius: "
                "20px; padding: 10px 24px; font-size: 14pt; font-weight: 600; }"));
            return button;
        };
        using Kind = AppUpdateStatus::Kind;
        if (status.kind == Kind::ready) {
            // A ready status without staged details still gets its restart button, with an empty
            // version in the label.
            const QString version = status.staged ? status.staged->version : QString();
            QPushButton* restart
                = filled(QStringLiteral("force-update-restart"), ShellIcons::restartAlt,
                    editorText("appUpdate.readySubtitle", { { "version", version } }));
            connect(restart, &QPushButton::clicked, this, [held] {
                runReportingFailure(held->notifier(appUpdateControllerProvider)->restartToUpdate());
            });
            layout->addWidget(restart);
            layout->setAlignment(restart, Qt::AlignHCenter);
        } else if (status.kind == Kind::checking || status.kind == Kind::downloading
            || status.kind == Kind::applying) {
            auto* bar = new QProgressBar(this);
            bar->setObjectName(QStringLiteral("force-update-progress"));
            bar->setTextVisible(false);
            bar->setFixedHeight(6);
            // Only a download has a measurable share done. Progress is a fraction, and the range
            // of 1000 gives steps of a tenth of a percent: 0.425 becomes 425.
            if (status.kind == Kind::downloading) {
                bar->setRange(0, 1000);
                bar->setValue(static_cast<int>(status.progress * 1000));
            } else {
                // An empty range makes Qt draw a moving busy indicator, for checking and applying,
                // where there is no fraction to show.
                bar->setRange(0, 0);
            }
            bar->setStyleSheet(
                QStringLiteral("QProgressBar { background: rgba(255, 255, 255, 40); border: none; "
                               "border-radius: 3px; }"
                               "QProgressBar::chunk { background: #29B6F6; border-radius: 3px; }"));
            layout->addWidget(bar);
            const QString text = status.kind == Kind::downloading ? tr18("appUpdate.downloading")
                : status.kind == Kind::applying                   ? tr18("appUpdate.applying")
                                                                  : tr18("appUpdate.checking");
            auto* label = new QLabel(text, this);
            label->setObjectName(QStringLiteral("force-update-busy"));
            label->setAlignment(Qt::AlignCenter);
            label->setStyleSheet(
                QStringLiteral("color: rgba(255, 255, 255, 179); font-size: 13pt;"));
            layout->addWidget(label);
        } else {
            // Every remaining status ends up here, so the user always has either a button to press
            // or a bar to watch.
            QPushButton* check = filled(QStringLiteral("force-update-check"), ShellIcons::refresh,
                tr18("appUpdate.forceCheck"));
            connect(check, &QPushButton::clicked, this, [held] {
                runReportingFailure(held->notifier(appUpdateControllerProvider)->checkNow());
            });
            layout->addWidget(check);
            layout->setAlignment(check, Qt::AlignHCenter);
        }
    }
};

} // namespace

BuildConfigurationErrorApp::BuildConfigurationErrorApp(QWidget* parent)
    : StartupColumnScreen(parent)
{
    setObjectName(QStringLiteral("BuildConfigurationErrorApp"));
    column()->addWidget(
        new StartupIcon(StartupIcon::Kind::buildTool, QColor::fromRgba(0xFFEF5350), 64), 0,
        Qt::AlignHCenter);
    column()->addSpacing(24);
    addHeadline(QStringLiteral("Build configuration error"));
    column()->addSpacing(16);
    addBody(bodyText());
}

QString BuildConfigurationErrorApp::bodyText()
{
    return QStringLiteral(
        "This release was built without its backend configuration (the build settings "
        "SUPABASE_URL and SUPABASE_ANON_KEY), so sign-in and sync cannot work.\n\n"
        "Build it again with those settings supplied. A correctly configured build never shows "
        "this screen.");
}

// Either action may be empty: the buttons still appear, and the action is tested when it is about
// to run. Retry runs at once, while reset first goes through confirmReset().
DeviceSafeLockedApp::DeviceSafeLockedApp(Action retry, Action reset, QWidget* parent)
    : StartupColumnScreen(parent)
    , m_retryAction(std::move(retry))
    , m_resetAction(std::move(reset))
{
    setObjectName(QStringLiteral("DeviceSafeLockedApp"));
    column()->addWidget(new StartupIcon(StartupIcon::Kind::lock, QColor::fromRgba(0xFF29B6F6), 64),
        0, Qt::AlignHCenter);
    column()->addSpacing(24);
    addHeadline(tr18("deviceSafe.locked.title"));
    column()->addSpacing(16);
    addBody(tr18("deviceSafe.locked.message"));
    column()->addSpacing(32);
    m_retry = new QPushButton(tr18("deviceSafe.locked.retry"));
    m_retry->setObjectName(QStringLiteral("retry"));
    m_retry->setIcon(iconOfGlyph(ShellIcons::refresh, QColor(0xFF0D0B1F), 20));
    m_retry->setIconSize(QSize(20, 20));
    m_retry->setStyleSheet(QStringLiteral(
        "QPushButton { background: #29B6F6; color: #0D0B1F; border: none; border-radius: 20px;"
        " padding: 10px 24px; font-size: 14pt; font-weight: 600; }"));
    keepRounded(m_retry, 20);
    column()->addWidget(m_retry, 0, Qt::AlignHCenter);
    column()->addSpacing(12);
    m_reset = new QPushButton(tr18("deviceSafe.locked.reset"));
    m_reset->setObjectName(QStringLiteral("reset"));
    m_reset->setFlat(true);
    m_reset->setStyleSheet(QStringLiteral(
        "QPushButton { background: transparent; color: rgba(255, 255, 255, 179); border: none;"
        " padding: 8px 16px; font-size: 14pt; }"));
    column()->addWidget(m_reset, 0, Qt::AlignHCenter);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_retryAction)
            runReportingFailure(m_retryAction());
    });
    connect(m_reset, &QPushButton::clicked, this, [this] { runReportingFailure(confirmReset()); });
}

// A coroutine that suspends while the dialog is open and runs the reset only after an accepted
// answer. An error from the reset action leaves through the returned task, so whoever starts this
// must handle it, as the click handler does with runReportingFailure().
Task<void> DeviceSafeLockedApp::confirmReset()
{
    auto* dialog = new QDialog(this);
    // The dialog deletes itself on closing, so nothing here may touch it after the await.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("resetConfirmation"));
    dialog->setWindowTitle(tr18("deviceSafe.locked.resetTitle"));
    paintRoundedDialogGround(dialog, 28, QColor(0x1E, 0x1B, 0x33));
    dialog->setStyleSheet(QStringLiteral("QLabel { color: #FFFFFF; }"));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    auto* title = new QLabel(tr18("deviceSafe.locked.resetTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(16);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    layout->addWidget(title);
    layout->addSpacing(12);
    auto* message = new QLabel(tr18("deviceSafe.locked.resetMessage"));
    message->setWordWrap(true);
    message->setMinimumWidth(360);
    layout->addWidget(message);
    layout->addSpacing(20);
    // The toolkit's own, translated Cancel, as a text button before the destructive one.
    auto* cancel = new QPushButton(QCoreApplication::translate("QPlatformTheme", "Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setStyleSheet(QStringLiteral(
        "QPushButton { background: transparent; color: rgba(255, 255, 255, 0.7); border: none;"
        " padding: 8px 12px; font-weight: 600; }"));
    auto* confirm = new QPushButton(tr18("deviceSafe.locked.resetConfirm"));
    confirm->setObjectName(QStringLiteral("confirm"));
    // Destructive: drawn in the error colour.
    // Its label in whichever of black and white reads on the error colour.
    confirm->setStyleSheet(QStringLiteral(
        "QPushButton { background: #EF5350; color: %1; border: none; border-radius: 16px;"
        " padding: 8px 18px; font-weight: 600; }")
                               .arg(Tones::onColor(QColor(0xFFEF5350)).name()));
    keepRounded(confirm, 16);
    // Tall enough for its rounded ends: a radius above half the height draws none.
    confirm->setMinimumHeight(34);
    // Half of 34 is 17, just enough for the confirm button's radius of 16. Cancel takes the same
    // minimum height so that the two match in the row.
    cancel->setMinimumHeight(34);
    // Enter takes the default button: cancel, so Enter never deletes.
    confirm->setAutoDefault(false);
    // Buttons in a dialog are auto-default by default, which would make confirm the default as
    // soon as it got the focus. Both flags are therefore cleared before cancel is made the
    // default.
    confirm->setDefault(false);
    cancel->setDefault(true);
    connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    // A guarded pointer: it turns null when the dialog is deleted, so confirmation() never returns
    // a dangling one.
    m_confirmation = dialog;
    cancel->setFocus();
    // Set up before suspending, because this screen may go away while the dialog is open. The
    // check after the await must come before m_resetAction is read, since that is a member of the
    // screen.
    const StillShown shown(this);
    const int answer = co_await openDialog(*dialog);
    if (answer != QDialog::Accepted || !shown)
        co_return;
    if (m_resetAction)
        co_await m_resetAction();
}

// The action widget follows the update status on its own, while the download page button below it
// stays available in every status. Both keep using the container after construction, so it must
// outlive this screen.
ForceUpdateApp::ForceUpdateApp(state::ProviderContainer& container, QWidget* parent)
    : StartupColumnScreen(parent)
{
    setObjectName(QStringLiteral("ForceUpdateApp"));
    auto* icon = new IconLabel(outlined(ShellIcons::systemUpdateAlt), 72, this);
    icon->setColor(QColor(0xFF, 0xFF, 0xFF));
    column()->addWidget(icon, 0, Qt::AlignHCenter);
    column()->addSpacing(24);
    addHeadline(tr18("appUpdate.forceTitle"));
    column()->addSpacing(16);
    addBody(tr18("appUpdate.forceBody"));
    column()->addSpacing(32);
    column()->addWidget(new ForceUpdateAction(container, this), 0, Qt::AlignHCenter);
    column()->addSpacing(12);
    auto* site = new QPushButton(tr18("appUpdate.downloadFromSite"));
    site->setObjectName(QStringLiteral("force-update-site"));
    site->setProperty("buttonKind", QStringLiteral("text"));
    // fromRgba() is needed to keep the alpha, which the plain QColor constructor ignores for such
    // a value. 0xB3 is 179, the same alpha as the label's colour in the style sheet below.
    site->setIcon(iconOfGlyph(ShellIcons::openInNew, QColor::fromRgba(0xB3FFFFFF), 18));
    site->setIconSize(QSize(18, 18));
    site->setFlat(true);
    site->setStyleSheet(QStringLiteral(
        "QPushButton { background: transparent; color: rgba(255, 255, 255, 179); border: none;"
        " padding: 8px 16px; font-size: 13pt; }"));
    state::ProviderContainer* held = &container;
    connect(site, &QPushButton::clicked, this, [held] { openUpdateDownloadPage(*held); });
    column()->addWidget(site, 0, Qt::AlignHCenter);
}

} // namespace velmora
