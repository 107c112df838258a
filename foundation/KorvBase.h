#pragma once

namespace Korvid {

// Empty root of most engine classes; a script handle points at this part of an object.
class KorvBase {};

} // namespace Korvid
