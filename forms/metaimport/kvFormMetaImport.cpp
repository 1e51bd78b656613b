/*
 * Decides who may import form metadata and which form is meant, then hands the work to
 * TkvFormMetaDataImporter. Both import entry points check the one-import flag and the user's group
 * before they create an importer. The interactive one also asks the user first, and afterwards may
 * open the designer on the imported form.
 */
#include "forms/metaimport/kvFormMetaImport.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "forms/bases/kvEditForm.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/bases/kvModalForm.h"
#include "forms/containers/kvFormContainer.h"
#include "forms/metaimport/kvFormMetaDataImporter.h"
#include "forms/registry/kvFormRegistry.h"
#include "forms/viewer/kvViewer.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace kv {

namespace {

// One import at a time (a second hot-key press while the questions are shown does nothing).
bool g_importRunning = false;

// Holds the flag for one scope, so every return path clears it. It does not nest: an inner guard
// would clear the flag while the outer import still runs, so callers test g_importRunning before
// creating one.
struct ImportGuard {
    ImportGuard() { g_importRunning = true; }
    ~ImportGuard() { g_importRunning = false; }
};

const char* kEntryName = "actLocalizeForm";

} // namespace

bool MayImportFormMetadata() {
    return HasApp() &&
           App()->GetUserObjectGroup().trimmed().compare(kvSystemObjectGroupID, Qt::CaseInsensitive) == 0;
}

QWidget* ActiveImportForm() {
    QWidget* window = QApplication::activeModalWidget();
    if (!window) window = QApplication::activeWindow();
    if (qobject_cast<TkvModalForm*>(window)) return window;
    QWidget* form = window;
    TkvFormRegistry* registry = TkvFormRegistry::Instance();
    // Only the main window is replaced by its active sub-window; a window standing on its own
    // remains the candidate.
    if (QMdiArea* area = registry ? registry->MdiArea() : nullptr; area && window == area->window()) {
        QMdiSubWindow* sub = area->activeSubWindow();
        form = sub ? sub->widget() : nullptr;
    }
    // The container is unwrapped before the viewer test, so a viewer inside a container is
    // resolved to its edit form too.
    if (auto* container = qobject_cast<TkvFormContainer*>(form)) form = container->GetActiveForm();
    // A viewer showing its edit sheet stands for the record edit form shown there.
    if (auto* viewer = qobject_cast<TkvViewer*>(form); viewer && viewer->IsEditSheetShown())
        if (TkvViewerLevel* level = viewer->CurrentLevel(); level && level->EditForm) return level->EditForm;
    return qobject_cast<TkvMDIForm*>(form) ? form : nullptr;
}

bool ImportFormMetadata(QWidget* AForm, const QString& AFormID) {
    if (g_importRunning || !AForm || !MayImportFormMetadata()) return false;
    ImportGuard guard;
    // Run may write a new id into its argument; this copy takes it, so the caller does not receive
    // it.
    QString formID = AFormID;
    return TkvFormMetaDataImporter(AForm).Run(formID);
}

void ImportActiveFormMetadata() {
    if (g_importRunning || !MayImportFormMetadata()) return;
    QWidget* form = ActiveImportForm();
    if (!form) return;
    // Held until the function returns, because the prompts process events and the command could
    // otherwise be started again from them.
    ImportGuard guard;
    const QString name = TkvFormMetaDataImporter::FormNameOf(form);
    IkvForms* forms = Forms();
    bool openEditor = false;
    if (Prompt(QStringLiteral("Do you want to import form %1 ?").arg(name), mtConfirmation, {mbYes, mbNo}) ==
        mrYes) {
        QString formID = forms ? forms->GetFormID(name) : QString();
        // A failed import has told why; it is not announced as a success.
        if (TkvFormMetaDataImporter(form).Run(formID))
            openEditor =
                Prompt(QStringLiteral("Form %1 imported successfuly.\r\n\r\nDo you want to launch metadata "
                                      "editor of imported form?")
                           .arg(name),
                       mtConfirmation, {mbYes, mbNo}) == mrYes;
        else
            openEditor = Prompt(QStringLiteral("Do you want to launch metadata editor of form %1?").arg(name),
                                mtConfirmation, {mbYes, mbNo}) == mrYes;
    } else {
        openEditor = Prompt(QStringLiteral("Do you want to launch metadata editor of form %1?").arg(name),
                            mtConfirmation, {mbYes, mbNo}) == mrYes;
    }
    if (!openEditor || !forms) return;
    // A modal dialog would block input to the designer, so it is closed first. If it is still
    // visible after reject(), the designer is not opened.
    if (auto* dialog = qobject_cast<TkvModalForm*>(form)) {
        dialog->reject();
        if (dialog->isVisible()) return;
    }
    TkvParams inner;
    inner.FormName = QStringLiteral("frmForms");
    // The id is looked up again by name, so a row that the import has just created is found as
    // well.
    inner.SetValue(QStringLiteral("LocateID"), forms->GetFormID(name));
    if (TkvFormRegistry* registry = TkvFormRegistry::Instance())
        registry->OpenContainerEx(QStringLiteral("frmFormsContainer"), nullptr, nullptr, {&inner});
}

void AddImportMenuEntry(QWidget* AForm) {
    auto* sub = AForm ? qobject_cast<QMdiSubWindow*>(AForm->parentWidget()) : nullptr;
    QMenu* menu = sub ? sub->systemMenu() : nullptr;
    // The entry is a child of the menu and is found by its object name, so a second call for the
    // same window adds nothing.
    if (!menu || !MayImportFormMetadata() || menu->findChild<QAction*>(QLatin1String(kEntryName))) return;
    // The hot key belongs to the main window (and the dialogs); the menu only shows it.
    auto* entry = new QAction(QStringLiteral("Localize form\tCtrl+Alt+F12"), menu);
    entry->setObjectName(QLatin1String(kEntryName));
    // AForm only bounds the life of the connection; the form to import is determined when the
    // entry is triggered.
    QObject::connect(entry, &QAction::triggered, AForm, [] { ImportActiveFormMetadata(); });
    // For an empty menu this is nullptr, and both inserts then append. With entries A, B the
    // result is: new entry, separator, A, B.
    QAction* first = menu->actions().value(0);
    menu->insertAction(first, entry);
    menu->insertSeparator(first);
}

void InstallMetaImportMenu(TkvFormRegistry& ARegistry) {
    ARegistry.SetWindowMenuExtender(AddImportMenuEntry);
}

} // namespace kv
