// The main form's state: model, group, both frequencies and bands, the field and how it was left.
#pragma once

#include "form/keys.h"
#include "radio/catalogue.h"
#include "radio/pair.h"

namespace varo {

// The state of the main form.
struct FormState {
    int FieldNo = 0;        // 1 model, 2 transmit, 3 receive
    ExitCode FieldExit = 0; // how the last field was left
    int ModelNo = 0;        // position in the model list, the same as the slot
    int GroupNo = 0;
    FreqCount TxFreq = 0;
    FreqCount RxFreq = 0;
    int TxBand = 0;
    int RxBand = 0;

    FrequencyPair Pair() const { return {GroupNo, TxFreq, RxFreq, TxBand, RxBand}; }
};

}  // namespace varo
