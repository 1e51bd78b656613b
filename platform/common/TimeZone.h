#pragma once

namespace kvp {

// With TZ unset, glibc re-reads /etc/localtime on every local-time conversion
// (a stat per call), which made building local QDateTime values the largest cost
// of reading date columns. Pointing TZ at the same file once keeps the meaning and
// lets glibc cache it. Call early, before other threads start; later calls do nothing.
void cacheLocalTimeZone();

} // namespace kvp
