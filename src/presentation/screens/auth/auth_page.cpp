/*
 * Builds the shared pieces of the authentication pages with plain functions that hold no state of
 * their own. A page is put together from the outside in: a column over the whole screen, the title
 * bar in it, then a scroll area that centres the body. The widgets go back to the caller in an
 * AuthPage, and Qt parents own them. Smaller builders make buttons, texts, icons and notices from
 * the current theme, read once at build time. The last functions turn route arguments and stored
 * exceptions into text.
 */
#include "presentation/screens/auth/auth_page.h"

#include "core/errors/base_exception.h"
#include "data/providers/auth_provider.h"
#include "data/services/auth/auth_service.h"
#include "data/services/crypto/key_manager.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/sync/progress_mark.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {

QColor authGreen()
{
    return QColor(0x2E, 0x7D, 0x32);
}

QColor authOrange()
{
    return QColor(0xEF, 0x6C, 0x00);
}

QColor authBlue()
{
    return QColor(0x15, 0x65, 0xC0);
}

QVBoxLayout* authScreenColumn(QWidget* screen)
{
    screen->setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    return outer;
}

AuthPage buildAuthTitleBar(
    QWidget* screen, QVBoxLayout* outer, const QString& title, std::function<void()> onBack)
{
    const AppTheme& theme = currentTheme();
    AuthPage page;
    page.bar = new QWidget(screen);
    page.bar->setObjectName(QStringLiteral("authAppBar"));
    page.bar->setAutoFillBackground(true);
    QPalette ground = page.bar->palette();
    ground.setColor(QPalette::Window, theme.baseSurface);
    page.bar->setPalette(ground);
    // The title centred over the whole bar, the back button and the bar's actions at its ends.
    auto* cell = new QGridLayout(page.bar);
    cell->setContentsMargins(0, 0, 0, 0);
    page.barLine = new QHBoxLayout;
    // A back button brings its own padding, so the left margin is 8 with one and 24 without. This
    // test has to come before `onBack` is moved from below.
    page.barLine->setContentsMargins(onBack ? 8 : 24, 8, 16, 8);
    if (onBack) {
        page.back = makeBackButton(page.bar, std::move(onBack));
        page.barLine->addWidget(page.back);
    }
    // The stretch pushes whatever a caller later appends to `barLine` to the right end, while the
    // back button stays at the left.
    page.barLine->addStretch(1);
    cell->addLayout(page.barLine, 0, 0);
    auto* heading = new QLabel(title, page.bar);
    heading->setObjectName(QStringLiteral("appBarTitle"));
    heading->setFont(theme.appBarTitleFont());
    heading->setStyleSheet(
        QStringLiteral("color: %1;").arg(theme.scheme.onSurface.name(QColor::HexArgb)));
    heading->setAlignment(Qt::AlignCenter);
    heading->setMinimumHeight(56);
    // The heading shares grid cell 0,0 with the button line and is created after the back button,
    // so it lies on top of it. Without this attribute it would take the clicks meant for the
    // button.
    heading->setAttribute(Qt::WA_TransparentForMouseEvents);
    cell->addWidget(heading, 0, 0);
    outer->addWidget(page.bar);
    return page;
}

AuthPage buildAuthPage(QWidget* screen, const QString& title, std::function<void()> onBack)
{
    QVBoxLayout* outer = authScreenColumn(screen);
    AuthPage page = buildAuthTitleBar(screen, outer, title, std::move(onBack));
    // Made without a parent: authScrollArea gives it one when it places it, so the body must go
    // through that call to be shown and owned.
    page.body = new QWidget;
    page.column = new QVBoxLayout(page.body);
    page.column->setContentsMargins(24, 24, 24, 24);
    page.column->setSpacing(16);
    outer->addWidget(authScrollArea(page.body, screen), 1);
    return page;
}

QScrollArea* authScrollArea(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("authScroll"));
    // Lets the inner widget follow the viewport's width; otherwise it would keep its size hint and
    // the centring below would have no spare room to share out.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral(
        "#authScroll, #authScroll > QWidget > QWidget { background: transparent; }"));
    auto* centring = new QWidget;
    auto* line = new QHBoxLayout(centring);
    line->addStretch(1);
    content->setParent(centring);
    content->setMaximumWidth(480);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // The stretches 1:100:1 give the content nearly the full width until its maximum stops it.
    // Leaving margins aside, a 408 pixel line gives it 400 with 4 on each side; a 1000 pixel line
    // gives it 480 with 260 on each side.
    line->addWidget(content, 100);
    line->addStretch(1);
    // Called after the layout is filled, as QScrollArea expects; it also takes ownership of
    // `centring` and, through it, of the content.
    scroll->setWidget(centring);
    return scroll;
}

QWidget* authWaitingView(QWidget* parent, const QString& heading, const QString& line)
{
    const AppTheme& theme = currentTheme();
    auto* view = new QWidget(parent);
    auto* column = new QVBoxLayout(view);
    column->setSpacing(12);
    // This stretch and the equal one at the end hold the ring and its lines in the vertical
    // middle, however many lines are given.
    column->addStretch(1);
    auto* ring = new ProgressMark(40, view);
    ring->setRunning(true);
    column->addWidget(ring, 0, Qt::AlignHCenter);
    if (!heading.isEmpty())
        column->addWidget(authText(heading, theme.texts.titleMedium, view, true));
    if (!line.isEmpty())
        column->addWidget(
            authText(line, theme.texts.bodyMedium, view, false, theme.scheme.onSurfaceVariant));
    column->addStretch(1);
    return view;
}

// Asks the authentication service first and falls back to the backend provider only when there is
// no service. A null key manager from an existing service is returned as it is, so callers check
// the result.
std::shared_ptr<KeyManager> signedInKeyManager(state::ProviderContainer& container)
{
    if (const auto service = container.notifier(authProvider)->authService())
        return service->keyManager();
    return container.read(backendKeyManagerProvider);
}

QPushButton* authButton(const QString& text, AuthButtonKind kind, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    switch (kind) {
    case AuthButtonKind::filled:
        button->setProperty("buttonKind", QStringLiteral("filled"));
        button->setMinimumHeight(44);
        break;
    case AuthButtonKind::tonal:
        button->setProperty("buttonKind", QStringLiteral("tonal"));
        button->setMinimumHeight(44);
        break;
    case AuthButtonKind::outlined:
        button->setProperty("buttonKind", QStringLiteral("outlined"));
        button->setMinimumHeight(44);
        break;
    // The text kind keeps its natural height, while the three others are at least 44 pixels high.
    case AuthButtonKind::text:
        button->setProperty("buttonKind", QStringLiteral("text"));
        break;
    }
    return button;
}

QLabel* authText(const QString& text, const ThemeTextStyle& style, QWidget* parent, bool bold,
    std::optional<QColor> color, bool centred)
{
    auto* label = new QLabel(text, parent);
    QFont font = style.font();
    font.setBold(bold);
    label->setFont(font);
    label->setWordWrap(true);
    if (centred)
        label->setAlignment(Qt::AlignCenter);
    // Without a colour the label keeps the one it inherits. name() writes #RRGGBB, so the alpha of
    // a given colour is dropped and the text is drawn opaque.
    if (color)
        label->setStyleSheet(QStringLiteral("color: %1;").arg(color->name()));
    return label;
}

IconLabel* authIcon(char32_t glyph, int size, const QColor& color, QWidget* parent)
{
    auto* icon = new IconLabel(glyph, size, parent);
    // The auth pages stand on the theme's grounds: an accent or a status colour too light (or
    // dark) for them takes its shade that reads there.
    icon->setColor(currentTheme().readableInk(color));
    return icon;
}

QWidget* authNotice(
    char32_t glyph, const QString& text, const QColor& color, QWidget* parent, bool bold)
{
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("authNotice"));
    // Matched by a property, not the name: callers name their notices.
    box->setProperty("authNotice", true);
    // The tint and the border are the same colour at 10% and 50% opacity. They are written as
    // HexArgb below because a plain name() would lose the alpha and fill the box solidly.
    QColor tint = color;
    tint.setAlphaF(0.1);
    QColor edge = color;
    edge.setAlphaF(0.5);
    box->setStyleSheet(QStringLiteral("QFrame[authNotice=\"true\"] { background: %1;"
                                      " border: 1px solid %2; border-radius: 8px; }")
                           .arg(tint.name(QColor::HexArgb), edge.name(QColor::HexArgb)));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(12, 12, 12, 12);
    line->setSpacing(12);
    // The icon and text in the colour's shade that reads on the tint, over the page or a card.
    const AppTheme& theme = currentTheme();
    const QColor ink = theme.readableInkOnTint(color, 0.1);
    // Top alignment keeps the icon beside the first line when the text wraps over several.
    line->addWidget(authIcon(glyph, 24, ink, box), 0, Qt::AlignTop);
    auto* label = authText(text, theme.texts.bodyMedium, box, bold, ink, false);
    line->addWidget(label, 1);
    return box;
}

// Keeps "not given" apart from "given but empty": an absent argument yields nullopt, an empty text
// yields an empty string. routeLocation folds the two together, for paths where an empty text
// leads nowhere.
std::optional<QString> routeText(const QVariant& argument)
{
    if (argument.isNull() || !argument.isValid())
        return std::nullopt;
    return argument.toString();
}

std::optional<QString> routeLocation(const QVariant& argument)
{
    auto text = routeText(argument);
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

// Rethrows the stored exception to find its type, so `failure` must hold one: rethrowing a null
// pointer is undefined. Handlers are tried in order, which is why the AppException one stands
// before the general one.
QString failureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppException& e) {
        return e.toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace velmora
