#pragma once

#include "processing/ProcessingChain.h"

#include <string>
#include <variant>

// What the processing window shows: the switches and whole numbers as they
// are, the other numbers as the texts of their fields.
struct ProcessingTexts {
    bool RemoveMean = true;
    std::string PreEventSeconds = "0"; // s; 0: the whole record
    bool Detrend = false;
    int DetrendOrder = 1;
    bool Taper = true;
    std::string TaperPercent = "5"; // % of the record at each end
    bool HighPass = true;
    std::string LowCut = "0.1"; // Hz
    bool LowPass = true;
    std::string HighCut = "25"; // Hz
    int FilterOrder = 4;
    bool ZeroPhase = true;
};

// The field a text failed in.
enum class ProcessingField { PreEventSeconds, TaperPercent, LowCut, HighCut };

struct ProcessingTextFailure {
    std::string Message;
    ProcessingField Field;
};

// The texts of a chain, numbers in the general form with `decimalSeparator`.
ProcessingTexts ProcessingChainTexts(const ProcessingChain& chain, char decimalSeparator);

// Reads the texts of the steps that are on (the field of a step that is off is
// not read): the chain, or the first text that is not a number. The ranges are
// checked by CheckProcessingChain against the record.
std::variant<ProcessingChain, ProcessingTextFailure>
ReadProcessingTexts(const ProcessingTexts& texts, char decimalSeparator);
