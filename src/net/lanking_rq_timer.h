#pragma once
// The holder of the ranking endpoint: a form timer that never runs, whose
// two fields say where the ranking service is. The lounge log-in sets the
// host (from the server-list entry) and the port (from the log-in answer).

#include "controls/controls.h"

#include <QString>

#include <cstdint>

namespace net {

class LankingRQTimer : public controls::WindowTimer {
    Q_OBJECT
public:
    using controls::WindowTimer::WindowTimer;
    QString p_Adress;
    std::int32_t p_Port = 0;
};

} // namespace net
