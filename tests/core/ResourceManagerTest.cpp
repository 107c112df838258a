/*
 * Exercises the resource registry with real Resource objects: typed lookup by name and its stderr
 * log, the default fallback for textures, listing by type, and what happens to resources on
 * removal and on shutdown. The fixture registers resources whose destructors bump a shared
 * counter, so a test can tell a forgotten resource from a freed one. Lookups run under a stderr
 * capture, which lets one call check both the returned pointer and the exact log text. The manager
 * owns what is registered, so a test deletes by hand only what it has removed first.
 */
#include "KorvResourceManager.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Korvid;

namespace {

// A resource that counts its own destruction.
class CountedResource : public Resource {
public:
    CountedResource(int32_t type, const char* name, int* deletions)
        : Resource(type)
        , deletions(deletions)
    {
        setResourceName(name);
    }
    // Counts through a pointer to a counter outside the object, so the total can still be read
    // after the resource is gone.
    ~CountedResource() override { ++*deletions; }

private:
    int* deletions;
};

class ResourceManagerTest : public testing::Test {
protected:
    // The manager owns the new resource; the returned pointer serves for identity checks and
    // dangles once the manager has been destroyed.
    Resource* add(int32_t type, const char* name)
    {
        Resource* resource = new CountedResource(type, name, &deletions);
        manager->addResource(resource);
        return resource;
    }

    // The lookup's result, with what it logged.
    Resource* lookUp(int32_t type, const char* name, std::string* log)
    {
        // GoogleTest permits one stderr capture at a time, so a caller must not hold its own
        // capture around this helper.
        testing::internal::CaptureStderr();
        Resource* found = manager->getResource(type, name);
        *log = testing::internal::GetCapturedStderr();
        return found;
    }

    // Declared before the manager on purpose: members are destroyed in reverse order, so the
    // counter still exists when the manager's destructor deletes resources that increment it.
    int deletions = 0;
    std::unique_ptr<ResourceManager> manager = std::make_unique<ResourceManager>();
};

} // namespace

TEST(Resource, KeepsItsTypeNameAndPath)
{
    Resource resource(Resource::RESOURCE_CUBEMAP);
    // The literal pins the constant's numeric value, so renumbering the types fails here.
    EXPECT_EQ(resource.getResourceType(), 6);
    EXPECT_EQ(resource.getResourceName(), String(""));
    EXPECT_EQ(resource.getResourcePath(), String(""));
    resource.setResourceName("sky");
    resource.setResourcePath("media/sky.xml");
    EXPECT_EQ(resource.getResourceName(), String("sky"));
    EXPECT_EQ(resource.getResourcePath(), String("media/sky.xml"));
}

TEST_F(ResourceManagerTest, FindsTheFirstResourceOfTheTypeWithExactlyThatName)
{
    Resource* texture = add(Resource::RESOURCE_TEXTURE, "stone");
    Resource* material = add(Resource::RESOURCE_MATERIAL, "stone");
    // Same type and name as the first texture but registered later, so the lookup below must still
    // return the first.
    add(Resource::RESOURCE_TEXTURE, "stone");
    Resource* shader = add(Resource::RESOURCE_SHADER, "Stone");

    std::string log;
    EXPECT_EQ(lookUp(Resource::RESOURCE_TEXTURE, "stone", &log), texture);
    EXPECT_EQ(log, "requested stone\n");
    EXPECT_EQ(lookUp(Resource::RESOURCE_MATERIAL, "stone", &log), material);
    EXPECT_EQ(lookUp(Resource::RESOURCE_SHADER, "Stone", &log), shader);
    // Only "Stone" is registered as a shader, so the lookup is case-sensitive; the "ston" lookup
    // further down shows that a prefix does not match either.
    EXPECT_EQ(lookUp(Resource::RESOURCE_SHADER, "stone", &log), nullptr);
    EXPECT_EQ(log, "requested stone\nreturn NULL\n");
    EXPECT_EQ(lookUp(Resource::RESOURCE_MATERIAL, "ston", &log), nullptr);
}

TEST_F(ResourceManagerTest, MissingLookupsLogAndFallBackOnlyForTextures)
{
    struct Case {
        const char* name;
        int32_t type;
        bool withDefault;
        bool givesDefault;
        const char* log;
    };
    // A missing texture triggers a second lookup: "brick.png" misses, "default/default.png" is
    // requested, and "return NULL" appears only if that misses too. Asking for the default itself
    // logs a single request, so the fallback does not retry its own name.
    const Case cases[] = {
        {"mat", Resource::RESOURCE_MATERIAL, false, false, "requested mat\nreturn NULL\n"},
        {"mat", Resource::RESOURCE_MATERIAL, true, false, "requested mat\nreturn NULL\n"},
        {"cube", Resource::RESOURCE_CUBEMAP, true, false, "requested cube\nreturn NULL\n"},
        {"brick.png", Resource::RESOURCE_TEXTURE, true, true,
            "requested brick.png\nTexture not found, using default\nrequested default/default.png\n"},
        {"brick.png", Resource::RESOURCE_TEXTURE, false, false,
            "requested brick.png\nTexture not found, using default\nrequested default/default.png\nreturn NULL\n"},
        {"default/default.png", Resource::RESOURCE_TEXTURE, false, false,
            "requested default/default.png\nreturn NULL\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.withDefault ? " with default" : " without default"));
        // Each case needs an empty registry, or a default texture added by an earlier case would
        // still be found.
        manager.reset();
        manager = std::make_unique<ResourceManager>();
        // A material under the default's name is no default texture.
        add(Resource::RESOURCE_MATERIAL, "default/default.png");
        Resource* defaultTexture = c.withDefault ? add(Resource::RESOURCE_TEXTURE, "default/default.png") : nullptr;
        std::string log;
        EXPECT_EQ(lookUp(c.type, c.name, &log), c.givesDefault ? defaultTexture : nullptr);
        EXPECT_EQ(log, c.log);
    }
}

TEST_F(ResourceManagerTest, ListsEveryResourceOfATypeInRegistrationOrder)
{
    Resource* first = add(Resource::RESOURCE_SHADER, "b");
    add(Resource::RESOURCE_PROGRAM, "b");
    Resource* second = add(Resource::RESOURCE_SHADER, "a");

    testing::internal::CaptureStderr();
    const std::vector<Resource*> shaders = manager->getResources(Resource::RESOURCE_SHADER);
    // Nothing is registered under type 4; the answer is an empty list, and the request is logged
    // all the same.
    const std::vector<Resource*> unused = manager->getResources(4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "requested all of type 2\nrequested all of type 4\n");
    EXPECT_EQ(shaders, (std::vector<Resource*>{first, second}));
    EXPECT_TRUE(unused.empty());
    EXPECT_EQ(manager->resources.size(), 3u);
}

TEST_F(ResourceManagerTest, DeletesEveryRegisteredResourceOnceWhenDestroyed)
{
    Resource* twice = add(Resource::RESOURCE_TEXTURE, "twice");
    // The same pointer is now registered twice and a null follows below. Shutdown has to delete it
    // once and skip the null, so the expected count is 2: "twice" and "once".
    manager->addResource(twice);
    add(Resource::RESOURCE_MATERIAL, "once");
    manager->addResource(nullptr);

    testing::internal::CaptureStdout();
    manager.reset();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Shutting down resource manager...\n");
    EXPECT_EQ(deletions, 2);
}

TEST_F(ResourceManagerTest, RemovedResourcesAreForgottenButNotDeleted)
{
    Resource* removed = add(Resource::RESOURCE_TEXTURE, "gone");
    manager->addResource(removed);
    Resource* kept = add(Resource::RESOURCE_TEXTURE, "kept");

    // One call drops both registrations of the pointer, which is why the second call returns false
    // and only the kept resource remains.
    EXPECT_TRUE(manager->removeResource(removed));
    EXPECT_FALSE(manager->removeResource(removed));
    EXPECT_EQ(manager->resources, std::vector<Resource*>{kept});
    EXPECT_EQ(deletions, 0);

    std::string log;
    EXPECT_EQ(lookUp(Resource::RESOURCE_TEXTURE, "gone", &log), nullptr);
    // After removal the test owns this resource again. This delete makes the count 1, and the
    // manager's shutdown adds the kept one for 2.
    delete removed;
    manager.reset();
    EXPECT_EQ(deletions, 2);
}
