#pragma once

#include <QSizeF>
#include <QWidget>

namespace velmora {

enum class WidthClass { compact, medium, expanded, large };

// The area a screen lays out in, classified: compact below 600 logical pixels of width, medium
// below 840, expanded below 1200, large from 1200; a phone when the shorter side is below 600.
struct LayoutInfo {
    QSizeF size;

    // The size of the window `widget` is shown in (the screen's when it has none).
    static LayoutInfo of(const QWidget* widget);
    // `available` with bounds that are infinite or not a number replaced by the window's.
    static LayoutInfo from(QSizeF available, const QWidget* widget);

    WidthClass widthClass() const;
    bool isPhone() const;
};

// Side padding by width class: 24 for expanded and large, 16 for compact and medium.
double sidePaddingFor(WidthClass widthClass);

// The left and right inset of a list's content in a scroll view `extent` wide, the width class
// taken from the screen: the side padding, and half of what the extent exceeds `maxWidth` by,
// so that the content is as wide as in a padded ContentColumn of `maxWidth`.
double scrollContentInset(WidthClass screenClass, double extent, double maxWidth = 720);

// A centred column at most `maxWidth` wide (its side padding included) with side padding by
// the width class of the width it is given. Owns its child.
class ContentColumn : public QWidget {
public:
    ContentColumn(
        QWidget* child, double maxWidth = 720, bool padded = true, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    // The child's geometry for a given width of the column (for tests and for layout).
    QRect childRectFor(const QSize& size) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return m_child->hasHeightForWidth(); }
    int heightForWidth(int width) const override;

private:
    QWidget* m_child;
    double m_maxWidth;
    bool m_padded;
};

} // namespace velmora
