#pragma once
// The one wiring of the forms world, called by the main window: publishes the forms service
// through the application socket (unless one is published already) with every kind of this
// build (the form stores, the metadata viewer, the single-grid form), its forms opening in
// AArea. Returns the service when this call published it (the caller owns it), else nullptr.
class QMdiArea;

namespace kv {

class TkvFormsImpl;

TkvFormsImpl* InstallForms(QMdiArea* AArea);

} // namespace kv
