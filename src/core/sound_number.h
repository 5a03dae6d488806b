#pragma once
// The sound effects by the number MP_Sound plays them under; any other
// number is silent.

#include <cstdint>

namespace core::SoundNumber {
enum Value : std::int32_t {
    MemberEntered = 0, // a member entered the lounge
    LoungeChat = 1,    // a lounge chat line
    GameStart = 2,     // a game starts
    Flip = 3,          // pieces flipped
    Pass = 4,          // a side passes
    MatchEnd = 5,      // the match ended
    GameChat = 6,      // a match chat line
    Win = 7,           // the game is won
    Loss = 8,          // the game is lost
    DrawOrEnd = 9,     // a draw, or the end of a watched game
    PageSwitch = 10,   // switching between the game and lounge pages
    SpecialBoard = 11, // new special boards
    MemberLeft = 12,   // a member left, or the own log-out
};
} // namespace core::SoundNumber
