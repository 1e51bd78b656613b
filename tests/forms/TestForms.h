/*
 * Supplies small forms, a record and a failing editor that tests register and open in place of
 * real application forms. Registration hands over a form's meta-object, so the form constructors
 * are invokable and take one parent widget. They give their children object names, the key by
 * which metadata rows and findChild reach them. The hooks mostly count calls or keep their
 * arguments in public members, which a test reads afterwards. TestPartsForm and TestOrdersForm are
 * the two ends of a drill-down: the first offers a record, the second takes a field from it.
 */
#pragma once
// Small forms registered in code under the names of the metadata rows the tests insert.
#include "controls/editors/kvEditProperties.h"
#include "controls/editors/kvMaskEdit.h"
#include "controls/grid/kvGridColumn.h"
#include "core/interfaces/kvControlAccess.h"
#include "forms/bases/kvEditForm.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/bases/kvModalForm.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kvtest {

// A record of one row for the return value.
class OneRecord : public kv::IkvAbstractData {
public:
    // Keyed by the exact, case-sensitive field name. A missing field reads as an invalid QVariant,
    // so FieldExists is what tells it from a stored null.
    QVariantMap Values;
    bool IsEmpty() override { return Values.isEmpty(); }
    bool FieldExists(const QString& AFieldName) override { return Values.contains(AFieldName); }
    QVariant GetFieldValue(const QString& AFieldName) override { return Values.value(AFieldName); }
    // There is no data source behind this record, so code that needs a factory cannot work with
    // it.
    kv::IkvDSFactory* GetFactory() override { return nullptr; }
};

// A parts list: a few labelled editors and a button, named as the metadata names them.
class TestPartsForm : public kv::TkvMDIForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TestPartsForm(QWidget* AParent = nullptr) : kv::TkvMDIForm(AParent) {
        auto* layout = new QFormLayout(this);
        // Builds a label and editor pair whose names belong together: "PartName" gets the label
        // "lblPartName". The parent passed to the constructors owns both widgets.
        auto add = [&](const QString& AName, const QString& ADesign, QWidget* AEdit) {
            auto* label = new QLabel(ADesign, this);
            label->setObjectName(QStringLiteral("lbl") + AName);
            AEdit->setObjectName(AName);
            layout->addRow(label, AEdit);
        };
        // The name is a kit editor (it takes access flags and the overlay), the others plain.
        add(QStringLiteral("PartName"), QStringLiteral("Name"), new kv::TkvMaskEdit(this));
        add(QStringLiteral("Price"), QStringLiteral("Price"), new QLineEdit(this));
        add(QStringLiteral("Stock"), QStringLiteral("Stock"), new QLineEdit(this));
        auto* button = new QPushButton(QStringLiteral("Delete"), this);
        button->setObjectName(QStringLiteral("btnDelete"));
        layout->addRow(button);
        // Added without the helper above: the layout makes the label from the plain caption, so
        // unlike the other rows this one has no label named "lblWeight". The pointer is kept so a
        // test can reach the editor directly.
        Weight = new kv::TkvMaskEdit(this);
        Weight->setObjectName(QStringLiteral("Weight"));
        // A handler of the form's own, to run after the metadata's clause.
        Weight->Properties()->OnValidate = [this](QObject*, QVariant&, QString&, bool&) { ++OwnValidations; };
        layout->addRow(QStringLiteral("Weight"), Weight);
        // The column belongs to no grid view here. Being a child of the form is enough for
        // Column() to find it by name.
        auto* column = new kv::TkvGridColumn(this);
        column->setObjectName(QStringLiteral("grdPartsUnitPrice"));
        resize(420, 220);
        // The value a caller receives when it asks for parID; subclasses may add further fields to
        // the same record.
        Record.Values.insert(QStringLiteral("parID"), QStringLiteral("P-42"));
    }
    // Keeps the two parameters of the latest call, so a second call overwrites them while the
    // counter goes on. AParams is dereferenced unchecked and must not be null.
    void Initialize(kv::TkvParams* AParams) override {
        ++Initializations;
        LastLocateID = AParams->GetValue(QStringLiteral("LocateID"));
        LastMode = AParams->GetValue(QStringLiteral("Mode"));
    }
    // Nothing is loaded; the call is counted and reported as successful.
    bool RefreshData(bool) override {
        ++Refreshes;
        return true;
    }
    // Hands out the address of a member, so the form keeps ownership and the pointer is good only
    // while the form lives.
    kv::IkvAbstractData* GetAbstractData() override { return &Record; }
    // Unsaved changes the user keeps (KeepChanges) refuse leaving the form.
    bool CheckUnsavedChanges(bool) override {
        // Counted before the answer is given, so refused attempts to leave are included.
        ++Asked;
        return !KeepChanges;
    }
    void CloseDataSet() override { ++Closed; }
    kv::TkvGridColumn* Column() const {
        // Gives null if no child column bears this name.
        return findChild<kv::TkvGridColumn*>(QStringLiteral("grdPartsUnitPrice"));
    }

    OneRecord Record;
    kv::TkvMaskEdit* Weight = nullptr;
    int OwnValidations = 0;
    int Initializations = 0;
    int Refreshes = 0;
    bool KeepChanges = false;
    int Asked = 0;
    int Closed = 0;
    QVariant LastLocateID;
    QVariant LastMode;
};

// A work order that calls the parts list from its part editor and takes the part back.
class TestOrdersForm : public kv::TkvMDIForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TestOrdersForm(QWidget* AParent = nullptr) : kv::TkvMDIForm(AParent) {
        auto* layout = new QFormLayout(this);
        Part = new QLineEdit(this);
        Part->setObjectName(QStringLiteral("edPart"));
        layout->addRow(QStringLiteral("Part"), Part);
        resize(360, 120);
    }
    // The field goes into the editor before the base class is asked, so the text changes whatever
    // the base answers. With the parts list's record, parID puts "P-42" there; a field the record
    // lacks empties the editor.
    bool ReturnValue(kv::IkvAbstractData* ASource, const QString& AFieldName, bool ACheck) override {
        Part->setText(ASource->GetFieldValue(AFieldName).toString());
        return kv::TkvMDIForm::ReturnValue(ASource, AFieldName, ACheck);
    }
    QLineEdit* Part = nullptr;
};

// A dialog with a mandatory note.
class TestDialog : public kv::TkvModalForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TestDialog(QWidget* AParent = nullptr) : kv::TkvModalForm(AParent) {
        // Counts constructions, not open dialogs: nothing lowers the number when a dialog is
        // destroyed.
        ++Constructed;
        auto* layout = new QFormLayout(this);
        auto* label = new QLabel(QStringLiteral("Note"), this);
        label->setObjectName(QStringLiteral("lblNote"));
        auto* note = new QLineEdit(this);
        note->setObjectName(QStringLiteral("Note"));
        layout->addRow(label, note);
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("btnOK"));
        // The button itself does not look at the note. accept() is virtual, so an override further
        // down or up the class chain still runs.
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        layout->addRow(ok);
        resize(320, 120);
    }
    // Shared by all instances in the process and not reset here, so a test has to set it back or
    // compare with an earlier reading.
    static inline int Constructed = 0;
};

// An editor whose access setter fails, to stand for a control that breaks the localization.
class BrokenAccessEdit : public QLineEdit, public kv::IkvControlAccess {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    // Only setting the access throws; reading it and setting the style work, so a failure can be
    // pinned to this one step.
    void SetAccess(kv::TkvAccessFlags) override { throw kv::Exception(QStringLiteral("access refused")); }
    kv::TkvAccessFlags GetAccess() override { return kv::afVisible; }
    void SetStyle(QObject*) override {}
};

// Puts the throwing editor ahead of an ordinary label and editor. Whether "Later" still gets its
// metadata shows if processing went on after the exception.
class TestBrokenForm : public kv::TkvMDIForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TestBrokenForm(QWidget* AParent = nullptr) : kv::TkvMDIForm(AParent) {
        auto* layout = new QFormLayout(this);
        auto* broken = new BrokenAccessEdit(this);
        broken->setObjectName(QStringLiteral("Broken"));
        layout->addRow(QStringLiteral("Broken"), broken);
        auto* label = new QLabel(QStringLiteral("Later"), this);
        label->setObjectName(QStringLiteral("lblLater"));
        auto* later = new QLineEdit(this);
        later->setObjectName(QStringLiteral("Later"));
        layout->addRow(label, later);
    }
};

// A record edit form with one editor; records what the viewer asks.
class TestEditForm : public kv::TkvEditForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TestEditForm(QWidget* AHost = nullptr) : kv::TkvEditForm(AHost) {
        auto* layout = new QFormLayout(this);
        auto* label = new QLabel(QStringLiteral("Code"), this);
        label->setObjectName(QStringLiteral("lblCode"));
        auto* code = new QLineEdit(this);
        code->setObjectName(QStringLiteral("Code"));
        layout->addRow(label, code);
    }
    // The record operations answer success without touching any data, and the state queries below
    // say the form is neither inserting nor editing. That lets a viewer go through its steps
    // without a database record.
    bool OpenRecord(kv::TkvParams*) override { return true; }
    void CloseRecord() override {}
    void SetReadOnly(bool) override {}
    bool IsInserting() override { return false; }
    bool IsEditing() override { return false; }
    // Events are kept in order of arrival. The flag passed by reference is left as the sender set
    // it.
    void HandleNotify(const QString& AEvent, QObject*, bool&) override { Notified << AEvent; }
    bool NewRecord(kv::TkvParams*) override { return true; }
    void SaveRecord(kv::TkvSaveInfo*) override {}
    void CancelRecord() override {}
    bool CheckDelete(kv::TkvParams*) override { return true; }
    bool DeleteRecord(kv::TkvParams*) override { return true; }
    QVariant GetKeyValue() override { return QVariant(); }
    QVariant GetFieldValue(const QString&) override { return QVariant(); }
    bool FieldExists(const QString&) override { return false; }
    // The widget is ignored; just the sequence of active and inactive states is recorded.
    void LookupStateChanged(QWidget*, bool AActive) override { LookupStates << AActive; }
    QStringList Notified;
    QList<bool> LookupStates;
};

} // namespace kvtest
