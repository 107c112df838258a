/*
 * Builds a resizable skin from nine pieces of one image, keeping the corners undistorted. The
 * constructor works out both the image rectangles and the layout, while resizeBox repeats just the
 * layout from the stored insets. The two must place the pieces alike, so a change to one layout
 * needs its match in the other.
 */
#include "KorvUIBox.h"

#include "KorvScreenImage.h"

namespace Korvid {

UIBox::UIBox(
    const String& imageFile, double top, double right, double bottom, double left, double boxWidth, double boxHeight)
    : topInset(top)
    , rightInset(right)
    , bottomInset(bottom)
    , leftInset(left)
{
    setPositionMode(POSITION_TOPLEFT);
    setBoxSize(boxWidth, boxHeight);
    const double W = boxWidth;
    const double H = boxHeight;
    const double T = top;
    const double R = right;
    const double B = bottom;
    const double L = left;

    // This corner comes first because its rectangle needs just the insets. The image size read
    // from it gives the rectangles of all the others.
    topLeftImage = addPiece(imageFile, 0, 0, L, T, 0, 0);
    const double iw = topLeftImage->getImageWidth();
    const double ih = topLeftImage->getImageHeight();
    // With an image 32 wide, side insets of 8 and a box 100 wide, the middle strip is 16 wide in
    // the image and is drawn 84 wide. The right pieces are cut at x = 24 and placed at x = 92.
    const double innerImageWidth = iw - L - R;
    const double innerImageHeight = ih - T - B;
    const double innerWidth = W - L - R;
    const double innerHeight = H - T - B;

    topRightImage = addPiece(imageFile, iw - R, 0, R, T, W - R, 0);
    bottomLeftImage = addPiece(imageFile, 0, ih - B, L, B, 0, H - B);
    bottomRightImage = addPiece(imageFile, iw - R, ih - B, R, B, W - R, H - B);
    centerImage = addPiece(imageFile, L, T, innerImageWidth, innerImageHeight, L, T);
    // Changes the drawn size and leaves the image rectangle alone, which is what stretches the
    // piece.
    centerImage->setShapeSize(innerWidth, innerHeight);
    topImage = addPiece(imageFile, L, 0, innerImageWidth, T, L, 0);
    topImage->setShapeSize(innerWidth, T);
    bottomImage = addPiece(imageFile, L, ih - B, innerImageWidth, B, L, H - B);
    bottomImage->setShapeSize(innerWidth, B);
    leftImage = addPiece(imageFile, 0, T, L, innerImageHeight, 0, T);
    leftImage->setShapeSize(L, innerHeight);
    rightImage = addPiece(imageFile, iw - R, T, R, innerImageHeight, W - R, T);
    rightImage->setShapeSize(R, innerHeight);
}

UIBox::~UIBox()
{
    announceEnd();
}

ScreenImage* UIBox::addPiece(const String& imageFile, double x, double y, double w, double h, double px, double py)
{
    auto* piece = new ScreenImage(imageFile);
    piece->setImageCoordinates(x, y, w, h);
    // The order of the calls sets the child order, so the corners come before the centre and the
    // edges.
    addChild(piece);
    piece->setPosition(px, py);
    return piece;
}

void UIBox::setBoxSize(double newWidth, double newHeight)
{
    width = newWidth;
    height = newHeight;
    // The hitbox has to follow the size, or presses would still be tested against the old area.
    setHitbox(newWidth, newHeight);
}

void UIBox::resizeBox(double newWidth, double newHeight)
{
    // Corners keep their size and just move. The pointer is null once a piece was deleted
    // elsewhere, and the rest is still laid out.
    if (ScreenImage* piece = bottomRightImage)
        piece->setPosition(newWidth - piece->getWidth(), newHeight - piece->getHeight());
    if (ScreenImage* piece = topRightImage)
        piece->setPosition(newWidth - piece->getWidth(), 0);
    if (ScreenImage* piece = bottomLeftImage)
        piece->setPosition(0, newHeight - piece->getHeight());

    const double innerWidth = newWidth - leftInset - rightInset;
    const double innerHeight = newHeight - topInset - bottomInset;
    // The top and left edges and the centre start at fixed insets, so stretching is enough for
    // them. With insets of 8, a 200 x 60 box gives a centre of 184 x 44.
    stretch(centerImage, innerWidth, innerHeight);
    stretch(leftImage, leftInset, innerHeight);
    stretch(rightImage, rightInset, innerHeight);
    stretch(bottomImage, innerWidth, bottomInset);
    stretch(topImage, innerWidth, topInset);

    // Comes after the stretching because it reads the piece's current height. In that 200 x 60 box
    // the bottom edge lands at y = 52 and keeps its x.
    if (ScreenImage* piece = bottomImage)
        piece->setPosition(piece->getPosition2D().x, newHeight - piece->getHeight());
    if (ScreenImage* piece = rightImage)
        piece->setPosition(newWidth - piece->getWidth(), piece->getPosition2D().y);

    setBoxSize(newWidth, newHeight);
    rebuildTransformMatrix();
}

void UIBox::stretch(ScreenImage* piece, double pieceWidth, double pieceHeight)
{
    if (piece)
        piece->setShapeSize(pieceWidth, pieceHeight);
}

} // namespace Korvid
