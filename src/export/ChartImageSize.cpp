/*
 * Checks an export picture's width, height and resolution against the shared bounds, returning a
 * user message for the first value out of range, or nullopt when all three fit.
 */
#include "export/ChartImageSize.h"

std::optional<std::string> CheckChartImageSize(int width, int height, int resolution) {
    const auto pixels = [](int value) {
        return value >= MinChartPixels && value <= MaxChartPixels;
    };
    // Width and height share one range text, so a width of 50 gives "The width must be a whole
    // number of pixels from 100 to 10000."
    const std::string range = "a whole number of pixels from " + std::to_string(MinChartPixels) +
                              " to " + std::to_string(MaxChartPixels) + ".";
    if (!pixels(width)) {
        return "The width must be " + range;
    }
    if (!pixels(height)) {
        return "The height must be " + range;
    }
    if (resolution < MinChartResolution || resolution > MaxChartResolution) {
        return "The resolution must be a whole number of dpi from " +
               std::to_string(MinChartResolution) + " to " + std::to_string(MaxChartResolution) +
               ".";
    }
    return std::nullopt;
}
