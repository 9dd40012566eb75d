#include "presentation/widgets/community/community_parts.h"

#include "core/utils/handle_utils.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QToolButton>

namespace velmora::CommunityParts {

QString text(const char* keyPath)
{
    return browserText(keyPath);
}

QString text(const char* keyPath, const i18n::TextArgs& args)
{
    return browserText(keyPath, args);
}

namespace {

QString oneDecimal(int64_t count, int64_t unit, const char* suffix)
{
    return QString::number(static_cast<double>(count) / static_cast<double>(unit), 'f', 1)
        + QLatin1String(suffix);
}

} // namespace

QString formatCount(int64_t count)
{
    if (count >= 1000000)
        return oneDecimal(count, 1000000, "M");
    if (count >= 1000)
        return oneDecimal(count, 1000, "K");
    return QString::number(count);
}

QString formatCountShort(int64_t count)
{
    if (count >= 1000)
        return oneDecimal(count, 1000, "K");
    return QString::number(count);
}

QString authorLabel(const CommunityPostMetadata& post)
{
    if (post.authorHandle() && !post.authorHandle()->isEmpty())
        return HandleUtils::formatForDisplay(*post.authorHandle());
    return post.authorDisplayName();
}

QString authorInitial(const std::optional<QString>& handle, const QString& displayName)
{
    const QString source = handle && !handle->isEmpty() ? *handle : displayName;
    if (source.isEmpty())
        return QStringLiteral("?");
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, source);
    const qsizetype end = graphemes.toNextBoundary();
    return source.left(end > 0 ? end : 1).toUpper();
}

QToolButton* iconButton(
    char32_t glyph, const QString& name, QColor color, int size, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(QString::fromUcs4(&glyph, 1));
    button->setFont(iconFont(size));
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none;"
                                         " background: transparent; padding: 4px; }"
                                         "QToolButton:hover { background: rgba(127,127,127,40);"
                                         " border-radius: 6px; }")
                              .arg(color.name(QColor::HexArgb)));
    return button;
}

QIcon glyphIcon(char32_t glyph, QColor color, int size)
{
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintIcon(painter, QRectF(0, 0, size, size), glyph, color, size);
    return QIcon(pixmap);
}

QLabel* plainLabel(const QString& text, QColor color, int pixelSize, int weight, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    label->setFont(font);
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    return label;
}

QString menuRowSheet(QColor ink)
{
    return QStringLiteral("QPushButton { text-align: left; padding: 0 16px; min-height: 48px;"
                          " background: transparent; border: none; border-radius: 0;"
                          " font-weight: 400; color: %1; }"
                          "QPushButton:hover { background: rgba(127,127,127,40); }")
        .arg(ink.name());
}

QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace velmora::CommunityParts
