#include "presentation/widgets/home/welcome_content.h"

#include "presentation/widgets/editor/rail/panel_shadow.h"
#include "presentation/widgets/editor/rail/panel_tones.h"

#include "core/animation/curves.h"
#include "core/json.h"
#include "data/providers/content/default_content_providers.h"
#include "data/services/content/default_entry_text.h"
#include "domain/home/home_texts.h"
#include "presentation/helpers/default_content_labels.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/strategy_thumbnail_widget.h"
#include "presentation/widgets/defaults/default_entry_card.h"
#include "presentation/widgets/foundation/elided_lines.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/home/home_style.h"
#include "presentation/widgets/home/play_motif_painter.h"
#include "presentation/widgets/tutorial/card_style.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

constexpr int kExampleWidth = 200;
constexpr int kExampleHeight = 210;

QColor ground()
{
    return QColor::fromRgba(0xFF1A1A2E);
}

QColor fallbackAccent(const ColorScheme& scheme)
{
    return scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
}

// A small tag painted behind its text.
class TagLabel : public QLabel {
public:
    TagLabel(const QString& text, QColor background, QColor color, QWidget* parent)
        : QLabel(text, parent)
        , m_background(background)
    {
        setTextFormat(Qt::PlainText);
        setContentsMargins(6, 2, 6, 2);
        QFont font = currentTheme().texts.labelSmall.font();
        font.setWeight(QFont::DemiBold);
        setFont(font);
        setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
        adjustSize();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_background);
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
        painter.end();
        QLabel::paintEvent(event);
    }

private:
    QColor m_background;
};

// `text` wrapped at `width` into at most `lines` lines, the last one cut with an ellipsis.
// One built-in example: its picture with the example tag over its name, description and
// "Try it".
class ExampleCard : public QWidget {
public:
    ExampleCard(state::ProviderContainer& container, DefaultEntry entry,
        std::function<void(const DefaultEntry&)> onTap, QWidget* parent)
        : QWidget(parent)
        , m_entry(std::move(entry))
        , m_onTap(std::move(onTap))
    {
        const AppTheme& theme = currentTheme();
        m_color = defaultSportColor(m_entry.activityId).value_or(fallbackAccent(theme.scheme));
        const QString name = DefaultEntryText::displayName(m_entry);
        setObjectName(QStringLiteral("example-card"));
        setAccessibleName(name);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(kExampleWidth, kExampleHeight);
        m_picture = new DefaultEntryThumbnail(container, m_entry.id, m_entry.activityId, this);
        m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_picture->setGeometry(pictureRect().toRect().adjusted(1, 1, -1, 0));
        auto* tag = new DefaultExampleTag(m_color, this);
        tag->adjustSize();
        tag->move(width() - tag->width() - 8, 8);

        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, kExampleHeight / 2 + 8, 12, 10);
        column->setSpacing(2);
        QLabel* title = card_style::plainLabel(this, QStringLiteral("example-title"), false);
        QFont titleFont = theme.texts.titleSmall.font();
        titleFont.setWeight(QFont::DemiBold);
        title->setFont(titleFont);
        title->setText(
            QFontMetrics(titleFont).elidedText(name, Qt::ElideRight, kExampleWidth - 24));
        column->addWidget(title);
        if (const std::optional<QString> description = DefaultEntryText::description(m_entry)) {
            // Broken into its lines here, so the label must not wrap them again.
            QLabel* body
                = card_style::plainLabel(this, QStringLiteral("example-description"), false);
            body->setFont(theme.texts.bodySmall.font());
            body->setText(elidedLines(*description, body->font(), kExampleWidth - 24, 2));
            body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            body->setStyleSheet(QStringLiteral("color: %1;")
                                    .arg(theme.scheme.onSurfaceVariant.name(QColor::HexArgb)));
            column->addWidget(body);
        }
        column->addStretch(1);
        auto* action = new QHBoxLayout;
        action->setSpacing(4);
        QLabel* link = card_style::plainLabel(this, QStringLiteral("example-try"), false);
        link->setText(homeText("defaults.tryIt"));
        QFont linkFont = theme.texts.labelLarge.font();
        linkFont.setWeight(QFont::DemiBold);
        link->setFont(linkFont);
        // In the card's accent, in its shade that reads on the card.
        const QColor linkInk = theme.readableInk(m_color);
        link->setStyleSheet(QStringLiteral("color: %1;").arg(linkInk.name(QColor::HexArgb)));
        action->addWidget(link);
        auto* arrow = new IconLabel(ShellIcons::arrowForward, 16, this);
        arrow->setObjectName(QStringLiteral("example-try-arrow"));
        arrow->setColor(linkInk);
        action->addWidget(arrow);
        action->addStretch(1);
        column->addLayout(action);
        for (QWidget* child : findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QRectF pictureRect() const { return QRectF(0, 0, width(), height() / 2.0); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath outline = paintDefaultCardGround(painter, area, pictureRect(), ground());
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(m_color, 1.5));
        painter.drawPath(outline);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        m_pressed = event->button() == Qt::LeftButton;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const bool tap = m_pressed && event->button() == Qt::LeftButton
            && rect().contains(event->position().toPoint());
        m_pressed = false;
        if (tap && m_onTap)
            m_onTap(m_entry);
    }

private:
    DefaultEntry m_entry;
    std::function<void(const DefaultEntry&)> m_onTap;
    QColor m_color;
    DefaultEntryThumbnail* m_picture = nullptr;
    bool m_pressed = false;
};

char32_t kindIcon(DefaultEntryKind kind)
{
    switch (kind) {
    case DefaultEntryKind::play:
        return ShellIcons::playCircleOutline;
    case DefaultEntryKind::drill:
        return ShellIcons::fitnessCenter;
    case DefaultEntryKind::rule:
        break;
    }
    return ShellIcons::gavel;
}

} // namespace

StrategyPreviewCard::StrategyPreviewCard(state::ProviderContainer& container,
    StrategyMetadata strategy, std::function<void()> onTap, DateTime now, QWidget* parent)
    : QWidget(parent)
    , m_strategy(std::move(strategy))
    , m_onTap(std::move(onTap))
    , m_now(now)
{
    const AppTheme& theme = currentTheme();
    setObjectName(QStringLiteral("strategy-preview-card"));
    setAccessibleName(m_strategy.name());
    setCursor(Qt::PointingHandCursor);
    setFixedWidth(kWidth);
    setAttribute(Qt::WA_Hover);
    m_thumbnail = new StrategyThumbnailWidget(
        container, { m_strategy.id(), m_strategy.activityId(), m_strategy.modifiedAt() }, this);
    m_thumbnail->setCornerRadii(12, 0);
    m_thumbnail->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_age = new TagLabel(ageText(), QColor(0, 0, 0, 150), Qt::white, this);
    m_age->setObjectName(QStringLiteral("preview-age"));
    if (isHalfField()) {
        m_half = new TagLabel(QStringLiteral("½"), theme.accent(), theme.scheme.onPrimary, this);
        m_half->setObjectName(QStringLiteral("half-field-badge"));
        m_half->setToolTip(homeText("strategies.halfFieldMode"));
    }
    m_hoverTick = m_hover.addListener([this] {
        update();
        followHover();
    });
    m_themeTick = ThemeHost::instance().addListener([this] { followHover(); });
}

void StrategyPreviewCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followHover();
}

void StrategyPreviewCard::followHover()
{
    // Raised while hovered: a shadow of the card's elevation, cast round the scaled card. With
    // high contrast the resting card stands at the theme's card elevation.
    const AppTheme& theme = currentTheme();
    const double resting = theme.controls.cardBorder ? theme.controls.cardElevation : 0;
    const double elevation = resting + 6.0 * Curves::easeOut.transform(m_hover.value());
    if (!m_shadow) {
        if (elevation <= 0 || !parentWidget() || !isVisible())
            return;
        m_shadow = new PanelShadow(this, parentWidget(), {}, 12 * scale());
        m_shadow->setShape([this] {
            const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
            const double s = scale();
            const QPointF centre = card.center();
            return QRectF(centre.x() - card.width() * s / 2, centre.y() - card.height() * s / 2,
                card.width() * s, card.height() * s);
        });
    }
    m_shadow->setRadius(12 * scale());
    m_shadow->setShadows(elevationShadow(elevation));
}

StrategyPreviewCard::~StrategyPreviewCard() = default;

QString StrategyPreviewCard::ageText() const
{
    return playAgeText(m_strategy.modifiedAt().value_or(m_strategy.createdAt()), m_now);
}

bool StrategyPreviewCard::isHalfField() const
{
    const Json& map = m_strategy.metadata().json();
    if (!map.is_object())
        return false;
    const auto found = map.find("halfFieldMode");
    return found != map.end() && found->is_boolean() && found->get<bool>();
}

double StrategyPreviewCard::scale() const
{
    return 1.0 + 0.02 * Curves::easeOut.transform(m_hover.value());
}

QColor StrategyPreviewCard::sportColor() const
{
    return defaultSportColor(m_strategy.activityId())
        .value_or(fallbackAccent(currentTheme().scheme));
}

QRect StrategyPreviewCard::pictureRect() const
{
    return QRect(0, 0, width(), int(height() * 0.6));
}

void StrategyPreviewCard::resizeEvent(QResizeEvent*)
{
    const QRect picture = pictureRect();
    m_thumbnail->setGeometry(picture.adjusted(1, 1, -1, 0));
    m_age->move(picture.left() + 8, picture.bottom() - m_age->height() - 6);
    if (m_half)
        m_half->move(picture.right() - m_half->width() - 8, picture.top() + 8);
}

void StrategyPreviewCard::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = scale();
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(s, s);
    painter.translate(-centre);
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    // High contrast outlines the resting card in the theme's card border.
    const std::optional<QColor> border = theme.controls.cardBorder;
    painter.setPen(m_hovered ? QPen(sportColor(), 2)
            : border         ? QPen(*border, 1)
                             : QPen(card_style::faded(theme.scheme.outlineVariant, 0.7), 1));
    painter.setBrush(theme.baseSurface);
    painter.drawRoundedRect(card, 12, 12);
    painter.fillRect(QRectF(pictureRect()).adjusted(1, 12, -1, 0), ground());

    const QRectF lower(
        8, pictureRect().bottom() + 6, width() - 16, height() - pictureRect().height() - 12);
    QFont nameFont = theme.texts.titleSmall.font();
    nameFont.setWeight(QFont::DemiBold);
    painter.setFont(nameFont);
    painter.setPen(theme.scheme.onSurface);
    const QString name
        = QFontMetrics(nameFont).elidedText(m_strategy.name(), Qt::ElideRight, int(lower.width()));
    painter.drawText(lower, Qt::AlignLeft | Qt::AlignTop, name);
    QFont countFont = theme.texts.labelSmall.font();
    painter.setPen(theme.scheme.onSurfaceVariant);
    QFont icons = iconFont(14);
    painter.setFont(icons);
    const QRectF countRow(lower.left(), lower.bottom() - 16, lower.width(), 16);
    painter.drawText(
        countRow, Qt::AlignLeft | Qt::AlignVCenter, QString::fromUcs4(&ShellIcons::group, 1));
    painter.setFont(countFont);
    painter.drawText(countRow.adjusted(18, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
        QString::number(m_strategy.objectCount()));
}

void StrategyPreviewCard::enterEvent(QEnterEvent*)
{
    setHovered(true);
}

void StrategyPreviewCard::leaveEvent(QEvent*)
{
    setHovered(false);
}

void StrategyPreviewCard::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    const auto duration = ThemeContext::motion(currentTheme()).apply(m_hover.duration());
    raise();
    if (duration.count() == 0)
        m_hover.setValue(hovered ? 1.0 : 0.0);
    else if (hovered)
        m_hover.forward();
    else
        m_hover.reverse();
    followHover();
    update();
}

void StrategyPreviewCard::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void StrategyPreviewCard::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tap = m_pressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (tap && m_onTap)
        m_onTap();
}

std::pair<std::optional<DefaultEntryKind>, std::vector<DefaultEntry>> firstDefaultGroup(
    const std::vector<DefaultEntry>& entries)
{
    for (const DefaultEntryKind kind :
        { DefaultEntryKind::play, DefaultEntryKind::drill, DefaultEntryKind::rule }) {
        std::vector<DefaultEntry> group;
        for (const DefaultEntry& entry : entries) {
            if (!entry.placeholder && entry.kind == kind)
                group.push_back(entry);
        }
        if (!group.empty())
            return { kind, std::move(group) };
    }
    return { std::nullopt, {} };
}

DefaultContentSection::DefaultContentSection(state::ProviderContainer& container,
    QString activityId, std::function<void(const DefaultEntry&)> onOpenEntry,
    std::function<void()> onSeeLibrary, QWidget* parent)
    : HolderWidget(container, parent)
    , m_activityId(std::move(activityId))
    , m_onOpenEntry(std::move(onOpenEntry))
    , m_onSeeLibrary(std::move(onSeeLibrary))
{
    setObjectName(QStringLiteral("default-content-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    rebuildNow();
}

void DefaultContentSection::rebuild()
{
    clearWatches();
    const auto plays = watch(defaultStrategiesProvider(m_activityId));
    // Keeps the sport's templates loaded for the library.
    watch(defaultTemplatesProvider(m_activityId));
    auto [kind, entries] = plays.value() && !plays.hasError()
        ? firstDefaultGroup(*plays.value())
        : std::pair<std::optional<DefaultEntryKind>, std::vector<DefaultEntry>> {};
    if (kind == m_kind && entries == m_entries && m_content)
        return;
    m_kind = kind;
    m_entries = std::move(entries);
    delete m_content;
    m_content = nullptr;
    if (!m_kind) {
        setFixedHeight(0);
        return;
    }
    const AppTheme& theme = currentTheme();
    const QColor accent = *m_kind == DefaultEntryKind::play
        ? fallbackAccent(theme.scheme)
        : defaultFolderColor(*m_kind, theme.scheme);
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* icon = new IconLabel(kindIcon(*m_kind), 20, m_content);
    icon->setColor(accent);
    header->addWidget(icon, 0, Qt::AlignVCenter);
    QLabel* title
        = card_style::plainLabel(m_content, QStringLiteral("default-content-title"), false);
    title->setText(homeText("home.coach.orStartFromExample"));
    QFont titleFont = theme.texts.titleMedium.font();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    header->addWidget(title, 1, Qt::AlignVCenter);
    if (m_onSeeLibrary) {
        auto* more = card_style::keyedButton(m_content, QStringLiteral("default-content-library"),
            homeText("home.coach.seeLibrary"));
        more->setProperty("buttonKind", QStringLiteral("text"));
        more->setStyleSheet(
            card_style::textButtonSheet(card_style::accentOn(theme.scaffoldBackground)));
        QObject::connect(more, &QPushButton::clicked, this, [this] {
            if (m_onSeeLibrary)
                m_onSeeLibrary();
        });
        header->addWidget(more);
    }
    column->addLayout(header);

    QScrollArea* scroll = cardRowScrollArea(kExampleHeight + 4);
    auto* row = new QWidget;
    row->setAutoFillBackground(false);
    auto* cards = new QHBoxLayout(row);
    cards->setContentsMargins(0, 2, 0, 2);
    cards->setSpacing(12);
    for (const DefaultEntry& entry : m_entries) {
        cards->addWidget(new ExampleCard(
            container(), entry,
            [this](const DefaultEntry& tapped) {
                if (m_onOpenEntry)
                    m_onOpenEntry(tapped);
            },
            row));
    }
    cards->addStretch(1);
    scroll->setWidget(row);
    column->addWidget(fadedCardRow(scroll, theme.scaffoldBackground, 0, m_content));
    layout()->addWidget(m_content);
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    setFixedHeight(m_content->sizeHint().height());
}

WelcomeHeroSection::WelcomeHeroSection(
    QString title, std::optional<QString> subtitle, std::optional<int> minHeight, QWidget* parent)
    : QWidget(parent)
    , m_minHeight(minHeight)
{
    setObjectName(QStringLiteral("welcome-hero"));
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(4);
    column->addStretch(1);
    m_title = card_style::plainLabel(this, QStringLiteral("welcome-hero-title"));
    m_title->setText(title);
    QFont titleFont = theme.texts.headlineMedium.font();
    titleFont.setWeight(QFont::Bold);
    m_title->setFont(titleFont);
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onPrimary.name()));
    column->addWidget(m_title);
    if (subtitle) {
        m_subtitle = card_style::plainLabel(this, QStringLiteral("welcome-hero-subtitle"));
        m_subtitle->setText(*subtitle);
        m_subtitle->setFont(theme.texts.bodyLarge.font());
        m_subtitle->setStyleSheet(
            QStringLiteral("color: %1;")
                .arg(card_style::faded(theme.scheme.onPrimary, 0.85).name(QColor::HexArgb)));
        column->addWidget(m_subtitle);
    }
    column->addStretch(1);
    setMinimumHeight(m_minHeight.value_or(minHeightFor(900)));
    // The texts come in with the banner: each fades, and the column slides up with it.
    for (QLabel* text : { m_title, m_subtitle }) {
        if (!text)
            continue;
        auto* fade = new QGraphicsOpacityEffect(text);
        fade->setOpacity(0.0);
        text->setGraphicsEffect(fade);
    }
    m_tick = m_controller.addListener([this] { followEntrance(); });
}

double WelcomeHeroSection::entranceShown() const
{
    return Curves::easeOut.transform(std::min(1.0, m_controller.value() / 0.7));
}

void WelcomeHeroSection::followEntrance()
{
    const double t = entranceShown();
    for (QLabel* text : { m_title, m_subtitle }) {
        if (auto* fade
            = text ? qobject_cast<QGraphicsOpacityEffect*>(text->graphicsEffect()) : nullptr)
            fade->setOpacity(t);
    }
    // The texts sit centred between the margins: twice the slide on top moves them by it.
    const int slide = int(std::lround((1.0 - t) * 0.2 * height()));
    layout()->setContentsMargins(24, 16 + 2 * slide, 24, 16);
    update();
}

WelcomeHeroSection::~WelcomeHeroSection() = default;

int WelcomeHeroSection::minHeightFor(int screenWidth)
{
    if (screenWidth < 600)
        return 140;
    if (screenWidth < 900)
        return 160;
    return 180;
}

void WelcomeHeroSection::resizeEvent(QResizeEvent*)
{
    if (!m_minHeight && window())
        setMinimumHeight(minHeightFor(window()->width()));
}

void WelcomeHeroSection::showEvent(QShowEvent*)
{
    if (m_started)
        return;
    m_started = true;
    if (ThemeContext::motion(currentTheme()).apply(m_controller.duration()).count() == 0)
        m_controller.setValue(1.0);
    else
        m_controller.forward();
    followEntrance();
}

void WelcomeHeroSection::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = currentTheme();
    const double t = entranceShown();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(t);
    painter.translate(0, (1.0 - t) * 0.2 * height());
    const QRectF area = QRectF(rect()).adjusted(2, 2, -2, -4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(card_style::faded(Qt::black, 0.10));
    painter.drawRoundedRect(area.translated(0, 2), 20, 20);
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setColorAt(0, theme.scheme.primary);
    gradient.setColorAt(1, fallbackAccent(theme.scheme));
    QPainterPath shape;
    shape.addRoundedRect(area, 20, 20);
    painter.fillPath(shape, gradient);
    painter.setClipPath(shape);
    painter.translate(area.topLeft());
    paintPlayMotif(painter, area.size(), theme.scheme.onPrimary);
}

} // namespace velmora
