#pragma once

#include <optional>
#include <string>

// The bounds of a chart picture, shared by the window's "Export Chart" dialog
// and vorsen-cli's plot: a picture from a thumbnail to a poster, a resolution
// from a coarse screen to a fine print.
constexpr int MinChartPixels = 100;
constexpr int MaxChartPixels = 10000;
constexpr int MinChartResolution = 30;   // dpi
constexpr int MaxChartResolution = 1200; // dpi

// nullopt when width and height (px) and resolution (dpi) are within the
// bounds, else the message naming the first one that is not.
std::optional<std::string> CheckChartImageSize(int width, int height, int resolution);
