/*
 * Runs one table of cases through branchLabel and compares the label for each mix of branch id,
 * optional name and compact flag.
 */
#include "presentation/widgets/timeline/branch_label.h"

#include <gtest/gtest.h>

namespace velmora {

namespace {

TEST(BranchLabelTest, TrunkDefaultsNamesAndBlankNames)
{
    struct Row {
        const char* id;
        std::optional<QString> name;
        bool compact;
        const char* label;
    };
    // A name made of spaces or tabs counts as no name: main then falls back to its default, b1 to
    // its id. The compact flag matters here for main under its default name, giving "main" when
    // set and "Main Timeline" when not, while "Plan A" comes out the same either way.
    const Row rows[] = {
        { "main", std::nullopt, true, "main" },
        { "main", std::nullopt, false, "Main Timeline" },
        { "main", QStringLiteral("Main Timeline"), true, "main" },
        { "main", QStringLiteral("Main Timeline"), false, "Main Timeline" },
        { "main", QStringLiteral("   "), true, "main" },
        { "main", QStringLiteral("Plan A"), true, "Plan A" },
        { "main", QStringLiteral("Plan A"), false, "Plan A" },
        { "b1", QStringLiteral("Plan A"), true, "Plan A" },
        { "b1", QStringLiteral("Plan A"), false, "Plan A" },
        { "b1", QStringLiteral("  \t "), false, "b1" },
        { "b1", QString(), true, "b1" },
        { "b1", std::nullopt, false, "b1" },
        // Only the trunk's default name is special.
        { "b1", QStringLiteral("Main Timeline"), true, "Main Timeline" },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(branchLabel(QString::fromLatin1(row.id), row.name, row.compact),
            QString::fromLatin1(row.label))
            << row.id << " " << (row.name ? row.name->toStdString() : "(none)") << " "
            << row.compact;
    }
}

} // namespace

} // namespace velmora
