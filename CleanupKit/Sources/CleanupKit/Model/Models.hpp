// The cleanup value model that every cleanup path exchanges.
#pragma once

#include <CleanupKit/BrowserDataKind.hpp>
#include <CleanupKit/CleanableItem.hpp>
#include <CleanupKit/CleanupCategory.hpp>
#include <CleanupKit/CleanupCategoryGroup.hpp>
#include <CleanupKit/CleanupFailure.hpp>
#include <CleanupKit/CleanupPhase.hpp>
#include <CleanupKit/CleanupResult.hpp>
#include <CleanupKit/CleanupRisk.hpp>
