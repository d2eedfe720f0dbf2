// The custom glyph names of a version 2.0 post table. The naming routines themselves live with
// the data model (model/tthmod_psnames.h).
#pragma once

#include "model/bytes.h"
#include "model/tthmod_psnames.h"

namespace TTHMOD {

// Reads the glyph names of a version 2.0 post table into ZELK3H.OTPS. `post` covers the whole
// table (its 32-byte header first). Always true; a damaged table stores no names.
bool READPOSTTABLE(zelk::ByteReader& post);

}  // namespace TTHMOD
