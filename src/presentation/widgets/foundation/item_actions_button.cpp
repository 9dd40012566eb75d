#include "presentation/widgets/foundation/item_actions_button.h"

#include "core/async/scheduler.h"
#include "presentation/routing/navigator.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/elided_lines.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/layout_info.h"
#include "presentation/widgets/foundation/sized_controls.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace velmora {

namespace {

QIcon actionGlyphIcon(char32_t codePoint, const QColor& color)
{
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintIcon(painter, QRectF(0, 0, 40, 40), codePoint, color, 36);
    return QIcon(pixmap);
}

QFrame* divider()
{
    auto* line = new QFrame();
    line->setFixedHeight(dividerThickness());
    line->setStyleSheet(QStringLiteral("background: %1;")
                            .arg(currentTheme().scheme.outlineVariant.name(QColor::HexArgb)));
    return line;
}

// One row of the sheet: the action's icon and label, 48 high, in the error colour when it
// destroys something; a disabled row is greyed and takes no tap.
class SheetActionRow final : public QAbstractButton {
public:
    SheetActionRow(const ItemAction& action, QWidget* parent = nullptr)
        : QAbstractButton(parent)
        , m_icon(action.icon)
        , m_destructive(action.destructive)
    {
        setText(action.label);
        setEnabled(action.enabled);
        setObjectName(action.key.value_or(QStringLiteral("action.") + action.id));
        setCursor(action.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setMinimumHeight(48);
    }
    QSize sizeHint() const override { return { 240, 48 }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& theme = currentTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown() || hasFocus()) {
            QColor press = theme.scheme.onSurface;
            press.setAlphaF(0.08);
            painter.fillRect(rect(), press);
        }
        QColor color = m_destructive ? theme.scheme.error : theme.scheme.onSurface;
        if (!isEnabled())
            color.setAlphaF(0.38);
        paintIcon(painter, QRectF(16, (height() - 24) / 2.0, 24, 24), m_icon, color, 24);
        painter.setPen(color);
        painter.setFont(theme.texts.bodyLarge.font());
        painter.drawText(QRectF(56, 0, width() - 72, height()), Qt::AlignLeft | Qt::AlignVCenter,
            fontMetrics().elidedText(text(), Qt::ElideRight, width() - 72));
    }

private:
    char32_t m_icon;
    bool m_destructive;
};

// The item's leading view (when given), then its title and subtitle.
QWidget* headerTile(const QString& title, const QString& subtitle, QWidget* leading,
    const QMargins& margins, const ThemeTextStyle& titleStyle)
{
    const AppTheme& theme = currentTheme();
    auto* header = new QWidget();
    header->setObjectName(QStringLiteral("ItemActionsHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(margins);
    row->setSpacing(12);
    if (leading) {
        leading->setParent(header);
        leading->setObjectName(QStringLiteral("ItemActionsHeaderLeading"));
        row->addWidget(leading, 0, Qt::AlignVCenter);
    }
    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    // The item's name as its owner typed it: markup in it stays text.
    auto* titleLabel = new QLabel(header);
    titleLabel->setTextFormat(Qt::PlainText);
    // The title in weight 600, title and subtitle each on one line with an ellipsis.
    ThemeTextStyle heavy = titleStyle;
    heavy.weight = 600;
    titleLabel->setFont(heavy.font());
    titleLabel->setText(
        QFontMetrics(titleLabel->font()).elidedText(oneLine(title), Qt::ElideRight, 600));
    column->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto* subtitleLabel = new QLabel(header);
        subtitleLabel->setTextFormat(Qt::PlainText);
        subtitleLabel->setFont(theme.texts.bodySmall.font());
        subtitleLabel->setText(
            QFontMetrics(subtitleLabel->font()).elidedText(oneLine(subtitle), Qt::ElideRight, 600));
        column->addWidget(subtitleLabel);
    }
    row->addLayout(column, 1);
    return header;
}
} // namespace

ItemActionsButton::ItemActionsButton(const QString& tooltip, QWidget* parent)
    : QWidget(parent)
{
    setToolTip(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(40, 40);
}

void ItemActionsButton::setHeader(QString title, QString subtitle)
{
    m_title = std::move(title);
    m_subtitle = std::move(subtitle);
}

void ItemActionsButton::setCompact(bool compact)
{
    m_compact = compact;
    // Compact or not, a pointer's target keeps the desktop's padded minimum of 40 by 40: a
    // compact button only draws smaller inside it.
    setFixedSize(40, 40);
    update();
}

QMenu* ItemActionsButton::menu() const
{
    return m_menu;
}

QMenu* ItemActionsButton::open()
{
    if (m_onAboutToOpen)
        m_onAboutToOpen();
    if (LayoutInfo::of(this).isPhone() && navigatorOf(this)) {
        openSheet();
        return nullptr;
    }
    return openMenu();
}

void ItemActionsButton::openSheet()
{
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("ItemActionsSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    column->addWidget(headerTile(m_title, m_subtitle, m_makeLeading ? m_makeLeading() : nullptr,
        QMargins(16, 8, 16, 8), currentTheme().texts.titleSmall));
    column->addWidget(divider());
    for (const ItemAction& action : m_actions) {
        // Something destroyed is set apart from the row above even without its own divider.
        if (action.dividerBefore || action.destructive)
            column->addWidget(divider());
        auto* row = new SheetActionRow(action, content);
        const QString id = action.id;
        QObject::connect(
            row, &QAbstractButton::clicked, row, [row, id] { popModalOf(row, std::any(id)); });
        column->addWidget(row);
    }
    m_sheet = content;
    const QPointer<ItemActionsButton> self(this);
    showAppSheet(this, content).then([self](const Task<std::any>& closed) {
        if (!self || closed.error())
            return;
        const std::any& result = closed.result();
        if (const auto* id = std::any_cast<QString>(&result)) {
            if (self->m_onSelected)
                self->m_onSelected(*id);
        } else if (self->m_onCancelled) {
            self->m_onCancelled();
        }
    });
    if (m_onOpened || m_onSheetAnimation) {
        // After the content's first frame: the sheet's route moves it from then on.
        const QPointer<QWidget> shown(content);
        Scheduler::current().addPostFrameCallback([self, shown] {
            if (!self || !shown)
                return;
            routing::Navigator* navigator = navigatorOf(shown);
            if (navigator && self->m_onSheetAnimation)
                navigator->followMotion(shown, self->m_onSheetAnimation);
            if (!self->m_onOpened)
                return;
            if (!navigator) {
                self->m_onOpened();
                return;
            }
            // At once when the entrance has already ended; never when the sheet went first.
            navigator->whenSettled(shown, [self](bool completed) {
                if (completed && self && self->m_onOpened)
                    self->m_onOpened();
            });
        });
    }
}

QMenu* ItemActionsButton::openMenu()
{
    if (m_menu)
        m_menu->close();
    const AppTheme& theme = currentTheme();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    useSizedMenuEntries(menu);
    if (m_showHeaderInMenu && !m_title.isEmpty()) {
        QWidget* header = headerTile(m_title, m_subtitle, m_makeLeading ? m_makeLeading() : nullptr,
            QMargins(12, 8, 12, 8), theme.texts.titleSmall);
        header->setParent(menu);
        // At least an entry's height; a subtitle's second line makes it taller.
        header->setMinimumHeight(kMenuEntryHeight);
        auto* headerAction = new QWidgetAction(menu);
        headerAction->setDefaultWidget(header);
        headerAction->setEnabled(false);
        menu->addAction(headerAction);
        menu->addSeparator();
    }
    auto chosen = std::make_shared<bool>(false);
    for (const ItemAction& entry : m_actions) {
        if (entry.dividerBefore)
            menu->addSeparator();
        // In the menu a destructive action looks like the others; only the sheet marks it.
        QAction* action
            = menu->addAction(actionGlyphIcon(entry.icon, theme.scheme.onSurface), entry.label);
        action->setEnabled(entry.enabled);
        action->setData(entry.id);
        if (entry.key)
            action->setObjectName(*entry.key);
        const QString id = entry.id;
        QObject::connect(action, &QAction::triggered, this, [this, id, chosen] {
            *chosen = true;
            if (m_onSelected)
                m_onSelected(id);
        });
    }
    QObject::connect(menu, &QMenu::aboutToHide, this, [this, chosen] {
        // The triggered signal follows aboutToHide; the cancel is decided once the event loop
        // has delivered it.
        QPointer<ItemActionsButton> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, chosen] {
                if (self && !*chosen && self->m_onCancelled)
                    self->m_onCancelled();
            },
            Qt::QueuedConnection);
    });
    m_menu = menu;
    menu->popup(mapToGlobal(QPoint(width() - menu->sizeHint().width(), height())));
    if (m_onOpened)
        m_onOpened();
    return menu;
}

void ItemActionsButton::paintEvent(QPaintEvent*)
{
    // Chrome such as the editor's app bar is painted on every playback step: the drawing is
    // kept until the size, the form or the theme changes.
    m_drawing.paint(*this, lookKey(m_compact), [this](QPainter& painter) {
        const ColorScheme& scheme = currentTheme().scheme;
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_compact) {
            QColor ground = scheme.onSurface;
            ground.setAlphaF(0.08);
            painter.setPen(Qt::NoPen);
            painter.setBrush(ground);
            const QRectF disc(QRectF(rect()).center() - QPointF(14, 14), QSizeF(28, 28));
            painter.drawEllipse(disc);
            paintIcon(painter, disc, ShellIcons::moreVert,
                scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface, 16);
            return;
        }
        paintIcon(painter, QRectF(rect()), ShellIcons::moreVert, scheme.onSurface, 24);
    });
}

void ItemActionsButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open();
}

} // namespace velmora
