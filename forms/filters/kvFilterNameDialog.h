#pragma once
// The dialog for a saved filter's names in every active language and its public and default
// flags; a public filter may be the default only when no other one of its group is.
#include "forms/bases/kvModalForm.h"

#include <QHash>

class QCheckBox;
class QTableWidget;

namespace kv {

class TfrmFilterEdit : public TkvModalForm {
    Q_OBJECT
public:
    // The right that lets a user mark a public filter as a default one.
    static inline const QString kDefaultFilterRight = QStringLiteral("1ADE0783617449E7B43892AF90A37651");

    TfrmFilterEdit(const QString& AFilterID, const QString& AObjectID, const QString& AOwnerGroup,
                   QWidget* AParent = nullptr);

    void SetNames(const QHash<int, QString>& ANames);
    // Every language's name, the fallback name filling the empty ones.
    QHash<int, QString> Names() const;
    // The first name given, in language order.
    QString GetFilterName() const;
    bool CanBeDefault() const;

    QCheckBox* chbPublic;
    QCheckBox* chbDefault;
    QTableWidget* grdLang;

    void accept() override;

private:
    QString m_filterID;
    QString m_objectID;
    QString m_ownerGroup;
};

} // namespace kv
