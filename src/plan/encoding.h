// Plan step 1, bytes in: a plan's bytes as UTF-8, in whatever encoding a spreadsheet saved them.
#pragma once

#include "plan/vocabulary.h"

namespace varo {

// The source's bytes as UTF-8. A UTF-8 byte-order mark is dropped; after
// a UTF-16 one (little or big end first, as a spreadsheet saves "Unicode
// text") the text is converted. A surrogate without its pair comes out as
// bytes that are not UTF-8, so the reader says so rather than guess; an
// odd last byte is a character cut off, and the read fails (EILSEQ).
// Where `marked` is given, it is set once the first bytes are read when
// they were a byte-order mark of either kind.
ByteSource AsUtf8(ByteSource source, bool* marked = nullptr);

}  // namespace varo
