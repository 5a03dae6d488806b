/*
 * Supplies the desktop versions of the seams services (clock, random numbers, message boxes, beep,
 * sound effects, colour picking, opening links and folders, standard folders) and the site
 * settings read from environment variables. defaultServices builds one of each and bundles them
 * into a Services value. services() builds that bundle on its first call and returns the same
 * object from then on. setServices puts another bundle in its place and hands back the one it
 * replaced, so a caller can install its own services and later restore the old ones.
 */
#include "app/seams.h"

#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSoundEffect>
#include <QStandardPaths>

#include <map>

namespace seams {

namespace {

class SystemClock final : public Clock {
public:
    SystemClock() { timer_.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    // Sixtieths of a second since this clock was made, truncated: 1500 ms gives 90 ticks, and 16
    // ms gives 0.
    std::int64_t ticks() const override { return timer_.elapsed() * 60 / 1000; }

private:
    QElapsedTimer timer_;
};

class SystemRandom final : public Random {
public:
    // Each instance is seeded once from the global generator, so every generator that makeRandom
    // returns runs its own sequence.
    SystemRandom() : gen_(QRandomGenerator::global()->generate()) {}
    double real() override { return gen_.generateDouble(); }
    int inRange(int lo, int hi) override
    {
        // Both ends are inclusive, and an empty or single-value range gives lo instead of calling
        // bounded, which needs lo below its exclusive upper end. inRange(1, 6) calls bounded(1, 7)
        // and yields 1 to 6; widening to qint64 keeps hi + 1 from overflowing at INT_MAX.
        if (hi <= lo)
            return lo;
        return static_cast<int>(gen_.bounded(static_cast<qint64>(lo), static_cast<qint64>(hi) + 1));
    }

private:
    QRandomGenerator gen_;
};

class WidgetPresenter final : public Presenter {
public:
    // Returns the index in box.buttons of the button that was clicked. When the box closes with no
    // button from that list, indexOf gives -1 and the result is 0, the first button.
    int show(QWidget *parent, const Box &box) override
    {
        QMessageBox mb(parent);
        // Plain text, so markup characters in a message show as typed.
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
        // With no buttons given, the box has a single OK at index 0.
        if (box.buttons.isEmpty()) {
            buttons << mb.addButton(QMessageBox::Ok);
        } else {
            for (int i = 0; i < box.buttons.size(); ++i) {
                // Only the first button accepts and is the default; every later one has the reject
                // role. With Save, Discard and Cancel, Return picks Save.
                auto *b = mb.addButton(box.buttons[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
                buttons << b;
                if (i == 0)
                    mb.setDefaultButton(b);
            }
        }
        // Window modality needs a parent; without one the box keeps its default modality.
        if (box.windowModal && parent)
            mb.setWindowModality(Qt::WindowModal);
        mb.exec();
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
        // operator[] inserts an empty pointer for a new path, and the effect made for it here is
        // kept for the player's lifetime. Later plays of the same file reuse the effect and its
        // loaded sound.
        auto &effect = effects_[path];
        if (!effect) {
            effect = std::make_unique<QSoundEffect>();
            effect->setSource(QUrl::fromLocalFile(path));
        }
        // Volume is clamped to 0..100 and scaled to 0.0..1.0: 150 becomes 1.0 and 40 becomes 0.4.
        effect->setVolume(qBound(0, volume, 100) / 100.0);
        effect->play();
        // The status is read right after play is asked for, so true means only that no error is
        // known at that moment.
        return effect->status() != QSoundEffect::Error;
    }

private:
    std::map<QString, std::unique_ptr<QSoundEffect>> effects_;
};

class DialogColorPicker final : public ColorPicker {
public:
    bool pick(QWidget *parent, const QString &prompt, QColor &color) override
    {
        // A cancelled dialog returns an invalid colour, which leaves color untouched and returns
        // false.
        const QColor c = QColorDialog::getColor(color, parent, prompt);
        if (!c.isValid())
            return false;
        color = c;
        return true;
    }
};

class SystemDesktop final : public Desktop {
public:
    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
    bool revealFolder(const QString &path) override
    {
        // Opens the folder itself through a file URL.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
};

class SystemFolders final : public Folders {
public:
    QString preferences() const override
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    }
    QString documents() const override
    {
        // QVO_DOCUMENTS_DIR wins when set; otherwise the result is home plus /Documents, and
        // whether that folder exists is not checked.
        const QString env = qEnvironmentVariable("QVO_DOCUMENTS_DIR");
        if (!env.isEmpty())
            return env;
        return QDir::homePath() + QStringLiteral("/Documents");
    }
    QString application() const override
    {
        // Before an application object exists the executable's folder cannot be asked for, so the
        // working directory stands in.
        return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    }
    QString resources() const override
    {
        // The lookup order is the QVO_RESOURCES_DIR variable, then a resources folder beside the
        // executable if it exists, then the folder fixed at build time.
        const QString env = qEnvironmentVariable("QVO_RESOURCES_DIR");
        if (!env.isEmpty())
            return env;
        const QString beside = application() + QStringLiteral("/resources");
        if (QDir(beside).exists())
            return beside;
        return QStringLiteral(QVO_SOURCE_RESOURCES_DIR);
    }
};

// An unset variable and an empty one both give the fallback.
QString envOr(const char *name, const QString &fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

} // namespace

QString SiteSettings::makerPageUrl() const
{
    // The scheme is always http, and makerPort plays no part in this URL.
    return QStringLiteral("http://") + makerHost + makerPagePath;
}

SiteSettings SiteSettings::fromEnvironment()
{
    SiteSettings s;
    s.makerHost = envOr("QVO_MAKER_HOST", QStringLiteral("quelvar.example.net"));
    // Text that is not a number reads as 0, and the range check turns it into 80, as it does
    // 70000.
    s.makerPort = envOr("QVO_MAKER_PORT", QStringLiteral("80")).toInt();
    if (s.makerPort <= 0 || s.makerPort > 65535)
        s.makerPort = 80;
    s.makerPagePath = envOr("QVO_MAKER_PAGE", QStringLiteral("/"));
    s.rightsNotice = envOr("QVO_RIGHTS_NOTICE",
                           QStringLiteral("Quelvar Online\nCopyright the Quelvar Online developers"));
    const QString servers = qEnvironmentVariable("QVO_SERVERS");
    // QVO_SERVERS is split on semicolons with empty pieces dropped, so "a;;b;" gives two entries.
    s.builtInServers = servers.isEmpty()
        ? QStringList{QStringLiteral("Lounge 1:lounge1.example.net:8200"),
                      QStringLiteral("Lounge 2:lounge2.example.net:8200"),
                      QStringLiteral("Lounge 3:lounge3.example.net:8200")}
        : servers.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    s.idCodeAlphabet = envOr("QVO_ID_ALPHABET", QString());
    s.scrambleKey = envOr("QVO_SCRAMBLE_KEY", QString());
    return s;
}

Services defaultServices()
{
    Services s;
    s.clock = std::make_shared<SystemClock>();
    // A factory rather than a shared instance, so each caller gets its own freshly seeded
    // generator; the other services are shared pointers to one object.
    s.makeRandom = [] { return std::unique_ptr<Random>(new SystemRandom()); };
    s.presenter = std::make_shared<WidgetPresenter>();
    s.beeper = std::make_shared<SystemBeeper>();
    s.sound = std::make_shared<EffectPlayer>();
    s.colorPicker = std::make_shared<DialogColorPicker>();
    s.desktop = std::make_shared<SystemDesktop>();
    s.folders = std::make_shared<SystemFolders>();
    s.site = SiteSettings::fromEnvironment();
    return s;
}

namespace {
std::unique_ptr<Services> g_services;
}

Services &services()
{
    // The first call builds the defaults, which reads the environment at that moment.
    if (!g_services)
        g_services = std::make_unique<Services>(defaultServices());
    return *g_services;
}

Services setServices(Services s)
{
    // When no bundle exists yet, the old one returned is an empty Services. The moved-from bundle
    // is replaced on the next line, so services() returns the new one from then on.
    Services old = g_services ? std::move(*g_services) : Services{};
    g_services = std::make_unique<Services>(std::move(s));
    return old;
}

} // namespace seams
