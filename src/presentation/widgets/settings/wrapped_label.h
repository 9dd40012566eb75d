#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

#include <array>
#include <memory>

class QTextLayout;

namespace velmora {

// A word-wrapped label (unless told `setWordWrap(false)`) that keeps the heights it worked out
// for the last few widths. A stock wrapped label lays its text out again for every height
// question, and a page's layout asks each label many times per pass: with a few dozen such labels
// that was most of opening the settings page. The heights are forgotten when text, font or
// margins change.
// A stock label also shapes its text anew for each of the three to five sizes its size hints are
// made of. For plain Latin text this label works those sizes out as a stock label does, but lays
// the text out again only where it wraps, and keeps what one text measures in one font for every
// label showing it: a page made anew (a visit, a change of theme) then measures nothing again.
// It may draw its plain text in a colour of its own (`setTextColour`), which the application's
// style sheet would otherwise override; a style sheet per label for that was matched again with
// every label of a page. Disabled, rich or selectable text paints as a stock label does. UI thread.
class WrappedLabel : public QLabel {
public:
    explicit WrappedLabel(const QString& text = QString(), QWidget* parent = nullptr);
    ~WrappedLabel() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
    void setTextColour(const QColor& colour);
    QColor textColour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Forgets what was measured when text, font or margins changed.
    void follow() const;
    // Whether the sizes are worked out here rather than by QLabel.
    bool measuresItself() const;
    // Makes the hints when the label measures itself; false when QLabel does.
    bool measureHints() const;
    QSize sizeForWidth(int width) const;
    QSize textExtent(qreal lineWidth) const;
    void measureLine() const;
    std::unique_ptr<QTextLayout> laidOut(qreal lineWidth) const;

    QColor m_colour;
    struct Known {
        int width = -1;
        int height = 0;
    };
    mutable QString m_text;
    mutable QFont m_font;
    mutable QMargins m_margins;
    mutable bool m_wrap = true;
    mutable Qt::Alignment m_alignment;
    mutable std::array<Known, 4> m_known {};
    mutable qreal m_lineWidth = -1; // the text on one line; -1 until measured
    mutable int m_lineHeight = 0;
    mutable bool m_latinLine = false; // plain Latin text without breaks
    mutable std::size_t m_next = 0;
    mutable qreal m_lineTall = -1; // the one line's height; -1 until measured
    mutable qreal m_lineSlack = 0;
    mutable bool m_oneWord = false; // no place to break the line
    mutable QString m_measureKey; // text, font and resolution
    mutable QSize m_hint; // invalid until measured
    mutable QSize m_minimumHint;
    mutable QSize m_hintsMinimum; // the minimum and maximum sizes the hints were made with
    mutable int m_hintsMaximumWidth = 0;
};

} // namespace velmora
