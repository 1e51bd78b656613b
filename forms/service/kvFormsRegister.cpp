// Registrations in code: each kind checks the class it is given before the registry keeps it.
#include "forms/bases/kvEditForm.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/bases/kvModalForm.h"
#include "forms/service/kvFormsImpl.h"
#include "forms/settings/kvConfigDialog.h"

namespace kv {

namespace {
// A null class fails like a foreign one, while the base class itself passes. Callers run this
// before RegisterForm, so a refused class leaves the registry as it was.
void CheckClass(const QString& AName, TkvFormClass AClass, const QMetaObject* ABase, const char* ABaseName) {
    if (!AClass || !AClass->inherits(ABase))
        throw Exception(
            QStringLiteral("Form %1 have to be class of %2 !").arg(AName, QLatin1String(ABaseName)));
}
} // namespace
// ---- Registrations

void TkvFormsImpl::RegisterMDIForm(const QString& AName, TkvFormClass AClass, bool ASingleInstance,
                                   TkvParams* ADefaultParams) {
    CheckClass(AName, AClass, &TkvMDIForm::staticMetaObject, "TkvMDIForm");
    TkvFormRegInfo* reg = RegisterForm(AName, fkMDIForm, AClass);
    reg->SingleInstance = ASingleInstance;
    // With null the registration keeps the DefaultParams it already has.
    if (ADefaultParams) reg->DefaultParams.Assign(ADefaultParams);
}

void TkvFormsImpl::RegisterModalForm(const QString& AName, TkvFormClass AClass) {
    CheckClass(AName, AClass, &TkvModalForm::staticMetaObject, "TkvModalForm");
    RegisterForm(AName, fkModalForm, AClass);
}

void TkvFormsImpl::RegisterSingleGridForm(const QString& AName, IkvSingleFormDstBuilder* ABuilder,
                                          const QString& ADetailFieldName, TkvFormClass AClass) {
    // Without the single-grid base in this build any MDI form class stands for it.
    if (AClass) CheckClass(AName, AClass, &TkvMDIForm::staticMetaObject, "TfrmSingleGrid");
    // A null AClass skips the check above and is handed on as null; the builder and the detail
    // field name are stored untested.
    TkvFormRegInfo* reg = RegisterForm(AName, fkSingleGrid, AClass);
    reg->DataSetBuilder = ABuilder;
    reg->DetailFieldName = ADetailFieldName;
}

void TkvFormsImpl::RegisterEditForm(const QString& AName, TkvFormClass AClass) {
    CheckClass(AName, AClass, &TkvEditForm::staticMetaObject, "TkvEditForm");
    RegisterForm(AName, fkEditForm, AClass);
}

// Unlike in RegisterMDIForm, a null class is ignored without an exception. A class that is neither
// TkvMDIForm nor derived from it throws before anything is added.
void TkvFormsImpl::RegisterViewerClass(TkvFormClass AClass) {
    if (!AClass) return;
    if (!AClass->inherits(&TkvMDIForm::staticMetaObject))
        throw Exception(QStringLiteral("Class %1 have to be descendant of class %2 !")
                            .arg(QLatin1String(AClass->className()), QStringLiteral("TkvViewer")));
    AddViewerClass(AClass);
}

// The page goes into the settings dialog's own static list, not into the form registry. The class
// is checked there, and a null one throws.
void TkvFormsImpl::RegisterConfigPage(TkvFormClass APageClass) {
    TfrmConfig::RegisterConfigPageClass(APageClass);
}

} // namespace kv
