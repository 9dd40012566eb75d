/*
 * Supplies the translated texts, labels, buttons, tiles, cards and page frame that team screens
 * are assembled from, plus two helpers that start tasks nobody waits for. The larger pieces are
 * built from the smaller ones, with teamLabel under the titles and figures. Colours are taken from
 * currentTheme() when a piece is built and stored in it, so an existing widget keeps its old
 * colours until it is built again. The widgets are owned through Qt parents, and callers add the
 * returned piece to a layout themselves.
 */
#include "presentation/widgets/team/team_parts.h"

#include "presentation/routing/app_router.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/accessible_forms.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/pull_refresh_area.h"

#include "core/network/error_text.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmora {

QString teamText(const char* keyPath, const i18n::TextArgs& args)
{
    // A path with no text comes back as the path itself, so the screen shows
    // "team.ownerLeft.claim" rather than a blank. Only a function value uses `args`; for a plain
    // text they are ignored.
    const i18n::TextValue value
        = i18n::LocaleSettings::instance().translations()[QString::fromLatin1(keyPath)];
    if (value.isNull())
        return QString::fromLatin1(keyPath);
    return value.isFunction() ? value(args) : value.toText();
}

QString teamFailureText(const std::exception_ptr& failure)
{
    return userErrorText(failure);
}

QLabel* teamLabel(
    const QString& text, const ThemeTextStyle& style, QWidget* parent, QColor color, bool wrap)
{
    auto* label = new QLabel(parent);
    // Without this QLabel would guess the format and render text that looks like HTML as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(style.font());
    label->setWordWrap(wrap);
    // An invalid colour, which is what the default argument gives, stands for the theme's
    // onSurface.
    const QColor shown = color.isValid() ? color : currentTheme().scheme.onSurface;
    // name() writes #rrggbb without alpha, so a translucent colour passed in is drawn opaque.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(shown.name()));
    return label;
}

namespace {

// Lays out and paints its text itself, because QLabel's word wrap does not break inside a long
// word. Measuring and painting both go through laidOut(), so the height a layout reserves matches
// what is drawn; a change to wrapping belongs there.
class AnywhereLabel final : public QLabel {
public:
    AnywhereLabel(QColor colour, int maxLines, QWidget* parent)
        : QLabel(parent)
        , m_colour(colour)
        , m_maxLines(maxLines)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Layouts ask this before calling heightForWidth(); with false they would size the label from
    // sizeHint() alone, and a narrow one would lose its lower lines.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return laidOut(width, nullptr); }
    QSize sizeHint() const override
    {
        // Prefers a single line up to 320 wide: a text measuring 200 asks for 201, one measuring
        // 900 asks for 320 and the height of its wrapped lines.
        const int width = std::min(fontMetrics().horizontalAdvance(text()) + 1, 320);
        return { width, heightForWidth(width) };
    }
    QSize minimumSizeHint() const override
    {
        // Four average characters by one line, so a long word does not force the surrounding
        // layout to stay wide.
        return { fontMetrics().averageCharWidth() * 4, fontMetrics().lineSpacing() };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // QLabel's own painting is not called, so its alignment, contents margins and style sheet
        // colour have no effect here; the pen takes m_colour instead.
        QPainter painter(this);
        painter.setPen(m_colour);
        laidOut(width(), &painter);
    }

private:
    // The height of the text laid out `width` wide; drawn with `painter` when given.
    int laidOut(int width, QPainter* painter) const
    {
        const QString shown = text();
        QTextLayout layout(shown, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Direction and side follow the text, not the interface language, so a right-to-left
        // message is aligned right on a left-to-right screen too.
        option.setTextDirection(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        option.setAlignment(shown.isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        int lines = 0;
        bool cut = false;
        int lastStart = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The limit is tested only once a further line exists. With m_maxLines 2, a text of
            // exactly two lines ends the loop uncut, while a longer one gets a third line, sets
            // `cut` and stops with the height of two. A limit of 0 or less means no limit.
            if (m_maxLines > 0 && lines == m_maxLines) {
                cut = true;
                break;
            }
            // Layouts may ask about a width of 0; at least 1 is used.
            line.setLineWidth(std::max(1, width));
            line.setPosition(QPointF(0, y));
            lastStart = line.textStart();
            y += line.height();
            ++lines;
        }
        layout.endLayout();
        if (painter) {
            if (!cut) {
                layout.draw(painter, QPointF(0, 0));
            } else {
                // Every line but the last as laid out; the last one ends in an ellipsis.
                const QTextLine last = layout.lineAt(lines - 1);
                // The surplus line that revealed the cut was never placed, so the lines are drawn
                // singly instead of through layout.draw().
                for (int i = 0; i + 1 < lines; ++i)
                    layout.lineAt(i).draw(painter, QPointF(0, 0));
                painter->setFont(font());
                // Elides everything from the start of the last kept line, not just that line's
                // words, so the ellipsis stands for the whole remainder. The painter's font is set
                // above to the one measured here.
                const QString rest = fontMetrics().elidedText(
                    shown.mid(lastStart), Qt::ElideRight, std::max(1, width));
                painter->drawText(QRectF(0, last.y(), width, last.height()),
                    int(option.alignment()) | Qt::TextSingleLine, rest);
            }
        }
        // Rounded up so that a fractional last line keeps its lower edge: 34.6 gives 35.
        return int(std::ceil(y));
    }

    QColor m_colour;
    int m_maxLines;
};

} // namespace

QLabel* teamBodyLabel(
    const QString& text, const ThemeTextStyle& style, QWidget* parent, QColor color, int maxLines)
{
    const QColor shown = color.isValid() ? color : currentTheme().scheme.onSurface;
    auto* label = new AnywhereLabel(shown, maxLines, parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(style.font());
    return label;
}

QPushButton* teamButton(const QString& label, const char* kind, QWidget* parent)
{
    QPushButton* button = teamButton(label, parent);
    button->setProperty("buttonKind", QString::fromLatin1(kind));
    return button;
}

QPushButton* teamButton(const QString& label, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// An empty `onPressed` is allowed: the mouse, keyboard and markAsOneButton paths each test it
// before calling.
PressFrame::PressFrame(std::function<void()> onPressed, QWidget* parent)
    : QFrame(parent)
    , m_onPressed(std::move(onPressed))
{
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab; a click does not take the focus.
    setFocusPolicy(Qt::TabFocus);
    markAsOneButton(this, [this] {
        if (m_onPressed)
            m_onPressed();
    });
}

void PressFrame::mouseReleaseEvent(QMouseEvent* event)
{
    // The mouse stays with the frame it was pressed on, so releasing outside the frame cancels the
    // press.
    if (event->button() == Qt::LeftButton && m_onPressed
        && rect().contains(event->position().toPoint()))
        m_onPressed();
}

void PressFrame::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Space) && m_onPressed) {
        m_onPressed();
        return;
    }
    // Other keys go on to QFrame, as do Return and Space when there is no callback.
    QFrame::keyPressEvent(event);
}

QWidget* teamIconTile(char32_t icon, QColor tint, int size, QWidget* parent, IconTileLook look)
{
    auto* tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("teamIconTile"));
    tile->setFixedSize(size, size);
    QColor fill = tint;
    fill.setAlphaF(look.fillAlpha);
    // HexArgb keeps the alpha just set; the plain name() would turn the fill opaque. With size 40
    // the radius is 20 for a circle and 10 otherwise.
    tile->setStyleSheet(
        QStringLiteral("QFrame#teamIconTile { background: %1; border-radius: %2px; }")
            .arg(fill.name(QColor::HexArgb))
            .arg(look.round ? size / 2 : size / 4));
    // With size 40 and no glyph size given, the glyph is 40 * 11 / 20 = 22 wide and sits (40 - 22)
    // / 2 = 9 from the left and top.
    const int glyphSize = look.glyphSize > 0 ? look.glyphSize : size * 11 / 20;
    auto* glyph = new IconLabel(icon, glyphSize, tile);
    // The tint's own shade that reads on the tile, whichever ground the tile stands on.
    glyph->setColor(currentTheme().readableInkOnTint(tint, look.fillAlpha));
    glyph->setGeometry((size - glyphSize) / 2, (size - glyphSize) / 2, glyphSize, glyphSize);
    glyph->setAccessibleName(QString());
    return tile;
}

void styleTeamCard(QFrame* card, const QString& objectName)
{
    card->setObjectName(objectName);
    // `objectName` becomes part of the selector, so it must be a valid style sheet id, without
    // spaces for instance. The selector also keeps the look off frames nested in the card.
    card->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: %2; border-radius: 16px;%3 }")
            .arg(objectName, currentTheme().scheme.surfaceContainer.name(), cardBorderRule()));
    // The 16 repeats the border radius above; change the two together.
    raiseContrastCard(card, 16);
}

QFrame* teamCard(QWidget* parent, const QString& objectName)
{
    auto* card = new QFrame(parent);
    styleTeamCard(card, objectName.isEmpty() ? QStringLiteral("teamCard") : objectName);
    return card;
}

TeamCardHead teamCardHead(QFrame* card, char32_t icon, int iconSize, const QString& title,
    ThemeTextStyle titleStyle, const QMargins& margins, int spacing)
{
    // Becomes the card's layout, so `card` must not have one yet: Qt refuses a second.
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    auto* head = new QHBoxLayout;
    auto* glyph = new IconLabel(icon, iconSize, card);
    glyph->setColor(currentTheme().accentText());
    head->addWidget(glyph);
    // The style was passed by value, so the caller's copy keeps its weight.
    titleStyle.weight = 600;
    head->addWidget(teamLabel(title, titleStyle, card), 1);
    column->addLayout(head);
    return { column, head };
}

TeamScrollPage teamScrollPage(
    QWidget* parent, const QString& objectName, std::function<Task<void>()> refresh, int maxWidth)
{
    auto* scroll = new PullRefreshArea(std::move(refresh), parent);
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The second selector reaches the viewport's child, the holder, which would otherwise paint
    // its own background over the screen's.
    scroll->setStyleSheet(
        QStringLiteral("#%1, #%1 > QWidget > QWidget { background: transparent; }")
            .arg(objectName));
    // Created without a parent; setWidget() below makes the area its owner.
    auto* holder = new QWidget;
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(16, 12, 16, 24);
    auto* page = new QWidget(holder);
    // The holder's side margins come on top of this limit: with 720 the page reaches full width
    // once the viewport is 752 wide.
    page->setMaximumWidth(maxWidth);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // AlignTop keeps a short page at its own height instead of stretching it down the viewport.
    centring->addWidget(page, 1, Qt::AlignTop);
    scroll->setWidget(holder);
    return { scroll, page, column };
}

QLabel* teamSectionTitle(const QString& title, QWidget* parent)
{
    ThemeTextStyle style = currentTheme().texts.titleMedium;
    style.weight = 600;
    QLabel* label = teamLabel(title, style, parent, {}, false);
    label->setContentsMargins(0, 8, 0, 0);
    return label;
}

QWidget* teamStatTile(char32_t icon, int iconSize, const QString& value, ThemeTextStyle valueStyle,
    const QString& label, QColor labelColour, QWidget* parent)
{
    auto* tile = new QWidget(parent);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    auto* glyph = new IconLabel(icon, iconSize, tile);
    glyph->setColor(currentTheme().accentText());
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    valueStyle.weight = 700;
    // The value stays on one line, whereas the label below may wrap in a narrow tile.
    QLabel* number = teamLabel(value, valueStyle, tile, {}, false);
    number->setAlignment(Qt::AlignHCenter);
    column->addWidget(number);
    QLabel* name = teamLabel(label, currentTheme().texts.labelSmall, tile, labelColour);
    name->setAlignment(Qt::AlignHCenter);
    column->addWidget(name);
    tile->setAccessibleName(label + QStringLiteral(", ") + value);
    return tile;
}

QWidget* teamTitleBar(QWidget* parent, const QString& title, std::function<void()> onBack)
{
    return makeTitleBar(parent, title, std::move(onBack));
}

void pushTeamRoute(routing::AppRouter& router, const QString& location)
{
    // The error is read and dropped, so the caller learns nothing of a failed navigation.
    router.push(location).then([](const Task<std::any>& done) { (void)done.error(); });
}

void runTeamAction(Task<void> task)
{
    // Nothing is shown for a failure here; an action that should tell the user must catch it
    // itself, as TeamOwnerLeftBanner::claim() does.
    task.then([](const Task<void>& done) { (void)done.error(); });
}

} // namespace velmora
