#pragma once
// The main window as the spectating part's host: the own lounge name, the
// watched game's names, the replay queue, the clock and the game page's
// chat log.

#include "match/spectate.h"

namespace mainwindow {

class MainWindow;

} // namespace mainwindow
class QTextEdit;

namespace mainwindow {

// Appends one match chat line to a chat log as plain text with two character
// formats (grey time stamp, the sender's colour for the rest), never as
// markup, and scrolls the log to its end.
void appendMatchChatLine(QTextEdit &log, const match::ChatLine &line);

class MainWindowSpectateHost : public match::SpectateHost {
public:
    explicit MainWindowSpectateHost(MainWindow &w) : w_(w) {}

    QString memberName() const override;
    void setWatchNames(const QString &black, const QString &white) override;
    void initReplay() override;
    QString timeText() const override;
    void appendChatLine(const match::ChatLine &line) override;

private:
    MainWindow &w_;
};

} // namespace mainwindow
