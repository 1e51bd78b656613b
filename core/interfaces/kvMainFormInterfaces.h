#pragma once
// What the forms need of the main window besides its actions: the status picture and text, and
// the record commands (child actions) that every form tool bar copies. The main window implements
// both; the forms reach them through the registry or by casting the application's main form.
#include "core/interfaces/kvInterfaceBase.h"

#include <map>
#include <memory>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <vector>

class QAction;

namespace kv {

class TkvActionInfo;
class TkvChildActionList;

// One item of a tool-bar structure: an action name, "-" for a separator; a submenu's items.
struct TkvToolBarItem {
    QString Name;
    std::vector<TkvToolBarItem> Children;
    bool IsSubmenu = false;
};

// The child actions a user may not run on one form: on the whole form and per dataset.
struct TkvFormChildActionsRestrictEx {
    QStringList FormRestrictions;
    std::map<QString, QStringList> DataSetRestrictions; // key: lower-case dataset name
};

// The owner-drawn status panel of the main window: a picture and a short text any form may set.
class IkvMainFormStatus : public virtual IInterface {
public:
    static constexpr const char* IID = "{A98D3A45-2449-431B-915C-4409B701D40B}";
    virtual QPixmap GetImage() = 0;
    virtual QString GetText() = 0;
    virtual void SetText(const QString& AText) = 0;
    // Image AIndex of the main window's image list (-1: none).
    virtual void SetImage(int AIndex) = 0;
};

// The record commands of the main window lent to the form tool bars.
class IkvChildActionSource : public virtual IInterface {
public:
    static constexpr const char* IID = "{5BB92711-F3F8-4FAA-A4AF-68A609031528}";
    // Copies of every child action into AList, their records into ARegistry (lower-case name).
    // The copies act on the active MDI form.
    virtual void CreateChildActions(TkvChildActionList* AList,
                                    std::map<QString, std::unique_ptr<TkvActionInfo>>& ARegistry) = 0;
    // 0: the extra items of the form tool bars; 1: the items of their "functions" submenu.
    virtual const std::vector<TkvToolBarItem>& GetToolBarStructure(int AIndex) const = 0;
    // The restrictions of a form, or nullptr (always for an administrator).
    virtual const TkvFormChildActionsRestrictEx* GetChildActionsRestrict(const QString& AFormName) const = 0;
    // A main-window action; raises "Action '%s' not found!" for an unknown name.
    virtual QAction* GetMainAction(const QString& AName) const = 0;
};

} // namespace kv
