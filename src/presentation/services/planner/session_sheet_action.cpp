#include "presentation/services/planner/session_sheet_action.h"

#include "core/network/error_text.h"
#include "presentation/dialogs/export/session_sheet_dialogs.h"
#include "presentation/services/export/export_delivery.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/foundation/app_snack_bar.h"

#include "data/providers/planner/session_sheet_providers.h"
#include "data/providers/sharing/share_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/document_services.h"
#include "data/repositories/box/box_sharing_repositories.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/sharing/cloud_share_service.h"
#include "data/services/sharing/owned_share_service.h"
#include "domain/planning/plan_labels.h"

#include "core/async/scheduler.h"
#include "core/errors/storage_exceptions.h"
#include "core/state/future_provider.h"
#include "core/state/provider_container.h"
#include "core/text.h"

#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

namespace velmora {
namespace {

// The user's own share records and their links from this device, and the user's list of links:
// none without a connection (the search is unchecked), empty when signed out.
class LibrarySheetLinkSource final : public SheetLinkSource {
public:
    explicit LibrarySheetLinkSource(state::Ref ref)
        : m_ref(std::move(ref))
    {
    }
    Task<std::vector<OwnedShare>> owned() override
    {
        const std::shared_ptr<StorageRepository> storage
            = co_await m_ref.readFuture(roleAwareStorageRepositoryProvider);
        if (!storage || !storage->isInitialized())
            co_return std::vector<OwnedShare> {};
        co_return co_await storage->ownedShares().getAllOwnedShares();
    }
    Task<std::optional<std::vector<ShareInfo>>> listed() override
    {
        // Through the user's list of links, so that a signed-out user has an empty list (no
        // links to look for, nothing unchecked) and a reload under way is joined.
        const state::Ref ref = m_ref;
        try {
            Task<void> refreshing = ref.notifier(sharesProvider)->refresh();
            co_await refreshing;
        } catch (const std::exception&) {
            co_return std::nullopt;
        }
        const state::AsyncValue<ShareState> state = ref.read(sharesProvider);
        if (!state.hasValue() || state.value()->error)
            co_return std::nullopt;
        co_return state.value()->known;
    }
    Task<DateTime> now() override
    {
        // Expiry is the backend's: its clock, as far as it can be read.
        const std::shared_ptr<CloudShareService> shares = m_ref.read(cloudShareServiceProvider);
        int64_t offset = 0;
        if (shares) {
            Task<int64_t> reading = shares->getServerTimeOffset();
            offset = co_await reading;
        }
        co_return DateTime::now().addMicroseconds(offset);
    }
    Task<std::optional<QString>> urlOf(OwnedShare share) override
    {
        const std::shared_ptr<OwnedShareService> service = m_ref.read(ownedShareServiceProvider);
        if (!service)
            co_return std::nullopt;
        co_return co_await service->shareUrlOf(std::move(share));
    }

private:
    state::Ref m_ref;
};

struct Prepared {
    SheetLinks links;
    SessionSheet sheet;
};

QString sheetFailureText(std::exception_ptr failure)
{
    return userErrorText(failure);
}

// Shows `text` once no message is showing over `window`, waiting for each in turn to go; their
// own close callbacks stay theirs.
void tellWhenNoMessage(AppSnack snack, QPointer<QWidget> window, QString text)
{
    SnackBar* showing = window ? AppSnack::current(window) : nullptr;
    if (!showing) {
        snack.show(AppSnackKind::info, text);
        return;
    }
    QObject::connect(showing, &QObject::destroyed, [snack, window, text] {
        Scheduler::current().singleShot(Scheduler::Milliseconds { 0 },
            [snack, window, text] { tellWhenNoMessage(snack, window, text); });
    });
}

// Shows `text` after the delivery's own message (with its "Open Folder"), however it goes: at
// once when it times out or its action is pressed, after any message that replaced it.
void tellAfterTheDelivery(AppSnack snack, QPointer<QWidget> window, QString text)
{
    SnackBar* saved = window ? AppSnack::current(window) : nullptr;
    if (!saved) {
        snack.show(AppSnackKind::info, text);
        return;
    }
    saved->onClosed([snack, window, text](SnackBar::Closed why) {
        if (why == SnackBar::Closed::timeout || why == SnackBar::Closed::action) {
            AppSnack(snack).show(AppSnackKind::info, text);
            return;
        }
        // The message that replaced it exists once this call has returned.
        Scheduler::current().singleShot(Scheduler::Milliseconds { 0 },
            [snack, window, text] { tellWhenNoMessage(snack, window, text); });
    });
}

} // namespace

QString sessionSheetStem(const QString& title)
{
    static const QRegularExpression dropped(
        QStringLiteral("[^\\p{L}\\p{N}\\s-]"), QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression blanks(
        QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString kept = trimText(QString(title).remove(dropped));
    if (kept.isEmpty())
        return QStringLiteral("session_sheet");
    return QStringLiteral("session_") + kept.replace(blanks, QStringLiteral("_"));
}

SessionSheetExporter::PlayLoader playbookLoader(state::ProviderContainer& container)
{
    return [&container](QString id) -> Task<std::optional<Strategy>> {
        const std::shared_ptr<StorageRepository> storage
            = co_await container.readFuture(roleAwareStorageRepositoryProvider);
        if (!storage || !storage->isInitialized())
            throw StorageException(
                QStringLiteral("Storage repository not initialized. Call initialize() first."),
                { .code = QStringLiteral("NOT_INITIALIZED") });
        co_return co_await storage->strategies().getStrategy(std::move(id));
    };
}

const state::Provider<std::shared_ptr<SheetLinkSource>> sheetLinkSourceProvider {
    state::Lifetime::kept,
    [](state::Ref& ref) -> std::shared_ptr<SheetLinkSource> {
        return std::make_shared<LibrarySheetLinkSource>(ref);
    }
};

namespace {

// The member is disposed when unwatched, so it is listened to until its value is in.
template<typename Family>
SessionSheetReader sheetReader(
    state::ProviderContainer& container, const Family& family, const QString& planId)
{
    return [&container, &family, planId]() -> Task<std::optional<SessionSheet>> {
        const auto member = family(planId);
        const auto keep = container.listen(member, [](const auto&, const auto&) {});
        Task<std::optional<SessionSheet>> reading = container.readFuture(member);
        std::optional<SessionSheet> sheet = co_await reading;
        co_return sheet;
    };
}

} // namespace

SessionSheetReader personalSheetReader(state::ProviderContainer& container, const QString& planId)
{
    return sheetReader(container, personalSessionSheetProvider, planId);
}

SessionSheetReader teamSheetReader(state::ProviderContainer& container, const QString& planId)
{
    return sheetReader(container, teamSessionSheetProvider, planId);
}

Task<bool> exportSessionSheet(QWidget* context, state::ProviderContainer& container,
    SessionSheetExporter::PlayLoader loader, SessionSheetReader readSheet)
{
    // Taken now: the dialogs come and go, the messages still reach this window.
    AppSnack snack = AppSnack::of(context);
    const QPointer<QWidget> screen = context;
    const QString preparing = planText(u"planner.sheet.preparing");
    try {
        const std::shared_ptr<SheetLinkSource> source = container.read(sheetLinkSourceProvider);
        std::function<Task<std::optional<Prepared>>()> prepare
            = [readSheet, source]() -> Task<std::optional<Prepared>> {
            const std::optional<SessionSheet> sheet = co_await readSheet();
            if (!sheet)
                co_return std::nullopt;
            SheetLinks links = co_await resolveSheetLinks(sheet->sourceIds(), *source);
            Prepared prepared { std::move(links), *sheet };
            co_return prepared;
        };
        const std::optional<Prepared> prepared
            = co_await ExportProgressDialog::run(context, preparing, std::move(prepare));
        if (!prepared || !screen)
            co_return false;

        SessionSheet sheet = prepared->sheet;
        if (!prepared->links.links.isEmpty()) {
            const std::optional<bool> withCodes
                = co_await SessionSheetLinksDialog::show(screen, prepared->links);
            if (!withCodes || !screen)
                co_return false;
            if (*withCodes)
                sheet = sheet.withLinks(prepared->links.links);
        }

        const std::shared_ptr<const SessionSheetExporter> exporter
            = container.read(sessionSheetExporterProvider);
        std::function<Task<QByteArray>()> write = [exporter, sheet, loader]() -> Task<QByteArray> {
            co_return co_await exporter->exportSheet(sheet, loader);
        };
        const QByteArray bytes
            = co_await ExportProgressDialog::run(screen, preparing, std::move(write));
        if (!screen)
            co_return false;

        const std::shared_ptr<const ExportBytesDeliverer> deliver
            = container.read(exportBytesDelivererProvider);
        const QString filename = sessionSheetStem(sheet.title) + QStringLiteral(".pdf");
        (void)co_await (*deliver)(screen, bytes, QStringLiteral("application/pdf"), filename);
        if (prepared->links.unchecked)
            tellAfterTheDelivery(snack, screen ? screen->window() : nullptr,
                planText(u"planner.sheet.links.unchecked"));
        co_return true;
    } catch (...) {
        snack.show(AppSnackKind::error,
            editorText("planner.sheet.failed",
                { { "error", sheetFailureText(std::current_exception()) } }));
        co_return false;
    }
}

} // namespace velmora
