/*
 * Walks the user through restoring a backup in one modal window: pick a zip file, preview its
 * manifest, type a password if it is sealed, run the restore, read the report. Each step builds a
 * fresh page and hands it to setPhase, which swaps the page, title and action buttons together.
 * The slow steps are coroutines, runPick and runRestore, which hold a copy of the shared alive
 * flag and test it before touching the dialog after an await. The picked bytes stay in m_preview
 * from the preview until startOver, so a wrong password leads back to the preview without picking
 * the file again.
 */
#include "presentation/dialogs/restore/restore_dialog.h"

#include "core/network/error_text.h"
#include "data/models/backup/backup_exceptions.h"
#include "data/providers/backup/backup_service_provider.h"
#include "data/providers/planner/personal_plans_provider.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/sync/active_sync_engine_provider.h"
#include "data/services/backup/backup_archive.h"
#include "data/services/backup/backup_service.h"
#include "data/services/sync/sync_engine_service.h"
#include "i18n/app_locale.h"
#include "i18n/date_skeleton.h"
#include "i18n/error_texts.h"
#include "i18n/locale_settings.h"
#include "presentation/dialogs/backup/backup_widgets.h"
#include "presentation/dialogs/dialog_leave.h"
#include "presentation/dialogs/dialog_task.h"
#include "presentation/services/export/export_delivery.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/icon_label.h"

#include "core/async/release_off_thread.h"
#include "core/async/run_off_thread.h"
#include "core/platform_errors.h"
#include "core/state/provider_container.h"

#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {
// Material icons "insert_drive_file" and "restore".
constexpr char32_t kFileGlyph = 0xE24D;
constexpr char32_t kRestoreGlyph = 0xE8B3;
} // namespace

namespace {

constexpr char32_t kFolderOpen = 0xE2C8;
// At most this many skipped items are named in the report, and the rest are only counted.
constexpr int kShownSkipped = 5;

// Stands in for the name of a skipped item that has none. The switch has no default, and a plan
// leaves it to reach the shared return at the end.
QString unreadableText(BackupKind kind)
{
    switch (kind) {
    case BackupKind::strategy:
        return backupText("restore.unreadable.strategy");
    case BackupKind::template_:
        return backupText("restore.unreadable.template");
    case BackupKind::strategyFolder:
    case BackupKind::templateFolder:
        return backupText("restore.unreadable.folder");
    case BackupKind::plan:
        break;
    }
    return backupText("restore.unreadable.plan");
}

QVBoxLayout* pageColumn(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}

// The text is cut to 330 pixels, measured with the font the label has before it joins a page. The
// tooltip keeps the full name.
QLabel* elidedLine(const QString& text)
{
    auto* line = new QLabel;
    line->setText(line->fontMetrics().elidedText(text, Qt::ElideRight, 330));
    line->setToolTip(text);
    return line;
}

} // namespace

// Buffers under 1 MiB (1,048,576 bytes) are freed right here, since handing them to a worker gains
// little. A buffer still shared with another QByteArray is not detached: dropping this reference
// frees nothing, and the last holder deals with it.
PickedBackupFile::~PickedBackupFile()
{
    constexpr qsizetype kFreedHere = qsizetype(1) << 20;
    if (bytes.size() >= kFreedHere && bytes.isDetached())
        releaseOffThread(std::move(bytes));
}

// Coroutine behind the default picker. Failures of the read leave through the final co_await and
// reach the caller, here runPick, which turns them into text.
Task<std::optional<PickedBackupFile>> pickBackupFile(QWidget* parent)
{
    auto* dialog = new QFileDialog(parent, backupText("restore.selectBackupFile"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("*.zip"));
    // Where backups are saved, not the folder the application was started in.
    if (const std::optional<QString> downloads = platformDownloadsDirectory())
        dialog->setDirectory(*downloads);
    // The dialog deletes itself on close, so it is reached through a guarded pointer once the
    // await is over. A cancelled dialog, a destroyed one and an empty selection all count as no
    // file.
    QPointer<QFileDialog> guard(dialog);
    const int result = co_await openDialog(*dialog);
    if (result != QDialog::Accepted || !guard || guard->selectedFiles().isEmpty())
        co_return std::nullopt;
    const QString path = guard->selectedFiles().front();
    Task<PickedBackupFile> reading = readBackupFile(path);
    co_return co_await reading;
}

// The path is moved into the worker's call, so the caller's string need not outlive the read.
// Exceptions thrown in the lambda surface where the task is awaited.
Task<PickedBackupFile> readBackupFile(QString path)
{
    return runOffThread(
        [](const QString& chosen) {
            QFile file(chosen);
            // Checked before opening, so an oversized file is turned down without loading any of
            // it.
            if (file.size() > kMaxBackupFileBytes)
                throw BackupFormatException(BackupProblem::notABackup);
            if (!file.open(QIODevice::ReadOnly))
                throw StateError(QStringLiteral("Could not read ") + chosen);
            // Asks for one byte more than the limit. If the file grew after the size check, the
            // result is longer than the limit and is refused below, instead of being cut to the
            // limit and passed on as if complete.
            PickedBackupFile picked { file.read(kMaxBackupFileBytes + 1),
                QFileInfo(chosen).fileName() };
            if (picked.bytes.size() > kMaxBackupFileBytes)
                throw BackupFormatException(BackupProblem::notABackup);
            // The file dialog keeps no temporary copies here, so there is nothing to clean up.
            return picked;
        },
        std::move(path));
}

// Date and time are formatted separately and joined by a space, so the date comes first in every
// language.
QString restoreCreatedText(const DateTime& at, QStringView languageCode)
{
    const DateTime local = at.toLocal();
    return i18n::formatDateSkeleton(local, u"yMMMd", languageCode) + QLatin1Char(' ')
        + i18n::formatDateSkeleton(local, u"jm", languageCode);
}

// Rethrows the stored exception to get its type back, so the pointer must not be null. Only the
// three known format problems have their own text; any other exception, even one not derived from
// std::exception, falls through to the general error text.
QString describeRestoreError(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const BackupFormatException& format) {
        switch (format.problem()) {
        case BackupProblem::notABackup:
            return backupText("restore.notABackup");
        case BackupProblem::newerFormat:
            return backupText("restore.newerFormat");
        case BackupProblem::damaged:
            return backupText("restore.damaged");
        }
    } catch (...) {
    }
    return userErrorText(error);
}

// Touches only the container, not a dialog, so runRestore can call it after the window is gone.
// The sync is skipped both when the provider has no value yet and when its value is a null engine.
void refreshLibraryAfterRestore(state::ProviderContainer& container)
{
    container.invalidate(strategiesMetadataCacheProvider);
    container.invalidate(templatesMetadataCacheProvider);
    container.invalidate(strategyGroupsCacheProvider);
    container.invalidate(templateGroupsCacheProvider);
    container.invalidate(personalPlansProvider);
    const auto state = container.read(activeSyncEngineProvider);
    if (!state.value() || !*state.value())
        return;
    // Started and left to run; its outcome is of no concern here.
    (*state.value())->performManualSync().then([](const Task<SyncResult>&) {});
}

RestoreDialog::RestoreDialog(
    state::ProviderContainer& container, BackupFilePicker picker, QWidget* parent)
    : QDialog(parent)
    , m_container(&container)
    , m_picker(std::move(picker))
{
    setObjectName(QStringLiteral("RestoreDialog"));
    setModal(true);
    // The default picker needs this dialog as its parent, so it can only be made here and not by
    // the caller.
    if (!m_picker)
        m_picker = [this] { return pickBackupFile(this); };
    const BackupDialogParts parts = buildBackupDialogParts(this, 440);
    m_title = parts.title;
    m_pages = parts.pages;
    m_actions = parts.actions;
    // One field serves the whole life of the dialog. It starts as a hidden child of the dialog and
    // moves into a preview page only while a sealed backup is shown. Typing clears the last error,
    // and submitting acts like the restore button.
    m_password = new BackupPasswordField(backupText("general.password"), this);
    m_password->hide();
    m_password->onChanged([this] { m_password->setError({}); });
    m_password->onSubmitted([this] { restoreNow(); });
    // Must come after the title, pages, actions and password field are set, because setPhase uses
    // all four.
    showPicking();
    // Escape and the close button close as the page's own way out does (the preview closes with
    // nothing restored); nothing while restoring.
    setDialogLeave(*this,
        { .busy = [this] { return m_phase == Phase::working; },
            .leave
            = [this] { done(m_phase == Phase::done ? QDialog::Accepted : QDialog::Rejected); } });
}

// Clears the flag that running coroutines share. They own copies of the pointer, so they can still
// read it after the dialog's members are destroyed.
RestoreDialog::~RestoreDialog()
{
    *m_alive = false;
}

// The dialog deletes itself on close, so the caller keeps no pointer to it. The task ends when the
// window closes and does not tell whether anything was restored.
Task<void> RestoreDialog::show(
    state::ProviderContainer& container, QWidget* parent, BackupFilePicker picker)
{
    auto* dialog = new RestoreDialog(container, std::move(picker), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await openDialog(*dialog);
}

QString RestoreDialog::title() const
{
    return m_title->text();
}

QWidget* RestoreDialog::page() const
{
    return m_page;
}

bool RestoreDialog::stillShown() const
{
    return *m_alive && isVisible();
}

// The single place where the phase changes, which keeps page, title and buttons in step. It takes
// a page already built and resets m_pick, so showPicking stores its button only after this call.
void RestoreDialog::setPhase(Phase phase, QWidget* page)
{
    m_phase = phase;
    // The password field outlives the pages that show it.
    if (m_password->parentWidget() != this) {
        // Moved back to the dialog before the old page is deleted; as a child of that page it
        // would be destroyed with it and leave m_password dangling.
        m_password->hide();
        m_password->setParent(this);
    }
    if (m_page)
        m_page->deleteLater();
    m_page = page;
    m_pick = nullptr;
    // restoreNow stores the new progress view just before the working phase, so it is kept then.
    // In any other phase the view goes away with its page and the pointer must not outlive it.
    m_progress = phase == Phase::working ? m_progress : nullptr;
    m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);

    clearBackupActions(m_actions);
    // Hands back the button so that a case can adjust it further, as the restore button does with
    // its icon. A null kind is passed on as it is.
    const auto add = [&](const char* key, const char* kind, auto onClick) {
        QPushButton* button = addBackupAction(m_actions, backupText(key), kind);
        QObject::connect(button, &QPushButton::clicked, this, onClick);
        return button;
    };
    switch (phase) {
    case Phase::picking:
        m_title->setText(backupText("restore.title"));
        add("general.cancel", "text", [this] { done(QDialog::Rejected); });
        break;
    case Phase::preview:
        m_title->setText(backupText("restore.backupPreview"));
        add("general.back", "text", [this] { startOver(); });
        add("restore.restoreNow", "filled", [this] {
            restoreNow();
        })->setIcon(iconOfGlyph(kRestoreGlyph, currentTheme().scheme.onPrimary, 18));
        break;
    case Phase::working:
        m_title->setText(backupText("restore.restoring"));
        break;
    case Phase::done:
        m_title->setText(backupText("restore.restoreComplete"));
        add("general.done", nullptr, [this] { done(QDialog::Accepted); });
        break;
    case Phase::failed:
        m_title->setText(backupText("restore.restoreFailed"));
        add("general.close", "text", [this] { done(QDialog::Rejected); });
        add("general.tryAgain", nullptr, [this] { startOver(); });
        break;
    }
}

void RestoreDialog::showPicking()
{
    auto* page = new QWidget;
    auto* column = pageColumn(page);
    auto* icon = new IconLabel(kFolderOpen, 64, page);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* description = new QLabel(backupText("restore.selectFileDesc"), page);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignCenter);
    column->addWidget(description);
    auto* pick = new QPushButton(backupText("restore.selectBackupFile"), page);
    pick->setProperty("buttonKind", QStringLiteral("filled"));
    // startOver can be called while a pick is still running. The new page's button then starts
    // disabled, and runPick enables it when the pick ends.
    pick->setEnabled(!m_picking);
    pick->setIcon(iconOfGlyph(kFileGlyph, currentTheme().scheme.onPrimary, 18));
    QObject::connect(pick, &QPushButton::clicked, this, [this] { pickFile(); });
    column->addWidget(pick, 0, Qt::AlignHCenter);
    column->addStretch(1);
    setPhase(Phase::picking, page);
    m_pick = pick;
}

// Wipes the typed password and its error as well as the preview, so nothing from the old file
// carries over to the next one.
void RestoreDialog::startOver()
{
    m_password->edit()->clear();
    m_password->setError({});
    m_preview.reset();
    showPicking();
}

// The flag goes up before the coroutine starts, so a second click cannot open a second picker.
// runPick lowers it again.
void RestoreDialog::pickFile()
{
    if (m_picking)
        return;
    m_picking = true;
    if (m_pick)
        m_pick->setEnabled(false);
    runPick();
}

Task<void> RestoreDialog::runPick()
{
    // Copied into the coroutine's frame, because m_alive itself is gone once the dialog is
    // destroyed.
    std::shared_ptr<bool> alive = m_alive;
    std::optional<PickedBackupFile> picked;
    std::optional<QString> failure;
    try {
        picked = co_await m_picker();
    } catch (const BackupFormatException&) {
        // A format problem keeps its specific text, while other failures of the picker, such as an
        // unreadable file, share one message.
        failure = describeRestoreError(std::current_exception());
    } catch (const std::exception&) {
        failure = backupText("restore.couldNotAccessFile");
    }
    if (!*alive)
        co_return;
    std::optional<BackupManifest> manifest;
    // A cancelled pick, a failed one or a hidden dialog skips the listing and goes straight to the
    // clean-up below.
    if (picked && !failure && isVisible()) {
        try {
            // An auto-disposed holder with nobody listening goes after the current step and
            // takes its pending result with it: listened to while the service is awaited.
            const auto keepService
                = m_container->listen(backupServiceProvider, [](const auto&, const auto&) {});
            // Only waited for; the value is not used here. A service that fails to start is thus
            // reported now, before a preview is offered.
            co_await m_container->readFuture(backupServiceProvider);
            // Opening lists the whole archive, up to 2 GiB: on a worker, which hands back only
            // the manifest.
            Task<BackupManifest> listing = runOffThread(
                [](QByteArray bytes) { return BackupReader::open(std::move(bytes))->manifest(); },
                picked->bytes);
            manifest = co_await listing;
        } catch (const std::exception&) {
            failure = describeRestoreError(std::current_exception());
        }
        if (!*alive)
            co_return;
    }
    // Picking again waits for the listing: a second pick meanwhile would race this one.
    m_picking = false;
    // Done before the visibility check, so a dialog hidden meanwhile does not keep a dead button.
    // m_pick is whichever button is current, possibly a newer one than was clicked.
    if (m_pick)
        m_pick->setEnabled(true);
    if (!isVisible())
        co_return;
    if (failure) {
        showFailed(*failure);
        co_return;
    }
    // No failure and no manifest means the user cancelled, so the picking page simply stays.
    if (!manifest)
        co_return;
    m_preview = Preview { std::move(*picked), std::move(*manifest) };
    showPreview();
    if (m_preview->manifest.isSealed())
        m_password->edit()->setFocus();
}

// Needs m_preview to be set. It is shown first after a pick and again after a wrong password, this
// time with an error text; an empty text means no error.
void RestoreDialog::showPreview(const QString& passwordError)
{
    const Preview& preview = *m_preview;
    auto* page = new QWidget;
    auto* column = pageColumn(page);
    auto* name = new QLabel(preview.file.name, page);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(name->font().pointSizeF() * 0.85);
    name->setFont(mono);
    column->addWidget(name);
    column->addWidget(new BackupStatRow(backupText("restore.created"),
        restoreCreatedText(preview.manifest.createdAt(),
            i18n::languageCode(i18n::LocaleSettings::instance().currentLocale()))));
    column->addWidget(
        new BackupStatRow(backupText("restore.appVersion"), preview.manifest.appVersion()));
    for (BackupStatRow* row : backupCountRows(preview.manifest.counts(), true))
        column->addWidget(row);
    column->addWidget(new BackupNotice(BackupTone::info, backupText("restore.importInfo")));
    if (preview.manifest.isSealed()) {
        auto* info = new QLabel(backupText("restore.encryptedBackupInfo"), page);
        info->setWordWrap(true);
        column->addWidget(info);
    }
    column->addStretch(1);
    setPhase(Phase::preview, page);
    // Has to follow setPhase, which would pull the field back out of the page. The stretch is the
    // column's last item, so inserting at count() - 1 puts the field just above it, under the note
    // about encryption.
    if (preview.manifest.isSealed()) {
        m_password->setParent(page);
        column->insertWidget(column->count() - 1, m_password);
        m_password->setError(passwordError);
        m_password->show();
    }
}

void RestoreDialog::showFailed(const QString& message)
{
    auto* page = new QWidget;
    auto* column = pageColumn(page);
    column->addWidget(new BackupNotice(BackupTone::error, message));
    column->addStretch(1);
    setPhase(Phase::failed, page);
}

void RestoreDialog::restoreNow()
{
    // Enter in the password field and the button both end up here, and only the preview phase may
    // start a restore. A repeated call finds the working phase and does nothing.
    if (m_phase != Phase::preview || !m_preview)
        return;
    // Stays empty for an unsealed backup, which differs from an empty password: a sealed backup
    // with no text typed is stopped here.
    std::optional<QString> password;
    if (m_preview->manifest.isSealed()) {
        if (m_password->text().isEmpty()) {
            m_password->setError(backupText("restore.passwordRequired"));
            return;
        }
        password = m_password->text();
    }
    m_progress = new BackupProgressView(BackupProgress { BackupStep::read, 0, 0 }, true);
    setPhase(Phase::working, m_progress);
    // Passing the bytes shares the buffer with m_preview instead of copying it, so the preview
    // survives for another try.
    runRestore(m_preview->file.bytes, std::move(password));
}

Task<void> RestoreDialog::runRestore(QByteArray bytes, std::optional<QString> password)
{
    std::shared_ptr<bool> alive = m_alive;
    // Kept as a local because the restore may outlast the dialog, and the refresh below still
    // needs the container, which therefore has to outlive the restore.
    state::ProviderContainer* container = m_container;
    std::optional<RestoreReport> report;
    std::optional<QString> failure;
    bool wrongPassword = false;
    // Outcomes are kept and acted on after the try block: nothing returns from inside it.
    try {
        // An auto-disposed holder with nobody listening goes after the current step and takes
        // its pending result with it: listened to while the service is awaited.
        const auto keepService
            = container->listen(backupServiceProvider, [](const auto&, const auto&) {});
        std::shared_ptr<BackupService> service
            = co_await container->readFuture(backupServiceProvider);
        // A named callback: a temporary in an awaited expression is mishandled by GCC 12.
        BackupProgressCallback progress = [this, alive](const BackupProgress& step) {
            if (*alive && isVisible() && m_progress)
                m_progress->setProgress(step);
        };
        QString suffix = backupText("restore.copySuffix");
        report = co_await service->restore(
            std::move(bytes), std::move(suffix), std::move(progress), std::move(password));
    } catch (const BackupPasswordException&) {
        // Kept apart from other failures because it leads back to the preview rather than to the
        // failure page.
        wrongPassword = true;
    } catch (const std::exception&) {
        failure = describeRestoreError(std::current_exception());
    }
    // Comes before the check on the dialog: the items are already restored, so the library must
    // reload even if the window has closed.
    if (report)
        refreshLibraryAfterRestore(*container);
    if (!*alive || !isVisible())
        co_return;
    if (report) {
        showReport(*report);
    } else if (wrongPassword) {
        showPreview(backupText("restore.incorrectPassword"));
        m_password->edit()->setFocus();
    } else {
        showFailed(failure.value_or(QString()));
    }
}

void RestoreDialog::showReport(const RestoreReport& report)
{
    auto* page = new QWidget;
    auto* column = pageColumn(page);
    const int64_t restored = report.restored.total();
    const auto skipped = static_cast<int64_t>(report.skipped.size());
    // Items already present do not count as restored or skipped. With 0 restored and 0 skipped
    // there was nothing new; with 0 and 3 nothing could be restored; with 4 and 2 the success line
    // says 4 and the warning below covers the 2.
    if (restored == 0 && skipped == 0)
        column->addWidget(new BackupNotice(BackupTone::success, backupText("restore.nothingNew")));
    else if (restored == 0)
        column->addWidget(
            new BackupNotice(BackupTone::info, backupText("restore.nothingRestored")));
    else
        column->addWidget(new BackupNotice(BackupTone::success,
            i18n::currentText(
                QStringLiteral("restore.itemsRestoredSuccess"), QString::number(restored))));
    for (BackupStatRow* row : backupCountRows(report.restored))
        column->addWidget(row);
    if (report.alreadyPresent.total() > 0)
        column->addWidget(new BackupStatRow(
            backupText("restore.alreadyHere"), QString::number(report.alreadyPresent.total())));
    if (skipped > 0) {
        std::vector<QWidget*> lines;
        // With 8 skipped items this names 5 and adds a line for the other 3, while the title still
        // says 8. With exactly 5 the extra line is left out.
        for (int64_t i = 0; i < std::min<int64_t>(skipped, kShownSkipped); ++i) {
            const SkippedItem& item = report.skipped[static_cast<std::size_t>(i)];
            lines.push_back(elidedLine(item.name.value_or(unreadableText(item.kind))));
        }
        if (skipped > kShownSkipped)
            lines.push_back(new QLabel(i18n::currentText(
                QStringLiteral("restore.andMore"), QString::number(skipped - kShownSkipped))));
        const QString title = skipped == 1
            ? backupText("restore.notRestoredOne")
            : i18n::currentText(QStringLiteral("restore.notRestored"), QString::number(skipped));
        column->addWidget(new BackupNotice(BackupTone::warning, title, {}, std::move(lines)));
    }
    column->addStretch(1);
    setPhase(Phase::done, page);
}

} // namespace velmora
