#pragma once
// The width a new grid or tree column gets for its field.

namespace kvdata {
class Field;
}

namespace kv {

// The field's display width in characters; else a text column is as wide as its declared size up
// to a readable limit, never narrower than ADefault (a document number or a name is not cut off at
// the default width); other columns keep ADefault.
int DefaultColumnWidth(const kvdata::Field& AField, int ADefault, int ACharWidth);

} // namespace kv
