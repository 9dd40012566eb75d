/*
 * Paints the small controls of the property panels and assembles them into cards, rows and a
 * colour dialog. The controls are bare QAbstractButtons that paint themselves: setters store a
 * look and call update(), and the paint handlers read it back, taking the colours not stored from
 * the current theme. PropertySection builds the header and a rows layout that addRow fills with a
 * label and a control the card takes over. SwatchDialog lays ColorSwatchButtons out in a grid and
 * passes the clicked ARGB value to a callback. Palettes and the icon cache are function statics
 * shared by all callers.
 */
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/theme/rounded_clip.h"

#include "presentation/theme/theme_style.h"

#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/field_editor/field_editor_widget.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/lines_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

QIcon glyphIcon(char32_t glyph, const QColor& color, int size)
{
    // The colour is part of the key, so a theme change leads to a new icon instead of a stale one.
    // The cache has no lock, which keeps this function on the UI thread.
    static QHash<QString, QIcon> cache;
    const QString key = QStringLiteral("%1/%2/%3").arg(glyph).arg(color.rgba()).arg(size);
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    // Drawn at double resolution for sharp edges: size 18 gives a 36 by 36 pixel pixmap, and the
    // ratio of 2 lets the painter below still work in 18 by 18 coordinates.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintIcon(painter, QRectF(0, 0, size, size), glyph, color, size);
    // The painter must let go of the pixmap before an icon is made from it.
    painter.end();
    return *cache.insert(key, QIcon(pixmap));
}

// The glyph takes the theme's colour once, here; after a theme change it keeps the old one until
// setGlyphColor is called.
GlyphButton::GlyphButton(
    char32_t glyph, int glyphSize, int inset, const QString& tooltip, QWidget* parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
    , m_glyphSize(glyphSize)
    , m_inset(inset)
    , m_color(currentTheme().scheme.onSurface)
{
    setToolTip(tooltip);
    setCursor(Qt::PointingHandCursor);
    // Without a focus policy a click leaves the keyboard with the widget that had it, such as a
    // text field or the canvas.
    setFocusPolicy(Qt::NoFocus);
    // Works in the constructor because the glyph size and inset are already initialised and the
    // call resolves to this class's own sizeHint.
    setFixedSize(sizeHint());
}

void GlyphButton::setGlyph(char32_t glyph)
{
    m_glyph = glyph;
    update();
}

void GlyphButton::setGlyphColor(const QColor& color)
{
    m_color = color;
    update();
}

QSize GlyphButton::sizeHint() const
{
    // The inset counts on both sides: a glyph of 18 with an inset of 4 gives a square of 26.
    const int side = m_glyphSize + 2 * m_inset;
    return { side, side };
}

void GlyphButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(m_color, 0.12));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    paintIcon(painter, QRectF(rect()), m_glyph, m_color, m_glyphSize);
}

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The inset leaves a track of 38 by 18 inside the fixed 40 by 22 widget.
    ThemeStyle::drawSwitch(
        painter, QRectF(rect()).adjusted(1, 2, -1, -2), isChecked(), isEnabled());
}

ChipButton::ChipButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

QSize ChipButton::sizeHint() const
{
    // Ten pixels of room on each side of the text, measured in the chip's current font.
    return { fontMetrics().horizontalAdvance(text()) + 20, 26 };
}

void ChipButton::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.scheme.outline, 1));
    painter.setBrush(underMouse() ? withAlpha(editorAccent(theme), 0.12) : QColor(Qt::transparent));
    // Half a pixel in, so the one-pixel outline stays inside the widget: at a height of 26 the
    // pen's centre runs from 0.5 to 25.5 and its stroke covers 0 to 26.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, 8, 8);
    painter.setPen(theme.scheme.onSurface);
    painter.drawText(box, Qt::AlignCenter, text());
}

// Appends to `buttons` without clearing it, in the order of the table. The row is returned without
// a parent, so the caller must place it, for example through PropertySection::addRow. The row owns
// the buttons, and the pointers in `buttons` are valid only as long as it lives.
QWidget* elevationButtonRow(std::vector<ElevationButton>& buttons)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("elevation"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    struct Level {
        const char* name;
        char32_t glyph;
        const char* tooltip;
        ElevationState lit;
        QRgb color;
    };
    static const Level levels[] = {
        { "elevation.onGround", PropertyIcons::arrowDown, "fieldEditor.properties.onGround",
            ElevationState::onGround, 0xFFD32F2F },
        { "elevation.normal", PropertyIcons::horizontalRule, "fieldEditor.properties.normal",
            ElevationState::normal, 0xFF43A047 },
        { "elevation.inAir", PropertyIcons::arrowUp, "fieldEditor.properties.inAir",
            ElevationState::inAir, 0xFF2196F3 },
    };
    for (const Level& level : levels) {
        auto* glyph = new GlyphButton(level.glyph, 18, 4, editorText(level.tooltip), row);
        glyph->setObjectName(QString::fromLatin1(level.name));
        layout->addWidget(glyph);
        buttons.push_back({ glyph, level.lit, QColor::fromRgba(level.color) });
    }
    return row;
}

void showLit(const ElevationButton& button, bool lit)
{
    // The unlit colour is read from the theme at this moment, so a theme change shows only after
    // the next call.
    button.button->setGlyphColor(lit ? button.litColor : currentTheme().scheme.outline);
    button.button->setProperty("lit", lit);
}

ColorSwatchButton::ColorSwatchButton(int size, double radius, QWidget* parent)
    : QAbstractButton(parent)
    , m_size(size)
    , m_radius(radius)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(size, size);
}

void ColorSwatchButton::setSwatch(const QColor& fill, char32_t glyph, const QColor& border)
{
    m_fill = fill;
    m_glyph = glyph;
    m_border = border;
    update();
}

void ColorSwatchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor border = m_border.isValid() ? m_border : currentTheme().scheme.outlineVariant;
    painter.setPen(QPen(border, m_borderWidth));
    painter.setBrush(m_fill);
    // The pen is centred on its path, so the box moves in by half the border to keep the whole
    // ring visible. For a 40 px swatch with a border of 2 the box is 38 wide, and a radius of 20
    // is cut to 19, which gives a full circle.
    const double half = m_borderWidth / 2;
    const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
    const double radius = std::min(m_radius, box.width() / 2);
    painter.drawRoundedRect(box, radius, radius);
    // Glyph 0 means none. An invalid glyph colour falls back to one that contrasts with the fill,
    // and a size of 0 to half the button, so setGlyphLook can override either alone.
    if (m_glyph)
        paintIcon(painter, box, m_glyph,
            m_glyphColor.isValid() ? m_glyphColor
                                   : withAlpha(AppColors::getContrastingTextColor(m_fill), 0.8),
            m_glyphSize > 0 ? m_glyphSize : m_size / 2);
}

void ColorSwatchButton::setBorderWidth(double width)
{
    m_borderWidth = width;
    update();
}

void ColorSwatchButton::setGlyphLook(const QColor& color, double size)
{
    m_glyphColor = color;
    m_glyphSize = size;
    update();
}

const std::vector<int64_t>& singleObjectColors()
{
    // ARGB values in 64 bits, so a full alpha byte does not turn them negative as it would in a
    // signed 32-bit integer.
    static const std::vector<int64_t> colors { 0xFFFF0000, 0xFF2196F3, 0xFF4CAF50, 0xFFFFEB3B,
        0xFFFF9800, 0xFF9C27B0, 0xFF795548, 0xFF000000, 0xFFFFFFFF, 0xFFE91E63, 0xFF00BCD4,
        0xFF009688, 0xFFFFC107, 0xFFCDDC39, 0xFFFF5722, 0xFF9E9E9E, 0xFF3F51B5 };
    return colors;
}

const std::vector<int64_t>& groupColors()
{
    static const std::vector<int64_t> colors { 0xFFF44336, 0xFFE91E63, 0xFF9C27B0, 0xFF673AB7,
        0xFF3F51B5, 0xFF2196F3, 0xFF03A9F4, 0xFF00BCD4, 0xFF009688, 0xFF4CAF50, 0xFF8BC34A,
        0xFFCDDC39, 0xFFFFEB3B, 0xFFFFC107, 0xFFFF9800, 0xFFFF5722, 0xFF795548, 0xFF9E9E9E,
        0xFF607D8B, 0xFF000000 };
    return colors;
}

SwatchDialog::SwatchDialog(const std::vector<int64_t>& colors, int64_t current, int maxHeight,
    bool closeOnPick, std::function<void(int64_t)> onPick, QWidget* parent)
    : QDialog(parent)
{
    // The dialog deletes itself once closed, so a pointer to it or to its swatches must not be
    // used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(editorText("fieldEditor.properties.chooseColor"));
    paintRoundedDialogGround(this, 28);
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(editorText("fieldEditor.properties.chooseColor"), this);
    QFont font = title->font();
    font.setPixelSize(18);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    column->addWidget(title);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setMaximumSize(300, maxHeight);
    auto* grid = new QWidget;
    auto* cells = new QGridLayout(grid);
    cells->setSpacing(8);
    // One callback shared by the swatches' click handlers, so state it keeps between picks is
    // common to them instead of being copied per swatch.
    const auto pick = std::make_shared<std::function<void(int64_t)>>(std::move(onPick));
    for (std::size_t i = 0; i < colors.size(); ++i) {
        auto* swatch = new ColorSwatchButton(40, 20, grid);
        const QColor fill = QColor::fromRgba(static_cast<QRgb>(colors[i]));
        // Only the low 32 bits count, so a colour stored as a negative number still matches:
        // -65536 masked is 0xFFFF0000, the pure red entry. A current colour outside the palette
        // leaves no swatch checked.
        const bool chosen = (colors[i] & 0xFFFFFFFF) == (current & 0xFFFFFFFF);
        swatch->setSwatch(fill, chosen ? ShellIcons::check : 0);
        const int64_t argb = colors[i];
        connect(swatch, &QAbstractButton::clicked, this, [this, pick, argb, closeOnPick] {
            (*pick)(argb);
            if (closeOnPick)
                accept();
        });
        // Five to a row: index 7 lands in row 1, column 2, and the 17 single-object colours fill
        // three rows and two cells of a fourth.
        cells->addWidget(swatch, static_cast<int>(i) / 5, static_cast<int>(i) % 5);
        m_swatches.push_back(swatch);
    }
    scroll->setWidget(grid);
    leaveScrollUnpainted(scroll);
    column->addWidget(scroll);
    if (!closeOnPick) {
        auto* done = new QPushButton(editorText("general.done"), this);
        done->setObjectName(QStringLiteral("done"));
        connect(done, &QPushButton::clicked, this, &QDialog::accept);
        column->addWidget(done, 0, Qt::AlignRight);
    }
}

// Returns at once with the dialog open; picks arrive later through `onPick`. The parent is the
// anchor's window, not the anchor, so the dialog stays open when the anchor is deleted, and
// `onPick` must not count on the anchor still being there. `anchor` must not be null.
SwatchDialog* openSwatchDialog(const std::vector<int64_t>& colors, int64_t current, int maxHeight,
    bool closeOnPick, std::function<void(int64_t)> onPick, QWidget* anchor)
{
    auto* dialog = new SwatchDialog(
        colors, current, maxHeight, closeOnPick, std::move(onPick), anchor->window());
    dialog->open();
    return dialog;
}

PropertySection::PropertySection(char32_t icon, const QString& title, QWidget* parent)
    : QWidget(parent)
{
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* glyph = new IconLabel(icon, 18, this);
    glyph->setColor(editorAccent(theme));
    header->addWidget(glyph);
    m_title = new QLabel(title, this);
    QFont font = m_title->font();
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    // An explicit minimum replaces the label's own, which is the full text width, so a long title
    // cannot force the panel wider.
    m_title->setMinimumWidth(20);
    header->addWidget(m_title, 1);
    column->addLayout(header);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(8);
    column->addLayout(m_rows);
}

QString PropertySection::title() const
{
    return m_title->text();
}

void PropertySection::setTitle(const QString& title)
{
    m_title->setText(title);
}

// `control` may be null for a row with text alone; otherwise the card becomes its parent and owns
// it. The label takes the spare width and pushes the control to the right edge. The returned label
// lets the caller change the text later.
QLabel* PropertySection::addRow(const QString& label, QWidget* control)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* text = new LinesLabel(2, label, this);
    row->addWidget(text, 1, Qt::AlignVCenter);
    if (control) {
        control->setParent(this);
        row->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    m_rows->addLayout(row);
    return text;
}

void PropertySection::paintEvent(QPaintEvent*)
{
    paintPanelCard(*this);
}

void paintPanelCard(QWidget& widget)
{
    const AppTheme& theme = currentTheme();
    // Painting on the widget directly is only allowed while it handles its own paint event, so
    // call this from there.
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = theme.scheme.surfaceContainer.isValid() ? theme.scheme.surfaceContainer
                                                                : theme.scheme.surface;
    // When the contrast card has been painted it replaces the ordinary surface and outline, which
    // would otherwise be drawn over it.
    if (paintContrastCard(painter, QRectF(widget.rect()), fill, 12))
        return;
    painter.setPen(QPen(theme.scheme.outlineVariant, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(widget.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

FocusTarget canvasFocusTarget(state::ProviderContainer& container)
{
    // The provider is read each time the target is asked, not now, so a canvas that appears or
    // changes after the field was built is still found. Only a pointer to the container is kept,
    // so the container must outlive the target.
    return FocusTarget([container = &container]() -> QWidget* {
        return container->read(fieldEditorFocusNodeProvider).data();
    });
}

} // namespace velmora
