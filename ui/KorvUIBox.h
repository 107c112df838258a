#pragma once

#include "KorvScreenEntity.h"
#include "KorvString.h"
#include "KorvWatchedOwned.h"

namespace Korvid {

class ScreenImage;

// The nine-slice skin: one image cut by four insets into four corners that keep their
// size, four edges stretched along one axis and a centre stretched both ways. The pieces
// are children of the box (in the order of the fields) and owned by it; a piece someone else
// deleted is left out of every later layout. The box takes no input of its own; an owner that
// wants presses switches its processInputEvents on.
class UIBox : public ScreenEntity {
public:
    UIBox(const String& imageFile, double top, double right, double bottom, double left, double width, double height);
    ~UIBox() override;

    // Moves the right and bottom pieces and stretches the edges and the centre; no texture
    // rectangle changes and nothing is loaded.
    void resizeBox(double newWidth, double newHeight);

    double topInset;
    double rightInset;
    double bottomInset;
    double leftInset;

    WatchedOwned<ScreenImage> topLeftImage;
    WatchedOwned<ScreenImage> topRightImage;
    WatchedOwned<ScreenImage> bottomLeftImage;
    WatchedOwned<ScreenImage> bottomRightImage;
    WatchedOwned<ScreenImage> centerImage;
    WatchedOwned<ScreenImage> topImage;
    WatchedOwned<ScreenImage> rightImage;
    WatchedOwned<ScreenImage> bottomImage;
    WatchedOwned<ScreenImage> leftImage;

private:
    // A piece showing the image rectangle (x, y, w, h), added as a child at (px, py).
    ScreenImage* addPiece(const String& imageFile, double x, double y, double w, double h, double px, double py);
    void setBoxSize(double newWidth, double newHeight);
    // Sizes a piece that is still there.
    static void stretch(ScreenImage* piece, double pieceWidth, double pieceHeight);
};

} // namespace Korvid
