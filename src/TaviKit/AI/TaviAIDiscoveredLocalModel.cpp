/*
 * Equality compares all six fields, the full catalogue match and the size included.
 */
#include "TaviKit/AI/TaviAIDiscoveredLocalModel.h"

#include "TaviKit/AI/TaviAIRecordValues.h"

bool TaviAIDiscoveredLocalModel::operator==(const TaviAIDiscoveredLocalModel &other) const
{
    return TaviAIRecordValues::sameFields(fields(), other.fields());
}
