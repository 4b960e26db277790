#pragma once

#include <stdexcept>

#include "console/backend.h"

namespace varo {

// A console that is only drawn on, for a picture of a screen: no keyboard
// and no speaker. Waiting for a key there is a fault of the caller.
class PictureBackend : public Backend {
public:
    KeyCode WaitKey(const Screen&, const CursorState&) override {
        throw std::logic_error("a picture has no keyboard to wait for");
    }
    KeyCode PollKey() override { return {}; }
    void Tone(int, int) override {}
};

}  // namespace varo
