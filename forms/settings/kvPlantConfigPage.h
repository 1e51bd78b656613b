#pragma once
// The settings page of the machinery structure: root level, path components, separators and
// types of the four paths, default validity and the catalogue duplicity rule, each a dated
// application parameter.
#include "forms/settings/kvConfigDialog.h"

class QComboBox;
class QDateEdit;

namespace kv {

class TfrmKTPConfig : public TkvConfigPage {
    Q_OBJECT
public:
    explicit TfrmKTPConfig(QWidget* AParent = nullptr);
    void SaveConfig() override;

    // The blank separator is shown as this text and stored as one blank.
    static QString SpaceText();
    static QVariant SeparatorToShown(const QVariant& AStored);
    static QVariant SeparatorToStored(const QString& AShown);

    QCheckBox* edKeepRoot;
    QCheckBox* edInclCompMachinery;
    QCheckBox* edInclCompPerson;
    QComboBox* edSep[4];  // machinery, organization, group, location (codes 7705..7708)
    QComboBox* edType[4]; // the same rows (codes 7711..7714)
    QCheckBox* edHasValidityFrom;
    QDateEdit* edValidityFrom;
    QCheckBox* edDefProdMarkLabelIsUnique;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    bool m_shown = false;
};

} // namespace kv
