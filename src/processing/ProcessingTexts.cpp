/*
 * Converts between a ProcessingChain and the texts of the processing window. Switches and whole
 * numbers pass through unchanged. The four real numbers are formatted or parsed with the given
 * decimal separator. The taper is shown as a percent and stored as a fraction. Range checks are
 * left to CheckProcessingChain.
 */
#include "processing/ProcessingTexts.h"

#include "text/NumberText.h"

#include <optional>

ProcessingTexts ProcessingChainTexts(const ProcessingChain& chain, char decimalSeparator) {
    ProcessingTexts texts;
    texts.RemoveMean = chain.RemoveMean;
    texts.PreEventSeconds = FormatGeneral(chain.PreEventSeconds, decimalSeparator);
    texts.Detrend = chain.Detrend;
    texts.DetrendOrder = chain.DetrendOrder;
    texts.Taper = chain.Taper;
    // A fraction of 0.05 shows as 5 percent.
    texts.TaperPercent = FormatGeneral(chain.TaperFraction * 100.0, decimalSeparator);
    texts.HighPass = chain.HighPass;
    texts.LowCut = FormatGeneral(chain.LowCut, decimalSeparator);
    texts.LowPass = chain.LowPass;
    texts.HighCut = FormatGeneral(chain.HighCut, decimalSeparator);
    texts.FilterOrder = chain.FilterOrder;
    texts.ZeroPhase = chain.ZeroPhase;
    return texts;
}

std::variant<ProcessingChain, ProcessingTextFailure>
ReadProcessingTexts(const ProcessingTexts& texts, char decimalSeparator) {
    ProcessingChain chain;
    chain.RemoveMean = texts.RemoveMean;
    chain.Detrend = texts.Detrend;
    chain.DetrendOrder = texts.DetrendOrder;
    chain.Taper = texts.Taper;
    chain.HighPass = texts.HighPass;
    chain.LowPass = texts.LowPass;
    chain.FilterOrder = texts.FilterOrder;
    chain.ZeroPhase = texts.ZeroPhase;
    // References bind each text to its target field, so one loop can parse all four numbers.
    struct Field {
        bool On;
        const std::string& Text;
        double& Target;
        double Divisor; // percent: 100
        ProcessingField Which;
    };
    const Field fields[] = {
        {texts.RemoveMean, texts.PreEventSeconds, chain.PreEventSeconds, 1.0,
         ProcessingField::PreEventSeconds},
        {texts.Taper, texts.TaperPercent, chain.TaperFraction, 100.0,
         ProcessingField::TaperPercent},
        {texts.HighPass, texts.LowCut, chain.LowCut, 1.0, ProcessingField::LowCut},
        {texts.LowPass, texts.HighCut, chain.HighCut, 1.0, ProcessingField::HighCut},
    };
    for (const Field& field : fields) {
        // A step that is off keeps the ProcessingChain default for its number, such as 0.1 for
        // LowCut. Its text is not read, even if it is not a number.
        if (!field.On) {
            continue;
        }
        const std::optional<double> value = ParseUserNumber(field.Text, decimalSeparator);
        if (!value) {
            // Parsing stops at the first bad text, in array order, which is the order the window
            // lists the fields.
            return ProcessingTextFailure{NotAValidFloatingNumber(field.Text), field.Which};
        }
        // The divisor turns a percent into a fraction, so "5" becomes 5 / 100 = 0.05.
        field.Target = *value / field.Divisor;
    }
    return chain;
}
