#pragma once
// The seam to the layout store of the viewer library: numbered stores of a form's grid and
// tree-list settings, kept per object id (the form view) and condition. Until a store maker is
// installed, forms have no stores and their layout commands do nothing.
#include <functional>
#include <memory>
#include <QString>

class QWidget;

namespace kv {

class IkvFormLayoutStore {
public:
    virtual ~IkvFormLayoutStore() = default;
    virtual int StoreCount() const = 0;
    virtual void LoadStore(const QString& AObjectID, int AIndex, const QString& ACondition) = 0;
    virtual void SaveStore(const QString& AObjectID, int AIndex, const QString& ACondition) = 0;
    virtual void DeleteStore(const QString& AObjectID, int AIndex, const QString& ACondition) = 0;
    // Writes the stores to a file the user chooses, or reads them back; false when the user
    // cancels or the store has no files.
    virtual bool ExportToFile() { return false; }
    virtual bool ImportFromFile() { return false; }
};

using TkvFormLayoutStoreMaker = std::function<std::unique_ptr<IkvFormLayoutStore>(QWidget* AForm)>;

// Installs the maker the forms ask for their store (an empty one removes it).
void SetFormLayoutStoreMaker(TkvFormLayoutStoreMaker AMaker);
// The store of a form; nullptr while no maker is installed.
std::unique_ptr<IkvFormLayoutStore> MakeFormLayoutStore(QWidget* AForm);

} // namespace kv
