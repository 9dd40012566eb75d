/*
 * Shows the running tutorial as one of three faces that share a single layout: a collapsed pill,
 * an expanded step card, or a completion card. setGuidance takes the state, picks the face, fills
 * it and hands it to showFace, which flips visibility and starts or ends the completion animation,
 * confetti and timer. Button clicks go the other way: run calls an operation on the guidance
 * notifier, and the panel itself does not move the step. setAvailableHeight decides whether the
 * card is compact. naturalHeight and preferredWidth measure the face shown now, so they are
 * meaningful after setGuidance.
 */
#include "presentation/widgets/tutorial/tutorial_guidance_panel.h"

#include "core/state/provider_container.h"
#include "i18n/locale_settings.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/tutorial/gesture_indicator.h"

#include "core/animation/curves.h"
#include <QAbstractButton>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace velmora {

namespace {

// Draws the widget it is set on scaled about its centre; the overshoot may reach past it.
class ScaleEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;
    // Called on every animation tick. The bounding rectangle depends on the scale, so Qt has to be
    // told of the new one before the repaint is asked for; otherwise a card that has grown past
    // its old bounds would be clipped.
    void setScale(double scale)
    {
        m_scale = scale;
        updateBoundingRect();
        update();
    }
    double scale() const { return m_scale; }
    QRectF boundingRectFor(const QRectF& rect) const override
    {
        // Below 1 the full rectangle is kept, so a shrunken picture still lies inside it. Above 1
        // it grows evenly about the centre: a 100 x 50 rectangle at scale 1.2 becomes 120 x 60,
        // starting 10 px further left and 5 px higher.
        const double grow = std::max(1.0, m_scale);
        const QPointF centre = rect.center();
        return QRectF(centre.x() - rect.width() * grow / 2, centre.y() - rect.height() * grow / 2,
            rect.width() * grow, rect.height() * grow);
    }

protected:
    void draw(QPainter* painter) override
    {
        // At zero nothing is drawn, which is how the completion card stays unseen until its first
        // animation tick.
        if (m_scale <= 0.0)
            return;
        QPoint offset;
        const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset);
        // The pixmap may hold more device pixels than logical ones on a dense screen, so the
        // centre is worked out from its logical size, in the same units as the offset.
        const QRectF area(offset, picture.deviceIndependentSize());
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // Moves the centre to the origin, scales, and moves it back, so the centre stays put while
        // the edges travel.
        painter->translate(area.center());
        painter->scale(m_scale, m_scale);
        painter->translate(-area.center());
        painter->drawPixmap(offset, picture);
        painter->restore();
    }

private:
    double m_scale = 1.0;
};

// At one tick every 16 ms a burst lasts about 125 frames; progress is taken from the clock and not
// from a frame count, so late ticks do not stretch it.
constexpr Scheduler::Milliseconds confettiLength { 2000 };
constexpr Scheduler::Milliseconds frameStep { 16 };

QString stepOfText(const TutorialGuidanceState& guidance)
{
    // The index counts from zero and the text from one: index 0 of five steps gives current 1 and
    // total 5.
    return editorText("tutorial.guidance.stepOf",
        { { "current", QString::number(guidance.index + 1) },
            { "total", QString::number(guidance.stepCount()) } });
}

// The text of a key path in the current language, read as the card is filled (a language switch
// shows at the next fill); the key itself when the language has no text for it. A step made
// without keys shows the text it carries.
QString keyText(const QString& key, const QString& carried)
{
    if (key.isEmpty())
        return carried;
    return i18n::translationOrNull(key).value_or(key);
}

// The description for a window this wide: the desktop description where the step has one (on a
// window at least 600 px wide when it follows the layout), else the plain one.
QString descriptionText(const TutorialStepDefinition& step, int windowWidth)
{
    // Without a key the step itself chooses among its carried texts for this width.
    if (step.descriptionKey.isEmpty())
        return step.descriptionFor(windowWidth);
    // With the layout mode a 500 px window gets the plain text and a 600 px one the desktop text;
    // with another mode the desktop text is used at any width. setGuidance uses the same 600 px
    // border to notice that the text may have changed, so the two have to be altered together.
    const bool desktop = step.desktopDescriptionKey
        && !(step.desktopDescriptionMode == DesktopDescriptionMode::layout && windowWidth < 600);
    return keyText(desktop ? *step.desktopDescriptionKey : step.descriptionKey, QString());
}

QString navStyle(bool primary)
{
    const AppTheme& theme = currentTheme();
    const QColor accent = editorAccent(theme);
    // The filled button has no border and 7/16 px padding, the outlined one a 1 px border and 6/15
    // px padding. Both sums are equal, so a button keeps its size when fillCard switches it from
    // one kind to the other.
    if (primary)
        return QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                              "border-radius: 8px; padding: 7px 16px; font-weight: 600; }")
            .arg(accent.name(), theme.scheme.onTertiary.name());
    // The border colour is written with its alpha (HexArgb), since the plain colour name would
    // drop the transparency.
    return QStringLiteral("QPushButton { background: transparent; color: %1; "
                          "border: 1px solid %2; border-radius: 8px; padding: 6px 15px; "
                          "font-weight: 600; }")
        .arg(theme.scheme.onSurface.name(), withAlpha(accent, 0.3).name(QColor::HexArgb));
}

// A primary step button is filled in the editor's accent, a secondary one outlined.
void styleNavButton(QPushButton* button, bool primary)
{
    // The kind is also kept as a property, so it can be read without parsing the style sheet.
    button->setProperty(
        "buttonKind", primary ? QStringLiteral("filled") : QStringLiteral("outlined"));
    button->setStyleSheet(navStyle(primary));
}

// Left 16, top 12, right 12, bottom 14. The card's layout and naturalHeight both use these margins
// and the gap below; a number changed in only one of the two places would make the reported height
// wrong.
const QMargins cardMargins(16, 12, 12, 14);
constexpr int navGap = 14;

constexpr int kUnlimitedLines = 1000;

QLabel* wrappedLabel(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    // Plain text keeps any markup characters in a translation visible as they are, where QLabel
    // would otherwise guess at rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

void setTextColor(QLabel* label, const QColor& color)
{
    // A palette copy is changed and set back, so the label's other colours stay as they were.
    // SpacedLabel reads the same WindowText role when it paints.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// A wrapped plain text whose lines stand `lineHeight` times its pixel size apart (the card's
// texts are set looser than the font's own spacing). Its text stays the plain text.
class SpacedLabel : public QLabel {
public:
    SpacedLabel(double lineHeight, QWidget* parent, const QString& name)
        : QLabel(parent)
        , m_lineHeight(lineHeight)
    {
        setObjectName(name);
        setTextFormat(Qt::PlainText);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Layouts ask for heightForWidth only when the size policy says so; without this flag a
        // wrapped text would get the height of its one-line hint.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // The distance between two lines' tops.
    double lineStep() const
    {
        // pixelSize() is -1 for a font set in points, and the point size is then used instead. A
        // 12 px font with a line height of 1.4 gives a step of 16.8.
        const double size = font().pixelSize() > 0 ? font().pixelSize() : font().pointSizeF();
        return size * m_lineHeight;
    }
    int lineCount(int width) const { return int(linesFor(width).size()); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return int(std::ceil(std::max<std::size_t>(1, linesFor(width).size()) * lineStep()));
    }
    QSize sizeHint() const override
    {
        // Wide enough for the whole text on one line, with one pixel spare for the rounding of the
        // text width, which could otherwise push the last word onto a second line. The layout may
        // give less, and heightForWidth then answers for the wrapped text.
        const int width = std::max(40, QFontMetrics(font()).horizontalAdvance(text()) + 1);
        return { width, heightForWidth(width) };
    }
    QSize minimumSizeHint() const override { return { 40, int(std::ceil(lineStep())) }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        const QFontMetricsF metrics(font());
        const double step = lineStep();
        // Wraps with the same function that heightForWidth counts with, so the lines painted are
        // the lines the height was made for.
        const QStringList lines = linesFor(width());
        for (int i = 0; i < lines.size(); ++i) {
            // Each line centred in its own band, as a taller line box does.
            const double top = i * step + (step - metrics.height()) / 2;
            // drawText takes the baseline, so the ascent is added to the line's top. With a step
            // of 16.8 and a font height of 15, each line starts 0.9 px into its band.
            painter.drawText(QPointF(0, top + metrics.ascent()), lines[i]);
        }
    }

private:
    QStringList linesFor(int width) const
    {
        QStringList lines;
        QTextLayout layout(text(), font());
        QTextOption option;
        // Breaks between words where it can, and inside a word that is wider than the line by
        // itself.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A label that has not been laid out yet may have no width; one pixel is the least the
            // line is given.
            line.setLineWidth(std::max(1, width));
            // A wrapped line keeps the space it was broken at; trimming drops it. text() itself is
            // left unchanged.
            lines << text().mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return lines;
    }

    double m_lineHeight;
};

} // namespace

// The collapsed face: the step number on an accent pill; a click expands the card.
class TutorialGuidancePanel::Pill : public QAbstractButton {
public:
    explicit Pill(QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("tutorial_pill"));
        setCursor(Qt::PointingHandCursor);
        QFont font = this->font();
        font.setWeight(QFont::DemiBold);
        setFont(font);
    }
    QSize sizeHint() const override
    {
        // Left padding 16, icon 16, gap 8, the text, gap 8, arrow 18, right padding 16. paintEvent
        // places its parts by the same numbers: a text 60 px wide gives a pill of 142 px with the
        // arrow from 108 to 126.
        return { 16 + 16 + 8 + fontMetrics().horizontalAdvance(text()) + 8 + 18 + 16, 40 };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& theme = currentTheme();
        const QColor accent = editorAccent(theme);
        const QColor on = theme.scheme.onTertiary;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The bottom is inset one pixel more than the top, which leaves room for the shadow drawn
        // one pixel lower. The radius of 20 is more than half the shape's height of 37, so the
        // ends come out fully round.
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -2), 20, 20);
        painter.fillPath(shape.translated(0, 1), QColor(0, 0, 0, 40));
        painter.fillPath(shape, accent);
        const int middle = height() / 2;
        painter.drawPixmap(16, middle - 8, glyphIcon(ShellIcons::school, on, 16).pixmap(16, 16));
        painter.setPen(on);
        painter.setFont(font());
        const int textLeft = 16 + 16 + 8;
        const int textWidth = fontMetrics().horizontalAdvance(text());
        // One extra pixel of width guards the last character against rounding in the measured text
        // width.
        painter.drawText(QRect(textLeft, 0, textWidth + 1, height()), Qt::AlignVCenter, text());
        painter.drawPixmap(textLeft + textWidth + 8, middle - 9,
            glyphIcon(ShellIcons::expandLess, on, 18).pixmap(18, 18));
    }
};

// One bar per step: the current one long, the steps done in full colour, the rest faint.
class TutorialGuidancePanel::Dots : public QWidget {
public:
    explicit Dots(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("tutorial_progress_dots"));
        setFixedHeight(6);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // `current` counts from zero, like the guidance index.
    void set(int count, int current)
    {
        m_count = count;
        m_current = current;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QColor accent = editorAccent(currentTheme());
        double x = 0;
        for (int i = 0; i < m_count; ++i) {
            // Long bar 16 px, short ones 6, with gaps of 4. With four steps and the second
            // current, the bars start at 0, 10, 30 and 40.
            const double width = i == m_current ? 16 : 6;
            painter.setBrush(i <= m_current ? accent : withAlpha(accent, 0.2));
            painter.drawRoundedRect(QRectF(x, 0, width, 6), 3, 3);
            x += width + 4;
        }
    }

private:
    int m_count = 0;
    int m_current = 0;
};

// A short burst of confetti over the completion card; it lets the pointer through.
class TutorialGuidancePanel::Confetti : public QWidget {
public:
    explicit Confetti(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The ticker's callback holds a bare pointer to this widget, so it must not run after the
    // widget is gone.
    ~Confetti() override { m_ticker.cancel(); }
    // Starts over from fresh particles and may be called while an earlier burst still runs: the
    // old ticker is cancelled before a new one takes its place.
    void burst()
    {
        static const std::array<QColor, 7> colors { QColor(0xFFC107), QColor(0xFF9800),
            QColor(0xE91E63), QColor(0x9C27B0), QColor(0x2196F3), QColor(0x4CAF50),
            QColor(0xF44336) };
        QRandomGenerator& random = *QRandomGenerator::global();
        m_particles.clear();
        for (int i = 0; i < 15; ++i) {
            Particle p;
            p.x = random.generateDouble();
            // Every piece starts in the top third of the card and falls from there.
            p.y = random.generateDouble() * 0.3;
            p.size = 4 + random.generateDouble() * 8;
            p.color = colors[random.bounded(int(colors.size()))];
            p.speed = 0.5 + random.generateDouble() * 0.5;
            p.drift = random.generateDouble() * 0.4 - 0.2;
            m_particles.push_back(p);
        }
        m_start = Scheduler::current().now();
        m_progress = 0;
        m_ticker.cancel();
        m_ticker = Scheduler::current().periodic(frameStep, [this] {
            const auto total = std::chrono::duration_cast<Scheduler::Microseconds>(confettiLength);
            // Both times are counted in microseconds, so 500 ms into the burst the result is
            // 500000 / 2000000 = 0.25.
            m_progress = double((Scheduler::current().now() - m_start).count()) / total.count();
            // The ticker ends itself; the update after it paints one last time, and that paint
            // draws nothing, which clears the remaining pieces.
            if (m_progress >= 1.0)
                m_ticker.cancel();
            update();
        });
        update();
    }
    // A progress of 1.0 means idle: paintEvent then returns at once, although the particles are
    // still in the list.
    void stop()
    {
        m_ticker.cancel();
        m_progress = 1.0;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_progress >= 1.0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const double t = m_progress;
        const double w = width();
        const double h = height();
        for (const Particle& p : m_particles) {
            QColor fill = p.color;
            fill.setAlphaF(std::clamp(1.0 - t, 0.0, 1.0));
            painter.save();
            // Positions are fractions of the card, so the burst fits any size. On a card 200 px
            // high, a piece starting at 0.1 with speed 0.5 is at 20 + 0.5 * 0.5 * 200 * 1.5 = 95
            // px halfway through.
            painter.translate(p.x * w + p.drift * t * w, p.y * h + t * p.speed * h * 1.5);
            // The turn is worked out in radians and converted, as QPainter wants degrees. The
            // fastest pieces turn up to 10 radians, about 573 degrees, over the burst.
            painter.rotate(10.0 * t * p.speed * 180.0 / std::numbers::pi);
            painter.setBrush(fill);
            painter.drawRoundedRect(QRectF(-p.size / 2, -p.size * 0.3, p.size, p.size * 0.6), 2, 2);
            painter.restore();
        }
    }

private:
    // x and y are fractions of the card's width and height, size is in pixels, drift is the part
    // of the width moved sideways over the whole burst, and speed scales a fall of one and a half
    // card heights.
    struct Particle {
        double x, y, size, speed, drift;
        QColor color;
    };
    std::vector<Particle> m_particles;
    TimerHandle m_ticker;
    Scheduler::Microseconds m_start {};
    // Starts as finished, so nothing is painted before the first burst.
    double m_progress = 1.0;
};

// Builds all three faces once; later calls only fill and show them. The parent widgets own the
// children, so the member pointers need no deleting.
TutorialGuidancePanel::TutorialGuidancePanel(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_pill(new Pill(this))
    , m_card(new QWidget(this))
    , m_completion(new QWidget(this))
{
    setObjectName(QStringLiteral("tutorial_guidance_panel"));
    const AppTheme& theme = currentTheme();
    const TextTheme& texts = ThemeContext::texts(theme);
    const QColor accent = editorAccent(theme);
    const QColor onSurface = theme.scheme.onSurface;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Hidden widgets take no room in a layout, so the three faces can follow each other in one
    // column while showFace leaves at most one visible.
    column->addWidget(m_pill, 0, Qt::AlignLeft | Qt::AlignBottom);
    column->addWidget(m_card);
    column->addWidget(m_completion);
    QObject::connect(m_pill, &QAbstractButton::clicked, this,
        [this] { run(&TutorialGuidance::toggleExpanded); });

    // The expanded card: its step scrolls when the room left is smaller than it, the buttons
    // stay in view below it.
    auto* outer = new QVBoxLayout(m_card);
    outer->setContentsMargins(cardMargins);
    outer->setSpacing(0);
    m_cardScroll = new QScrollArea(m_card);
    m_cardScroll->setObjectName(QStringLiteral("tutorial_card_scroll"));
    m_cardScroll->setFrameShape(QFrame::NoFrame);
    m_cardScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The body follows the width of the viewport, so its texts wrap to it; with the horizontal bar
    // off there would be no other way to reach a wider line.
    m_cardScroll->setWidgetResizable(true);
    m_cardScroll->setMinimumHeight(0);
    // The step's height is kept out of the card's own size hint, so a long step scrolls and does
    // not push the buttons away. naturalHeight adds the step's real height by itself for this
    // reason.
    m_cardScroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_cardScroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget(m_cardScroll);
    body->setObjectName(QStringLiteral("tutorial_card_body"));
    m_cardScroll->setWidget(body);
    // The card paints its own surface under the step.
    body->setAutoFillBackground(false);
    outer->addWidget(m_cardScroll, 1);
    auto* card = new QVBoxLayout(body);
    card->setContentsMargins(0, 0, 0, 0);
    card->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    m_chip = new QLabel(body);
    m_chip->setObjectName(QStringLiteral("tutorial_step_chip"));
    m_chip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; "
                                         "padding: 3px 10px; font-weight: 600; }")
                              .arg(withAlpha(accent, 0.15).name(QColor::HexArgb), accent.name()));
    m_chip->setFont(texts.labelSmall.font());
    auto* collapse
        = new GlyphButton(ShellIcons::expandMore, 20, 4, editorText("general.close"), body);
    collapse->setObjectName(QStringLiteral("tutorial_collapse"));
    collapse->setToolTip(QString());
    collapse->setGlyphColor(withAlpha(onSurface, 0.7));
    auto* close = new GlyphButton(ShellIcons::close, 18, 5, editorText("general.close"), body);
    close->setObjectName(QStringLiteral("tutorial_close"));
    close->setGlyphColor(withAlpha(onSurface, 0.7));
    m_collapse = collapse;
    m_close = close;
    header->addWidget(m_chip);
    header->addStretch(1);
    header->addWidget(m_collapse);
    header->addWidget(m_close);
    card->addLayout(header);
    // The gaps that change with a compact card are set with each step (fillCard).
    m_headerGap = new QSpacerItem(0, 12, QSizePolicy::Minimum, QSizePolicy::Fixed);
    card->addSpacerItem(m_headerGap);
    m_dots = new Dots(body);
    card->addWidget(m_dots);
    m_dotsGap = new QSpacerItem(0, 12, QSizePolicy::Minimum, QSizePolicy::Fixed);
    card->addSpacerItem(m_dotsGap);
    // Without limit in the full card; the compact card shows at most four lines.
    m_title = new LinesLabel(kUnlimitedLines, QString(), body);
    m_title->setObjectName(QStringLiteral("title"));
    QFont titleFont = texts.titleMedium.font();
    titleFont.setWeight(QFont::Bold);
    m_title->setFont(titleFont);
    setTextColor(m_title, onSurface);
    card->addWidget(m_title);
    m_titleGap = new QSpacerItem(0, 6, QSizePolicy::Minimum, QSizePolicy::Fixed);
    card->addSpacerItem(m_titleGap);
    m_text = new SpacedLabel(1.4, body, QStringLiteral("text"));
    m_text->setFont(texts.bodySmall.font());
    setTextColor(m_text, withAlpha(onSurface, 0.7));
    auto* describe = new QHBoxLayout;
    describe->setContentsMargins(0, 0, 0, 0);
    describe->setSpacing(8);
    describe->addWidget(m_text, 1);
    // The tap is just a starting value: the indicator stays hidden until fillCard has set the
    // step's own gesture.
    m_gesture = new GestureIndicator(tutorial::GestureType::tap, 40, false, std::nullopt, body);
    m_gesture->setObjectName(QStringLiteral("tutorial_gesture_hint"));
    m_gesture->hide();
    describe->addWidget(m_gesture, 0, Qt::AlignTop);
    card->addLayout(describe);
    m_checklist = new QWidget(body);
    m_checklist->setObjectName(QStringLiteral("tutorial_checklist"));
    auto* lines = new QVBoxLayout(m_checklist);
    lines->setContentsMargins(0, 10, 0, 0); // 6 when compact (fillCard)
    lines->setSpacing(6);
    card->addWidget(m_checklist);
    // Takes up spare height below the step, so its parts stay together at the top of a tall card.
    card->addStretch(1);
    outer->addSpacing(navGap);
    auto* nav = new QHBoxLayout;
    m_previous = new QPushButton(editorText("onboarding.previous"), m_card);
    m_previous->setObjectName(QStringLiteral("tutorial_previous"));
    m_previous->setCursor(Qt::PointingHandCursor);
    styleNavButton(m_previous, false);
    m_forward = new QPushButton(m_card);
    m_forward->setObjectName(QStringLiteral("tutorial_forward"));
    m_forward->setCursor(Qt::PointingHandCursor);
    nav->addWidget(m_previous);
    nav->addStretch(1);
    nav->addWidget(m_forward);
    // The button row has to stay the last item of the card's layout, because naturalHeight finds
    // it by that position.
    outer->addLayout(nav);
    QObject::connect(m_collapse, &QAbstractButton::clicked, this,
        [this] { run(&TutorialGuidance::toggleExpanded); });
    QObject::connect(
        m_close, &QAbstractButton::clicked, this, [this] { run(&TutorialGuidance::dismiss); });
    QObject::connect(
        m_previous, &QPushButton::clicked, this, [this] { run(&TutorialGuidance::previousStep); });
    QObject::connect(
        m_forward, &QPushButton::clicked, this, [this] { run(&TutorialGuidance::nextStep); });

    // The completion card.
    auto* done = new QVBoxLayout(m_completion);
    done->setContentsMargins(20, 18, 20, 18);
    done->setSpacing(10);
    auto* badge = new QLabel(m_completion);
    badge->setFixedSize(48, 48);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 24px; }")
                             .arg(withAlpha(accent, 0.12).name(QColor::HexArgb)));
    badge->setPixmap(glyphIcon(ShellIcons::checkCircle, accent, 32).pixmap(32, 32));
    done->addWidget(badge, 0, Qt::AlignHCenter);
    auto* completed = wrappedLabel(m_completion, QStringLiteral("completed_title"));
    completed->setText(editorText("tutorial.guidance.completed"));
    completed->setFont(titleFont);
    completed->setAlignment(Qt::AlignCenter);
    setTextColor(completed, onSurface);
    done->addWidget(completed);
    m_nextTutorial = new QPushButton(editorText("tutorial.guidance.nextTutorial"), m_completion);
    m_nextTutorial->setObjectName(QStringLiteral("tutorial_next_tutorial"));
    m_nextTutorial->setCursor(Qt::PointingHandCursor);
    m_nextTutorial->setIcon(glyphIcon(ShellIcons::arrowForward, theme.scheme.onTertiary, 16));
    // Reversing the direction places the arrow icon after the text.
    m_nextTutorial->setLayoutDirection(Qt::RightToLeft);
    m_nextTutorial->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                       "border-radius: 10px; padding: 9px 16px; font-weight: 700; }")
            .arg(accent.name(), theme.scheme.onTertiary.name()));
    done->addWidget(m_nextTutorial);
    m_allDone = wrappedLabel(m_completion, QStringLiteral("all_completed"));
    m_allDone->setText(editorText("tutorial.guidance.allCompleted"));
    m_allDone->setAlignment(Qt::AlignCenter);
    QFont allFont = texts.bodyMedium.font();
    allFont.setWeight(QFont::DemiBold);
    m_allDone->setFont(allFont);
    setTextColor(m_allDone, accent);
    done->addWidget(m_allDone);
    // The last word of the last lesson: a tap closes it.
    m_allDone->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so its mouse events are caught in eventFilter.
    m_allDone->installEventFilter(this);
    // The completion is dismissed first and the help page opened after. run lets no exception out,
    // so the page opens even when the dismissal fails; without an open handler the click only
    // dismisses.
    QObject::connect(m_nextTutorial, &QPushButton::clicked, this, [this] {
        run(&TutorialGuidance::dismissCompletion);
        if (m_open)
            m_open(QStringLiteral("/help?tab=tutorial"));
    });
    // Not part of the completion layout, since it lies over the other widgets; showFace gives it
    // its geometry.
    m_confetti = new Confetti(m_completion);

    showFace(Face::none);
}

TutorialGuidancePanel::~TutorialGuidancePanel()
{
    m_completionTimer.cancel();
}

bool TutorialGuidancePanel::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is tested before the cast, which is valid only for mouse events. Other
    // buttons and all other events go on to the base class.
    if (watched == m_allDone
        && (event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonRelease)
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The press is taken so that the release comes here.
        if (event->type() == QEvent::MouseButtonRelease)
            run(&TutorialGuidance::dismissCompletion);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The one way from the panel's buttons and timer to the guidance notifier. The notifier is looked
// up on each call and not stored. Nothing thrown may leave this function, as it is called from Qt
// signal handlers, which do not support exceptions passing through them.
void TutorialGuidancePanel::run(void (TutorialGuidance::*operation)())
{
    try {
        (m_container.notifier(tutorialGuidanceProvider).get()->*operation)();
    } catch (...) {
        // A completion that could not be recorded keeps the last step; the user can press
        // the button again.
    }
}

QAbstractButton* TutorialGuidancePanel::pillButton() const
{
    return m_pill;
}
QAbstractButton* TutorialGuidancePanel::closeButton() const
{
    return m_close;
}
QAbstractButton* TutorialGuidancePanel::collapseButton() const
{
    return m_collapse;
}

QList<QLabel*> TutorialGuidancePanel::checklistLines() const
{
    // Found by object name, so the name given in fillCard has to match. The closing action line
    // carries the same name and is included.
    return m_checklist->findChildren<QLabel*>(QStringLiteral("checklist_text"));
}

// Without a value there is no limit and the card is never compact. Crossing the border between
// full and compact refills the card; any other change of height leaves the content alone.
void TutorialGuidancePanel::setAvailableHeight(std::optional<int> height)
{
    if (m_availableHeight == height)
        return;
    m_availableHeight = height;
    const bool compact = height && *height < compactBelow;
    // The card face is shown only after setGuidance has stored a guidance with a current step, so
    // m_guidance can be dereferenced here.
    if (m_face == Face::card && compact != m_compact)
        fillCard(*m_guidance, m_met);
}

void TutorialGuidancePanel::setGuidance(
    const std::optional<TutorialGuidanceState>& guidance, const TutorialPreconditions& met)
{
    // The layer hands the guidance over on every refresh; the card is rebuilt only on a change,
    // of the guidance or of what its texts are read for.
    const std::pair<int, bool> textsFor { static_cast<int>(
                                              i18n::LocaleSettings::instance().currentLocale()),
        (window() ? window()->width() : width()) >= 600 };
    // A hidden panel is not skipped, so the face is always chosen anew from there. Locale and
    // width class are compared too: a language switch or a window going from 590 to 610 px changes
    // the texts while the guidance stays equal.
    if (m_face != Face::none && guidance == m_guidance && met == m_met && m_textsFor == textsFor)
        return;
    m_guidance = guidance;
    m_met = met;
    m_textsFor = textsFor;
    if (!guidance || !guidance->isActive()) {
        showFace(Face::none);
        return;
    }
    // Tested before the expanded flag, so a finished tutorial shows its completion card even when
    // the step card was collapsed.
    if (guidance->isCompleted()) {
        fillCompletion(*guidance);
        showFace(Face::completion);
        return;
    }
    if (!guidance->expanded) {
        m_pill->setText(stepOfText(*guidance));
        m_pill->updateGeometry();
        showFace(Face::pill);
        return;
    }
    // fillCard dereferences the current step, so a guidance without one must not get that far.
    if (!guidance->current()) {
        showFace(Face::none);
        return;
    }
    fillCard(*guidance, met);
    showFace(Face::card);
}

GestureIndicator* TutorialGuidancePanel::gestureHint() const
{
    // isHidden reports the indicator's own flag and not whether it is on screen, so the answer
    // holds even before the panel's window is shown.
    return m_gesture->isHidden() ? nullptr : m_gesture;
}

// Writes the current step into the card's existing widgets; only the checklist lines are made
// anew. The guidance must have a current step. It works out m_compact itself, so both setGuidance
// and setAvailableHeight can call it without preparing anything.
void TutorialGuidancePanel::fillCard(
    const TutorialGuidanceState& guidance, const TutorialPreconditions& met)
{
    const TutorialStepDefinition& step = *guidance.current();
    m_compact = m_availableHeight && *m_availableHeight < compactBelow;
    m_chip->setText(stepOfText(guidance));
    m_dots->set(guidance.stepCount(), guidance.index);
    m_dots->setVisible(!m_compact);
    // The gaps of a compact card: 8 under the header, none for the dots and the description,
    // 6 over the checklist; else 12, 12, 6 and 10.
    m_headerGap->changeSize(0, m_compact ? 8 : 12, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_dotsGap->changeSize(0, m_compact ? 0 : 12, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_checklist->layout()->setContentsMargins(0, m_compact ? 6 : 10, 0, 0);
    m_title->setFullText(keyText(step.titleKey, step.title));
    m_title->setMaxLines(m_compact ? 4 : kUnlimitedLines);
    const QString description = descriptionText(step, window() ? window()->width() : width());
    m_text->setText(description);
    // The text is set even when it is hidden, so the label always holds the current step's
    // description.
    m_text->setVisible(!m_compact && !description.isEmpty());
    m_titleGap->changeSize(0, !m_compact ? 6 : 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    const std::optional<tutorial::GestureType> gesture = step.gestureType;
    if (gesture) {
        m_gesture->setGesture(*gesture);
        m_gesture->setFlip(step.flipGesture);
    }
    m_gesture->setVisible(!m_compact && gesture.has_value());

    // The checklist: each sub-step ticked once it holds, the first open line emphasised.
    for (QWidget* line : m_checklist->findChildren<QWidget*>(
             QStringLiteral("checklist_line"), Qt::FindDirectChildrenOnly))
        delete line;
    m_checklist->setVisible(!step.subSteps.empty());
    // A step without sub-steps shows no checklist at all, and so no action line either.
    if (!step.subSteps.empty()) {
        const AppTheme& theme = currentTheme();
        const QColor onSurface = theme.scheme.onSurface;
        const QColor success = ThemeContext::semantic(theme).success;
        const TutorialSubStep* pending = step.pendingSubStep(met);
        // Adds one row. Example with three sub-steps of which the first is met: the first is
        // ticked, the second has the stronger circle and bold text, the third and the action line
        // are faint. Once all three are met, the action line becomes the emphasised one.
        auto addLine = [&](const QString& text, bool done, bool current) {
            auto* line = new QWidget(m_checklist);
            line->setObjectName(QStringLiteral("checklist_line"));
            auto* row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            auto* icon = new QLabel(line);
            icon->setPixmap(
                glyphIcon(done ? ShellIcons::checkCircle : ShellIcons::radioButtonUnchecked,
                    done ? success : withAlpha(onSurface, current ? 0.8 : 0.35), 16)
                    .pixmap(16, 16));
            icon->setFixedSize(16, 16);
            auto* label = new SpacedLabel(1.35, line, QStringLiteral("checklist_text"));
            label->setText(text);
            label->setProperty("done", done);
            label->setProperty("current", current);
            label->setAccessibleName(text);
            QFont font = ThemeContext::texts(theme).bodySmall.font();
            font.setWeight(current ? QFont::DemiBold : QFont::Normal);
            label->setFont(font);
            setTextColor(label, current && !done ? onSurface : withAlpha(onSurface, 0.55));
            row->addWidget(icon, 0, Qt::AlignTop);
            row->addWidget(label, 1);
            m_checklist->layout()->addWidget(line);
        };
        // A sub-step is compared with the pending one by address, so two sub-steps with the same
        // text are not both emphasised. Ticks follow the preconditions alone: a later sub-step
        // already met is ticked while an earlier one is still pending.
        for (const TutorialSubStep& sub : step.subSteps)
            addLine(
                keyText(sub.labelKey, sub.label), met.contains(sub.precondition), &sub == pending);
        // The action is never ticked here; it is emphasised when no sub-step is pending. Without
        // an action key, the empty key makes keyText use the carried text.
        addLine(keyText(step.actionKey.value_or(QString()), step.actionText), false, !pending);
    }

    m_previous->setVisible(guidance.index > 0);
    const bool last = guidance.isLastStep();
    // A step that advances by itself offers the button as an outlined skip. On the last step the
    // button reads done and is filled, whether or not the step advances by itself.
    const bool byEvent = step.autoAdvance.has_value();
    m_forward->setText(last ? editorText("general.done")
            : byEvent       ? editorText("general.skip")
                            : editorText("onboarding.next"));
    m_forward->setProperty("primary", last || !byEvent);
    styleNavButton(m_forward, last || !byEvent);
}

void TutorialGuidancePanel::fillCompletion(const TutorialGuidanceState& guidance)
{
    std::optional<QString> next;
    try {
        // If the lookup throws, `next` stays empty and the panel shows the closing text without
        // the button. Exactly one of the two is visible.
        next = m_container.notifier(tutorialGuidanceProvider)->nextTutorialId();
    } catch (...) {
    }
    (void)guidance;
    m_nextTutorial->setVisible(next.has_value());
    m_allDone->setVisible(!next);
}

// Animation, confetti and timer react to a change of face only. Showing the completion again while
// it is already up, for instance after a language change, refreshes its texts without replaying
// the entrance or extending its time.
void TutorialGuidancePanel::showFace(Face face)
{
    const Face before = m_face;
    m_face = face;
    m_pill->setVisible(face == Face::pill);
    m_card->setVisible(face == Face::card);
    m_completion->setVisible(face == Face::completion);
    if (face == Face::completion && before != Face::completion) {
        // The card grows in from nothing; the effect goes once it is in place.
        auto* effect = new ScaleEffect(this);
        effect->setScale(0.0);
        setGraphicsEffect(effect);
        m_scaleListener = m_scaleIn.addListener([this] {
            if (auto* scaling = dynamic_cast<ScaleEffect*>(graphicsEffect()))
                scaling->setScale(elasticOut(m_scaleIn.value()));
            // The end is read from the animation's own value and not from the curve, which
            // overshoots and passes 1 before it is done. Removing the effect deletes it, and
            // completionScale reports 1.0 from then on.
            if (m_scaleIn.value() >= 1.0 && graphicsEffect())
                setGraphicsEffect(nullptr);
        });
        // Started after the listener is in place, so the first values already reach the effect.
        m_scaleIn.forward(0.0);
        m_confetti->setGeometry(m_completion->rect());
        m_confetti->raise();
        m_confetti->burst();
        // The card goes by itself after a while, unless it has gone already.
        m_completionTimer.cancel();
        // The pointer becomes null when the panel is destroyed, so a late callback does nothing.
        const QPointer<TutorialGuidancePanel> guard = this;
        m_completionTimer = Scheduler::current().singleShot(completionLifetime, [guard] {
            if (guard && guard->m_face == Face::completion)
                guard->run(&TutorialGuidance::dismissCompletion);
        });
    } else if (face != Face::completion && before == Face::completion) {
        m_scaleListener = {};
        m_scaleIn.reset();
        setGraphicsEffect(nullptr);
        m_completionTimer.cancel();
        m_confetti->stop();
    }
    // The panel's own background depends on the face, so it is repainted even when its size stays
    // the same.
    update();
}

double TutorialGuidancePanel::completionScale() const
{
    if (const auto* scaling = dynamic_cast<const ScaleEffect*>(graphicsEffect()))
        return scaling->scale();
    return 1.0;
}

QWidget* TutorialGuidancePanel::shownFace() const
{
    switch (m_face) {
    case Face::pill:
        return m_pill;
    case Face::card:
        return m_card;
    case Face::completion:
        return m_completion;
    case Face::none:
        break;
    }
    return nullptr;
}

// The height the shown face would like at this width, or 0 when none is shown. Widths above
// maxCardWidth are measured at that limit, to agree with preferredWidth.
int TutorialGuidancePanel::naturalHeight(int width) const
{
    QWidget* face = shownFace();
    if (!face)
        return 0;
    if (face == m_pill)
        return m_pill->sizeHint().height();
    const int w = std::min(width, maxCardWidth);
    if (face == m_card) {
        // The step at its full height, however little room the card has now.
        const int inner = w - cardMargins.left() - cardMargins.right();
        const QLayout* body = m_cardScroll->widget()->layout();
        // Measures the body as fillCard last left it; parts hidden in a compact card do not count.
        const int step
            = body->hasHeightForWidth() ? body->heightForWidth(inner) : body->sizeHint().height();
        const QLayoutItem* nav = m_card->layout()->itemAt(m_card->layout()->count() - 1);
        // The card from top to bottom: margin 12, the step, the gap of 14, the button row, margin
        // 14.
        return cardMargins.top() + step + navGap + nav->sizeHint().height() + cardMargins.bottom();
    }
    QLayout* layout = face->layout();
    return layout->hasHeightForWidth() ? layout->heightForWidth(w) : layout->sizeHint().height();
}

int TutorialGuidancePanel::preferredWidth(int slotWidth) const
{
    // The pill is only as wide as its content, while the cards take the slot up to their limit.
    // Both give way to a narrower slot: a pill of 142 px in a slot of 120 gets 120.
    if (m_face == Face::pill)
        return std::min(slotWidth, m_pill->sizeHint().width());
    return std::min(slotWidth, maxCardWidth);
}

void TutorialGuidancePanel::paintEvent(QPaintEvent*)
{
    // The pill draws its own background, so the panel adds a surface only behind the two cards.
    if (m_face != Face::card && m_face != Face::completion)
        return;
    const AppTheme& theme = currentTheme();
    const QColor accent = editorAccent(theme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The inset leaves room for the outline, which reaches 0.75 px outside the path, and at the
    // bottom also for the shadow 1.5 px lower. Without it both would be cut at the widget's edge.
    card.addRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -2.5), 16, 16);
    painter.fillPath(card.translated(0, 1.5),
        m_face == Face::completion ? withAlpha(accent, 0.15) : QColor(0, 0, 0, 36));
    // The surface covers the shadow except for the strip below it, and the outline comes last so
    // that neither fill hides its inner half.
    painter.fillPath(card, theme.baseSurface);
    painter.setPen(QPen(withAlpha(accent, 0.3), 1.5));
    painter.drawPath(card);
}

} // namespace velmora
