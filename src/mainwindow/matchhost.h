/*
 * Adapts the main window to match::MatchHost, the interface the match controller calls for
 * everything outside its own logic: the connection, the match timers, the game model and its
 * queues, the turn clock, preferences and records, the computer player, and the screen and its
 * dialogs. Each override works through the window held by reference, so a host must not outlive
 * its window. The one piece of state the host owns itself is random_.
 */
#pragma once
// The main window as the match flow's host: the match timers, the board and
// game model, the turn clock, the settings and the screen, reached through
// the window's members. Kept apart from the window class so the two
// interfaces the window serves (the board's and the match's) do not mix.

#include "core/seams.h"
#include "match/match_controller.h"

#include <memory>

namespace mainwindow {

class MainWindow;

class MainWindowMatchHost : public match::MatchHost {
public:
    // Only a reference to the window is kept; the host creates and copies nothing of it.
    explicit MainWindowMatchHost(MainWindow &w) : w_(w) {}

    bool connected() const override;
    void send(const QString &data) override;
    QString memberColor() const override;

    void startTimer(match::MatchTimer timer, bool repeating) override;
    void stopTimer(match::MatchTimer timer) override;

    int turnCount() const override;
    QVector<int> moveRecord() const override;
    bool gameRunning() const override;
    bool is8x8() const override;
    int ownPiece() const override;
    bool machiuke() const override;
    void setMachiuke(bool on) override;
    bool playRemote(int cell) override;
    bool boardBusy() const override;
    bool startGame(int role, int piece, int board) override;
    void resetGame() override;
    void setBattleBoard(const QString &name, const QString &shape) override;
    QString boardChoiceText() const override;
    int boardNumber(const QString &name) const override;
    std::optional<QString> customBoard(const QString &name) const override;
    std::optional<QString> specialBoard(const QString &name) const override;
    // This returns a mutable reference, so the controller edits the window's own pending-move list
    // in place rather than a copy of it.
    QStringList &pendingMoves() override;
    void appendReplay(int cell) override;
    void clearQueues() override;

    void stopClock() override;
    void resumeClock() override;
    void resetClock() override;
    void showRemaining(int barValue, const QString &label) override;

    QString ownAppId() const override;
    int prefTimeLimit() const override;
    int prefTimeLimitMode() const override;
    int kifuMode() const override;
    QString gameRecordString() override;
    void kifuWrite(const QString &record, const QString &players) override;
    void seisekiWrite(const QString &aiteAppId, const QString &aiteName, int resultCode) override;
    void aiteRate(const QString &memberId) override;
    int randomInRange(int lo, int hi) override;

    void cpuPlay(int cell, int colour) override;
    void resetCpu() override;

    void publishStatus(bool hide) override;
    void showPage(int page) override;
    void focusChat() override;
    void setRoomButtonDown(bool down) override;
    bool roomButtonDown() const override;
    void setRoomButtonCaption(const QString &caption) override;
    void setGameSwitchEnabled(bool on) override;
    void pressGameSwitch() override;
    void pressLoungeSwitch() override;
    void clearChatLog() override;
    void setNotice(const QString &text) override;
    void setAlert(bool visible) override;
    void resetTimeBar() override;
    void setCheckButtonEnabled(bool on) override;
    void showEndSheet() override;
    void redraw() override;
    void playSound(int number) override;
    void beep() override;
    void msgPrint(const QString &message, const QString &explanation) override;
    int ask(const core::seams::Box &box) override;

    void otherMessage(match::Tag tag, const QString &message) override;

private:
    // A reference member ties the host's lifetime to the window and prevents copy assignment.
    MainWindow &w_;
    // This is owned solely by the host, and unique_ptr also makes the host non-copyable.
    std::unique_ptr<core::seams::Random> random_;
};

} // namespace mainwindow
