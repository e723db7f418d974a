/*
 * Defines both walkers' constructors and destructors where the view classes are complete types,
 * which Walker's step needs to convert their pointers to IDispatch.
 */
#include "collections/walkers.h"

#include "store/property.h"
#include "store/property_group.h"

namespace orvane {

CPropertyWalker::CPropertyWalker(com_ptr<CProperties> collection) : Walker(std::move(collection)) {}
CPropertyWalker::~CPropertyWalker() = default;
CPropGrpWalker::CPropGrpWalker(com_ptr<CPropertyGroups> collection) : Walker(std::move(collection)) {}
CPropGrpWalker::~CPropGrpWalker() = default;

}  // namespace orvane
