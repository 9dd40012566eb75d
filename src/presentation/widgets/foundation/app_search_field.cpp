#include "presentation/widgets/foundation/app_search_field.h"

#include "presentation/painting/blur_cache.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/text_input_fix.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace velmora {

namespace {
// Material icon "search".
constexpr char32_t kSearch = 0xE8B6;
constexpr int kSearchRadius = 8;
constexpr double kElevation = 4;
// Room round the raised surface for the shadow it casts below it.
const QMargins kShadowRoom(2, 1, 2, 5);

QIcon clearIcon(const QColor& color)
{
    QPixmap pixmap(36, 36);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintIcon(painter, QRectF(0, 0, 36, 36), ShellIcons::close, color, 36);
    return QIcon(pixmap);
}
} // namespace

AppSearchField::AppSearchField(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_field(m_options.field)
    , m_ownsField(m_options.field == nullptr)
{
    setObjectName(QStringLiteral("AppSearchField"));
    setAccessibleName(m_options.hint);
    const AppTheme& theme = currentTheme();
    if (!m_field)
        m_field = new QLineEdit();
    m_field->setParent(this);
    m_field->setPlaceholderText(m_options.hint);
    m_field->setAccessibleName(m_options.hint);
    m_field->setFrame(false);
    m_field->setFont(theme.texts.bodyMedium.font());
    // The surround below draws the one frame: the application's framed field (its border,
    // focus outline and padding) would draw a second one inside it.
    m_field->setStyleSheet(QStringLiteral("QLineEdit, QLineEdit:focus { background: transparent; "
                                          "color: %1; border: none; padding: 8px 12px 8px 4px; }")
                               .arg(theme.scheme.onSurface.name()));
    m_field->installEventFilter(this);
    m_lastEmitted = m_field->text();

    auto* icon = new IconLabel(kSearch, 20, this);
    icon->setColor(theme.scheme.onSurfaceVariant);
    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("clear"));
    m_clear->setIcon(clearIcon(theme.scheme.onSurfaceVariant));
    m_clear->setIconSize(QSize(18, 18));
    m_clear->setMinimumSize(44, 44);
    m_clear->setAutoRaise(true);
    // The toolkit's own delete text, in the language its translations were loaded for.
    m_clear->setToolTip(QLineEdit::tr("Delete"));
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setVisible(!m_field->text().isEmpty());
    connect(m_clear, &QToolButton::clicked, this, [this] { clear(); });

    auto* row = new QHBoxLayout(this);
    // The leading area, 36 wide, holds the icon; the surround leaves room for its shadow.
    row->setContentsMargins(
        kShadowRoom.left() + 8, kShadowRoom.top(), kShadowRoom.right(), kShadowRoom.bottom());
    row->setSpacing(8);
    row->addWidget(icon);
    row->addWidget(m_field, 1);
    row->addWidget(m_clear);
    setMinimumHeight(44 + kShadowRoom.top() + kShadowRoom.bottom());

    TextInputFix::attach(
        m_field, { .onChanged = [this](const QString& text) { handleChanged(text); } });
    // The clear button follows the text, also when the caller sets it.
    connect(m_field, &QLineEdit::textChanged, this,
        [this](const QString& text) { m_clear->setVisible(!text.isEmpty()); });
}

AppSearchField::~AppSearchField()
{
    m_debounce.cancel();
    // The caller's field is handed back, not destroyed with the search field.
    if (!m_ownsField && m_field) {
        m_field->removeEventFilter(this);
        m_field->setParent(nullptr);
    }
}

void AppSearchField::handleChanged(const QString& text)
{
    if (text == m_lastEmitted && !m_debounce.isActive())
        return;
    m_debounce.cancel();
    if (m_options.debounce.count() == 0) {
        emitText(text);
        return;
    }
    const QPointer<AppSearchField> self(this);
    m_debounce = Scheduler::current().singleShot(m_options.debounce, [self, text] {
        if (self)
            self->emitText(text);
    });
}

void AppSearchField::emitText(const QString& text)
{
    m_lastEmitted = text;
    if (m_options.onChanged)
        m_options.onChanged(text);
}

void AppSearchField::clear()
{
    if (m_field->text().isEmpty()) {
        if (m_options.onDismiss)
            m_options.onDismiss();
        return;
    }
    m_debounce.cancel();
    // The field's own change reports nothing: the empty text is reported here, at once.
    m_lastEmitted.clear();
    m_field->clear();
    m_clear->setVisible(false);
    if (m_options.onChanged)
        m_options.onChanged(QString());
}

void AppSearchField::setTextQuietly(const QString& text)
{
    m_debounce.cancel();
    m_lastEmitted = text;
    if (m_field->text() != text)
        m_field->setText(text);
}

bool AppSearchField::eventFilter(QObject* watched, QEvent* event)
{
    // The surround's outline follows the field's focus.
    if (watched == m_field
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    if (watched == m_field && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AppSearchField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_options.autofocus && !m_focusedOnce) {
        m_focusedOnce = true;
        m_field->setFocus(Qt::OtherFocusReason);
    }
}

void AppSearchField::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).marginsRemoved(QMarginsF(kShadowRoom));
    QPainterPath surface;
    surface.addRoundedRect(box, kSearchRadius, kSearchRadius);
    QColor shadow(Qt::black);
    shadow.setAlphaF(0.3);
    paintElevationShadow(painter, surface, shadow, kElevation);
    painter.setBrush(theme.scheme.surfaceContainerHigh);
    const bool focused = m_field && m_field->hasFocus();
    painter.setPen(
        QPen(focused ? theme.scheme.primary : theme.scheme.outlineVariant, focused ? 2.0 : 1.0));
    painter.drawRoundedRect(box, kSearchRadius, kSearchRadius);
}

} // namespace velmora
