/*
 * Supplies the building blocks of the settings pages: title bar, switches, progress dialog, rows,
 * section cards and the dialog that picks one of several choices. A card stacks rows in its
 * layout, and each row turns a click into its onTap function. Icons of rows and cards are painted
 * and not widgets: a layout slot reserves the place, and paintEvent() draws into the geometry the
 * layout gave it. The choice dialog reuses the same rows inside a list that fits its own height,
 * and passes back the index of the tapped one, which is then turned into the caller's value.
 */
#include "presentation/screens/settings/settings_rows.h"

#include "i18n/locale_settings.h"
#include "presentation/dialogs/dialog_leave.h"
#include "presentation/routing/leave_keys.h"
#include "presentation/routing/navigator.h"
#include "presentation/theme/theme_card.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_dialog_frame.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/confirm.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/settings/wrapped_label.h"
#include "presentation/widgets/sync/progress_mark.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace velmora {

QString settingsText(const char* keyPath)
{
    return browserText(keyPath);
}

// Fills one named placeholder of the text. The failed reset uses it to put the error's wording in
// the place called "error".
QString settingsText(const char* keyPath, const QString& name, const QString& value)
{
    return browserText(keyPath, { { name, value } });
}

// onBack must be callable, as it is connected without a test. The button is also the context of
// the connection, so the function goes when the button does.
QToolButton* makeBackButton(QWidget* parent, std::function<void()> onBack)
{
    constexpr char32_t arrowBack = 0xE5C4;
    auto* back = new QToolButton(parent);
    back->setObjectName(QStringLiteral("backButton"));
    back->setFont(iconFont(24));
    back->setText(QString::fromUcs4(&arrowBack, 1));
    back->setAutoRaise(true);
    back->setToolTip(browserText("navigation.back"));
    back->setCursor(Qt::PointingHandCursor);
    QObject::connect(back, &QToolButton::clicked, back, std::move(onBack));
    routing::markBackControl(back);
    return back;
}

// title is an optional out pointer: pass null when the text never changes. The label it returns
// belongs to the bar and must not be used after the bar is gone.
QWidget* makeTitleBar(
    QWidget* parent, const QString& text, std::function<void()> onBack, QLabel** title)
{
    auto* bar = new QWidget(parent);
    auto* line = new QHBoxLayout(bar);
    line->setContentsMargins(8, 8, 16, 8);
    line->addWidget(makeBackButton(bar, std::move(onBack)));
    auto* label = new QLabel(text, bar);
    label->setObjectName(QStringLiteral("pageTitle"));
    label->setFont(currentTheme().texts.titleLarge.font());
    line->addWidget(label, 1);
    if (title)
        *title = label;
    return bar;
}

// The texts are taken by value and so live in the coroutine's own frame; a caller's temporaries
// may end before the question is answered.
Task<bool> askDestructive(
    QWidget* context, QString title, QString message, QString confirmLabel, char32_t icon)
{
    // Named first: an aggregate temporary in an awaiting statement is ended twice by GCC 12.
    const auto question = ConfirmRequest { .title = std::move(title),
        .message = std::move(message),
        .confirmLabel = std::move(confirmLabel),
        .icon = icon,
        .isDestructive = true,
        .typeToConfirm = std::nullopt };
    co_return co_await showConfirm(context, question);
}

// The state is set before the signal is connected. The other way round, building a switch that is
// on would call onToggled and store the value just read.
ToggleSwitch* settingsSwitch(bool on, const QString& name, std::function<void(bool)> onToggled)
{
    auto* toggle = new ToggleSwitch;
    toggle->setCheckable(true);
    toggle->setChecked(on);
    toggle->setAccessibleName(name);
    toggle->setCursor(Qt::PointingHandCursor);
    QObject::connect(toggle, &ToggleSwitch::toggled, toggle, std::move(onToggled));
    return toggle;
}

// Without a navigator above the context nothing is built, and close() then has nothing to do. The
// work that the dialog stands for runs either way.
SettingsProgress::SettingsProgress(QWidget* context, const QString& name, const QString& text)
    : m_navigator(navigatorOf(context))
{
    if (!m_navigator)
        return;
    auto* content = new QFrame;
    content->setObjectName(QStringLiteral("settingsProgress"));
    const AppTheme& theme = currentTheme();
    content->setStyleSheet(QStringLiteral("#settingsProgress { background: %1; border-radius: "
                                          "16px; }")
                               .arg(theme.scheme.surfaceContainerHigh.name()));
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(24, 24, 24, 24);
    line->setSpacing(20);
    auto* spinner = new ProgressMark(32, content);
    spinner->setRunning(true);
    line->addWidget(spinner);
    auto* label = new QLabel(text, content);
    label->setFont(theme.texts.bodyLarge.font());
    line->addWidget(label, 1);
    // Gives the frame the size its spinner and text need before it is shown.
    content->adjustSize();
    // Shown only while its work runs, which cannot be stopped: Escape leaves it alone.
    setDialogLeave(*content, { .busy = [] { return true; } });
    m_content = content;
    (void)m_navigator->showModal(routing::Navigator::ModalKind::dialog, name, content, false);
}

// Clears the pointer after popping the route, so a second call does nothing.
void SettingsProgress::close()
{
    if (m_navigator && m_content)
        m_navigator->popRoute(m_content);
    m_content = nullptr;
}

namespace {

// HexArgb keeps the alpha, which the plain name() would drop; a half-transparent outline would
// otherwise turn solid.
QString colored(const QColor& color)
{
    return QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb));
}

// A flag where the fonts can draw it; else the language code on a tinted badge.
QLabel* flagMark(const QString& flag, const std::any& value, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    auto* mark = new QLabel(parent);
    mark->setAlignment(Qt::AlignCenter);
    const QFont font = theme.texts.titleLarge.font();
    // Only the first code point is tested, and an empty flag counts as 0, which leads to the
    // badge. For the French flag that is U+1F1EB, the first of the two letters that form it.
    const uint first = flag.isEmpty() ? 0 : flag.toUcs4().value(0);
    if (first != 0 && QFontMetrics(font).inFontUcs4(first)) {
        mark->setFont(font);
        mark->setText(flag);
        return mark;
    }
    // The badge shows the choice's value, "FR" for "fr". A value that is not a QString leaves the
    // badge empty.
    const auto* code = std::any_cast<QString>(&value);
    mark->setText(code ? code->toUpper() : QString());
    mark->setFont(theme.texts.labelMedium.font());
    mark->setFixedSize(30, 22);
    QColor tint = theme.scheme.primary;
    tint.setAlphaF(0.15);
    // The tint has an alpha of 0.15, so it needs the form with alpha; in a plain #rrggbb it would
    // be the full primary colour behind the text.
    mark->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px; color: %2;")
                            .arg(tint.name(QColor::HexArgb), theme.scheme.onSurface.name()));
    return mark;
}

// One glyph drawn as an icon label of that size over `rect` draws it, kept inside the rect.
void paintGlyphIn(
    QPainter& painter, const QRect& rect, char32_t glyph, const QColor& colour, int size)
{
    // Saved and restored around the clip, since a row paints two glyphs with one painter: a clip
    // left from the first would hide the second.
    painter.save();
    painter.setClipRect(rect);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintIcon(painter, rect, glyph, colour, size);
    painter.restore();
}

// The place of a painted glyph `size` square in a box layout, laid out as a widget of that
// fixed size added with `alignment` would be.
class SettingsGlyphSlot final : public QLayoutItem {
public:
    SettingsGlyphSlot(int size, Qt::Alignment alignment)
        : QLayoutItem(alignment)
        , m_size(size)
    {
    }
    QSize sizeHint() const override { return { m_size, m_size }; }
    QSize minimumSize() const override { return { m_size, m_size }; }
    // An aligned direction has no upper limit, so the layout hands over the whole cell and
    // setGeometry() places the square in it. An unaligned direction stays at the glyph's size.
    // With vertical centring a 24 slot is at most 24 wide, but as high as the row.
    QSize maximumSize() const override
    {
        return { alignment() & Qt::AlignHorizontal_Mask ? QLAYOUTSIZE_MAX : m_size,
            alignment() & Qt::AlignVertical_Mask ? QLAYOUTSIZE_MAX : m_size };
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    // A layout gives no room to an item that says it is empty, and the text would then slide under
    // the glyph.
    bool isEmpty() const override { return false; }
    QRect geometry() const override { return m_rect; }
    // Shrinks the square if the cell is smaller, then shifts it. A 24 slot centred in a cell at
    // 16,10 of 24 by 40 gets y = 10 + (40 - 24) / 2 = 18, so its rectangle is 16,18 with 24 by 24.
    void setGeometry(const QRect& rect) override
    {
        // A fixed square: centred in its cell unless aligned to an edge.
        const int width = std::min(rect.width(), m_size);
        const int height = std::min(rect.height(), m_size);
        const Qt::Alignment align = alignment();
        int x = rect.x();
        int y = rect.y();
        if (align & Qt::AlignRight)
            x += rect.width() - width;
        else if (!(align & Qt::AlignLeft))
            x += (rect.width() - width) / 2;
        if (align & Qt::AlignBottom)
            y += rect.height() - height;
        else if (!(align & Qt::AlignTop))
            y += (rect.height() - height) / 2;
        m_rect = QRect(x, y, width, height);
    }

private:
    int m_size;
    // Written by the layout and read by the owner's paintEvent(); nothing is drawn from here.
    QRect m_rect;
};

} // namespace

// Lays out, in order, the leading part, the texts and the trailing part. A leading widget wins
// over an icon and a trailing widget over the chevron, so the loser of each pair is ignored.
// Widgets given in content become children of the row and are deleted with it.
SettingsRow::SettingsRow(Content content, QWidget* parent)
    : QFrame(parent)
    , m_onTap(std::move(content.onTap))
{
    setObjectName(QStringLiteral("settingsRow"));
    const AppTheme& theme = currentTheme();
    auto* line = new QHBoxLayout(this);
    m_line = line;
    line->setContentsMargins(16, 10, 16, 10);
    line->setSpacing(16);
    if (content.leading) {
        m_leading = content.leading;
        m_leading->setParent(this);
        line->addWidget(m_leading, 0, Qt::AlignVCenter);
    } else {
        m_icon = content.icon;
        // The icon's own colour comes first, then the accent. With neither, the colour is left
        // invalid, and paintEvent() takes the theme's colour of that moment.
        m_iconColour = content.iconColor.value_or(content.accent.value_or(QColor()));
        // The layout owns the slot; the member only points to it so that painting can ask for its
        // geometry. Removing the item from the layout would leave that pointer dangling.
        m_iconSlot = new SettingsGlyphSlot(24, Qt::AlignVCenter);
        line->addItem(m_iconSlot);
    }

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // A wrapped label on one line: it measures its text once for all its size hints.
    auto* title = new WrappedLabel(content.title, this);
    title->setWordWrap(false);
    // Painted in the accent: a style sheet per title was matched again with every row.
    if (content.accent)
        title->setTextColour(*content.accent);
    m_title = title;
    m_title->setFont(theme.texts.bodyLarge.font());
    if (content.titleAccessory) {
        auto* titleLine = new QHBoxLayout;
        titleLine->setSpacing(4);
        titleLine->addWidget(m_title);
        content.titleAccessory->setParent(this);
        titleLine->addWidget(content.titleAccessory);
        titleLine->addStretch(1);
        texts->addLayout(titleLine);
    } else {
        texts->addWidget(m_title);
    }
    if (content.subtitle) {
        auto* subtitle = new WrappedLabel(*content.subtitle, this);
        subtitle->setFont(theme.texts.bodyMedium.font());
        subtitle->setTextColour(theme.scheme.onSurfaceVariant);
        m_subtitle = subtitle;
        texts->addWidget(m_subtitle);
    }
    if (content.secondLine) {
        auto* second = new WrappedLabel(*content.secondLine, this);
        second->setWordWrap(false);
        second->setObjectName(QStringLiteral("secondLine"));
        second->setFont(theme.texts.bodySmall.font());
        second->setTextColour(content.secondLineColor.value_or(theme.scheme.onSurface));
        texts->addWidget(second);
    }
    // The texts take all spare width, which pushes a switch or chevron to the far edge.
    line->addLayout(texts, 1);
    if (content.trailing) {
        m_trailing = content.trailing;
        m_trailing->setParent(this);
        line->addWidget(m_trailing, 0, Qt::AlignVCenter);
    } else if (content.chevron) {
        m_chevronColour = theme.scheme.onSurfaceVariant;
        m_chevronSlot = new SettingsGlyphSlot(24, Qt::AlignVCenter);
        line->addItem(m_chevronSlot);
    }
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
}

// The slots are null when a leading or trailing widget took their place, and a row without either
// needs no painter.
void SettingsRow::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!m_iconSlot && !m_chevronSlot)
        return;
    QPainter painter(this);
    if (m_iconSlot) {
        paintGlyphIn(painter, m_iconSlot->geometry(), m_icon,
            m_iconColour.isValid() ? m_iconColour : currentTheme().scheme.onSurface, 24);
    }
    if (m_chevronSlot) {
        paintGlyphIn(
            painter, m_chevronSlot->geometry(), SettingsIcons::chevronRight, m_chevronColour, 24);
    }
}

// Fills an end that is still free: with a widget or a chevron already there the call does nothing,
// and the new widget stays with the caller. The appended item lands after the texts.
void SettingsRow::setTrailing(QWidget* widget)
{
    if (m_trailing || m_chevronSlot || !widget)
        return;
    if (widget->parentWidget() != this)
        widget->setParent(this);
    m_trailing = widget;
    m_line->addWidget(widget, 0, Qt::AlignVCenter);
}

// Has no effect on a row that was made without a subtitle, as the label is not created later.
void SettingsRow::setSubtitle(const QString& text)
{
    if (m_subtitle)
        m_subtitle->setText(text);
}

// A row without onTap ignores the press, so it goes on to the parent. An accepted press makes Qt
// send the release here too, even when the pointer has left the row.
void SettingsRow::mousePressEvent(QMouseEvent* event)
{
    if (!m_onTap || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    event->accept();
}

void SettingsRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A tap needs both press and release of the left button inside the row. Dragging out before
    // letting go cancels it: in a row 60 high a release at y = 70 does nothing.
    const bool tapped = m_pressed && event->button() == Qt::LeftButton
        && rect().contains(mapFromGlobal(event->globalPosition().toPoint()));
    // Reset before the tap runs, as nothing of the row should be touched afterwards.
    m_pressed = false;
    event->accept();
    if (tapped && m_onTap) {
        // The tap may replace this row (a rebuild after the change): run it from a copy.
        const auto tap = m_onTap;
        tap();
    }
}

// The colours of the surface and the icon are taken from the theme now, while paintEvent() asks
// the theme again for the rest. A change of theme therefore needs a new card to show fully.
SettingsSectionCard::SettingsSectionCard(char32_t icon, const QString& title, QWidget* parent)
    : QFrame(parent)
    , m_icon(icon)
{
    setObjectName(QStringLiteral("settingsSection"));
    // Inside the page's scroll the card keeps its full height (wrapped lines would let a layout
    // squeeze it to nothing).
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    const AppTheme& theme = currentTheme();
    // Painted, not a style sheet: a sheet on the card is matched again for every row widget
    // inside it, which made the page slow to open.
    m_surface = theme.scheme.surfaceContainer;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 8, 16, 8);
    header->setSpacing(12);
    // The mark is painted, as a row's icon is.
    m_iconColour = theme.accentText();
    // No alignment: the slot is fixed at 22 in both directions.
    m_iconSlot = new SettingsGlyphSlot(22, {});
    header->addItem(m_iconSlot);
    auto* heading = new WrappedLabel(title, this);
    heading->setWordWrap(false);
    m_title = heading;
    QFont bold = theme.texts.titleMedium.font();
    bold.setBold(true);
    m_title->setFont(bold);
    header->addWidget(m_title, 1);
    column->addLayout(header);
    // Rows have a layout of their own, so clearRows() can empty it without touching the header.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    column->addLayout(m_rows);
}

void SettingsSectionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A card of the theme: raised, and outlined in high contrast.
    const AppTheme& theme = currentTheme();
    const int room = themeCardShadowRoom(theme);
    // Leaves room for the shadow at the sides and below, none above. With a room of 4, a widget of
    // 400 by 200 gets a card of 392 by 196 that starts at 4,0.
    paintThemeCard(painter, QRectF(rect()).adjusted(room, 0, -room, -room), theme, m_surface, 12);
    paintGlyphIn(painter, m_iconSlot->geometry(), m_icon, m_iconColour, 22);
}

// For rows made elsewhere, of any widget type; the card becomes the owner. A row already made as
// the card's child is only put in the layout.
void SettingsSectionCard::addRow(QWidget* row)
{
    // Made here, a row is not moved: moving a widget into a new parent styles it again.
    if (row->parentWidget() != this)
        row->setParent(this);
    m_rows->addWidget(row);
}

SettingsRow* SettingsSectionCard::addRow(SettingsRow::Content content)
{
    auto* row = new SettingsRow(std::move(content), this);
    m_rows->addWidget(row);
    return row;
}

void SettingsSectionCard::clearRows()
{
    // takeAt() hands the item to this loop, which has to delete it; the widget is separate. It
    // goes by deleteLater(), because the clearing may be started from a tap of that very row,
    // whose handler is still running. Hidden first, or it would stay visible, outside the layout,
    // until the event loop deletes it.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

namespace {

// The choices' list: as high as its rows once wrapped at the width it is given, at most 60 % of
// the window; it scrolls only past that. The rows' wrapped subtitles decide the height, so it is
// measured again whenever the width changes.
class FittedChoiceList : public QScrollArea {
public:
    explicit FittedChoiceList(QWidget* window)
        : m_window(window)
    {
    }

    // Needs the list set by setWidget() and returns without it. Uses the height for the current
    // width, so wrapped subtitles count with all their lines.
    void fit()
    {
        QWidget* list = widget();
        if (!list)
            return;
        // The whole width, a scroll bar or not: the rows fit without one whenever they fit at all.
        const int width = contentsRect().width();
        int rowsHeight = list->sizeHint().height();
        if (width > 0 && list->hasHeightForWidth())
            rowsHeight = list->heightForWidth(width);
        const QMargins frame = contentsMargins();
        rowsHeight += frame.top() + frame.bottom();
        // A window 800 high allows 480: rows of 300 give a list of 300 without a bar, rows of 700
        // one of 480 that scrolls. A very low window still gets 120, and without a window the
        // limit is 420.
        const int room = std::max(m_window ? m_window->height() * 6 / 10 : 420, 120);
        // A scroll bar left to appear by itself stayed on after a first pass at another width.
        setVerticalScrollBarPolicy(
            rowsHeight > room ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        setFixedHeight(std::min(rowsHeight, room));
        m_fittedWidth = width;
    }

protected:
    // A change of height alone is skipped, since fit() itself sets the height.
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        if (contentsRect().width() != m_fittedWidth)
            fit();
    }

private:
    QPointer<QWidget> m_window;
    // No measured width equals -1, so the first real resize calls fit().
    int m_fittedWidth = -1;
};

} // namespace

// Returns the chosen value, or nothing when the dialog ends without a pick. name and title are
// references that have to last over the wait, so await the call in the statement that makes it, as
// the general section does.
Task<std::optional<std::any>> chooseInSettingsDialog(QWidget* context, const QString& name,
    const QString& title, std::vector<SettingsChoice> choices)
{
    const AppTheme& theme = currentTheme();
    auto* dialog = new BrowserDialogFrame(title, 420);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    // The index chosen travels as the dialog's result; the values stay here.
    auto values = std::make_shared<std::vector<std::any>>();
    for (size_t i = 0; i < choices.size(); ++i) {
        const SettingsChoice& choice = choices[i];
        values->push_back(choice.value);
        auto* lead = new QWidget;
        auto* leadLine = new QHBoxLayout(lead);
        leadLine->setContentsMargins(0, 0, 0, 0);
        leadLine->setSpacing(12);
        // The radio mark in the accent: filled for the current choice.
        auto* radio = new IconLabel(
            choice.selected ? ShellIcons::radioButtonChecked : ShellIcons::radioButtonUnchecked, 24,
            lead);
        radio->setObjectName(
            choice.selected ? QStringLiteral("radioOn") : QStringLiteral("radioOff"));
        radio->setColor(choice.selected ? theme.accentText() : theme.scheme.onSurfaceVariant);
        leadLine->addWidget(radio);
        // At most one mark follows the radio: the flag first, then the picture, then the glyph.
        // The languages use the first, the activities the second, the roles and the system entry
        // the third.
        if (!choice.leadingText.isEmpty()) {
            leadLine->addWidget(flagMark(choice.leadingText, choice.value, lead));
        } else if (!choice.image.isNull()) {
            auto* image = new QLabel(lead);
            image->setPixmap(choice.image.pixmap(24, 24));
            image->setFixedSize(24, 24);
            leadLine->addWidget(image);
        } else if (choice.icon) {
            leadLine->addWidget(new IconLabel(choice.icon, 24, lead));
        }
        // Stored as an int because the end of this function asks for an int; a size_t in the any
        // would not match and the pick would look like a cancel.
        const auto pick = [dialog, i] { dialog->finish(std::any(static_cast<int>(i))); };
        auto* row = new SettingsRow({ .leading = lead,
                                        .title = choice.title,
                                        .subtitle = choice.description,
                                        .onTap = pick },
            list);
        // Replaces the name the row's constructor gave, so these rows can be told from those on
        // the page.
        row->setObjectName(QStringLiteral("settingsChoice"));
        rows->addWidget(row);
        if (choice.dividerAfter) {
            auto* divider = new QFrame(list);
            divider->setFrameShape(QFrame::HLine);
            divider->setLineWidth(dividerThickness());
            divider->setStyleSheet(colored(theme.scheme.outlineVariant));
            rows->addWidget(divider);
        }
    }
    auto* scroll = new FittedChoiceList(context ? context->window() : nullptr);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setWidget(list);
    // Comes after setWidget(), as there is nothing to measure before. The dialog has not been laid
    // out yet, so this height is a first one, and a resize to another width corrects it.
    scroll->fit();
    dialog->column()->addWidget(scroll);
    QPushButton* cancel = dialog->addButton(settingsText("general.cancel"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finish(); });
    const std::any chosen = co_await showBrowserDialog(context, name, dialog);
    // Picking the second row returns 1 and so the second value. Cancel finishes without an int,
    // the pointer is null and the caller gets an empty optional.
    if (const auto* index = std::any_cast<int>(&chosen))
        co_return values->at(size_t(*index));
    co_return std::nullopt;
}

} // namespace velmora
