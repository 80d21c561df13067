/*
 * Checks that the Qt-facing object hands on what the store holds: packs written to disk are listed
 * as entries, and the active pack follows the id set through the object. The packs must be written
 * before the store is opened.
 */
#include <QString>
#include <string>

#include <gtest/gtest.h>

#include "PetPackStoreFixture.hpp"
#include "Services/Pet/PetPackStoreObject.hpp"

namespace corvane {
namespace {

TEST(PetPackStoreObjectTests, PacksAndTheActivePackCarryTheStoresFields) {
  PetPackStoreFixture fixture;
  auto described = PetPackStoreFixture::manifest("fox", "Fox");
  described["description"] = "A quick one";
  const std::string foxFolder = fixture.addPack("fox", described);
  // Added after fox yet expected first, so the list does not follow the order of creation.
  fixture.addPack("ant", PetPackStoreFixture::manifest("ant", "Ant"));
  PetPackStore& store = fixture.open();
  PetPackStoreObject object(store);

  const QList<PetPackEntry> packs = object.packs();
  ASSERT_EQ(packs.size(), 2);
  EXPECT_EQ(packs[0].id, QStringLiteral("ant"));
  EXPECT_TRUE(packs[0].description.isEmpty()) << "no description reads as an empty text";
  const PetPackEntry& fox = packs[1];
  EXPECT_EQ(fox.displayName, QStringLiteral("Fox"));
  EXPECT_EQ(fox.description, QStringLiteral("A quick one"));
  EXPECT_EQ(fox.directory.toStdString(), foxFolder);
  EXPECT_EQ(fox.spritesheet.toStdString(), store.packs()[1].spritesheetURL);

  EXPECT_TRUE(object.activePack().id.isEmpty()) << "no pack is active yet";
  object.setActivePackId(QStringLiteral("fox"));
  EXPECT_EQ(object.activePack(), fox);
  // An empty id clears the choice, and the active pack reads as a default entry again.
  object.setActivePackId({});
  EXPECT_EQ(object.activePack(), PetPackEntry());
}

}  // namespace
}  // namespace corvane
