#pragma once

#include "presentation/widgets/common/text_input_fix.h"
#include "presentation/widgets/editor/properties/property_updates.h"

#include <QAbstractButton>
#include <QColor>
#include <QDialog>
#include <QIcon>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace velmora {

// Glyphs of the icon font the property editors use.
namespace PropertyIcons {
inline constexpr char32_t arrowDown = 0xE5DB;
inline constexpr char32_t arrowUp = 0xE5D8;
inline constexpr char32_t horizontalRule = 0xF108;
inline constexpr char32_t remove = 0xE15B;
inline constexpr char32_t moreHoriz = 0xE5D3;
inline constexpr char32_t palette = 0xE40A;
inline constexpr char32_t sparkles = 0xE65F;
inline constexpr char32_t widgets = 0xE1BD;
inline constexpr char32_t selectAll = 0xE162;
inline constexpr char32_t visibility = 0xE8F4;
inline constexpr char32_t visibilityOff = 0xE8F5;
inline constexpr char32_t close = 0xE5CD;
inline constexpr char32_t star = 0xE838;
inline constexpr char32_t shield = 0xE9E0;
inline constexpr char32_t handball = 0xEA33;
inline constexpr char32_t toggle = 0xE9F6;
} // namespace PropertyIcons

// One glyph of the icon font as an icon of `size` px, drawn once per glyph, colour and size.
QIcon glyphIcon(char32_t glyph, const QColor& color, int size = 18);

// One glyph of `glyphSize` px in a square of `glyphSize + 2 * inset`, in its colour.
class GlyphButton : public QAbstractButton {
public:
    GlyphButton(char32_t glyph, int glyphSize, int inset, const QString& tooltip,
        QWidget* parent = nullptr);
    char32_t glyph() const { return m_glyph; }
    void setGlyph(char32_t glyph);
    QColor glyphColor() const { return m_color; }
    void setGlyphColor(const QColor& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t m_glyph;
    int m_glyphSize;
    int m_inset;
    QColor m_color;
};

// An on/off switch: a rounded track with a round thumb, in the accent colour when on.
class ToggleSwitch : public QAbstractButton {
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return { 40, 22 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A small outlined chip with a text.
class ChipButton : public QAbstractButton {
public:
    explicit ChipButton(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One of the three elevation buttons and the colour it takes when lit.
struct ElevationButton {
    GlyphButton* button;
    ElevationState lit;
    QColor litColor;
};
// On ground (arrow down), normal (rule), in air (arrow up): 18 px glyphs with their tooltips,
// named "elevation.onGround" ..., in a row named "elevation".
QWidget* elevationButtonRow(std::vector<ElevationButton>& buttons);
// Lit in its colour, else in the theme's outline colour; the property "lit" says which.
void showLit(const ElevationButton& button, bool lit);

// A round or rounded colour swatch with an optional glyph in the contrasting colour.
class ColorSwatchButton : public QAbstractButton {
public:
    ColorSwatchButton(int size, double radius, QWidget* parent = nullptr);
    void setSwatch(const QColor& fill, char32_t glyph = 0, const QColor& border = {});
    // The border's width (2 unless set) and the glyph's own colour and size (by default a
    // colour that reads on the fill, half the button).
    void setBorderWidth(double width);
    void setGlyphLook(const QColor& color, double size);
    QColor fill() const { return m_fill; }
    char32_t glyph() const { return m_glyph; }
    double borderWidth() const { return m_borderWidth; }
    QSize sizeHint() const override { return { m_size, m_size }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
    double m_radius;
    QColor m_fill;
    QColor m_border;
    double m_borderWidth = 2;
    QColor m_glyphColor;
    double m_glyphSize = 0;
    char32_t m_glyph = 0;
};

// The single object's palette (pure red first) and the group's (the Material primaries, black).
const std::vector<int64_t>& singleObjectColors();
const std::vector<int64_t>& groupColors();

// "Choose Color": a grid of swatches, the current one ringed. A pick runs `onPick`; with
// `closeOnPick` it also closes the dialog, otherwise only its "Done" button does. Opened with
// open() by `openSwatchDialog`; deletes itself when closed.
class SwatchDialog : public QDialog {
public:
    SwatchDialog(const std::vector<int64_t>& colors, int64_t current, int maxHeight,
        bool closeOnPick, std::function<void(int64_t)> onPick, QWidget* parent);
    const std::vector<ColorSwatchButton*>& swatches() const { return m_swatches; }

private:
    std::vector<ColorSwatchButton*> m_swatches;
};

SwatchDialog* openSwatchDialog(const std::vector<int64_t>& colors, int64_t current, int maxHeight,
    bool closeOnPick, std::function<void(int64_t)> onPick, QWidget* anchor);

// The ground of the panel's cards: a rounded surface with a faint outline, over `widget`; with
// high contrast the theme's raised card in its card border.
void paintPanelCard(QWidget& widget);

// The panel's card: a header (icon, semibold title with ellipsis) above its rows.
class PropertySection : public QWidget {
public:
    PropertySection(char32_t icon, const QString& title, QWidget* parent = nullptr);
    QVBoxLayout* rows() const { return m_rows; }
    QString title() const;
    void setTitle(const QString& title);
    // One row: the label on the left (two lines at most), `control` on the right.
    QLabel* addRow(const QString& label, QWidget* control);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QVBoxLayout* m_rows;
};

// The editor canvas of `container`, looked up when a field hands the keys back.
FocusTarget canvasFocusTarget(state::ProviderContainer& container);

} // namespace velmora
