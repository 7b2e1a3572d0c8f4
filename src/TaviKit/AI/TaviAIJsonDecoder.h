#pragma once

#include "TaviKit/AI/TaviAIDecodingError.h"
#include "TaviKit/Utilities/TaviJsonDecoder.h"

// Strict decoding of the catalogue's JSON objects, member by member: the kit's decoder (see
// TaviJsonDecoder for the rules), which throws TaviAIDecodingError.
using TaviAIJsonDecoder = TaviJsonDecoder;
