#pragma once
// The program's resource pictures and sounds, each reached through an
// accessor named after it. Files live in the resources folder
// (core::seams::folders().resources()) under the base names below, pictures as
// PNG and sounds as WAV.
//
// A picture accessor loads on first use and keeps the picture for the run;
// a picture that could not be loaded is looked for again at the next call.
// A sound accessor tries to load once per run only; a missing sound stays
// none and costs nothing afterwards.
//
// Masks are drawn black where the picture shows and white where it is
// transparent; the face pictures also carry the same shape in their alpha.

#include <QPixmap>
#include <QString>

namespace core::resources {

// A loaded sound effect, shared by every caller. The main window sets the
// volume of two of them before playing.
class Sound {
public:
    explicit Sound(QString path) : path_(std::move(path)) {}
    const QString &path() const { return path_; }
    int volume = 100; // 0..100
    // Plays through the sound-player seam; false when it could not.
    bool play();

private:
    QString path_;
};

#define QVO_RESOURCE_PICTURES(X)                \
    X(reversiBack1, "reversiBack1")             \
    X(GameButton, "GameButton")                 \
    X(GameButtonMsk, "GameButtonMsk")           \
    X(GameButton2, "GameButton2")               \
    X(reversi12, "reversi1-2")                  \
    X(reversi13, "reversi1-3")                  \
    X(reversi14, "reversi1-4")                  \
    X(reversi15, "reversi1-5")                  \
    X(reversi16, "reversi1-6")                  \
    X(reversi22, "reversi2-2")                  \
    X(reversi23, "reversi2-3")                  \
    X(reversi24, "reversi2-4")                  \
    X(reversi25, "reversi2-5")                  \
    X(reversi26, "reversi2-6")                  \
    X(reversi11, "reversi1-1")                  \
    X(reversi21, "reversi2-1")                  \
    X(reversi1mask, "reversi1mask")             \
    X(reversi2mask, "reversi2mask")             \
    X(reversi3mask, "reversi3mask")             \
    X(reversi4mask, "reversi4mask")             \
    X(reversi5mask, "reversi5mask")             \
    X(reversi6mask, "reversi6mask")             \
    X(reversi1, "reversi1")                     \
    X(reversi2, "reversi2")                     \
    X(QuelvarOnlineTitle, "QuelvarOnlineTitle") \
    X(Info, "Info")

#define QVO_RESOURCE_SOUNDS(X)            \
    X(LoungeEnterSE, "LoungeEnterSE")     \
    X(LoungeChatSE, "LoungeChatSE")       \
    X(GameStartSE, "GameStartSE")         \
    X(ReverseSE2, "ReverseSE2")           \
    X(PassSE, "PassSE")                   \
    X(GameEndSE, "GameEndSE")             \
    X(GameChatSE, "GameChatSE")           \
    X(endsound, "endsound")               \
    X(KirikaeSE, "KirikaeSE")             \
    X(specialaddsound, "specialaddsound") \
    X(ReverseSEdown, "ReverseSEdown")

// Picture accessors: the cached picture, or nullptr when it is not there.
#define QVO_DECLARE_PICTURE(name, file) const QPixmap *name();
QVO_RESOURCE_PICTURES(QVO_DECLARE_PICTURE)
#undef QVO_DECLARE_PICTURE

// Sound accessors: the cached sound, or nullptr; and their release routines.
#define QVO_DECLARE_SOUND(name, file) \
    Sound *name();                    \
    void release_##name();
QVO_RESOURCE_SOUNDS(QVO_DECLARE_SOUND)
#undef QVO_DECLARE_SOUND

// File names in the resources folder, in the order of the lists above.
QStringList pictureFiles(); // "reversiBack1.png", ...
QStringList soundFiles();   // "LoungeEnterSE.wav", ...

// The sound of a sound number of the main window's player (0..12), or
// nullptr for a number without one. 7, 8 and 9 share endsound.
Sound *soundForNumber(int number);

// Drops every cached sound (end of the run).
void releaseSounds();
// Forgets every picture and sound and every "tried" mark, as at program
// start. For tests.
void resetForTesting();

} // namespace core::resources
