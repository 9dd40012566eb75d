#include "presentation/widgets/tutorial/card_style.h"

#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace velmora::card_style {

QColor faded(QColor color, double alpha)
{
    color.setAlphaF(std::clamp(color.alphaF() * alpha, 0.0, 1.0));
    return color;
}

QColor blend(const QColor& base, const QColor& over, double alpha)
{
    const auto mix = [alpha](double a, double b) { return float(a * (1.0 - alpha) + b * alpha); };
    return QColor::fromRgbF(mix(base.redF(), over.redF()), mix(base.greenF(), over.greenF()),
        mix(base.blueF(), over.blueF()));
}

QColor accentContainer()
{
    return SchemeAccentX::accentContainer(currentTheme().scheme);
}

QColor onAccentContainer()
{
    return SchemeAccentX::onAccentContainer(currentTheme().scheme);
}

QColor onAccent()
{
    return Tones::onColor(currentTheme().accent());
}

QLabel* plainLabel(QWidget* parent, const QString& objectName, bool wrap)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QString filledButtonSheet(const QColor& background, const QColor& text, int radius)
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                          "border-radius: %3px; padding: 8px 18px; font-weight: 600; }"
                          "QPushButton:disabled { background: %4; color: %5; }")
        .arg(background.name(QColor::HexArgb), text.name(QColor::HexArgb), QString::number(radius),
            faded(background, 0.35).name(QColor::HexArgb), faded(text, 0.6).name(QColor::HexArgb));
}

QString textButtonSheet(const QColor& text)
{
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: none; "
                          "padding: 4px 6px; font-weight: 600; }")
        .arg(text.name(QColor::HexArgb));
}

QPushButton* keyedButton(QWidget* parent, const QString& key, const QString& label)
{
    auto* button = new QPushButton(label, parent);
    button->setObjectName(key);
    button->setAccessibleName(label);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace velmora::card_style
