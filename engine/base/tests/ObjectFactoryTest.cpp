// The object factory makes objects by registered name; the first registration of a name wins, an
// unknown name is not recorded, and registrations in a library that nothing references survive the
// static link.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/ObjectFactory.h"
#include "engine/base/PoolManager.h"
#include "engine/base/Ref.h"

#include <gtest/gtest.h>

namespace lumo2d {
namespace {

class FirstButton : public Ref {};
class SecondButton : public Ref {};

Ref* makeFirst() {
    return (new FirstButton())->autorelease();
}
Ref* makeSecond() {
    return (new SecondButton())->autorelease();
}

class ObjectFactoryTest : public ::testing::Test {
protected:
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }
    ObjectFactory* factory = ObjectFactory::getInstance();
};

TEST_F(ObjectFactoryTest, TheFirstRegistrationOfANameWins) {
    ObjectFactory::TInfo first("TestButton", &makeFirst);
    ObjectFactory::TInfo second("TestButton", &makeSecond);
    Ref* a = factory->createObject("TestButton");
    Ref* b = factory->createObject("TestButton");
    EXPECT_NE(dynamic_cast<FirstButton*>(a), nullptr);
    EXPECT_NE(dynamic_cast<FirstButton*>(b), nullptr);
    EXPECT_NE(a, b);
}

// Looking up a name records nothing: a class registered after its name was asked for is found.
TEST_F(ObjectFactoryTest, AnUnknownNameCreatesNothingAndRecordsNothing) {
    EXPECT_EQ(factory->createObject("RegisteredLate"), nullptr);
    ObjectFactory::TInfo late("RegisteredLate", &makeFirst);
    EXPECT_NE(dynamic_cast<FirstButton*>(factory->createObject("RegisteredLate")), nullptr);
}

TEST_F(ObjectFactoryTest, FindsAClassRegisteredInALibraryNothingReferences) {
    Ref* probe = factory->createObject("LinkProbe");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->getReferenceCount(), 1u);
}

}  // namespace
}  // namespace lumo2d
