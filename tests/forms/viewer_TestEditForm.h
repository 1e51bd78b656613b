/*
 * Gives the viewer tests a working edit form that loads, inserts, updates and deletes Docs rows
 * through kv::DB(), with one line edit as the whole record. OpenRecord and NewRecord set the
 * state, typing marks it as edited, and SaveRecord goes by that state to choose between INSERT and
 * UPDATE. Public members let a test set what a successful save reports and see how often a save
 * was tried and with which parameters a record was opened.
 */
#pragma once
// A small record edit form over the test table Docs (docID int, docName): a name editor; an
// empty name fails the save, the name "locked" refuses deletion, "dbrefuse" refuses it later.
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "forms/bases/kvEditForm.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace kvtest {

class TestDocEditForm : public kv::TkvEditForm {
    Q_OBJECT
public:
    // Invokable, so that the form can be made from its meta-object, which is what the viewer
    // fixture passes when it registers the form.
    Q_INVOKABLE explicit TestDocEditForm(QWidget* AHost = nullptr) : kv::TkvEditForm(AHost) {
        auto* layout = new QVBoxLayout(this);
        Name = new QLineEdit(this);
        Name->setObjectName(QStringLiteral("edName"));
        layout->addWidget(Name);
        layout->addStretch();
        // textEdited comes only from the user's typing, not from setText or clear. With
        // textChanged, loading a record would already mark it as edited.
        connect(Name, &QLineEdit::textEdited, this, [this] { m_editing = true; });
    }
    bool Initialize() override { return true; }
    bool OpenRecord(kv::TkvParams* AParams) override {
        m_id = AParams->GetValue(QStringLiteral("ID"));
        LastParams.Assign(AParams);
        QString name;
        // If the query fails, the text and both flags stay as they were, but m_id and LastParams
        // already hold the new request.
        if (!kv::DB()->QueryString(
                QStringLiteral("SELECT docName FROM Docs WHERE docID=%1").arg(m_id.toInt()), name))
            return false;
        Name->setText(name);
        m_editing = m_inserting = false;
        return true;
    }
    void CloseRecord() override { m_editing = m_inserting = false; }
    void SetReadOnly(bool AReadOnly) override { Name->setReadOnly(AReadOnly); }
    bool IsInserting() override { return m_inserting; }
    bool IsEditing() override { return m_editing; }
    void HandleNotify(const QString&, QObject*, bool& AHandled) override { AHandled = false; }
    // m_id keeps its earlier value until SaveRecord picks the new key.
    bool NewRecord(kv::TkvParams*) override {
        m_inserting = true;
        Name->clear();
        return true;
    }
    void SaveRecord(kv::TkvSaveInfo* AInfo) override {
        // Counted before the check for an empty name, so failed attempts are included.
        ++Saves;
        if (Name->text().isEmpty()) {
            // Returning here leaves the flags as they are, so the form still counts as being
            // edited or inserted and the save can be tried again.
            AInfo->Failed = true;
            return;
        }
        if (m_inserting) {
            // The new key is the highest one plus one: 9 with the fixture's eight documents. It is
            // kept in m_id, so GetKeyValue gives the new record's key after the save.
            m_id = kv::DB()->QueryInteger(QStringLiteral("SELECT MAX(docID)+1 FROM Docs"));
            kv::DB()->ExecSQL(QStringLiteral("INSERT INTO Docs (docID,docName) VALUES (%1,%2)")
                                  .arg(m_id.toInt())
                                  .arg(kv::VarToQuotedSQL(Name->text())),
                              false, true);
        } else {
            kv::DB()->ExecSQL(QStringLiteral("UPDATE Docs SET docName=%1 WHERE docID=%2")
                                  .arg(kv::VarToQuotedSQL(Name->text()))
                                  .arg(m_id.toInt()),
                              false, true);
        }
        // What the save reports is up to the test: the three flags are passed on unchanged, and
        // only when the save has succeeded.
        AInfo->Relocate = RelocateOnSave;
        AInfo->ChildrenChanged = ChildrenChangedOnSave;
        AInfo->ValidityChanged = ValidityChangedOnSave;
        m_editing = m_inserting = false;
    }
    void CancelRecord() override { m_editing = m_inserting = false; }
    // Refuses before anything is deleted, unlike DeleteRecord, whose refusal is its return value
    // after the DELETE has been sent.
    bool CheckDelete(kv::TkvParams* AParams) override {
        QString name;
        kv::DB()->QueryString(QStringLiteral("SELECT docName FROM Docs WHERE docID=%1")
                                  .arg(AParams->GetValue(QStringLiteral("ID")).toInt()),
                              name);
        return name != QStringLiteral("locked");
    }
    bool DeleteRecord(kv::TkvParams* AParams) override {
        const int id = AParams->GetValue(QStringLiteral("ID")).toInt();
        QString name;
        // The name has to be read first, because the row it decides by is gone after the DELETE.
        kv::DB()->QueryString(QStringLiteral("SELECT docName FROM Docs WHERE docID=%1").arg(id), name);
        kv::DB()->ExecSQL(QStringLiteral("DELETE FROM Docs WHERE docID=%1").arg(id), false, true);
        return name != QStringLiteral("dbrefuse");
    }
    QVariant GetKeyValue() override { return m_id; }
    // The field name can be ignored because docName is the only one FieldExists accepts.
    QVariant GetFieldValue(const QString&) override { return Name->text(); }
    bool FieldExists(const QString& AName) override { return AName == QStringLiteral("docName"); }
    QString GetRecordDescription() override { return Name->text(); }

    QLineEdit* Name;
    int Saves = 0;
    bool RelocateOnSave = false;
    bool ChildrenChangedOnSave = false;
    bool ValidityChangedOnSave = false;
    kv::TkvParams LastParams;

private:
    // Comes from the ID parameter when a record is opened, or from SaveRecord when one is
    // inserted.
    QVariant m_id;
    bool m_editing = false;
    bool m_inserting = false;
};

} // namespace kvtest
