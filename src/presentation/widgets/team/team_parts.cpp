#include "presentation/widgets/team/team_parts.h"

#include "presentation/routing/app_router.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/icon_label.h"

#include "core/network/error_text.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace velmora {

QString teamText(const char* keyPath, const i18n::TextArgs& args)
{
    const i18n::TextValue value
        = i18n::LocaleSettings::instance().translations()[QString::fromLatin1(keyPath)];
    if (value.isNull())
        return QString::fromLatin1(keyPath);
    return value.isFunction() ? value(args) : value.toText();
}

QString teamFailureText(const std::exception_ptr& failure)
{
    return errorText(failure);
}

QLabel* teamLabel(
    const QString& text, const TextStyle& style, QWidget* parent, QColor color, bool wrap)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(style.font());
    label->setWordWrap(wrap);
    const QColor shown = color.isValid() ? color : currentTheme().scheme.onSurface;
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(shown.name()));
    return label;
}

QPushButton* teamButton(const QString& label, const char* kind, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    button->setCursor(Qt::PointingHandCursor);
    if (QString::fromLatin1(kind) != QStringLiteral("filled"))
        button->setProperty("buttonKind", QString::fromLatin1(kind));
    return button;
}

PressFrame::PressFrame(std::function<void()> onPressed, QWidget* parent)
    : QFrame(parent)
    , m_onPressed(std::move(onPressed))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void PressFrame::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_onPressed
        && rect().contains(event->position().toPoint()))
        m_onPressed();
}

void PressFrame::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Space) && m_onPressed) {
        m_onPressed();
        return;
    }
    QFrame::keyPressEvent(event);
}

QWidget* teamIconTile(char32_t icon, QColor tint, int size, QWidget* parent)
{
    auto* tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("teamIconTile"));
    tile->setFixedSize(size, size);
    QColor fill = tint;
    fill.setAlphaF(0.15);
    tile->setStyleSheet(
        QStringLiteral("QFrame#teamIconTile { background: %1; border-radius: %2px; }")
            .arg(fill.name(QColor::HexArgb))
            .arg(size / 4));
    const int glyphSize = size * 11 / 20;
    auto* glyph = new IconLabel(icon, glyphSize, tile);
    glyph->setColor(tint);
    glyph->setGeometry((size - glyphSize) / 2, (size - glyphSize) / 2, glyphSize, glyphSize);
    glyph->setAccessibleName(QString());
    return tile;
}

QFrame* teamCard(QWidget* parent, const QString& objectName)
{
    auto* card = new QFrame(parent);
    const QString name = objectName.isEmpty() ? QStringLiteral("teamCard") : objectName;
    card->setObjectName(name);
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 16px; }")
                            .arg(name, currentTheme().scheme.surfaceContainer.name()));
    return card;
}

QWidget* teamTitleBar(QWidget* parent, const QString& title, std::function<void()> onBack)
{
    return makeTitleBar(parent, title, std::move(onBack));
}

void pushTeamRoute(routing::AppRouter& router, const QString& location)
{
    router.push(location).then([](const Task<std::any>& done) { (void)done.error(); });
}

void runTeamAction(Task<void> task)
{
    task.then([](const Task<void>& done) { (void)done.error(); });
}

} // namespace velmora
