// Texts laid out at the narrowest window and a wide one, in both themes, with short and long
// texts: every line reads whole or ends in an ellipsis, and no two overlap.
#include "text_fit.h"

#include "presentation/dialogs/backup/backup_widgets.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/community/publish_to_community_dialog.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/foundation/elided_label.h"
#include "presentation/widgets/foundation/lines_label.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace velmora::testing {
namespace {

// A team header's line: the avatar's room, the name, the invite button.
QWidget* nameRow(const QString& name, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    auto* avatar = new QWidget(row);
    avatar->setFixedSize(48, 48);
    line->addWidget(avatar);
    line->addWidget(new ElidedLabel(name, row), 1);
    line->addWidget(new QPushButton(QStringLiteral("Invite"), row));
    return row;
}

TEST(TextFit, EveryLineIsWholeOrEllipsisedAndNoneOverlap)
{
    const struct {
        const char* what;
        std::function<QWidget*(QWidget*)> build;
    } cases[] = {
        { "short tags",
            [](QWidget* parent) {
                return new CommunityTagArea({ QStringLiteral("wingplay"), QStringLiteral("set") },
                    QStringLiteral("Tags"), parent);
            } },
        { "long tags",
            [](QWidget* parent) {
                return new CommunityTagArea(
                    { QStringLiteral("wingplay"), QStringLiteral("counterattacking"),
                        QStringLiteral("lineoutmaul") },
                    QStringLiteral("Tags"), parent);
            } },
        { "a property row's long label",
            [](QWidget* parent) {
                auto* section = new PropertySection(0xE3C9, QStringLiteral("Object"), parent);
                section->addRow(QStringLiteral("Visible on every frame of the play from the "
                                               "kick-off to the final whistle"),
                    new QPushButton(QStringLiteral("On"), section));
                return section;
            } },
        { "a backup password's long error",
            [](QWidget* parent) {
                auto* field = new BackupPasswordField(QStringLiteral("Password"), parent);
                field->setError(QStringLiteral("The password must hold at least eight "
                                               "characters, one of them a digit, and must not "
                                               "be the one of the last backup"));
                return field;
            } },
        { "a short team name",
            [](QWidget* parent) { return nameRow(QStringLiteral("Lions"), parent); } },
        { "a long team name",
            [](QWidget* parent) {
                return nameRow(QStringLiteral("Northside Harlequins Under Twelve Development "
                                              "Squad Saturday Morning Group"),
                    parent);
            } },
    };
    for (const bool dark : { false, true }) {
        ThemeHost::instance().setTheme(
            dark ? AppTheme::getDarkTheme() : AppTheme::getLightTheme(), false);
        for (const int width : { 360, 1280 }) {
            for (const auto& c : cases) {
                SCOPED_TRACE(::testing::Message()
                    << c.what << " at " << width << (dark ? " dark" : " light"));
                QWidget host;
                auto* column = new QVBoxLayout(&host);
                column->addWidget(c.build(&host));
                column->addStretch(1);
                host.resize(width, 400);
                host.show();
                const QStringList cut = cutOrOverlappingTexts(&host);
                EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("\n")).toStdString();
                for (QLabel* label : host.findChildren<QLabel*>()) {
                    if (label->text().startsWith(QStringLiteral("wingpla"))) {
                        EXPECT_EQ(label->text(), QStringLiteral("wingplay"));
                    }
                }
            }
        }
    }
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
}

} // namespace
} // namespace velmora::testing

namespace velmora {

namespace {

// A table of texts and widths: each is shown whole, or in at most N whole lines the last of
// which ends in "…"; no line is wider than the label, and nothing is lost but what the ellipsis
// stands for.
TEST(LinesLabelFit, ATextIsDrawnWholeOrEndsInAnEllipsisNeverCutThroughALine)
{
    const QString ellipsis(QChar(0x2026));
    const QString name = QStringLiteral("Switch play");
    const QString title = QStringLiteral(
        "Build the ruck, then switch play to the short side where the winger waits");
    const QString word = QStringLiteral("Lineout_variation_with_a_long_name_20250131_093000");
    const QString note = QStringLiteral("First line\nsecond line\nthird line");
    struct Row {
        QString text;
        int width;
        int lines;
        bool whole; // shown without an ellipsis
    };
    const Row rows[] = {
        { name, 400, 2, true },
        { title, 900, 2, true },
        { title, 200, 2, false },
        { title, 200, 4, true }, // three lines hold it
        { title, 100, 4, false },
        { title, 120, 1, false },
        { word, 120, 2, false }, // one long word breaks anywhere rather than running out
        { note, 400, 3, true }, // the text's own breaks start lines
        { note, 400, 2, false }, // a break past the last line shown runs on
        { QString(), 200, 2, true },
    };
    QWidget host;
    for (const Row& row : rows) {
        LinesLabel label(row.lines, row.text, &host);
        label.setFixedWidth(row.width);
        label.resize(row.width, label.heightForWidth(row.width));
        const QStringList shown = label.shownLines();
        const QString where = row.text.left(20) + QStringLiteral(" @") + QString::number(row.width);
        EXPECT_LE(shown.size(), row.lines) << where.toStdString();
        const QFontMetricsF metrics(label.font());
        for (const QString& line : shown)
            EXPECT_LE(metrics.horizontalAdvance(line), row.width) << where.toStdString();
        const bool cut = !shown.isEmpty() && shown.back().endsWith(ellipsis);
        EXPECT_EQ(!cut, row.whole) << where.toStdString();
        // What is shown is the text from its start: whole, or up to the ellipsis.
        QString together = shown.join(QString());
        together.remove(QLatin1Char(' '));
        QString full = row.text;
        full.remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
        if (cut) {
            together.chop(1);
            EXPECT_TRUE(full.startsWith(together)) << where.toStdString();
            EXPECT_LT(together.size(), full.size());
        } else {
            EXPECT_EQ(together, full) << where.toStdString();
        }
        // The label is as high as the lines it shows, so none is cut through.
        EXPECT_EQ(label.heightForWidth(row.width),
            std::max<int>(1, shown.size()) * QFontMetrics(label.font()).lineSpacing())
            << where.toStdString();
    }
}

// A caller holding the label as a plain one sets its text through QLabel::setText: that text is
// the whole one, laid out and cut like any other.
TEST(LinesLabelFit, ATextSetAsOnAPlainLabelIsLaidOutInItsLines)
{
    QString text;
    for (int i = 0; i < 8; ++i)
        text += QStringLiteral("Build the ruck, then switch play ");
    text = text.trimmed();
    QWidget host;
    LinesLabel label(2, QStringLiteral("Short"), &host);
    label.setFixedWidth(200);
    QLabel* plain = &label;
    plain->setText(text);
    EXPECT_EQ(label.fullText(), text);
    const QStringList shown = label.shownLines();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown.back().endsWith(QChar(0x2026)));
    EXPECT_EQ(label.heightForWidth(200), 2 * QFontMetrics(label.font()).lineSpacing());
    EXPECT_EQ(label.sizeHint().height(), 2 * QFontMetrics(label.font()).lineSpacing());
    EXPECT_EQ(label.toolTip(), text);
}

} // namespace

} // namespace velmora
