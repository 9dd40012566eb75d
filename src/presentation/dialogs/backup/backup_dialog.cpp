#include "presentation/dialogs/backup/backup_dialog.h"

#include "core/network/error_text.h"
#include "data/models/backup/backup_exceptions.h"
#include "data/providers/backup/backup_service_provider.h"
#include "data/services/backup/backup_service.h"
#include "presentation/dialogs/backup/backup_widgets.h"
#include "presentation/dialogs/dialog_leave.h"
#include "presentation/dialogs/dialog_task.h"
#include "presentation/services/export/export_delivery.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/tap_row.h"

#include "core/async/release_off_thread.h"
#include "core/platform_errors.h"
#include "core/state/provider_container.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace velmora {

namespace {
// Material icon "backup".
constexpr char32_t kBackupGlyph = 0xE864;
} // namespace

namespace {

// Material icons of the templates and plans kinds.
constexpr char32_t kTemplatesIcon = 0xE871;
constexpr char32_t kPlansIcon = 0xE616;

// A check box, its icon and its subtitle beneath.
QWidget* withSubtitle(QWidget* row, QBoxLayout* line, const QString& subtitle)
{
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    column->addLayout(line);
    auto* small = new QLabel(subtitle, row);
    small->setWordWrap(true);
    small->setContentsMargins(50, 0, 0, 0);
    QFont font = small->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    small->setFont(font);
    column->addWidget(small);
    return row;
}

// A kind to include: its box, its icon and its title (the box's own, so a click on them is a
// click on the box), the subtitle under them.
QWidget* kindRow(QCheckBox* box, char32_t icon, const QString& subtitle)
{
    auto* row = new QWidget;
    box->setIcon(iconOfGlyph(icon, currentTheme().scheme.onSurface, 18));
    box->setIconSize(QSize(18, 18));
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(box);
    line->addStretch(1);
    return withSubtitle(row, line, subtitle);
}

// The password switch: its lock icon and title lead, the switch trails; a tap anywhere on the
// row turns it.
QWidget* switchRow(QAbstractButton* toggle, const QString& title, const QString& subtitle)
{
    auto* row = new TapRow([toggle] { toggle->toggle(); }, nullptr);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(new IconLabel(ShellIcons::lock, 18, row));
    line->addSpacing(24);
    line->addWidget(new QLabel(title, row), 1);
    toggle->setParent(row);
    line->addWidget(toggle);
    return withSubtitle(row, line, subtitle);
}

} // namespace

Task<QString> saveToDownloads(
    QWidget* context, QByteArray bytes, QString mimeType, QString fileName)
{
    // The notice stands on the window under the dialog: there it leaves the dialog's own buttons
    // free and outlives "Done". A dialog without one shows it itself.
    QWidget* over = context && context->parentWidget() ? context->parentWidget() : context;
    return deliverExportBytes(over, std::move(bytes), std::move(fileName), std::move(mimeType));
}

BackupDialog::BackupDialog(state::ProviderContainer& container, BackupSaver saver, QWidget* parent)
    : QDialog(parent)
    , m_container(&container)
    , m_saver(std::move(saver))
{
    setObjectName(QStringLiteral("BackupDialog"));
    setModal(true);
    const BackupDialogParts parts = buildBackupDialogParts(this, 360);
    m_title = parts.title;
    m_pages = parts.pages;
    m_actions = parts.actions;
    m_choosing = buildChoosing();
    m_pages->addWidget(m_choosing);
    setPhase(Phase::choosing);
    // Escape and the close button close as the page's Cancel, Close or Done does; nothing while
    // the backup is made or saved.
    setDialogLeave(*this,
        { .busy = [this] { return m_phase == Phase::working || m_saving; },
            .leave
            = [this] { done(m_phase == Phase::done ? QDialog::Accepted : QDialog::Rejected); } });
}

BackupDialog::~BackupDialog()
{
    *m_alive = false;
    // The made archive may run to hundreds of MiB, whose freeing would hold the window.
    if (m_file)
        releaseOffThread(std::move(m_file->bytes));
}

Task<void> BackupDialog::show(
    state::ProviderContainer& container, QWidget* parent, BackupSaver saver)
{
    auto* dialog = new BackupDialog(container, std::move(saver), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await openDialog(*dialog);
}

QWidget* BackupDialog::buildChoosing()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    m_noticeSlot = new QVBoxLayout;
    column->addLayout(m_noticeSlot);
    column->addWidget(new QLabel(backupText("backup.selectWhatToInclude"), page));
    const auto addKind = [&](const char* title, char32_t icon, const char* subtitle,
                             bool BackupSelection::*field) {
        auto* box = new QCheckBox(backupText(title), page);
        box->setChecked(m_selection.*field);
        QObject::connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            BackupSelection next = m_selection;
            next.*field = on;
            setSelection(next);
        });
        column->addWidget(kindRow(box, icon, backupText(subtitle)));
    };
    addKind("backup.strategies", ShellIcons::sports, "backup.strategiesDesc",
        &BackupSelection::strategies);
    addKind(
        "backup.templates", kTemplatesIcon, "backup.templatesDesc", &BackupSelection::templates);
    addKind("backup.plans", kPlansIcon, "backup.plansDesc", &BackupSelection::plans);
    auto* divider = new QFrame(page);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    m_encrypt = new ToggleSwitch(page);
    m_encrypt->setText(backupText("backup.protectPassword"));
    m_encrypt->setAccessibleName(m_encrypt->text());
    column->addWidget(switchRow(
        m_encrypt, backupText("backup.protectPassword"), backupText("backup.encryptData")));
    QObject::connect(
        m_encrypt, &QAbstractButton::toggled, this, [this](bool on) { switchEncryption(on); });

    m_passwordBlock = new QWidget(page);
    auto* passwords = new QVBoxLayout(m_passwordBlock);
    passwords->setContentsMargins(0, 0, 0, 0);
    m_password = new BackupPasswordField(backupText("backup.enterPassword"), m_passwordBlock);
    m_password->onChanged([this] { m_password->setError({}); });
    m_password->onSubmitted([this] { m_confirm->edit()->setFocus(); });
    passwords->addWidget(m_password);
    m_confirm = new BackupPasswordField(backupText("backup.confirmPassword"), m_passwordBlock);
    m_confirm->onChanged([this] { m_confirm->setError({}); });
    m_confirm->onSubmitted([this] { startBackup(); });
    passwords->addWidget(m_confirm);
    passwords->addWidget(
        new BackupNotice(BackupTone::warning, backupText("backup.passwordReminder")));
    m_passwordBlock->hide();
    column->addWidget(m_passwordBlock);
    column->addStretch(1);
    return page;
}

QString BackupDialog::title() const
{
    return m_title->text();
}

BackupNotice* BackupDialog::notice() const
{
    if (m_phase == Phase::choosing)
        return m_notice;
    return m_otherPage ? m_otherPage->findChild<BackupNotice*>() : nullptr;
}

bool BackupDialog::stillShown() const
{
    return *m_alive && isVisible();
}

void BackupDialog::setNotice(const QString& text)
{
    if (m_notice) {
        m_notice->deleteLater();
        m_notice->hide();
        m_notice = nullptr;
    }
    if (text.isEmpty())
        return;
    m_notice = new BackupNotice(BackupTone::info, text);
    m_noticeSlot->addWidget(m_notice);
    m_notice->show();
}

void BackupDialog::setSelection(BackupSelection selection)
{
    m_selection = selection;
    setNotice({});
}

void BackupDialog::switchEncryption(bool on)
{
    m_password->setError({});
    m_confirm->setError({});
    m_passwordBlock->setVisible(on);
    if (on)
        m_password->edit()->setFocus();
}

bool BackupDialog::validatePasswords()
{
    const QString password = m_password->text();
    QString passwordError;
    QString confirmError;
    if (password.isEmpty())
        passwordError = backupText("backup.passwordRequiredEncryption");
    else if (password.size() < 8)
        passwordError = backupText("backup.passwordMinLength");
    else if (m_confirm->text() != password)
        confirmError = backupText("backup.passwordsDontMatch");
    m_password->setError(passwordError);
    m_confirm->setError(confirmError);
    return passwordError.isEmpty() && confirmError.isEmpty();
}

void BackupDialog::setPhase(Phase phase)
{
    m_phase = phase;
    if (m_otherPage && phase == Phase::choosing) {
        m_otherPage->deleteLater();
        m_otherPage = nullptr;
        m_progress = nullptr;
    }
    m_saveAgain = nullptr;
    clearBackupActions(m_actions);
    const auto add = [&](const char* key, const char* kind, auto onClick) {
        QPushButton* button = addBackupAction(m_actions, backupText(key), kind);
        QObject::connect(button, &QPushButton::clicked, this, onClick);
        return button;
    };
    switch (phase) {
    case Phase::choosing:
        m_title->setText(backupText("backup.createBackup"));
        m_pages->setCurrentWidget(m_choosing);
        add("general.cancel", "text", [this] { done(QDialog::Rejected); });
        add("backup.createBackup", "filled", [this] {
            startBackup();
        })->setIcon(iconOfGlyph(kBackupGlyph, currentTheme().scheme.onPrimary, 18));
        break;
    case Phase::working:
        m_title->setText(backupText("backup.creatingBackup"));
        break;
    case Phase::done:
        m_title->setText(backupText("backup.backupComplete"));
        m_saveAgain = add("backup.saveAgain", "text", [this] { saveFile(); });
        add("general.done", nullptr, [this] { done(QDialog::Accepted); });
        break;
    case Phase::failed:
        m_title->setText(backupText("backup.backupFailed"));
        add("general.close", "text", [this] { done(QDialog::Rejected); });
        add("general.tryAgain", nullptr, [this] { setPhase(Phase::choosing); });
        break;
    }
}

void BackupDialog::startBackup()
{
    if (m_phase != Phase::choosing)
        return;
    if (m_selection.isEmpty()) {
        setNotice(backupText("backup.selectItemType"));
        return;
    }
    std::optional<QString> password;
    if (m_encrypt->isChecked()) {
        if (!validatePasswords())
            return;
        password = m_password->text();
    }
    setNotice({});
    auto* progress = new BackupProgressView(BackupProgress { BackupStep::gather, 0, 0 }, false);
    showPage(progress);
    m_progress = progress;
    setPhase(Phase::working);
    run(m_selection, std::move(password));
}

Task<void> BackupDialog::run(BackupSelection selection, std::optional<QString> password)
{
    std::shared_ptr<bool> alive = m_alive;
    std::optional<BackupFile> file;
    std::optional<QString> failure;
    bool nothing = false;
    // Outcomes are kept and acted on after the try block: nothing returns from inside it.
    try {
        // An auto-disposed holder with nobody listening goes after the current step and takes
        // its pending result with it: listened to while the service is awaited.
        const auto keepService
            = m_container->listen(backupServiceProvider, [](const auto&, const auto&) {});
        std::shared_ptr<BackupService> service
            = co_await m_container->readFuture(backupServiceProvider);
        // A named callback: a temporary in an awaited expression is mishandled by GCC 12.
        BackupProgressCallback progress = [this, alive](const BackupProgress& step) {
            if (*alive && isVisible() && m_progress)
                m_progress->setProgress(step);
        };
        file = co_await service->create(selection, std::move(progress), std::move(password));
    } catch (const BackupNothingToSaveException&) {
        nothing = true;
    } catch (...) {
        failure = userErrorText(std::current_exception());
    }
    if (!*alive || !isVisible())
        co_return;
    if (file) {
        showDone(std::move(*file));
    } else if (nothing) {
        setPhase(Phase::choosing);
        setNotice(backupText("backup.nothingToBackUp"));
    } else {
        showFailed(failure.value_or(QString()));
    }
}

void BackupDialog::showDone(BackupFile file)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new BackupNotice(
        BackupTone::success, backupText("backup.backupCreatedSuccess"), file.fileName));
    for (BackupStatRow* row : backupCountRows(file.counts, true))
        column->addWidget(row);
    column->addWidget(
        new BackupStatRow(backupText("backup.size"), backupSizeText(file.bytes.size())));
    column->addWidget(new BackupStatRow(backupText("backup.encrypted"),
        backupText(file.isEncrypted ? "general.yes" : "general.no")));
    column->addStretch(1);
    showPage(page);
    m_file = std::move(file);
    setPhase(Phase::done);
    saveFile();
}

void BackupDialog::showPage(QWidget* page)
{
    if (m_otherPage)
        m_otherPage->deleteLater();
    m_progress = nullptr;
    m_otherPage = page;
    m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
}

void BackupDialog::showFailed(const QString& detail)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(
        new BackupNotice(BackupTone::error, backupText("backup.unknownError"), detail));
    column->addStretch(1);
    showPage(page);
    setPhase(Phase::failed);
}

void BackupDialog::saveFile()
{
    if (m_saving || !m_file || !m_saver)
        return;
    m_saving = true;
    if (m_saveAgain)
        m_saveAgain->setEnabled(false);
    const std::shared_ptr<bool> alive = m_alive;
    m_saver(this, m_file->bytes, QStringLiteral("application/zip"), m_file->fileName)
        .then([this, alive](const Task<QString>& saved) {
            if (!*alive)
                return;
            m_saving = false;
            if (m_saveAgain)
                m_saveAgain->setEnabled(true);
            if (!saved.hasError()) {
                // The page names the file as it lies in the folder (" (2)" when the name was
                // taken).
                if (BackupNotice* done = notice(); done && m_phase == Phase::done)
                    done->setDetail(QFileInfo(saved.result()).fileName());
                return;
            }
            QString text;
            try {
                saved.result();
            } catch (...) {
                text = userErrorText(std::current_exception());
            }
            showAppSnackBar(this, AppSnackKind::error,
                backupText("backup.backupFailedError") + QStringLiteral(": ") + text);
        });
}

} // namespace velmora
