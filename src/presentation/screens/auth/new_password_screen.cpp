/*
 * Finds out how the data key can be kept, shows the matching form, then replaces the key material
 * and the password. Detection starts once the page is up and ends in applyMode(), which unlocks
 * submit(). submit() derives a key from the new password, has the data key created, re-wrapped or
 * recovered as m_mode asks, and only then sends the password to the backend; a refusal puts the
 * saved key row back. A replacement recovery code travels from recoverViaCode() to submit(), which
 * can show it after a success and after a later failure alike.
 */
#include "presentation/screens/auth/new_password_screen.h"
#include "presentation/theme/rounded_clip.h"

#include "core/async/scheduler.h"
#include "core/date_time.h"
#include "core/json.h"
#include "core/platform_errors.h"
#include "core/text.h"
#include "data/providers/auth_provider.h"
#include "data/providers/network_providers.h"
#include "data/providers/user_role_provider.h"
#include "data/services/auth/auth_service.h"
#include "data/services/auth/password_validation_service.h"
#include "data/services/auth/recovery_code_service.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/device_id_service.h"
#include "presentation/dialogs/dialog_leave.h"
#include "presentation/dialogs/dialog_task.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/auth/auth_page.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/auth/auth_fields.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/sync/progress_mark.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kEncryptionTable = QStringLiteral("user_encryption");
const QString kUserIdColumn = QStringLiteral("user_id");
// The columns of the key row that a restore writes back.
const char* const kKeyColumns[] = { "user_id", "encrypted_dek", "dek_nonce", "kdf_salt",
    "kdf_version", "argon2_memory", "argon2_iterations", "argon2_parallelism", "key_version" };

// A failure this screen states itself; the banner shows the sentence as it is.
struct ScreenFailure {
    QString message;
};

QString base64(const QByteArray& bytes)
{
    // Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(bytes.toBase64());
}

// A bytea column as read back, in the text form it was written in.
Json writtenForm(const Json& value)
{
    if (!value.is_string())
        return value;
    // Postgres returns bytea as hex text. A column written as "AQI=" reads back as "\x4151493d",
    // and decoding the hex gives "AQI=" again. Without this step a restore would store the hex
    // text in place of the base64 text.
    const QString text = QString::fromStdString(value.get<std::string>());
    if (!text.startsWith(QStringLiteral("\\x")))
        return value;
    return QString::fromLatin1(CryptoService::fromPostgresBytea(text)).toStdString();
}

// The key row as it was before this screen touched it, or none when there was none.
Task<std::optional<Json>> readKeyRow(BackendClient& client, QString userId)
{
    // Both parameters matter across the suspension: the user id is held by value in the coroutine,
    // while the client is a reference and must outlive the call.
    const RestResult result = co_await client.from(kEncryptionTable)
                                  .select()
                                  .eq(QStringLiteral("user_id"), userId.toStdString())
                                  .execute();
    if (!result.rows.is_array() || result.rows.empty())
        co_return std::nullopt;
    co_return result.rows.front();
}

// Puts the key row back as `before` held it (removes it when there was none).
Task<void> restoreKeyRow(BackendClient& client, QString userId, std::optional<Json> before)
{
    // No earlier row means that whatever is there now was added during this attempt, so undoing it
    // is a removal.
    if (!before) {
        co_await client.from(kEncryptionTable)
            .remove()
            .eq(QStringLiteral("user_id"), userId.toStdString())
            .execute();
        co_return;
    }
    Json row;
    // Copies only the listed columns, and only those the saved row contains, so a column missing
    // from it is left out instead of being sent as null.
    for (const char* column : kKeyColumns) {
        if (before->contains(column))
            row[column] = writtenForm((*before)[column]);
    }
    // The time is that of the restore, not the one in the saved row.
    row["updated_at"] = DateTime::nowUtc().toIso8601().toStdString();
    const Json rows = Json::array({ row });
    co_await client.from(kEncryptionTable).upsert(rows, kUserIdColumn).execute();
}

} // namespace

NewPasswordScreen::NewPasswordScreen(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
{
    setObjectName(QStringLiteral("NewPasswordScreen"));
    const AppTheme& theme = currentTheme();
    AuthPage page = buildAuthPage(this, browserText("auth.setNewPassword"));
    m_cancel = authButton(browserText("general.cancel"), AuthButtonKind::text, page.bar);
    QObject::connect(m_cancel, &QPushButton::clicked, this, [this] { runDetached(cancel()); });
    page.barLine->addWidget(m_cancel);
    m_views = new QStackedWidget(page.body);
    page.column->addWidget(m_views);

    // Page 0 is the waiting view and page 1 the form. showMode() relies on this order, both to
    // switch pages and to find the card's parent.
    m_views->addWidget(authWaitingView(m_views));

    auto* form = new QWidget(m_views);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(
        authIcon(AuthIcons::lockReset, 56, theme.scheme.primary, form), 0, Qt::AlignHCenter);
    column->addWidget(
        authText(browserText("auth.createNewPassword"), theme.texts.headlineSmall, form, true));
    // An empty place that keeps the card's position under the heading; the card itself is built by
    // showMode() once the mode is known.
    m_cardSlot = new QVBoxLayout;
    m_cardSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_cardSlot);
    m_banner = new AuthErrorBanner(form);
    // The monostate value stands for "no error" and clears the banner.
    m_banner->setOnDismiss([this] { m_banner->setError(std::monostate {}); });
    column->addWidget(m_banner);

    m_codeBox = new QWidget(form);
    auto* codeColumn = new QVBoxLayout(m_codeBox);
    codeColumn->setContentsMargins(0, 0, 0, 0);
    codeColumn->setSpacing(4);
    auto* codeLabel = new QLabel(browserText("auth.recoveryCodeLabel"), m_codeBox);
    codeLabel->setFont(theme.texts.labelLarge.font());
    codeColumn->addWidget(codeLabel);
    m_code = new QPlainTextEdit(m_codeBox);
    m_code->setObjectName(QStringLiteral("recoveryCodeField"));
    m_code->setPlaceholderText(browserText("auth.recoveryPhraseHint"));
    m_code->setAccessibleName(browserText("auth.recoveryCodeLabel"));
    // A plain text edit would otherwise insert a tab character and trap keyboard users in the
    // field.
    m_code->setTabChangesFocus(true);
    m_code->setFixedHeight(72);
    // The key in front of the phrase, as the other fields carry their icons.
    auto* codeRow = new QHBoxLayout;
    codeRow->setSpacing(8);
    IconLabel* codeIcon = authIcon(AuthIcons::key, 20, theme.scheme.onSurfaceVariant, m_codeBox);
    codeIcon->setObjectName(QStringLiteral("recoveryCodeIcon"));
    codeRow->addWidget(codeIcon, 0, Qt::AlignTop);
    codeRow->addWidget(m_code, 1);
    codeColumn->addLayout(codeRow);
    m_codeError = authfields::errorLine(m_codeBox);
    codeColumn->addWidget(m_codeError);
    column->addWidget(m_codeBox);

    // The submit handler below reads m_confirm only when Enter is pressed, by which time it is
    // assigned, although that field is created after this one.
    m_password = new PasswordField(
        { .label = browserText("auth.newPassword"),
            .validator = [](const QString& value) -> std::optional<QString> {
                const QString trimmed = trimText(value);
                if (trimmed.isEmpty())
                    return browserText("auth.passwordRequired");
                // Counts UTF-16 units after trimming: 13 characters with a space on either side
                // are still 13 and fail, while 14 pass. submit() trims in the same way, so the
                // length checked is the length sent.
                if (trimmed.size() < 14)
                    return browserText("auth.passwordMinLength");
                return std::nullopt;
            },
            .onChanged = {},
            // Enter goes on to the confirmation.
            .onSubmitted
            = [this](const QString&) { m_confirm->lineEdit()->setFocus(Qt::TabFocusReason); } },
        form);
    column->addWidget(m_password);
    m_confirm = new PasswordField(
        { .label = browserText("auth.confirmPassword"),
            .validator = [this](const QString& value) -> std::optional<QString> {
                // Both sides are trimmed because submit() sends the trimmed password; a stray
                // space at the end of one field is no mismatch.
                if (trimText(value) != trimText(m_password->text()))
                    return browserText("auth.passwordsMismatch");
                return std::nullopt;
            },
            .onChanged = {},
            .onSubmitted = [this](const QString&) { runDetached(submit()); } },
        form);
    column->addWidget(m_confirm);
    m_submit = authButton(browserText("auth.setNewPassword"), AuthButtonKind::filled, form);
    m_submit->setObjectName(QStringLiteral("setNewPasswordButton"));
    QObject::connect(m_submit, &QPushButton::clicked, this, [this] { runDetached(submit()); });
    column->addWidget(m_submit);
    column->addStretch(1);
    m_views->addWidget(form);
    m_views->setCurrentIndex(0);
    // Once shown: an answer that comes at once must still find the screen on show.
    Scheduler::current().addPostFrameCallback([screen = QPointer(this)] {
        // The screen may be destroyed before the callback runs; the QPointer is then null and
        // detection is not started.
        if (screen)
            runDetached(screen->detectRecoveryMode());
    });
}

Task<void> NewPasswordScreen::detectRecoveryMode()
{
    // Taken before the first await and tested after the last, since the user can leave while the
    // services are still answering.
    const auto shown = stillShown();
    RecoveryMode mode = RecoveryMode::dataLoss;
    try {
        // The ways are tried best first: a usable device recovery ends the search, and recovery
        // codes are asked about only without one. If neither is there, the mode stays dataLoss.
        const auto keys = signedInKeyManager(container());
        if (keys && co_await keys->hasDeviceRecovery()) {
            mode = RecoveryMode::trustedDevice;
        } else {
            const auto codes = container().read(recoveryCodeServiceProvider);
            if (codes && co_await codes->hasRecoveryCodes())
                mode = RecoveryMode::recoveryCode;
        }
    } catch (...) {
        mode = RecoveryMode::dataLoss;
    }
    if (shown)
        applyMode(mode);
}

void NewPasswordScreen::applyMode(RecoveryMode mode)
{
    m_mode = mode;
    // Until this is cleared submit() returns at once, because m_mode would still hold its default
    // and not a detected answer.
    m_detecting = false;
    showMode();
}

void NewPasswordScreen::showMode()
{
    // Null on the first call, which delete accepts. Later calls remove the old card, and Qt takes
    // a deleted widget out of its layout, so the slot holds one card at a time.
    delete m_card;
    // Starts with the data loss look; the two branches below replace text, colour and glyph
    // together.
    const char* text = "auth.recoveryModeDataLoss";
    QColor color = QColor(0xD3, 0x2F, 0x2F);
    char32_t glyph = AuthIcons::warning;
    if (m_mode == RecoveryMode::trustedDevice) {
        text = "auth.recoveryModeTrustedDevice";
        color = authGreen();
        glyph = AuthIcons::devices;
    } else if (m_mode == RecoveryMode::recoveryCode) {
        text = "auth.recoveryModeRecoveryCode";
        color = authBlue();
        glyph = AuthIcons::key;
    }
    m_card = authNotice(glyph, browserText(text), color, m_views->widget(1));
    m_card->setObjectName(QStringLiteral("recoveryModeCard"));
    m_cardSlot->addWidget(m_card);
    // The same condition decides in validateAll() whether a code is required, so a hidden field
    // cannot block the form.
    m_codeBox->setVisible(m_mode == RecoveryMode::recoveryCode);
    m_views->setCurrentIndex(1);
}

void NewPasswordScreen::setSubmitting(bool submitting)
{
    // The flag stops a second submit() started by Enter, while the disabled controls keep the
    // inputs steady during the awaits. Cancel is disabled too, so the user cannot use it to leave
    // halfway through the key change.
    m_submitting = submitting;
    for (QWidget* control :
        std::initializer_list<QWidget*> { m_code, m_password, m_confirm, m_submit, m_cancel })
        control->setEnabled(!submitting);
    setButtonBusy(m_submit, submitting);
}

bool NewPasswordScreen::validateAll()
{
    bool valid = true;
    if (m_mode == RecoveryMode::recoveryCode) {
        const bool empty = trimText(m_code->toPlainText()).isEmpty();
        // Passing nullopt clears an error left from an earlier attempt.
        authfields::showError(m_codeError,
            empty ? std::optional(browserText("auth.recoveryCodeRequired")) : std::nullopt);
        valid &= !empty;
    }
    // Uses &= and not &&, so both validators run and each field shows its own error in one pass.
    valid &= !m_password->validate().has_value();
    valid &= !m_confirm->validate().has_value();
    return valid;
}

Task<std::optional<QString>> NewPasswordScreen::recoverViaCode(
    QByteArray passwordKey, QString saltBase64)
{
    // Returns the text of the replacement code, or nullopt when the service issued none. Anything
    // that fails is thrown to submit(), which turns it into a banner.
    const QString code = trimText(m_code->toPlainText());
    if (code.isEmpty())
        throw ScreenFailure { QStringLiteral("Please enter a recovery code") };
    BackendClient* client = container().read(supabaseClientProvider);
    const auto keys = signedInKeyManager(container());
    const auto codes = container().read(recoveryCodeServiceProvider);
    if (!client || !keys || !codes)
        throw StateError(QStringLiteral("Not signed in"));
    const QString userId
        = QString::fromStdString(client->auth().currentUser().value("id", std::string()));
    // The code is spent by this call, so all checks that need no backend come before it.
    RecoveryVerifyResult result = co_await codes->verifyAndUseCode(code);
    // Success without a data key is treated as a failure, because there would be nothing to wrap
    // below.
    if (!result.success || !result.dek)
        throw ScreenFailure { result.message.value_or(
            QStringLiteral("Recovery code verification failed")) };
    // Not checked for null here; submit() has already refused to go on without a crypto service.
    const auto crypto = container().read(cryptoServiceProvider);
    std::exception_ptr failure;
    try {
        // Must come before reEncryptDek(), which is given only the password key and so has to work
        // on the active data key.
        keys->setActiveDek(QByteArray(*result.dek));
        const EncryptedDekData wrapped = co_await keys->reEncryptDek(passwordKey);
        // The wrapped key, its nonce and the salt fields go out in one update. The data key can be
        // unwrapped only with all of them matching, so they must not be split into separate
        // writes.
        Json values { { "encrypted_dek", base64(wrapped.encryptedDek).toStdString() },
            { "dek_nonce", base64(wrapped.nonce).toStdString() } };
        values.update(CryptoService::kdfFields(saltBase64));
        values["updated_at"] = DateTime::nowUtc().toIso8601().toStdString();
        co_await client->from(kEncryptionTable)
            .update(values)
            .eq(QStringLiteral("user_id"), userId.toStdString())
            .execute();
    } catch (...) {
        // Held and rethrown after the wipe call, so that success and failure both reach it.
        failure = std::current_exception();
    }
    crypto->secureWipe(*result.dek);
    if (failure)
        std::rethrow_exception(failure);
    if (result.newCode)
        co_return result.newCode->text();
    co_return std::nullopt;
}

Task<void> NewPasswordScreen::submit()
{
    // Enter in the confirmation field and the button both lead here, so a second start must be
    // ignored.
    if (m_submitting || m_detecting)
        co_return;
    if (!validateAll())
        co_return;
    setSubmitting(true);
    m_banner->setError(std::monostate {});
    const auto shown = stillShown();
    // Declared outside the try block so that a code received before a later failure survives into
    // the code after the handlers.
    std::optional<QString> replacement;
    try {
        const QString password = trimText(m_password->text());
        const auto validation = container().read(passwordValidationProvider);
        // The field validators check only presence, length and match; this service has the final
        // say, and the first of its errors is shown.
        const PasswordValidationResult checked = co_await validation->validate(password);
        if (!checked.isValid)
            throw ScreenFailure { checked.errors.isEmpty() ? QStringLiteral("Invalid password")
                                                           : checked.errors.front() };
        BackendClient* client = container().read(supabaseClientProvider);
        const auto keys = signedInKeyManager(container());
        const auto crypto = container().read(cryptoServiceProvider);
        if (!client || !keys || !crypto)
            throw StateError(QStringLiteral("Not signed in"));
        const QString userId
            = QString::fromStdString(client->auth().currentUser().value("id", std::string()));
        // The row as it stood, so that a password the backend refuses leaves it so.
        const std::optional<Json> before = co_await readKeyRow(*client, userId);
        // A fresh salt for each attempt. The raw bytes go into the derivation and the base64 form
        // into the stored fields, so both must come from this one value.
        const QByteArray salt = crypto->generateKey();
        const QString saltBase64 = base64(salt);
        // The numbers are iterations, memory and parallelism, and they reappear as the argon2
        // fields of the row below. Changing them in one place only would store a row whose
        // parameters no longer give the same key.
        QByteArray passwordKey = co_await crypto->deriveKeyWithSalt(password, salt, 3, 65536, 4);
        std::exception_ptr keyFailure;
        try {
            // Only this branch makes a new data key; the other two carry the existing one over to
            // the new password.
            if (m_mode == RecoveryMode::dataLoss) {
                const EncryptedDekData wrapped = co_await keys->generateNewDek(passwordKey);
                Json row { { "user_id", userId.toStdString() },
                    { "encrypted_dek", base64(wrapped.encryptedDek).toStdString() },
                    { "dek_nonce", base64(wrapped.nonce).toStdString() },
                    { "argon2_memory", 65536 }, { "argon2_iterations", 3 },
                    { "argon2_parallelism", 4 }, { "key_version", 1 } };
                row.update(CryptoService::kdfFields(saltBase64));
                row["updated_at"] = DateTime::nowUtc().toIso8601().toStdString();
                const Json rows = Json::array({ row });
                // An upsert, since a user in this mode may or may not have a key row already.
                co_await client->from(kEncryptionTable).upsert(rows, kUserIdColumn).execute();
            } else if (m_mode == RecoveryMode::recoveryCode) {
                replacement = co_await recoverViaCode(passwordKey, saltBase64);
            } else {
                const QString deviceId
                    = co_await container().read(deviceIdServiceProvider)->getDeviceId();
                co_await keys->recoverDekFromDevice(deviceId, saltBase64, passwordKey);
            }
        } catch (...) {
            // Kept until the password key has been handed to the wipe, then rethrown to the outer
            // handlers.
            keyFailure = std::current_exception();
        }
        crypto->secureWipe(passwordKey);
        if (keyFailure)
            std::rethrow_exception(keyFailure);
        // C++ does not allow co_await inside a catch handler, so the refusal is stored and the
        // restore runs after the handler has ended.
        std::exception_ptr refused;
        try {
            Json attributes = Json::object();
            attributes["password"] = password.toStdString();
            // The password goes last: if the key step above throws, this line is not reached and
            // the old password stays in force.
            co_await client->auth().updateUser(attributes);
        } catch (...) {
            refused = std::current_exception();
        }
        if (refused) {
            try {
                co_await restoreKeyRow(*client, userId, before);
            } catch (...) {
                // The refusal is what the user must see; the row stays as it was left.
            }
            // generateNewDek() belonged to the row that was just undone, so its key must not stay
            // in use. In the other modes the data key itself has not changed.
            if (m_mode == RecoveryMode::dataLoss)
                keys->clearKeys();
            std::rethrow_exception(refused);
        }
        // Reached only when the backend has accepted the password; a refused one leaves the
        // convenience key alone.
        co_await keys->clearConvenienceKey();
        // Ends the recovery state that makes the router hold the user here, so it has to come
        // before go().
        container().notifier(authProvider)->clearPasswordRecovery();
        if (!shown)
            co_return;
        if (replacement) {
            const QString code = *replacement;
            // Emptied before the dialog opens, so an exception from the dialog cannot make the
            // code after the handlers show it a second time.
            replacement.reset();
            co_await showReplacementCodeDialog(code);
        }
        if (shown)
            m_router->go(QStringLiteral("/coach"));
        // Leaves without enabling the form again, as the router has been told to move on.
        co_return;
    } catch (const ScreenFailure& failure) {
        // This handler must stand before the general one, which would otherwise take the failure
        // and pass on the exception instead of the sentence.
        if (shown)
            m_banner->setError(failure.message);
    } catch (...) {
        if (shown)
            m_banner->setError(std::current_exception());
    }
    if (!shown)
        co_return;
    // A used-up code's replacement is shown even when a later step failed.
    if (replacement)
        co_await showReplacementCodeDialog(*replacement);
    // Tested once more because the user may have left while the dialog was open.
    if (shown)
        setSubmitting(false);
}

Task<void> NewPasswordScreen::showReplacementCodeDialog(QString code)
{
    const AppTheme& theme = currentTheme();
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("replacementCodeDialog"));
    // Qt deletes the dialog when it closes, so nothing may use the pointer after the await at the
    // end.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(browserText("auth.newRecoveryCode"));
    dialog->setModal(true);
    dialog->setMinimumWidth(420);
    paintRoundedDialogGround(dialog, 28);
    auto* column = new QVBoxLayout(dialog);
    column->setSpacing(12);
    column->addWidget(authText(
        browserText("auth.newRecoveryCode"), theme.texts.titleLarge, dialog, true, {}, false));
    column->addWidget(authText(browserText("auth.newRecoveryCodeMessage"), theme.texts.bodyMedium,
        dialog, false, {}, false));
    auto* box = authText(code, theme.texts.titleMedium, dialog, true, {}, false);
    box->setObjectName(QStringLiteral("replacementCode"));
    QFont mono = box->font();
    // A fixed-width face makes similar characters easier to tell apart when the code is copied by
    // hand; the style hint picks a substitute if the family is not installed.
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    box->setFont(mono);
    // Lets the user select and copy the code, which a label does not allow by default.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 8px; padding: 12px;")
                           .arg(theme.scheme.outline.name()));
    column->addWidget(box);
    auto* saved = authButton(browserText("auth.iSavedIt"), AuthButtonKind::filled, dialog);
    QObject::connect(saved, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(saved);
    // Only the button closes it: the code is not shown again, so a stray Escape must not lose it.
    dialog->setWindowFlag(Qt::WindowCloseButtonHint, false);
    setDialogLeave(*dialog, { .leave = [] {} });
    co_await openDialog(*dialog);
}

Task<void> NewPasswordScreen::cancel()
{
    // Cleared before navigating, or the router would still hold the user on this page.
    container().notifier(authProvider)->clearPasswordRecovery();
    if (!stillShown())
        co_return;
    const UserRole role = container().read(requireUserRoleProvider);
    // Players get their own start page; every other role goes to the coach page.
    m_router->go(role == UserRole::player ? QStringLiteral("/player") : QStringLiteral("/coach"));
}

void NewPasswordScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("new-password"),
        [](const routing::ScreenArguments&, routing::AppRouter& router, QWidget* parent) {
            return new NewPasswordScreen(router.container(), router, parent);
        });
}

} // namespace velmora
