/*
 * Supplies the production implementations of the replaceable services and the process-wide store
 * that hands them out. Each interface is backed by a Qt facility (elapsed timer, random generator,
 * message box, sound effect, colour dialog, desktop services, standard paths), and
 * defaultServices() bundles them with site values taken from builtIn() plus the QVO_* environment
 * overrides. services() builds that bundle on its first call and keeps it in one global until
 * releaseServices() drops it or setServices() swaps it. The no-one-at-screen flag is shared with
 * the presenter: once set, each later box goes to standard error instead of the screen.
 */
#include "core/seams.h"
#include "core/same_items.h"

#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSoundEffect>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <map>

namespace core::seams {

namespace {

// Wall time comes from the current date-time; ticks count from construction, so they start near
// zero when the service set is first built.
class SystemClock final : public Clock {
public:
    SystemClock() { timer_.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    // The multiply comes before the integer division so no precision is lost early: 1000 ms gives
    // 60000 / 1000 = 60 ticks, and 25 ms gives 1500 / 1000 = 1.
    std::int64_t ticks() const override { return timer_.elapsed() * 60 / 1000; }

private:
    QElapsedTimer timer_;
};

class SystemRandom final : public Random {
public:
    // Each instance gets its own seed, drawn once from the process-wide generator.
    SystemRandom() : gen_(QRandomGenerator::global()->generate()) {}
    double real() override { return gen_.generateDouble(); }
    int inRange(int lo, int hi) override
    {
        // An empty or single-value range yields lo instead of asking bounded() for an empty
        // interval: inRange(5, 5) and inRange(5, 3) both give 5.
        if (hi <= lo)
            return lo;
        // bounded() excludes its upper bound, so hi + 1 makes the range closed; widening to 64
        // bits keeps hi + 1 from overflowing when hi is INT_MAX.
        return static_cast<int>(gen_.bounded(static_cast<qint64>(lo), static_cast<qint64>(hi) + 1));
    }

private:
    QRandomGenerator gen_;
};

// Written through setNoOneAtScreen() and read twice by WidgetPresenter::show(): before the box is
// built and again after it closes.
bool g_noOneAtScreen = false;

class WidgetPresenter final : public Presenter {
public:
    int show(QWidget *parent, const Box &box) override
    {
        // With no one to answer, the message and explanation go to standard error on one line,
        // newlines shown as " / ", and -1 marks the box as unanswered.
        if (g_noOneAtScreen) {
            QString text = box.message;
            if (!box.explanation.isEmpty())
                text += u'\n' + box.explanation;
            std::fprintf(stderr, "%s\n", qPrintable(text.replace(u'\n', QStringLiteral(" / "))));
            return -1;
        }
        QMessageBox mb(parent);
        mb.setTextFormat(Qt::PlainText);
        switch (box.icon) {
        case BoxIcon::None: mb.setIcon(QMessageBox::NoIcon); break;
        case BoxIcon::Note: mb.setIcon(QMessageBox::Information); break;
        case BoxIcon::Caution: mb.setIcon(QMessageBox::Warning); break;
        case BoxIcon::Stop: mb.setIcon(QMessageBox::Critical); break;
        }
        if (!box.title.isEmpty())
            mb.setWindowTitle(box.title);
        mb.setText(box.message);
        if (!box.explanation.isEmpty())
            mb.setInformativeText(box.explanation);
        QList<QAbstractButton *> buttons;
        // With no captions, a lone OK button sits at index 0.
        if (box.buttons.isEmpty()) {
            buttons << mb.addButton(QMessageBox::Ok);
        } else {
            for (int i = 0; i < box.buttons.size(); ++i) {
                // Only the first caption gets the accept role and becomes the default. The list
                // keeps the buttons in caption order, so an index into it matches the caller's
                // captions.
                auto *b = mb.addButton(box.buttons[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
                buttons << b;
                if (i == 0)
                    mb.setDefaultButton(b);
            }
        }
        if (box.windowModal && parent)
            mb.setWindowModality(Qt::WindowModal);
        // Main text and detail may come from the network: plain text with no
        // links, in every label the box made.
        for (QLabel *label : mb.findChildren<QLabel *>()) {
            // A label with no text has nothing that could carry a link.
            if (label->text().isEmpty())
                continue;
            label->setTextFormat(Qt::PlainText);
            label->setOpenExternalLinks(false);
            label->setTextInteractionFlags(label->textInteractionFlags() &
                                           ~(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard));
        }
        if (box.closer) {
            // A closer that fired before the box was shown means the box never appears.
            if (box.closer->closed())
                return -1;
            // While exec() runs, closing the closer ends the dialog through this hook. The lambda
            // captures mb by reference, so it has to be cleared before mb goes out of scope.
            box.closer->setCloseNow([&mb] { mb.done(-1); });
        }
        mb.exec();
        if (box.closer) {
            // Cleared here because the hook refers to the local box, which is destroyed when
            // show() returns.
            box.closer->setCloseNow({});
            // A closer that fired while the box was up means no button was pressed, whatever
            // clickedButton() reports.
            if (box.closer->closed())
                return -1;
        }
        // A box a quit by signal took down was answered by no one: its
        // default button must not stand for an answer.
        if (g_noOneAtScreen)
            return -1;
        // When clickedButton() is none of the listed buttons, or null, indexOf gives -1 and the
        // answer falls back to 0, the first button.
        const int idx = static_cast<int>(buttons.indexOf(mb.clickedButton()));
        return idx < 0 ? 0 : idx;
    }
};

class SystemBeeper final : public Beeper {
public:
    void beep() override { QApplication::beep(); }
};

class EffectPlayer final : public SoundPlayer {
public:
    bool play(const QString &path, int volume) override
    {
        // Effects are cached by path for the life of the player, so a repeated sound reuses its
        // loaded effect; operator[] makes the empty slot the first time a path is seen.
        auto &effect = effects_[path];
        if (!effect) {
            effect = std::make_unique<QSoundEffect>();
            effect->setSource(QUrl::fromLocalFile(path));
        }
        // The volume is clamped to 0..100 and scaled to QSoundEffect's 0.0..1.0: 150 plays at 1.0,
        // and 40 at 0.4.
        effect->setVolume(qBound(0, volume, 100) / 100.0);
        effect->play();
        // Only an Error status counts as failure; a source that is still loading is reported as
        // played.
        return effect->status() != QSoundEffect::Error;
    }

private:
    std::map<QString, std::unique_ptr<QSoundEffect>> effects_;
};

class DialogColorPicker final : public ColorPicker {
public:
    bool pick(QWidget *parent, const QString &prompt, QColor &color) override
    {
        const QColor c = QColorDialog::getColor(color, parent, prompt);
        // The dialog returns an invalid colour on cancel; the caller's colour is then left as it
        // was.
        if (!c.isValid())
            return false;
        color = c;
        return true;
    }
};

class SystemDesktop final : public Desktop {
public:
    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
    // The folder is opened as a local file URL, and the desktop chooses what shows it.
    bool revealFolder(const QString &path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
};

class SystemFolders final : public Folders {
public:
    QString preferences() const override
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    }
    QString documents() const override
    {
        // A non-empty QVO_DOCUMENTS_DIR replaces the Documents folder under the home directory.
        const QString env = qEnvironmentVariable("QVO_DOCUMENTS_DIR");
        if (!env.isEmpty())
            return env;
        return QDir::homePath() + QStringLiteral("/Documents");
    }
    QString application() const override
    {
        // Before a QCoreApplication exists, the application directory cannot be asked for, so the
        // working directory is used.
        return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    }
    QString resources() const override
    {
        // Lookup order: QVO_RESOURCES_DIR, then a resources folder beside the executable if it
        // exists, then the path fixed at build time.
        const QString env = qEnvironmentVariable("QVO_RESOURCES_DIR");
        if (!env.isEmpty())
            return env;
        const QString beside = application() + QStringLiteral("/resources");
        if (QDir(beside).exists())
            return beside;
        return QStringLiteral(QVO_SOURCE_RESOURCES_DIR);
    }
};

// True when every character lies in [lo, hi]; an empty text passes.
bool allIn(const QString &text, QChar lo, QChar hi)
{
    for (QChar c : text)
        if (c < lo || c > hi)
            return false;
    return true;
}

// An empty variable counts as unset.
QString envOr(const char *name, const QString &fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

} // namespace

// Joins scheme, host and page path as they are; the built-in page path "/" supplies the slash
// after the host.
QString SiteSettings::makerPageUrl() const { return QStringLiteral("http://") + makerHost + makerPagePath; }

// A host of only whitespace counts as empty.
bool SiteSettings::hasMakerHost() const { return !makerHost.trimmed().isEmpty() && !isPlaceholderHost(makerHost); }

// Builds the built-in values on each call, then compares the trimmed host, ignoring case, with the
// built-in maker host and with the host field of each built-in server entry.
bool SiteSettings::isPlaceholderHost(const QString &host)
{
    const SiteSettings b = builtIn();
    const QString h = host.trimmed();
    if (h.compare(b.makerHost, Qt::CaseInsensitive) == 0)
        return true;
    // section(':', 1, 1) takes the middle field of "label:host:port".
    for (const QString &entry : b.builtInServers)
        if (h.compare(entry.section(QLatin1Char(':'), 1, 1), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool SiteSettings::isServerEntry(const QString &entry)
{
    // A label containing a colon, or a host written with colons, splits into more than three
    // fields and is refused.
    const QStringList f = entry.split(QLatin1Char(':'));
    if (f.size() != 3 || f[0].trimmed().isEmpty() || f[1].isEmpty())
        return false;
    for (QChar c : f[1])
        if (c.isSpace())
            return false;
    // At most five decimal digits, checked before toInt so a sign or an overlong value never
    // reaches the range test: "08200" passes as 8200, while "+80" and "-1" fail.
    if (f[2].isEmpty() || f[2].size() > 5 || !allIn(f[2], QLatin1Char('0'), QLatin1Char('9')))
        return false;
    const int port = f[2].toInt();
    return port >= 1 && port <= 65535;
}

// fromEnvironment() starts from these values, and isPlaceholderHost() compares against them.
SiteSettings SiteSettings::builtIn()
{
    SiteSettings s;
    s.makerHost = QStringLiteral("quelvar.example.net");
    s.makerPort = 80;
    s.makerPagePath = QStringLiteral("/");
    s.rightsNotice = QStringLiteral("Quelvar Online\nCopyright the Quelvar Online developers");
    // Two hosts: the second serves both the second and the third entry.
    s.builtInServers = QStringList{QStringLiteral("白鯖:lounge1.example.net:8200"),
                                   QStringLiteral("黒鯖:lounge2.example.net:8200"),
                                   QStringLiteral("青鯖:lounge2.example.net:8200")};
    s.idCodeTable = QStringLiteral("CJKCBHFVRBURADDTTXSBQNFYCFDFAVZQZUBYGVGSUDKOWTXGFUJBJMKTFFGXWQ"
                                   "MWYZDRIXELLTXUBUWRKFLUAQKLUISUIMHJXXSHCLUTIITIMXTZNWFPDONH");
    s.idCharOffset = 48;
    // A permutation of 1..12 other than the identity, the same form the QVO_ID_POSITION_ORDER
    // check requires of an override.
    s.idPositionOrder = {12, 6, 9, 10, 4, 8, 2, 3, 7, 11, 5, 1};
    s.scrambleKey = QStringLiteral("kelvarq");
    s.scrambleKeyTable = {87, 10, 64, 16, 11, 72, 92, 14, 50, 51, 93, 74, 52,  59, 86, 56, 19, 82, 66, 49, 17,
                          96, 30, 53, 81, 13, 18, 5,  62, 70, 12, 47, 97, 100, 28, 39, 45, 9,  94, 90, 57, 40,
                          22, 8,  4,  91, 77, 63, 0,  7,  95, 37, 6,  26, 1,   60, 36, 83, 79, 99, 41, 2,  34,
                          58, 73, 98, 65, 35, 42, 75, 89, 88, 25, 84, 29, 61,  27, 67, 71, 80, 85, 23, 3,  68,
                          24, 31, 21, 69, 20, 54, 33, 44, 43, 15, 55, 48, 76,  46, 32, 38, 78};
    // For the lower-case built-in key, subtracting 90 maps 'a'..'z' (97..122) to 7..32, inside the
    // key table's 0..100.
    s.scrambleKeyOffset = 90;
    s.scrambleAlphabet = QStringLiteral("J5rnYF1PhMjx0BUKmH3lSfR2v4gidZObIkuoTzDAywsVepX67GNE8cq9CWatQL");
    s.scrambleLengthOffset = 417;
    return s;
}

namespace {

// The size has to equal the width of the range, and the seen flags catch repeats; the range test
// runs before seen is indexed. For 1..3, {1, 3, 2} passes and {1, 1, 3} fails on the second 1.
bool isPermutation(const QList<int> &v, int lo, int hi)
{
    if (v.size() != hi - lo + 1)
        return false;
    QList<bool> seen(v.size(), false);
    for (int x : v) {
        if (x < lo || x > hi || seen[x - lo])
            return false;
        seen[x - lo] = true;
    }
    return true;
}

// Empty pieces are skipped, so "1,,2" gives {1, 2}. Any piece that is not an integer fails the
// whole list.
bool parseIntList(const QString &text, QList<int> &out)
{
    out.clear();
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &p : parts) {
        bool ok = false;
        const int v = p.trimmed().toInt(&ok);
        if (!ok)
            return false;
        out << v;
    }
    return true;
}

// Applies one override when it passes its check; a bad value is ignored
// with a warning, so a typo never leaves a table the code would index past.
template <class T, class Parse, class Check>
void applyOverride(const char *name, T &field, Parse parse, Check check)
{
    const QString raw = qEnvironmentVariable(name);
    if (raw.isEmpty())
        return;
    // The field is changed only when both parse and check succeed, so a rejected value never
    // replaces the built-in one.
    T value{};
    if (parse(raw, value) && check(value))
        field = value;
    else
        qWarning("%s ignored: the value does not have the required form", name);
}

bool parseInt(const QString &raw, int &v)
{
    bool ok = false;
    v = raw.trimmed().toInt(&ok);
    return ok;
}

bool parseText(const QString &raw, QString &v)
{
    // Any text parses; the check alone decides.
    v = raw;
    return true;
}

} // namespace

SiteSettings SiteSettings::fromEnvironment()
{
    SiteSettings s = builtIn();
    s.makerHost = envOr("QVO_MAKER_HOST", s.makerHost);
    // A non-numeric port gives 0 from toInt, which the range test below turns back into 80.
    s.makerPort = envOr("QVO_MAKER_PORT", QStringLiteral("80")).toInt();
    if (s.makerPort <= 0 || s.makerPort > 65535)
        s.makerPort = 80;
    s.makerPagePath = envOr("QVO_MAKER_PAGE", s.makerPagePath);
    s.rightsNotice = envOr("QVO_RIGHTS_NOTICE", s.rightsNotice);
    const QString servers = qEnvironmentVariable("QVO_SERVERS");
    if (!servers.isEmpty()) {
        // An entry the login could not use is named now, at the start,
        // rather than listed to fail at the first press of the login button.
        QStringList entries;
        // Entries are separated by ';' and trimmed, and an entry of only spaces is skipped without
        // a warning.
        for (const QString &part : servers.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString entry = part.trimmed();
            if (entry.isEmpty())
                continue;
            if (isServerEntry(entry))
                entries << entry;
            else
                std::fprintf(stderr, "QVO_SERVERS: \"%s\" left out: an entry is label:host:port, the port 1 to 65535\n",
                             qUtf8Printable(entry));
        }
        // An override with nothing usable in it is a malformed one: the
        // built-in entries stay rather than an empty server choice.
        if (!entries.isEmpty())
            s.builtInServers = entries;
        else
            std::fprintf(stderr, "QVO_SERVERS ignored: no entry in it is label:host:port; the built-in servers stay\n");
    }

    // Exactly 120 capital letters, matching 60 two-letter codes.
    applyOverride("QVO_ID_CODE_TABLE", s.idCodeTable, parseText,
                  [](const QString &v) { return v.size() == 120 && allIn(v, QLatin1Char('A'), QLatin1Char('Z')); });
    applyOverride("QVO_ID_CHAR_OFFSET", s.idCharOffset, parseInt, [](int v) { return v >= 0 && v <= 1000; });
    applyOverride("QVO_ID_POSITION_ORDER", s.idPositionOrder, parseIntList, [](const QList<int> &v) {
        // The identity order is refused, as well as anything that is not a permutation.
        return isPermutation(v, 1, 12) && !sameItems(v, QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    });
    applyOverride("QVO_SCRAMBLE_KEY", s.scrambleKey, parseText,
                  [](const QString &v) { return v.size() == 7 && allIn(v, QLatin1Char('a'), QLatin1Char('z')); });
    applyOverride("QVO_SCRAMBLE_KEY_TABLE", s.scrambleKeyTable, parseIntList,
                  [](const QList<int> &v) { return isPermutation(v, 0, 100); });
    // Every key letter less the offset must land in 0..100.
    applyOverride("QVO_SCRAMBLE_KEY_OFFSET", s.scrambleKeyOffset, parseInt,
                  [](int v) { return v >= 'z' - 100 && v <= 'a'; });
    // Sorting the candidate and comparing it with the 62 sorted digits and letters proves that
    // each one appears exactly once.
    applyOverride("QVO_SCRAMBLE_ALPHABET", s.scrambleAlphabet, parseText, [](const QString &v) {
        if (v.size() != 62)
            return false;
        QString sorted = v;
        std::sort(sorted.begin(), sorted.end());
        return sorted == QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    });
    applyOverride("QVO_SCRAMBLE_LENGTH_OFFSET", s.scrambleLengthOffset, parseInt,
                  [](int v) { return v >= 99 && v <= 996; });
    return s;
}

Services defaultServices()
{
    Services s;
    s.clock = std::make_shared<SystemClock>();
    // A factory instead of one shared instance: each call makes a new SystemRandom with its own
    // seed.
    s.makeRandom = [] { return std::unique_ptr<Random>(new SystemRandom()); };
    s.presenter = std::make_shared<WidgetPresenter>();
    s.beeper = std::make_shared<SystemBeeper>();
    s.sound = std::make_shared<EffectPlayer>();
    s.colorPicker = std::make_shared<DialogColorPicker>();
    s.desktop = std::make_shared<SystemDesktop>();
    s.folders = std::make_shared<SystemFolders>();
    // The environment is read only when a set is built; a change to the variables after that is
    // not seen until a new set is made.
    s.site = SiteSettings::fromEnvironment();
    return s;
}

namespace {
// Owns the current set. It is empty until services() or setServices() fills it, and
// releaseServices() empties it again.
std::unique_ptr<Services> g_services;
}

void setNoOneAtScreen(bool none) { g_noOneAtScreen = none; }

bool noOneAtScreen() { return g_noOneAtScreen; }

Services &services()
{
    // Whichever call comes first builds the production set, and the environment is read at that
    // point.
    if (!g_services)
        g_services = std::make_unique<Services>(defaultServices());
    return *g_services;
}

// Destroying the set also destroys the services it alone holds, the cached sound effects among
// them.
void releaseServices() { g_services.reset(); }

Services setServices(Services s)
{
    // With no current set, an empty Services is returned, so no defaults are built only to be
    // thrown away.
    Services old = g_services ? std::move(*g_services) : Services{};
    g_services = std::make_unique<Services>(std::move(s));
    return old;
}

} // namespace core::seams
