// The sound effects: thirteen numbers over eleven sound resources, played
// when the user's sound switch is on.
#include "mainwindow/mainwindow.h"

#include "core/global.h"
#include "core/resources.h"

// Number: 0 a member entered, 1 a lounge chat line, 2 game start, 3 discs
// flipped, 4 pass, 5 match ended (volume 90), 6 a match chat line, 7 won,
// 8 lost, 9 draw (7 to 9 one shared sound), 10 page switch, 11 a new special
// board (volume 70), 12 a member left or the own log-out. Any other number
// is silent. The switch is read first, so nothing is even loaded while sound
// is off; a resource that could not be loaded stays silent for the run.
void MainWindow::MP_Sound(qint32 number)
{
    if (myGlobal::Pref().SoundCheck != 1)
        return;
    resources::Sound *sound = resources::soundForNumber(number);
    if (!sound)
        return;
    if (number == 5)
        sound->volume = 90;
    else if (number == 11)
        sound->volume = 70;
    sound->play();
}
