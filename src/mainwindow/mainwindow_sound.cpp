// The sound effects: thirteen numbers over eleven sound resources, played
// when the user's sound switch is on.
#include "mainwindow/mainwindow.h"

#include "core/global.h"
#include "core/resources.h"
#include "core/sound_number.h"

namespace mainwindow {

// Number: a SoundNumber value; the match end plays at volume 90 and a new
// special board at 70, and won, lost and draw share one sound. Any other
// number is silent. The switch is read first, so nothing is even loaded while sound
// is off; a resource that could not be loaded stays silent for the run.
void MainWindow::MP_Sound(qint32 number)
{
    if (core::myGlobal::Pref().SoundCheck != 1)
        return;
    core::resources::Sound *sound = core::resources::soundForNumber(number);
    if (!sound)
        return;
    if (number == core::SoundNumber::MatchEnd)
        sound->volume = 90;
    else if (number == core::SoundNumber::SpecialBoard)
        sound->volume = 70;
    sound->play();
}

} // namespace mainwindow
