// Texts laid out at the narrowest window and a wide one, in both themes, with short and long
// texts: every line reads whole or ends in an ellipsis, and no two overlap.
#include "text_fit.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/community/publish_to_community_dialog.h"
#include "presentation/widgets/foundation/elided_label.h"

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
