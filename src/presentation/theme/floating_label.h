#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;

namespace velmora {

// The theme's floating label of a text field: while the field is empty and not focused, the
// label rests where its text would be and its hint is not shown; once the field has focus or
// text, the label floats onto the field's top border, small, in the accent while focused, and the
// hint shows under it while the field is still empty. The field makes room above its border for
// the floated label and is named by the label. UI thread; owned by the field.
class FloatingLabel final : public QWidget {
public:
    static FloatingLabel* attach(QLineEdit* field, const QString& label);

    const QString& label() const { return m_label; }
    bool floated() const;
    // The room above the field's border that the floated label stands in.
    static constexpr int kRoomAbove = 8;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FloatingLabel(QLineEdit* field, const QString& label);
    // Shows the field's hint only under a floated label.
    void follow();

    QLineEdit* m_field;
    QString m_label;
};

} // namespace velmora
