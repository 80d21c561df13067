/*
 * Loads a small QML scene with two containers, one with an accessibility label and one without,
 * and reads back how their hit areas present themselves to assistive tools. The root item
 * republishes the nested values as its own properties, so the C++ side can query them by name on
 * the root object.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <memory>

#include <gtest/gtest.h>

#include "App/ApplicationSetup.hpp"
#include "Foundation/Localization/L10n.hpp"

namespace corvane {
namespace {

TEST(PetDragContainerTests, OnlyALabelledHitAreaIsAnAccessibleButtonWithTheDragHelp) {
  QQmlEngine engine;
  // setData() compiles the text against this engine, so the engine is set up first.
  ApplicationSetup::configureEngine(engine);
  QQmlComponent component(&engine);
  component.setData(R"(import QtQuick
import Corvane
Item {
    PetDragContainer { id: labelled; accessibilityLabel: "Pet"; Item { width: 92; height: 92 } }
    PetDragContainer { id: plain }
    readonly property bool labelledIgnored: labelled.hitArea.Accessible.ignored
    readonly property bool plainIgnored: plain.hitArea.Accessible.ignored
    readonly property bool isButton: labelled.hitArea.Accessible.role === Accessible.Button
    readonly property string name: labelled.hitArea.Accessible.name
    readonly property string help: labelled.hitArea.Accessible.description
    readonly property size hitSize: Qt.size(labelled.hitArea.width, labelled.hitArea.height)
})",
                    QUrl());
  // create() hands over ownership; declared after the engine, the root is destroyed before it.
  const std::unique_ptr<QObject> root(component.create());
  ASSERT_NE(root, nullptr) << component.errorString().toStdString();
  EXPECT_FALSE(root->property("labelledIgnored").toBool());
  EXPECT_TRUE(root->property("plainIgnored").toBool());
  EXPECT_TRUE(root->property("isButton").toBool());
  EXPECT_EQ(root->property("name").toString(), QStringLiteral("Pet"));
  EXPECT_EQ(root->property("help").toString().toStdString(), L10n::string("pet.help_drag"));
  EXPECT_EQ(root->property("hitSize").toSizeF(), QSizeF(92, 92))
      << "the hit area covers the content";
}

}  // namespace
}  // namespace corvane
