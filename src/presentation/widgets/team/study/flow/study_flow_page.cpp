#include "presentation/widgets/team/study/flow/study_flow_page.h"

#include "presentation/providers/team/study/plan_study_providers.h"
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/team/exercises/exercise_copy.h"
#include "presentation/widgets/team/study/study_feed_pager.h"

#include "domain/planning/plan_step.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTouchEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr int topBar = 48;
constexpr int maxColumn = 520;

QString rgba(QRgb color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(qRed(color))
        .arg(qGreen(color))
        .arg(qBlue(color))
        .arg(qAlpha(color));
}

QString containerHigh()
{
    return StudyFlowTheme::theme().scheme.surfaceContainerHigh.name(QColor::HexArgb);
}

} // namespace

const AppTheme& StudyFlowTheme::theme()
{
    static const AppTheme dark = AppTheme::getDarkTheme();
    return dark;
}

void StudyFlowTheme::apply(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(surface));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Base, QColor::fromRgba(surface));
    palette.setColor(QPalette::Button, theme().scheme.surfaceContainerHigh);
    palette.setColor(QPalette::ButtonText, Qt::white);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QString studyText(const char* key, const i18n::TextArgs& args)
{
    return ExerciseCopy::text(key, args);
}

QLabel* studyLabel(const QString& text, int px, int weight, QWidget* parent, QRgb color)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3;")
                             .arg(rgba(color))
                             .arg(px)
                             .arg(weight));
    return label;
}

IconLabel* studyIcon(char32_t codePoint, int px, QWidget* parent, QRgb color)
{
    auto* icon = new IconLabel(codePoint, px, parent);
    icon->setColor(QColor::fromRgba(color));
    return icon;
}

void setStudyIconFace(QAbstractButton* button, char32_t codePoint, int px)
{
    button->setText(QString::fromUcs4(&codePoint, 1));
    button->setFont(iconFont(px));
}

QLabel* studyEyebrow(const QString& text, std::optional<QRgb> color, QWidget* parent)
{
    auto* label
        = studyLabel(text.toUpper(), 12, 700, parent, color.value_or(StudyFlowTheme::accent));
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(font);
    label->setObjectName(QStringLiteral("study-eyebrow"));
    return label;
}

QWidget* studyPlate(const std::optional<QString>& eyebrow, QWidget* child, QWidget* parent)
{
    auto* plate = new QFrame(parent);
    plate->setObjectName(QStringLiteral("study-plate"));
    plate->setStyleSheet(
        QStringLiteral("QFrame#study-plate { background: %1; border-radius: 16px; }")
            .arg(containerHigh()));
    auto* column = new QVBoxLayout(plate);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    if (eyebrow)
        column->addWidget(studyEyebrow(*eyebrow, {}, plate));
    child->setParent(plate);
    column->addWidget(child);
    return plate;
}

namespace {

// A row that runs its action on a click.
class TappableRow : public QFrame {
public:
    TappableRow(std::function<void()> onTap, QWidget* parent)
        : QFrame(parent)
        , m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && m_onTap) {
            event->accept();
            m_onTap();
            return;
        }
        QFrame::mouseReleaseEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            event->accept();
        else
            QFrame::mousePressEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Space) && m_onTap) {
            m_onTap();
            return;
        }
        QFrame::keyPressEvent(event);
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

QWidget* studyTile(const QString& title, const QString& subtitle, const QString& trailing,
    std::function<void()> onTap, QWidget* parent)
{
    auto* tile = new TappableRow(std::move(onTap), parent);
    tile->setObjectName(QStringLiteral("study-tile"));
    tile->setAccessibleName(title);
    tile->setStyleSheet(QStringLiteral("QFrame#study-tile { background: %1; border-radius: 12px; }")
                            .arg(containerHigh()));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(16, 10, 16, 10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(studyLabel(title, 15, 600, tile));
    if (!subtitle.isEmpty())
        texts->addWidget(studyLabel(subtitle, 13, 400, tile, 0xB3FFFFFF));
    row->addLayout(texts, 1);
    auto* word = studyLabel(trailing, 14, 700, tile, StudyFlowTheme::accent);
    word->setWordWrap(false);
    row->addWidget(word);
    return tile;
}

QWidget* studyButton(
    const QString& text, bool filled, int height, std::function<void()> onTap, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFixedHeight(height);
    button->setCursor(Qt::PointingHandCursor);
    if (!filled)
        button->setProperty("buttonKind", QStringLiteral("outlined"));
    button->setStyleSheet(filled
            ? QStringLiteral("QPushButton { background: %1; color: %2; font-weight: 700; "
                             "font-size: 15px; border: none; border-radius: 12px; }")
                  .arg(rgba(StudyFlowTheme::accent), rgba(StudyFlowTheme::surface))
            : QStringLiteral(
                "QPushButton { background: transparent; color: white; font-size: 15px; "
                "border: 1px solid rgba(255, 255, 255, 140); border-radius: 12px; }"));
    QObject::connect(button, &QPushButton::clicked, button, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
    return button;
}

QString studyStepsLabel(const std::vector<std::shared_ptr<const StudyStep>>& steps, int64_t total)
{
    if (steps.empty())
        return {};
    const int64_t first = steps.front()->number();
    const int64_t last = steps.back()->number();
    if (first == last)
        return studyText("study.flow.stepOf",
            { { QStringLiteral("n"), first }, { QStringLiteral("total"), total } });
    return studyText("study.flow.stepsOf",
        { { QStringLiteral("first"), first }, { QStringLiteral("last"), last },
            { QStringLiteral("total"), total } });
}

QString studyStepTitle(const StudyStop& stop, const PlayNameOf& playName)
{
    if (stop.kind() == StudyStop::Kind::play) {
        const auto& play = static_cast<const PlayStop&>(stop);
        const std::optional<QString> name = playName ? playName(play.index()) : std::nullopt;
        return name ? *name : studyText("comments.subjectStrategy");
    }
    if (stop.kind() == StudyStop::Kind::freeStep)
        return PlanFreeStepX::label(static_cast<const FreeStepStop&>(stop).step());
    return {};
}

std::optional<QString> studyPlayName(state::ProviderContainer& container, const QString& planId,
    int64_t entryIndex, const std::function<TeamStrategyBrief(const QString& playId)>& briefOf)
{
    const auto study = container.read(planStudyProvider(planId));
    if (!study.hasValue() || entryIndex < 0
        || entryIndex >= static_cast<int64_t>(study.value()->entries.size()))
        return std::nullopt;
    const PlanStudyEntry& entry = study.value()->entries[static_cast<std::size_t>(entryIndex)];
    const TeamStrategyBrief brief = briefOf(entry.teamStrategy.id());
    if (brief.name && !brief.name->isEmpty())
        return brief.name;
    // The plays shown close by are opened anyway; their names stand in until the team's names
    // come.
    const auto item = container.read(studyItemProvider({ planId, entryIndex }));
    if (item.hasValue() && !item.value()->strategy.name().isEmpty())
        return item.value()->strategy.name();
    return std::nullopt;
}

void PagerHandoff::scrollStarted()
{
    m_accumulated = 0.0;
    m_fired = false;
}

void PagerHandoff::overScrolled(double amount, bool byDrag)
{
    if (!byDrag || m_fired)
        return;
    m_accumulated += amount;
    if (std::abs(m_accumulated) >= threshold) {
        m_fired = true;
        if (m_turn)
            m_turn(m_accumulated > 0 ? 1 : -1);
    }
}

StudyFlowPage::StudyFlowPage(state::ProviderContainer& container, QString planId, QWidget* parent)
    : HolderWidget(container, parent)
    , m_planId(std::move(planId))
    , m_handoff([this](int direction) { turnFeed(direction); })
{
    StudyFlowTheme::apply(this);
    m_list = new QScrollArea(this);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_list->viewport()->setAutoFillBackground(false);
    m_list->viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    m_list->viewport()->installEventFilter(this);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(m_content);
    column->setSpacing(12);
    m_list->setWidget(m_content);
    m_content->setAutoFillBackground(false); // the page paints the study surface
}

int StudyFlowPage::sideSpaceFor(int width)
{
    return std::max(20, (width - maxColumn) / 2);
}

int StudyFlowPage::sideSpace() const
{
    return sideSpaceFor(width());
}

void StudyFlowPage::turnFeed(int direction)
{
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* pager = dynamic_cast<StudyFeedPager*>(up)) {
            pager->turnBy(direction);
            return;
        }
    }
}

QString StudyFlowPage::stepTitle(const StudyStop& stop)
{
    return studyStepTitle(stop, [this](int64_t index) {
        return studyPlayName(container(), m_planId, index, [this, index](const QString& id) {
            // Watched once for the page's life (watching afresh would drop and restart it).
            return m_watched.insert(index).second ? watch(teamStrategyBriefProvider(id))
                                                  : container().read(teamStrategyBriefProvider(id));
        });
    });
}

void StudyFlowPage::rebuild()
{
    auto* column = static_cast<QVBoxLayout*>(m_content->layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    build(column);
    column->addStretch(1);
    placeColumn();
}

void StudyFlowPage::placeColumn()
{
    const int side = sideSpace();
    m_content->layout()->setContentsMargins(side, topBar + 16, side, 32);
}

void StudyFlowPage::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    m_list->setGeometry(rect());
    placeColumn();
}

void StudyFlowPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(StudyFlowTheme::surface));
}

void StudyFlowPage::dragBy(double dy)
{
    QScrollBar* bar = m_list->verticalScrollBar();
    const double wanted = bar->value() + dy;
    const double clamped = std::clamp(wanted, double(bar->minimum()), double(bar->maximum()));
    bar->setValue(static_cast<int>(std::lround(clamped)));
    if (wanted != clamped)
        m_handoff.overScrolled(wanted - clamped, true);
}

bool StudyFlowPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_list->viewport())
        return HolderWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        m_dragY = mouse->globalPosition().y();
        m_handoff.scrollStarted();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_dragY || !(mouse->buttons() & Qt::LeftButton))
            break;
        const double y = mouse->globalPosition().y();
        dragBy(*m_dragY - y);
        m_dragY = y;
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_dragY.reset();
        break;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* touch = static_cast<QTouchEvent*>(event);
        if (touch->points().isEmpty())
            break;
        const QEventPoint& point = touch->points().first();
        const double y = point.globalPosition().y();
        if (event->type() == QEvent::TouchBegin) {
            m_dragY = y;
            m_handoff.scrollStarted();
        } else if (m_dragY) {
            dragBy(*m_dragY - y);
            m_dragY = y;
        }
        if (event->type() == QEvent::TouchEnd)
            m_dragY.reset();
        event->accept();
        return true;
    }
    default:
        break;
    }
    return HolderWidget::eventFilter(watched, event);
}

} // namespace velmora
