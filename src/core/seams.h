#pragma once
// Everything the program takes from the outside world that a test must be
// able to replace: time, chance, modal boxes, sound, the desktop, folders and
// the site's own values. Each has a production default; tests install fakes
// through setServices() (see tests/support/fakes.h).

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace core::seams {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // A monotonic tick counter of 1/60 s, as the original's timing code expects.
    virtual std::int64_t ticks() const = 0;
};

// One generator per owner, seeded once when the owner is made.
class Random {
public:
    virtual ~Random() = default;
    // A real number r with 0 <= r < 1.
    virtual double real() = 0;
    // An integer in the closed range [lo, hi].
    virtual int inRange(int lo, int hi) = 0;
};

enum class BoxIcon { None, Note, Caution, Stop };

// Takes down a box that belongs to something that can end while the box is
// up (a question of one match): a box closed before it is shown never shows.
class BoxCloser {
public:
    void close()
    {
        closed_ = true;
        if (closeNow_)
            closeNow_();
    }
    bool closed() const { return closed_; }
    // The presenter's hook while the box is up.
    void setCloseNow(std::function<void()> f) { closeNow_ = std::move(f); }

private:
    bool closed_ = false;
    std::function<void()> closeNow_;
};

struct Box {
    BoxIcon icon = BoxIcon::None;
    QString title;
    QString message;
    QString explanation;
    // Button captions, first is the default; empty means a single OK.
    QStringList buttons;
    bool windowModal = false;          // a sheet on its parent rather than app-modal
    std::shared_ptr<BoxCloser> closer; // none: the box stays until answered
};

// Message boxes and dialogs. Every text that may come from the network is
// shown as plain text by the production presenter.
class Presenter {
public:
    virtual ~Presenter() = default;
    // Shows the box and returns the index of the pressed button (0 when the
    // box has only its default button), or -1 when its closer or a quit by
    // signal took it down unanswered. Tests answer without blocking.
    virtual int show(QWidget *parent, const Box &box) = 0;
};

class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void beep() = 0;
};

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Plays a WAV file at a volume of 0..100. Returns false when it cannot.
    virtual bool play(const QString &path, int volume) = 0;
};

class ColorPicker {
public:
    virtual ~ColorPicker() = default;
    // Returns true and sets the colour when the user chose one.
    virtual bool pick(QWidget *parent, const QString &prompt, QColor &color) = 0;
};

class Desktop {
public:
    virtual ~Desktop() = default;
    virtual bool openUrl(const QUrl &url) = 0;
    virtual bool revealFolder(const QString &path) = 0;
};

class Folders {
public:
    virtual ~Folders() = default;
    virtual QString preferences() const = 0; // ~/.config
    virtual QString documents() const = 0;   // ~/Documents
    virtual QString application() const = 0; // where the program lives
    virtual QString resources() const = 0;   // pictures and sounds
};

// Values the maker chose for the site. Overridable through environment
// variables so a test or a private lounge can point the program elsewhere.
struct SiteSettings {
    QString makerHost; // serves the version file on port 80
    int makerPort = 80;
    QString makerPagePath; // the maker's page on that host
    QString rightsNotice;
    // The default lounge servers, "label:host:port" entries appended to an
    // empty server list when the main window opens.
    QStringList builtInServers;

    // Player IDs. The code table holds 60 two-letter codes (120 upper-case
    // letters), one for each character whose code is 0..59 + idCharOffset;
    // idPositionOrder is the order (a permutation of 1..12, not the
    // identity) in which the twelve date-and-time letters are taken.
    QString idCodeTable;
    int idCharOffset = 0;
    QList<int> idPositionOrder;

    // The stored ID's scramble. The key is seven lower-case letters; the key
    // table holds 0..100 once each; the key offset is subtracted from each
    // key letter's code; the alphabet is A-Z, a-z and 0-9 once each in the
    // site's own order; the length offset (99..996) keeps every length field
    // at three digits. A preferences file reads back only under the values
    // that wrote it.
    QString scrambleKey;
    QList<int> scrambleKeyTable;
    int scrambleKeyOffset = 0;
    QString scrambleAlphabet;
    int scrambleLengthOffset = 0;

    QString makerPageUrl() const;
    // False while the maker host is empty or the built-in placeholder: there
    // is no maker's web host to ask then.
    bool hasMakerHost() const;
    // A host of the built-in placeholder values (the maker host and the
    // default lounge servers): it names no real server, so nothing is ever
    // sent to it. Letter case is ignored, as in host names.
    static bool isPlaceholderHost(const QString &host);
    // An entry of QVO_SERVERS as the program takes it: "label:host:port",
    // exactly three fields, a label, a host without spaces and a port of
    // 1..65535 in decimal digits.
    static bool isServerEntry(const QString &entry);
    // The built-in values, with no environment applied.
    static SiteSettings builtIn();
    // The built-in values with the QVO_* environment overrides applied; an
    // override that does not have the required form is ignored with a warning.
    // Each QVO_SERVERS entry that is no server entry is named in a warning
    // and left out of the list.
    static SiteSettings fromEnvironment();
};

struct Services {
    std::shared_ptr<Clock> clock;
    // Makes a fresh generator for a new owner.
    std::function<std::unique_ptr<Random>()> makeRandom;
    std::shared_ptr<Presenter> presenter;
    std::shared_ptr<Beeper> beeper;
    std::shared_ptr<SoundPlayer> sound;
    std::shared_ptr<ColorPicker> colorPicker;
    std::shared_ptr<Desktop> desktop;
    std::shared_ptr<Folders> folders;
    SiteSettings site;
};

// The production set.
Services defaultServices();
// The current set; made from defaultServices() on first use.
Services &services();
// Replaces the current set and returns the previous one.
Services setServices(Services s);
// Drops the current set (the sound player's effects with it); the program
// calls it before its application object goes. A later use makes a fresh set.
void releaseServices();

// Set once a quit by signal has begun: no one is at the screen to answer,
// so the production presenter writes each box's text to standard error and
// returns -1 at once, and the boxes already up are taken down.
void setNoOneAtScreen(bool none);
bool noOneAtScreen();

// Shortcuts.
inline Clock &clock() { return *services().clock; }
inline Presenter &presenter() { return *services().presenter; }
inline Folders &folders() { return *services().folders; }
inline const SiteSettings &site() { return services().site; }
inline std::unique_ptr<Random> makeRandom() { return services().makeRandom(); }

} // namespace core::seams
