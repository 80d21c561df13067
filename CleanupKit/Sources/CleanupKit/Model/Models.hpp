// The cleanup value model that every cleanup path exchanges.
#pragma once

#include <CleanupKit/Model/BrowserDataKind.hpp>
#include <CleanupKit/Model/CleanableItem.hpp>
#include <CleanupKit/Model/CleanupCategory.hpp>
#include <CleanupKit/Model/CleanupCategoryGroup.hpp>
#include <CleanupKit/Model/CleanupFailure.hpp>
#include <CleanupKit/Model/CleanupPhase.hpp>
#include <CleanupKit/Model/CleanupResult.hpp>
#include <CleanupKit/Model/CleanupRisk.hpp>
