#pragma once

#include <QTextEdit>

namespace velmora {

// A plain-text field for a few lines of notes: one line high when empty, growing with its text
// up to `maxLines` lines, then scrolling. UI thread.
class PlanNotesField : public QTextEdit {
public:
    explicit PlanNotesField(int maxLines = 3, QWidget* parent = nullptr);

    // The lines of text the field is high enough to show now.
    int shownLines() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();

    int m_maxLines;
};

} // namespace velmora
