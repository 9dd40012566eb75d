#include "presentation/widgets/browser/parts/browser_paint.h"

#include "core/network/error_text.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "presentation/theme/theme_card.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QWidget>

namespace velmora {

QString browserText(const char* keyPath)
{
    const i18n::TextValue value
        = i18n::LocaleSettings::instance().translations()[QString::fromLatin1(keyPath)];
    if (value.isNull())
        return QString::fromLatin1(keyPath);
    return value.toText();
}

QString browserText(const char* keyPath, const i18n::TextArgs& args)
{
    const i18n::TextValue value
        = i18n::LocaleSettings::instance().translations()[QString::fromLatin1(keyPath)];
    if (!value.isFunction())
        return value.isNull() ? QString::fromLatin1(keyPath) : value.toText();
    return value(args);
}

QColor browserAccentColor()
{
    const ColorScheme& scheme = currentTheme().scheme;
    return scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
}

QColor browserMutedColor()
{
    return currentTheme().scheme.onSurfaceVariant;
}

void paintBrowserPanel(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
    double elevation, std::optional<QColor> outline, double outlineWidth)
{
    paintRaisedPanel(painter, rect, radius, fill, elevation, outline, outlineWidth);
}

QString browserElided(const QString& text, const QFont& font, double width)
{
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max(0.0, width));
}

QString browserErrorText(const std::exception_ptr& error)
{
    return userErrorText(error);
}

QToolButton* browserIconButton(char32_t icon, const QString& tooltip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setFont(iconFont(22));
    button->setText(QString::fromUcs4(&icon, 1));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setFixedSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QImage browserGrab(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace velmora
