// Labels held to a number of lines, in the widgets that show them: a text too long for them keeps
// that many whole lines, the last ending in "…", and the label is as high as those lines, so
// none is cut through; what is read stays the whole text.
#include "presentation/dialogs/backup/backup_widgets.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/home/week_strip.h"
#include "presentation/widgets/tutorial/coach_tutorial_card.h"

#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace velmora {

namespace {

// Ten copies of a 48-character phrase, 479 characters once trimmed. In a host 360 wide, two lines
// would have to hold about 240 characters each, at 1.5 pixels a character, so the text has to be
// cut.
QString longCallerText()
{
    QString text;
    for (int i = 0; i < 10; ++i)
        text += QStringLiteral("Hold the line and switch play to the short side ");
    // Labels are found by an exact match on this text, so it should not end in a stray space.
    return text.trimmed();
}

// The lines label under `root` that holds `text`.
LinesLabel* linesHolding(QWidget* root, const QString& text)
{
    // Searches all levels below `root` and compares the full text, not the shown lines, which are
    // shortened. The first match wins.
    for (LinesLabel* label : root->findChildren<LinesLabel*>()) {
        if (label->fullText() == text)
            return label;
    }
    return nullptr;
}

TEST(LinesLabelCallers, ALongTextKeepsItsWholeLinesAndEndsInAnEllipsis)
{
    const QString text = longCallerText();
    // Noon local time on a fixed day, used both as the present and as the session's start, so the
    // row does not depend on when the test runs.
    const DateTime now = DateTime::fromMillisecondsSinceEpoch(
        QDateTime(QDate(2026, 3, 4), QTime(12, 0)).toMSecsSinceEpoch());
    const struct {
        const char* what;
        int lines;
        // Makes the widget as a child of the given host, which deletes it at the end of the case.
        std::function<QWidget*(QWidget*)> build;
    } cases[] = {
        { "a backup password's error", 2,
            [&](QWidget* parent) {
                auto* field = new BackupPasswordField(QStringLiteral("Password"), parent);
                field->setError(text);
                return field;
            } },
        { "a property row's label", 2,
            [&](QWidget* parent) {
                auto* section = new PropertySection(0xE3C9, QStringLiteral("Object"), parent);
                section->addRow(text, new QLabel(QStringLiteral("On"), section));
                return section;
            } },
        { "the coach's tutorial card title", 2,
            [&](QWidget* parent) {
                return new CoachTutorialCard(text, 0xE148, 0, 7, {}, {}, parent);
            } },
        { "a coming-up session's name", 2,
            [&](QWidget* parent) {
                ScheduledSession session;
                session.id = QStringLiteral("s-long");
                session.name = text;
                session.start = now;
                session.itemCount = 2;
                session.source = PlanSource::team;
                return new ComingUpRow({ session }, now, std::nullopt, {}, parent);
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget host;
        auto* column = new QVBoxLayout(&host);
        column->addWidget(c.build(&host));
        // Takes up the spare height of the 600. Without it the widget could be stretched, and the
        // label might pass the height check on surplus space.
        column->addStretch(1);
        host.resize(360, 600);
        host.show();
        // Lets the layout settle first, since how the text breaks into lines depends on the width
        // the label is given.
        QApplication::processEvents();
        LinesLabel* label = linesHolding(&host, text);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->maxLines(), c.lines);
        const QStringList shown = label->shownLines();
        // Stops the test on a wrong count, because back() on an empty list is undefined.
        ASSERT_EQ(shown.size(), c.lines);
        EXPECT_TRUE(shown.back().endsWith(QChar(0x2026))) << shown.back().toStdString();
        // With a line spacing of 17, for example, two lines need at least 34 pixels inside the
        // label's margins.
        EXPECT_GE(
            label->contentsRect().height(), c.lines * QFontMetrics(label->font()).lineSpacing());
        EXPECT_EQ(label->text(), text);
    }
}

} // namespace

} // namespace velmora
