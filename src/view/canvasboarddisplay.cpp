/*
 * Implements game::BoardDisplay on the game page's canvases, reaching each control through the
 * host at every call. showBoard recomposes and installs the whole picture; the message and
 * side-information setters only store text, so it appears with the next composed picture.
 */
#include "view/canvasboarddisplay.h"

#include "core/errors.h"
#include "game/gamehost.h"
#include "view/boardpicture.h"
#include "view/displaycontrols.h"
#include "view/piecepictures.h"

namespace view {

void CanvasBoardDisplay::showBoard()
{
    BackgroundCanvas *canvas = host_.backgroundCanvas();
    // With no canvas there is nothing to show, so no picture is composed.
    if (!canvas)
        return;
    const QImage picture = view::boardPicture::compose(host_);
    if (!picture.isNull())
        canvas->setPicture(picture);
}

void CanvasBoardDisplay::setMessageLine(const QString &text)
{
    core::errors::checkedPtr(host_.massageCanvas1(), "MassageCanvas1")->setText(text);
}

void CanvasBoardDisplay::setSideInformation(const QString &text)
{
    core::errors::checkedPtr(host_.infoCanvas1(), "InfoCanvas1")->p_Text = text;
}

void CanvasBoardDisplay::showWinBanner(int banner)
{
    core::errors::checkedPtr(host_.infoCanvas1(), "InfoCanvas1")->MP_WinInfo(banner);
}

QImage CanvasBoardDisplay::pieceFrame(int target, int n, int w, int h)
{
    return view::piecePictures::frame(host_, target, n, w, h);
}

QImage CanvasBoardDisplay::pieceFace(int code, int w, int h)
{
    return view::piecePictures::finalFace(host_, code, w, h);
}

} // namespace view
