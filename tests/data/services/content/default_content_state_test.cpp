#include "../../repositories/storage_test_support.h"

#include "data/services/content/default_content_service.h"

#include "core/platform_errors.h"

namespace velmora::testing {
namespace {

class DefaultContentState : public StorageTest {
protected:
    std::shared_ptr<DefaultContentService> service()
    {
        return std::make_shared<DefaultContentService>(
            [this] { return Task<BoxOpener>::ready(opener()); });
    }
    box_store::BoxValue stored(const char* key)
    {
        return opener()
            .openBox(QStringLiteral("default_content_state"))
            ->get(box_store::BoxKey(QString::fromLatin1(key)));
    }
};

TEST_F(DefaultContentState, TheStarterFolderChoiceOutlivesTheProcess)
{
    EXPECT_TRUE(await(service()->isTemplatesFolderExpanded())) << "open until the user closes it";
    await(service()->setTemplatesFolderExpanded(false));
    EXPECT_TRUE(stored("templates_folder_expanded") == box_store::BoxValue(false));
    restart();
    EXPECT_FALSE(await(service()->isTemplatesFolderExpanded()));
    await(service()->setTemplatesFolderExpanded(true));
    restart();
    EXPECT_TRUE(await(service()->isTemplatesFolderExpanded()));
}

TEST_F(DefaultContentState, AStoredValueThatIsNoBooleanReadsAsOpen)
{
    opener()
        .openBox(QStringLiteral("default_content_state"))
        ->put(box_store::BoxKey(QStringLiteral("templates_folder_expanded")),
            box_store::BoxValue(QStringLiteral("no")));
    EXPECT_TRUE(await(service()->isTemplatesFolderExpanded()));
}

TEST_F(DefaultContentState, AStateBoxThatCannotOpenFailsTheCall)
{
    DefaultContentService broken(
        [] { return Task<BoxOpener>::failed(StateError(QStringLiteral("locked"))); });
    EXPECT_THROW(await(broken.isTemplatesFolderExpanded()), StateError);
    EXPECT_THROW(await(broken.setTemplatesFolderExpanded(false)), StateError);
}

} // namespace
} // namespace velmora::testing
