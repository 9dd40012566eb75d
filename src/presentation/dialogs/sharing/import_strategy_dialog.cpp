/*
 * Takes a strategy link from text to a stored copy, with a paste, a preview and an error body that
 * change places under one lasting header. showEvent or the Import button starts processDeepLink,
 * which sends some kinds of link to another page and decodes the rest into m_decoded; the
 * preview's button then runs importStrategy, which writes the copy and closes with it. rebuild
 * picks the body from m_error and m_decoded, so change the state first and call it after. Both
 * coroutines can outlast the dialog and watch m_alive for that. importStrategyFlow wraps the
 * dialog and opens the editor afterwards.
 */
#include "presentation/dialogs/sharing/import_strategy_dialog.h"

#include "data/providers/strategy/strategies_cache_provider.h"
#include "presentation/widgets/foundation/detached_task.h"

#include "data/models/id_utils.h"
#include "data/providers/storage_providers.h"
#include "data/providers/sync/sync_provider.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_errors.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/sharing/strategy_encoder_service.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/routing/route_location.h"
#include "presentation/services/deep_link_dispatcher.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/sharing/sharing_parts.h"
#include "presentation/widgets/sync/progress_mark.h"

#include "core/analytics/analytics_service.h"
#include "core/json.h"
#include "core/links/app_link.h"
#include "core/network/error_text.h"
#include "core/state/provider_container.h"
#include "domain/analytics/analytics_events.h"
#include "domain/editor/global_object_scale.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace Icons = SharingParts::Icons;

namespace {

constexpr char32_t videoLibrary = 0xE04A;

QWidget* importInfoRow(char32_t icon, const QString& label, const QString& value, QWidget* parent)
{
    const ColorScheme& scheme = currentTheme().scheme;
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(12);
    auto* glyph = new IconLabel(icon, 20, row);
    glyph->setColor(currentTheme().readableInk(scheme.tertiary));
    layout->addWidget(glyph);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(SharingParts::label(label, scheme.onSurfaceVariant, 12, 400, row));
    texts->addWidget(SharingParts::label(value, scheme.onSurface, 14, 500, row));
    layout->addLayout(texts, 1);
    return row;
}

int64_t objectCountOf(const Strategy& play)
{
    return static_cast<int64_t>(play.objects().size());
}

} // namespace

// Text that does not parse still gets the decode step, so its error message comes from the
// decoding and not from here. A cloud share needs both its key and its share id: with a key but an
// empty id it is invalidCloudLink. Kinds that are not named below keep decode.
ImportLinkPlan planImportLink(const QString& text)
{
    const std::optional<AppLink> link = AppLinkParser::tryParse(text);
    if (!link)
        return { ImportLinkPlan::Step::decode, QStringLiteral("unparseable") };
    ImportLinkPlan plan { ImportLinkPlan::Step::decode,
        DeepLinkDispatcher::typeText(link->kind()) };
    if (link->kind() == AppLinkKind::cloudShare)
        plan.step = link->keyB64().isEmpty() || link->shareId().isEmpty()
            ? ImportLinkPlan::Step::invalidCloudLink
            : ImportLinkPlan::Step::openElsewhere;
    else if (link->kind() == AppLinkKind::teamJoin)
        plan.step = ImportLinkPlan::Step::openElsewhere;
    return plan;
}

// A coach with a read-only link is the one refused case; a player gets true for either value of
// canEdit.
bool mayImport(UserRole role, bool canEdit)
{
    return role != UserRole::coach || canEdit;
}

ImportStrategyDialog::ImportStrategyDialog(
    state::ProviderContainer& container, Inputs inputs, QWidget* parent)
    : QWidget(parent)
    , m_container(&container)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("import_strategy_dialog"));
    const AppTheme& theme = currentTheme();
    SharingParts::paintDialogGround(this);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.baseSurface);
    setPalette(palette);
    // The dialog leaves 48 pixels of the window free in each direction and is capped at 600 by
    // 560. A window of 500 by 600 gives 452 by 552; one of 1200 by 800, or no parent at all, gives
    // the full size.
    const QWidget* window = parent ? parent->window() : nullptr;
    const QSize room = window ? window->size() - QSize(48, 48) : QSize(600, 700);
    setFixedWidth(std::min(600, room.width()));
    setFixedHeight(std::min(560, std::min(700, room.height())));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    QWidget* header = SharingParts::dialogHeader(
        Icons::download, SharingParts::text("strategies.importStrategy"),
        [this] { finish(std::nullopt); }, this);
    m_column->addWidget(header);
    rebuild();
}

ImportStrategyDialog::~ImportStrategyDialog()
{
    *m_alive = false;
}

Task<std::optional<Strategy>> ImportStrategyDialog::show(
    QWidget* context, state::ProviderContainer& container, Inputs inputs)
{
    routing::Navigator* navigator = navigatorOf(context);
    if (!navigator)
        co_return std::nullopt;
    // The context is passed as parent so that the constructor can measure its window; the dialog
    // is then detached before the navigator is given it.
    auto* dialog = new ImportStrategyDialog(container, std::move(inputs), context);
    dialog->setParent(nullptr);
    Task<std::any> shown = navigator->showModal(
        routing::Navigator::ModalKind::dialog, QStringLiteral("import-strategy"), dialog, false);
    const std::any result = co_await shown;
    // The pointer form of any_cast gives null instead of throwing when the result is empty, which
    // is how a close without an import ends up as no value.
    if (const auto* copy = std::any_cast<Strategy>(&result))
        co_return *copy;
    co_return std::nullopt;
}

void ImportStrategyDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget can be shown more than once, so m_started lets the link be processed the first time
    // alone. Without an initial link the dialog just waits for input.
    if (m_started || !m_inputs.initialLink)
        return;
    m_started = true;
    // The given link is processed once the dialog is on screen.
    const std::weak_ptr<bool> alive = m_alive;
    const QString link = *m_inputs.initialLink;
    Scheduler::current().addPostFrameCallback([this, alive, link] {
        // The callback runs later, when the dialog may already be gone. m_alive has no other owner
        // than the dialog, so the weak pointer expires with it and is tested before any member is
        // touched.
        if (!alive.expired()) {
            setLinkText(link);
            runDetached(processDeepLink(link));
        }
    });
}

void ImportStrategyDialog::setLinkText(const QString& value)
{
    m_linkText = value;
    // Text equal to the field's is not set again, as that would move the cursor and clear the undo
    // history. The field and the button exist only while the paste body is up, hence the null
    // tests.
    if (m_field && m_field->toPlainText() != value)
        m_field->setPlainText(value);
    if (m_import)
        m_import->setEnabled(!m_isProcessing && !m_linkText.isEmpty());
}

// Ends the dialog's route. The copy travels as a std::any holding exactly a Strategy, the type
// show looks for; with no result the route is popped without a value.
void ImportStrategyDialog::finish(std::optional<Strategy> result)
{
    routing::Navigator* navigator = navigatorOf(this);
    if (!navigator)
        return;
    if (result)
        navigator->popRoute(this, std::any(std::move(*result)));
    else
        navigator->popRoute(this);
}

// The header names no analytics type, so the stage comes in as an int and is cast back; pass
// nothing but ImportStage values.
void ImportStrategyDialog::trackFailure(int stage)
{
    track(analytics::ImportResult(
        analytics::Outcome::failure, static_cast<analytics::ImportStage>(stage)));
}

// The link is taken by value because it has to last across the await, while m_linkText can change
// or go away with the dialog.
Task<void> ImportStrategyDialog::processDeepLink(QString link)
{
    const std::weak_ptr<bool> alive = m_alive;
    // The flag is set and the old error cleared before rebuild, since the new body depends on
    // both: an error left in place would win over the paste body with its busy button.
    m_isProcessing = true;
    m_error.reset();
    rebuild();
    try {
        const ImportLinkPlan plan = planImportLink(link);
        // The attempt is counted before the outcome is known. A link opened elsewhere gets no
        // ImportResult, and a decoded one gets its success only from importStrategy.
        track(analytics::ImportAttempt(plan.linkType));
        if (plan.step == ImportLinkPlan::Step::invalidCloudLink) {
            trackFailure(static_cast<int>(analytics::ImportStage::parse));
            m_error = SharingParts::text("strategies.invalidCloudLink");
            m_isProcessing = false;
            rebuild();
            co_return;
        }
        if (plan.step == ImportLinkPlan::Step::openElsewhere) {
            const std::optional<AppLink> parsed = AppLinkParser::tryParse(link);
            const std::optional<QString> route
                = parsed ? DeepLinkDispatcher::routeFor(*parsed) : std::nullopt;
            // Copied before finish, which may end the dialog and m_inputs with it. The dialog is
            // popped first and the other page opened after that.
            const auto navigate = m_inputs.navigate;
            finish(std::nullopt);
            if (route && navigate)
                navigate(*route);
            co_return;
        }
        const std::shared_ptr<const StrategyEncoderService> encoder
            = m_container->read(strategyEncoderServiceProvider);
        // A pasted link often carries a line break or spaces around it.
        Task<std::pair<Strategy, bool>> decoding = encoder->decodeFromDeepLink(link.trimmed());
        std::pair<Strategy, bool> decoded = co_await decoding;
        if (alive.expired())
            co_return;
        // The right to edit is known only after decoding, so this refusal comes here and not in
        // the plan.
        if (!mayImport(m_inputs.role, decoded.second)) {
            trackFailure(static_cast<int>(analytics::ImportStage::other));
            m_error = SharingParts::text("strategies.coachOnlyEditable");
            m_isProcessing = false;
            rebuild();
            co_return;
        }
        m_decoded = std::move(decoded.first);
        m_canEdit = decoded.second;
        m_isProcessing = false;
        rebuild();
    } catch (...) {
        // Whatever the planning or decoding throws is turned into the error body here; with the
        // dialog gone there is nowhere to show it, so it is dropped.
        if (alive.expired())
            co_return;
        trackFailure(static_cast<int>(analytics::ImportStage::parse));
        m_error = SharingParts::text("strategies.failedToDecode",
            { { QStringLiteral("error"),
                i18n::TextArg(userErrorText(std::current_exception())) } });
        m_isProcessing = false;
        rebuild();
    }
}

Task<void> ImportStrategyDialog::importStrategy()
{
    if (!m_decoded)
        co_return;
    // What the import needs is copied before the first await, so a write under way can finish even
    // if the dialog closes meanwhile. The container is held by reference and has to outlive the
    // write.
    const std::weak_ptr<bool> alive = m_alive;
    AppSnack snack = AppSnack::of(this);
    state::ProviderContainer& container = *m_container;
    const Strategy decoded = *m_decoded;
    const bool canEdit = m_canEdit;
    const bool given = m_inputs.initialLink.has_value();
    try {
        Task<std::shared_ptr<StorageRepository>> opening
            = container.readFuture(roleAwareStorageRepositoryProvider);
        const std::shared_ptr<StorageRepository> storage = co_await opening;
        // Metadata that came with the play is kept, and the keys set below replace ones of the
        // same name; anything but an object is exchanged for an empty one.
        Json metadata
            = decoded.metadata().json().is_object() ? decoded.metadata().json() : Json::object();
        metadata["originalId"] = decoded.id().toStdString();
        metadata["originalName"] = decoded.name().toStdString();
        metadata["isImported"] = true;
        metadata["importedFrom"] = given ? "deeplink" : "qr_code";
        metadata["importedAt"] = DateTime::now().toIso8601().toStdString();
        metadata["canEdit"] = canEdit;
        // The copy gets an id of its own, and the link's id survives as originalId. No search for
        // that id is made here, so importing the same link twice makes two writes.
        Strategy copy = decoded.copyWith(
            { .id = IdUtils::generateStrategyId(), .metadata = JsonMap(std::move(metadata)) });
        // A missing or uninitialised storage takes the same path as a failed write: the catch
        // below shows a snack bar and the preview stays, so the user can press Import again.
        if (!storage || !storage->isInitialized())
            throw storageNotInitializedError();
        Task<QString> writing = storage->strategies().createStrategy(copy);
        co_await writing;
        // Invalidated after the write has finished; done earlier, a reader could fill the cache
        // again without the new copy.
        container.invalidate(strategiesMetadataCacheProvider);
        track(analytics::StrategyCreated(copy.activityId(), analytics::StrategySource::import));
        track(analytics::ImportResult(analytics::Outcome::success, analytics::ImportStage::store));
        // Read before finish moves copy away. A missing or non-numeric scale leaves the current
        // one as it is, and the type test matters because an exception here would report an
        // already stored copy as failed.
        const Json& stored = copy.metadata().json();
        if (stored.contains("global_object_scale") && stored["global_object_scale"].is_number())
            container.notifier(globalObjectScaleProvider)
                ->set(stored["global_object_scale"].get<double>());
        if (!alive.expired())
            finish(std::move(copy));
    } catch (...) {
        const QString failure = userErrorText(std::current_exception());
        trackFailure(static_cast<int>(analytics::ImportStage::store));
        if (!alive.expired())
            snack.showSolid(AppSnackKind::error,
                SharingParts::text("strategies.failedToImportStrategy",
                    { { QStringLiteral("error"), i18n::TextArg(failure) } }));
    }
}

void ImportStrategyDialog::rebuild()
{
    // The old body is hidden and deleted later, not at once, because rebuild can be called from
    // one of its own buttons, as Cancel in the preview does.
    if (m_body) {
        m_column->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    // Both pointers lead into the old body. buildPaste alone sets them again, so they stay null
    // under the preview and the error.
    m_field = nullptr;
    m_import = nullptr;
    if (m_error)
        m_body = buildError();
    else if (!m_decoded)
        m_body = buildPaste();
    else
        m_body = buildPreview();
    m_column->addWidget(m_body, 1);
}

QWidget* ImportStrategyDialog::buildPaste()
{
    const ColorScheme& scheme = currentTheme().scheme;
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(10);
    column->addWidget(SharingParts::label(
        SharingParts::text("strategies.pasteDeepLink"), scheme.onSurface, 15, 600, box));
    column->addWidget(SharingParts::label(
        SharingParts::text("strategies.strategyLink"), scheme.onSurfaceVariant, 12, 500, box));
    m_field = SharingParts::linkField(box);
    m_field->setAccessibleName(SharingParts::text("strategies.strategyLink"));
    m_field->setPlaceholderText(SharingParts::text("strategies.linkPlaceholder"));
    // The field is a new one after each rebuild, so its text comes back from m_linkText. It is set
    // before the signal is connected, which keeps the handler from running for it.
    m_field->setPlainText(m_linkText);
    m_field->setEnabled(!m_isProcessing);
    QObject::connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_field)
            return;
        m_linkText = m_field->toPlainText();
        if (m_import)
            m_import->setEnabled(!m_isProcessing && !m_linkText.isEmpty());
    });
    column->addWidget(m_field, 1);
    QLabel* helper = SharingParts::label(
        SharingParts::text("strategies.linkHelperText"), scheme.onSurfaceVariant, 12, 400);
    column->addWidget(linesLabelLike(helper, 2));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    QPushButton* paste = SharingParts::tonalButton(
        SharingParts::text("general.paste"), ShellIcons::contentPaste, box);
    paste->setEnabled(!m_isProcessing);
    QObject::connect(paste, &QPushButton::clicked, this, [this] {
        const QString clip = QApplication::clipboard()->text();
        if (!clip.isEmpty())
            setLinkText(clip);
    });
    buttons->addWidget(paste, 1);
    m_import = SharingParts::filledButton(
        SharingParts::text("strategies.importLabel"), Icons::download, box);
    // White space alone enables the button; it is trimmed off just before decoding.
    m_import->setEnabled(!m_isProcessing && !m_linkText.isEmpty());
    // While the link is read, a small ring stands in the button in place of its icon and label.
    if (m_isProcessing)
        setButtonBusy(m_import, true, 16, 2);
    QObject::connect(m_import, &QPushButton::clicked, this,
        [this] { runDetached(processDeepLink(m_linkText)); });
    buttons->addWidget(m_import, 1);
    column->addLayout(buttons);
    return box;
}

QWidget* ImportStrategyDialog::buildPreview()
{
    const ColorScheme& scheme = currentTheme().scheme;
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(10);
    auto* check = new IconLabel(ShellIcons::checkCircle, 48, box);
    check->setColor(currentTheme().readableInk(scheme.tertiary));
    column->addWidget(check, 0, Qt::AlignHCenter);
    QLabel* name = SharingParts::label(m_decoded->name(), scheme.onSurface, 18, 700, box);
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    auto* card = new QFrame(box);
    card->setObjectName(QStringLiteral("import_card"));
    card->setStyleSheet(
        QStringLiteral("QFrame#import_card { background: %1; border-radius: 12px; }")
            .arg(scheme.surfaceContainer.name()));
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(16, 8, 16, 8);
    rows->addWidget(importInfoRow(ShellIcons::sportsRugby, SharingParts::text("sharing.objects"),
        SharingParts::text("strategies.objectsCount",
            { { QStringLiteral("count"), i18n::TextArg(objectCountOf(*m_decoded)) } }),
        card));
    rows->addWidget(importInfoRow(videoLibrary, SharingParts::text("sharing.frames"),
        SharingParts::text("strategies.framesCount",
            { { QStringLiteral("count"),
                i18n::TextArg(static_cast<int64_t>(m_decoded->frames().size())) } }),
        card));
    rows->addWidget(importInfoRow(ShellIcons::edit, SharingParts::text("strategies.editPermission"),
        SharingParts::text(m_canEdit ? "strategies.canBeEdited" : "strategies.readOnlyPermission"),
        card));
    // The coach's library is named for a coach and for any editable play, so a player sees
    // playerStrategies only with a read-only link. This is text alone: importStrategy writes to
    // the storage its provider gives.
    rows->addWidget(importInfoRow(ShellIcons::save, SharingParts::text("strategies.willBeSavedTo"),
        SharingParts::text(m_canEdit || m_inputs.role == UserRole::coach
                ? "strategies.coachStrategies"
                : "strategies.playerStrategies"),
        card));
    column->addWidget(card);
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    QPushButton* cancel = SharingParts::outlinedButton(
        SharingParts::text("general.cancel"), 0, box, currentTheme().scheme.onSurface);
    QObject::connect(cancel, &QPushButton::clicked, this, [this] {
        // With a given link there is no paste step to go back to, so Cancel closes. Otherwise
        // dropping m_decoded brings back the paste body, with the link still in m_linkText.
        if (m_inputs.initialLink) {
            finish(std::nullopt);
            return;
        }
        m_decoded.reset();
        m_error.reset();
        rebuild();
    });
    buttons->addWidget(cancel, 1);
    QPushButton* import = SharingParts::filledButton(
        SharingParts::text("strategies.importLabel"), Icons::download, box);
    QObject::connect(
        import, &QPushButton::clicked, this, [this] { runDetached(importStrategy()); });
    buttons->addWidget(import, 1);
    column->addLayout(buttons);
    return box;
}

// Reads m_error without a test, so it may be called only while an error is set, as rebuild does.
// Close ends the dialog; no button leads back to the paste body.
QWidget* ImportStrategyDialog::buildError()
{
    const ColorScheme& scheme = currentTheme().scheme;
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    auto* glyph = new IconLabel(ShellIcons::error, 48, box);
    glyph->setColor(scheme.error);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    QLabel* title = SharingParts::label(
        SharingParts::text("strategies.importFailed"), scheme.error, 18, 700, box);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel* message = SharingParts::label(*m_error, scheme.onSurface, 14, 400, box);
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message);
    QPushButton* close
        = SharingParts::filledButton(SharingParts::text("general.close"), Icons::close, box);
    QObject::connect(close, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
    column->addWidget(close, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

Task<void> importStrategyFlow(routing::AppRouter& router, UserRole role)
{
    routing::AppRouter* at = &router;
    ImportStrategyDialog::Inputs inputs;
    inputs.role = role;
    // The lambda keeps the router's address, so the router has to outlive the dialog.
    inputs.navigate = [at](const QString& location) { at->push(location); };
    QWidget* context = router.navigator();
    Task<std::optional<Strategy>> importing
        = ImportStrategyDialog::show(context, router.container(), std::move(inputs));
    const std::optional<Strategy> imported = co_await importing;
    // The editor gets the id of the stored copy, not the one in the link. After a cancel, or when
    // the link went to another page, no further navigation is made here.
    if (imported)
        at->go(QStringLiteral("/strategy-editor?id=") + routing::encodeComponent(imported->id()));
}

} // namespace velmora
