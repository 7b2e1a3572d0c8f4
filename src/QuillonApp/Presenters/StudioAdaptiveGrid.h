#pragma once

// How many columns of at least `minimumColumnWidth` fit a width when neighbours stand `spacing`
// apart: max(1, ⌊(width + spacing) / (minimumColumnWidth + spacing)⌋). Every adaptive grid of the
// Studio and the popover lays out its tiles with these two functions.
namespace StudioAdaptiveGrid {

// At least 1; a width that is not a finite positive number, or a column that takes no room,
// gives 1.
int columnCount(double width, double minimumColumnWidth, double spacing);

// The width of each of `columns` columns sharing `width`, `spacing` apart (never below 0).
double columnWidth(double width, int columns, double spacing);

} // namespace StudioAdaptiveGrid
