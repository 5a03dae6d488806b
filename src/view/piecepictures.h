#pragma once
// The pictures of the discs and of the on-board button: resource pictures
// combined with their masks. A mask marks with its dark pixels where the
// picture covers what lies beneath; elsewhere the result is transparent.
// When a resource picture cannot be had a drawn stand-in takes its place,
// so the board never loses its discs.

#include <QImage>
#include <QString>

namespace game {
class GameHost;
}

namespace view::piecePictures {

// The program's own resource picture by accessor name, as an image; null
// when it is not there. What the main window hands the board as its pictures.
QImage appResource(const QString &name);

// A resource picture by accessor name, or the drawn stand-in for it.
QImage resource(game::GameHost &host, const QString &name);
// The drawn stand-in for a resource picture (null for an unknown name).
QImage standIn(const QString &name);

// A fresh w x h picture holding `face` at (0,0), covered only where `mask` is dark.
QImage combine(const QImage &face, const QImage &mask, int w, int h);

// Accessor names of frame n (1..6) of a flip towards `target` (2 black,
// anything else white), and of its mask.
QString frameName(int target, int n);
QString maskName(int n);

// Frame n of a flip, combined with its mask, at w x h.
QImage frame(game::GameHost &host, int target, int n, int w, int h);
// The final face of piece code 1 (white) or 2 (black).
QImage finalFace(game::GameHost &host, int code, int w, int h);

} // namespace view::piecePictures
