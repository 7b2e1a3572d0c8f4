#pragma once

#include "TaviKit/Utilities/TaviJSONDecodingError.h"

// A catalogue record that does not decode: the kit's JSON decoding error, which names the place
// where decoding stopped ("models[2].capabilities.audioOutput").
using TaviAIDecodingError = TaviJSONDecodingError;
using TaviAIDecodingErrorKind = TaviJSONDecodingErrorKind;
