#pragma once

// The steps of record processing, in the order they run: mean removal,
// polynomial detrending, cosine taper, Butterworth filter. Each step is
// switched on or off on its own; the parameters of a step that is off are kept
// but play no part.
struct ProcessingChain {
    bool RemoveMean = true;
    double PreEventSeconds = 0.0; // s; 0: the mean of the whole record, > 0: of its first S seconds

    bool Detrend = false;
    int DetrendOrder = 1; // least-squares polynomial of order 0 ... 6

    bool Taper = true;
    double TaperFraction = 0.05; // share of the record tapered at each end, 0 < F <= 0.5

    bool HighPass = true;  // low-cut filter at LowCut
    double LowCut = 0.1;   // f_L, Hz
    bool LowPass = true;   // high-cut filter at HighCut
    double HighCut = 25.0; // f_H, Hz
    int FilterOrder = 4;   // n of each filter, 1 ... 8
    bool ZeroPhase = true; // forward, then backward over the reversed result; else one forward pass

    bool operator==(const ProcessingChain&) const = default;
};

// No step switched on: the starting point of vorsen-cli's options.
inline ProcessingChain EmptyProcessingChain() {
    ProcessingChain chain;
    chain.RemoveMean = false;
    chain.Taper = false;
    chain.HighPass = false;
    chain.LowPass = false;
    return chain;
}

inline bool HasProcessingStep(const ProcessingChain& chain) {
    return chain.RemoveMean || chain.Detrend || chain.Taper || chain.HighPass || chain.LowPass;
}
