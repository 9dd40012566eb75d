#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

namespace velmora {

// A label of one line: its text, line breaks read as spaces, is cut with an ellipsis to the width
// the layout gives it, and it asks for no width of its own beyond a little room, so a long text
// never widens the row or form that holds it. Shown as plain text (user-written titles never
// read as markup); the whole text is its tool tip. UI thread.
class OneLineLabel : public QLabel {
public:
    explicit OneLineLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    // The text as given, whatever is shown of it.
    const QString& fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Cut again only when the room or the font changed: a long list resizes its rows again and
    // again while it is laid out, mostly in height alone.
    void elide();

    QString m_full;
    QString m_line;
    int m_elidedFor = -1;
    QFont m_elidedFont;
};

} // namespace velmora
