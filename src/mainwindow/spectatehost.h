#pragma once
// The main window as the spectating part's host: the own lounge name, the
// watched game's names, the replay queue, the clock and the game page's
// chat log.

#include "match/spectate.h"

namespace mainwindow {

class MainWindow;

} // namespace mainwindow
namespace lounge {
class ContextTextArea;
} // namespace lounge

namespace mainwindow {

// Appends one match chat line to a chat log as plain text with two character
// formats (grey time stamp, the sender's colour for the rest), never as
// markup, and scrolls the log to its end; the log is bounded as the lounge
// log is (ContextTextArea::appendStampedLine).
void appendMatchChatLine(lounge::ContextTextArea &log, const match::ChatLine &line);

class MainWindowSpectateHost : public match::SpectateHost {
public:
    explicit MainWindowSpectateHost(MainWindow &w) : w_(w) {}

    QString memberName() const override;
    bool isMember(const QString &memberId) const override;
    void setWatchNames(const QString &black, const QString &white) override;
    void initReplay() override;
    QString timeText() const override;
    void appendChatLine(const match::ChatLine &line) override;

private:
    MainWindow &w_;
};

} // namespace mainwindow
