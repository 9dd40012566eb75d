#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>

class QLineEdit;

namespace velmora {

// The time a confirmed link stores: the captured position, to the millisecond, while the field
// still shows the text it was prefilled with; otherwise the field read as a video time. None
// when the text cannot be read.
std::optional<int64_t> linkDialogTime(
    const QString& text, const QString& prefilled, std::optional<int64_t> capturedMs);

// Asks for the video time (prefilled with the captured position, empty without one) and an
// optional label of the link of one frame. "Link" with a text that cannot be read as a time
// keeps the dialog open. Opened with open(), never exec(). UI thread.
class VideoLinkDialog : public QDialog {
public:
    struct Link {
        int64_t videoMs = 0;
        std::optional<QString> label;
    };

    VideoLinkDialog(
        int64_t frameNumber, std::optional<int64_t> capturedMs, QWidget* parent = nullptr);

    // What "Link" does: closes with the link when the time can be read.
    void confirm();
    // The confirmed link; none before confirming or after any other way of closing.
    const std::optional<Link>& link() const { return m_link; }
    QLineEdit* timeField() const { return m_time; }
    QLineEdit* labelField() const { return m_label; }

private:
    std::optional<int64_t> m_captured;
    QString m_prefilled;
    QLineEdit* m_time = nullptr;
    QLineEdit* m_label = nullptr;
    std::optional<Link> m_link;
};

} // namespace velmora
