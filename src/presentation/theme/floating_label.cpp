#include "presentation/theme/floating_label.h"

#include "presentation/theme/theme_host.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>

namespace velmora {

namespace {

// The field's border, as the theme's input rule draws it.
int borderWidth(const QLineEdit* field)
{
    return field->hasFocus() ? 2 : static_cast<int>(currentTheme().controls.inputBorderWidth);
}

} // namespace

FloatingLabel* FloatingLabel::attach(QLineEdit* field, const QString& label)
{
    return new FloatingLabel(field, label);
}

FloatingLabel::FloatingLabel(QLineEdit* field, const QString& label)
    : QWidget(field)
    , m_field(field)
    , m_label(label)
{
    setObjectName(QStringLiteral("floatingLabel"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    field->setAccessibleName(label);
    // Room above the border for the floated label; the rest of the field's look is the theme's.
    field->setStyleSheet(
        field->styleSheet() + QStringLiteral(" QLineEdit { margin-top: %1px; }").arg(kRoomAbove));
    field->setMinimumHeight(field->minimumHeight() + kRoomAbove);
    field->installEventFilter(this);
    QObject::connect(field, &QLineEdit::textChanged, this, [this] { follow(); });
    setGeometry(field->rect());
    follow();
    show();
}

bool FloatingLabel::floated() const
{
    return m_field->hasFocus() || !m_field->text().isEmpty();
}

void FloatingLabel::follow()
{
    // The hint keeps its text (it is what the field is known by too); it is only not drawn
    // while the label rests where it would stand, nor under a label that says the same.
    QPalette palette = m_field->palette();
    QColor hint = currentTheme().scheme.onSurfaceVariant;
    if (!floated() || m_field->placeholderText() == m_label)
        hint.setAlpha(0);
    if (palette.color(QPalette::PlaceholderText) != hint) {
        palette.setColor(QPalette::PlaceholderText, hint);
        m_field->setPalette(palette);
    }
    update();
}

bool FloatingLabel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field) {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(m_field->rect());
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FloatingLabel::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = currentTheme();
    const ColorScheme& scheme = theme.scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRect box = rect().adjusted(0, kRoomAbove, 0, 0);
    if (!floated()) {
        // Resting: where the text starts, in the field's own font.
        painter.setFont(m_field->font());
        painter.setPen(scheme.onSurfaceVariant);
        painter.drawText(box.adjusted(16 + borderWidth(m_field), 0, -16, 0),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QFontMetrics(m_field->font()).elidedText(m_label, Qt::ElideRight, box.width() - 32));
        return;
    }
    // Floated onto the border, which opens under it.
    QFont small = m_field->font();
    small.setPixelSize(12);
    const QFontMetrics metrics(small);
    const QString text = metrics.elidedText(m_label, Qt::ElideRight, width() - 32);
    const int left = 12;
    const int textWidth = metrics.horizontalAdvance(text);
    const QRect gap(left, box.top(), textWidth + 8, borderWidth(m_field));
    painter.fillRect(gap, scheme.surfaceContainer);
    painter.setFont(small);
    painter.setPen(m_field->hasFocus() ? theme.accentText() : scheme.onSurfaceVariant);
    painter.drawText(
        QRect(left + 4, box.top() - metrics.height() / 2, textWidth + 1, metrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

} // namespace velmora
