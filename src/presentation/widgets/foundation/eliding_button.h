#pragma once

#include <QPushButton>
#include <QString>

namespace velmora {

// A push button whose text, on one line, gives way to "…" at the right where the button is too
// narrow for it (the room beside its icon), instead of widening its row past its edge; cut again
// when its size, font or style changes while it shows. The whole text stays its accessible name
// and, when cut, its tooltip. UI thread.
class ElidingButton : public QPushButton {
public:
    ElidingButton(const QString& text, QWidget* parent);

    // The text as given, whatever is shown of it.
    const QString& fullText() const { return m_whole; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void elide();

    QString m_whole;
};

} // namespace velmora
