#pragma once

#include <QObject>

#include <functional>
#include <optional>

class QPlainTextEdit;

namespace velmora {

// The keys of a message box: Return or Enter sends (once per press, never on auto-repeat) and
// adds nothing; with Shift either inserts a line break at the caret, in place of a selection,
// unless the field already holds `maxLength` characters. Owned by the field. UI thread.
class MessageKeys : public QObject {
public:
    struct Options {
        std::function<void()> onSend {};
        std::optional<int> maxLength {};
        // When set, a line break goes in without the field's change signals and this runs
        // after it (for a field whose changes are watched by a wrapper); otherwise the field
        // reports it as any edit.
        std::function<void()> onLineBreak {};
    };

    static MessageKeys* attach(QPlainTextEdit* field, Options options);

    // Grows `field` with its lines from `least` up to `most`, then lets it scroll; `frame` is
    // the height around the lines (none: the field's own borders, padding and document margins).
    static void fitLines(
        QPlainTextEdit* field, int least, int most, std::optional<int> frame = std::nullopt);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MessageKeys(QPlainTextEdit* field, Options options);
    void insertLineBreak();

    QPlainTextEdit* m_field;
    Options m_options;
};

} // namespace velmora
