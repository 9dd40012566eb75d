/*
 * Runs a stack of three pages: waiting, the finished codes, and a failure with a retry button. The
 * constructor builds them and schedules generateCodes(), which awaits the recovery code service
 * and ends either in showCodes() with the texts or in a stored error message. showState() then
 * picks the page from m_generating, m_error and m_codes, in that order, so those members must be
 * set before it is called. Copying works from the stored list, and done() clears the recovery
 * setup before routing on.
 */
#include "presentation/screens/auth/recovery_codes_screen.h"

#include "core/async/scheduler.h"
#include "core/platform_errors.h"
#include "data/providers/auth_provider.h"
#include "data/services/auth/auth_service.h"
#include "data/services/auth/recovery_code_service.h"
#include "data/services/crypto/key_manager.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/auth/auth_page.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/sync/progress_mark.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora {

RecoveryCodesScreen::RecoveryCodesScreen(state::ProviderContainer& container,
    routing::AppRouter& router, std::optional<QString> returnPath, bool regenerate, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
    , m_returnPath(std::move(returnPath))
    , m_regenerate(regenerate)
{
    setObjectName(QStringLiteral("RecoveryCodesScreen"));
    const AppTheme& theme = currentTheme();
    const QColor muted = theme.scheme.onSurfaceVariant;
    AuthPage page = buildAuthPage(this, browserText("auth.recoveryCodes.title"));
    m_views = new QStackedWidget(page.body);
    page.column->addWidget(m_views);

    // showState() selects pages by index, so the order in which they are added to m_views matters:
    // 0 is waiting, 1 the codes, 2 the failure. The first page added is also the current one,
    // which fits m_generating starting as true.
    m_views->addWidget(authWaitingView(m_views, browserText("auth.recoveryCodes.generatingHeading"),
        browserText("auth.recoveryCodes.generatingSubtext")));

    auto* shownCodes = new QWidget(m_views);
    auto* column = new QVBoxLayout(shownCodes);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(
        authIcon(AuthIcons::key, 56, theme.scheme.primary, shownCodes), 0, Qt::AlignHCenter);
    column->addWidget(authText(
        browserText("auth.recoveryCodes.heading"), theme.texts.headlineSmall, shownCodes, true));
    column->addWidget(authText(browserText("auth.recoveryCodes.description"),
        theme.texts.bodyMedium, shownCodes, false, muted));
    column->addWidget(authNotice(AuthIcons::warning, browserText("auth.recoveryCodes.warningText"),
        authOrange(), shownCodes, true));
    // Stays empty until showState() fills it with one card per code. As a nested layout it keeps
    // the cards between the warning and the copy button, however many there are.
    m_list = new QVBoxLayout;
    m_list->setSpacing(8);
    column->addLayout(m_list);
    auto* copy = authButton(
        browserText("auth.recoveryCodes.copyButton"), AuthButtonKind::outlined, shownCodes);
    QPixmap copyIcon(20, 20);
    // A new QPixmap has undefined pixels, so it is cleared before the icon is painted. The inner
    // block ends the painter before the pixmap is turned into a QIcon.
    copyIcon.fill(Qt::transparent);
    {
        QPainter painter(&copyIcon);
        paintIcon(painter, QRectF(0, 0, 20, 20), AuthIcons::copy, theme.scheme.onSurface, 20);
    }
    copy->setIcon(QIcon(copyIcon));
    QObject::connect(copy, &QPushButton::clicked, this, [this] { copyAllCodes(); });
    column->addWidget(copy);
    auto* saved = authButton(
        browserText("auth.recoveryCodes.doneButton"), AuthButtonKind::filled, shownCodes);
    QObject::connect(saved, &QPushButton::clicked, this, [this] { done(); });
    column->addWidget(saved);
    column->addStretch(1);
    m_views->addWidget(shownCodes);

    auto* failed = new QWidget(m_views);
    auto* problem = new QVBoxLayout(failed);
    problem->addStretch(1);
    problem->addWidget(
        authIcon(AuthIcons::errorOutline, 56, theme.scheme.error, failed), 0, Qt::AlignHCenter);
    m_errorText = authText(QString(), theme.texts.bodyLarge, failed);
    problem->addWidget(m_errorText);
    auto* retry
        = authButton(browserText("auth.recoveryCodes.retryButton"), AuthButtonKind::filled, failed);
    // generateCodes() switches to the waiting page before it awaits the service, which takes this
    // button out of view during the new attempt.
    QObject::connect(retry, &QPushButton::clicked, this, [this] { runDetached(generateCodes()); });
    problem->addWidget(retry, 0, Qt::AlignHCenter);
    problem->addStretch(1);
    m_views->addWidget(failed);
    // Once shown: a failure that comes at once must still find the screen on show.
    Scheduler::current().addPostFrameCallback([screen = QPointer(this)] {
        if (screen)
            runDetached(screen->generateCodes());
    });
}

// One attempt from start to end. The retry button calls it again, so it first drops the previous
// error and goes back to the waiting page.
Task<void> RecoveryCodesScreen::generateCodes()
{
    m_generating = true;
    m_error.reset();
    showState();
    // Taken before the await and tested after it: the user may have left in the meantime, and then
    // no member may be touched.
    const auto shown = stillShown();
    try {
        const auto service = container().read(recoveryCodeServiceProvider);
        const auto keys = signedInKeyManager(container());
        // Thrown inside the try block so that a missing service or key manager ends on the same
        // failure page as a failed request.
        if (!service || !keys)
            throw StateError(QStringLiteral("Not signed in"));
        std::vector<RecoveryCode> made;
        // Replacing a set needs the whole key manager, while making one takes only its active DEK.
        if (m_regenerate) {
            made = co_await service->regenerateRecoveryCodes(*keys);
        } else {
            made = co_await service->generateRecoveryCodes(keys->getActiveDek());
        }
        if (!shown)
            co_return;
        QStringList texts;
        for (const RecoveryCode& code : made)
            texts.push_back(code.text());
        showCodes(texts);
        co_return;
    } catch (...) {
        if (!shown)
            co_return;
        // The cause is not shown: each failure gives the same text. m_generating has to fall as
        // well, because showState() tests it first and would stay on the waiting page.
        m_error = browserText("auth.recoveryCodes.generationError");
        m_generating = false;
    }
    // Reached only after a failure, since the success path returns inside the try block.
    showState();
}

void RecoveryCodesScreen::showCodes(QStringList codes)
{
    // Flag and error are both reset, so showState() can pick no page but the codes.
    m_codes = std::move(codes);
    m_generating = false;
    m_error.reset();
    showState();
}

void RecoveryCodesScreen::showState()
{
    if (m_generating) {
        m_views->setCurrentIndex(0);
        return;
    }
    if (m_error) {
        m_errorText->setText(*m_error);
        m_views->setCurrentIndex(2);
        return;
    }
    // Removes the cards of an earlier call, which would otherwise stay above the new ones.
    // takeAt() gives up ownership of the item and returns null once the layout is empty. Deleting
    // a layout item leaves its widget alive, so the card is deleted separately and takes its
    // labels along.
    while (QLayoutItem* item = m_list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const AppTheme& theme = currentTheme();
    for (qsizetype i = 0; i < m_codes.size(); ++i) {
        auto* card = new QFrame(m_views->widget(1));
        card->setObjectName(QStringLiteral("recoveryCodeCard"));
        // Bound to the object name because QLabel derives from QFrame: a rule for the QFrame type
        // would draw the border around the labels inside the card too.
        card->setStyleSheet(
            QStringLiteral("#recoveryCodeCard { background: %1; border: 1px solid "
                           "%2; border-radius: 8px; }")
                .arg(theme.scheme.surfaceContainer.name(), theme.scheme.outlineVariant.name()));
        auto* line = new QHBoxLayout(card);
        line->setContentsMargins(12, 10, 12, 10);
        line->setSpacing(10);
        auto* number = authText(
            QString::number(i + 1) + QLatin1Char('.'), theme.texts.titleMedium, card, true);
        line->addWidget(number, 0, Qt::AlignTop);
        auto* words = authText(m_codes[i], theme.texts.bodyLarge, card, false, {}, false);
        words->setObjectName(QStringLiteral("recoveryCodeWords"));
        words->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont mono = words->font();
        mono.setFamily(QStringLiteral("monospace"));
        // Where no font family has that name, the hint leads Qt to another fixed-width font.
        mono.setStyleHint(QFont::Monospace);
        words->setFont(mono);
        line->addWidget(words, 1);
        m_list->addWidget(card);
    }
    m_views->setCurrentIndex(1);
}

QString RecoveryCodesScreen::copiedText(const QStringList& codes)
{
    // The codes "alpha" and "beta" give "1. alpha", a line feed and "2. beta", with none at the
    // end. The numbers are the ones on the cards.
    QStringList lines;
    for (qsizetype i = 0; i < codes.size(); ++i)
        lines.push_back(QString::number(i + 1) + QStringLiteral(". ") + codes[i]);
    return lines.join(QLatin1Char('\n'));
}

void RecoveryCodesScreen::copyAllCodes()
{
    if (m_codes.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(copiedText(m_codes));
    // The clipboard is filled in either case; only the message needs a screen on show.
    if (stillShown())
        showAppSnackBar(
            this, AppSnackKind::info, browserText("auth.recoveryCodes.copiedToClipboard"));
}

void RecoveryCodesScreen::done()
{
    container().notifier(authProvider)->clearRecoverySetup();
    // Without a return path the user lands on "/coach".
    m_router->go(m_returnPath.value_or(QStringLiteral("/coach")));
}

void RecoveryCodesScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("recovery-codes"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router, QWidget* parent) {
            return new RecoveryCodesScreen(router.container(), router,
                routeLocation(arguments.value(QStringLiteral("returnLocation"))),
                arguments.value(QStringLiteral("regenerate")).toBool(), parent);
        });
}

} // namespace velmora
