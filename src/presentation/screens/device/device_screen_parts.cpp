/*
 * Supplies the shared building blocks of the device pages: translated text, themed labels and
 * buttons, a title bar, an mm:ss format, a QR card and a way to leave a page. Labels and buttons
 * take their theme values once, when they are built, while the QR card reads its message font as
 * it paints. Click callbacks are connected with their own button as context, so they end with it.
 */
#include "presentation/screens/device/device_screen_parts.h"
#include "presentation/routing/leave_keys.h"

#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/theme/rounded_clip.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace velmora {

// Looks the key up in the translations current at the time of the call, so a text already set on a
// widget does not follow a later language change. A missing key shows as itself.
QString deviceText(const char* keyPath)
{
    const i18n::TextValue value
        = i18n::LocaleSettings::instance().translations()[QString::fromLatin1(keyPath)];
    return value.isNull() ? QString::fromLatin1(keyPath) : value.toText();
}

// Calls the entry with `args` only if it is a function; a plain entry is returned as it stands and
// `args` go unused.
QString deviceText(const char* keyPath, const i18n::TextArgs& args)
{
    const i18n::TextValue value
        = i18n::LocaleSettings::instance().translations()[QString::fromLatin1(keyPath)];
    if (!value.isFunction())
        return value.isNull() ? QString::fromLatin1(keyPath) : value.toText();
    return value(args);
}

QString colorStyle(const QColor& color)
{
    return QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb));
}

namespace {

// The visible text is a glyph of the icon font, which a screen reader cannot read out, so the
// tooltip doubles as the accessible name.
QToolButton* deviceIconButton(char32_t icon, const QString& tooltip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setFont(iconFont(24));
    button->setText(QString::fromUcs4(&icon, 1));
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// `bodyMedium` has no test of its own: it is the result for that name and for each unknown one.
// The reference points into `theme` and must not outlive it.
const ThemeTextStyle& styleNamed(const AppTheme& theme, const char* name)
{
    const QString key = QString::fromLatin1(name);
    const TextTheme& t = theme.texts;
    if (key == u"titleLarge")
        return t.titleLarge;
    if (key == u"titleMedium")
        return t.titleMedium;
    if (key == u"titleSmall")
        return t.titleSmall;
    if (key == u"headlineSmall")
        return t.headlineSmall;
    if (key == u"bodyLarge")
        return t.bodyLarge;
    if (key == u"bodySmall")
        return t.bodySmall;
    if (key == u"labelLarge")
        return t.labelLarge;
    if (key == u"labelSmall")
        return t.labelSmall;
    return t.bodyMedium;
}

} // namespace

DeviceAppBar::DeviceAppBar(
    char32_t leadingIcon, const QString& title, std::function<void()> onLeading, QWidget* parent)
    : QFrame(parent)
{
    const AppTheme& theme = currentTheme();
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(8, 8, 16, 8);
    const QString tooltip = leadingIcon == DeviceIcons::close ? deviceText("general.close")
                                                              : deviceText("navigation.back");
    m_leading = deviceIconButton(leadingIcon, tooltip, this);
    QObject::connect(m_leading, &QToolButton::clicked, m_leading, std::move(onLeading));
    routing::markBackControl(m_leading);
    line->addWidget(m_leading);
    m_title = new QLabel(title, this);
    m_title->setFont(theme.texts.titleLarge.font());
    // The title takes the spare width, which pushes the buttons that addAction appends later to
    // the trailing edge, in call order.
    line->addWidget(m_title, 1);
}

QToolButton* DeviceAppBar::addAction(
    char32_t icon, const QString& tooltip, std::function<void()> onPressed)
{
    QToolButton* button = deviceIconButton(icon, tooltip, this);
    QObject::connect(button, &QToolButton::clicked, button, std::move(onPressed));
    layout()->addWidget(button);
    return button;
}

QLabel* deviceLabel(const QString& text, const char* styleName, QWidget* parent, QColor color,
    Qt::Alignment alignment)
{
    const AppTheme& theme = currentTheme();
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    label->setFont(styleNamed(theme, styleName).font());
    // The default colour is invalid; no style sheet is set then, and the label keeps the colour it
    // would have anyway.
    if (color.isValid())
        label->setStyleSheet(colorStyle(color));
    return label;
}

void setDeviceButtonIcon(QPushButton* button, char32_t glyph, const QColor& color)
{
    button->setIcon(iconOfGlyph(glyph, color, 18));
    button->setIconSize(QSize(18, 18));
}

QPushButton* deviceButton(const QString& text, DeviceButtonKind kind, QColor color, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    const QColor accent = color.isValid() ? color : theme.scheme.primary;
    const QString hex = accent.name(QColor::HexArgb);
    // The outlined and text kinds write in the accent on the page: its readable shade.
    const QString ink = theme.readableInk(accent).name(QColor::HexArgb);
    switch (kind) {
    case DeviceButtonKind::filled:
        button->setProperty("buttonKind", QStringLiteral("filled"));
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %3; border: "
                                             "none; border-radius: 20px; padding: 8px 24px; } "
                                             "QPushButton:disabled { background: %2; }")
                                  .arg(hex, theme.scheme.outlineVariant.name(QColor::HexArgb),
                                      Tones::onColor(accent).name()));
        // Matches the style sheet's radius of 20 px, half the minimum height of 40, so the ends
        // are full half circles at that height.
        keepRounded(button, 20);
        break;
    case DeviceButtonKind::elevated:
        button->setProperty("buttonKind", QStringLiteral("elevated"));
        break;
    case DeviceButtonKind::outlined:
        button->setProperty("buttonKind", QStringLiteral("outlined"));
        // The border keeps the accent itself while the label takes the readable shade; when
        // disabled, both turn to outlineVariant.
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; color: %3; "
                           "border: 1px solid %1; border-radius: 20px; "
                           "padding: 8px 24px; } QPushButton:disabled { color: "
                           "%2; border-color: %2; }")
                .arg(hex, theme.scheme.outlineVariant.name(QColor::HexArgb), ink));
        keepRounded(button, 20);
        break;
    case DeviceButtonKind::text:
        button->setProperty("buttonKind", QStringLiteral("text"));
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; "
                                             "border: none; padding: 8px 16px; }")
                                  .arg(ink));
        break;
    }
    return button;
}

// Negative input counts as 0. 75 gives 01:15, and minutes are not folded into hours: 6000 gives
// 100:00.
QString formatMinutesSeconds(int64_t seconds)
{
    const int64_t whole = seconds < 0 ? 0 : seconds;
    return QStringLiteral("%1:%2")
        .arg(whole / 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

} // namespace velmora

namespace velmora {

// Pops what covers `page` one route at a time until the page is on top. A pop that fails ends the
// loop too, which would otherwise spin forever. The result is handed over after the loop, so no
// dialog closed on the way receives it.
void leaveDevicePage(routing::AppRouter& router, QWidget* page, std::any result)
{
    routing::Navigator* navigator = router.navigator();
    while (navigator->isCovered(page) && navigator->topRoute() != page && navigator->pop()) { }
    leaveScreen(router, std::nullopt, std::move(result));
}

QrCodeView::QrCodeView(QWidget* parent)
    : QWidget(parent)
{
    // A layout grants the 264 px of sizeHint; the explicit minimum lets a cramped one go down to
    // 232, and the Fixed policy stops it from growing.
    setMinimumSize(232, 232);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("QR code"));
}

void QrCodeView::setText(const QString& text)
{
    // An unchanged text is encoded again only if it is not empty and the last try gave no code.
    if (text == m_text && (m_code || text.isEmpty()))
        return;
    m_text = text;
    m_code = QrCode::encode(text);
    update();
}

void QrCodeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
    // The 8 px inset leaves a 248 px square of a 264 px card, for the code or the message.
    const QRectF inner = QRectF(rect()).adjusted(8, 8, -8, -8);
    if (m_code) {
        m_code->paint(painter, inner);
        return;
    }
    painter.setPen(DeviceColors::red);
    painter.setFont(currentTheme().texts.bodyMedium.font());
    painter.drawText(
        inner, Qt::AlignCenter | Qt::TextWordWrap, deviceText("deviceAuth.failedToGenerateQr"));
}

} // namespace velmora
