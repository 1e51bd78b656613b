#pragma once
// The alternative groups of a catalogue item ("frmCatg2Cat", a detail of the item in a form
// container): the groups the item is listed under besides its own. A group is picked with the
// button of its path cell from the group list of the item's stand type; a group the item lists
// already is refused.
#include "forms/dialogs/kvSingleGrid.h"

#include <memory>

namespace kv {

class TfrmCatg2Cat : public TfrmSingleGrid {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmCatg2Cat(QWidget* AParent = nullptr);
    ~TfrmCatg2Cat() override;

    void Initialize(TkvParams* AParams) override;
    // A row belongs to the item the container's master shows: without one there is no new row.
    void NewRecord() override;
    bool ReturnValue(IkvAbstractData* ASource, const QString& AFieldName, bool ACheck) override;
    bool BeforeCallForm(const QString& AFormName, quint8 AKind, bool& AHandled,
                        IkvFormParamsHandler* AParamsHandler, TkvParams* AParams, QWidget* AControl,
                        kvdata::Field* AField) override;
    void ChooseFormToCall(QWidget* AControl, const QStringList& ACandidates, bool& AHandled,
                          int& AIndex) override;

    // Opens the group list for the focused row, as the button of its path cell does.
    void PickGroup();
    // The stand-in control of the group picker's calls.
    QWidget* PickerMarker() const { return m_marker.get(); }

protected:
    void DataSetBeforePost(kvdata::DataSet& ADataSet) override;

private:
    // Whether the item of the focused row lists AGroup in another row already; says so when it does.
    bool RefuseListedGroup(const QVariant& AGroup);

    std::unique_ptr<QWidget> m_marker;
};

} // namespace kv
