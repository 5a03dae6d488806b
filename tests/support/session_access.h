#pragma once
// The tests' one way to set up a session: a writable view of the match
// flow's session (match::Session), as the flow would have left it. The
// program itself has no such way in: it writes the session only through
// the flow, and reads it through MatchController::session().

#include "mainwindow/mainwindow.h"
#include "match/match_controller.h"

struct MatchSessionAccess {
    static match::Session &of(match::MatchController &flow) { return flow.s_; }
};

namespace testing_support {

inline match::Session &session(match::MatchController &flow) { return MatchSessionAccess::of(flow); }
inline match::Session &session(mainwindow::MainWindow &w) { return session(w.matchFlow()); }

} // namespace testing_support
