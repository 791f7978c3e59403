/*
 * Exposes the free-format line reader as a RecordFormat that never claims a file by its content.
 * Read passes the import's free-type layout and decimal separator to ReadRecordLines and hands
 * back its warning unchanged when no record results.
 */
#include "import/FreeTypeFormat.h"

namespace {

class FreeTypeReader final : public RecordFormat {
public:
    RecordFormatId Id() const override { return RecordFormatId::FreeType; }
    std::string_view Name() const override { return "Free Type"; }
    std::string_view Key() const override { return "free"; }
    bool Recognises(const TextLines&) const override { return false; }
    FormatReadOutcome Read(const std::string& name, const TextLines& lines,
                           const FormatReadOptions& options) const override {
        ReadOutcome read = ReadRecordLines(name, lines, options.FreeType, options.DecimalSeparator);
        FormatReadOutcome outcome;
        if (!read.Record) {
            outcome.Warning = std::move(read.Warning);
            return outcome;
        }
        RecordInfo info;
        info.Format = std::string(Name());
        // ReadRecordLines has already scaled each value by ScalingFactor into g, so the source
        // units are recorded as "g".
        info.SourceUnits = "g";
        read.Record->SetInfo(std::move(info));
        outcome.Records.push_back(std::move(read.Record));
        return outcome;
    }
};

} // namespace

const RecordFormat& FreeTypeFormat() {
    static const FreeTypeReader format;
    return format;
}
