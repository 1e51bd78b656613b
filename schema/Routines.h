#pragma once
// The schema's stored routines, written in C++ and registered with the embedded
// engine's routine registry; registering again replaces them. Call once before
// the first embedded connection opens.

namespace schema {

void registerRoutines();

} // namespace schema
