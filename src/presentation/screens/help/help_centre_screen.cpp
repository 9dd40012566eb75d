/*
 * Draws a searchable list of questions with category chips and a support footer, and gathers the
 * details that go with a message to support. The catalogue is read into cards once per language;
 * typing and chip presses change only the stored query and category, and one filter pass then
 * shows or hides the existing cards. A language switch puts new texts into the same cards, so open
 * answers stay open. Cards, chips and icon squares are painted by hand through kept drawings,
 * because the whole screen repaints at each key of a search. Writing to support runs as a detached
 * coroutine that checks after its wait that the asking widget is still there.
 */
#include "presentation/screens/help/help_centre_screen.h"

#include "core/analytics/analytics_service.h"
#include "core/animation/curves.h"
#include "core/app_version.h"
#include "core/support/support_mailto.h"
#include "data/providers/auth_provider.h"
#include "data/providers/locale_preference_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/storage/user_role.h"
#include "i18n/app_locale.h"
#include "i18n/locale_settings.h"
#include "presentation/dialogs/support_address_dialog.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/scrolled_bar_shadow.h"
#include "presentation/theme/theme_card.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/common/edge_fade_scroll_hint.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/foundation/app_search_field.h"
#include "presentation/widgets/foundation/async_value_view.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/layout_info.h"
#include "presentation/widgets/kept_drawing.h"
#include "presentation/widgets/settings/wrapped_label.h"
#include "presentation/widgets/wheel_delta.h"

#include <nlohmann/json.hpp>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace velmora {

namespace {

constexpr char32_t searchOff = 0xEA76;

// Two fills: the outline's colour, then the surface 1 pixel inside it (cheaper than a stroke).
// High contrast raises and outlines it as the theme's cards.
void paintOutlinedCard(QPainter& painter, QSize size, const QColor& outline, const QColor& surface)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF all(QPointF(0, 0), QSizeF(size));
    // When this returns true the card counts as drawn, outline included, and the two plain fills
    // below must not cover it.
    if (paintContrastCard(painter, all, surface, 12))
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(outline);
    painter.drawRoundedRect(all, 12, 12);
    painter.setBrush(surface);
    // The inner radius is 11 because the surface sits 1 pixel inside a radius of 12, which keeps
    // both curves concentric and the outline evenly thick. A card of 200 by 60 gets an outline
    // fill of that size and a surface of 198 by 58.
    painter.drawRoundedRect(all.adjusted(1, 1, -1, -1), 11, 11);
}

// A rule in the theme's outline variant as thick as the theme's dividers, painted.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent)
        : QWidget(parent)
        , m_colour(currentTheme().scheme.outlineVariant)
    {
        setFixedHeight(dividerThickness());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_colour);
    }

private:
    QColor m_colour;
};

// A category chip, painted: a style sheet per chip was parsed again at each change of the
// selection and drawn through its rules at every frame of a search. Not a push button, which the
// application's button rule would size and fill. Selected, it wears the check mark before its
// name.
class FaqChip : public QAbstractButton {
public:
    explicit FaqChip(QWidget* parent)
        : QAbstractButton(parent)
    {
    }
    // The width depends on the checked state through markWidth(), so it has to be asked again
    // after each change of selection. A name 40 pixels wide gives 0 + 40 + 26 + 8 = 74 unselected
    // and 24 + 40 + 26 + 8 = 98 selected. The height counts text lower than 20 as 20, so the chip
    // is at least 34 tall.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return { markWidth() + metrics.horizontalAdvance(text()) + 2 * kPadding + 8,
            std::max(metrics.height(), 20) + 14 };
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Drawn once per look and kept: the strip is painted with the whole screen at every key of a
    // search, and a stroked rounded outline is costly to draw each time.
    void paintEvent(QPaintEvent*) override
    {
        const bool on = isChecked();
        // The key names what may change between two paints of the same chip. A new property that
        // alters the look has to join it, or the kept picture would go on showing the old state.
        m_drawing.paint(*this, lookKey(text(), on, font().key()), [this, on](QPainter& painter) {
            const AppTheme& theme = currentTheme();
            painter.setRenderHint(QPainter::Antialiasing);
            QColor fill = theme.scheme.primary;
            // The same 0.18 is given to readableInkOnTint below for the check mark. Change both
            // together, since that ink is chosen for the primary colour at this strength.
            fill.setAlphaF(on ? 0.18 : 0.0);
            painter.setPen(QPen(on ? theme.scheme.primary : theme.scheme.outlineVariant, 1));
            painter.setBrush(fill);
            // The half-pixel inset puts the middle of the 1-pixel pen on pixel centres, so the
            // straight edges stay sharp and the outline is not cut at the widget's border.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            const QFontMetrics metrics(font());
            const int advance = metrics.horizontalAdvance(text());
            // Centres the mark and the name as one group. In a selected chip 98 wide with a name
            // of 40, x is (98 - 24 - 40) / 2 = 17; the mark takes 17 to 33 and the name starts at
            // 41, after the gap of 8.
            qreal x = (width() - markWidth() - advance) / 2.0;
            if (on) {
                paintIcon(painter, QRectF(x, (height() - 16) / 2.0, 16, 16), ShellIcons::check,
                    theme.readableInkOnTint(theme.scheme.primary, 0.18), 16);
                x += markWidth();
            }
            painter.setPen(theme.scheme.onSurface);
            painter.setFont(font());
            painter.drawText(
                QRectF(x, 0, advance + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        });
    }

private:
    static constexpr int kPadding = 13;
    // The mark's 16 pixels plus a gap of 8, or nothing when unselected. Both sizeHint() and the
    // painting use it, so the room asked for and the room drawn in agree.
    int markWidth() const { return isChecked() ? 16 + 8 : 0; }
    KeptDrawing m_drawing;
};

// The question's icon on its tinted square, painted and kept: a style sheet per tile was matched
// again at every key of a search, and the square and glyph were drawn afresh each time.
class IconBox : public QWidget {
public:
    IconBox(char32_t glyph, const QColor& tint, const QColor& colour, QWidget* parent)
        : QWidget(parent)
        , m_glyph(glyph)
        , m_tint(tint)
        , m_colour(colour)
    {
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        m_drawing.paint(
            *this, lookKey(int64_t(m_glyph), m_tint, m_colour), [this](QPainter& painter) {
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(m_tint);
                painter.drawRoundedRect(QRectF(rect()), 8, 8);
                // An inset of 8 on each side centres the 20-pixel glyph in the 36-pixel square: 8
                // + 20 + 8 = 36.
                paintIcon(painter, QRectF(8, 8, 20, 20), m_glyph, m_colour, 20);
            });
    }

private:
    char32_t m_glyph;
    QColor m_tint;
    QColor m_colour;
    KeptDrawing m_drawing;
};

// A row of the footer: icon, title, subtitle and chevron; a press and release runs `onTap`.
class FooterRow : public QWidget {
public:
    // `onTap` must hold a callable, because a tap calls it without testing. Both labels start
    // empty; the owner keeps the two pointers and fills in the texts, again at each language
    // switch.
    FooterRow(char32_t icon, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        const AppTheme& theme = currentTheme();
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(16, 12, 16, 12);
        line->setSpacing(16);
        auto* mark = new IconLabel(icon, 24, this);
        mark->setColor(theme.accentText());
        line->addWidget(mark);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        title = new QLabel(this);
        title->setFont(theme.texts.bodyLarge.font());
        auto* secondary = new WrappedLabel(QString(), this);
        secondary->setWordWrap(false);
        secondary->setTextColour(theme.scheme.onSurfaceVariant);
        subtitle = secondary;
        subtitle->setFont(theme.texts.bodyMedium.font());
        texts->addWidget(title);
        texts->addWidget(subtitle);
        line->addLayout(texts, 1);
        auto* chevron = new IconLabel(ShellIcons::chevronRight, 24, this);
        chevron->setColor(theme.scheme.onSurfaceVariant);
        line->addWidget(chevron);
    }
    QLabel* title;
    QLabel* subtitle;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // A press of another button clears the mark, so only a left press can lead to a tap.
        m_pressed = event->button() == Qt::LeftButton;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release must still be inside the row, so dragging off it before letting go cancels
        // the tap.
        const bool tapped = m_pressed && rect().contains(event->position().toPoint());
        m_pressed = false;
        if (tapped) {
            // The callable is copied to the stack because the tap may leave the page and destroy
            // this row together with m_onTap. For the same reason no member is touched after the
            // call.
            const auto tap = m_onTap;
            tap();
        }
    }

private:
    std::function<void()> m_onTap;
    bool m_pressed = false;
};

} // namespace

// The container is used again after the wait, for the sign-in state, so it must outlive the
// returned task. Language and sign-in state are therefore those at the end of the wait, not at the
// tap.
Task<SupportDiagnostics> describeSupport(state::ProviderContainer& container)
{
    // A tap just after start finds the role still loading: the report waits for it rather than
    // leaving the role out. A role that cannot be read is left out.
    std::optional<UserRole> role;
    try {
        Task<std::optional<UserRole>> reading = container.readFuture(userRoleDataProvider);
        role = co_await reading;
    } catch (...) {
        // Any failure ends here, so a failed read costs the report one field and does not stop the
        // user from writing to support.
        role.reset();
    }
    SupportDiagnostics diagnostics;
    diagnostics.appVersion = AppVersion::full();
    diagnostics.platform = supportPlatformName();
    diagnostics.osVersion = supportOsVersion();
    // Leaves the field as it was when no role is known. Any role other than coach is reported as
    // "player", so a role added to the enum would need its own case here.
    if (role)
        diagnostics.role
            = *role == UserRole::coach ? QStringLiteral("coach") : QStringLiteral("player");
    diagnostics.locale = i18n::languageCode(i18n::LocaleSettings::instance().currentLocale());
    diagnostics.signedIn = container.read(isSignedInProvider);
    co_return diagnostics;
}

Task<void> contactSupport(QWidget* screen, state::ProviderContainer& container)
{
    // The widget can be destroyed while the role is loading. The guarded pointer then turns null,
    // where the raw `screen` would dangle; after the wait only `still` may be used.
    const QPointer<QWidget> still(screen);
    Task<SupportDiagnostics> describing = describeSupport(container);
    const SupportDiagnostics diagnostics = co_await describing;
    // A hidden widget counts as gone too: someone who has moved on to another page should not have
    // a mail window or dialog open over it.
    if (!still || !still->isVisible())
        co_return;
    Task<void> opening = SupportContact().open(still, diagnostics);
    co_await opening;
}

FaqExpansionTile::FaqExpansionTile(const FAQItem& item, QWidget* parent)
    : QFrame(parent)
    , m_item(item)
{
    setObjectName(QStringLiteral("faqTile"));
    // Inside the scrolling list the card keeps its full height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setCursor(Qt::PointingHandCursor);
    const AppTheme& theme = currentTheme();
    // The outlined card is painted (see paintEvent); its 1-pixel border keeps its room.
    m_surface = theme.baseSurface;
    m_outline = theme.scheme.outlineVariant;
    setContentsMargins(1, 1, 1, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    QColor tint = theme.scheme.primary;
    // The icon's ink below is computed for this same 0.12 tint, so the two numbers have to change
    // together.
    tint.setAlphaF(0.12);
    header->addWidget(
        new IconBox(item.icon, tint, theme.readableInkOnTint(theme.scheme.primary, 0.12), this), 0,
        Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_question = new WrappedLabel(QString(), this);
    QFont questionFont = theme.texts.bodyLarge.font();
    questionFont.setWeight(QFont::Medium);
    m_question->setFont(questionFont);
    auto* category = new WrappedLabel(QString(), this);
    category->setWordWrap(false);
    category->setTextColour(theme.scheme.onSurfaceVariant);
    m_category = category;
    m_category->setFont(theme.texts.bodySmall.font());
    texts->addWidget(m_question);
    texts->addWidget(m_category);
    header->addLayout(texts, 1);
    m_arrow = new QLabel(glyphText(ShellIcons::expandMore), this);
    m_arrow->setFont(iconFont(24));
    header->addWidget(m_arrow, 0, Qt::AlignVCenter);
    column->addLayout(header);
    m_answer = new WrappedLabel(QString(), this);
    m_answer->setObjectName(QStringLiteral("faqAnswer"));
    m_answer->setFont(theme.texts.bodyMedium.font());
    m_answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The left margin is the icon square's 36 plus the header spacing of 12, which lines the
    // answer up with the question above it.
    m_answer->setContentsMargins(48, 0, 0, 4);
    m_answer->hide();
    column->addWidget(m_answer);
    // Comes last because it writes into the three labels, which have to exist by then. It also
    // fills the lower-cased copies, without which matches() would find nothing.
    setItem(item);
}

// The lower-cased copies must change together with the visible texts, since matches() reads only
// the copies. m_expanded is left alone, so an open answer stays open with its new text.
void FaqExpansionTile::setItem(const FAQItem& item)
{
    m_item = item;
    m_loweredQuestion = item.question.toLower();
    m_loweredAnswer = item.answer.toLower();
    m_question->setText(item.question);
    m_category->setText(faqCategoryName(item.category));
    m_answer->setText(item.answer);
}

void FaqExpansionTile::setExpanded(bool expanded)
{
    // Asking for the present state does nothing, so repeated calls cannot record the same opening
    // twice.
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_answer->setVisible(expanded);
    m_arrow->setText(glyphText(expanded ? ShellIcons::expandLess : ShellIcons::expandMore));
    if (expanded) {
        // The name sent comes from the question's id and not from its displayed text, so it does
        // not depend on the language in use. Closing records nothing.
        track(QStringLiteral("help_faq_opened"),
            nlohmann::ordered_json {
                { "question", faqQuestionWireName(m_item.id).toStdString() } });
    }
}

void FaqExpansionTile::paintEvent(QPaintEvent*)
{
    // Kept between paints: the card is painted with the screen at every key of a search.
    m_drawing.paint(*this, lookKey(m_outline, m_surface),
        [this](QPainter& painter) { paintOutlinedCard(painter, size(), m_outline, m_surface); });
}

void FaqExpansionTile::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void FaqExpansionTile::mouseReleaseEvent(QMouseEvent* event)
{
    // The position is relative to the card, as is the answer label's geometry used below. With an
    // open answer starting at y = 58, a release at y = 30 closes the card and one at y = 80 does
    // not; a closed card reacts over its whole area.
    const bool tapped = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    // A press inside the open answer selects its text; only the header toggles.
    if (tapped && (!m_expanded || event->position().y() < m_answer->geometry().top()))
        setExpanded(!m_expanded);
}

FaqCategoryChips::FaqCategoryChips(std::vector<FaqCategory> categories,
    std::optional<FaqCategory> selected, std::function<void(std::optional<FaqCategory>)> onSelected,
    QWidget* parent)
    : QWidget(parent)
    , m_categories(std::move(categories))
    , m_selected(selected)
    , m_onSelected(std::move(onSelected))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("faqChips"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The screen shows through: a style sheet saying so would reach every chip inside.
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* strip = new QWidget;
    auto* line = new QHBoxLayout(strip);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(8);
    const auto add = [this, line, strip](std::optional<FaqCategory> category) {
        auto* chip = new FaqChip(strip);
        chip->setObjectName(QStringLiteral("faqChip"));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        // Chips keep their whole names; the strip scrolls instead.
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // A click has already flipped the checked state when this runs. setSelected() puts it
        // right again, so pressing the selected chip leaves it selected instead of clearing the
        // choice.
        QObject::connect(chip, &QAbstractButton::clicked, this, [this, category] {
            setSelected(category);
            if (m_onSelected)
                m_onSelected(category);
        });
        line->addWidget(chip);
        m_chips.push_back(chip);
    };
    // The chip without a category must be added first: chip() and retranslate() take it from the
    // front and look for every category one place further on.
    add(std::nullopt);
    for (const FaqCategory category : m_categories)
        add(category);
    line->addStretch(1);
    m_scroll->setWidget(strip);
    // Has to follow setWidget(), which turns the background fill of the widget it takes over back
    // on. The scroll area also owns the strip from that call on.
    strip->setAutoFillBackground(false);
    m_scroll->setWidgetResizable(true);
    // The edges fade while more chips lie beyond them.
    auto* fades = new EdgeFadeScrollHint(
        m_scroll, { currentTheme().scaffoldBackground, Qt::Horizontal, 24, 0 }, this);
    outer->addWidget(fades);
    // The wheel turned up or down moves along the strip.
    m_scroll->viewport()->installEventFilter(this);
    m_tick = m_move.addListener([this] {
        // Runs at each step of the movement and places the bar between the two ends stored by
        // scrollSelectedIntoView(). Going from 0 to 180, an eased value of 0.5 gives 90.
        const double t = Curves::easeOut.transform(m_move.value());
        m_scroll->horizontalScrollBar()->setValue(int(std::lround(m_from + (m_to - m_from) * t)));
    });
    retranslate();
    // As tall as its chips: the hint holds the strip without a size of its own.
    fades->setFixedHeight(strip->sizeHint().height());
}

bool FaqCategoryChips::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        const QPointF delta = wheelDelta(*static_cast<QWheelEvent*>(event));
        // The axis that moved further decides, so a sideways gesture works as well as a plain
        // wheel. A delta of (-30, 10) moves by -30 and one of (0, 40) by 40.
        const double along = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
        QScrollBar* bar = m_scroll->horizontalScrollBar();
        bar->setValue(bar->value() + int(std::lround(along)));
        // The event is used up here, so the scroll area does not handle the same turn a second
        // time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Category number i sits at chip i + 1, after the chip for all. The result is null for a category
// that has no chip, so callers have to test it.
QAbstractButton* FaqCategoryChips::chip(std::optional<FaqCategory> category) const
{
    if (!category)
        return m_chips.front();
    const auto at = std::find(m_categories.begin(), m_categories.end(), *category);
    return at == m_categories.end() ? nullptr : m_chips[size_t(at - m_categories.begin()) + 1];
}

void FaqCategoryChips::retranslate()
{
    m_chips.front()->setText(browserText("discover.faqCategories.all"));
    for (size_t i = 0; i < m_categories.size(); ++i)
        m_chips[i + 1]->setText(faqCategoryName(m_categories[i]));
    paintChips();
}

void FaqCategoryChips::paintChips()
{
    // Null when the selected category has no chip; the loop then leaves every chip unchecked.
    QAbstractButton* selected = chip(m_selected);
    for (QAbstractButton* each : m_chips) {
        // The checked state has to be set before the width is asked for, because a checked chip is
        // 24 pixels wider for its mark.
        each->setChecked(each == selected);
        // Chips keep their whole names: each is as wide as its name (and mark) asks.
        each->setFixedWidth(each->sizeHint().width());
        each->update();
    }
    if (QWidget* strip = m_scroll->widget()) {
        strip->adjustSize();
        m_scroll->setFixedHeight(m_chips.front()->sizeHint().height() + 8 + 4);
    }
}

void FaqCategoryChips::setSelected(std::optional<FaqCategory> selected)
{
    // Compared before the old value is overwritten. The chips are refreshed even without a change,
    // as a click may have flipped one, but the strip moves only for a new choice. A press
    // therefore scrolls once, although its callback can lead back here with the same category.
    const bool changed = selected != m_selected;
    m_selected = selected;
    paintChips();
    if (changed)
        scrollSelectedIntoView();
}

bool FaqCategoryChips::selectedChipInView() const
{
    QAbstractButton* selected = chip(m_selected);
    if (!selected)
        return false;
    // The chip's place within the view is its place in the strip less the scrolled distance. At x
    // = 350, 100 wide and in a view of 400, it ends at 450 and is cut off; scrolled by 180 it
    // spans 170 to 270 and is wholly visible.
    const int left = selected->x() - m_scroll->horizontalScrollBar()->value();
    return left >= 0 && left + selected->width() <= m_scroll->viewport()->width();
}

void FaqCategoryChips::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // After the first frame, once the chips have their places.
    QPointer<FaqCategoryChips> self(this);
    Scheduler::current().addPostFrameCallback([self] {
        if (self)
            self->scrollSelectedIntoView();
    });
}

void FaqCategoryChips::scrollSelectedIntoView()
{
    QAbstractButton* selected = chip(m_selected);
    // Before the strip is shown its positions mean nothing yet; showEvent() asks again once it is.
    if (!selected || selected->width() <= 0 || !m_scroll->isVisible())
        return;
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    // The scroll value that puts the chip's middle in the middle of the view. With x = 350, a
    // width of 100 and a view of 400 it is 350 + 50 - 200 = 200, which the clamp lowers to 180 if
    // the bar ends there. The first chip gives a negative value and ends at the bar's minimum.
    const int centre = selected->x() + selected->width() / 2 - m_scroll->viewport()->width() / 2;
    // Starts from where the bar stands now, so a choice made during an earlier movement goes on
    // from there without a jump.
    m_from = bar->value();
    m_to = std::clamp(centre, bar->minimum(), bar->maximum());
    if (m_from == m_to)
        return;
    m_move.forward(0.0);
}

HelpSupportFooter::HelpSupportFooter(state::ProviderContainer& container,
    routing::AppRouter& router, bool backToLessons, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("helpFooter"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // The outlined card is painted (see paintEvent); its 1-pixel border keeps its room, and with
    // high contrast the raised card's shadow too, so that the divider stays inside the outline.
    const AppTheme& theme = currentTheme();
    const int room = theme.controls.cardBorder ? themeCardShadowRoom(theme) : 0;
    // The shadow's room is added at the sides and the bottom but not at the top: with a room of 4
    // the margins are 5, 1, 5 and 5.
    setContentsMargins(1 + room, 1, 1 + room, 1 + room);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    // The rows' callbacks keep plain pointers to the container and the router, so both must
    // outlive the footer.
    state::ProviderContainer* held = &container;
    auto* stuck = new FooterRow(
        ShellIcons::supportAgent, [this, held] { runDetached(contactSupport(this, *held)); }, this);
    m_stuckTitle = stuck->title;
    m_stuckAction = stuck->subtitle;
    column->addWidget(stuck);
    column->addWidget(new Divider(this));
    routing::AppRouter* at = &router;
    auto* lessons = new FooterRow(
        ShellIcons::school,
        [at, backToLessons] {
            // Coming from the lessons, going back returns to the page already open beneath;
            // pushing would stack a second one on top of it.
            if (backToLessons)
                at->pop();
            else
                at->push(QStringLiteral("/help?tab=tutorial"));
        },
        this);
    m_lessonsTitle = lessons->title;
    m_lessonsSubtitle = lessons->subtitle;
    column->addWidget(lessons);
    retranslate();
}

void HelpSupportFooter::paintEvent(QPaintEvent*)
{
    m_drawing.paint(*this, QByteArray(), [this](QPainter& painter) {
        const AppTheme& theme = currentTheme();
        paintOutlinedCard(painter, size(), theme.scheme.outlineVariant, theme.baseSurface);
    });
}

void HelpSupportFooter::retranslate()
{
    m_stuckTitle->setText(browserText("help.stuckTitle"));
    m_stuckAction->setText(browserText("help.stuckAction"));
    m_lessonsTitle->setText(browserText("help.lessons"));
    m_lessonsSubtitle->setText(browserText("help.lessonsSub"));
}

std::optional<FaqCategory> HelpCentreScreen::topicFrom(const std::optional<QString>& text)
{
    return faqCategoryFrom(text);
}

// A topic and a search text given together both apply at first. The rule in setQuery() that drops
// the category works only when a blank query becomes a filled one, and m_query already holds the
// text here.
HelpCentreScreen::HelpCentreScreen(state::ProviderContainer& container, routing::AppRouter& router,
    std::optional<FaqCategory> topic, std::optional<QString> initialQuery, bool backToLessons,
    QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
    , m_query(initialQuery.value_or(QString()))
    , m_category(topic)
{
    setObjectName(QStringLiteral("HelpCentreScreen"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    outer->addWidget(makeTitleBar(
        this, QString(), [this] { leaveScreen(*m_router); }, &m_title));

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_search = new AppSearchField({ .hint = browserText("search.searchQuestions"),
                                      .onChanged = [this](const QString& text) { setQuery(text); },
                                      .field = nullptr,
                                      .autofocus = false,
                                      .debounce = Scheduler::Milliseconds { 0 },
                                      .onDismiss = {} },
        body);
    if (!m_query.isEmpty())
        m_search->field()->setText(m_query);
    column->addWidget(m_search);

    // The items are needed before the chips and the cards, since both are made from them.
    buildItems();
    std::vector<FaqCategory> offered;
    for (const FAQItem& item : m_items) {
        // Keeps each category once, in the order of first appearance: items of A, B, A and C give
        // the chips A, B and C. A category without questions gets no chip.
        if (std::find(offered.begin(), offered.end(), item.category) == offered.end())
            offered.push_back(item.category);
    }
    m_chips = new FaqCategoryChips(
        offered, m_category,
        [this](std::optional<FaqCategory> category) { selectCategory(category); }, body);
    column->addWidget(m_chips);

    auto* scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("faqScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* listHolder = new QWidget;
    m_list = new QVBoxLayout(listHolder);
    m_list->setContentsMargins(0, 0, 0, 16);
    m_list->setSpacing(8);
    for (const FAQItem& item : m_items) {
        auto* tile = new FaqExpansionTile(item, listHolder);
        m_tiles.push_back(tile);
        m_list->addWidget(tile);
    }
    m_empty = new QWidget(listHolder);
    auto* emptyColumn = new QVBoxLayout(m_empty);
    m_emptyState = new EmptyState(
        { .icon = searchOff, .title = browserText("discover.noQuestionsFound"), .dense = true },
        m_empty);
    emptyColumn->addWidget(m_emptyState);
    m_list->addWidget(m_empty);
    m_footer = new HelpSupportFooter(container, router, backToLessons, listHolder);
    m_list->addWidget(m_footer);
    // Takes up the spare height, so that a short result stays at the top instead of spreading over
    // the page.
    m_list->addStretch(1);
    scroll->setWidget(listHolder);
    // The screen's surface shows through; a style sheet saying so would be matched again for
    // every tile at each key of a search.
    scroll->viewport()->setAutoFillBackground(false);
    // Set after setWidget(), which would otherwise switch the fill on again.
    listHolder->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    // The list scrolls under the page's fixed head: the bar, the search and the chips.
    ScrolledBarShadow::attach(m_chips)->follow(scroll);

    outer->addWidget(new ContentColumn(body, 720, true, this), 1);
    m_title->setText(browserText("settings.help.helpCenter"));
    // Runs once all cards exist. It applies the route's topic and query and hides the empty state
    // when at least one card is shown.
    applyFilter();
    rebuildNow();
}

HelpCentreScreen::~HelpCentreScreen() = default;

void HelpCentreScreen::buildItems()
{
    m_items = faqItems();
    // Remembers the language the texts were read in; rebuild() compares against it to tell whether
    // they are out of date.
    m_itemsLanguage = i18n::languageCode(i18n::LocaleSettings::instance().currentLocale());
}

void HelpCentreScreen::rebuild()
{
    clearWatches();
    // The watch is renewed before the early return below. Returning first would leave the screen
    // without one, and the next language switch would go unnoticed.
    watch(localePreferenceProvider);
    const QString language = i18n::languageCode(i18n::LocaleSettings::instance().currentLocale());
    // A changed preference need not change the language in effect, for instance when it names the
    // language already in use. The texts are then still right and nothing is touched.
    if (language == m_itemsLanguage)
        return;
    buildItems();
    // Cards and items are matched by position, so the catalogue must list the same questions in
    // the same order in each language. Otherwise an open card would end up showing another
    // question's answer.
    for (size_t i = 0; i < m_tiles.size() && i < m_items.size(); ++i)
        m_tiles[i]->setItem(m_items[i]);
    m_title->setText(browserText("settings.help.helpCenter"));
    m_emptyState->titleLabel()->setText(browserText("discover.noQuestionsFound"));
    if (QLineEdit* field = m_search->field())
        field->setPlaceholderText(browserText("search.searchQuestions"));
    m_chips->retranslate();
    m_footer->retranslate();
    // The query is now compared with texts in another language, so the set of matching cards may
    // differ.
    applyFilter();
}

void HelpCentreScreen::setQuery(const QString& text)
{
    // A new search looks in every category.
    if (m_query.trimmed().isEmpty() && !text.trimmed().isEmpty() && m_category) {
        m_category.reset();
        m_chips->setSelected(std::nullopt);
    }
    m_query = text;
    // Text typed by the user is already in the field, and writing it again would move the cursor
    // to the end. Only a query set from code needs to be copied over.
    if (m_search->field()->text() != text)
        m_search->field()->setText(text);
    applyFilter();
}

void HelpCentreScreen::selectCategory(std::optional<FaqCategory> category)
{
    // Leaves the query as it is, so a chip pressed during a search narrows its results.
    m_category = category;
    m_chips->setSelected(category);
    applyFilter();
}

void HelpCentreScreen::applyFilter()
{
    // The cards match against lower-cased text, so the query has to be lower-cased too; " Video "
    // becomes "video". A blank query passes each card of the chosen category.
    const QString q = m_query.trimmed().toLower();
    bool any = false;
    for (FaqExpansionTile* tile : m_tiles) {
        const FAQItem& item = tile->item();
        bool shown = !m_category || item.category == *m_category;
        if (shown && !q.isEmpty())
            shown = tile->matches(q);
        // isHidden() tells what was asked of the card itself, whereas isVisible() would be false
        // for every card until the page is on screen. Cards already in the right state are
        // skipped, which spares the layout needless work at each key.
        if (shown != !tile->isHidden())
            tile->setVisible(shown);
        any = any || shown;
    }
    // True only when the empty state is wrong: shown although a card matches, or hidden although
    // none does.
    if (any == !m_empty->isHidden())
        m_empty->setVisible(!any);
}

std::vector<FaqQuestion> HelpCentreScreen::shownQuestions() const
{
    std::vector<FaqQuestion> shown;
    for (const FaqExpansionTile* tile : m_tiles) {
        if (!tile->isHidden())
            shown.push_back(tile->item().id);
    }
    return shown;
}

// Finds the card even while the filter hides it; null when the catalogue has no such question.
FaqExpansionTile* HelpCentreScreen::tile(FaqQuestion question) const
{
    for (FaqExpansionTile* tile : m_tiles) {
        if (tile->item().id == question)
            return tile;
    }
    return nullptr;
}

bool HelpCentreScreen::showsEmptyState() const
{
    return !m_empty->isHidden();
}

void HelpCentreScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("help-centre"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router, QWidget* parent) {
            // An argument the route does not carry arrives as a null value and is passed on as
            // "none", which leaves the page unfiltered. A missing "backToLessons" reads as false,
            // so the lessons row then opens the tutorial tab.
            const QVariant topic = arguments.value(QStringLiteral("topic"));
            const QVariant search = arguments.value(QStringLiteral("searchText"));
            return new HelpCentreScreen(router.container(), router,
                topicFrom(topic.isNull() ? std::nullopt : std::optional(topic.toString())),
                search.isNull() ? std::nullopt : std::optional(search.toString()),
                arguments.value(QStringLiteral("backToLessons")).toBool(), parent);
        });
}

} // namespace velmora
