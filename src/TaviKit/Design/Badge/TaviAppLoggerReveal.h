#pragma once

class TaviAppLogger;

// The desktop side of a logger: showing its files in the file manager.
namespace TaviAppLoggerReveal {

// Shows the log file in the file manager (its folder when there is no file yet).
void revealInFinder(const TaviAppLogger &logger);

} // namespace TaviAppLoggerReveal
