/*
 * Defines the walkers' constructors and destructors where the property and group types are
 * complete.
 */
#include "collections/walkers.h"

#include "store/property.h"
#include "store/property_group.h"

namespace orvane {

CPropertyWalker::CPropertyWalker() = default;
CPropertyWalker::~CPropertyWalker() = default;
CPropGrpWalker::CPropGrpWalker() = default;
CPropGrpWalker::~CPropGrpWalker() = default;

}  // namespace orvane
