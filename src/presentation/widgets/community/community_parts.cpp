#include "presentation/widgets/community/community_parts.h"

#include "presentation/widgets/foundation/one_line_label.h"

#include "core/network/error_text.h"
#include "core/utils/handle_utils.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QToolButton>

#include <algorithm>
#include <functional>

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
    button->setText(glyphText(glyph));
    button->setFont(iconFont(size, formOf(glyph)));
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

QLabel* lengthCounter(QLineEdit* field, int limit, QWidget* parent)
{
    auto* counter = plainLabel(QString(), currentTheme().scheme.onSurfaceVariant, 12, 400, parent);
    counter->setObjectName(QStringLiteral("lengthCounter"));
    counter->setAlignment(Qt::AlignRight);
    const auto follow = [counter, limit](const QString& now) {
        counter->setText(QStringLiteral("%1/%2").arg(now.size()).arg(limit));
    };
    follow(field->text());
    QObject::connect(field, &QLineEdit::textChanged, counter, follow);
    return counter;
}

namespace {

// Runs `fit` again when the field's font, style or padding may have changed its line height.
class RefitOnStyle final : public QObject {
public:
    RefitOnStyle(QWidget* field, std::function<void()> fit)
        : QObject(field)
        , m_fit(std::move(fit))
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Show:
            m_fit();
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void()> m_fit;
};

} // namespace

void growWithText(QPlainTextEdit* field, int minLines, int maxLines)
{
    const auto fit = [field, minLines, maxLines] {
        // The lines as wrapped at the field's width: a plain text document lays out per block.
        int lines = 0;
        for (QTextBlock block = field->document()->begin(); block.isValid(); block = block.next())
            lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
        lines = std::clamp(lines, minLines, maxLines);
        const QMargins margins = field->contentsMargins();
        const int height = lines * field->fontMetrics().lineSpacing()
            + int(2 * field->document()->documentMargin()) + margins.top() + margins.bottom() + 2;
        if (field->height() != height || field->minimumHeight() != height)
            field->setFixedHeight(height);
    };
    QObject::connect(field->document()->documentLayout(),
        &QAbstractTextDocumentLayout::documentSizeChanged, field, fit);
    QObject::connect(field, &QPlainTextEdit::textChanged, field, fit);
    new RefitOnStyle(field, fit);
    fit();
}

namespace {

void stylePlain(QLabel* label, QColor color, int pixelSize, int weight)
{
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    label->setFont(font);
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
}

} // namespace

QLabel* plainLabel(const QString& text, QColor color, int pixelSize, int weight, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    stylePlain(label, color, pixelSize, weight);
    return label;
}

OneLineLabel* oneLineLabel(
    const QString& text, QColor color, int pixelSize, int weight, QWidget* parent)
{
    auto* label = new OneLineLabel(text, parent);
    stylePlain(label, color, pixelSize, weight);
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
    return userErrorText(error);
}

} // namespace velmora::CommunityParts
