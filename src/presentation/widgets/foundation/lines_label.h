#pragma once

#include <QFont>
#include <QLabel>
#include <QString>
#include <QStringList>

namespace velmora {

// A label of at most `maxLines` lines: its text wraps to the width the layout gives it, and when
// it runs on, the last line shown ends with "…"; no line is ever cut through. Its height follows
// the lines it shows, and it asks for no width of its own beyond a little room, so a long text
// never widens the row that holds it. Shown as plain text, top-aligned; the whole text is its
// tool tip when it is cut; its text (what walks and assistive technology read) is the whole one.
// A text set through `QLabel::setText` (by a caller that holds it as a plain label) is taken as
// the whole text too. UI thread.
class LinesLabel : public QLabel {
    // Its own meta-object, so findChild<LinesLabel*> and qobject_cast tell it from a plain label.
    Q_OBJECT

public:
    explicit LinesLabel(int maxLines, const QString& text = {}, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const;
    int maxLines() const { return m_maxLines; }
    void setMaxLines(int maxLines);
    // The lines shown at the present width.
    QStringList shownLines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();
    // Takes up a text that `QLabel::setText` gave behind this label's back.
    void adoptLabelText() const;
    int heightOf(int lines) const;

    int m_maxLines;
    QString m_full;
    QStringList m_lines;
    int m_laidFor = -1;
    QFont m_laidFont;
};

// A lines label in the look a label helper gave `styled` (its font, style sheet, palette, name
// and text), taking its place; `styled`, not yet in a layout, is deleted.
LinesLabel* linesLabelLike(QLabel* styled, int maxLines);

} // namespace velmora
