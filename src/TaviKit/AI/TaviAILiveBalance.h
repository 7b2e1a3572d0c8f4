#pragma once

#include <optional>

// The balance the credits gateway reports with an answer: available US dollars and available
// credits, each absent when the answer did not say.
struct TaviAILiveBalance
{
    std::optional<double> availableUSD{};
    std::optional<double> creditsAvailable{};

    bool hasValue() const { return availableUSD.has_value() || creditsAvailable.has_value(); }
    bool operator==(const TaviAILiveBalance &) const = default;
};
