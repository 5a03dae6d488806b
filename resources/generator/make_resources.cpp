// Draws the program's pictures with QPainter and synthesises its sounds, and
// writes them into the folder given on the command line. Everything is made
// here from shapes and sine waves; the output is the same on every run
// (text in the title picture depends on the fonts installed).

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <vector>

namespace {

QString g_out;
int g_failures = 0;

void save(const QImage &img, const QString &base)
{
    const QString path = g_out + QLatin1Char('/') + base + QStringLiteral(".png");
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        ++g_failures;
    }
}

QImage blank(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// --- Pieces -----------------------------------------------------------------

constexpr int kCell = 32;
constexpr double kRadius = 14.0;

enum class Face { White, Black, Edge };

// A disc seen while it turns about its vertical axis: `squeeze` is the
// visible share of its width (1 = flat on the board, near 0 = on edge).
QRectF discRect(double squeeze, double radius = kRadius)
{
    const double w = radius * 2 * squeeze;
    return QRectF(kCell / 2.0 - w / 2, kCell / 2.0 - radius, w, radius * 2);
}

void paintDisc(QPainter &p, Face face, double squeeze, double radius = kRadius)
{
    const QRectF r = discRect(squeeze, radius);
    p.setRenderHint(QPainter::Antialiasing);
    if (face == Face::Edge) {
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, QColor(40, 40, 40));
        g.setColorAt(0.5, QColor(150, 150, 150));
        g.setColorAt(1, QColor(235, 235, 235));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(r);
        return;
    }
    const bool white = face == Face::White;
    QRadialGradient g(r.center() - QPointF(r.width() * 0.2, radius * 0.3), radius * 1.3);
    g.setColorAt(0, white ? QColor(255, 255, 255) : QColor(95, 95, 95));
    g.setColorAt(0.6, white ? QColor(232, 232, 226) : QColor(35, 35, 35));
    g.setColorAt(1, white ? QColor(190, 190, 182) : QColor(8, 8, 8));
    p.setPen(QPen(white ? QColor(150, 150, 145) : QColor(0, 0, 0), 1));
    p.setBrush(g);
    p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

QImage piece(Face face, double squeeze, double radius = kRadius)
{
    QImage img = blank(kCell, kCell);
    QPainter p(&img);
    paintDisc(p, face, squeeze, radius);
    return img;
}

// Masks are plain: black where the picture shows, white elsewhere.
QImage mask(double squeeze)
{
    QImage img(kCell, kCell, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(discRect(squeeze));
    return img;
}

// Frames 1 to 5 of a flip: the old face narrows, the disc shows its edge,
// and the new face widens again.
struct Frame {
    double squeeze;
    int side; // 0 old face, 1 edge, 2 new face
};
const Frame kFrames[5] = {{0.72, 0}, {0.38, 0}, {0.14, 1}, {0.38, 2}, {0.72, 2}};

void makePieces()
{
    save(piece(Face::White, 1.0), QStringLiteral("reversi1-1"));
    save(piece(Face::Black, 1.0), QStringLiteral("reversi2-1"));
    save(mask(1.0), QStringLiteral("reversi1mask"));
    for (int k = 0; k < 5; ++k) {
        const Frame &f = kFrames[k];
        // Towards black: from white to black. Towards white: the reverse.
        const Face toBlack = f.side == 0 ? Face::White : f.side == 1 ? Face::Edge : Face::Black;
        const Face toWhite = f.side == 0 ? Face::Black : f.side == 1 ? Face::Edge : Face::White;
        save(piece(toBlack, f.squeeze), QStringLiteral("reversi1-%1").arg(k + 2));
        save(piece(toWhite, f.squeeze), QStringLiteral("reversi2-%1").arg(k + 2));
        save(mask(f.squeeze), QStringLiteral("reversi%1mask").arg(k + 2));
    }
    // The board shape editor's start pieces: a little smaller, so the cell's
    // own outline stays visible around them.
    save(piece(Face::White, 1.0, 12.0), QStringLiteral("reversi1"));
    save(piece(Face::Black, 1.0, 12.0), QStringLiteral("reversi2"));
}

// --- Board backdrop, button, icon, title -----------------------------------------

void makeBackdrop()
{
    QImage img(500, 400, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 500, 400);
    g.setColorAt(0, QColor(46, 58, 66));
    g.setColorAt(1, QColor(20, 26, 32));
    p.fillRect(img.rect(), g);
    // A faint diagonal weave so the backdrop is not a flat plate.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 10), 1));
    for (int x = -400; x < 500; x += 8)
        p.drawLine(x, 0, x + 400, 400);
    p.setPen(QPen(QColor(0, 0, 0, 18), 1));
    for (int x = 0; x < 900; x += 8)
        p.drawLine(x, 0, x - 400, 400);
    save(img, QStringLiteral("reversiBack1"));
}

QPainterPath buttonShape()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(1, 1, 117, 40), 12, 12);
    return path;
}

QImage button(bool hover)
{
    QImage img = blank(119, 42);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 42);
    if (hover) {
        g.setColorAt(0, QColor(255, 236, 180));
        g.setColorAt(1, QColor(232, 170, 60));
    } else {
        g.setColorAt(0, QColor(236, 240, 245));
        g.setColorAt(1, QColor(160, 172, 186));
    }
    p.setPen(QPen(hover ? QColor(150, 90, 20) : QColor(80, 90, 105), 1.5));
    p.setBrush(g);
    p.drawPath(buttonShape());
    // A highlight along the top edge.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 90));
    p.drawRoundedRect(QRectF(6, 4, 107, 14), 7, 7);
    return img;
}

void makeButtons()
{
    save(button(false), QStringLiteral("GameButton"));
    save(button(true), QStringLiteral("GameButton2"));
    QImage m(119, 42, QImage::Format_RGB32);
    m.fill(Qt::white);
    QPainter p(&m);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(buttonShape());
    p.end();
    save(m, QStringLiteral("GameButtonMsk"));
}

void makeInfo()
{
    QImage img = blank(20, 20);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 70, 150), 1));
    p.setBrush(QColor(60, 120, 210));
    p.drawEllipse(QRectF(1, 1, 18, 18));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(8.5, 4, 3, 3));
    p.drawRoundedRect(QRectF(8.5, 8.5, 3, 7.5), 1, 1);
    save(img, QStringLiteral("Info"));
}

void makeTitle()
{
    QImage img(376, 255, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 255);
    g.setColorAt(0, QColor(0, 124, 175));
    g.setColorAt(1, QColor(0, 52, 86));
    p.fillRect(img.rect(), g);

    // The start-up screen writes its rights notice (from y 95) and its status
    // line (around y 215) over this picture on the left, so the picture keeps
    // its own marks above and below those bands: the name top left, a corner
    // of a board with the four start pieces top right, a line at the bottom.
    const int cell = 20, left = 270, top = 12;
    p.setPen(QPen(QColor(0, 40, 60), 2));
    p.setBrush(QColor(0, 104, 150));
    p.drawRect(left, top, cell * 4, cell * 4);
    for (int i = 1; i < 4; ++i) {
        p.drawLine(left + i * cell, top, left + i * cell, top + cell * 4);
        p.drawLine(left, top + i * cell, left + cell * 4, top + i * cell);
    }
    const Face faces[4] = {Face::White, Face::Black, Face::Black, Face::White};
    const double scale = (cell - 2) / double(kCell);
    for (int i = 0; i < 4; ++i) {
        const int x = left + cell * (1 + i % 2), y = top + cell * (1 + i / 2);
        p.save();
        p.translate(x + 1, y + 1);
        p.scale(scale, scale);
        paintDisc(p, faces[i], 1.0);
        p.restore();
    }

    QFont title(QStringLiteral("Sans Serif"), 19, QFont::Bold);
    p.setFont(title);
    const QRect titleBox(18, 24, 246, 48);
    p.setPen(QColor(0, 0, 0, 120));
    p.drawText(titleBox.translated(2, 2), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quelvar Online"));
    p.setPen(Qt::white);
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quelvar Online"));
    QFont sub(QStringLiteral("Sans Serif"), 9);
    p.setFont(sub);
    p.setPen(QColor(200, 230, 245));
    p.drawText(QRect(0, 232, 376, 20), Qt::AlignCenter, QStringLiteral("Online Reversi lounge client"));
    save(img, QStringLiteral("QuelvarOnlineTitle"));
}

// --- Sounds --------------------------------------------------------------------

constexpr int kRate = 22050;

struct Tone {
    double start;   // seconds
    double length;  // seconds
    double freq;    // Hz; 0 for noise
    double level;   // 0..1
    double freqEnd; // glide target; 0 = steady
};

// A fixed linear congruential generator, so the noise is the same every run.
struct Lcg {
    std::uint32_t s = 12345;
    double next()
    {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / double(1 << 24) * 2.0 - 1.0;
    }
};

void writeWave(const QString &base, const std::vector<Tone> &tones)
{
    double total = 0;
    for (const Tone &t : tones)
        total = std::max(total, t.start + t.length);
    const int n = static_cast<int>((total + 0.02) * kRate);
    std::vector<double> mix(n, 0.0);
    Lcg noise;
    for (const Tone &t : tones) {
        const int from = static_cast<int>(t.start * kRate);
        const int len = static_cast<int>(t.length * kRate);
        double phase = 0;
        double low = 0;
        for (int i = 0; i < len && from + i < n; ++i) {
            const double u = double(i) / len;
            // Short attack, exponential fall: a struck rather than a held note.
            const double env = std::min(1.0, i / (0.004 * kRate)) * std::exp(-4.0 * u) * (1.0 - u);
            double v;
            if (t.freq <= 0) {
                low += 0.35 * (noise.next() - low); // softened noise
                v = low;
            } else {
                const double f = t.freqEnd > 0 ? t.freq + (t.freqEnd - t.freq) * u : t.freq;
                phase += 2 * std::numbers::pi * f / kRate;
                v = std::sin(phase) + 0.25 * std::sin(2 * phase);
            }
            mix[from + i] += v * env * t.level;
        }
    }
    QByteArray pcm;
    pcm.reserve(n * 2);
    for (double v : mix) {
        const int s = static_cast<int>(std::lround(std::clamp(v, -1.0, 1.0) * 30000));
        pcm.append(static_cast<char>(s & 0xFF));
        pcm.append(static_cast<char>((s >> 8) & 0xFF));
    }
    auto le32 = [](QByteArray &b, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto le16 = [](QByteArray &b, std::uint16_t v) {
        b.append(static_cast<char>(v & 0xFF));
        b.append(static_cast<char>(v >> 8));
    };
    QByteArray file("RIFF");
    le32(file, 36 + pcm.size());
    file += "WAVEfmt ";
    le32(file, 16);
    le16(file, 1); // PCM
    le16(file, 1); // mono
    le32(file, kRate);
    le32(file, kRate * 2);
    le16(file, 2);
    le16(file, 16);
    file += "data";
    le32(file, pcm.size());
    file += pcm;

    QFile out(g_out + QLatin1Char('/') + base + QStringLiteral(".wav"));
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out.fileName()));
        ++g_failures;
    }
}

void makeSounds()
{
    const double C5 = 523.25, E5 = 659.25, G5 = 783.99, C6 = 1046.5, A4 = 440.0, F5 = 698.46, D5 = 587.33;
    writeWave(QStringLiteral("LoungeEnterSE"), {{0, 0.18, C5, 0.6, 0}, {0.12, 0.3, G5, 0.6, 0}});
    writeWave(QStringLiteral("LoungeChatSE"), {{0, 0.09, 1320, 0.45, 0}});
    writeWave(QStringLiteral("GameStartSE"),
              {{0, 0.14, C5, 0.55, 0}, {0.11, 0.14, E5, 0.55, 0}, {0.22, 0.35, G5, 0.6, 0}});
    writeWave(QStringLiteral("ReverseSE2"), {{0, 0.05, 0, 0.9, 0}, {0, 0.04, 1800, 0.25, 900}});
    writeWave(QStringLiteral("PassSE"), {{0, 0.16, E5, 0.5, 0}, {0.14, 0.28, C5, 0.5, 0}});
    writeWave(QStringLiteral("GameEndSE"), {{0, 0.9, C5, 0.4, 0}, {0, 0.9, E5, 0.35, 0}, {0, 0.9, G5, 0.35, 0}});
    writeWave(QStringLiteral("GameChatSE"), {{0, 0.06, 990, 0.45, 0}, {0.07, 0.08, 1320, 0.45, 0}});
    writeWave(QStringLiteral("endsound"),
              {{0, 0.14, G5 / 2, 0.5, 0}, {0.12, 0.14, C5, 0.5, 0}, {0.24, 0.14, E5, 0.5, 0}, {0.36, 0.6, C6, 0.5, 0}});
    writeWave(QStringLiteral("KirikaeSE"), {{0, 0.16, 0, 0.6, 0}, {0, 0.14, 400, 0.2, 1600}});
    writeWave(QStringLiteral("specialaddsound"),
              {{0, 0.12, C6, 0.35, 0}, {0.08, 0.12, C6 * 1.26, 0.35, 0}, {0.16, 0.3, C6 * 1.5, 0.35, 0}});
    writeWave(QStringLiteral("ReverseSEdown"), {{0, 0.15, F5, 0.5, 0}, {0.12, 0.3, D5, 0.5, A4}});
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(g_out)) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    makeBackdrop();
    makeButtons();
    makePieces();
    makeInfo();
    makeTitle();
    makeSounds();
    return g_failures == 0 ? 0 : 1;
}
