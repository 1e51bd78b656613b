#pragma once
// The demo pivot of the documents, opened as a user opens it and set to count them by type.
namespace kv {
class TfrmDidizivurazMain;
class TkvViewer;
} // namespace kv

namespace shelltest {

// Opens the pivot viewer from the Plant menu of the Modules menu by mouse clicks, sizes its window to
// 760x460 and lays the documents out by type, counted by their numbers: a row per type and the grand
// total. The viewer, or null when none opened (its pivot grid is left alone when it has none).
kv::TkvViewer* OpenDocumentPivotByType(kv::TfrmDidizivurazMain& AMain);

} // namespace shelltest
