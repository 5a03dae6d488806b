/*
 * Supplies the pictures of discs, the on-board button and the backdrop by name. resource asks the
 * host first and falls back to standIn, which draws each known name in code; appResource looks
 * names up in the application's picture table and caches converted images. frame and finalFace
 * pair a disc picture with its mask through combine, which keeps only the pixels the mask's dark
 * area covers.
 */
#include "view/piecepictures.h"

#include "core/resources.h"
#include "game/gamehost.h"

#include <QHash>

#include <QPainter>

namespace view::piecePictures {

namespace {

// Horizontal width of the disc in each turning frame, out of a full 28.
constexpr int kFrameWidth[6] = {28, 22, 12, 2, 12, 22};

QImage blank(int w, int h, QColor fill)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(fill);
    return img;
}

// A disc of the given width (full height 28) centred in a 32x32 picture.
QImage disc(int width, QColor colour, QColor rim)
{
    QImage img = blank(32, 32, Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(rim);
    p.setBrush(colour);
    // The ellipse is centred on x 16: width 12 spans 10..22, and width 0 still draws 1 px wide.
    p.drawEllipse(QRect(16 - width / 2, 2, std::max(width, 1), 28));
    return img;
}

QImage maskOf(int width)
{
    QImage img = blank(32, 32, Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    p.drawEllipse(QRect(16 - width / 2, 2, std::max(width, 1), 28));
    return img;
}

QImage button(bool hover)
{
    QImage img = blank(119, 42, Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(hover ? QColor(230, 200, 120) : QColor(190, 190, 190));
    p.drawRoundedRect(QRectF(1, 1, 116, 39), 10, 10);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(16);
    p.setFont(f);
    p.setPen(QColor(30, 30, 30));
    p.drawText(QRect(0, 0, 118, 41), Qt::AlignCenter, QStringLiteral("終了"));
    return img;
}

QImage buttonMask()
{
    QImage img = blank(119, 42, Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(1, 1, 116, 39), 10, 10);
    return img;
}

QImage backdrop()
{
    QImage img(500, 400, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 400);
    g.setColorAt(0, QColor(36, 52, 44));
    g.setColorAt(1, QColor(18, 26, 22));
    p.fillRect(img.rect(), g);
    return img;
}

} // namespace

QImage standIn(const QString &name)
{
    const QColor white(245, 245, 245), black(20, 20, 20), rim(90, 90, 90);
    if (name == QLatin1String("reversi11"))
        return disc(28, white, rim);
    if (name == QLatin1String("reversi21"))
        return disc(28, black, rim);
    if (name == QLatin1String("reversi1mask"))
        return maskOf(28);
    // Frame n uses kFrameWidth[n - 1]; frames 2..4 keep the series colour and 5..6 show the other,
    // so reversi15 is a black disc 12 wide.
    for (int n = 2; n <= 6; ++n) {
        // Turning towards black starts from the white face, and the other way round.
        const bool secondHalf = n >= 5;
        if (name == QStringLiteral("reversi1%1").arg(n))
            return disc(kFrameWidth[n - 1], secondHalf ? black : white, rim);
        if (name == QStringLiteral("reversi2%1").arg(n))
            return disc(kFrameWidth[n - 1], secondHalf ? white : black, rim);
        if (name == QStringLiteral("reversi%1mask").arg(n))
            return maskOf(kFrameWidth[n - 1]);
    }
    if (name == QLatin1String("GameButton"))
        return button(false);
    if (name == QLatin1String("GameButton2"))
        return button(true);
    if (name == QLatin1String("GameButtonMsk"))
        return buttonMask();
    if (name == QLatin1String("reversiBack1"))
        return backdrop();
    return QImage();
}

QImage appResource(const QString &name)
{
    using Accessor = const QPixmap *(*)();
    // Built once from the picture list macro; each row maps an accessor's name to that accessor.
    static const QHash<QString, Accessor> accessors = {
#define QVO_PICTURE_ROW(accessor, file) {QStringLiteral(#accessor), &core::resources::accessor},
        QVO_RESOURCE_PICTURES(QVO_PICTURE_ROW)
#undef QVO_PICTURE_ROW
    };
    const Accessor get = accessors.value(name, nullptr);
    const QPixmap *pixmap = get ? get() : nullptr;
    if (!pixmap || pixmap->isNull())
        return QImage();
    // Every frame of every flip asks for its pictures: convert each once.
    struct Cached {
        const QPixmap *from = nullptr;
        qint64 key = 0;
        QImage image;
    };
    static QHash<QString, Cached> cache;
    Cached &c = cache[name];
    // The entry is converted again when the accessor returns another pixmap or the same one with a
    // new cacheKey.
    if (c.from != pixmap || c.key != pixmap->cacheKey()) {
        c.from = pixmap;
        c.key = pixmap->cacheKey();
        c.image = pixmap->toImage();
    }
    return c.image;
}

QImage resource(game::GameHost &host, const QString &name)
{
    // Host pictures win; standIn serves names the host returns null for, and an unknown name stays
    // null.
    QImage img = host.resourcePicture(name);
    if (img.isNull())
        img = standIn(name);
    return img;
}

QImage combine(const QImage &face, const QImage &mask, int w, int h)
{
    QImage out(w, h, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    if (!face.isNull()) {
        QPainter p(&out);
        // Source mode copies the face's pixels, alpha included, instead of blending them over
        // transparency.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, face);
    }
    if (mask.isNull())
        return out;
    // A mask pixel with grey below 128 counts as covered; pixels past the mask's size count as
    // uncovered.
    const QImage m = mask.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const bool covered = x < m.width() && y < m.height() && qGray(m.pixel(x, y)) < 128;
            // Uncovered pixels become fully transparent, and covered ones with any alpha become
            // opaque, so a half-transparent face edge turns solid.
            if (!covered)
                line[x] = qRgba(0, 0, 0, 0);
            else if (qAlpha(line[x]) != 0)
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), 255);
        }
    }
    return out;
}

QString frameName(int target, int n)
{
    // For target 2, n 0..5 gives reversi11 to reversi16, a white face narrowing and returning
    // black, and n 6 or more gives reversi21.
    if (n >= 6)
        return target == 2 ? QStringLiteral("reversi21") : QStringLiteral("reversi11");
    // Towards black the turning frames belong to the white face's series.
    return QStringLiteral("reversi%1%2").arg(target == 2 ? 1 : 2).arg(n + 1);
}

QString maskName(int n)
{
    if (n >= 6)
        return QStringLiteral("reversi1mask");
    // Masks follow the same numbering, so frame n and its mask share one width.
    return QStringLiteral("reversi%1mask").arg(n + 1);
}

QImage frame(game::GameHost &host, int target, int n, int w, int h)
{
    return combine(resource(host, frameName(target, n)), resource(host, maskName(n)), w, h);
}

// Any code other than 2 gives the finished face of target 1.
QImage finalFace(game::GameHost &host, int code, int w, int h) { return frame(host, code == 2 ? 2 : 1, 6, w, h); }

} // namespace view::piecePictures
