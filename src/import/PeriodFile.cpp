#include "import/PeriodFile.h"

#include "import/FreeFormatReader.h"
#include "import/TextLines.h"
#include "record/RecordName.h"
#include "spectra/AnalysisSettings.h"

#include <string_view>

std::variant<std::vector<double>, std::string> ReadPeriodFile(const std::string& path) {
    TextLines lines;
    std::string detail;
    if (!LoadTextLines(path, lines, detail)) {
        return detail;
    }
    // The lines again as one text, whatever their breaks were: the list's
    // separators include the line end.
    std::string text;
    for (const std::string_view line : lines) {
        text += line;
        text += '\n';
    }
    auto periods = ParsePeriodList(text, '.');
    if (std::string* message = std::get_if<std::string>(&periods)) {
        return FileNameOfPath(path) + ": " + *message;
    }
    return periods;
}
