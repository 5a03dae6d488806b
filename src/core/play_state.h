#pragma once
// What the client is doing in the lounge, as the session field
// p_GamePlayCheck holds it and the member status record publishes it.

#include <cstdint>

namespace core::PlayState {
enum Value : std::int32_t {
    InLounge = 0,    // in the lounge, no own room
    RoomWaiting = 1, // own room open, waiting for a challenger
    Playing = 2,     // playing a match
    Spectating = 3,  // watching another pair's match
};
} // namespace core::PlayState
