#pragma once

#include <string>
#include <variant>
#include <vector>

// A text file of periods for the list grid of the analysis settings: numbers
// with '.' separated by blanks, line ends, ',' or ';' (one a line, or a row of
// them). Returns the periods in ascending order (ParsePeriodList), or the
// message: LoadTextLines' when the file cannot be read, else the file's name,
// ": " and ParsePeriodList's, which quotes the value refused.
std::variant<std::vector<double>, std::string> ReadPeriodFile(const std::string& path);
