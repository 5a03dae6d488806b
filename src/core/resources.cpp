/*
 * Caches the resource pictures and sounds in one file-scope slot per entry of the X-macro lists,
 * and expands the same lists into the accessors, the file-name lists and the release routines. A
 * picture slot tries again at each call until a PNG loads, then keeps it. A sound slot tries only
 * once, and only a file whose header reads as RIFF WAVE becomes a Sound. The first successful
 * picture load registers a post routine that drops every picture before the application object
 * goes. Sounds play through the sound seam with their own volume.
 */
#include "core/resources.h"

#include "core/seams.h"
#include "core/sound_number.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <optional>

namespace core::resources {

namespace {

QString resourcesFolder()
{
    const QString folder = core::seams::folders().resources();
    // An unset or missing folder counts as none, and the slots then hand out nullptr.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QString();
    return folder;
}

// A file counts as a sound when it is a RIFF WAVE file.
bool looksLikeWave(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(12);
    // Bytes 0 to 3 must be "RIFF" and bytes 8 to 11 "WAVE"; the size in bytes 4 to 7 is not
    // checked, and a file shorter than 12 bytes fails.
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

void dropPictures();

// Pictures must go before the application object does.
void dropPicturesAtExit()
{
    // Registered once per process; resetForTesting leaves this flag set, so the routine is never
    // added twice.
    static bool registered = false;
    if (!registered) {
        registered = true;
        qAddPostRoutine(dropPictures);
    }
}

struct PictureSlot {
    std::optional<QPixmap> picture;

    const QPixmap *get(const char *base)
    {
        if (picture)
            return &*picture;
        const QString folder = resourcesFolder();
        if (folder.isEmpty())
            return nullptr;
        QPixmap p;
        if (!p.load(folder + QLatin1Char('/') + QLatin1String(base) + QStringLiteral(".png"), "PNG"))
            return nullptr; // looked for again at the next call
        dropPicturesAtExit();
        picture = std::move(p);
        return &*picture;
    }
};

struct SoundSlot {
    std::unique_ptr<Sound> sound;
    // Set before the attempt, so a failed load is never tried again until resetForTesting replaces
    // the slot.
    bool tried = false;

    Sound *get(const char *base)
    {
        if (!tried) {
            tried = true;
            const QString folder = resourcesFolder();
            if (!folder.isEmpty()) {
                const QString path = folder + QLatin1Char('/') + QLatin1String(base) + QStringLiteral(".wav");
                if (looksLikeWave(path))
                    sound = std::make_unique<Sound>(path);
            }
        }
        return sound.get();
    }
};

#define QVO_PICTURE_SLOT(name, file) PictureSlot slot_##name;
QVO_RESOURCE_PICTURES(QVO_PICTURE_SLOT)
#undef QVO_PICTURE_SLOT
#define QVO_SOUND_SLOT(name, file) SoundSlot slot_##name;
QVO_RESOURCE_SOUNDS(QVO_SOUND_SLOT)
#undef QVO_SOUND_SLOT

void dropPictures()
{
// Only pictures go here; sounds are released through releaseSounds.
#define QVO_DROP_PICTURE(name, file) slot_##name.picture.reset();
    QVO_RESOURCE_PICTURES(QVO_DROP_PICTURE)
#undef QVO_DROP_PICTURE
}

} // namespace

bool Sound::play() { return core::seams::services().sound->play(path_, volume); }

#define QVO_DEFINE_PICTURE(name, file) \
    const QPixmap *name() { return slot_##name.get(file); }
QVO_RESOURCE_PICTURES(QVO_DEFINE_PICTURE)
#undef QVO_DEFINE_PICTURE

#define QVO_DEFINE_SOUND(name, file)                \
    Sound *name() { return slot_##name.get(file); } \
    void release_##name() { slot_##name.sound.reset(); }
QVO_RESOURCE_SOUNDS(QVO_DEFINE_SOUND)
#undef QVO_DEFINE_SOUND

QStringList pictureFiles()
{
    QStringList out;
#define QVO_PICTURE_FILE(name, file) out << QStringLiteral(file ".png");
    QVO_RESOURCE_PICTURES(QVO_PICTURE_FILE)
#undef QVO_PICTURE_FILE
    return out;
}

QStringList soundFiles()
{
    QStringList out;
#define QVO_SOUND_FILE(name, file) out << QStringLiteral(file ".wav");
    QVO_RESOURCE_SOUNDS(QVO_SOUND_FILE)
#undef QVO_SOUND_FILE
    return out;
}

Sound *soundForNumber(int number)
{
    // Each case returns its sound's accessor, which itself gives nullptr when that file is missing
    // or not a WAVE file.
    switch (number) {
    case core::SoundNumber::MemberEntered: return LoungeEnterSE();
    case core::SoundNumber::LoungeChat: return LoungeChatSE();
    case core::SoundNumber::GameStart: return GameStartSE();
    case core::SoundNumber::Flip: return ReverseSE2();
    case core::SoundNumber::Pass: return PassSE();
    case core::SoundNumber::MatchEnd: return GameEndSE();
    case core::SoundNumber::GameChat: return GameChatSE();
    case core::SoundNumber::Win:
    case core::SoundNumber::Loss:
    case core::SoundNumber::DrawOrEnd: return endsound();
    case core::SoundNumber::PageSwitch: return KirikaeSE();
    case core::SoundNumber::SpecialBoard: return specialaddsound();
    case core::SoundNumber::MemberLeft: return ReverseSEdown();
    default: return nullptr;
    }
}

void releaseSounds()
{
#define QVO_RELEASE_SOUND(name, file) release_##name();
    QVO_RESOURCE_SOUNDS(QVO_RELEASE_SOUND)
#undef QVO_RELEASE_SOUND
}

void resetForTesting()
{
#define QVO_RESET_PICTURE(name, file) slot_##name = PictureSlot{};
    QVO_RESOURCE_PICTURES(QVO_RESET_PICTURE)
#undef QVO_RESET_PICTURE
#define QVO_RESET_SOUND(name, file) slot_##name = SoundSlot{};
    QVO_RESOURCE_SOUNDS(QVO_RESET_SOUND)
#undef QVO_RESET_SOUND
}

} // namespace core::resources
