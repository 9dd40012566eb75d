/*
 * Builds a tappable lesson card once, in the constructor, from the tutorial's display info, with
 * an optional list of learning points that folds open. A click on the toggle goes through
 * toggleExpanded(), which runs the animation controller; its listener calls follow(), which turns
 * the eased value into the list's height and the glyph's angle. The card's surface is no child
 * widget: paintEvent() draws it beneath the labels, with the fill chosen by hover and the outline
 * by completion. The bottom 12 pixels of the widget are a gap below the card, and the layout
 * margins, the painting and the tap test each allow for them, so the three must change together.
 */
#include "presentation/widgets/tutorial/tutorial_lesson_card.h"

#include "core/animation/curves.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/tutorial/card_style.h"
#include "presentation/widgets/tutorial/tutorial_display_info.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {

namespace {

// A glyph turned by a share of a full turn about its centre.
class TurningGlyph : public QWidget {
public:
    TurningGlyph(char32_t glyph, int size, QColor color, QWidget* parent)
        : QWidget(parent)
        , m_glyph(glyph)
        , m_size(size)
        , m_color(std::move(color))
    {
        setFixedSize(size, size);
        // The glyph lies on top of the toggle button, so it has to let clicks through or that part
        // of the button would be dead.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setTurn(double turn)
    {
        m_turn = turn;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The origin moves to the centre before the rotation; in the other order the glyph would
        // swing round the widget's top left corner.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(m_turn * 360.0);
        paintIcon(painter, QRectF(-m_size / 2.0, -m_size / 2.0, m_size, m_size), m_glyph, m_color,
            m_size);
    }

private:
    char32_t m_glyph;
    int m_size;
    QColor m_color;
    double m_turn = 0.0;
};

// A small rounded label in the container of `color` on the card's `ground`, semi-bold or not.
QLabel* lessonPill(QWidget* parent, const QString& objectName, const QString& text,
    const QColor& color, const QColor& ground, bool semiBold)
{
    QLabel* label = card_style::plainLabel(parent, objectName, false);
    label->setText(text);
    // The colours are worked out against the ground the pill lies on, so a caller must pass the
    // surface actually behind it.
    label->setStyleSheet(QStringLiteral("QLabel { %1 border-radius: 8px; "
                                        "padding: 2px 8px; font-size: 11px; font-weight: %2; }")
                             .arg(Tones::containerRules(Tones::containerOn(color, ground)),
                                 semiBold ? QStringLiteral("600") : QStringLiteral("500")));
    // The pill keeps the size of its text, which leaves the spare width of the row to the title or
    // the text column beside it.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

QColor tertiaryOf(const AppTheme& theme)
{
    return editorAccent(theme);
}

} // namespace

TutorialLessonCard::TutorialLessonCard(
    QString tutorialId, bool completed, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , m_id(std::move(tutorialId))
    , m_completed(completed)
    , m_onTap(std::move(onTap))
{
    const AppTheme& theme = currentTheme();
    const TextTheme& texts = ThemeContext::texts(theme);
    const QColor onSurface = theme.scheme.onSurface;
    const QColor success = ThemeContext::semantic(theme).success;
    const QColor tertiary = tertiaryOf(theme);
    // Looked up through m_id because the parameter has already been moved from.
    const TutorialDisplayInfo info = tutorialInfoFor(m_id);

    setObjectName(QStringLiteral("lesson_") + m_id);
    setAccessibleName(info.title);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the card when the pointer enters or leaves, which the hover fill in
    // paintEvent() depends on.
    setAttribute(Qt::WA_Hover);

    auto* outer = new QVBoxLayout(this);
    // 12 pixels below the card lie outside its outline.
    outer->setContentsMargins(14, 14, 14, 14 + 12);
    outer->setSpacing(8);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* tile = new QLabel(this);
    tile->setObjectName(QStringLiteral("lesson_tile"));
    tile->setFixedSize(48, 48);
    // Presses on the tile fall through to the card, so they count towards its tap.
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QColor tileColor = completed ? success : tertiary;
    tile->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border-radius: 12px; }")
            .arg(card_style::faded(tileColor, completed ? 0.12 : 0.10).name(QColor::HexArgb)));
    auto* tileIcon = new IconLabel(completed ? ShellIcons::checkCircle : info.icon, 26, tile);
    tileIcon->setColor(tileColor);
    // Centres the 26 pixel icon in the 48 pixel tile: (48 - 26) / 2 = 11.
    tileIcon->move(11, 11);
    row->addWidget(tile, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    QLabel* title = card_style::plainLabel(this, QStringLiteral("lesson_title"));
    title->setText(info.title);
    QFont titleFont = texts.titleSmall.font();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(onSurface.name(QColor::HexArgb)));
    titleRow->addWidget(title, 1);
    if (completed)
        titleRow->addWidget(
            lessonPill(this, QStringLiteral("lesson_completed"), editorText("discover.completed"),
                success, theme.scheme.surface, true),
            0, Qt::AlignVCenter);
    column->addLayout(titleRow);
    QLabel* description = card_style::plainLabel(this, QStringLiteral("lesson_description"));
    description->setText(info.description);
    description->setFont(texts.bodySmall.font());
    description->setStyleSheet(
        QStringLiteral("color: %1;").arg(card_style::faded(onSurface, 0.6).name(QColor::HexArgb)));
    // A hidden label takes neither height nor spacing in the column, so a lesson without a
    // description leaves no blank line.
    description->setVisible(!info.description.isEmpty());
    column->addWidget(description);
    row->addLayout(column, 1);

    if (!info.duration.isEmpty())
        row->addWidget(lessonPill(this, QStringLiteral("lesson_duration"), info.duration,
                           theme.scheme.onSurfaceVariant, theme.scheme.surface, false),
            0, Qt::AlignVCenter);
    auto* chevron = new IconLabel(ShellIcons::chevronRight, 22, this);
    chevron->setColor(card_style::faded(onSurface, 0.5));
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    outer->addLayout(row);

    // A lesson without learning points ends here: m_unfold is never created, which is the case the
    // null checks in toggleExpanded() and follow() cover.
    if (info.learns.isEmpty())
        return;

    // The learns start under the title.
    auto* learns = new QVBoxLayout;
    // The indent is the tile's width plus the row's spacing, 48 + 12 = 60, and has to follow
    // either of them.
    learns->setContentsMargins(48 + 12, 0, 0, 0);
    learns->setSpacing(4);
    // The trailing spaces widen the button's size hint so that the glyph laid over its right end
    // does not cover the text. Being a button, it consumes its own clicks, so unfolding the list
    // does not also open the lesson.
    m_toggle = card_style::keyedButton(this, QStringLiteral("lesson_learns_toggle"),
        editorText("discover.lessonLearns") + QStringLiteral("    "));
    // The tertiary as it reads on the card.
    const QColor toggleInk = card_style::accentOn(theme.scheme.surface);
    m_toggle->setProperty("buttonKind", QStringLiteral("text"));
    m_toggle->setStyleSheet(card_style::textButtonSheet(toggleInk));
    m_toggle->setAccessibleDescription(editorText("discover.lessonLearnsCollapsed"));
    m_toggle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A child of the button outside any layout, so it is positioned by hand at the end of the
    // constructor: 22 pixels from the right edge, which is its own 18 plus a gap of 4.
    auto* turning = new TurningGlyph(ShellIcons::expandMore, 18, toggleInk, m_toggle);
    learns->addWidget(m_toggle, 0, Qt::AlignLeft);

    m_outcomes = new QWidget(this);
    m_outcomes->setObjectName(QStringLiteral("lesson_outcomes"));
    m_outcomes->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* lines = new QVBoxLayout(m_outcomes);
    lines->setContentsMargins(6, 0, 0, 0);
    lines->setSpacing(4);
    for (const QString& learn : info.learns) {
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        auto* tick = new IconLabel(ShellIcons::check, 14, m_outcomes);
        tick->setColor(theme.readableInk(tertiary));
        line->addWidget(tick, 0, Qt::AlignTop);
        QLabel* label = card_style::plainLabel(m_outcomes, QStringLiteral("lesson_outcome"));
        label->setText(learn);
        label->setFont(texts.bodySmall.font());
        label->setStyleSheet(QStringLiteral("color: %1;")
                                 .arg(card_style::faded(onSurface, 0.8).name(QColor::HexArgb)));
        line->addWidget(label, 1);
        lines->addLayout(line);
    }
    // The list starts folded, in the same state follow() produces for a value of 0, so no first
    // call to it is needed.
    m_outcomes->setMaximumHeight(0);
    m_outcomes->hide();
    learns->addWidget(m_outcomes);
    outer->addLayout(learns);

    m_unfold = std::make_unique<AnimationController>(kUnfoldDuration);
    m_tick = m_unfold->addListener([this] { follow(); });
    QObject::connect(m_toggle, &QPushButton::clicked, this, [this] { toggleExpanded(); });
    // The chevron sits at the button's end; placed once the button knows its size.
    turning->move(m_toggle->sizeHint().width() - 22, (m_toggle->sizeHint().height() - 18) / 2);
    m_turning = turning;
}

TutorialLessonCard::~TutorialLessonCard() = default;

void TutorialLessonCard::toggleExpanded()
{
    if (!m_unfold)
        return;
    m_expanded = !m_expanded;
    m_toggle->setAccessibleDescription(m_expanded ? editorText("discover.lessonLearnsExpanded")
                                                  : editorText("discover.lessonLearnsCollapsed"));
    // The duration is set again at every toggle so that the theme's current motion setting
    // applies, not the one in force when the card was built.
    m_unfold->setDuration(ThemeContext::motion(currentTheme()).apply(kUnfoldDuration));
    if (m_expanded)
        m_unfold->forward();
    else
        m_unfold->reverse();
    // Brings the widgets in line with the controller's value at once, without waiting for its
    // listener to be called.
    follow();
}

void TutorialLessonCard::follow()
{
    if (!m_unfold || !m_outcomes)
        return;
    const double t = Curves::easeInOut.transform(m_unfold->value());
    m_outcomes->setVisible(t > 0.0);
    // Rounding up keeps a list that has begun to open at least one pixel high: with a hint of 60,
    // t = 0.01 gives 0.6 and so 1, and t = 1 gives the full 60.
    m_outcomes->setMaximumHeight(int(std::ceil(t * m_outcomes->sizeHint().height())));
    if (m_turning)
        static_cast<TurningGlyph*>(m_turning)->setTurn(0.5 * t);
    // The folding changes the card's height, so the enclosing layout is asked to read its size
    // again.
    updateGeometry();
}

void TutorialLessonCard::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor outline = m_completed
        ? card_style::faded(ThemeContext::semantic(theme).success, 0.4)
        : card_style::faded(theme.scheme.outline, 0.2);
    // The half pixel inset centres the 1 pixel outline on whole pixels, so it stays sharp and is
    // not cut off at the widget's edge. For a widget 100 high the card runs from 0.5 to 87.5.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5 - 12);
    const QColor fill = underMouse()
        ? card_style::blend(theme.scheme.surface, theme.scheme.onSurface, 0.03)
        : theme.scheme.surface;
    // High contrast: the theme's raised card, a completed lesson outlined in full success colour.
    const std::optional<QColor> done
        = m_completed ? std::optional(ThemeContext::semantic(theme).success) : std::nullopt;
    // A true result means the card has been painted already, so the normal fill and outline are
    // left out.
    if (paintContrastCard(painter, card, fill, 12, done))
        return;
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(card, 12, 12);
}

void TutorialLessonCard::mousePressEvent(QMouseEvent* event)
{
    // Assigned, not just set, so pressing another button while the left one is held cancels the
    // tap. Accepting the event keeps it from reaching the parent widget.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TutorialLessonCard::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tap = m_pressed && event->button() == Qt::LeftButton
        && rect().adjusted(0, 0, 0, -12).contains(event->position().toPoint());
    // A tap needs both press and release of the left button, the release inside the card: with a
    // height of 100, y = 87 still counts and y = 88 does not. The press is cleared on every
    // release, before the callback runs, so none is left pending whatever the callback does.
    m_pressed = false;
    event->accept();
    if (tap && m_onTap)
        m_onTap();
}

} // namespace velmora
