#pragma once
// The session of one client: who it is in the lounge, its room, match or
// watched game, the opponent, the terms and the match's guards. One value,
// owned by the match flow (MatchController), which alone writes it; the
// window and the board read it. Tests set one up through tests/support.

#include "core/play_state.h"

#include <QString>

namespace match {

struct Session {
    qint32 p_GamePlayCheck = core::PlayState::InLounge; // a PlayState value
    qint32 p_SelectGame = 0;                            // board number of the room or match, 0 none
    QString p_JibunID;                                  // own member ID, from the log-in
    QString p_HandleName;                               // own name as logged in
    QString p_AiteID;
    QString p_AiteName; // a spectator holds "black/white"
    QString p_AiteAppID;
    QString p_SessionID;
    bool p_TaisenCallCheck = false; // an own challenge is waiting for its answer
    qint32 p_TimeLimit = 0;         // seconds
    qint32 p_TimeLimitMode = 0;     // 0 per game, 1 per move
    qint32 p_ResCheck = 0;          // 1 once an abort request went out
    bool p_GameEndCheck = false;    // the board has ended the game
    bool p_kyoseiEndCheck = false;  // the match ended outside the board (time-out, resignation)
    bool p_PingSendCheck = false;   // an own line check waits for its answer
    bool p_BattleTurnNoResCheck = true;
    QString p_BattleString; // the last move message sent
    qint32 p_LastIndex = 0; // the last cell played from the network, -1 none
    bool p_Aitenoban = false;
    bool p_CPUCheck = false; // the computer plays this account
    qint32 p_CPULevel = 0;
    bool p_CPUrandam = false; // a new random level for every match
};

} // namespace match
