#include "KorvCamera.h"

namespace Korvid {

void Camera::drawFilter(Texture*, double, double, Texture*, Texture*)
{
}

} // namespace Korvid
